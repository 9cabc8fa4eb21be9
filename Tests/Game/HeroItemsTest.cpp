// The hero's items: the seam his state machine asks, pockets that forget destroyed items,
// items that reach the real hero.
#include "Items/zgHeroItems.h"
#include "Items/zgItems_Medicines.h"
#include "Items/zgItems_Misc.h"
#include "Items/zgItems_Weapons.h"
#include "ItemsFixtures.h"
#include "Objects/zgWorldObjects.h"

namespace {

struct HeroWorld {
  ItemTestScene Scene;
  std::unique_ptr<TzWorld> World;
  TzHero* Hero = nullptr;

  HeroWorld() {
    // The game's items are installed before the hero is made, so that his inventories can take
    // them.
    InstallGameItems();
    World = std::make_unique<TzWorld>(&Scene);
    (new TzWalls(World.get()))->AddDefaultFloorAndWalls(10, 0);
    Hero = new TzHero(World.get());
    InstallHeroItems(*Hero);
    // 4.2 is the default floor's top.
    Hero->SetPosition({0, 4.2f});
    Hero->Update(0);
    Scene.mHero = Hero;
  }
  TzInventory& Main() const { return *MainInventory(Hero); }
  template <class T>
  TzInventoryItem* Give(float aCount, float aStatus = -1) {
    // A status of -1 is passed to Insert when the caller gives none.
    return Main().Insert(InventoryItemClass<T>(), aCount, aStatus);
  }
};

}  // namespace

TEST(HeroItems, PickUpAllTakesWhatLiesAtTheFeetOnce) {
  HeroWorld w;
  w.Give<TzII_Brick_01>(1);
  // One brick stays in the inventory; this stack of two and the knife go into the world as
  // entities where the hero stands.
  w.Give<TzII_Brick_01>(2)->CreateEntity(false);
  w.Give<TzII_Knife_01>(1)->CreateEntity(false);
  // One lying far away stays.
  TzInventoryEntity* far = static_cast<TzInventoryEntity*>(w.Give<TzII_Bone_01>(1)->CreateEntity(false));
  // Five units away, beyond what CountItemsAtFeet counts.
  far->SetPosition({5, 4.1f});
  // A few steps so that the new entities settle before they are counted.
  for (int i = 0; i < 5; ++i) w.World->Update(0.01f);
  EXPECT_EQ(w.Hero->ItemSeam().CountItemsAtFeet(*w.Hero), 2);
  w.Hero->ItemSeam().PickUpAll(*w.Hero);
  w.Hero->ItemSeam().PickUpAll(*w.Hero);  // the dead ones add nothing the second time
  ASSERT_EQ(w.Main().ItemCount(), 2u);
  // 1 held plus 2 picked up: the stack merges rather than adding a third entry.
  EXPECT_FLOAT_EQ(w.Main().Item(0)->Count(), 3);  // merged into the brick stack
  EXPECT_TRUE(InventoryItemClass<TzII_Knife_01>().IsExactly(w.Main().Item(1)));
  // One more update, after which the picked-up entities no longer count as lying at the feet.
  w.World->Update(0.01f);
  EXPECT_EQ(w.Hero->ItemSeam().CountItemsAtFeet(*w.Hero), 0);
  EXPECT_FALSE(far->Destroyed());
}

TEST(HeroItems, TheSeamAnswersForTheItems) {
  HeroWorld w;
  TzHeroItemSeam& seam = w.Hero->ItemSeam();
  TzInventoryItem* pistol = w.Give<TzII_Pistol_01>(1, 2);
  // The pistol's status of 2 is its shots left, and SpendShot takes one.
  EXPECT_FLOAT_EQ(seam.ShotsLeft(pistol), 2);
  seam.SpendShot(pistol);
  EXPECT_FLOAT_EQ(pistol->Status(), 1);
  TzInventoryItem* bricks = w.Give<TzII_Brick_01>(3);
  EXPECT_FLOAT_EQ(seam.Count(bricks), 3);
  EXPECT_TRUE(seam.CanUseDefaultMode(bricks));
  TzEntity* thrown = seam.MakeThrownEntity(bricks);
  ASSERT_TRUE(thrown);
  // Throwing takes one brick from the stack of 3.
  EXPECT_FLOAT_EQ(bricks->Count(), 2);
  EXPECT_TRUE(static_cast<TzInventoryEntity*>(thrown)->Thrown());
  EXPECT_EQ(seam.ShotsLeft(w.World.get()), 0);  // not an item
}

TEST(HeroItems, PocketsForgetADestroyedItem) {
  HeroWorld w;
  TzInventoryItem* kit = w.Give<TzII_MedKit_01>(1);
  // The brick takes pocket 0, so the kit lands in pocket 1.
  w.Hero->PutIntoPockets(w.Give<TzII_Brick_01>(1));
  w.Hero->PutIntoPockets(kit);
  EXPECT_EQ(w.Hero->Pocket(1), kit);
  kit->DoUseMode(uiUse);  // the last one used up
  EXPECT_EQ(w.Hero->Pocket(1), nullptr);
  EXPECT_NE(w.Hero->Pocket(0), nullptr);
}

TEST(HeroItems, MedicinesAndMagazinesReachTheRealHero) {
  HeroWorld w;
  // Bleeding at 0.5; the bandage, used up, leaves the main inventory empty, and its effect waits
  // in the influence inventory until AcceptInfluence applies it.
  w.Hero->DoDamage(dtBleeding, 0.5L);
  w.Give<TzII_Bandage_01>(1)->DoUseMode(uiUse);
  ASSERT_EQ(MainInventory(w.Hero)->ItemCount(), 0u);
  static_cast<TzInventory*>(w.Hero->Inventory_Influence())->AcceptInfluence(1);
  EXPECT_NEAR(static_cast<double>(w.Hero->Damage(dtBleeding)), 0.45, 1e-4);
  // The magazine finds the pistol in the hero's second pocket.
  TzInventoryItem* pistol = w.Give<TzII_Pistol_01>(1, 0);
  w.Hero->PutIntoPockets(w.Give<TzII_Brick_01>(1));
  w.Hero->PutIntoPockets(pistol);
  w.Give<TzII_Becket_01>(1)->DoUseMode(uiUse);
  EXPECT_FLOAT_EQ(pistol->Status(), 8);
}
