// The hero's side of the items: the seam his state machine asks (shots, counts, default use,
// the thrown entity, what lies at his feet) and what items ask of him (throws, shots, damages,
// pockets, the robot).
#pragma once

#include "Actors/zgHero.h"
#include "Items/zgInventory.h"

class TzHeroItems : public TzHeroItemSeam, public TzItemCarrier {
 public:
  // The hero owns the seam, so the reference outlives every call.
  explicit TzHeroItems(TzHero& aHero) : fHero(aHero) {}

  float ShotsLeft(TzObject* aItem) override;
  void SpendShot(TzObject* aItem) override;
  float Count(TzObject* aItem) override;
  bool CanUseDefaultMode(TzObject* aItem) override;
  void UseDefaultMode(TzObject* aItem) override;
  TzEntity* MakeThrownEntity(TzObject* aItem) override;
  int CountItemsAtFeet(TzHero& aHero) override;
  void PickUpAll(TzHero& aHero) override;

  void Throw(TzInventoryItem* aItem) override { fHero.Throw(aItem); }
  void Shoot(TzInventoryItem* aItem) override { fHero.Shoot(aItem); }
  void DoDamage(TzDamageType aDamageType, long double aDamageValue) override {
    fHero.DoDamage(aDamageType, aDamageValue);
  }
  long double Damage(TzDamageType aDamageType) const override { return fHero.Damage(aDamageType); }
  TzInventoryItem* Pocket(int32_t aIndex) const override;
  void LayOutRobot() override { fHero.LayOutRobot(); }

 private:
  TzHero& fHero;
};

// Gives the hero his items: the seam, and pockets that forget an item when it is destroyed.
void InstallHeroItems(TzHero& aHero);
// The hero's main inventory; null when he has none of the game's.
TzInventory* MainInventory(const TzShadowEntity* aEntity);
