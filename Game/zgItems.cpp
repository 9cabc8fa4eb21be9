#include "zgItems.h"

#include "Items/zgItems_Equipment.h"
#include "Items/zgItems_Medicines.h"
#include "Items/zgItems_Misc.h"
#include "Items/zgItems_Weapons.h"

void RegisterGameItems() {
  RegisterMiscItems();
  RegisterWeaponItems();
  RegisterEquipmentItems();
  RegisterMedicineItems();
  TzShadowEntity::SetInventoryFactory(&NewGameInventory);
}
