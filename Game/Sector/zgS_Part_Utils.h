// The sector's one-shot particle effects: acid, blood, dust, sparks, an electric flash and water
// splashes. Each builds one particle sprite that emits once and frees itself when its particles
// are gone; the layers own the sprites, so nothing here outlives its scene.
#pragma once

#include <cstdint>

#include "Core/zTypes.h"

class TzStdScene;
class TzSpriteLayer;
class TzParticlesSprite;
class TzAnimTextureSprite;

enum TzBloodColor : uint8_t { bcRed, bcGreen, bcBlue };

class TzSectorParticles {
 public:
  explicit TzSectorParticles(TzStdScene* aScene) : fScene(aScene) {}

  // Each returns the sprite it built (owned by its layer).
  TzParticlesSprite* EmitAcid(const TzPoint2f& aPoint);
  TzParticlesSprite* EmitAttackBlood(const TzPoint2f& aPoint, TzBloodColor aBloodColor);
  TzParticlesSprite* EmitAttackDust(const TzPoint2f& aPoint);
  // A null layer means the main one.
  TzParticlesSprite* EmitSparks(const TzPoint2f& aPoint, TzSpriteLayer* aLayer, int32_t aCount);
  TzAnimTextureSprite* EmitSparksFX(const TzPoint2f& aPoint, TzSpriteLayer* aLayer);
  TzParticlesSprite* EmitWaterContact(const TzPoint2f& aPoint, float aWidth, uint8_t aZOrder);

  TzStdScene* Scene() const { return fScene; }

 private:
  // A self-destroying particle sprite of aCount records centred at aPoint with the particle size.
  template <class TSprite>
  TSprite* NewEffect(TzSpriteLayer* aLayer, const TzPoint2f& aPoint, int32_t aCount, float aSize);

  TzStdScene* fScene;
};
