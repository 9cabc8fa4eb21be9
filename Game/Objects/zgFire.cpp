/*
 * Implements the fire effects of the thrown cocktail. InstallMolotovFire fills the two hooks of
 * MolotovEffects: a flame attached to the flying bottle, and on impact an explosion wave plus 31
 * pools of burning liquid. All flames share TzCustomFlame, which makes the particle sprite and an
 * optional light and removes the light on unlink. Health serves as the remaining lifetime of the
 * wave and the liquid flames, which burn themselves out, faster on water.
 */
#include "Objects/zgFire.h"

#include <cmath>

#include "Core/zUtils.h"
#include "Items/zgItems_Weapons.h"
#include "Objects/zgWorldObjects.h"
#include "Scene/zParticles.h"
#include "Scene/zStdScene.h"

namespace {

// r in (-1, 1], drawn in steps of 0.00001.
float RandomFactor() { return 1.0f - static_cast<float>(Random(200000)) * 0.00001f; }

// Sets the rectangle around a centre point. A centre at 2, 3 with size 0.8 gives left 1.6, top
// 2.6, right 2.4 and bottom 3.4.
void SetCentredSize(TzRect4f_& aBounds, float aX, float aY, float aWidth, float aHeight) {
  aBounds.fLeft = aX - aWidth * 0.5f;
  aBounds.fTop = aY - aHeight * 0.5f;
  aBounds.SetRight(aX + aWidth * 0.5f);
  aBounds.SetBottom(aY + aHeight * 0.5f);
}

void EmitFire(TzParticlesSprite& aSprite, int32_t aCount) {
  if (TzParticles* p = aSprite.Particles()) p->EmitAreaPoint(aCount, 0, 0, 0.2f, 0.1f, -90, 50, 0.4f, true);
}

}  // namespace

// The health left as a fraction in [0, 1]. For example, 150 of 300 gives 0.5, and a maximum of
// zero or below, or a NaN result, gives 0.
float FlameRatio(long double aHealth, long double aMaxHealth) {
  const long double e = aMaxHealth > 0 ? aHealth / aMaxHealth : 0;
  if (std::isnan(e)) return 0;
  return static_cast<float>(std::clamp(e, 0.0L, 1.0L));
}

// ---- Any flame ----

TzAnimParticlesSprite* TzCustomFlame::NewFireSprite(bool aOneShot) {
  // Each call makes a new sprite and sets it as fMainSprite. A one-shot sprite dies by itself,
  // while a lasting one emits on every update.
  TzSpriteLayer* layer = fScene ? fScene->MainLayer() : nullptr;
  if (!layer) return nullptr;
  auto* sprite = layer->NewSprite<TzAnimParticlesSprite>();
  fMainSprite = sprite;
  sprite->InitParticles(20);
  sprite->SetupImages(u"Misc:fire.png", u"");
  sprite->SetBlending(bmAdd);
  sprite->SetFrameWidth(128);
  sprite->SetFrameHeight(128);
  sprite->mAnimSpeed = 0;
  sprite->mRandomFirstFrame = true;
  SetCentredSize(sprite->mBounds, fPosition.X, fPosition.Y, 0.8f, 0.8f);
  // Fades in, grows, turns transparent and is gone at one second.
  if (aOneShot)
    sprite->AddParticlesState(0, 0.5f, 0.5f, 0.5f, 0.2f, 0);
  else
    sprite->AddParticlesState(0, 1, 1, 0.5f, 0.2f, 0);
  sprite->AddParticlesState(0.1f, 1, 1, 0.5f, 0.2f, 1);
  sprite->AddParticlesState(0.3f, 1.5f, 1, 0.5f, 0.2f, 0.5f);
  sprite->AddParticlesState(1, 2, 0, 0, 0, 0);
  sprite->mAutoDie = aOneShot;
  if (!aOneShot)
    sprite->mOnUpdate = [](TzParticlesSprite& aSprite) { EmitFire(aSprite, aSprite.TimeEmit(20, 0)); };
  if (TzParticles* p = sprite->Particles()) {
    TzParticlesEmitter& e = p->mEmitter;
    e.LifeTime = 1;
    e.Force = {0, -1};
    e.Torque = 5;
    e.TorqueVariation = 1;
    e.TorqueRandomDirection = true;
    e.TorqueVibration = 0.5f;
    e.SizeVariation = 0.85f;
  }
  sprite->mShadingSettings.BlurValue = 1;
  sprite->mShadingSettings.ReduceSaturation = 0;
  sprite->mShadingSettings.GlobalObjectHightlight = 2;
  sprite->SetShader(stTexture);
  if (aOneShot) EmitFire(*sprite, 10);
  return sprite;
}

void TzCustomFlame::EnableLight() {
  TzSpriteLayer* layer = fScene ? fScene->MainLayer() : nullptr;
  // Only one light per flame: a second call, or a scene without a main layer, does nothing.
  if (fLight || !layer) return;
  fLight = layer->NewLightSource();
  fLight->LightColor = {1, 0.8f, 0.6f, 1};
  fLight->FalloffDistance = 2;
  fLight->Highlight = 10;
  fLight->LightPosition = {fPosition.X, fPosition.Y, 0};
}

void TzCustomFlame::Update(float aDeltaTime) {
  TzShadowEntity::Update(aDeltaTime);
  if (!Destroyed() && fLight) fLight->LightPosition = {fPosition.X, fPosition.Y, 0};
}

void TzCustomFlame::Unlink() {
  if (fLight) {
    // The light lives in the layer, so it is deleted there before the entity unlinks.
    if (TzSpriteLayer* layer = fScene ? fScene->MainLayer() : nullptr) layer->DeleteLightSource(fLight);
    fLight = nullptr;
  }
  TzShadowEntity::Unlink();
}

// ---- Burning liquid ----

TzLiquidFlame::TzLiquidFlame(TzObject* aParent) : TzCustomFlame(aParent) {
  mSettings |= EntitySettingBit(esAutoDie) | EntitySettingBit(esDropShadows);
  NewFireSprite(false);
  TzPhysics& p = fWorld->Physics();
  p.BeginBody(0, 0, b2_dynamicBody);
  p.mBodyDef.fixedRotation = true;
  EndMainBody();
  p.BeginFixture_Circle(0, 0, 0.3f);
  p.EndFixture(1, 0, 20);
  p.SetupFixture(fgSecondary, 0, fmMetal, fmmNone, fdsNormal);
  SetupShadow(4, 0.7f, 0.3f, 0.1f);
  // The shadow turns into a warm glow on the floor.
  if (fShadow) {
    fShadow->mColor = {1, 0.8f, 0.4f, 0};
    fShadow->SetBlending(bmAdd);
    fShadow->SetZOrder(99);
  }
  // Health is 300 plus 30 times a factor in (-1, 1], so between 270 and 330.
  InitHealth(300 + 30 * RandomFactor(), -1);
}

void TzLiquidFlame::Update(float aDeltaTime) {
  // e drives the sprite's opacity, and g, its square root, drives the damage and the glow. For
  // example, e = 0.25 gives g = 0.5.
  const float e = FlameRatio(fHealth, fMaxHealth);
  const float g = std::sqrt(e);
  // Copied: a burnt entity may end and take others with it.
  const std::vector<TzWeakRef<TzEntity>> burning =
      EnumEntities(EntityClass<TzEntity>(), EntitySettingBit(esFlammable), 0, 0, 0.5f, 0.5f);
  const TzShadowEntity* hero = SceneHero(*this);
  // The burn entry is set only around the hits below and is reset after them.
  fWorld->mAttackDamages[dtBurns] = 0.03L * aDeltaTime;
  // Walked from the end. At full strength the hero takes 1 health per second and others take 2,
  // scaled by g.
  for (size_t i = burning.size(); i > 0; --i)
    if (TzEntity* entity = burning[i - 1].Get())
      entity->HealthDamage((entity == hero ? 1.0L : 2.0L) * aDeltaTime * g);
  fWorld->ResetAttackDamages();
  // The loop may have destroyed this flame as well, and the base update may too; nothing after
  // this point touches it then.
  if (Destroyed()) return;
  TzCustomFlame::Update(aDeltaTime);
  if (Destroyed()) return;
  if (fMainSprite) fMainSprite->mColor.A = e;
  if (fShadow) fShadow->mColor.A = 0.1f * g;
  const bool onWater = fFloorRayCast.Found() && fFloorRayCast.mNearesContactMaterial == fmWater;
  // The flame burns itself down at 20 health a second, or 200 on water, so a 300 pool lasts about
  // 15 s, or 1.5 s on water.
  HealthDamage((onWater ? 200.0L : 20.0L) * aDeltaTime);
}

// ---- Attached flame ----

TzAttachedFlame::TzAttachedFlame(TzObject* aParent) : TzCustomFlame(aParent) {
  mSettings |= EntitySettingBit(esAutoDie);
  InitHealth(200 + 30 * RandomFactor(), -1);
}

void TzAttachedFlame::Update(float aDeltaTime) {
  // Follows its parent, which is the thrown entity when the flame is made by InstallMolotovFire.
  if (const auto* parent = dynamic_cast<const TzEntity*>(fParent)) SetPosition(parent->Position());
  // Each puff lives and dies on its own.
  if (RepeatPerSecond(30, fAge + aDeltaTime, aDeltaTime) && NewFireSprite(true)) fMainSprite = nullptr;
  TzCustomFlame::Update(aDeltaTime);
}

// ---- Explosion wave ----

TzExplodeWave::TzExplodeWave(TzObject* aParent) : TzEntity(aParent) {
  mSettings |= EntitySettingBit(esAutoDie);
  InitHealth(1, -1);
}

TzSpriteLayer* TzExplodeWave::WaveLayer() const {
  const auto* scene = dynamic_cast<const TzStdScene*>(fScene);
  return scene ? scene->Sprites_Foreground_Near() : nullptr;
}

void TzExplodeWave::CreateSprite() {
  // Marked before the layer check, so a scene without that layer is tried only once.
  fSpriteMade = true;
  TzSpriteLayer* layer = WaveLayer();
  if (!layer) return;
  TzTextureSprite* sprite = layer->NewSprite<TzTextureSprite>();
  sprite->SetupImages(u"", u"Misc:Explode\\Boom.png#LN");
  sprite->SetZOrder(0);
  sprite->mColor = {1, 1, 1, 0.2f};
  SetCentredSize(sprite->mBounds, fPosition.X, fPosition.Y, 0, 0);
  fMainSprite = sprite;
}

void TzExplodeWave::Update(float aDeltaTime) {
  if (!fSpriteMade) CreateSprite();
  TzEntity::Update(aDeltaTime);
  // Health starts at 1 and drops by aDeltaTime on each update, so the wave lasts one second while
  // a goes from 1 to 0.
  const float a = FlameRatio(fHealth, fMaxHealth);
  if (fMainSprite) {
    fMainSprite->mColor.A = a * a * 0.1f * mIntensivity;
    // The picture grows from 0 as it fades. With mScale 0.3 it is 15 across at a = 0.5 and 30 at
    // the end, with opacity a squared times 0.1 times mIntensivity.
    const float size = (1 - a) * 100 * mScale;
    SetCentredSize(fMainSprite->mBounds, fMainSprite->mBounds.fX, fMainSprite->mBounds.fY, size, size);
  }
  HealthDamage(aDeltaTime);
}

// ---- The cocktail ----

void InstallMolotovFire() {
  TzMolotovEffects& effects = MolotovEffects();
  effects.AttachFlame = [](TzEntity* aThrownEntity) {
    if (!aThrownEntity || aThrownEntity->Destroyed()) return;
    auto* flame = new TzAttachedFlame(aThrownEntity);
    flame->SetPosition(aThrownEntity->Position());
    flame->EnableLight();
    // Updated once with no time passed, so it takes its parent's position right away.
    flame->Update(0);
  };
  effects.Burst = [](TzWorld& aWorld, const TzPoint2f& aPoint) {
    auto* wave = aWorld.NewEntity<TzExplodeWave>(aPoint.X, aPoint.Y);
    wave->mIntensivity = 1;
    wave->mScale = 0.3f;
    wave->PlaySound(u"Sounds:Items\\molotov.wav", 1, false);
    // The burning liquid splashes sideways and upwards.
    for (int i = 0; i < 31; ++i) {
      auto* flame = aWorld.NewEntity<TzLiquidFlame>(aPoint.X, aPoint.Y);
      const float r2 = static_cast<float>(Random(200000)) * 0.00001f;
      const float r1 = static_cast<float>(Random(100000)) * 0.00001f;
      // r2 gives a sideways speed in (-5, 5] and r1 a vertical one in (-10, 0].
      flame->BodyAddVelocity(5 * (1 - r2), -10 * r1);
    }
  };
}
