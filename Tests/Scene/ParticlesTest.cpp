// The particle simulation: pool order, emission ranges, forces, keys, traces, clipping, and
// repeatable runs from one seed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include "Core/zUtils.h"
#include "Scene/zParticles.h"

namespace {

// Builds one key state from a start age, one scale used on both axes, and an RGBA byte colour. The
// colour defaults to all zero, so tests that only check scale or timing can leave it out.
TzParticleState Key(float aAge, float aScale, uint8_t aR = 0, uint8_t aG = 0, uint8_t aB = 0, uint8_t aA = 0) {
  TzParticleState k;
  k.StartAge = aAge;
  k.Scale = {aScale, aScale};
  k.Color = {aR, aG, aB, aA};
  return k;
}

// Walks the active list from its head through Next and copies each particle. The vector therefore
// keeps list order, newest first, and does not change when the pool is updated afterwards.
std::vector<TzParticle> Active(const TzParticles& aParticles) {
  std::vector<TzParticle> list;
  for (PzParticle p = aParticles.ActiveParticles(); p; p = p->Next) list.push_back(*p);
  return list;
}

class ParticlesTest : public ::testing::Test {
 protected:
  // Reseeding before each test makes every random range and spread repeatable, so the bound and
  // mean checks see the same samples on every run.
  void SetUp() override { RandSeed(12345); }
};

}  // namespace

TEST_F(ParticlesTest, ResetTakesTheLastRecordFirstAndNewParticlesGoToTheHead) {
  TzParticles ps(4);
  ps.AddState(Key(0, 1));
  const PzParticle first = ps.EmitOne();
  const PzParticle second = ps.EmitOne();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first - second, 1);  // pool records are taken from the last one down
  // Each new particle is linked in front of the previous head, so the list runs from newest to
  // oldest.
  EXPECT_EQ(ps.ActiveParticles(), second);
  EXPECT_EQ(second->Next, first);
  ps.EmitSimple(10);  // stops silently when the pool is exhausted
  EXPECT_EQ(ps.ActiveCount(), 4);
  // Reset returns every record to the pool. The next EmitOne again takes the highest-index record,
  // which is the one `first` had.
  ps.Reset();
  EXPECT_EQ(ps.ActiveCount(), 0);
  EXPECT_EQ(ps.EmitOne(), first);  // the last record again
}

TEST_F(ParticlesTest, NothingIsEmittedWithoutAKeyOrWithNegativeCounts) {
  TzParticles noKeys(8);
  // Without any key, every emit form produces nothing, whatever count it is given.
  noKeys.EmitSimple(3);
  noKeys.EmitArea(3, 0, 0, 1, 1, false);
  noKeys.EmitPoint(3, 0, 0, 0, 10, 1, false);
  noKeys.EmitAreaPoint(3, 0, 0, 1, 1, 0, 10, 1, false);
  EXPECT_EQ(noKeys.ActiveCount(), 0);

  // A negative pool size gives a pool of zero records: MaxCount reports 0 and emission finds no
  // free record.
  TzParticles negativePool(-5);
  negativePool.AddState(Key(0, 1));
  EXPECT_EQ(negativePool.MaxCount(), 0);
  negativePool.EmitSimple(3);
  EXPECT_EQ(negativePool.ActiveCount(), 0);

  TzParticles ps(8);
  ps.AddState(Key(0, 1));
  // Negative counts emit nothing, even though a key and free records exist.
  ps.EmitSimple(-3);
  ps.EmitArea(-1, 0, 0, 1, 1, false);
  ps.EmitPoint(-2, 0, 0, 0, 10, 1, false);
  EXPECT_EQ(ps.ActiveCount(), 0);
}

TEST_F(ParticlesTest, KeyStartAgesAreNormalised) {
  TzParticles ps(1);
  ps.AddState(Key(0.7f, 1));  // the first key always starts at 0
  ps.AddState(Key(0, 2));     // a later key at 0 is moved to 1
  ps.AddState(Key(3, 3));
  ASSERT_EQ(ps.States().size(), 3u);
  EXPECT_EQ(ps.States()[0].StartAge, 0.0f);
  EXPECT_EQ(ps.States()[1].StartAge, 1.0f);
  EXPECT_EQ(ps.States()[2].StartAge, 3.0f);
  EXPECT_EQ(ps.RootState(), &ps.States()[0]);
  EXPECT_EQ(ps.States()[0].Next, &ps.States()[1]);
  EXPECT_EQ(ps.States()[2].Next, nullptr);
}

TEST_F(ParticlesTest, EmitAreaSpreadsOverHalfExtentsAroundThePoint) {
  TzParticles ps(500);
  ps.AddState(Key(0, 1));
  // The area is centred on (0, 0) with half extents 2 and 1, so positions fall in (-2, 2] by (-1,
  // 1]. The last argument false leaves Angle at 0.
  ps.EmitArea(500, 0, 0, 2, 1, false);
  float minX = 10, maxX = -10, minY = 10, maxY = -10;
  for (const TzParticle& p : Active(ps)) {
    EXPECT_GT(p.Position.X, -2.0f);
    EXPECT_LE(p.Position.X, 2.0f);
    EXPECT_GT(p.Position.Y, -1.0f);
    EXPECT_LE(p.Position.Y, 1.0f);
    EXPECT_EQ(p.Angle, 0.0f);
    minX = std::min(minX, p.Position.X), maxX = std::max(maxX, p.Position.X);
    minY = std::min(minY, p.Position.Y), maxY = std::max(maxY, p.Position.Y);
  }
  EXPECT_LT(minX, -1.8f);  // the whole area is used, not a corner of it
  EXPECT_GT(maxX, 1.8f);
  EXPECT_LT(minY, -0.9f);
  EXPECT_GT(maxY, 0.9f);
  EXPECT_EQ(ps.ActiveCount(), 500);

  ps.Reset();
  // Zero extents put every particle exactly on (5, 5), and true spreads Angle over [0, 360).
  ps.EmitArea(200, 5, 5, 0, 0, true);
  float maxAngle = 0;
  for (const TzParticle& p : Active(ps)) {
    EXPECT_EQ(p.Position.X, 5.0f);
    EXPECT_GE(p.Angle, 0.0f);
    EXPECT_LT(p.Angle, 360.0f);
    maxAngle = std::max(maxAngle, p.Angle);
  }
  // A maximum above 300 shows the angles reach near the top of the range, not only a small slice
  // of it.
  EXPECT_GT(maxAngle, 300.0f);
}

TEST_F(ParticlesTest, EmitPointAimsInsideTheConeAtTheGivenSpeed) {
  struct Case {
    // Low and High bound the emitted direction in degrees, Angle plus or minus half of Width.
    // Width 400 behaves as 40, so the second case gives -20 to 20. Width 0 gives exactly 180.
    float Angle, Width, Low, High;
  } cases[] = {
      {90, 30, 75, 105},
      {0, 400, -20, 20},  // widths wrap at 360
      {180, 0, 180, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Width);
    TzParticles ps(400);
    ps.AddState(Key(0, 1));
    ps.EmitPoint(400, 3, 4, c.Angle, c.Width, 10, false);
    float low = 1000, high = -1000;
    for (const TzParticle& p : Active(ps)) {
      EXPECT_EQ(p.Position.X, 3.0f);
      EXPECT_EQ(p.Position.Y, 4.0f);
      EXPECT_NEAR(std::hypot(p.Speed.X, p.Speed.Y), 10.0f, 1e-4f);
      // atan2 gives (-180, 180], and a value more than a degree below Low is moved up by 360. For
      // the cone around 180, a reported -180 is below 179, so it becomes 180 and lands on the same
      // side as the bounds.
      float deg = static_cast<float>(std::atan2(p.Speed.Y, p.Speed.X) * 180.0 / std::numbers::pi);
      if (deg < c.Low - 1) deg += 360;
      low = std::min(low, deg), high = std::max(high, deg);
    }
    EXPECT_GE(low, c.Low - 1e-3f);
    EXPECT_LE(high, c.High + 1e-3f);
    // A zero width has no spread to check. For the other cases the upper edge is open, so high
    // must stay strictly below High.
    if (c.Width != 0) {
      EXPECT_LT(high, c.High);
      EXPECT_LT(low, c.Low + 1);  // the cone is used to its edges
      EXPECT_GT(high, c.High - 1);
    }
  }
}

TEST_F(ParticlesTest, SpeedSpreadShortensTheAimedSpeedTwice) {
  TzParticles ps(300);
  ps.AddState(Key(0, 1));
  // SpeedVariation 1 lets the random speed reduction use its full range. Width 0 aims every
  // particle along +x, so Speed.X carries the whole speed.
  ps.mEmitter.SpeedVariation = 1;
  ps.EmitPoint(300, 0, 0, 0, 0, 10, false);  // straight along +x
  float minSpeed = 10;
  for (const TzParticle& p : Active(ps)) {
    EXPECT_GE(p.Speed.X, 0.0f);
    EXPECT_LE(p.Speed.X, 10.0f);
    minSpeed = std::min(minSpeed, p.Speed.X);
  }
  // Two factors in [0, 1): with one the mean would be 5, with both it is 2.5.
  float sum = 0;
  for (const TzParticle& p : Active(ps)) sum += p.Speed.X;
  // With 300 samples, a tolerance of 0.5 around 2.5 clearly separates the two-factor mean from a
  // one-factor mean of 5.
  EXPECT_NEAR(sum / 300, 2.5f, 0.5f);
  EXPECT_LT(minSpeed, 0.5f);
}

TEST_F(ParticlesTest, LifeRatioMapsOwnAgeOntoTheKeyScale) {
  TzParticles ps(50);
  // LifeTime 2 is the nominal life that key ages are measured against. LifeTimeVariation 0.9 lets
  // a particle's own life come out shorter, which raises its LifeRatio (nominal over own) above 1.
  ps.mEmitter.LifeTime = 2;
  ps.mEmitter.LifeTimeVariation = 0.9f;
  ps.AddState(Key(0, 1));
  ps.AddState(Key(2, 3));  // scale 1 at birth, 3 at the nominal end
  ps.EmitSimple(50);
  ps.Update(0.1f);
  int shorter = 0;
  for (const TzParticle& p : Active(ps)) {
    ASSERT_GT(p.LifeTime, 0.0f);
    // After 0.1 s the key position is 0.1 times the ratio. Scale runs from 1 at age 0 to 3 at age
    // 2, a slope of 1, so the scale is 1 + ratio * 0.1.
    EXPECT_FLOAT_EQ(p.LifeRatio, 2.0f / p.LifeTime);
    EXPECT_NEAR(p.Scale.X, 1.0f + p.LifeRatio * 0.1f, 1e-5f);  // ScaleMul 1 without size spread
    shorter += p.LifeRatio > 1.5f;
  }
  EXPECT_GT(shorter, 0);
}

TEST_F(ParticlesTest, LifeRatioTwoPassesTheKeysTwiceAsFast) {
  TzParticles ps(1);
  ps.mEmitter.LifeTime = 2;
  ps.AddState(Key(0, 1, 0));
  ps.AddState(Key(2, 1, 200));
  PzParticle p = ps.EmitOne();
  p->LifeTime = 1;  // as if its own life came out at half the nominal one
  p->LifeRatio = 2;
  // Key time is 0.25 * 2 = 0.5 of the span 0..2, so red moves a quarter of the way from 0 to 200,
  // which is 50.
  ps.Update(0.25f);
  EXPECT_EQ(p->Color.R, 50);  // a quarter of the key span at an eighth of the nominal life
}

TEST_F(ParticlesTest, ForceActsAsGravityStepByStep) {
  struct Case {
    bool Mass;
    float Scale, Accel;
  } cases[] = {{false, 2, -10}, {true, 2, -20}, {true, 0.5f, -5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Mass);
    TzParticles ps(1);
    ps.mEmitter.LifeTime = 100;
    ps.mEmitter.Force = {0, -10};
    ps.mEmitter.Speed = {3, 4};
    ps.mMassEffect = c.Mass;
    ps.AddState(Key(0, c.Scale));
    ps.EmitSimple(1);
    const float dt = 0.05f;
    const int n = 20;
    // Twenty steps of 0.05 s make 1 s. In the -20 case Speed.Y ends at 4 - 20 = -16, and
    // Position.Y at 4 - 20 * 0.0025 * 210 = -6.5.
    for (int i = 0; i < n; ++i) ps.Update(dt);
    const TzParticle& p = *ps.ActiveParticles();
    // Velocity first, then position: x_n = x_0 + n dt v_0 + a dt^2 n (n + 1) / 2.
    EXPECT_NEAR(p.Speed.Y, 4 + c.Accel * n * dt, 1e-3f);
    EXPECT_NEAR(p.Position.Y, n * dt * 4 + c.Accel * dt * dt * n * (n + 1) / 2, 1e-3f);
    EXPECT_NEAR(p.Position.X, n * dt * 3, 1e-3f);
    // The force has no x part, so the horizontal speed keeps its emitted value.
    EXPECT_NEAR(p.Speed.X, 3, 1e-6f);
  }
}

TEST_F(ParticlesTest, VibrationsStayWithinTheirAmplitudes) {
  TzParticles ps(200);
  ps.mEmitter.LifeTime = 10;
  // The emitter Speed stays zero, so all motion comes from the vibrations. After one step of 1 s,
  // their amplitudes become the bounds checked below.
  ps.mEmitter.SpeedVibration = {2, 1};
  ps.mEmitter.ForceVibration = {4, 0};
  ps.mEmitter.TorqueVibration = 30;
  ps.AddState(Key(0, 1));
  ps.EmitSimple(200);
  ps.Update(1);
  float spreadX = 0;
  for (const TzParticle& p : Active(ps)) {
    // Speed: dt * force vibration in (-4, 4]; position: that speed plus the speed vibration.
    EXPECT_GT(p.Speed.X, -4.0f);
    EXPECT_LE(p.Speed.X, 4.0f);
    // ForceVibration has no y part, so Speed.Y stays exactly 0 and Position.Y gets only the speed
    // vibration of amplitude 1.
    EXPECT_EQ(p.Speed.Y, 0.0f);
    EXPECT_GT(p.Position.X, -6.0f);
    EXPECT_LE(p.Position.X, 6.0f);
    EXPECT_GT(p.Position.Y, -1.0f);
    EXPECT_LE(p.Position.Y, 1.0f);
    EXPECT_GT(p.Omega, -30.0f);
    EXPECT_LE(p.Omega, 30.0f);
    // Angle starts at 0, so one step of 1 s leaves it equal to Omega.
    EXPECT_EQ(p.Angle, p.Omega);
    spreadX = std::max(spreadX, std::abs(p.Position.X));
  }
  // A maximum above 3 shows that positions reach past the speed vibration of 2 alone, so both
  // terms add up.
  EXPECT_GT(spreadX, 3.0f);
}

TEST_F(ParticlesTest, ColourAndSizeFollowTheKeys) {
  TzParticles ps(1);
  ps.mEmitter.LifeTime = 1;
  ps.AddState(Key(0, 1, 0, 0, 0, 0));
  ps.AddState(Key(1, 3, 200, 100, 50, 255));
  ps.EmitSimple(1);
  // Half of LifeTime 1 is halfway between the keys at 0 and 1. Scale goes from 1 to 3, giving 2,
  // and each colour channel gets half of its target byte.
  ps.Update(0.5f);
  const TzParticle& p = *ps.ActiveParticles();
  EXPECT_FLOAT_EQ(p.Scale.X, 2.0f);
  EXPECT_FLOAT_EQ(p.Scale.Y, 2.0f);
  EXPECT_EQ(p.Color.R, 100);
  EXPECT_EQ(p.Color.G, 50);
  EXPECT_EQ(p.Color.B, 25);
  EXPECT_EQ(p.Color.A, 127);  // 127.5 is cut, not rounded
  // State is the key the particle has passed, here still the first one.
  EXPECT_EQ(p.State, ps.RootState());
}

TEST_F(ParticlesTest, AStepPastAKeyClampsExtrapolatedColourBytes) {
  TzParticles ps(2);
  ps.mEmitter.LifeTime = 1;
  ps.AddState(Key(0, 1, 0, 255, 10, 0));
  ps.AddState(Key(0.5f, 2, 255, 0, 10, 255));
  ps.AddState(Key(1, 2, 255, 0, 10, 255));
  PzParticle p = ps.EmitOne();
  ps.Update(0.6f);  // d = 1.2: past the second key
  // Interpolating from key 0 to key 1 with fraction 1.2 gives red 306, green 255 - 306 = -51 and
  // scale 1 + 1.2 = 2.2. The bytes are clamped, the float scale is not, and State then moves on to
  // the second key.
  EXPECT_EQ(p->Color.R, 255);  // 306 would wrap without the clamp
  EXPECT_EQ(p->Color.G, 0);    // -51 likewise
  EXPECT_EQ(p->Color.B, 10);
  EXPECT_NEAR(p->Scale.X, 2.2f, 1e-5f);  // the scale is extrapolated as it is
  EXPECT_EQ(p->State, &ps.States()[1]);
}

TEST_F(ParticlesTest, EqualKeyAgesTakeTheLaterKey) {
  TzParticles ps(1);
  ps.mEmitter.LifeTime = 1;
  ps.AddState(Key(0, 1, 0));
  ps.AddState(Key(0.5f, 1, 100));
  ps.AddState(Key(0.5f, 1, 200));
  PzParticle p = ps.EmitOne();
  // At age 0.5 the particle reaches both keys of equal age, and State first becomes the earlier
  // one.
  ps.Update(0.5f);
  EXPECT_EQ(p->State, &ps.States()[1]);
  // The next step moves past the tie: the colour comes from the later key (200), and State moves
  // to it.
  ps.Update(0.1f);
  EXPECT_EQ(p->Color.R, 200);
  EXPECT_EQ(p->State, &ps.States()[2]);
}

TEST_F(ParticlesTest, AParticleOfNoLifeDiesAtItsFirstStep) {
  TzParticles ps(3);
  ps.AddState(Key(0, 1, 7));
  ps.AddState(Key(1, 1, 9));
  ps.EmitSimple(3);  // emitter LifeTime 0
  // A zero life gives LifeRatio 0, and any positive step then ends the particle. Its record goes
  // back to the pool, so HasReserve is true again.
  EXPECT_EQ(ps.ActiveParticles()->LifeRatio, 0.0f);
  ps.Update(0.01f);
  EXPECT_EQ(ps.ActiveCount(), 0);
  EXPECT_TRUE(ps.HasReserve());
}

TEST_F(ParticlesTest, UnusableTimeStepsCountAsZero) {
  // NaN, infinity and a negative step each leave the age and position as they were, and the
  // particle stays alive.
  for (float dt : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1.0f}) {
    TzParticles ps(1);
    ps.mEmitter.LifeTime = 1;
    ps.mEmitter.Speed = {1, 1};
    ps.AddState(Key(0, 1));
    ps.EmitSimple(1);
    ps.Update(dt);
    ASSERT_EQ(ps.ActiveCount(), 1);
    EXPECT_EQ(ps.ActiveParticles()->Age, 0.0f);
    EXPECT_EQ(ps.ActiveParticles()->Position.X, 0.0f);
  }
}

TEST_F(ParticlesTest, TracesAreCopiesMadeBeforeTheMoveAtTheListHead) {
  TzParticles ps(3);
  ps.mEmitter.LifeTime = 1;
  ps.mEmitter.Speed = {10, 0};
  // A trace is due every 0.1 s of particle time. Traces age four times as fast as the step, and
  // none appear unless mAllowTracing is set.
  ps.mEmitter.TracesEmitTimeOut = 0.1f;
  ps.mEmitter.TracesLifeMult = 4;
  ps.mAllowTracing = true;
  ps.AddState(Key(0, 1));
  PzParticle p = ps.EmitOne();
  ps.Update(0.05f);  // not yet time for a trace
  EXPECT_EQ(ps.ActiveCount(), 1);
  // The second 0.05 s step brings the accumulated time to the 0.1 timeout, so a trace is pushed at
  // the list head.
  ps.Update(0.05f);
  ASSERT_EQ(ps.ActiveCount(), 2);
  const PzParticle trace = ps.ActiveParticles();
  EXPECT_TRUE(trace->IsTrace);
  EXPECT_EQ(trace->Next, p);
  EXPECT_FLOAT_EQ(trace->Position.X, 0.5f);  // where the particle stood before this step
  EXPECT_FLOAT_EQ(p->Position.X, 1.0f);
  EXPECT_FLOAT_EQ(trace->Age, 0.05f + 0.05f * 4);  // traces age at their own rate, and do not move
  // The counter starts again from 0 once a trace is emitted.
  EXPECT_EQ(p->TraceTimeOut, 0.0f);
  ps.Update(0.1f);  // one more trace takes the last record; the older one ages on
  EXPECT_EQ(ps.ActiveCount(), 3);
  ps.Update(0.1f);  // the pool is exhausted: no trace, no failure
  EXPECT_LE(ps.ActiveCount(), 3);
  ps.Update(0.2f);  // the first trace (age 0.25 + 4 * 0.4) is long past its life of 1
  // Every trace left has an age within its life of 1; the older ones were removed by this step.
  for (const TzParticle& t : Active(ps)) {
    if (t.IsTrace) {
      EXPECT_LE(t.Age, 1.0f);
    }
  }
}

TEST_F(ParticlesTest, ParticlesLeavingTheClippingRectangleDie) {
  TzParticles ps(4);
  ps.mEmitter.LifeTime = 10;
  ps.mAllowClippingRect = true;
  // The rectangle spans -1..1 on both axes, and a position exactly on an edge still counts as
  // inside.
  ps.mClippingRect = {-1, -1, 1, 1};
  ps.AddState(Key(0, 1));
  ps.mEmitter.Speed = {10, 0};
  ps.EmitSimple(1);
  ps.mEmitter.Speed = {0, 5};
  ps.EmitSimple(1);
  ps.Update(0.1f);  // x = 1 and y = 0.5: both on or inside the edges
  EXPECT_EQ(ps.ActiveCount(), 2);
  ps.Update(0.05f);  // x = 1.5 leaves
  ASSERT_EQ(ps.ActiveCount(), 1);
  // The survivor is the particle moving along +y: 5 * 0.15 = 0.75.
  EXPECT_FLOAT_EQ(ps.ActiveParticles()->Position.Y, 0.75f);
  // With clipping off, the survivor may go past y = 1 (0.75 + 5 * 0.2 = 1.75) and stays alive.
  ps.mAllowClippingRect = false;
  ps.Update(0.2f);
  EXPECT_EQ(ps.ActiveCount(), 1);
}

TEST_F(ParticlesTest, AddingKeysKeepsLiveParticlesOnTheirKey) {
  TzParticles ps(1);
  ps.mEmitter.LifeTime = 1;
  ps.AddState(Key(0, 1, 0));
  PzParticle p = ps.EmitOne();
  // Each call appends a key at age i. Afterwards p->State must still equal the address of the
  // first entry, and at age 0.5 interpolation runs from red 0 to red 100, giving 50.
  for (int i = 1; i <= 100; ++i) ps.AddState(Key(static_cast<float>(i), 1, 100));
  EXPECT_EQ(p->State, &ps.States()[0]);
  ps.Update(0.5f);
  EXPECT_EQ(p->Color.R, 50);
}

TEST_F(ParticlesTest, OneSeedGivesTheSamePoolBitForBit) {
  // Each run reseeds with 99 itself, so both calls start from the same random state whatever SetUp
  // did.
  auto run = [] {
    RandSeed(99);
    TzParticles ps(64);
    ps.mEmitter.LifeTime = 1;
    ps.mEmitter.LifeTimeVariation = 0.5f;
    ps.mEmitter.SpeedVariation = 0.3f;
    ps.mEmitter.SizeVariation = 0.4f;
    ps.mEmitter.TorqueVariation = 1;
    ps.mEmitter.TorqueRandomDirection = true;
    ps.mEmitter.Torque = 90;
    ps.mEmitter.ForceVibration = {1, 1};
    ps.AddState(Key(0, 1, 10, 20, 30, 40));
    ps.AddState(Key(1, 2, 250, 200, 150, 100));
    std::vector<uint8_t> bytes;
    for (int frame = 0; frame < 10; ++frame) {
      // Ten frames each emit five particles and step 0.05 s, using the random area, cone, angle,
      // life, speed, size, torque and vibration spreads together.
      ps.EmitAreaPoint(5, 0, 0, 3, 3, 45, 90, 2, true);
      ps.Update(0.05f);
    }
    // The raw bytes of each live particle's render form are appended in visiting order. Equal
    // dumps therefore need the same particles, in the same order, with identical bits.
    ps.ForEachActive([&](const TzRenderParticle& p) {
      const auto* raw = reinterpret_cast<const uint8_t*>(&p);
      bytes.insert(bytes.end(), raw, raw + sizeof p);
    });
    return bytes;
  };
  const std::vector<uint8_t> a = run();
  const std::vector<uint8_t> b = run();
  // A non-empty dump ensures the equality is not just between two empty runs.
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, b);
}
