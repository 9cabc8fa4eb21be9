// The fixed-step physics wrapper: stepping and carry, attributes, groups, membranes, impulse
// events, the ray filter and the builder's refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <set>

#include "Core/zLog.h"
#include "Physics/zPhysics.h"

namespace {

// A quiet NaN, fed to the builder and the stepping calls to check that non-finite input is
// refused.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Builds in the order the wrapper needs: BeginBody and EndBody, then BeginFixture_* and
// EndFixture, then SetupFixture for the fixture just ended. aW and aH are full sizes: a 0.5-high
// box at y 3 has its top at 2.75, where a ball of radius 0.25 rests at 2.5.
b2Body* StaticBox(TzPhysics& aPhysics, float aX, float aY, float aW, float aH, TzFixtureGroup aGroup = fgSolid,
                  TzFixtureMembrane aMembrane = fmmNone) {
  aPhysics.BeginBody(aX, aY, b2_staticBody);
  b2Body* body = aPhysics.EndBody(nullptr);
  aPhysics.BeginFixture_Box(0, 0, aW, aH, 0);
  aPhysics.EndFixture(1, 0, 0);
  aPhysics.SetupFixture(aGroup, 0, fmGround, aMembrane, fdsNormal);
  return body;
}

// A dynamic wooden circle whose group and settings the caller chooses, built in the same order as
// StaticBox.
b2Body* DynamicBall(TzPhysics& aPhysics, float aX, float aY, float aRadius, TzFixtureGroup aGroup,
                    TzFixtureSettings aSettings = 0) {
  aPhysics.BeginBody(aX, aY, b2_dynamicBody);
  b2Body* body = aPhysics.EndBody(nullptr);
  aPhysics.BeginFixture_Circle(0, 0, aRadius);
  aPhysics.EndFixture(1, 0, 10);
  aPhysics.SetupFixture(aGroup, aSettings, fmWood, fmmNone, fdsNormal);
  return body;
}

// With the 0.01 second step that StepsAndCarry shows, each default frame of 0.02 is two steps.
void RunFrames(TzPhysics& aPhysics, int aFrames, float aDelta = 0.02f) {
  for (int i = 0; i < aFrames; ++i) aPhysics.Update(aDelta);
}

// Routes log lines into Lines while alive; the destructor removes the sink so no later log line
// reaches a destroyed object.
struct LogCapture {
  std::vector<TzString> Lines;
  LogCapture() {
    SetLogSink([this](const TzString& aLine) { Lines.push_back(aLine); });
  }
  ~LogCapture() { SetLogSink(nullptr); }
  bool Contains(std::u16string_view aPart) const {
    for (const TzString& l : Lines)
      if (l.find(aPart) != TzString::npos) return true;
    return false;
  }
};

}  // namespace

TEST(Physics, StepsAndCarry) {
  struct Case {
    std::vector<float> Frames;
    int Steps;
    float Carry;
  };
  // Steps are 0.01 seconds long: 0.035 gives 3 steps and carries 0.005, which a further 0.005
  // makes up to one more step; 0.009 stays as carry, and 0.5 gives 50.
  const Case cases[] = {
      {{0.035f}, 3, 0.005f},
      {{0.035f, 0.005f}, 4, 0.0f},
      {{0.009f}, 0, 0.009f},
      {{0.5f}, 50, 0.0f},
      {{0.0f, 0.0f}, 0, 0.0f},
  };
  for (const Case& c : cases) {
    TzPhysics p(0, 20);
    int steps = 0;
    float stepLength = 0;
    p.mUpdateCallback = [&](float aDelta) {
      ++steps;
      stepLength = aDelta;
    };
    for (float f : c.Frames) p.Update(f);
    // Frames[0] is read here, so each case needs at least one frame.
    EXPECT_EQ(steps, c.Steps) << "after " << c.Frames.size() << " frames starting " << c.Frames[0];
    EXPECT_NEAR(p.TimeAccumulator(), c.Carry, 1e-5f);
    if (steps) {
      EXPECT_FLOAT_EQ(stepLength, 0.01f);
    }
  }
}

TEST(Physics, InactiveOrZeroRateDoesNotStepAndKeepsEvents) {
  for (int mode = 0; mode < 2; ++mode) {
    TzPhysics p(0, 20);
    // The ball's bottom at 0.2 + 0.3 meets the floor's top at 1 - 0.5, so it touches from the
    // start and, with the threshold lowered to 0.1, records events.
    StaticBox(p, 0, 1, 10, 1);
    b2Body* ball = DynamicBall(p, 0, 0.2f, 0.3f, fgPrimary);
    p.mMinDamageImpulse = 0.1f;
    RunFrames(p, 20);
    ASSERT_GT(p.ImpulseEventsCount(), 0u);
    const uint32_t events = p.ImpulseEventsCount();
    const b2Vec2 pos = ball->GetPosition();
    int steps = 0;
    p.mUpdateCallback = [&](float) { ++steps; };
    // Both ways of stopping are tried. Update then returns false, calls no callback, moves nothing
    // and keeps the events it already had.
    if (mode == 0)
      p.SetActive(false);
    else
      p.SetUpdatesPerSecond(0);
    EXPECT_FALSE(p.Update(0.1f));
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(p.ImpulseEventsCount(), events);
    EXPECT_EQ(ball->GetPosition(), pos);
  }
}

// Same frames, same worlds: bit for bit.
TEST(Physics, TwoWorldsFedTheSameFramesAreIdentical) {
  // One static floor and 30 balls dropped from staggered heights so that they collide on the way
  // down.
  auto build = [](TzPhysics& p) {
    StaticBox(p, 0, 5, 20, 1);
    for (int i = 0; i < 30; ++i) DynamicBall(p, -3 + 0.21f * i, -0.7f * i, 0.3f, fgPrimary);
  };
  TzPhysics a(0, 20), b(0, 20);
  build(a);
  build(b);
  const float frames[] = {0.016f, 0.035f, 0.002f, 0.1f, 0.017f};
  // The uneven frames change the carry from frame to frame, so both worlds must also carry time
  // the same way.
  for (int i = 0; i < 200; ++i) {
    a.Update(frames[i % 5]);
    b.Update(frames[i % 5]);
  }
  int compared = 0;
  // The two body lists are walked side by side; memcmp compares bit patterns, so even values that
  // compare equal as floats, like 0 and -0, fail.
  for (b2Body *ba = a.mWorld->GetBodyList(), *bb = b.mWorld->GetBodyList(); ba || bb;
       ba = ba->GetNext(), bb = bb->GetNext()) {
    ASSERT_TRUE(ba && bb);
    const b2Transform& ta = ba->GetTransform();
    const b2Transform& tb = bb->GetTransform();
    EXPECT_EQ(std::memcmp(&ta, &tb, sizeof ta), 0);
    const b2Vec2 va = ba->GetLinearVelocity(), vb = bb->GetLinearVelocity();
    EXPECT_EQ(std::memcmp(&va, &vb, sizeof va), 0);
    ++compared;
  }
  // 31 is the floor and the 30 balls.
  EXPECT_EQ(compared, 31);
  // Box2D puts each new body at the head of its list, so this is the last ball, which started at
  // -0.7 * 29 = -20.3.
  EXPECT_GT(a.mWorld->GetBodyList()->GetPosition().y, -1.0f);  // something did fall
}

TEST(Physics, AttributesArePackedIndependently) {
  TzPhysics p(0, 20);
  p.BeginBody(0, 0, b2_staticBody);
  p.EndBody(nullptr);
  p.BeginFixture_Circle(0, 0, 1);
  b2Fixture* f = p.EndFixture(1, 0, 1);
  // A fixture given no SetupFixture reads back these defaults.
  const TzFixtureAttributes fresh = TzFixtureAttributes::Of(f);
  EXPECT_EQ(fresh.Group, fgSolid);
  EXPECT_EQ(fresh.Settings, 0);
  EXPECT_EQ(fresh.Material, fmUnknown);
  EXPECT_EQ(fresh.Membrane, fmmNone);
  EXPECT_EQ(fresh.Sensitivity, fdsNormal);

  SetFixtureGroup(f, fgNothing);
  SetFixtureSettings(f, FixtureSettingBit(fsAcceptShadows) | FixtureSettingBit(fsNotIgnoreParallelRays));
  SetFixtureMaterial(f, fmOrganicOther);
  SetFixtureMembrane(f, fmmRight);
  SetFixtureSensitivity(f, fdsVeryInsensitive);
  EXPECT_EQ(FixtureGroup(f), fgNothing);
  EXPECT_EQ(FixtureSettings(f), 0x11);
  EXPECT_EQ(FixtureMaterial(f), fmOrganicOther);
  EXPECT_EQ(FixtureMembrane(f), fmmRight);
  EXPECT_EQ(FixtureSensitivity(f), fdsVeryInsensitive);
  // Rewriting only the material leaves the group and the membrane as they were, since each field
  // has its own bits.
  SetFixtureMaterial(f, fmWood);
  EXPECT_EQ(FixtureGroup(f), fgNothing);
  EXPECT_EQ(FixtureMembrane(f), fmmRight);
  EXPECT_EQ(FixtureMaterial(f), fmWood);
}

TEST(Physics, GroupPairs) {
  // The table is symmetric: nothing meets anything, secondary meets only solid, and primary meets
  // solid and primary.
  const bool expected[4][4] = {
      // solid primary secondary nothing
      {true, true, true, false},     // solid
      {true, true, false, false},    // primary
      {true, false, false, false},   // secondary
      {false, false, false, false},  // nothing
  };
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b) {
      EXPECT_EQ(TzContactFilter::GroupsCollide(TzFixtureGroup(a), TzFixtureGroup(b)), expected[a][b])
          << a << " with " << b;
      // And in a running world: a ball of group a dropped on a floor of group b.
      TzPhysics p(0, 20);
      // The floor's top is at 0.75 and the ball starts at 0. A ball that collides rests at 0.5,
      // short of 1, and one that passes falls beyond 1 within 40 frames.
      StaticBox(p, 0, 1, 10, 0.5f, TzFixtureGroup(b));
      b2Body* ball = DynamicBall(p, 0, 0, 0.25f, TzFixtureGroup(a));
      RunFrames(p, 40);
      EXPECT_EQ(ball->GetPosition().y < 1.0f, expected[a][b]) << a << " on " << b << " y " << ball->GetPosition().y;
    }
}

// A secondary body falls through a primary one and rests on a solid one.
TEST(Physics, SecondaryFallsThroughPrimaryOntoSolid) {
  TzPhysics p(0, 20);
  StaticBox(p, 0, 1, 10, 0.5f, fgPrimary);
  StaticBox(p, 0, 3, 10, 0.5f, fgSolid);
  b2Body* ball = DynamicBall(p, 0, 0, 0.25f, fgSecondary);
  RunFrames(p, 100);
  // y grows downward here; the primary box at 1 lets the ball through, and it stops on the solid
  // box at 3.
  EXPECT_NEAR(ball->GetPosition().y, 3 - 0.25f - 0.25f, 0.05f);
}

// A ball resting on a platform (their contact exists) falls through once an attribute setter
// makes the pair pass; each setter that decides collisions is tried.
TEST(Physics, AttributeSettersRefilterContactsThatExist) {
  struct Case {
    const char* Name;
    std::function<void(b2Fixture* aBall, b2Fixture* aPlatform)> Change;
  } cases[] = {
      {"group of the platform", [](b2Fixture*, b2Fixture* aPlatform) { SetFixtureGroup(aPlatform, fgNothing); }},
      {"group of the ball", [](b2Fixture* aBall, b2Fixture*) { SetFixtureGroup(aBall, fgSecondary); }},
      {"ball ignores a membrane",
       [](b2Fixture* aBall, b2Fixture* aPlatform) {
         // A top membrane alone would still hold a ball coming from above, as
         // FootSettingsAgainstATopMembrane shows; the ball's fsIgnoreMembranes is what lets it
         // pass.
         SetFixtureMembrane(aPlatform, fmmTop);
         SetFixtureSettings(aBall, FixtureSettingBit(fsIgnoreMembranes));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TzPhysics p(0, 20);
    b2Body* platform = StaticBox(p, 0, 1, 10, 0.5f, fgPrimary);
    b2Body* ball = DynamicBall(p, 0, 0, 0.25f, fgPrimary);
    RunFrames(p, 100);
    // The ball rests at 0.5, on the platform's top at 0.75.
    ASSERT_NEAR(ball->GetPosition().y, 1 - 0.25f - 0.25f, 0.05f) << "resting on the platform";
    ASSERT_NE(ball->GetContactList(), nullptr);
    // Each body has one fixture, so GetFixtureList gives it.
    c.Change(ball->GetFixtureList(), platform->GetFixtureList());
    RunFrames(p, 50);
    // A y above 2 means the ball passed the platform, whose bottom is at 1.25.
    EXPECT_GT(ball->GetPosition().y, 2) << "fell through";
  }
}

// Each membrane approached from its solid side and from the other, with the platform built
// before and after the moving body (Box2D then orders the contact's fixtures the other way).
TEST(Physics, MembranesFromEachSide) {
  struct Case {
    TzFixtureMembrane Membrane;
    b2Vec2 Start;  // relative to the membrane
    bool Holds;
  };
  const Case cases[] = {
      {fmmTop, {0, -1.5f}, true},    {fmmTop, {0, 1.5f}, false},    {fmmBottom, {0, 1.5f}, true},
      {fmmBottom, {0, -1.5f}, false}, {fmmLeft, {-1.5f, 0}, true},  {fmmLeft, {1.5f, 0}, false},
      {fmmRight, {1.5f, 0}, true},    {fmmRight, {-1.5f, 0}, false},
  };
  for (const Case& c : cases)
    for (int order = 0; order < 2; ++order)
      for (int shape = 0; shape < 2; ++shape) {
        TzPhysics p(0, 0);
        // Left and right membranes are tall thin boxes and top and bottom ones wide flat boxes,
        // each 0.2 thick and 3 long.
        const bool vertical = c.Membrane == fmmLeft || c.Membrane == fmmRight;
        auto membrane = [&] { StaticBox(p, 0, 0, vertical ? 0.2f : 3, vertical ? 3 : 0.2f, fgSolid, c.Membrane); };
        if (order == 0) membrane();
        p.BeginBody(c.Start.x, c.Start.y, b2_dynamicBody);
        // The body definition is edited after BeginBody and before EndBody creates the body.
        p.mBodyDef.fixedRotation = true;
        b2Body* mover = p.EndBody(nullptr);
        if (shape == 0)
          p.BeginFixture_Circle(0, 0, 0.25f);
        else
          p.BeginFixture_Box(0, 0, 0.5f, 0.5f, 0);
        p.EndFixture(0, 0, 10);
        p.SetupFixture(fgPrimary, 0, fmWood, fmmNone, fdsNormal);
        if (order == 1) membrane();
        // With no gravity, the mover heads straight at the membrane at 4 times its offset, 6 per
        // second, so in the 1 second of 50 frames it would cross well past the membrane unless
        // held.
        const b2Vec2 dir = -c.Start;
        mover->SetLinearVelocity(b2Vec2(dir.x * 4, dir.y * 4));
        RunFrames(p, 50);
        const b2Vec2 end = mover->GetPosition();
        // A positive dot product with the start means the mover ends on the side it came from.
        const bool sameSide = b2Dot(end, c.Start) > 0;
        EXPECT_EQ(sameSide, c.Holds) << "membrane " << int(c.Membrane) << " from (" << c.Start.x << ", " << c.Start.y
                                     << ") order " << order << " shape " << shape;
      }
}

TEST(Physics, FootSettingsAgainstATopMembrane) {
  struct Case {
    TzFixtureSettings Settings;
    float StartY;
    float Up;  // initial upward speed
    bool EndsAbove;
  };
  const Case cases[] = {
      {FixtureSettingBit(fsForceMembranes), -1.0f, 0, true},    // lands from above
      {FixtureSettingBit(fsForceMembranes), 1.0f, 12, true},    // jumps through from below, lands
      {FixtureSettingBit(fsIgnoreMembranes), -1.0f, 0, false},  // falls through
      {0, -1.0f, 0, true},                                      // plain primary body: group rule
  };
  // The platform spans y -0.1 to 0.1, and ending with y < 0 means above it. The second case starts
  // below and is thrown up at 12 through the membrane.
  for (const Case& c : cases) {
    TzPhysics p(0, 20);
    StaticBox(p, 0, 0, 4, 0.2f, fgSolid, fmmTop);
    b2Body* ball = DynamicBall(p, 0, c.StartY, 0.25f, fgPrimary, c.Settings);
    // Up is negated into the velocity because y grows downward.
    ball->SetLinearVelocity(b2Vec2(0, -c.Up));
    RunFrames(p, 60);
    EXPECT_EQ(ball->GetPosition().y < 0, c.EndsAbove) << "settings " << int(c.Settings) << " y0 " << c.StartY;
  }
}

// Resting on a top membrane the contact is dropped in a step where the body does not move down
// and comes back in a later step; the body never sinks through.
TEST(Physics, RestingOnAMembraneLosesAndRegainsTheContact) {
  TzPhysics p(0, 20);
  StaticBox(p, 0, 0, 4, 0.2f, fgSolid, fmmTop);
  b2Body* box = nullptr;
  p.BeginBody(0, -0.5f, b2_dynamicBody);
  // Sleep is off, so the box is stepped and its contact judged again in every one of the 200
  // steps.
  p.mBodyDef.allowSleep = false;
  box = p.EndBody(nullptr);
  p.BeginFixture_Box(0, 0, 0.5f, 0.5f, 0);
  p.EndFixture(1, 0, 10);
  p.SetupFixture(fgPrimary, 0, fmWood, fmmNone, fdsNormal);
  int disabledAfterTouch = 0, reenabled = 0;
  bool wasDisabled = false, touched = false;
  // Counts touching contacts found disabled after a first enabled touch, and enabled ones that
  // follow a disabled one.
  for (int i = 0; i < 200; ++i) {
    p.Update(0.01f);
    for (b2Contact* c = p.mWorld->GetContactList(); c; c = c->GetNext()) {
      if (!c->IsTouching()) continue;
      if (c->IsEnabled()) {
        touched = true;
        if (wasDisabled) ++reenabled;
        wasDisabled = false;
      } else if (touched) {
        ++disabledAfterTouch;
        wasDisabled = true;
      }
    }
    // The platform's top is at -0.1; a resting box of half size 0.25 sits at about -0.35, and a
    // center below -0.1 means it has not sunk in.
    ASSERT_LT(box->GetPosition().y, -0.1f) << "step " << i;
  }
  EXPECT_GT(disabledAfterTouch, 0);
  EXPECT_GT(reenabled, 0);
}

TEST(Physics, ImpulseThresholdIsInclusive) {
  TzPhysics p(0, 0);
  StaticBox(p, 0, 0, 4, 1);
  DynamicBall(p, 0, -0.6f, 0.25f, fgPrimary);  // overlapping: a touching contact after one step
  p.Update(0.01f);
  b2Contact* contact = p.mWorld->GetContactList();
  ASSERT_NE(contact, nullptr);
  struct Case {
    float First, Second;
    bool Recorded;
    float Impulse;
  };
  // PostSolve is fed made-up impulses for two points. The event keeps the larger, 1.0 or 3.0, and
  // a largest of 0.99 records nothing, so with the default threshold a largest of exactly 1.0 is
  // enough.
  const Case cases[] = {{0.5f, 1.0f, true, 1.0f}, {0.99f, 0.2f, false, 0}, {3.0f, 2.0f, true, 3.0f}};
  for (const Case& c : cases) {
    // Cleared so that each case counts only its own event.
    p.mImpulseEvents.clear();
    b2ContactImpulse impulse{};
    impulse.count = 2;
    impulse.normalImpulses[0] = c.First;
    impulse.normalImpulses[1] = c.Second;
    p.ContactListener().PostSolve(contact, &impulse);
    ASSERT_EQ(p.ImpulseEventsCount(), c.Recorded ? 1u : 0u) << c.First << ", " << c.Second;
    if (c.Recorded) {
      EXPECT_EQ(p.mImpulseEvents[0].Impulse, c.Impulse);
      // The event keeps A and B in the contact's own order.
      EXPECT_EQ(p.mImpulseEvents[0].FixtureA, contact->GetFixtureA());
      EXPECT_EQ(p.mImpulseEvents[0].FixtureB, contact->GetFixtureB());
    }
  }
}

// About 1500 heavy boxes resting on one floor: every contact of the frame is an event.
TEST(Physics, MoreThanAThousandEventsInOneFrame) {
  TzPhysics p(0, 20);
  constexpr int kBoxes = 1500;
  // The floor's top is at 0. Boxes 0.5 wide, placed every 0.7 along x and centered at -0.25, stand
  // on it without touching each other, along 1050 of its 1060 width.
  StaticBox(p, 0, 0.5f, kBoxes * 0.7f + 10, 1);
  std::set<const b2Fixture*> boxes;
  for (int i = 0; i < kBoxes; ++i) {
    p.BeginBody(-kBoxes * 0.35f + 0.7f * i, -0.25f, b2_dynamicBody);
    p.mBodyDef.allowSleep = false;
    p.EndBody(nullptr);
    p.BeginFixture_Box(0, 0, 0.5f, 0.5f, 0);
    boxes.insert(p.EndFixture(1, 0, 100));
    p.SetupFixture(fgPrimary, 0, fmWood, fmmNone, fdsNormal);
  }
  RunFrames(p, 10);
  // A single 0.01 update is one step, and a count equal to the box count shows the list holds only
  // this update's events.
  p.Update(0.01f);  // one step: one resting contact per box
  ASSERT_EQ(p.ImpulseEventsCount(), static_cast<uint32_t>(kBoxes));
  std::set<const b2Fixture*> seen;
  for (const TzImpulseEvent& e : p.mImpulseEvents) {
    // A box may be either fixture of the contact, so the one found in the set is taken.
    const b2Fixture* box = boxes.count(e.FixtureA) ? e.FixtureA : e.FixtureB;
    EXPECT_TRUE(boxes.count(box));
    seen.insert(box);
    EXPECT_GT(e.Impulse, 1.0f);
  }
  EXPECT_EQ(seen.size(), boxes.size());
}

TEST(Physics, DestroyedFixturesLeaveTheEvents) {
  TzPhysics p(0, 20);
  StaticBox(p, 0, 0.5f, 10, 1);
  b2Body* ball = DynamicBall(p, 0, -0.25f, 0.25f, fgPrimary);
  p.mMinDamageImpulse = 0.1f;
  RunFrames(p, 5);
  ASSERT_GT(p.ImpulseEventsCount(), 0u);
  const b2Fixture* f = ball->GetFixtureList();
  // After DestroyBody no event may name the fixture; f is only compared, never read.
  p.DestroyBody(ball);
  for (const TzImpulseEvent& e : p.mImpulseEvents) {
    EXPECT_NE(e.FixtureA, f);
    EXPECT_NE(e.FixtureB, f);
  }
}

TEST(Physics, CanRayCast) {
  TzPhysics p(0, 20);
  p.BeginBody(0, 0, b2_staticBody);
  p.EndBody(nullptr);
  p.BeginFixture_Box(0, 0, 1, 1, 0);
  b2Fixture* f = p.EndFixture(1, 0, 0);
  const b2Vec2 fromAbove(0, -1), fromBelow(0, 1), fromLeft(-1, 0), fromRight(1, 0);
  const TzFixtureSettings parallel = FixtureSettingBit(fsNotIgnoreParallelRays);
  struct Case {
    TzFixtureGroup Group;
    TzFixtureMembrane Membrane;
    TzFixtureSettings Settings;
    b2Vec2 Normal;
    TzIgnoreMembranesMode Mode;
    TzFixtureGroups Ignore;
    bool Stops;
  };
  const TzFixtureGroups ignoreSecondary = FixtureGroupBit(fgSecondary) | FixtureGroupBit(fgNothing);
  // Membranes stop rays only from their solid side. imIgnoreAll skips a membrane,
  // imIgnoreHorizontal a top one and imIgnoreVertical a left one, while fsNotIgnoreParallelRays
  // makes a top or right one stop the ray under those modes. The Ignore mask lets secondary and
  // nothing pass, and primary still stops.
  const Case cases[] = {
      {fgSolid, fmmNone, 0, fromBelow, imIgnoreAll, 0, true},
      {fgSecondary, fmmNone, 0, fromAbove, imNotIgnore, ignoreSecondary, false},
      {fgNothing, fmmNone, 0, fromAbove, imNotIgnore, ignoreSecondary, false},
      {fgPrimary, fmmNone, 0, fromAbove, imNotIgnore, ignoreSecondary, true},
      {fgSolid, fmmTop, 0, fromAbove, imNotIgnore, 0, true},
      {fgSolid, fmmTop, 0, fromBelow, imNotIgnore, 0, false},
      {fgSolid, fmmTop, 0, fromAbove, imIgnoreAll, 0, false},
      {fgSolid, fmmTop, 0, fromAbove, imIgnoreHorizontal, 0, false},
      {fgSolid, fmmTop, parallel, fromAbove, imIgnoreHorizontal, 0, true},
      {fgSolid, fmmTop, 0, fromAbove, imIgnoreVertical, 0, true},
      {fgSolid, fmmBottom, 0, fromBelow, imNotIgnore, 0, true},
      {fgSolid, fmmBottom, 0, fromAbove, imNotIgnore, 0, false},
      {fgSolid, fmmLeft, 0, fromLeft, imIgnoreHorizontal, 0, true},
      {fgSolid, fmmLeft, 0, fromRight, imNotIgnore, 0, false},
      {fgSolid, fmmLeft, 0, fromLeft, imIgnoreVertical, 0, false},
      {fgSolid, fmmRight, parallel, fromRight, imIgnoreVertical, 0, true},
      {fgSolid, fmmRight, 0, fromLeft, imNotIgnore, 0, false},
  };
  int i = 0;
  for (const Case& c : cases) {
    // All five fields are written into the one fixture, so no case inherits the previous case's
    // attributes.
    TzFixtureAttributes{c.Group, c.Settings, fmUnknown, c.Membrane, fdsNormal}.StoreIn(f);
    EXPECT_EQ(TzPhysics::CanRayCast(f, c.Normal, c.Mode, c.Ignore), c.Stops) << "case " << i;
    ++i;
  }
}

TEST(Physics, BuilderRefusesDegenerateShapes) {
  TzPhysics p(0, 20);
  p.BeginBody(0, 0, b2_dynamicBody);
  b2Body* body = p.EndBody(nullptr);
  const TzPoint2f line[] = {{0, 0}, {1, 1}, {2, 2}};
  const TzPoint2f point[] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
  // The builder refuses a zero, negative or NaN radius or side, three collinear points, four equal
  // points and a polygon of two points.
  const std::function<void()> bad[] = {
      [&] { p.BeginFixture_Circle(0, 0, 0); },       [&] { p.BeginFixture_Circle(0, 0, -1); },
      [&] { p.BeginFixture_Circle(0, 0, kNaN); },    [&] { p.BeginFixture_Box(0, 0, 0, 1, 0); },
      [&] { p.BeginFixture_Box(0, 0, 1, -2, 0); },   [&] { p.BeginFixture_Box(0, 0, kNaN, 1, 0); },
      [&] { p.BeginFixture_Poly(line, 3); },         [&] { p.BeginFixture_Poly(point, 4); },
      [&] { p.BeginFixture_Poly(line, 2); },
  };
  for (const auto& f : bad) {
    EXPECT_THROW(f(), EzError);
    // The refused call leaves no shape pending, so EndFixture has nothing to finish and throws as
    // well.
    EXPECT_THROW(p.EndFixture(1, 0, 1), EzError);  // no shape left from the refused call
  }
  EXPECT_EQ(body->GetFixtureList(), nullptr);
  // A valid triangle after all those refusals still makes a fixture, so the builder is left
  // usable.
  const TzPoint2f triangle[] = {{0, 0}, {1, 0}, {0, 1}};
  p.BeginFixture_Poly(triangle, 3);
  EXPECT_NE(p.EndFixture(1, 0, 1), nullptr);
}

TEST(Physics, NonFiniteValuesNeverReachBox2D) {
  LogCapture log;
  TzPhysics p(0, 20);
  p.BeginBody(kNaN, 1, b2_dynamicBody);
  b2Body* body = p.EndBody(nullptr);
  // The NaN makes BeginBody fall back to (0, 0) for both coordinates, not only the bad one.
  EXPECT_EQ(body->GetPosition(), b2Vec2(0, 0));
  p.BeginFixture_Circle(0, 0, 0.5f);
  p.EndFixture(1, 0, 1);
  p.BodyAppyImpulse(body, std::numeric_limits<float>::infinity(), 0);
  EXPECT_EQ(body->GetLinearVelocity(), b2Vec2(0, 0));
  // A NaN frame is dropped, so Age stays 0, and a NaN time speed leaves the speed at 1.
  p.Update(kNaN);
  EXPECT_EQ(p.Age(), 0.0f);
  p.SetTimeSpeed(kNaN);
  EXPECT_EQ(p.TimeSpeed(), 1.0f);
  // Each refusal is logged under its method's name.
  EXPECT_TRUE(log.Contains(u"TzPhysics.BeginBody"));
  EXPECT_TRUE(log.Contains(u"TzPhysics.BodyAppyImpulse"));
  EXPECT_TRUE(log.Contains(u"TzPhysics.Update"));
  RunFrames(p, 10);
  EXPECT_TRUE(std::isfinite(body->GetPosition().y));
  // The world still steps, and the body falls toward positive y.
  EXPECT_GT(body->GetPosition().y, 0.0f);
}

// A fixture whose box is empty reaches the one-way check: logged once, the step completes and
// the world stays usable.
TEST(Physics, DegenerateBoxInPreSolveDoesNotThrow) {
  LogCapture log;
  TzPhysics p(0, 0);
  StaticBox(p, 0, 0, 4, 1, fgSolid, fmmTop);
  DynamicBall(p, 0, -0.6f, 0.25f, fgPrimary);
  p.Update(0.01f);
  b2Contact* contact = p.mWorld->GetContactList();
  ASSERT_NE(contact, nullptr);
  // const_cast writes into the box that Box2D keeps for fixture B, collapsing it to a point.
  b2AABB& box = const_cast<b2AABB&>(contact->GetFixtureB()->GetAABB(0));
  box.upperBound = box.lowerBound;
  EXPECT_NO_THROW(p.ContactListener().PreSolve(contact, contact->GetManifold()));
  // The second call checks that the message is not repeated.
  EXPECT_NO_THROW(p.ContactListener().PreSolve(contact, contact->GetManifold()));
  int lines = 0;
  for (const TzString& l : log.Lines) lines += l.find(u"Assertion failure") != TzString::npos;
  EXPECT_EQ(lines, 1);
  // The world is not left locked, so bodies can still be made or destroyed.
  EXPECT_FALSE(p.mWorld->IsLocked());
}
