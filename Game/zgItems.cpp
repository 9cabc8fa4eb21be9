/*
 * Registers every item family's classes, installs the Molotov fire, then gives shadow entities the
 * game's inventory factory.
 */
#include "zgItems.h"

#include "Items/zgItems_Equipment.h"
#include "Items/zgItems_Medicines.h"
#include "Items/zgItems_Misc.h"
#include "Items/zgItems_Weapons.h"
#include "Objects/zgFire.h"

void RegisterGameItems() {
  RegisterMiscItems();
  RegisterWeaponItems();
  RegisterEquipmentItems();
  RegisterMedicineItems();
  InstallMolotovFire();
  TzShadowEntity::SetInventoryFactory(&NewGameInventory);
}
