// The look-ahead ray stops at its nearest accepted hit: the clipped cast finds the same object at
// the same distance as a cast that visits every fixture of the row, and visits fewer.
#include <gtest/gtest.h>

#include <functional>

#include "World/WorldFixtures.h"

namespace {

// The wall ray as the entity casts it; with aFull it goes on through every fixture of the row.
class ProbeWallRay : public TzBodyRayCast2Wall {
 public:
  explicit ProbeWallRay(bool aFull) : fFull(aFull) {}
  float ReportFixture(b2Fixture* aFixture, const b2Vec2& aPoint, const b2Vec2& aNormal, float aFraction) override {
    ++mVisited;
    const float clip = TzBodyRayCast2Wall::ReportFixture(aFixture, aPoint, aNormal, aFraction);
    return fFull ? 1 : clip;
  }
  void Cast(TzWorld& aWorld, TzEntity* aCaster, TzEntityDirection aDirection, float aYOffset) {
    const b2Vec2 body = aCaster->MainBody()->GetPosition();
    mBody = aCaster->MainBody();
    mNegative = aDirection == edLeft;
    mNearesContact = mNegative ? -kNoFloor : kNoFloor;
    mCasterX = body.x;
    const b2Vec2 start(body.x, body.y + aYOffset), end(start.x + (mNegative ? -1e4f : 1e4f), start.y);
    aWorld.Physics().mWorld->RayCast(this, start, end);
  }
  int mVisited = 0;

 private:
  bool fFull;
};

struct Scenario {
  const char* Name;
  std::function<TzEntity*(WorldFixture&)> Build;  // returns the caster
};

}  // namespace

TEST(WallRayClip, ClippedAndFullCastsAgreeOnObjectAndDistance) {
  const Scenario scenarios[] = {
      {"a row of characters",
       [](WorldFixture& f) {
         for (int i = 1; i <= 8; ++i) f.Add<TestCharacter>(i * 0.9f, 3.5f);
         return f.Add<TestCharacter>(0, 3.5f);
       }},
      {"stacked crates beside characters",
       [](WorldFixture& f) {
         f.Add<Crate>(2, 3.7f, 0.5f, 0.5f, b2_staticBody);
         f.Add<Crate>(2, 3.1f, 0.5f, 0.5f, b2_staticBody);
         f.Add<Crate>(2, 2.5f, 0.5f, 0.5f, b2_staticBody);
         f.Add<TestCharacter>(-2, 3.5f);
         f.Add<TestCharacter>(-2.6f, 3.5f);
         return f.Add<TestCharacter>(0, 3.5f);
       }},
      {"membranes facing and not facing",
       [](WorldFixture& f) {
         f.Walls->AddWall(fmMetal, false, 1.5f, 2, 0.2f, 6, 0, fmmRight);  // open from the left
         f.Walls->AddWall(fmMetal, false, 3, 2, 0.2f, 6, 0, fmmLeft);     // stops what comes from the left
         f.Walls->AddWall(fmMetal, false, -1.5f, 2, 0.2f, 6, 0, fmmLeft);
         f.Walls->AddWall(fmMetal, false, -3, 2, 0.2f, 6, 0, fmmRight);
         f.Walls->AddWall(fmMetal, false, 5, 2.9f, 2, 0.1f, 0, fmmTop);   // a ledge along the ray
         return f.Add<TestCharacter>(0, 3.5f);
       }},
      {"nothing but the side walls",
       [](WorldFixture& f) { return f.Add<TestCharacter>(0, 3.5f); }},
  };
  for (const Scenario& s : scenarios) {
    WorldFixture f;
    TzEntity* caster = s.Build(f);
    f.Run(30);
    for (TzEntityDirection direction : {edRight, edLeft})
      for (float y : {-1.9f, -1.5f, -1.0f, -0.5f, -0.1f, 0.0f}) {
        ProbeWallRay clipped(false), full(true);
        clipped.Cast(*f.World, caster, direction, y);
        full.Cast(*f.World, caster, direction, y);
        const std::string where = std::string(s.Name) + (direction == edLeft ? " left " : " right ") + std::to_string(y);
        EXPECT_EQ(clipped.mNearesObject.Get(), full.mNearesObject.Get()) << where;
        EXPECT_EQ(clipped.mContactDistance, full.mContactDistance) << where;
        EXPECT_LE(clipped.mVisited, full.mVisited) << where;
        // The entity's own cast is the clipped one.
        static_cast<TzShadowEntity*>(caster)->CastWallRay(direction, y);
        const TzBodyRayCast2Wall& own = static_cast<TzShadowEntity*>(caster)->WallRayCast();
        EXPECT_EQ(own.mNearesObject.Get(), full.mNearesObject.Get()) << where;
        EXPECT_EQ(own.mContactDistance, full.mContactDistance) << where;
      }
  }
}

TEST(WallRayClip, ARowOfCharactersIsNotVisitedPastTheNearest) {
  WorldFixture f;
  for (int i = 1; i <= 40; ++i) f.Add<TestCharacter>(i * 0.2f, 3.5f);
  TzEntity* caster = f.Add<TestCharacter>(0, 3.5f);
  ProbeWallRay clipped(false), full(true);
  clipped.Cast(*f.World, caster, edRight, -0.5f);
  full.Cast(*f.World, caster, edRight, -0.5f);
  EXPECT_EQ(clipped.mNearesObject.Get(), full.mNearesObject.Get());
  EXPECT_GE(full.mVisited, 40);
  EXPECT_LT(clipped.mVisited, full.mVisited) << "the cast went on past its nearest hit";
}
