/*
 * Turns the training ground into an item test: the hero is left at 35% of his maximum health and
 * bleeding, with a pistol pocketed and spare gear in his main inventory, and five items lie at his
 * feet.
 */
#include "Levels/zgTestItems.h"

#include "Actors/zgHero.h"
#include "Items/zgHeroItems.h"
#include "Items/zgItems_Equipment.h"
#include "Items/zgItems_Medicines.h"
#include "Items/zgItems_Misc.h"
#include "Items/zgItems_Weapons.h"

namespace {
// What lies at the hero's feet, left to right.
constexpr const char16_t* kLying[] = {u"TzII_Brick_01", u"TzII_Bottle_01", u"TzII_Rag_01", u"TzII_Knife_01",
                                      u"TzII_Paper_01"};
}  // namespace

void TzsTestItems::Initializate() {
  TzsTraining::Initializate();
  auto* hero = dynamic_cast<TzHero*>(fHero);
  TzInventory* main = MainInventory(hero);
  // Without a hero or a main inventory nothing is set up and nothing is dropped.
  if (!hero || !main) return;
  hero->SetHealth(hero->MaxHealth() * 0.35L);
  hero->DoDamage(dtBleeding, 0.5L);
  hero->PutIntoPockets(main->Add(InventoryItemClass<TzII_Pistol_01>(), 1, -1));
  main->Add(InventoryItemClass<TzII_Becket_01>(), 1, -1);
  main->Add(InventoryItemClass<TzII_MedKit_01>(), 1, -1);
  main->Add(InventoryItemClass<TzII_Gasoline_01>(), 1, -1);
  // The five items lie 0.2 apart, centred on the start: x offsets -0.4, -0.2, 0, 0.2 and 0.4.
  float x = kHeroStart.X - 0.4f;
  for (const char16_t* name : kLying) {
    DropInventoryItem(name, x, kHeroStart.Y, 1, -1);
    x += 0.2f;
  }
  UpdateUI_Slots();
}
