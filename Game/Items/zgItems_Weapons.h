// Weapons: the knife, the pistol and its magazine, the cocktail and the bottle with a rag.
#pragma once

#include <cstdint>
#include <functional>

#include "Items/zgItems_Misc.h"

extern const TzItemRow kKnife01Row, kPistol01Row, kBecket01Row, kMolotov01Row, kMolotov02Row;

class TzII_Knife_01 : public TzTableItem<kKnife01Row> {
 public:
  using TzTableItem::TzTableItem;
  void Initialize() override;
};

// Its status is the number of bullets.
class TzII_Pistol_01 : public TzTableItem<kPistol01Row> {
 public:
  using TzTableItem::TzTableItem;
  void Initialize() override;
  void DoUse() override;
};

// Reloads a pistol to 8 bullets.
class TzII_Becket_01 : public TzTableItem<kBecket01Row> {
 public:
  using TzTableItem::TzTableItem;
  bool CanApplyTo(TzInventoryItem* aItem) override;
  void DoApplyTo(TzInventoryItem* aItem) override;
  // Reloads the first pistol in the pockets, whatever its bullets.
  void DoUse() override;
};

// The cocktail's flame in flight and its burst where it lands belong to the fire objects, which
// install them here; without them the cocktail flies unlit and breaks quietly.
struct TzMolotovEffects {
  std::function<void(TzEntity* aThrownEntity)> AttachFlame;
  std::function<void(TzWorld& aWorld, const TzPoint2f& aPoint)> Burst;
};
TzMolotovEffects& MolotovEffects();

// Thrown only with a lighter in the main inventory.
class TzII_Molotov_01 : public TzTableItem<kMolotov01Row> {
 public:
  using TzTableItem::TzTableItem;
  void DoThrow() override;
  TzEntity* CreateEntity(bool aThrown) override;
  void OnThrowDamageEntity(TzEntity* aEntity, const TzPoint2f& aPoint) override;

  // Tick of the last "light it first" line.
  uint32_t mDialogTime = 0;

 private:
  bool fDialogSaid = false;
};

// Gasoline dragged onto it makes a cocktail.
class TzII_Molotov_02 : public TzTableItem<kMolotov02Row> {
  using TzTableItem::TzTableItem;
};

void RegisterWeaponItems();
