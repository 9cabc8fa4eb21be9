// What the world's entities need from the scene that shows them: the main sprite layer, the
// colour of entity sprites, the water level, the foreground masking fields and the one-shot
// effects (splash, dust, blood, acid). The sector scene derives from it and turns the effects into
// particles; on its own the class only records them, which is what tests and demos look at.
#pragma once

#include <cstdint>
#include <vector>

#include "Core/zTypes.h"

class TzSpriteLayer;

enum TzSceneEffectKind : uint8_t { sekWaterSplash, sekAttackDust, sekAttackBlood, sekAcid };

struct TzSceneEffect {
  TzSceneEffectKind Kind = sekWaterSplash;
  TzPoint2f Position;
  uint8_t ZOrder = 0;  // splash only
  float Width = 0;     // splash only
  int32_t Color = 0;   // blood only: 0 red, 1 green, 2 blue
};

class TzWorldScene {
 public:
  explicit TzWorldScene(TzSpriteLayer* aMainLayer = nullptr) : fMainLayer(aMainLayer) {}
  virtual ~TzWorldScene() = default;

  TzSpriteLayer* MainLayer() const { return fMainLayer; }
  void SetMainLayer(TzSpriteLayer* aLayer) { fMainLayer = aLayer; }

  virtual void EmitWaterSplash(float aX, float aY, uint8_t aZOrder, float aWidth) {
    mEffects.push_back({sekWaterSplash, {aX, aY}, aZOrder, aWidth, 0});
  }
  virtual void EmitAttackDust(float aX, float aY) { mEffects.push_back({sekAttackDust, {aX, aY}, 0, 0, 0}); }
  virtual void EmitAttackBlood(float aX, float aY, int32_t aColor) {
    mEffects.push_back({sekAttackBlood, {aX, aY}, 0, 0, aColor});
  }
  virtual void EmitAcid(float aX, float aY) { mEffects.push_back({sekAcid, {aX, aY}, 0, 0, 0}); }

  TzColor4f mMainLayerSpriteColor{1, 1, 1, 1};
  float mWaterLevel = 0;
  bool mHaveForegroundObjects = false;
  // The largest finite float means "not set".
  float mForegroundObjectsTestGround = 3.4e38f;
  // Effects emitted so far, oldest first (only while the emitters are not overridden).
  std::vector<TzSceneEffect> mEffects;

 private:
  TzSpriteLayer* fMainLayer;
};
