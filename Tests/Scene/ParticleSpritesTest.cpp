// Particle sprites in a layer: fixed steps, pre-warming, timed emission, dying when empty, own
// lights, frames of a sheet, and particle quads drawn into a real window.
#include <cmath>
#include <functional>
#include <limits>

#include "Core/zUtils.h"
#include "SceneTestUtil.h"

using namespace scenetest;
using rtest::Near;

namespace {

// 128 pixels over 10 units: 12.8 pixels per unit, world 0 at pixel 64.
constexpr float kPx = 12.8f;

class ParticleSpriteTest : public SpriteTest {
 protected:
  // A particle sprite with a white picture, a 1 x 1 box at the origin and one key.
  TzParticlesSprite* NewParticles(TzSpriteLayer& aLayer, float aLifeTime) {
    AddTexture(u"T:dot", 4, 4);
    auto* sprite = aLayer.NewSprite<TzParticlesSprite>();
    sprite->SetImage0(u"T:dot");
    sprite->mBounds = RectOfCentre(0, 0, 1, 1);
    sprite->InitParticles(50);
    sprite->Particles()->mEmitter.LifeTime = aLifeTime;
    // The arguments are time, scale, red, green, blue and alpha, as the red-to-blue test below
    // shows, so this key is opaque white at scale 1.
    sprite->AddParticlesState(0, 1, 1, 1, 1, 1);
    return sprite;
  }
};

}  // namespace

TEST_F(ParticleSpriteTest, FixedStepsLeaveTheRemainderForTheNextFrame) {
  TzSpriteLayer layer;
  auto* sprite = NewParticles(layer, 10);
  // 200 steps a second make each step 0.005 s.
  sprite->SetInterpolation(200);
  sprite->Particles()->EmitSimple(1);
  // 0.0125 s gives two steps, 0.01 s, and leaves 0.0025 s in the accumulator.
  sprite->Draw(0.0125f);
  EXPECT_NEAR(sprite->Particles()->ActiveParticles()->Age, 0.01f, 1e-6f);  // two steps of 0.005
  EXPECT_NEAR(sprite->DeltaAccumulator(), 0.0025f, 1e-6f);
  sprite->Draw(0.002f);  // the remainder makes 0.0045: less than a step
  EXPECT_NEAR(sprite->Particles()->ActiveParticles()->Age, 0.01f, 1e-6f);
  // 0.0045 + 0.001 = 0.0055, which is one more step, leaving 0.0005.
  sprite->Draw(0.001f);
  EXPECT_NEAR(sprite->Particles()->ActiveParticles()->Age, 0.015f, 1e-6f);
  EXPECT_NEAR(sprite->DeltaAccumulator(), 0.0005f, 1e-6f);
  // LastEmitTime adds up every delta, 0.0125 + 0.002 + 0.001, whether or not a step ran.
  EXPECT_NEAR(sprite->LastEmitTime(), 0.0155f, 1e-6f);
}

TEST_F(ParticleSpriteTest, AnEmptySystemPreWarmsAndDiesOnlyWithAutoDie) {
  for (bool autoDie : {true, false}) {
    SCOPED_TRACE(autoDie);
    TzSpriteLayer layer;
    auto* sprite = NewParticles(layer, 0.45f);  // 5 warming steps of 0.1 s
    sprite->mAutoDie = autoDie;
    int calls = 0;
    sprite->mOnUpdate = [&](TzParticlesSprite&) { ++calls; };
    sprite->Draw(0.02f);
    EXPECT_EQ(calls, 6);  // five while warming, one before the step
    // 0.52 is five 0.1 s warming steps plus the 0.02 s frame.
    EXPECT_NEAR(sprite->LastEmitTime(), 0.52f, 1e-5f);
    // With no particles, the sprite dies only when mAutoDie is set.
    EXPECT_EQ(sprite->IsDead(), autoDie);
    sprite->Draw(0.02f);
    EXPECT_EQ(calls, 12);  // still empty: it warms again
  }
}

TEST_F(ParticleSpriteTest, AutoDieComesInTheFrameTheLastParticleExpires) {
  TzSpriteLayer layer;
  // NewParticles leaves mAutoDie as it is, so the sprite dying here shows that TzParticlesSprite
  // has it on from the start.
  auto* sprite = NewParticles(layer, 0.25f);
  sprite->Particles()->EmitSimple(2);
  sprite->Draw(0.1f);
  sprite->Draw(0.1f);
  // At 0.2 s both particles are still younger than their 0.25 s life.
  EXPECT_FALSE(sprite->IsDead());
  EXPECT_EQ(sprite->Particles()->ActiveCount(), 2);
  sprite->Draw(0.1f);
  // At 0.3 s both expire, and the sprite dies within the same Draw.
  EXPECT_TRUE(sprite->IsDead());
}

TEST_F(ParticleSpriteTest, TimeEmitTurnsElapsedTimeIntoCounts) {
  TzSpriteLayer layer;
  auto* sprite = NewParticles(layer, 100);
  sprite->Particles()->EmitSimple(1);  // keeps the system from warming
  sprite->Draw(0.35f);
  // A rate of zero, NaN or below zero emits nothing and keeps the stored time.
  EXPECT_EQ(sprite->TimeEmit(0, 0), 0);
  EXPECT_EQ(sprite->TimeEmit(std::numeric_limits<float>::quiet_NaN(), 0), 0);
  EXPECT_EQ(sprite->TimeEmit(-10, 0), 0);
  EXPECT_NEAR(sprite->LastEmitTime(), 0.35f, 1e-6f);
  // 0.35 s at 10 a second is 3.5 particles. Three are emitted, and the half particle's 0.05 s is
  // kept.
  EXPECT_EQ(sprite->TimeEmit(10, 0), 3);
  EXPECT_NEAR(sprite->LastEmitTime(), 0.05f, 1e-5f);
  EXPECT_EQ(sprite->TimeEmit(10, 0), 0);  // half a particle waits

  int low = 3, high = 0;
  for (uint32_t seed = 0; seed < 40; ++seed) {
    RandSeed(seed);
    // Drawing 0.25 s more on top of the kept 0.05 s makes three due again. With a second argument
    // of 1 the count then varies from 1 to 3 by seed, and forty seeds reach both ends.
    sprite->Draw(0.3f - sprite->LastEmitTime());  // back to 0.3 s: three due
    const int n = sprite->TimeEmit(10, 1);
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 3);
    low = std::min(low, n), high = std::max(high, n);
  }
  EXPECT_EQ(low, 1);
  EXPECT_EQ(high, 3);
}

TEST_F(ParticleSpriteTest, NothingRunsWithoutASystemOrAPicture) {
  TzSpriteLayer layer;
  auto* bare = layer.NewSprite<TzParticlesSprite>();
  // A sprite with no system and no picture neither runs nor dies.
  bare->Draw(0.1f);
  EXPECT_FALSE(bare->IsDead());

  auto* missing = layer.NewSprite<TzParticlesSprite>();
  missing->SetImage0(u"T:nowhere");
  // Particles() creates the system on demand.
  missing->Particles();
  missing->AddParticlesState(0, 1, 1, 1, 1, 1);
  missing->Particles()->mEmitter.LifeTime = 1;
  missing->Particles()->EmitSimple(1);
  missing->Draw(0.1f);
  // Without a loaded picture no step runs, so the particle's age stays 0.
  EXPECT_EQ(missing->Particles()->ActiveParticles()->Age, 0.0f);
  EXPECT_FALSE(missing->IsDead());
}

TEST_F(ParticleSpriteTest, KeysFromComponentsAndANewSystemDropsThem) {
  TzSpriteLayer layer;
  auto* sprite = layer.NewSprite<TzParticlesSprite>();
  sprite->AddParticlesStateEx(0, 2, 3, 1, 0.5f, -1, 2);
  ASSERT_NE(sprite->Particles(), nullptr);
  // A system made on demand by adding a key holds up to 100 particles.
  EXPECT_EQ(sprite->Particles()->MaxCount(), 100);
  const TzParticleState& key = sprite->Particles()->States()[0];
  // The Ex form takes time, x scale, y scale, then colour components from 0 to 1: 0.5 becomes 127,
  // -1 is clamped to 0 and 2 to 255.
  EXPECT_EQ(key.Scale.X, 2.0f);
  EXPECT_EQ(key.Scale.Y, 3.0f);
  EXPECT_EQ(key.Color.R, 255);
  EXPECT_EQ(key.Color.G, 127);
  EXPECT_EQ(key.Color.B, 0);    // out-of-range components are clamped
  EXPECT_EQ(key.Color.A, 255);
  // InitParticles replaces the system, so its keys are gone.
  sprite->InitParticles(7);
  EXPECT_EQ(sprite->Particles()->MaxCount(), 7);
  EXPECT_TRUE(sprite->Particles()->States().empty());
}

TEST_F(ParticleSpriteTest, OwnLightsFillTheSlotsWithoutRangeTests) {
  TzSpriteLayer layer;
  auto* sprite = NewParticles(layer, 1);
  std::vector<TzLightSource> lights(18);
  for (size_t i = 0; i < lights.size(); ++i) {
    lights[i].LightPosition = {static_cast<float>(i) * 100, 1, 7};  // far outside any range
    lights[i].LightColor = {1, 1, 1, 1};
    lights[i].FalloffDistance = 2;
  }
  auto& slots = gRender->mLightningSettings.LightSources;
  sprite->LightSources() = {&lights[0], &lights[1]};
  // Slot 2 is made non-zero first, to show that SetupLights writes the end marker there.
  slots[2].LightColor.A = 1;
  sprite->SetupLights();
  // Slot i takes light i in pixels: x = 100 * 12.8 + 64, y = 1 * 12.8 + 64, z unchanged, and
  // falloff 2 * 12.8.
  EXPECT_NEAR(slots[1].LightPosition.X, 100 * kPx + 64, 1e-2f);
  EXPECT_NEAR(slots[1].LightPosition.Y, 64 + kPx, 1e-2f);
  EXPECT_EQ(slots[1].LightPosition.Z, 7.0f);
  EXPECT_NEAR(slots[1].FalloffDistance, 2 * kPx, 1e-4f);
  EXPECT_EQ(slots[2].LightColor.A, 0.0f);  // the end marker

  sprite->LightSources().clear();
  for (TzLightSource& l : lights) sprite->LightSources().push_back(&l);
  sprite->SetupLights();
  // With all 18 lights, slot 15 holds light 15. The tolerance is wide because the value is near
  // 19264.
  EXPECT_NEAR(slots[15].LightPosition.X, 1500 * kPx + 64, 1e-1f);  // the rest are left out
}

TEST_F(ParticleSpriteTest, ParticleQuadsShowAtTheirPlaceAndKeyColour) {
  TzSpriteLayer layer;
  auto* sprite = NewParticles(layer, 1);
  // InitParticles drops NewParticles' white key, so only the two keys below apply: red at time 0
  // and blue at time 1.
  sprite->InitParticles(4);
  sprite->Particles()->mEmitter.LifeTime = 1;
  sprite->AddParticlesState(0, 1, 1, 0, 0, 1);
  sprite->AddParticlesState(1, 1, 0, 0, 1, 1);
  sprite->mBounds = RectOfCentre(2, 0, 1, 1);
  // The emitter sits 1 unit right of the bounds centre at 2, and speed 2 for 0.5 s moves the
  // particle one more unit, to x = 4, pixel 4 * 12.8 + 64 = 115.
  sprite->Particles()->mEmitter.Position = {1, 0};
  sprite->Particles()->mEmitter.Speed = {2, 0};
  sprite->Particles()->EmitSimple(1);
  Clear();
  sprite->Draw(0.5f);  // one unit further on, half way from red to blue
  const int x = static_cast<int>((2 + 1 + 1) * kPx + 64);
  EXPECT_TRUE(Near(At(x, 64), {127, 0, 127}, 3)) << At(x, 64);
  EXPECT_TRUE(Near(At(x - 10, 64), {0, 0, 0})) << At(x - 10, 64);  // outside the 12.8-pixel quad
  EXPECT_TRUE(Near(At(static_cast<int>(2 * kPx + 64), 64), {0, 0, 0}));  // nothing at the sprite centre
}

TEST_F(ParticleSpriteTest, ASheetWithoutFramesKeepsFrameZeroAndDrawsNothing) {
  AddTexture(u"T:sheet", 8, 4, {0, 255, 0, 255});
  TzSpriteLayer layer;
  auto* sprite = layer.NewSprite<TzAnimParticlesSprite>();
  // TzAnimParticlesSprite has mAutoDie off and mAnimSpeed at 10 from the start.
  EXPECT_FALSE(sprite->mAutoDie);
  sprite->SetImage0(u"T:sheet");
  EXPECT_EQ(sprite->mAnimSpeed, 10.0f);
  sprite->SetFrameWidth(16);  // wider than the picture: no frame
  sprite->SetFrameHeight(4);
  EXPECT_EQ(sprite->FramesCount(), 0u);
  sprite->mRandomFirstFrame = true;
  sprite->mBounds = RectOfCentre(0, 0, 2, 2);
  sprite->AddParticlesState(0, 1, 1, 1, 1, 1);
  sprite->Particles()->mEmitter.LifeTime = 5;
  sprite->Particles()->EmitSimple(1);
  Clear();
  sprite->Draw(0.1f);
  // Even with mRandomFirstFrame set, a sheet with no frames keeps frame 0 and draws nothing.
  EXPECT_EQ(sprite->Particles()->ActiveParticles()->Frame, 0.0f);
  EXPECT_TRUE(Near(At(64, 64), {0, 0, 0})) << At(64, 64);
}

TEST_F(ParticleSpriteTest, FramesAdvanceLoopOrStopAtTheCount) {
  AddTexture(u"T:sheet4", 8, 2, {0, 255, 0, 255});  // four 2 x 2 frames
  struct Case {
    bool Loop;
    float Frame;
  } cases[] = {{true, 0.5f}, {false, 4}};
  for (const Case& c : cases) {
    TzSpriteLayer layer;
    auto* sprite = layer.NewSprite<TzAnimParticlesSprite>();
    sprite->SetImage0(u"T:sheet4");
    sprite->SetFrameWidth(2);
    sprite->SetFrameHeight(2);
    ASSERT_EQ(sprite->FramesCount(), 4u);
    sprite->mAnimLoop = c.Loop;
    sprite->AddParticlesState(0, 1, 1, 1, 1, 1);
    sprite->Particles()->mEmitter.LifeTime = 5;
    sprite->Particles()->EmitSimple(1);
    sprite->Draw(0.25f);
    // At mAnimSpeed 10, 0.45 s is 4.5 frames. Looping over four frames wraps this to 0.5; without
    // looping it stops at 4.
    sprite->Draw(0.2f);  // 4.5 frames in all
    EXPECT_NEAR(sprite->Particles()->ActiveParticles()->Frame, c.Frame, 1e-5f) << c.Loop;
    EXPECT_EQ(sprite->FramesCache().size(), 4u);  // kept after the first draw
    // Changing the start empties the frame cache.
    sprite->SetAnimStart(1);
    EXPECT_TRUE(sprite->FramesCache().empty());
  }
}

TEST_F(ParticleSpriteTest, AnimatedParticlesKeepTheirRangeAsAnimatedSpritesDo) {
  AddTexture(u"T:sheet6", 12, 2, {0, 255, 0, 255});  // six 2 x 2 frames
  TzSpriteLayer layer;
  auto* particles = layer.NewSprite<TzAnimParticlesSprite>();
  auto* sprite = layer.NewSprite<TzAnimTextureSprite>();
  struct Step {
    const char* Name;
    std::function<void(TzSheetFrames&)> Change;
    uint16_t Start, Stop;
    float Pos;
  } steps[] = {
      {"frame width", [](TzSheetFrames& f) { f.SetFrameWidth(2); }, 0, 11, 0},
      {"frame height", [](TzSheetFrames& f) { f.SetFrameHeight(2); }, 0, 5, 0},
      {"position", [](TzSheetFrames& f) { f.SetAnimPos(3.5f); }, 0, 5, 3.5f},
      {"start past the stop", [](TzSheetFrames& f) { f.SetAnimStart(9); }, 5, 5, 5},
      {"stop below the start", [](TzSheetFrames& f) { f.SetAnimStop(2); }, 5, 5, 5},
      {"position outside", [](TzSheetFrames& f) { f.SetAnimPos(-1); }, 5, 5, 5},
      {"a wider cell", [](TzSheetFrames& f) { f.SetFrameWidth(4); }, 5, 2, 5},
  };
  // Both sprite kinds get the same sheet, then the same steps in order, so each step starts from
  // what the one before it left.
  for (TzCustomTextureSprite* s : {static_cast<TzCustomTextureSprite*>(particles), static_cast<TzCustomTextureSprite*>(sprite)})
    s->SetImage0(u"T:sheet6");
  for (const Step& step : steps) {
    for (TzSheetFrames* f : {static_cast<TzSheetFrames*>(particles), static_cast<TzSheetFrames*>(sprite)}) {
      step.Change(*f);
      // Frame width 2 alone gives stop 11, and height 2 makes six frames, stop 5. A start of 9 is
      // cut to 5 and moves the position there. A stop of 2 below the start stays 5, and position
      // -1 goes to 5. Width 4 leaves three frames, stop 2, while start and position keep 5.
      EXPECT_EQ(f->AnimStart(), step.Start) << step.Name;
      EXPECT_EQ(f->AnimStop(), step.Stop) << step.Name;
      EXPECT_FLOAT_EQ(f->AnimPos(), step.Pos) << step.Name;
    }
  }
}
