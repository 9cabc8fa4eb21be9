// The world objects of a sector that are not characters. For now: an inventory item lying in
// the world or flying after a throw.
#pragma once

#include "Items/zgInventory.h"
#include "World/zEntity.h"

// An item lying in the world. The item is its child: picking the entity up or its death takes
// the item with it.
class TzInventoryEntity : public TzShadowEntity {
 public:
  using TzShadowEntity::TzShadowEntity;

  void Update(float aDeltaTime) override;
  void OnImpulse(TzEntityObject* aOther, float aImpulse) override;

  // Builds the entity around the item and takes it over from its inventory; once, right after
  // construction.
  void Setup(TzInventoryItem* aInventoryItem, bool aThrown);

  TzInventoryItem* InventoryItem() const { return fInventoryItem.Get(); }
  bool Thrown() const { return fThrown; }

 private:
  // Next to the entity that carried the item, a little to a random side.
  void PlaceNearCarrier(TzInventoryItem* aItem);
  // A thrown item strikes whatever it flies into.
  void CheckThrownHit();

  TzWeakRef<TzInventoryItem> fInventoryItem;
  bool fThrown = false;
};

// Whether the searcher's last enumeration holds an item lying in the world of that class.
bool EnumedEntitiesHasInventory(const TzShadowEntity& aSearcher, const TzInventoryItemClass& aItemClass);
