/*
 * Answers the hero's item seam by casting each object his state machine passes to an inventory
 * item and reading it; anything that is not an item gives zero, false or null. Picking up walks
 * the item entities at his feet from last to first, adds each one's class, count and status to his
 * main inventory, where it joins a stack of the same class and status, and kills the entity.
 * InstallHeroItems gives the hero the seam and, only if he already has a main inventory when it
 * runs, hooks that inventory so a destroyed item is forgotten from his pockets.
 */
#include "Items/zgHeroItems.h"

#include "Objects/zgWorldObjects.h"

namespace {
// A failed cast gives null, which every seam method below treats as no item.
TzInventoryItem* AsItem(TzObject* aObject) { return dynamic_cast<TzInventoryItem*>(aObject); }
}  // namespace

TzInventory* MainInventory(const TzShadowEntity* aEntity) {
  return aEntity ? dynamic_cast<TzInventory*>(aEntity->Inventory_Main()) : nullptr;
}

// Shots are kept in the item's status, so SpendShot lowers the status by 1.
float TzHeroItems::ShotsLeft(TzObject* aItem) {
  const TzInventoryItem* item = AsItem(aItem);
  return item ? item->Status() : 0;
}

void TzHeroItems::SpendShot(TzObject* aItem) {
  if (TzInventoryItem* item = AsItem(aItem)) item->SetStatus(item->Status() - 1);
}

float TzHeroItems::Count(TzObject* aItem) {
  const TzInventoryItem* item = AsItem(aItem);
  return item ? item->Count() : 0;
}

bool TzHeroItems::CanUseDefaultMode(TzObject* aItem) {
  const TzInventoryItem* item = AsItem(aItem);
  // CanUseMode also checks the mode's bit, and that includes the split bit, which is offered only
  // while the count exceeds the split size.
  return item && item->CanUseMode(item->mDefUsageMode);
}

void TzHeroItems::UseDefaultMode(TzObject* aItem) {
  if (TzInventoryItem* item = AsItem(aItem)) item->DoUseMode(item->mDefUsageMode);
}

TzEntity* TzHeroItems::MakeThrownEntity(TzObject* aItem) {
  TzInventoryItem* item = AsItem(aItem);
  return item ? item->DoThrowEntity() : nullptr;
}

int TzHeroItems::CountItemsAtFeet(TzHero& aHero) {
  return static_cast<int>(aHero.EnumAtFeet(EntityClass<TzInventoryEntity>()).size());
}

void TzHeroItems::PickUpAll(TzHero& aHero) {
  TzInventory* main = MainInventory(&aHero);
  if (!main) return;
  // A copy: the list is the hero's enumeration, which the adds below do not touch.
  const std::vector<TzWeakRef<TzEntity>> lying = aHero.EnumAtFeet(EntityClass<TzInventoryEntity>());
  // Die marks an entity dead, so if the same entity is listed a second time, it adds nothing more.
  for (size_t i = lying.size(); i > 0; --i) {
    auto* entity = static_cast<TzInventoryEntity*>(lying[i - 1].Get());
    if (!entity || entity->Dead()) continue;  // listed once per fixture, or gone
    if (const TzInventoryItem* item = entity->InventoryItem())
      main->Add(item->ItemClass(), item->Count(), item->Status());
    entity->Die();
  }
}

TzInventoryItem* TzHeroItems::Pocket(int32_t aIndex) const {
  // Carrier pockets count from 1 and the hero's from 0, so pocket 1 is hero pocket 0; an index of
  // 0 or 5 gives null.
  return aIndex >= 1 && aIndex <= 4 ? AsItem(fHero.Pocket(aIndex - 1)) : nullptr;
}

void InstallHeroItems(TzHero& aHero) {
  aHero.SetItemSeam(std::make_unique<TzHeroItems>(aHero));
  if (TzInventory* main = MainInventory(&aHero)) {
    TzHero* hero = &aHero;  // the inventory dies with the hero
    // TzInventoryItem::Unlink calls this while the item is still in the list, so the pocket lets
    // go of the item before it is gone.
    main->mOnDestroyItem = [hero](TzInventoryItem* aItem) { hero->ForgetPocketItem(aItem); };
  }
}
