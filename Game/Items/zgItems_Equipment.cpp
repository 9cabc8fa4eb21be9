/*
 * Defines the table rows for four equipment items and the behaviour of three of them. Used, the
 * robot queues a laying-out step on the carrying character and then frees itself. Gasoline and the
 * lighter each react only to one exact item class and pass anything else to the base item.
 * Together with the rag they form a chain: gasoline turns the bottle with a rag into a cocktail,
 * and the lighter makes the hero throw that cocktail.
 */
#include "Items/zgItems_Equipment.h"

#include "Items/zgItems_Weapons.h"
#include "World/zEnt_Char.h"

const TzItemRow kRobot01Row{u"\"РАШ-7\"", ikTools, 2.5f, kModesUseThrowDrop, uiUse, 1.3f,
                            u"Эксперементальная модель военного\r\nробота для выполнения несложных задач."};
const TzItemRow kWrench01Row{u"Разводной гаечный ключ", ikTools, 0.5f, kModesUseThrowDrop, uiUse, 1.2f,
                             u"Ручной инструмент, который может пригодиться\r\n"
                             u"для выполнения каких-то несложных задач."};
const TzItemRow kGasoline01Row{u"Бензин для зажигалок", ikTools, 1.25f, kModesUseThrowDrop, uiUse, 1.2f,
                               u"Высококачественный бензин, который\r\nможно использовать для чего угодно."};
// Unlike the three rows above, this row's modes hold only the use bit, so the lighter offers no
// throw or drop.
const TzItemRow kLighter01Row{u"Зажигалка", ikTools, 0.06f, UsageModeBit(uiUse), uiUse, 1.2f,
                              u"Обычная зажигалка.\r\nможно использовать для чего угодно."};

void TzII_Robot_01::DoUse() {
  auto* character = dynamic_cast<TzCharacterEntity*>(Carrier());
  TzItemCarrier* hero = CarrierHero();
  if (!character || !hero) return;
  // The callback holds a weak reference to the character, so LayOutRobot is skipped if the
  // character is gone by the time the callback runs; the hero is captured as a plain pointer.
  const TzWeakRef<TzCharacterEntity> carrier(character);
  character->mDoInAnimation = [carrier, hero] {
    if (carrier) hero->LayOutRobot();
  };
  // The callback is stored before LayOutItem, and the item frees itself only after both steps.
  character->LayOutItem();
  FreeItem();
}

bool TzII_Gasoline_01::CanApplyTo(TzInventoryItem* aItem) {
  return InventoryItemClass<TzII_Molotov_02>().IsExactly(aItem) || TzInventoryItem::CanApplyTo(aItem);
}

void TzII_Gasoline_01::DoApplyTo(TzInventoryItem* aItem) {
  // IsExactly means a subclass of the bottle with a rag does not count and goes to the base
  // handler instead.
  if (!InventoryItemClass<TzII_Molotov_02>().IsExactly(aItem)) return TzInventoryItem::DoApplyTo(aItem);
  CombineInto(aItem, InventoryItemClass<TzII_Molotov_01>());
}

bool TzII_Lighter_01::CanApplyTo(TzInventoryItem* aItem) {
  return InventoryItemClass<TzII_Molotov_01>().IsExactly(aItem) || TzInventoryItem::CanApplyTo(aItem);
}

void TzII_Lighter_01::DoApplyTo(TzInventoryItem* aItem) {
  if (!InventoryItemClass<TzII_Molotov_01>().IsExactly(aItem)) return TzInventoryItem::DoApplyTo(aItem);
  // Here the cocktail is not combined but thrown by the hero; with no hero, nothing happens.
  if (TzItemCarrier* hero = CarrierHero()) hero->Throw(aItem);
}

void RegisterEquipmentItems() {
  RegisterInventoryItem<TzII_Robot_01>();
  RegisterInventoryItem<TzII_Wrench_01>();
  RegisterInventoryItem<TzII_Gasoline_01>();
  RegisterInventoryItem<TzII_Lighter_01>();
}
