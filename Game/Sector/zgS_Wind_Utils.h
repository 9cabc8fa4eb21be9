// Wind: leaves and paper blown across the scene from beyond the right wall, big ones in front of
// the scene, small ones behind it, as dark silhouettes. The air is already full when the
// sector is first shown.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class TzStdScene;
class TzAnimTextureSprite;
class TzSpriteLayer;
class TzSectorWind;

enum TzWindIntensivity : uint8_t { wiLow, wiMedium, wiHight, wiVeryHight };

// One flying item; removes itself from its wind once it leaves the area.
class TzFlyingGarbage {
 public:
  explicit TzFlyingGarbage(TzSectorWind* aWind);
  // Kills the item's sprite.
  ~TzFlyingGarbage();
  TzFlyingGarbage(const TzFlyingGarbage&) = delete;
  TzFlyingGarbage& operator=(const TzFlyingGarbage&) = delete;

  void Update(float aTimeDelta);
  // Takes the item out of its wind's list and frees it.
  void Destroy();

  float Age() const { return fAge; }
  float Scale() const { return fScale; }
  TzAnimTextureSprite* Image() const { return fImage; }

 private:
  float fAge = 0;
  float fScale = 0;
  // Owned by its layer, which outlives the wind.
  TzAnimTextureSprite* fImage = nullptr;
  TzSectorWind* fWind;
};

class TzSectorWind {
 public:
  // Runs the 10-second warm-up.
  TzSectorWind(TzStdScene* aScene, float aWallsDist, TzWindIntensivity aIntensivity);
  ~TzSectorWind();
  TzSectorWind(const TzSectorWind&) = delete;
  TzSectorWind& operator=(const TzSectorWind&) = delete;

  void Update(float aTimeDelta);

  TzStdScene* Scene() const { return fScene; }
  float WallsDist() const { return fWallsDist; }
  TzWindIntensivity Intensivity() const { return fIntensivity; }
  float NextSpawnTime() const { return fNextSpawnTime; }
  const std::vector<std::unique_ptr<TzFlyingGarbage>>& FlyingGarbageItems() const { return fFlyingGarbageItems; }

 private:
  friend class TzFlyingGarbage;
  void Remove(TzFlyingGarbage* aItem);

  float fNextSpawnTime = 1;
  TzStdScene* fScene;
  float fWallsDist;
  TzWindIntensivity fIntensivity;
  std::vector<std::unique_ptr<TzFlyingGarbage>> fFlyingGarbageItems;
};

// The delay before the next item: a base and a spread by intensity, times a fresh u.
float WindSpawnDelay(TzWindIntensivity aIntensivity);
// Items of scale 0.5 and more fly in front of the scene, smaller ones behind it.
TzSpriteLayer* GarbageLayer(const TzStdScene& aScene, float aScale);
