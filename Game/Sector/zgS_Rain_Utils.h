// A sector's sky and rain: four drifting sky pictures, rain sheets at three depths, drops on the
// screen glass and streaks past it, splashes over the scenery's mask, the rain's hiss on the
// hero, and now and then a lightning with the sky and bloom flaring and thunder after.
// Everything is built as sprites in the scene's layers, which own them; how much is built
// depends on the effects quality and the post effects at creation.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Core/zRenderSettings.h"
#include "Core/zTypes.h"
#include "World/zEntity.h"

class TzStdScene;
class TzSpriteLayer;
class TzTextureSprite;
class TzRect4fSprite;
class TzParticlesSprite;
class TzParticlesAreaMask;
class TzSectorRain;

enum TzRainIntensivity : uint8_t { riLow, riMedium, riHight, riVeryHight };

// The sky layer's four pictures, tiled and drifting sideways at their own speeds. The sprites
// belong to the layer, which lives longer than the sky.
class TzSectorSky {
 public:
  TzSectorSky(TzStdScene* aScene, float aSkyWidth);
  void Update(float aTimeDelta);

  TzTextureSprite* SkySprite(size_t aIndex) const { return fSkySprites[aIndex]; }

 private:
  std::array<TzTextureSprite*, 4> fSkySprites{};
};

// One bolt on the sky: flickers for 1.5 s, then removes itself from its rain.
class TzLightning {
 public:
  explicit TzLightning(TzSectorRain* aRain);
  ~TzLightning();
  TzLightning(const TzLightning&) = delete;
  TzLightning& operator=(const TzLightning&) = delete;

  // The brightness of this frame in [0, 1]; past 1.5 s the lightning is freed before it returns.
  float Update(float aTimeDelta);
  // Takes the lightning out of its rain's list and frees it.
  void Destroy();

  float Age() const { return fAge; }
  TzTextureSprite* Picture() const { return fLightning; }

 private:
  float fAge = 0;
  TzTextureSprite* fLightning = nullptr;
  TzSectorRain* fRain;
};

// Which of the rain's particle emitters a rate belongs to.
enum TzRainEmitter : uint8_t { reDrops, reStreaks, reSplashes };

class TzSectorRain {
 public:
  // aHero carries the rain's sound and the thunder (may be none); aRainMap names the splash mask
  // picture, empty for none.
  TzSectorRain(TzStdScene* aScene, float aWallsDist, TzEntity* aHero, TzRainIntensivity aIntensivity,
               const TzString& aRainMap);
  // Frees the lightnings and the mask; the sprites stay with their layers, their emitters cut off.
  ~TzSectorRain();
  TzSectorRain(const TzSectorRain&) = delete;
  TzSectorRain& operator=(const TzSectorRain&) = delete;

  void Update(float aTimeDelta);

  // Particles per second of an emitter at a quality and intensity (0: none).
  static float EmitRate(TzRainEmitter aEmitter, TzEffectsQuality aQuality, TzRainIntensivity aIntensivity);
  // How much of a timed emission is withheld at random.
  static float EmitDelayEffect(TzRainEmitter aEmitter) { return aEmitter == reStreaks ? 1.0f : 0.0f; }

  TzStdScene* Scene() const { return fScene; }
  float WallsDist() const { return fWallsDist; }
  TzEntity* Hero() const { return fHero.Get(); }
  TzRainIntensivity RainIntensivity() const { return fRainIntensivity; }
  TzParticlesSprite* LinesParticles() const { return fLinesParticles; }
  TzParticlesSprite* DropsParticles() const { return fDropsParticles; }
  TzParticlesSprite* SplashParticles() const { return fSplashParticles; }
  TzTextureSprite* Rain(size_t aIndex) const { return fRain[aIndex]; }
  const TzParticlesAreaMask* Mask() const { return fMask.get(); }
  TzRect4fSprite* LightningSky() const { return fLightningSky; }
  const std::vector<std::unique_ptr<TzLightning>>& Lightnings() const { return fLightnings; }
  float LightningAccum() const { return fLightningAccum; }

  TzRainIntensivity mLightningIntensivity;

 private:
  friend class TzLightning;
  void BuildDrops();
  void BuildStreaks();
  void BuildSplashes(const TzString& aRainMap);
  void BuildSheets();
  TzParticlesSprite* NewScreenParticles(int32_t aMaxCount, const TzString& aNormalMap, float aWidth, float aHeight);
  // The count an emitter asks of its sprite this frame, at the current quality.
  int32_t TimeEmit(TzParticlesSprite& aSprite, TzRainEmitter aEmitter) const;
  void RollLightning();
  void Remove(TzLightning* aLightning);

  TzStdScene* fScene;
  float fWallsDist;
  TzWeakRef<TzEntity> fHero;
  // Sprites owned by the layers; the rain cuts their emitters off when it ends.
  TzParticlesSprite* fLinesParticles = nullptr;
  TzParticlesSprite* fDropsParticles = nullptr;
  TzParticlesSprite* fSplashParticles = nullptr;
  std::array<TzTextureSprite*, 3> fRain{};
  std::unique_ptr<TzParticlesAreaMask> fMask;
  TzRainIntensivity fRainIntensivity;
  TzRect4fSprite* fLightningSky = nullptr;
  std::vector<std::unique_ptr<TzLightning>> fLightnings;
  float fLightningAccum = 0;
};

// The effects quality and post effects the renderer runs with (low and off without one).
TzEffectsQuality CurrentEffectsQuality();
bool CurrentPostEffects();
