/*
 * Builds and animates a sector's sky and rain as sprites in the scene's layers. The sky's four
 * tiled pictures drift sideways. The rain picks its emitters once, at construction, from the
 * effects quality, the post effects and the splash map; after that, each particle sprite calls
 * back into the rain every frame for a count taken from the rate tables. Every five seconds the
 * rain rolls for a lightning. Each lightning owns its sky picture, flickers, feeds its brightness
 * to the rain's sky flare and bloom, and frees itself through the rain's list, so that list is
 * walked back to front.
 */
#include "Sector/zgS_Rain_Utils.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Core/zStrings.h"
#include "Core/zUtils.h"
#include "Platform/zpTime.h"
#include "Render/zRender.h"
#include "Scene/zPartMask.h"
#include "Scene/zParticles.h"
#include "Scene/zSprites.h"
#include "Scene/zStdScene.h"

// Without a renderer the quality falls back to low and CurrentPostEffects gives false, so the rain
// builds only its screen sheet and the sky flare.
TzEffectsQuality CurrentEffectsQuality() { return gRender ? gRender->mSettings.EffectsQuality : eqLow; }

bool CurrentPostEffects() { return gRender && gRender->mSettings.PostEffects; }

// ---------------------------------------------------------------------------------------------
// Sky

namespace {

// One sky picture: its vertical centre and height, its draw order in the layer, its opacity, its
// horizontal tiling scale, its flips and its sideways drift.
struct TzSkyLayout {
  const char16_t* Picture;
  float CentreY, Height;
  uint8_t ZOrder;
  float Alpha, RepeatScaleX;
  TzFlipping Flipping;
  float Drift;  // of the repeat offset, per second
};

// The first entry is the opaque backdrop at order 0. The three cloud layers over it reuse one
// picture and differ by flips, opacity and drift, and the last two drift the other way.
const TzSkyLayout kSky[4] = {
    {u"0001:Sky00.jpg#L", -1.5f, 7, 0, 1, 1.5f, 0, 0.007f},
    {u"0001:Sky01.png#L", -0.5f, 3.8f, 102, 0.9f, 1, 0, 0.01f},
    {u"0001:Sky01.png#L", -2, 3.8f, 101, 0.2f, 1, SetOf(fHorizontal), -0.015f},
    {u"0001:Sky01.png#L", -5.5f, 3.8f, 103, 0.4f, 1, static_cast<TzFlipping>(SetOf(fHorizontal) | SetOf(fVertical)), -0.02f},
};

}  // namespace

TzSectorSky::TzSectorSky(TzStdScene* aScene, float aSkyWidth) {
  TzSpriteLayer* layer = aScene->Sprites_Background_Sky();
  for (size_t i = 0; i < fSkySprites.size(); ++i) {
    const TzSkyLayout& l = kSky[i];
    TzTextureSprite* s = layer->NewImage(l.Picture, TzString(), 0, l.CentreY, aSkyWidth, l.Height, l.ZOrder);
    // The size is set here too, so a missing picture keeps its place (it is just not drawn).
    s->mBounds = RectOfCentre(0, l.CentreY, aSkyWidth, l.Height);
    s->mTextureRepeat = true;
    s->mColor.A = l.Alpha;
    s->mRepeatScale.X = l.RepeatScaleX;
    s->mFlipping = l.Flipping;
    fSkySprites[i] = s;
  }
}

void TzSectorSky::Update(float aTimeDelta) {
  // The offsets only grow. For example, the backdrop's offset gains 0.007 per second, which is 0.7
  // after 100 s, while the last cloud layer's offset loses 0.02 per second.
  for (size_t i = 0; i < fSkySprites.size(); ++i) fSkySprites[i]->mRepeatOffset.X += kSky[i].Drift * aTimeDelta;
}

// ---------------------------------------------------------------------------------------------
// Lightning

TzLightning::TzLightning(TzSectorRain* aRain) : fRain(aRain) {
  TzStdScene* scene = aRain->Scene();
  const TzString picture = u"0001:F0" + FromUtf8(std::to_string(Random(3) + 1)) + u".png#L";
  // The bolt stands two units inside the wall distance, scaled by VibrationFactor.
  const float x = (aRain->WallsDist() - 2) * VibrationFactor();
  fLightning = scene->Sprites_Background_Sky()->NewImage(picture, TzString(), x, -1.5f, kSizeAspectOfOther, 7, 0);
  fLightning->SetBlending(bmAdd);
  // The bolt stays invisible until the first Update sets the flicker's alpha.
  fLightning->mColor.A = 0;
  // The bolt is mirrored only on odd tick counts.
  if (zpTickCount() % 2 == 1) fLightning->mFlipping = SetOf(fHorizontal);
  // The thunder outlives the lightning and maybe the hero: it holds the hero weakly.
  TzWeakRef<TzEntity> hero(aRain->Hero());
  // The thunder comes 0.5 s plus 0.2 times VibrationFactor after the flash. If the hero is gone by
  // then, nothing is played.
  scene->AddTimeEvent(0.5f + 0.2f * VibrationFactor(), [hero] {
    if (TzEntity* h = hero.Get())
      h->PlaySound(u"Sounds:Surround\\T" + FromUtf8(std::to_string(Random(4) + 1)) + u".wav", 1, false);
  });
}

// The sprite belongs to its layer, so the bolt only tells it to die. This destructor runs from the
// erase in Remove.
TzLightning::~TzLightning() {
  if (fLightning) fLightning->Die();
}

float TzLightning::Update(float aTimeDelta) {
  fAge += aTimeDelta;
  const float a = fAge;
  // The three waves weigh 0.5, 0.3 and 0.2, so their sum stays within [-1, 1]. Doubled and less
  // one, it spans [-3, 1], so the clamp leaves light only where the sum passes 0.5. At a = 0 the
  // sum is 0 + 0.3 + 0.2 = 0.5, which gives 0, so every bolt starts dark.
  const float v = std::clamp(
      (std::sin(8 * a) * 0.5f + std::cos(61 * a) * 0.3f + std::cos(91 * a) * 0.2f) * 2 - 1, 0.0f, 1.0f);
  fLightning->mColor.A = v;
  if (fAge > 1.5f) Destroy();  // frees this object: nothing of it is touched below
  return v;
}

// Remove erases the owning unique_ptr, so this object is deleted before Destroy returns, and the
// caller must not touch it afterwards.
void TzLightning::Destroy() { fRain->Remove(this); }

// ---------------------------------------------------------------------------------------------
// Rain

namespace {

// Rates per second by quality (rows) and intensity (columns).
using TzRateTable = float[3][4];
// Rows are the quality clamped to eqHigh, and columns are the intensity. For example, at row 1 and
// riHight the drops emit 12 per second, the streaks 0.3 and the splashes 1000.
const TzRateTable kDropRates = {{3, 6, 9, 18}, {4, 8, 12, 24}, {5, 10, 15, 30}};
// Light rain (column 0) gives no streaks at any quality.
const TzRateTable kStreakRates = {{0, 0.1f, 0.2f, 0.6f}, {0, 0.15f, 0.3f, 0.8f}, {0, 0.2f, 0.4f, 1}};
// Row 0 is all zeros, so that quality emits no splashes.
const TzRateTable kSplashRates = {{0, 0, 0, 0}, {250, 500, 1000, 2000}, {500, 1000, 2000, 4000}};

// Sheet opacity by intensity, before each sheet's own multiplier is applied.
const float kSheetAlpha[4] = {0.15f, 0.2f, 0.25f, 0.3f};

}  // namespace

float TzSectorRain::EmitRate(TzRainEmitter aEmitter, TzEffectsQuality aQuality, TzRainIntensivity aIntensivity) {
  // Any emitter other than drops and streaks reads the splash table. Both indices are clamped, so
  // an out-of-range enum still stays inside the table.
  const TzRateTable& t = aEmitter == reDrops ? kDropRates : aEmitter == reStreaks ? kStreakRates : kSplashRates;
  return t[std::min<int>(aQuality, eqHigh)][std::min<int>(aIntensivity, riVeryHight)];
}

TzSectorRain::TzSectorRain(TzStdScene* aScene, float aWallsDist, TzEntity* aHero, TzRainIntensivity aIntensivity,
                           const TzString& aRainMap)
    : mLightningIntensivity(aIntensivity),
      fScene(aScene),
      fWallsDist(aWallsDist),
      fHero(aHero),
      fRainIntensivity(aIntensivity) {
  // The second argument grows with intensity, from 0.1 at riLow to 0.4 at riVeryHight.
  if (aHero) aHero->PlaySound(u"Sounds:Surround\\rain.mp3", (static_cast<float>(aIntensivity) + 1) * 0.1f, true);
  // Quality and post effects are read only here, so a later settings change adds or removes no
  // emitters. TimeEmit still rereads the quality for the rates.
  const TzEffectsQuality quality = CurrentEffectsQuality();
  const bool postEffects = CurrentPostEffects();
  // Drops and streaks are screen particles seen only through the post effects' displacement, so
  // both need post effects, and streaks also need high quality. Splashes need a mask picture name
  // instead.
  if (quality > eqLow && postEffects) BuildDrops();
  if (quality == eqHigh && postEffects) BuildStreaks();
  if (quality > eqLow && !aRainMap.empty()) BuildSplashes(aRainMap);
  BuildSheets();
  // A white rectangle of zero alpha spanning both walls. Because of additive blending, Update
  // lights the sky by raising only its alpha.
  fLightningSky = aScene->Sprites_Background_Sky()->NewRect({1, 1, 1, 0}, 0, -1.5f, 2 * aWallsDist, 7, 0);
  fLightningSky->SetBlending(bmAdd);
}

// Each Destroy erases the last lightning, so the loop ends once the list is empty. The callbacks
// cleared below capture this, and the splash callback also captures the mask, which is freed after
// this body.
TzSectorRain::~TzSectorRain() {
  while (!fLightnings.empty()) fLightnings.back()->Destroy();
  // The layers keep the particle sprites until the scene ends; they must not call back here.
  for (TzParticlesSprite* s : {fLinesParticles, fDropsParticles, fSplashParticles})
    if (s) s->mOnUpdate = nullptr;
}

TzParticlesSprite* TzSectorRain::NewScreenParticles(int32_t aMaxCount, const TzString& aNormalMap, float aWidth,
                                                    float aHeight) {
  auto* s = fScene->Sprites_Screen()->NewSprite<TzParticlesSprite>();
  // The sprite is kept while it has no particles, unlike the one-shot effects, because the rain
  // emits into it frame after frame.
  s->mAutoDie = false;
  s->SetBlending(bmAlpha);
  s->InitParticles(aMaxCount);
  // No picture of its own: the normal map is seen through the displacement of the post effects.
  s->SetupImages(TzString(), aNormalMap);
  s->mBounds = RectOfCentre(0, 0, aWidth, aHeight);
  s->mShadingSettings.BlurValue = 1;
  return s;
}

int32_t TzSectorRain::TimeEmit(TzParticlesSprite& aSprite, TzRainEmitter aEmitter) const {
  // The quality is reread every frame, so a settings change alters the rates of emitters already
  // built. EmitDelayEffect withholds part of the count only for streaks.
  return aSprite.TimeEmit(EmitRate(aEmitter, CurrentEffectsQuality(), fRainIntensivity), EmitDelayEffect(aEmitter));
}

void TzSectorRain::BuildDrops() {
  TzParticlesSprite* s = NewScreenParticles(1000, u"Misc:Rain\\Rain_01.png#C", 0.6f, 0.8f);
  s->AddParticlesState(0, 1, 1, 1, 1, 1);
  s->AddParticlesState(7, 1, 1, 1, 1, 0);
  TzParticlesEmitter& e = s->Particles()->mEmitter;
  e.LifeTime = 7;
  e.Force = {0, 0.2f};
  e.SizeVariation = 0.8f;
  e.ForceVariation = 0.5f;
  s->Particles()->mMassEffect = true;
  // The callback holds this, which is why the destructor clears it.
  s->mOnUpdate = [this](TzParticlesSprite& aSprite) {
    aSprite.Particles()->EmitArea(TimeEmit(aSprite, reDrops), 0, 0, 9, 6, false);
  };
  fDropsParticles = s;
}

void TzSectorRain::BuildStreaks() {
  TzParticlesSprite* s = NewScreenParticles(100000, u"Misc:Rain\\Rain_01+.png#C", 0.4f, 0.6f);
  s->AddParticlesState(0, 1, 1, 1, 1, 1);
  s->AddParticlesState(8, 0.3f, 1, 1, 1, 0);
  TzParticles& p = *s->Particles();
  TzParticlesEmitter& e = p.mEmitter;
  e.LifeTime = 8;
  e.Force = {0, 0.8f};
  e.Speed = {0, 5};
  e.ForceVibration = {0.5f, 0};
  e.SpeedVibration = {5, 0};
  e.SizeVariation = 0.3f;
  e.ForceVariation = 0.5f;
  p.mAllowTracing = true;
  e.TracesLifeMult = 2;
  e.TracesEmitTimeOut = 0.001f;
  s->mOnUpdate = [this](TzParticlesSprite& aSprite) {
    // Streaks start in a band at y -6 and move toward positive y by their speed of 5 and their
    // force of 0.8.
    aSprite.Particles()->EmitArea(TimeEmit(aSprite, reStreaks), 0, -6, 9, 1, false);
  };
  s->SetInterpolation(200);
  fLinesParticles = s;
}

void TzSectorRain::BuildSplashes(const TzString& aRainMap) {
  // Without a renderer or a loader, the mask is made from null data.
  const TzLoadFileFunc& load = gRender ? gRender->Context().LoadFile : TzLoadFileFunc();
  fMask = std::make_unique<TzParticlesAreaMask>(aRainMap, load ? load(aRainMap) : nullptr);
  TzSpriteLayer* layer = fScene->Sprites_Background_Near();
  layer->UpdateParticlesMaskScale(*fMask, kSizeAspectOfOther, 10);
  auto* s = layer->NewSprite<TzParticlesSprite>();
  s->mAutoDie = false;
  s->SetBlending(bmAlpha);
  s->InitParticles(100000);
  s->SetImage0(u"Misc:Rain\\splash.png");
  // Centred on the origin, so the mask spans the view of a layer at rest.
  s->mBounds = RectOfCentre(0, 0, 0.2f, 0.2f);
  s->AddParticlesStateEx(0, 0.5f, 0.5f, 1, 1, 1, 0.5f);
  s->AddParticlesStateEx(0.1f, 1, 2, 1, 1, 1, 0.5f);
  s->AddParticlesStateEx(0.4f, 3, 0.1f, 1, 1, 1, 0);
  // A life of 0.4 s matches the last state's time.
  s->Particles()->mEmitter.LifeTime = 0.4f;
  s->mStencilSettings = {0, 0, 0, stf_Always};
  const TzParticlesAreaMask* mask = fMask.get();
  // The mask is held by the rain's unique_ptr. Members are destroyed after the destructor body has
  // cleared this callback, so the callback never runs on a freed mask.
  s->mOnUpdate = [this, mask](TzParticlesSprite& aSprite) {
    EmitParticlesByMask(*aSprite.Particles(), TimeEmit(aSprite, reSplashes), *mask, 0, 0, 0);
  };
  fSplashParticles = s;
}

// Three sheets: the far foreground at high quality, the near foreground above low quality, and the
// screen sheet at any quality. An unbuilt sheet leaves its fRain entry null, and Update skips it.
void TzSectorRain::BuildSheets() {
  struct Sheet {
    bool Built;
    TzSpriteLayer* Layer;
    const char16_t* Picture;
    float Height;
    uint8_t ZOrder;
    TzPoint2f RepeatScale;
    float AlphaMult;
  };
  const TzEffectsQuality quality = CurrentEffectsQuality();
  const float d = fWallsDist;
  const Sheet sheets[3] = {
      {quality == eqHigh, fScene->Sprites_Foreground_Far(), u"Misc:Rain\\Rain_02.png#L", 10, 255, {0.5f * d, 2}, 0.9f},
      {quality > eqLow, fScene->Sprites_Foreground_Near(), u"Misc:Rain\\Rain_02.png#L", 11, 255, {0.25f * d, 1}, 0.8f},
      {true, fScene->Sprites_Screen(), u"Misc:Rain\\Rain_02.png#", 11, 1, {0.125f * d, 0.5f}, 0.7f},
  };
  // For example, at riMedium a is 0.2, so the three sheets get alpha 0.18, 0.16 and 0.14.
  const float a = kSheetAlpha[std::min<int>(fRainIntensivity, riVeryHight)];
  for (size_t i = 0; i < 3; ++i) {
    const Sheet& sh = sheets[i];
    if (!sh.Built) continue;
    // The width is 2.1 times the wall distance, and the x repeat scale grows in proportion to the
    // same distance.
    TzTextureSprite* s = sh.Layer->NewImage(sh.Picture, TzString(), 0, 0, 2.1f * d, sh.Height, sh.ZOrder);
    s->mBounds = RectOfCentre(0, 0, 2.1f * d, sh.Height);
    s->mTextureRepeat = true;
    s->mRepeatScale = sh.RepeatScale;
    s->mColor = {1, 1, 1, a * sh.AlphaMult};
    s->SetBlending(bmAdd);
    fRain[i] = s;
  }
}

void TzSectorRain::RollLightning() {
  // r runs up from 0 in steps of 0.00001. The threshold, (9 - intensity) times 0.1, is 0.9 at
  // riLow and 0.6 at riVeryHight, and a lightning starts only when r is above it. The public
  // mLightningIntensivity starts equal to the rain's intensity but can be changed on its own.
  const float r = static_cast<float>(Random(100000)) * 0.00001f;
  if ((9 - static_cast<float>(mLightningIntensivity)) * 0.1f < r)
    fLightnings.push_back(std::make_unique<TzLightning>(this));
}

void TzSectorRain::Remove(TzLightning* aLightning) {
  auto it = std::find_if(fLightnings.begin(), fLightnings.end(),
                         [aLightning](const std::unique_ptr<TzLightning>& l) { return l.get() == aLightning; });
  // A pointer that is not in the list is ignored. Erasing it deletes the lightning.
  if (it != fLightnings.end()) fLightnings.erase(it);
}

void TzSectorRain::Update(float aTimeDelta) {
  const float dt = aTimeDelta;
  for (TzTextureSprite* sheet : fRain)
    if (sheet) {
      // Each sheet moves 0.1 per second sideways and 1 per second along y.
      sheet->mRepeatOffset.X += 0.1f * dt;
      sheet->mRepeatOffset.Y -= dt;
    }
  fLightningAccum += dt;
  // One roll every 5 s. The accumulator is reset to 0, so any time past 5 is dropped.
  if (fLightningAccum > 5) {
    fLightningAccum = 0;
    RollLightning();
  }
  // Last to first: a lightning that ends frees itself from the list during its update.
  float s = 0;
  for (size_t i = fLightnings.size(); i-- > 0;) s += fLightnings[i]->Update(dt);
  // s sums the brightness of all live lightnings, so overlapping bolts can pass 1. For example,
  // one bolt at full flash gives a sky alpha of 0.2 and a bloom gamma of 2.5. With no bolts, both
  // fall back to 0 and 1.
  fLightningSky->mColor.A = 0.2f * s;
  if (gRender && gRender->Effects()) gRender->Effects()->mSettings.BloomSceneGamma = 1 + 1.5f * s;
}
