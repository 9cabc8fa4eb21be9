#include "Levels/zgTestObjects.h"

#include "Actors/zgHero.h"
#include "Core/zLangUtils.h"
#include "Items/zgHeroItems.h"
#include "Items/zgItems_Equipment.h"
#include "Items/zgItems_Medicines.h"
#include "Items/zgItems_Misc.h"
#include "Items/zgItems_Weapons.h"
#include "Objects/zgFire.h"

namespace {
constexpr float kGround = 4.2f;
}  // namespace

void TzsTestObjects::Initializate() {
  TzsTraining::Initializate();
  // The dummy would join in; this ground is for the objects.
  if (TzDummy* dummy = Dummy()) dummy->Destroy();
  auto* hero = dynamic_cast<TzHero*>(fHero);
  if (TzInventory* main = MainInventory(hero)) {
    hero->PutIntoPockets(main->Add(InventoryItemClass<TzII_Molotov_01>(), 2, -1));
    main->Add(InventoryItemClass<TzII_Lighter_01>(), 1, -1);
  }

  auto* zone = new TzUsable(fWorld.get());
  zone->SetupBody(-9, kGround - 0.75f, 1, 1.5f);
  zone->mName = ResStr(u"Старый щиток");
  zone->mOnUse = [this] { ShowDialog(u"Brann", ResStr(u"Тут давно ничего не работает."), 3); };
  zone->SetMainSprite(NewHelperBox(-9, kGround - 0.75f, 1, 1.5f));

  fWorld->NewEntity<TzWoodenCrate>(-5, kGround - 0.6f);
  fWorld->NewEntity<TzBarrel>(-11.5f, kGround - 0.6f);
  fWorld->NewEntity<TzDumpster01>(-1, kGround - 1.2f);

  auto* box = fWorld->NewEntity<TzMetallBox01>(2.5f, kGround - 0.2f);
  box->mName = ResStr(u"Железный ящик");
  if (TzInventory* loot = MainInventory(box)) {
    loot->Add(InventoryItemClass<TzII_MedKit_01>(), 1, -1);
    loot->Add(InventoryItemClass<TzII_Becket_01>(), 1, -1);
  }
  box->mOnUse = [this] { ShowDialog(u"Brann", ResStr(u"Аптечка и магазин. Пригодятся."), 3); };

  DropInventoryItem(u"TzII_Paper_01", 3.6f, kGround - 0.1f, 1, -1);

  // The gate: a block only its lock opens.
  auto* gate = new TzBreakable(fWorld.get());
  gate->SetPosition({kGateX, kGround - 1.5f});
  gate->SetupBody(kGateX, kGround - 1.5f, 0.4f, 3);
  gate->InitHealth(100000, -1);
  gate->SetMainSprite(NewHelperBox(kGateX, kGround - 1.5f, 0.4f, 3));
  fGate = gate;
  auto* lock = new TzCodeLock(gate);
  lock->SetPosition({kGateX - 0.6f, kGround - 1});
  lock->Update(0);
  lock->mPassword = kCode;
  lock->mName = ResStr(u"Кодовый замок");
  lock->mUnlockAction = [this] { OpenGate(); };
  fLock = lock;

  auto* damper = new TzDamper(fWorld.get());
  damper->SetupBody(10, kGround - 0.6f, 1.5f, 0.2f, fmmTop, fmMetal);
  damper->SetMainSprite(NewHelperBox(10, kGround - 0.6f, 1.5f, 0.2f));
  damper->Update(0);

  // Water on the floor: burning liquid dies out on it at once.
  AddWall(fmWater, true, -13, kGround - 0.05f, 2, 0.1f, 0, fmmNone);
  NewHelperBox(-13, kGround - 0.05f, 2, 0.1f)->mColor = {0.3f, 0.5f, 1, 0.8f};
  UpdateUI_Slots();
}

void TzsTestObjects::OpenGate() {
  // Called from the lock, a child of the gate: both leave at the world's next pass.
  if (TzBreakable* gate = fGate.Get()) gate->Destroy();
  auto* exit = fWorld->NewEntity<TzLeftArrowExit>(kGateX + 1.5f, kGround - 1.2f);
  exit->mNextScene = SceneClassOf<TzsTraining>();
}
