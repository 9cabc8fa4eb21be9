/*
 * Defines the rows and behaviour of five weapon items. The knife gets a throw force, and the
 * pistol shows its status, which counts bullets. Used, the pistol asks the hero to shoot. The
 * magazine refills a pistol's status to 8 and spends one use of itself. The cocktail can be thrown
 * only when a lighter is in the main inventory; otherwise it says a rate-limited reminder line.
 * Its flame and burst come from callbacks in the single shared MolotovEffects registry, which
 * other code fills in.
 */
#include "Items/zgItems_Weapons.h"

#include "Core/zLangUtils.h"
#include "Items/zgItems_Equipment.h"
#include "Platform/zpTime.h"

namespace {
// The magazine size, both compared against a pistol's status and written into it.
constexpr float kFullMagazine = 8;
// Minimum gap between two reminder lines, in zpTickCount milliseconds.
constexpr uint32_t kLightItFirstInterval = 5000;  // ms
}  // namespace

const TzItemRow kKnife01Row{u"Нож", ikWeapons, 0.167f, kModesThrowDrop, uiThrow, 1.0f,
                            u"Складной нож Navy 631.\r\nХорошее метательное оружие."};
const TzItemRow kPistol01Row{u"Пистолет Макарова", ikWeapons, 0.81f, kModesUseThrowDrop, uiUse, 1.0f,
                             u"Самозарядный пистолет калибра\r\n9х18мм образца 1951 года."};
const TzItemRow kBecket01Row{u"Обойма с патронами", ikWeapons, 0.08f, kModesUseThrowDrop, uiUse, 1.0f,
                             u"Стандартная обойма для пистолета Макарова.\r\nСодержит 8 патронов калибра 9мм."};
const TzItemRow kMolotov01Row{u"Коктейль Молотова", ikWeapons, 0.4f, kModesThrowDrop, uiThrow, 1.0f,
                              u"Жидкостная зажигательная бомба.\r\nСделана из тряпки, бензина и бутылки.\r\n"
                              u"Метод применения - поджигай и бросай."};
const TzItemRow kMolotov02Row{u"Бутылка и тряпка", ikWeapons, 0.3f, kModesThrowDrop, uiDrop, 1.0f,
                              u"Еще бы сюда добавить бензина и чем-то поджечь\r\n"
                              u"и можно было бы получить коктейль Молотова.\r\n"
                              u"Неплохо было бы сжечь парочку этих тварей!"};

void TzII_Knife_01::Initialize() {
  TzTableItem::Initialize();
  mThrowAttackForce = 30;
}

void TzII_Pistol_01::Initialize() {
  TzTableItem::Initialize();
  mShowStatus = true;
}

void TzII_Pistol_01::DoUse() {
  if (TzItemCarrier* hero = CarrierHero()) hero->Shoot(this);
}

bool TzII_Becket_01::CanApplyTo(TzInventoryItem* aItem) {
  // Only a pistol below 8 accepts a magazine; status 3 accepts, status 8 refuses.
  if (InventoryItemClass<TzII_Pistol_01>().IsExactly(aItem)) return aItem->Status() < kFullMagazine;
  return TzInventoryItem::CanApplyTo(aItem);
}

void TzII_Becket_01::DoApplyTo(TzInventoryItem* aItem) {
  if (!InventoryItemClass<TzII_Pistol_01>().IsExactly(aItem)) return TzInventoryItem::DoApplyTo(aItem);
  PlayAtCarrier(u"Sounds:Shoots\\charge.wav");
  aItem->SetStatus(kFullMagazine);
  // A use of the magazine is spent only after the refill.
  RemoveUseCount();
}

void TzII_Becket_01::DoUse() {
  TzItemCarrier* hero = CarrierHero();
  if (!hero) return;
  // Pockets 1 to 4 are searched in order; the first exact pistol is refilled through DoApplyTo,
  // which skips the status check, so a magazine is spent even on a full pistol.
  for (int32_t k = 1; k <= 4; ++k)
    if (TzInventoryItem* pocket = hero->Pocket(k); InventoryItemClass<TzII_Pistol_01>().IsExactly(pocket)) {
      DoApplyTo(pocket);
      return;
    }
}

TzMolotovEffects& MolotovEffects() {
  // A function-local static, created on the first call and shared by every caller.
  static TzMolotovEffects effects;
  return effects;
}

void TzII_Molotov_01::DoThrow() {
  TzShadowEntity* carrier = Carrier();
  auto* main = carrier ? dynamic_cast<TzInventory*>(carrier->Inventory_Main()) : nullptr;
  // With one or more lighters in the main inventory the normal throw proceeds; the dynamic_cast
  // yields null for a main inventory that is not a TzInventory.
  if (main && main->HaveObject(InventoryItemClass<TzII_Lighter_01>(), 1)) return TzInventoryItem::DoThrow();
  const uint32_t now = zpTickCount();
  // Unsigned subtraction stays correct across tick wraparound; with mDialogTime 9000 and now
  // 12000, the gap of 3000 ms is under 5000 ms, so no line is said. The first attempt always
  // speaks because fDialogSaid starts false.
  if (fDialogSaid && now - mDialogTime < kLightItFirstInterval) return;
  fDialogSaid = true;
  mDialogTime = now;
  if (TzItemScene* scene = ItemScene())
    scene->ItemDialog(u"Brann", ResStr(u"Коктейль Молотова стоит сначала поджечь!"), 3.0f);
}

TzEntity* TzII_Molotov_01::CreateEntity(bool aThrown) {
  TzEntity* entity = TzInventoryItem::CreateEntity(aThrown);
  // A flame is attached only to thrown entities and only if a callback has been installed.
  if (entity && aThrown && MolotovEffects().AttachFlame) MolotovEffects().AttachFlame(entity);
  return entity;
}

void TzII_Molotov_01::OnThrowDamageEntity(TzEntity*, const TzPoint2f& aPoint) {
  TzObject* thrown = Parent();
  // The burst needs both an installed callback and a world.
  if (MolotovEffects().Burst && World()) MolotovEffects().Burst(*World(), aPoint);
  // The parent dies only if it is an entity.
  if (thrown && dynamic_cast<TzEntity*>(thrown)) thrown->Die();  // the bottle breaks
}

void RegisterWeaponItems() {
  RegisterInventoryItem<TzII_Knife_01>();
  RegisterInventoryItem<TzII_Pistol_01>();
  RegisterInventoryItem<TzII_Becket_01>();
  RegisterInventoryItem<TzII_Molotov_01>();
  RegisterInventoryItem<TzII_Molotov_02>();
}
