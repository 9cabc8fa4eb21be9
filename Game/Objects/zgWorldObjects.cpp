#include "Objects/zgWorldObjects.h"

#include "Core/zEngn.h"
#include "Core/zInput.h"
#include "Core/zUtils.h"
#include "Scene/zSprites.h"

void TzInventoryEntity::Setup(TzInventoryItem* aInventoryItem, bool aThrown) {
  if (!aInventoryItem) return;
  fThrown = aThrown;
  fShadowYOffset = -0.03f;
  fInventoryItem = aInventoryItem;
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
  EndMainBody();
  p.BeginFixture_Circle(0, 0, 0.1f * s);
  p.EndFixture(1.2f, 0, 100);
  p.SetupFixture(fgSecondary, 0, fmUnknown, fmmNone, fdsNormal);
  InitHealth(20, -1);
  SetupShadow(1.25f * s, 0.15f * s, 0.5f * s, 0.5f);
  PlaceNearCarrier(aInventoryItem);
  aInventoryItem->ChangeParent(this);
}

void TzInventoryEntity::PlaceNearCarrier(TzInventoryItem* aItem) {
  TzObject* object = aItem->Parent();
  if (!object) return;
  while (object->Parent() && object->Parent() != fWorld) object = object->Parent();
  if (auto* carrier = dynamic_cast<TzEntity*>(object); carrier && carrier != this) {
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
  if (Destroyed()) return;
  if (fThrown) CheckThrownHit();
}

void TzInventoryEntity::CheckThrownHit() {
  TzInventoryItem* item = fInventoryItem.Get();
  auto* scene = dynamic_cast<TzItemScene*>(fScene);
  TzShadowEntity* hero = scene ? scene->ItemHero() : nullptr;
  if (!item || !hero || hero->Destroyed()) return;
  const float d = hero->Position().X > fPosition.X ? -1.0f : 1.0f;
  const float weight = item->Weight();
  const TzWeakRef<TzInventoryEntity> self(this);
  if (!hero->KickObject(3 * weight * item->mThrowAttackForce, d * 100 * weight, 0, fPosition.X - hero->Position().X,
                        fPosition.Y - hero->Position().Y, 0.3f, 0.3f, false))
    return;
  if (!self) return;
  fThrown = false;
  // Stops where it struck and falls from there.
  if (fMainBody) fMainBody->SetLinearVelocity(b2Vec2(0, 0));
  if (TzInventoryItem* thrown = fInventoryItem.Get())
    thrown->OnThrowDamageEntity(hero->KickQuery().mAttackedEntity.Get(), fPosition);
}

void TzInventoryEntity::OnImpulse(TzEntityObject* aOther, float aImpulse) {
  const TzWeakRef<TzInventoryEntity> self(this);
  TzShadowEntity::OnImpulse(aOther, aImpulse);
  if (!self || !fThrown) return;
  fThrown = false;
  // A flight ended against something that is no entity reports none.
  if (TzInventoryItem* item = fInventoryItem.Get())
    item->OnThrowDamageEntity(dynamic_cast<TzEntity*>(aOther), fPosition);
}

bool EnumedEntitiesHasInventory(const TzShadowEntity& aSearcher, const TzInventoryItemClass& aItemClass) {
  for (const TzWeakRef<TzEntity>& ref : aSearcher.GetLastEnumedEntities()) {
    const auto* lying = dynamic_cast<const TzInventoryEntity*>(ref.Get());
    if (lying && aItemClass.IsInstance(lying->InventoryItem())) return true;
  }
  return false;
}
