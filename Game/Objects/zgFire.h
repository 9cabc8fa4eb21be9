// Fire: burning liquid lying on the floor that burns flammable entities standing in it, a
// flame that follows its parent entity throwing off short-lived puffs, and the distortion ring
// of an explosion. The cocktail uses all three.
#pragma once

#include "Scene/zSprites.h"
#include "World/zEntity.h"

class TzParticlesSprite;

// A flame's health ratio for its looks: kept in 0..1, NaN reads 0.
float FlameRatio(long double aHealth, long double aMaxHealth);

class TzCustomFlame : public TzShadowEntity {
 public:
  using TzShadowEntity::TzShadowEntity;

  void Update(float aDeltaTime) override;
  // A warm light that follows the flame.
  void EnableLight();
  // A fire particle sprite at the flame, made its main sprite: one puff that dies on its own
  // (aOneShot), or a fire fed while the sprite lives.
  TzAnimParticlesSprite* NewFireSprite(bool aOneShot);

  PzLightSource Light() const { return fLight; }

 protected:
  void Unlink() override;

 private:
  PzLightSource fLight = nullptr;
};

// Burning liquid: burns out in about 15 s, ten times faster on water, and hurts flammable
// entities standing in it (the hero at half the rate).
class TzLiquidFlame : public TzCustomFlame {
 public:
  explicit TzLiquidFlame(TzObject* aParent);
  void Update(float aDeltaTime) override;
};

// A flame that follows its parent entity and puffs 30 times a second; it never burns down and
// dies with its parent.
class TzAttachedFlame : public TzCustomFlame {
 public:
  explicit TzAttachedFlame(TzObject* aParent);
  void Update(float aDeltaTime) override;
};

// An expanding ripple of an explosion, only a normal map in the near foreground; gone in a
// second.
class TzExplodeWave : public TzEntity {
 public:
  explicit TzExplodeWave(TzObject* aParent);
  void Update(float aDeltaTime) override;

  float mIntensivity = 1;
  float mScale = 1;

 protected:
  // The layer of the ripple: the scene's near foreground.
  virtual TzSpriteLayer* WaveLayer() const;

 private:
  // The ripple's sprite, made at the first update (NewEntity's), when the layer is known.
  void CreateSprite();

  bool fSpriteMade = false;
};

// The cocktail's flame in flight and its burst; installed into the cocktail at start.
void InstallMolotovFire();
