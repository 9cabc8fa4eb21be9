/*
 * Builds the object test on the training ground and watches it. Initializate removes the dummy,
 * equips the hero, places the objects and wires the code lock to OpenGate. Each Update takes a
 * snapshot with Look and passes it to Report, which logs only the fields that differ from fWatched
 * and then stores the snapshot. OpenGate reports once more, destroys the gate and places an exit
 * back to the training ground.
 */
#include "Levels/zgTestObjects.h"

#include <cmath>
#include <string>
#include <vector>

#include "Actors/zgHero.h"
#include "Core/zLangUtils.h"
#include "Core/zLog.h"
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
    // Two cocktails go straight into the pockets; the lighter stays in the main inventory.
    hero->PutIntoPockets(main->Add(InventoryItemClass<TzII_Molotov_01>(), 2, -1));
    main->Add(InventoryItemClass<TzII_Lighter_01>(), 1, -1);
  }

  // The zone's body is raised by half its 1.5 height, to y 3.45, and its helper box is drawn to
  // the same rectangle; using it only shows a line.
  auto* zone = new TzUsable(fWorld.get());
  zone->SetupBody(-9, kGround - 0.75f, 1, 1.5f);
  zone->mName = ResStr(u"Старый щиток");
  zone->mOnUse = [this] { ShowDialog(u"Brann", ResStr(u"Тут давно ничего не работает."), 3); };
  zone->SetMainSprite(NewHelperBox(-9, kGround - 0.75f, 1, 1.5f));

  // Weak references to the crate and the dumpster let Look read them while they exist and skip
  // them once they are gone.
  fCrate = fWorld->NewEntity<TzWoodenCrate>(-5, kGround - 0.6f);
  fWorld->NewEntity<TzBarrel>(-11.5f, kGround - 0.6f);
  fDumpster = fWorld->NewEntity<TzDumpster01>(-1, kGround - 1.2f);

  auto* box = fWorld->NewEntity<TzMetallBox01>(2.5f, kGround - 0.2f);
  box->mName = ResStr(u"Железный ящик");
  // The loot is added to the box's own inventory.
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
  // The lock is built with the gate and sits 0.6 left of it, at (5.9, 3.2); entering kCode unlocks
  // it and calls OpenGate.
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
  // The blue, translucent helper box only marks the water wall on screen.
  NewHelperBox(-13, kGround - 0.05f, 2, 0.1f)->mColor = {0.3f, 0.5f, 1, 0.8f};
  UpdateUI_Slots();
}

void TzsTestObjects::Update(float aTimeDelta) {
  TzsTraining::Update(aTimeDelta);
  if (fWorld) Report(Look());
}

TzsTestObjects::Watched TzsTestObjects::Look() const {
  Watched now;
  // The crate counts as broken once its health is at or below zero.
  if (const TzWoodenCrate* crate = fCrate.Get()) now.CrateBroken = crate->Health() <= 0;
  // The dumpster counts as rolling while its body's horizontal speed is above 0.05 in either
  // direction.
  if (const TzDumpster01* dumpster = fDumpster.Get(); dumpster && dumpster->MainBody())
    now.DumpsterRolling = std::abs(dumpster->MainBody()->GetLinearVelocity().x) > 0.05f;
  // The lock goes with the gate it opened: its last state stays.
  const TzCodeLock* lock = fLock.Get();
  now.Lock = lock ? lock->LockState() : fWatched.Lock;
  // The count sums the stacks of exactly the given class that are not dead, then truncates to an
  // int; a null inventory gives 0.
  const auto count = [](const TzInventory* aInventory, const TzInventoryItemClass& aClass) {
    float n = 0;
    for (size_t i = 0; aInventory && i < aInventory->ItemCount(); ++i)
      if (const TzInventoryItem* item = aInventory->Item(i); item && !item->Dead() && aClass.IsExactly(item))
        n += item->Count();
    return static_cast<int>(n);
  };
  if (const auto* hero = dynamic_cast<const TzHero*>(fHero))
    now.MedKitsCarried = count(MainInventory(hero), InventoryItemClass<TzII_MedKit_01>());
  // One pass over every world object counts burning pools and lying boards (by stack size), and
  // flags any attached flame or explosion wave.
  std::vector<TzObject*> all;
  fWorld->EnumObjects(nullptr, all);
  for (const TzObject* o : all) {
    if (o->Dead()) continue;
    now.BurningPools += dynamic_cast<const TzLiquidFlame*>(o) != nullptr;
    now.BottleBurning |= dynamic_cast<const TzAttachedFlame*>(o) != nullptr;
    now.Ripple |= dynamic_cast<const TzExplodeWave*>(o) != nullptr;
    if (const auto* lying = dynamic_cast<const TzInventoryEntity*>(o); lying && lying->InventoryItem() &&
                                                                       InventoryItemClass<TzII_Board_01>().IsExactly(lying->InventoryItem()))
      now.BoardsLying += static_cast<int>(lying->InventoryItem()->Count());
  }
  return now;
}

void TzsTestObjects::Report(const Watched& aNow) {
  // Nothing is logged when no field changed; otherwise fWatched takes the new snapshot first, and
  // each differing field gives one line.
  if (aNow == fWatched) return;
  const Watched was = fWatched;
  fWatched = aNow;
  const auto say = [](const std::string& aText) { LogAdd(FromUtf8("Objects: " + aText)); };
  if (aNow.CrateBroken != was.CrateBroken) say(aNow.CrateBroken ? "crate broken" : "crate whole");
  if (aNow.BoardsLying != was.BoardsLying) say("boards lying " + std::to_string(aNow.BoardsLying));
  if (aNow.DumpsterRolling != was.DumpsterRolling) say(aNow.DumpsterRolling ? "dumpster rolling" : "dumpster stopped");
  if (aNow.MedKitsCarried != was.MedKitsCarried) say("medkits carried " + std::to_string(aNow.MedKitsCarried));
  if (aNow.Lock != was.Lock) {
    // The lock line is picked by using the state's value as an index into these three texts.
    static const char* const kLock[] = {"keypad closed", "keypad shown", "lock opened"};
    say(kLock[aNow.Lock]);
  }
  if (aNow.BottleBurning != was.BottleBurning) say(aNow.BottleBurning ? "bottle burning" : "bottle out");
  if (aNow.Ripple != was.Ripple) say(aNow.Ripple ? "ripple" : "ripple gone");
  // The pools die one by one: only their coming and the fire's end are told.
  if (aNow.BurningPools > 0 && was.BurningPools == 0) say("burning pools " + std::to_string(aNow.BurningPools));
  if (aNow.BurningPools == 0 && was.BurningPools > 0) say("fire out");
}

void TzsTestObjects::OpenGate() {
  Report(Look());  // the opened lock, before it goes with the gate
  // Called from the lock, a child of the gate: both leave at the world's next pass.
  if (TzBreakable* gate = fGate.Get()) gate->Destroy();
  // The exit appears 1.5 right of the gate, at (8, 3), and leads to the plain training ground.
  auto* exit = fWorld->NewEntity<TzLeftArrowExit>(kGateX + 1.5f, kGround - 1.2f);
  exit->mNextScene = SceneClassOf<TzsTraining>();
  LogAdd(u"Objects: gate opened");
}
