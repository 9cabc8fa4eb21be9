/*
 * Builds the sector's non-character objects. Most of them make a sprite on a scene layer, a Box2D
 * main body through the local helpers, health and a shadow, and then act on those pieces in their
 * Update, DoUsedBy, DoDeath and Unlink hooks. Bodies go through TzPhysics in a fixed order: begin
 * a body, end it as the main body, then begin and end each fixture, which attaches to the body
 * just made. Extra bodies (the dumpster's wheels, the damper's anchor) are kept as raw pointers
 * and destroyed in Unlink after the base class's Unlink. Callbacks set by levels (mOnUse,
 * mOnDestroy) run on use or on death.
 */
#include "Objects/zgWorldObjects.h"

#include <cmath>

#include "Actors/zgHero.h"
#include "Core/zEngn.h"
#include "Core/zInput.h"
#include "Core/zLangUtils.h"
#include "Core/zLog.h"
#include "Core/zUtils.h"
#include "Items/zgHeroItems.h"
#include "Items/zgItems_Misc.h"
#include "Scene/zSprites.h"
#include "Scene/zStdScene.h"
#include "Sector/zSectorScene.h"

namespace {

// The fields are in the order that brace initialisation fills them. Material and Membrane have
// defaults, so a four-value spec such as {0, 0, 0, fgNothing} is enough for a plain fixture.
struct TzFixtureSpec {
  float Friction, Restitution, Density;
  TzFixtureGroup Group;
  TzFixtureMaterial Material = fmUnknown;
  TzFixtureMembrane Membrane = fmmNone;
};

// Ends the fixture being built with its physics values and the game's attributes.
b2Fixture* EndFixture(TzPhysics& aPhysics, const TzFixtureSpec& aSpec) {
  // The fixture is ended first, and only then are the game's group, material and membrane set on
  // it.
  b2Fixture* f = aPhysics.EndFixture(aSpec.Friction, aSpec.Restitution, aSpec.Density);
  aPhysics.SetupFixture(aSpec.Group, 0, aSpec.Material, aSpec.Membrane, fdsNormal);
  return f;
}

// fixedRotation is written into the body definition before EndMainBody creates the body from that
// definition; set afterwards, it would not reach the body.
b2Body* BeginMainBody(TzEntity& aEntity, TzPhysics& aPhysics, float aX, float aY, b2BodyType aType,
                      bool aFixedRotation) {
  aPhysics.BeginBody(aX, aY, aType);
  aPhysics.mBodyDef.fixedRotation = aFixedRotation;
  return aEntity.EndMainBody();
}

// A static or dynamic main body with one box at (aX, aY). A side of 0 or less is refused with
// one log line naming the class; nothing is left of the body then.
bool BuildBoxBodyOrLog(TzEntity& aEntity, TzPhysics& aPhysics, float aX, float aY, float aW, float aH,
                       b2BodyType aType, const TzFixtureSpec& aSpec) {
  // The body exists before the box fixture is tried, so the failure path below has to destroy it.
  b2Body* body = BeginMainBody(aEntity, aPhysics, aX, aY, aType, true);
  try {
    aPhysics.BeginFixture_Box(0, 0, aW, aH, 0);
  } catch (const EzError& e) {
    LogAdd(FromUtf8(ObjectClassName(&aEntity) + ": " + e.what()));
    aEntity.DestroyBody(body);
    return false;
  }
  EndFixture(aPhysics, aSpec);
  return true;
}

// The main sprite of a physical object, shaded as entities are: drawn over the foreground's
// back, masked by the foreground at once when the scene has one, lit per pixel.
void DressObjectSprite(TzEntity& aEntity, TzTextureSprite* aSprite, float aReduceSaturation,
                       const TzColor4f* aColor) {
  aEntity.SetMainSprite(aSprite);
  aSprite->SetBlending(bmAlphaForeground);
  const TzWorldScene* scene = aEntity.Scene();
  // The stencil is set only when the scene reports foreground objects; without a scene the sprite
  // keeps its default stencil settings.
  if (scene && scene->mHaveForegroundObjects) aSprite->mStencilSettings = TzRenderStencilTestSettings{2, 2, 0, stf_NotEqual};
  aEntity.ApplyMainLayerColor();
  aSprite->SetShader(stEntityLight);
  aSprite->mShadingSettings.ReduceSaturation = aReduceSaturation;
  if (aColor) aSprite->mColor = *aColor;
}

// Null when the entity has no scene, so every caller checks the layer before making sprites or
// lights.
TzSpriteLayer* MainLayerOf(const TzEntity& aEntity) {
  return aEntity.Scene() ? aEntity.Scene()->MainLayer() : nullptr;
}

// Replaces the main body with one built by aBuild where the old one was.
template <class TBuild>
void RebuildMainBody(TzEntity& aEntity, TBuild&& aBuild) {
  // Without a main body or a world it does nothing, and aBuild is never called.
  b2Body* old = aEntity.MainBody();
  if (!old || !aEntity.World()) return;
  const b2Vec2 position = old->GetPosition();
  const float angle = old->GetAngle();
  aEntity.DestroyBody(old);
  b2Body* body = aBuild(aEntity.World()->Physics(), position.x, position.y);
  // aBuild makes the body at the old position only, so the old angle is restored here.
  body->SetTransform(position, angle);
}

}  // namespace

TzShadowEntity* SceneHero(const TzObject& aObject) {
  // Only an item scene knows its hero; any other scene, or none, gives null.
  const auto* scene = dynamic_cast<const TzItemScene*>(aObject.Scene());
  return scene ? scene->ItemHero() : nullptr;
}

// Counts beats as floor(aRepeats * time) and reports whether that count changed during the last
// step. Example with 10 per second: aAge 1.01 and step 0.02 give 10.1 and 9.9, floors 10 and 9, so
// true; aAge 1.05 gives 10.5 and 10.3, both floor 10, so false.
bool RepeatPerSecond(float aRepeats, float aAge, float aDeltaTime) {
  const double now = static_cast<double>(aRepeats) * aAge;
  const double before = static_cast<double>(aRepeats) * (aAge - aDeltaTime);
  // Values that are not finite, or too large for an int64 after flooring, report no beat rather
  // than overflow the cast.
  if (!std::isfinite(now) || !std::isfinite(before) || std::fabs(now) > 9e18 || std::fabs(before) > 9e18)
    return false;
  // A step that spans several beats still reports only one.
  return static_cast<int64_t>(std::floor(now)) != static_cast<int64_t>(std::floor(before));
}

void TzInventoryEntity::Setup(TzInventoryItem* aInventoryItem, bool aThrown) {
  if (!aInventoryItem) return;
  fThrown = aThrown;
  fShadowYOffset = -0.03f;
  fInventoryItem = aInventoryItem;
  // Sprite size, body radius and shadow all scale from s; an item scale of 2 gives s = 1 and a
  // body radius of 0.1.
  const float s = 0.5f * aInventoryItem->mEntityScale;
  if (fScene && fScene->MainLayer()) {
    TzTextureSprite* sprite = fScene->MainLayer()->NewImage(aInventoryItem->mEntityColorImage,
                                                            aInventoryItem->mEntityNormalImage, 0, 0, s, s, 8);
    fMainSprite = sprite;
    sprite->SetBlending(bmAlphaForeground);
    ApplyMainLayerColor();
    sprite->SetShader(stEntityLight);
    sprite->mShadingSettings.ReduceSaturation = 0.7f;
  }
  TzPhysics& p = fWorld->Physics();
  p.BeginBody(0, 0, b2_dynamicBody);
  p.mBodyDef.fixedRotation = true;
  // The main body is ended before the circle fixture begins, so the circle is attached to it.
  EndMainBody();
  p.BeginFixture_Circle(0, 0, 0.1f * s);
  p.EndFixture(1.2f, 0, 100);
  p.SetupFixture(fgSecondary, 0, fmUnknown, fmmNone, fdsNormal);
  InitHealth(20, -1);
  SetupShadow(1.25f * s, 0.15f * s, 0.5f * s, 0.5f);
  // Must run before ChangeParent: it finds the carrier through the item's current parent chain,
  // which afterwards leads to this entity.
  PlaceNearCarrier(aInventoryItem);
  aInventoryItem->ChangeParent(this);
}

void TzInventoryEntity::PlaceNearCarrier(TzInventoryItem* aItem) {
  TzObject* object = aItem->Parent();
  if (!object) return;
  while (object->Parent() && object->Parent() != fWorld) object = object->Parent();
  if (auto* carrier = dynamic_cast<TzEntity*>(object); carrier && carrier != this) {
    // r = 1 - Random(200000) / 100000; a draw of 150000 gives r = -0.5, which shifts the item 0.25
    // to the left of the carrier and 0.1 down.
    const float r = 1.0f - static_cast<float>(Random(200000)) * 0.00001f;
    SetPosition({carrier->Position().X + 0.5f * r, carrier->Position().Y + 0.1f});
  }
}

void TzInventoryEntity::Update(float aDeltaTime) {
  // While the Alternative key is held every lying item pulses once a second.
  if (gEngine && gEngine->Input().mCommandsInfo[icAlternative].Down && !(fHighlight > 0)) {
    mHighlightSelection = 0.25f;
    mHighlight = 4;
    DoHighlight();
  }
  TzShadowEntity::Update(aDeltaTime);
  // The base Update can destroy the entity, and a destroyed entity must not look for a hit.
  if (Destroyed()) return;
  if (fThrown) CheckThrownHit();
}

void TzInventoryEntity::CheckThrownHit() {
  TzInventoryItem* item = fInventoryItem.Get();
  auto* scene = dynamic_cast<TzItemScene*>(fScene);
  TzShadowEntity* hero = scene ? scene->ItemHero() : nullptr;
  if (!item || !hero || hero->Destroyed()) return;
  // d is -1 when the hero is to the right of the item, and the horizontal push is d * 100 *
  // weight.
  const float d = hero->Position().X > fPosition.X ? -1.0f : 1.0f;
  const float weight = item->Weight();
  const TzWeakRef<TzInventoryEntity> self(this);
  // Example: weight 2 and mThrowAttackForce 5 give a kick of 30 and a horizontal push of 200 in
  // direction d. A false result means nothing was struck, and the check runs again next frame.
  if (!hero->KickObject(3 * weight * item->mThrowAttackForce, d * 100 * weight, 0, fPosition.X - hero->Position().X,
                        fPosition.Y - hero->Position().Y, 0.3f, 0.3f, false))
    return;
  // The kick can destroy this entity, so the weak reference is checked before any member is
  // touched.
  if (!self) return;
  // Cleared before the item's handler runs, so a single flight strikes once.
  fThrown = false;
  // Stops where it struck and falls from there.
  if (fMainBody) fMainBody->SetLinearVelocity(b2Vec2(0, 0));
  if (TzInventoryItem* thrown = fInventoryItem.Get())
    thrown->OnThrowDamageEntity(hero->KickQuery().mAttackedEntity.Get(), fPosition);
}

void TzInventoryEntity::OnImpulse(TzEntityObject* aOther, float aImpulse) {
  // The base OnImpulse can destroy the entity; the weak reference tells whether it survived.
  const TzWeakRef<TzInventoryEntity> self(this);
  TzShadowEntity::OnImpulse(aOther, aImpulse);
  // An impulse on a resting item, or one arriving after a hit, does nothing more.
  if (!self || !fThrown) return;
  fThrown = false;
  // A flight ended against something that is no entity reports none.
  if (TzInventoryItem* item = fInventoryItem.Get())
    item->OnThrowDamageEntity(dynamic_cast<TzEntity*>(aOther), fPosition);
}

bool EnumedEntitiesHasInventory(const TzShadowEntity& aSearcher, const TzInventoryItemClass& aItemClass) {
  // Dead weak references give null, and dynamic_cast passes null through, so they are skipped.
  for (const TzWeakRef<TzEntity>& ref : aSearcher.GetLastEnumedEntities()) {
    const auto* lying = dynamic_cast<const TzInventoryEntity*>(ref.Get());
    if (lying && aItemClass.IsInstance(lying->InventoryItem())) return true;
  }
  return false;
}

// ---- Exit arrows ----

TzCustomArrowExit::TzCustomArrowExit(TzObject* aParent, float aAngleOffset, bool aBobAlongX)
    : TzShadowEntity(aParent), fBobAlongX(aBobAlongX) {
  mSettings |= EntitySettingBit(esUsable);
  // Only a TzStdScene with a far foreground gets the picture; elsewhere the arrow stays invisible
  // but still usable.
  if (auto* std = dynamic_cast<TzStdScene*>(fScene); std && std->Sprites_Foreground_Far()) {
    TzTextureSprite* sprite = std->Sprites_Foreground_Far()->NewImage(u"Misc:Arrow.png", u"", 0, 0, 1.5f, 1.5f, 0);
    fMainSprite = sprite;
    sprite->SetBlending(bmAlphaForeground);
    sprite->SetZOrder(10);
  }
  if (TzSpriteLayer* main = MainLayerOf(*this)) {
    fLight = main->NewLightSource();
    fLight->LightColor = {0, 1, 1, 1};
    fLight->FalloffDistance = 2;
    fLight->Highlight = 10;
  }
  TzPhysics& p = fWorld->Physics();
  // The circle fixture is in fgNothing with zero friction, restitution and density, so it only
  // marks where the arrow is.
  BeginMainBody(*this, p, 0, 0, b2_staticBody, false);
  p.BeginFixture_Circle(0, 0, 1);
  EndFixture(p, {0, 0, 0, fgNothing});
  SetupShadow(3, 0.5f, 1, 0.1f);
  // The shadow turns into a cyan glow on the floor.
  if (fShadow) {
    fShadow->SetBlending(bmAdd);
    fShadow->mColor = {0, 1, 1, 0.1f};
  }
  mName = ResStr(u"Следующая локация");
  fMainSpriteBodyAngleOffset = aAngleOffset;
}

void TzCustomArrowExit::Update(float aDeltaTime) {
  const auto* scene = dynamic_cast<const TzScene*>(fScene);
  // Uses the scene's age when the scene is a TzScene and the world's age otherwise, so every arrow
  // in one scene bobs in step.
  const float age = scene ? scene->Age() : fWorld->Age();
  // Amplitude 0.15 with a period of 2π/10, about 0.63 s.
  const float bob = 0.15f * std::sin(10 * age);
  if (fBobAlongX)
    fMainSpriteBodyOffset.X = bob;
  else
    fMainSpriteBodyOffset.Y = bob;
  TzShadowEntity::Update(aDeltaTime);
  if (Destroyed()) return;
  // Read after the base Update, so the light takes the sprite's bounds as they stand after that
  // update.
  if (fLight && fMainSprite) fLight->LightPosition = {fMainSprite->mBounds.fX, fMainSprite->mBounds.fY, 0};
}

TzUsedByResult TzCustomArrowExit::DoUsedBy(TzEntity*) {
  // Returns urInteract even when Execute does nothing for lack of a next scene.
  Execute();
  return urInteract;
}

void TzCustomArrowExit::Execute() {
  auto* sector = dynamic_cast<TzSectorScene*>(fScene);
  if (!mNextScene || !sector) return;
  // The status is saved with the target scene before the scene is ended.
  sector->SaveGameStatus(mNextScene);
  sector->EndScene(mNextScene);
}

void TzCustomArrowExit::Unlink() {
  // The light belongs to the main layer and is deleted there. fLight is cleared even without a
  // layer, so a second Unlink skips this step.
  if (fLight) {
    if (TzSpriteLayer* main = MainLayerOf(*this)) main->DeleteLightSource(fLight);
    fLight = nullptr;
  }
  TzShadowEntity::Unlink();
}

// ---- Crate ----

namespace {
// The wreck's body: characters and blows pass through it, it still rests on the floor.
b2Body* BuildCrateBody(TzEntity& aEntity, TzPhysics& aPhysics, float aX, float aY, TzFixtureGroup aGroup) {
  // aGroup is fgPrimary for the whole crate and fgSecondary for the wreck; size, friction and
  // density are the same in both.
  b2Body* body = BeginMainBody(aEntity, aPhysics, aX, aY, b2_dynamicBody, true);
  aPhysics.BeginFixture_Box(0, 0, 1.045f, 1.045f, 0);
  EndFixture(aPhysics, {1.2f, 0, 40, aGroup, fmWood});
  return body;
}
}  // namespace

TzCustomCrate::TzCustomCrate(TzObject* aParent) : TzShadowEntity(aParent) {
  Clear(esAutoDie);
  mSettings |= EntitySettingBit(esDropShadows);
  if (TzSpriteLayer* main = MainLayerOf(*this)) {
    TzAnimTextureSprite* sprite = main->NewAnim_(u"Obj:Crate\\Crate_Color.png#L", u"Obj:Crate\\Crate_Normals.png#L", 0,
                                                 0, 370.6f, 254.15f, 10, 436, 299, 20);
    // The first frame is the whole crate; the rest is its breaking, played once.
    sprite->mAnimActive = false;
    // Left inactive until DoDeath, so the crate shows its first frame until it breaks.
    sprite->mAnimLoop = false;
    DressObjectSprite(*this, sprite, 0.7f, nullptr);
  }
  fMainSpriteBodyOffset = {0.15f, 0.35f};
}

void TzCustomCrate::DoDeath() {
  PlaySound(u"Sounds:Surround\\box_crash.wav", 1, false);
  // Lower z order for the wreck than the barrel's 9.
  if (fMainSprite) fMainSprite->SetZOrder(5);
  // The wreck body replaces the solid one at the crate's position and angle, in the secondary
  // group.
  RebuildMainBody(*this, [this](TzPhysics& aPhysics, float aX, float aY) {
    return BuildCrateBody(*this, aPhysics, aX, aY, fgSecondary);
  });
  // The breaking frames start only after the wreck body exists, and the contents drop last.
  if (TzAnimTextureSprite* sprite = MainAnimSprite()) sprite->mAnimActive = true;
  DropMainInventory();
}

TzWoodenCrate::TzWoodenCrate(TzObject* aParent) : TzCustomCrate(aParent) {
  // The body is built in the derived constructor, after TzCustomCrate has made the sprite.
  BuildCrateBody(*this, fWorld->Physics(), 0, 0, fgPrimary);
  InitHealth(20, -1);
  mDamageFeedBack = 0.1f;
  SetupShadow(2.5f, 0.3f, 0.55f, 0.6f);
  // Two boards are the loot dropped at death.
  if (TzInventory* main = MainInventory(this)) main->Add(InventoryItemClass<TzII_Board_01>(), 2, -1);
}

// ---- Barrel ----

namespace {
b2Body* BuildBarrelBody(TzEntity& aEntity, TzPhysics& aPhysics, float aX, float aY, float aFriction, float aDensity,
                        TzFixtureGroup aGroup) {
  b2Body* body = BeginMainBody(aEntity, aPhysics, aX, aY, b2_dynamicBody, false);
  aPhysics.BeginFixture_Circle(0, 0, 0.57f);
  EndFixture(aPhysics, {aFriction, 0, aDensity, aGroup, fmMetal});
  return body;
}
}  // namespace

int32_t BarrelFrame(float aAngleDegrees) {
  // Infinite or NaN input would make fmod return NaN, so it is mapped to frame 0 before that.
  if (!std::isfinite(aAngleDegrees)) return 0;
  // Into (0, 360] for positive angles and [0, 360) for the rest, as stepping by whole turns
  // would bring it: a full turn forward shows the last frame.
  float a = std::fmod(aAngleDegrees, 360.0f);
  if (a < 0) a += 360;
  if (a == 0 && aAngleDegrees > 0) a = 360;
  // Frames run from 0 to 35. Example: 370 → 10 → frame 0; 360 → 360 → frame 35; -90 → 270 → 26.25,
  // which truncates to 26.
  return static_cast<int32_t>(a / 360 * 35);
}

TzBarrel::TzBarrel(TzObject* aParent) : TzShadowEntity(aParent) {
  Clear(esAutoDie);
  mSettings |= EntitySettingBit(esDropShadows);
  if (TzSpriteLayer* main = MainLayerOf(*this)) {
    TzAnimTextureSprite* sprite = main->NewAnim_(u"Obj:Barrel\\Barrel_rot_Color.png#L",
                                                 u"Obj:Barrel\\Barrel_rot_Normals.png#L", 0, 0, 146, 178, 9, 146, 178, 20);
    sprite->mAnimActive = false;
    sprite->mAnimLoop = false;
    const TzColor4f color{0.4f, 0.4f, 0.4f, 1};
    DressObjectSprite(*this, sprite, 0.4f, &color);
  }
  // While whole it is light (density 20) and free to rotate, so it rolls.
  BuildBarrelBody(*this, fWorld->Physics(), 0, 0, 1, 20, fgPrimary);
  InitHealth(20, -1);
  mDamageFeedBack = 0.1f;
  SetupShadow(2.5f, 0.3f, 0.3f, 0.6f);
  if (TzInventory* main = MainInventory(this)) main->Add(InventoryItemClass<TzII_Board_01>(), 2, -1);
}

void TzBarrel::Update(float aDeltaTime) {
  TzShadowEntity::Update(aDeltaTime);
  if (Destroyed() || !fMainSprite) return;
  // Reset after the base Update, so the picture never turns with the body and the rolling shows
  // through the frame alone.
  fMainSprite->mAngle = 0;
  if (TzAnimTextureSprite* sprite = MainAnimSprite(); sprite && fMainBody)
    sprite->SetAnimPos(static_cast<float>(BarrelFrame(static_cast<float>(fMainBody->GetAngle() * 57.29577951308232))));
}

void TzBarrel::DoDeath() {
  if (fMainSprite) fMainSprite->SetZOrder(9);
  RebuildMainBody(*this, [this](TzPhysics& aPhysics, float aX, float aY) {
    // The broken barrel is heavier (40) and rougher (1.2), and in the secondary group.
    return BuildBarrelBody(*this, aPhysics, aX, aY, 1.2f, 40, fgSecondary);
  });
  DropMainInventory();
}

// ---- Dumpster ----

namespace {
// Wheel anchors on the box; the wheels sit at ±kWheelX, kWheelY below the centre, the lid being at
// negative y.
constexpr float kWheelX = 0.5425f, kWheelY = 0.775f;
constexpr float kWheelResistance = 7;
}  // namespace

TzDumpster01::TzDumpster01(TzObject* aParent) : TzShadowEntity(aParent) {
  Clear(esAutoDie);
  mSettings |= EntitySettingBit(esDropShadows) | EntitySettingBit(esUsable);
  if (TzSpriteLayer* main = MainLayerOf(*this)) {
    TzTextureSprite* sprite =
        main->NewImage(u"Obj:Dumpster\\color_3.png#L", u"Obj:Dumpster\\normals_3.png#L", 0, 0, 1.922f, 1.922f, 0);
    const TzColor4f color{1, 1, 1, 1};
    DressObjectSprite(*this, sprite, 0, &color);
  }
  fMainSpriteBodyOffset = {0, 0.05f};
  fShadowYOffset = -0.01f;
  TzPhysics& p = fWorld->Physics();
  b2Body* body = BeginMainBody(*this, p, 0, 0, b2_dynamicBody, true);
  p.BeginFixture_Box(0, 0, 1.55f, 1.55f, 0);
  EndFixture(p, {1, 0, 20, fgSecondary, fmMetal});
  // The lid: solid from above only, so characters walk through the box and stand on top.
  p.BeginFixture_Box(0, -0.6975f, 1.55f, 0.0775f, 0);
  EndFixture(p, {1, 0, 20, fgSolid, fmMetal, fmmTop});
  // The wheel's address decides its side: A on the +x side, B on -x.
  for (b2Body** wheel : {&fWheelBodyA, &fWheelBodyB}) {
    const float x = wheel == &fWheelBodyA ? kWheelX : -kWheelX;
    p.BeginBody(x, kWheelY, b2_dynamicBody);
    *wheel = p.EndBody(nullptr);
    p.BeginFixture_Circle(0, 0, 0.2f);
    EndFixture(p, {1, 0, 20, fgSecondary, fmMetal});
    b2RevoluteJointDef joint;
    joint.bodyA = body;
    joint.bodyB = *wheel;
    joint.localAnchorA.Set(x, kWheelY);
    joint.localAnchorB.SetZero();
    joint.collideConnected = false;
    // The wheels' own inertia is too small for the brake alone to stop the load they carry:
    // some rolling resistance stops a pushed dumpster in about a second.
    joint.enableMotor = true;
    joint.motorSpeed = 0;
    // A motor holding speed 0 with limited torque acts as a constant resisting torque of up to 7
    // on each wheel.
    joint.maxMotorTorque = kWheelResistance;
    p.mWorld->CreateJoint(&joint);
  }
  InitHealth(20000, -1);
  mDamageFeedBack = 0.1f;
  SetupShadow(5.5f, 0.8f, 1.55f, 0.8f);
  mName = ResStr(u"Мусорный контейнер");
}

void TzDumpster01::Update(float aDeltaTime) {
  TzShadowEntity::Update(aDeltaTime);
  // Runs about 10 times per second, not every frame, so the braking does not depend on the frame
  // rate.
  if (Destroyed() || !RepeatPerSecond(10, fAge, aDeltaTime)) return;
  // The brake: a pushed dumpster stops soon after.
  for (b2Body* wheel : {fWheelBodyA, fWheelBodyB})
    if (wheel && wheel->GetType() != b2_staticBody) wheel->SetAngularVelocity(wheel->GetAngularVelocity() * 0.1f);
}

TzUsedByResult TzDumpster01::DoUsedBy(TzEntity* aEntity) {
  if (!aEntity || aEntity != SceneHero(*this)) return urNone;
  if (fMainBody) {
    b2Vec2 v = fMainBody->GetLinearVelocity();
    // The push adds to the current velocity: two uses from rest while facing right give 2.
    v.x += aEntity->Direction() == edRight ? 1.0f : -1.0f;
    SetBodyVelocity(v);
  }
  return urInteract;
}

void TzDumpster01::Unlink() {
  TzShadowEntity::Unlink();
  // Left behind, the wheels would be invisible obstacles.
  for (b2Body** wheel : {&fWheelBodyA, &fWheelBodyB}) {
    // Box2D destroys a body's joints along with it, so the revolute joints go too. The pointers
    // are cleared so a second Unlink does nothing.
    if (*wheel && fWorld) fWorld->Physics().DestroyBody(*wheel);
    *wheel = nullptr;
  }
}

// ---- Metal box ----

TzMetallBox01::TzMetallBox01(TzObject* aParent) : TzShadowEntity(aParent) {
  Clear(esAutoDie);
  mSettings |= EntitySettingBit(esDropShadows) | EntitySettingBit(esUsable);
  if (TzSpriteLayer* main = MainLayerOf(*this)) {
    TzTextureSprite* sprite =
        main->NewImage_(u"Obj:Box\\color_1.png#L", u"Obj:Box\\normals_1.png#L", 0, 0, 91.728f, 59.488f, 5);
    const TzColor4f color{0.9f, 0.9f, 0.9f, 1};
    DressObjectSprite(*this, sprite, 0.4f, &color);
  }
  TzPhysics& p = fWorld->Physics();
  BeginMainBody(*this, p, 0, 0, b2_dynamicBody, true);
  p.BeginFixture_Box(0, 0, 0.5733f, 0.3718f, 0);
  EndFixture(p, {1, 0, 20, fgSecondary, fmMetal});
  InitHealth(20000, -1);
  mDamageFeedBack = 0.1f;
  SetupShadow(1.5f, 0.2f, 0.5655f, 0.6f);
}

TzUsedByResult TzMetallBox01::DoUsedBy(TzEntity* aEntity) {
  TzShadowEntity* hero = SceneHero(*this);
  if (!aEntity || aEntity != hero) return urNone;
  TzInventory* loot = MainInventory(this);
  TzInventory* carried = MainInventory(hero);
  if (loot && carried) {
    // Goes from the last item to the first and skips dead items; each item is added to the hero as
    // a new item of the same class, count and status.
    for (size_t i = loot->ItemCount(); i > 0; --i)
      if (const TzInventoryItem* item = loot->Item(i - 1); item && !item->Dead())
        carried->Add(item->ItemClass(), item->Count(), item->Status());
    // The loot is emptied only when both inventories exist; without them nothing moves.
    loot->Clear();
  }
  if (auto* h = dynamic_cast<TzHero*>(hero)) h->UpdateBackPack(true);
  // The box can no longer be used, so its loot is taken once; urPickup is returned even when it
  // was empty.
  Clear(esUsable);
  // Taken out first: the call may set a new one or destroy the box.
  if (TzCallbackObj onUse = std::move(mOnUse)) {
    mOnUse = nullptr;
    onUse();
  }
  return urPickup;
}

// ---- Usable zone ----

TzUsable::TzUsable(TzObject* aParent) : TzEntity(aParent) {
  mDamageFeedBack = 0;
  mSettings |= EntitySettingBit(esUsable);
}

void TzUsable::SetupBody(float aX, float aY, float aW, float aH) {
  BuildBoxBodyOrLog(*this, fWorld->Physics(), aX, aY, aW, aH, b2_staticBody, {0, 0, 0, fgSecondary});
}

TzUsedByResult TzUsable::DoUsedBy(TzEntity* aEntity) {
  if (!aEntity || aEntity != SceneHero(*this)) return urNone;
  // Read before the callback, so the result is the one in force at the time of use even if the
  // callback changes mUsageType.
  const TzUsedByResult result = mUsageType;
  if (mOnUse) mOnUse();
  return result;
}

// ---- Breakable block ----

TzBreakable::TzBreakable(TzObject* aParent) : TzEntity(aParent) {
  InitHealth(20, -1);
  mDamageFeedBack = 0.3f;
  Clear(esUseMainBodyPos);
}

void TzBreakable::SetupBody(float aX, float aY, float aW, float aH) {
  BuildBoxBodyOrLog(*this, fWorld->Physics(), aX, aY, aW, aH, b2_staticBody, {0.7f, 0, 10, fgPrimary});
}

void TzBreakable::DoDeath() {
  // The callback runs while the block still exists, before Destroy.
  if (mOnDestroy) mOnDestroy();
  Destroy();
}

// ---- Damper ----

TzDamper::TzDamper(TzObject* aParent) : TzEntity(aParent) {
  InitHealth(20, -1);
  mDamageFeedBack = 0.2f;
}

void TzDamper::SetupBody(float aX, float aY, float aW, float aH, TzFixtureMembrane aMembrane,
                         TzFixtureMaterial aMaterial) {
  // Only one build: once a body or an anchor exists, later calls do nothing.
  if (fMainBody || fAnchor) return;
  TzPhysics& p = fWorld->Physics();
  if (!BuildBoxBodyOrLog(*this, p, aX, aY, aW, aH, b2_dynamicBody, {0.7f, 0, 10, fgSolid, aMaterial, aMembrane}))
    return;
  b2Body* platform = fMainBody;
  // The anchor is a static body one height away in -y, given a fgNothing box so nothing touches
  // it.
  p.BeginBody(aX, aY - aH, b2_staticBody);
  fAnchor = p.EndBody(nullptr);
  p.BeginFixture_Box(0, 0, aW, aH, 0);
  EndFixture(p, {0.7f, 0, 10, fgNothing});
  // Driven against its limit by the motor, pressed back by heavy loads.
  b2PrismaticJointDef joint;
  joint.Initialize(platform, fAnchor, b2Vec2(0, 0), b2Vec2(0, 1));
  joint.enableLimit = true;
  joint.lowerTranslation = -0.03f;
  joint.upperTranslation = 0.03f;
  joint.enableMotor = true;
  joint.maxMotorForce = 8000;
  // The motor's target speed is never reached inside a ±0.03 range, so it presses the platform
  // against a limit with up to 8000 force. Loads heavier than that push it back within the range.
  joint.motorSpeed = 8000;
  joint.collideConnected = false;
  p.mWorld->CreateJoint(&joint);
}

void TzDamper::Unlink() {
  TzEntity::Unlink();
  // After the base Unlink. Destroying the anchor also removes the prismatic joint, and the pointer
  // is cleared for a repeated Unlink.
  if (fAnchor && fWorld) fWorld->Physics().DestroyBody(fAnchor);
  fAnchor = nullptr;
}
