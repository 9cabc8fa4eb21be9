/*
 * Creates the sector's short-lived effects: acid, blood, dust, sparks, a flash animation and water
 * splashes. Each particle effect starts in NewEffect as a sprite that dies by itself, in the given
 * layer or in the main one, set as a square at the point and drawn at z-order 80. SetUp then sets
 * its blending, its colour keys over the particles' age and its emitter, and only after that are
 * particles emitted. Acid and the flash also light the spot; each light is created in the main
 * layer and is tied to its sprite's life.
 */
#include "Sector/zgS_Part_Utils.h"

#include <initializer_list>

#include "Scene/zSprites.h"
#include "Scene/zStdScene.h"

namespace {

// One key: from StartAge on, a particle takes this scale and this RGBA colour.
struct TzEffectKey {
  float StartAge, Scale, R, G, B, A;
};
struct TzEffectEmitter {
  float LifeTime, SpeedVariation, SizeVariation;
  TzPoint2f Force, ForceVibration;
};
// Blows and kicks: blood and dust fly the same way.
constexpr TzEffectEmitter kHitEmitter{0.5f, 1, 0.5f, {0, 0}, {1.5f, 1.5f}};

// Keys are added in the given order, so they are listed by rising StartAge.
void SetUp(TzParticlesSprite& aSprite, TzBlendMode aBlending, std::initializer_list<TzEffectKey> aKeys,
           const TzEffectEmitter& aEmitter) {
  aSprite.SetBlending(aBlending);
  for (const TzEffectKey& k : aKeys) aSprite.AddParticlesState(k.StartAge, k.Scale, k.R, k.G, k.B, k.A);
  TzParticlesEmitter& e = aSprite.Particles()->mEmitter;
  e.LifeTime = aEmitter.LifeTime;
  e.SpeedVariation = aEmitter.SpeedVariation;
  e.SizeVariation = aEmitter.SizeVariation;
  e.Force = aEmitter.Force;
  e.ForceVibration = aEmitter.ForceVibration;
}

}  // namespace

template <class TSprite>
TSprite* TzSectorParticles::NewEffect(TzSpriteLayer* aLayer, const TzPoint2f& aPoint, int32_t aCount, float aSize) {
  auto* s = (aLayer ? aLayer : fScene->Sprites_Main())->template NewSprite<TSprite>();
  s->mAutoDie = true;
  s->InitParticles(aCount);
  s->mBounds = RectOfCentre(aPoint.X, aPoint.Y, aSize, aSize);
  // EmitWaterContact sets its own z-order after this.
  s->SetZOrder(80);
  return s;
}

TzParticlesSprite* TzSectorParticles::EmitAcid(const TzPoint2f& aPoint) {
  auto* s = NewEffect<TzAnimParticlesSprite>(nullptr, aPoint, 100, 1);
  s->SetImage0(u"Misc:fire_a.png");
  s->SetFrameWidth(128);
  s->SetFrameHeight(128);
  s->mAnimSpeed = 0;
  s->mRandomFirstFrame = true;
  SetUp(*s, bmAlpha, {{0, 1, 0.5f, 1, 0.6f, 0}, {0.1f, 1, 0.5f, 1, 0.6f, 0.8f}, {0.5f, 0.5f, 0.5f, 1, 0.6f, 0}},
        {0.5f, 1, 0.3f, {0, -4}, {1.5f, 1.5f}});
  // Acid's force of (0, -4) pulls its particles along negative y.
  s->Particles()->EmitPoint(40, 0, 0, 0, 359, 2, true);
  // A green glow that fades with the sprite's life and goes with the sprite.
  s->mLifeTimeEffect = SetOf(lteLightIntensivity);
  // Half a second, with the light's intensity following the sprite's remaining life.
  s->mLifeTime = 0.5f;
  PzLightSource light = fScene->Sprites_Main()->NewLightSource();
  light->LightPosition = {aPoint.X, aPoint.Y, 0};
  light->LightColor = {0.5f, 1, 0.6f, 1};
  light->FalloffDistance = 4;
  light->Highlight = 3;
  s->mLightSource = light;
  return s;
}

TzParticlesSprite* TzSectorParticles::EmitAttackBlood(const TzPoint2f& aPoint, TzBloodColor aBloodColor) {
  auto* s = NewEffect<TzParticlesSprite>(nullptr, aPoint, 100, 0.2f);
  s->SetImage0(u"Misc:SmokeParticle.png");
  // The same keys in the colour's own channel.
  TzColor3f start{}, end{};
  // Colours after bcBlue use red. The chosen channel runs from 0.3 down to 0.1 while alpha goes
  // from 0.8 to 0; the other two channels stay 0.
  const int channel = aBloodColor <= bcBlue ? aBloodColor : bcRed;
  (&start.R)[channel] = 0.3f;
  (&end.R)[channel] = 0.1f;
  SetUp(*s, bmAlpha, {{0, 1, start.R, start.G, start.B, 0.8f}, {0.5f, 0.5f, end.R, end.G, end.B, 0}}, kHitEmitter);
  s->Particles()->EmitPoint(30, 0, 0, 0, 359, 3, false);
  return s;
}

TzParticlesSprite* TzSectorParticles::EmitAttackDust(const TzPoint2f& aPoint) {
  auto* s = NewEffect<TzParticlesSprite>(nullptr, aPoint, 100, 0.3f);
  s->SetImage0(u"Misc:SmokeParticle.png");
  SetUp(*s, bmAlpha, {{0, 1, 0.3f, 0.3f, 0.3f, 0.3f}, {0.5f, 0.5f, 0.3f, 0.3f, 0.3f, 0}}, kHitEmitter);
  // Dust uses the same emitter as blood, but has fewer and greyer particles.
  s->Particles()->EmitPoint(10, 0, 0, 0, 359, 1, false);
  return s;
}

TzParticlesSprite* TzSectorParticles::EmitSparks(const TzPoint2f& aPoint, TzSpriteLayer* aLayer, int32_t aCount) {
  auto* s = NewEffect<TzParticlesSprite>(aLayer, aPoint, aCount, 0.2f);
  s->SetImage0(u"Misc:spark.png");
  SetUp(*s, bmAdd, {{0, 0.7f, 0.8f, 0.8f, 1, 1}, {0.4f, 1, 0.8f, 0.8f, 1, 1}, {0.9f, 1.3f, 0.8f, 0.8f, 1, 0}},
        {0.9f, 0.5f, 0.4f, {0, 9}, {0, 0}});
  // aCount sets both the particle capacity and the number emitted.
  s->Particles()->EmitPoint(aCount, 0, 0, 0, 359, 5, true);
  return s;
}

TzAnimTextureSprite* TzSectorParticles::EmitSparksFX(const TzPoint2f& aPoint, TzSpriteLayer* aLayer) {
  TzSpriteLayer* main = fScene->Sprites_Main();
  TzAnimTextureSprite* s = (aLayer ? aLayer : main)->NewAnimF(u"Particles:_lpe__quick_thunder_by_morvek-d342s09.jpg",
                                                               TzString(), aPoint.X, aPoint.Y, 4, 2, 0, 5, 1, 20);
  s->mBounds = RectOfCentre(aPoint.X, aPoint.Y, 4, 2);
  s->SetBlending(bmAdd);
  s->mAnimLoop = false;
  s->mAutoDie = true;
  // Without its picture there are no frames to end on: it goes after the time they would take.
  if (s->FramesCount() == 0) s->mLifeTime = 5 / 20.0f;
  PzLightSource light = main->NewLightSource();
  light->LightPosition = {aPoint.X, aPoint.Y, 50};
  light->LightColor = {0.7f, 0.7f, 0.9f, 1};
  light->FalloffDistance = 4;
  light->Highlight = 5;
  // The light is kept in mUserData so that the die handler can find it and delete it.
  s->mUserData = light;
  // The light lives in the main layer, which outlives every sprite's death in play.
  s->mOnDie = [main](void* aSender) {
    auto* sprite = static_cast<TzSprite*>(aSender);
    // The light is deleted from the same layer it was created in, whichever layer holds the
    // sprite.
    main->DeleteLightSource(static_cast<PzLightSource>(sprite->mUserData));
    sprite->mUserData = nullptr;
  };
  return s;
}

TzParticlesSprite* TzSectorParticles::EmitWaterContact(const TzPoint2f& aPoint, float aWidth, uint8_t aZOrder) {
  auto* s = NewEffect<TzParticlesSprite>(nullptr, aPoint, 150, 0.15f);
  s->SetZOrder(aZOrder);
  s->SetImage0(u"Misc:Rain\\Rain_01.png");
  SetUp(*s, bmAdd, {{0, 1, 1, 1, 1, 1}, {0.4f, 1, 1, 1, 1, 1}, {0.9f, 1.3f, 1, 1, 1, 0}}, {0.9f, 0.8f, 0.8f, {0, 9}, {0, 0}});
  TzParticles& p = *s->Particles();
  // Drops vanish once they fall 0.1 below the surface.
  p.mClippingRect = {-3.4e38f, -3.4e38f, 3.4e38f, 0.1f};
  p.mAllowClippingRect = true;
  // Drops are spread over aWidth from the point.
  p.EmitAreaPoint(150, 0, 0, aWidth, 0, -90, 30, 4, false);
  s->SetShader(stDispA);
  return s;
}
