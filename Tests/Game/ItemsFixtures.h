// A hero stand-in that carries items, and a world on a scene that hears what items ask of it.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Items/zgInventory.h"
#include "World/WorldFixtures.h"
#include "zgItems.h"

// Registers the item classes and the game's inventories once for the whole test program.
inline void InstallGameItems() {
  static const bool installed = [] {
    RegisterGameItems();
    return true;
  }();
  (void)installed;
}

class ItemHero : public TzCharacterEntity, public TzItemCarrier {
 public:
  explicit ItemHero(TzObject* aParent) : TzCharacterEntity(aParent) {
    InitHealth(100, -1);
    SetCharSize(0.5f, 1.9f);
  }
  void StateEnded() override {}
  bool HaveObjectAhead() override { return false; }
  // The put-down waits for the test, as the hero's waits for its animation frame.
  void LayOutItem() override { ++mLayOuts; }

  void Throw(TzInventoryItem* aItem) override { mThrown.push_back(aItem); }
  void Shoot(TzInventoryItem* aItem) override { mShot.push_back(aItem); }
  void DoDamage(TzDamageType aType, long double aValue) override {
    mDamages[aType] = std::clamp(mDamages[aType] + aValue, 0.0L, 1.0L);
  }
  long double Damage(TzDamageType aType) const override { return mDamages[aType]; }
  TzInventoryItem* Pocket(int32_t aIndex) const override {
    return aIndex >= 1 && aIndex <= 4 ? mPockets[aIndex - 1] : nullptr;
  }
  void LayOutRobot() override { ++mRobotsLaidOut; }

  TzInventory& Main() const { return *static_cast<TzInventory*>(Inventory_Main()); }
  TzInventory& Influence() const { return *static_cast<TzInventory*>(Inventory_Influence()); }

  TzDamages mDamages{};
  std::array<TzInventoryItem*, 4> mPockets{};
  std::vector<TzInventoryItem*> mThrown, mShot;
  int mLayOuts = 0, mRobotsLaidOut = 0;
};

struct Interaction {
  TzInventoryItemUsageMode Mode;
  TzString ClassName;
  float Count, State;
};

class ItemTestScene : public TzWorldScene, public TzItemScene {
 public:
  void ItemUsed(TzInventoryItemUsageMode aMode, const TzInventoryItemClass& aItemClass, float aCount,
                float aState) override {
    mInteractions.push_back({aMode, aItemClass.Name(), aCount, aState});
  }
  void ItemDialog(const TzString& aAvatarName, const TzString& aText, float) override {
    mDialogs.push_back(aAvatarName + u": " + aText);
  }
  TzShadowEntity* ItemHero() const override { return mHero; }

  TzShadowEntity* mHero = nullptr;
  std::vector<Interaction> mInteractions;
  std::vector<TzString> mDialogs;
};

// A world with a floor (top at 4.2) and the hero standing on it at x = 0.
struct ItemWorld {
  ItemTestScene Scene;
  std::unique_ptr<TzWorld> World;
  TzWalls* Walls = nullptr;
  ItemHero* Hero = nullptr;

  ItemWorld() {
    InstallGameItems();
    World = std::make_unique<TzWorld>(&Scene);
    Walls = new TzWalls(World.get());
    Walls->AddDefaultFloorAndWalls(10, 0);
    Hero = new ItemHero(World.get());
    Hero->SetPosition({0, 4.2f});
    Hero->Update(0);
    Scene.mHero = Hero;
  }
  template <class T>
  TzInventoryItem* Give(float aCount, float aStatus = -1) {
    return Hero->Main().Insert(InventoryItemClass<T>(), aCount, aStatus);
  }
  void Run(int aFrames, float aDelta = 0.01f) {
    for (int i = 0; i < aFrames; ++i) World->Update(aDelta);
  }
};
