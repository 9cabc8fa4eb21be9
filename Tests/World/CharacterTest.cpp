// The character entity: outline and fixtures, floor probe, look ahead, movement, death.
#include <cmath>
#include <limits>

#include "WorldFixtures.h"

namespace {

struct FixtureShape {
  bool Circle;
  b2Vec2 Centre;
  float Radius;  // circles
  b2Vec2 Half;   // boxes: half extents
  TzFixtureSettings Settings;
};

std::vector<FixtureShape> Shapes(b2Body* aBody) {
  std::vector<FixtureShape> out;
  for (b2Fixture* f = aBody->GetFixtureList(); f; f = f->GetNext()) {
    FixtureShape s{};
    s.Settings = FixtureSettings(f);
    if (f->GetType() == b2Shape::e_circle) {
      auto* c = static_cast<b2CircleShape*>(f->GetShape());
      s.Circle = true;
      s.Centre = c->m_p;
      s.Radius = c->m_radius;
    } else {
      auto* p = static_cast<b2PolygonShape*>(f->GetShape());
      s.Centre = p->m_centroid;
      s.Half = b2Vec2(p->m_vertices[2].x - p->m_centroid.x, p->m_vertices[2].y - p->m_centroid.y);
    }
    out.push_back(s);
  }
  return out;
}

}  // namespace

TEST(Character, OutlineAndFixtures) {
  struct Case {
    float Top, Bottom;
    TzRect4f Rect;
    bool Trunk;
  };
  const Case cases[] = {
      {0, 0, {-0.25f, -1.9f, 0.25f, 0}, true},
      {0.3f, 0, {-0.25f, -1.33f, 0.25f, 0}, true},
      {0, 0.3f, {-0.25f, -1.9f, 0.25f, -0.57f}, true},
      {0.5f, 0.5f, {-0.25f, -0.95f, 0.25f, -0.95f}, false},  // nothing left between foot and head
      {2.0f, -1, {-0.25f, 0, 0.25f, 0}, false},              // shares clamp to [0, 1]
  };
  for (const Case& c : cases) {
    WorldFixture w;
    auto* ch = w.Add<TestCharacter>(0, 0);
    ch->SetCharSize(0.5f, 1.9f);
    ch->SetCompression(c.Top, c.Bottom);
    const TzRect4f& r = ch->BodyRect();
    EXPECT_NEAR(r.Left, c.Rect.Left, 1e-5f);
    EXPECT_NEAR(r.Top, c.Rect.Top, 1e-5f) << c.Top << " " << c.Bottom;
    EXPECT_NEAR(r.Right, c.Rect.Right, 1e-5f);
    EXPECT_NEAR(r.Bottom, c.Rect.Bottom, 1e-5f) << c.Top << " " << c.Bottom;
    EXPECT_EQ(ch->FloorYOffset(), r.Bottom);
    const auto shapes = Shapes(ch->MainBody());
    ASSERT_EQ(shapes.size(), c.Trunk ? 3u : 2u);
    int circles = 0;
    for (const FixtureShape& s : shapes) {
      if (s.Circle) {
        ++circles;
        EXPECT_NEAR(s.Radius, 0.25f, 1e-6f);
        const bool foot = std::fabs(s.Centre.y - r.Bottom) < 1e-5f && s.Settings == FixtureSettingBit(fsForceMembranes);
        const bool head = std::fabs(s.Centre.y - r.Top) < 1e-5f && s.Settings == FixtureSettingBit(fsIgnoreMembranes);
        EXPECT_TRUE(foot || head) << "circle at " << s.Centre.y;
      } else {
        EXPECT_NEAR(s.Centre.y, (r.Top + r.Bottom) / 2, 1e-5f);
        EXPECT_NEAR(s.Half.x, 0.25f, 1e-5f);
        EXPECT_NEAR(s.Half.y, (r.Bottom - r.Top) / 2, 1e-5f);
        EXPECT_EQ(s.Settings, FixtureSettingBit(fsIgnoreMembranes));
      }
    }
    EXPECT_EQ(circles, 2);
  }
}

TEST(Character, ReleasingTheLegsLiftsTheBody) {
  WorldFixture w;
  auto* ch = w.Add<TestCharacter>(0, 2);
  ch->SetCharSize(0.5f, 1.9f);
  ch->SetCompression(0, 0.3f);
  EXPECT_EQ(ch->MainBody()->GetPosition().y, 2);  // pulling the legs up does not move the body
  ch->SetCompression(0, 0);
  EXPECT_NEAR(ch->MainBody()->GetPosition().y, 2 - 0.57f, 1e-5f);
  ch->SetCompression(0, 0);  // unchanged: nothing
  EXPECT_NEAR(ch->MainBody()->GetPosition().y, 2 - 0.57f, 1e-5f);
}

TEST(Character, DegenerateSizeIsRefused) {
  WorldFixture w;
  auto* ch = w.Add<TestCharacter>(0, 0);
  for (auto size : {std::pair{0.0f, 1.0f}, {0.5f, -1.0f}, {std::numeric_limits<float>::quiet_NaN(), 1.0f}}) {
    try {
      ch->SetCharSize(size.first, size.second);
      ADD_FAILURE() << "accepted " << size.first << " x " << size.second;
    } catch (const EzError& e) {
      EXPECT_NE(std::string(e.what()).find("TestCharacter"), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(ch->CharWidth(), 0.5f);
  EXPECT_EQ(ch->CharHeight(), 1);
  EXPECT_EQ(Shapes(ch->MainBody()).size(), 3u);
}

TEST(Character, Move) {
  struct Case {
    int32_t State;
    TzEntityDirection Dir;
    b2Vec2 V0;
    float NormalX;
    b2Vec2 Expected;
  };
  const Case cases[] = {
      {1, edRight, {6, 0}, 0, {6, 0}},         {1, edRight, {1, 0}, 0, {4, 0}},
      {1, edLeft, {-6, 0}, 0, {-6, 0}},        {1, edLeft, {1, 0}, 0, {-4, 0}},
      {3, edRight, {0, 0}, -0.3f, {4, -0.6f}},  // uphill: lifted
      {3, edRight, {0, 0}, 0.3f, {4, 0}},       // downhill: nothing added
      {10, edLeft, {0, 0}, 0.3f, {-4, -0.6f}},  // uphill to the left
      {3, edRight, {0, -1.5f}, -0.5f, {4, -2}}, // never faster upwards than 2
      {1, edRight, {0, 0}, -0.3f, {4, 0}},      // no help outside walking and running
  };
  for (const Case& c : cases) {
    WorldFixture w(false);
    auto* ch = w.Add<TestCharacter>(0, 0);
    if (c.Dir == edLeft) ch->TurnLeft();
    ch->fState = c.State;
    ch->fFloorRayCastNormal = {c.NormalX, -0.2f};
    ch->MainBody()->SetLinearVelocity(c.V0);
    ch->Move(4);
    EXPECT_NEAR(ch->MainBody()->GetLinearVelocity().x, c.Expected.x, 1e-5f) << "state " << c.State;
    EXPECT_NEAR(ch->MainBody()->GetLinearVelocity().y, c.Expected.y, 1e-5f) << "state " << c.State;
  }
}

TEST(Character, Bump) {
  struct Case {
    float Frame, Expected;
  };
  for (const Case& c : {Case{14, 0.3f}, {8, 0}, {11, 0.15f}, {20, 0}, {17, 0.15f}, {25, 0}})
    EXPECT_NEAR(TzCharacterEntity::Bump(c.Frame, 8, 0.3f, 20), c.Expected, 1e-6f) << c.Frame;
}

TEST(Character, FloorProbe) {
  WorldFixture w;  // floor top at 4.2
  auto* ch = w.Add<TestCharacter>(0, 3.8f);
  EXPECT_NEAR(ch->DistToFloor(), 0.15f, 1e-5f);
  EXPECT_EQ(ch->StandingOnMaterial(), fmGround);
  EXPECT_EQ(ch->StandingOnEntity(), w.Walls);
  EXPECT_NEAR(ch->FloorRayCastNormal().Y, -1.2f, 1e-5f);  // (0,-1) plus five floors, times 0.2
  EXPECT_NEAR(ch->FloorRayCastNormal().X, 0, 1e-5f);
  // A nearer floor on the right wins the fold; the material follows it.
  auto* crate = w.Add<Crate>(0.5f, 4.05f, 0.2f, 0.1f, b2_staticBody, fgPrimary, fmWood);
  ch->Update(0);
  EXPECT_NEAR(ch->DistToFloor(), 0.2f - 0.25f, 1e-5f);
  EXPECT_EQ(ch->StandingOnMaterial(), fmWood);
  EXPECT_EQ(ch->StandingOnEntity(), crate);
  // Nothing below at all: airborne.
  WorldFixture empty(false);
  auto* flying = empty.Add<TestCharacter>(0, 0);
  EXPECT_NEAR(flying->DistToFloor(), 100 - 0.25f, 1e-5f);
  EXPECT_EQ(flying->StandingOnEntity(), nullptr);
}

TEST(Character, FloorProbeOnASlope) {
  WorldFixture w(false);
  // Rising to the right: its surface normal leans to the left.
  w.Walls->AddWall(fmGround, true, 0, 5, 20, 1, -20, fmmNone);
  auto* ch = w.Add<TestCharacter>(0, 3.5f);
  EXPECT_LT(ch->FloorRayCastNormal().X, -0.1f);
  ch->fState = 3;
  ch->Move(3);
  EXPECT_LT(ch->MainBody()->GetLinearVelocity().y, 0);  // helped uphill
}

// Stood-on results are this frame's: a destroyed crate underneath is forgotten at once and
// nothing touches it.
TEST(Character, GroundDestroyedUnderAStandingCharacter) {
  WorldFixture w;
  auto* crate = w.Add<Crate>(0, 3.7f, 1.0f, 1.0f);
  auto* ch = w.Add<TestCharacter>(0, 2.95f);
  w.Run(30);
  ASSERT_EQ(ch->StandingOnEntity(), crate);
  ch->Move(2);
  EXPECT_LT(crate->MainBody()->GetLinearVelocity().x, 0);  // walking shoves it backwards
  crate->Destroy();
  EXPECT_EQ(ch->StandingOnEntity(), nullptr);
  ch->Move(2);
  w.Run(60);
  EXPECT_EQ(ch->StandingOnEntity(), w.Walls);  // fell onto the floor
}

TEST(Character, JumpsThroughALedgeFromBelowAndLandsOnIt) {
  WorldFixture w;  // floor top 4.2
  w.Walls->AddWall(fmWood, true, 0, 2.85f, 3, 0.3f, 0, fmmTop);  // ledge top at 2.7
  auto* ch = w.Add<TestCharacter>(0, 3.95f);
  ch->SetCharSize(0.5f, 1.9f);
  w.Run(20);
  ASSERT_EQ(ch->StandingOnMaterial(), fmGround);  // the ray ignores the ledge from below
  ch->BodyJump(0, -9);
  float highest = 10;
  for (int i = 0; i < 150; ++i) {
    w.Run(1);
    highest = std::min(highest, ch->Position().Y);
  }
  EXPECT_LT(highest, 2.7f - 0.25f);
  EXPECT_NEAR(ch->Position().Y, 2.7f - 0.25f, 0.03f);
  EXPECT_EQ(ch->StandingOnMaterial(), fmWood);
  EXPECT_NEAR(ch->DistToFloor(), 0, 0.03f);
}

// Dead: the corpse ignores one-way surfaces and every primary and secondary body, resting on
// solid ground only.
TEST(Character, DeadCharacterFallsThroughPlatformsAndBodies) {
  WorldFixture w;  // floor top 4.2
  w.Walls->AddWall(fmWood, true, 0, 1.15f, 3, 0.3f, 0, fmmTop);  // ledge top 1.0
  auto* crate = w.Add<Crate>(0, 3.0f, 2.0f, 0.4f, b2_staticBody, fgPrimary);
  auto* shelf = w.Add<Crate>(0, 2.0f, 2.0f, 0.4f, b2_staticBody, fgSecondary);
  auto* ch = w.Add<TestCharacter>(0, 0.7f);
  w.Run(30);
  ASSERT_NEAR(ch->Position().Y, 0.75f, 0.03f);  // standing on the ledge
  ch->HealthDamage(1000);
  EXPECT_EQ(ch->State(), 0);
  EXPECT_EQ(ch->Health(), 0);
  EXPECT_EQ(ch->PhysicsGroup(), fgSecondary);
  for (const FixtureShape& s : Shapes(ch->MainBody())) EXPECT_EQ(s.Settings, FixtureSettingBit(fsIgnoreMembranes));
  w.Run(150);
  EXPECT_NEAR(ch->Position().Y, 4.2f - 0.25f, 0.03f);
  EXPECT_EQ(ch->StandingOnEntity(), w.Walls);
  (void)crate;
  (void)shelf;
}

// A character killed by the first of several impulse events of one frame rebuilds its
// fixtures during the dispatch; the later events that named its old fixtures stay harmless.
TEST(Character, DeathRebuildsFixturesDuringDispatch) {
  WorldFixture w;
  auto* ch = w.Add<TestCharacter>(0, 3.95f);
  auto* crate = w.Add<Crate>(2, 3.7f, 1.0f, 1.0f);
  crate->InitHealth(1000, -1);
  w.Run(10);
  TzPhysics& p = w.World->Physics();
  std::vector<b2Fixture*> old;
  for (b2Fixture* f = ch->MainBody()->GetFixtureList(); f; f = f->GetNext()) old.push_back(f);
  b2Fixture* crateFixture = crate->MainBody()->GetFixtureList();
  p.mUpdateCallback = [&](float) {
    for (b2Fixture* f : old) p.mImpulseEvents.push_back({crateFixture, f, 5000});
  };
  w.Run(1);
  p.mUpdateCallback = nullptr;
  EXPECT_EQ(ch->State(), 0);
  EXPECT_EQ(ch->Health(), 0);
  EXPECT_LT(crate->Health(), 1000);  // the crate heard every event
  // Rebuilt as a corpse (Box2D may hand out the same addresses again).
  for (b2Fixture* f = ch->MainBody()->GetFixtureList(); f; f = f->GetNext()) EXPECT_EQ(FixtureGroup(f), fgSecondary);
  w.Run(5);
}

TEST(Character, StateTimerAndLookAhead) {
  WorldFixture w;
  auto* ch = w.Add<TestCharacter>(0, 3.95f);
  auto* crate = w.Add<Crate>(2, 3.2f, 1.0f, 2.0f, b2_staticBody);
  ch->fState = 5;
  w.Run(1);
  EXPECT_EQ(ch->mStateEnded, 2);  // at creation and now: no animation, so no time-out
  ch->fState = 0;
  w.Run(3);
  EXPECT_EQ(ch->mStateEnded, 2);  // the dead state stops the timer
  const auto& ahead = ch->ObjectAheadResults();
  for (int k = 0; k < 5; ++k) EXPECT_TRUE(ahead[k].Obj == crate) << k;
  EXPECT_NEAR(ahead[0].Distance, 1.5f, 1e-4f);
  EXPECT_TRUE(ch->ObjectAheadClosest().Obj == crate);
  EXPECT_TRUE(ch->CanMoveToEntity(crate));
  EXPECT_TRUE(ch->CanSeeEntityByLowestRay(crate));
  EXPECT_TRUE(ch->DistanceToJump());
  ch->TurnLeft();
  ch->Update(0);
  EXPECT_TRUE(ch->ObjectAheadResults()[0].Obj == w.Walls);  // the left wall
  EXPECT_FALSE(ch->CanMoveToEntity(crate));
  EXPECT_TRUE(ch->EntityBehind(crate));
}

TEST(Character, Sight) {
  WorldFixture w;
  auto* ch = w.Add<TestCharacter>(0, 3.95f);
  ch->SetCharSize(0.5f, 1.9f);
  auto* other = w.Add<TestCharacter>(4, 3.95f);
  auto* behind = w.Add<Crate>(-3, 3.5f, 0.5f, 0.5f, b2_staticBody);
  EXPECT_TRUE(ch->CanSeeEntity(other));
  EXPECT_FALSE(ch->CanSeeEntity(behind));
  ch->fState = 26;  // looking back
  EXPECT_TRUE(ch->CanSeeEntity(behind));
  EXPECT_FALSE(ch->CanSeeEntity(other));
  ch->fState = 1;
  // A low wall hides the other's feet but not its head.
  w.Add<Crate>(2, 3.7f, 0.3f, 0.5f, b2_staticBody, fgSolid);
  EXPECT_TRUE(ch->CanSeeEntity(other));
  w.Add<Crate>(2, 2.2f, 0.3f, 4.0f, b2_staticBody, fgSolid);
  EXPECT_FALSE(ch->CanSeeEntity(other));
}

TEST(Character, WaterSplashOnceOnLanding) {
  WorldFixture w(false);
  w.Walls->AddWall(fmWater, true, 0, 4.7f, 20, 1, 0, fmmNone);
  w.Scene.mWaterLevel = 0.1f;
  auto* ch = w.Add<TestCharacter>(1, 2);
  w.Run(100);
  ASSERT_EQ(w.Scene.mEffects.size(), 1u);
  const TzSceneEffect& e = w.Scene.mEffects[0];
  EXPECT_EQ(e.Kind, sekWaterSplash);
  EXPECT_NEAR(e.Position.X, 1, 1e-3f);
  EXPECT_NEAR(e.Position.Y, 4.2f - 0.1f, 1e-3f);
  EXPECT_EQ(e.ZOrder, 61);
  EXPECT_EQ(e.Width, 0.5f);
  EXPECT_FALSE(ch->WaterContactFlight());
}
