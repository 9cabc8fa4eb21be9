// The twenty-six item classes: registry, table values, pictures, combinations and effects.
#include <fstream>
#include <set>
#include <string>

#include "Core/zStrings.h"
#include "Items/zgItems_Equipment.h"
#include "Items/zgItems_Medicines.h"
#include "Items/zgItems_Misc.h"
#include "Items/zgItems_Weapons.h"
#include "ItemsFixtures.h"
#include "Objects/zgWorldObjects.h"
#include "Platform/zpTime.h"
#include "VorlanPaths.h"

namespace {

// Resource names of the content manifest, flags removed.
std::set<TzString, TzCaseInsensitiveLess> ManifestNames() {
  // The set ignores case, so the picture paths built below match manifest entries however they are
  // cased.
  std::set<TzString, TzCaseInsensitiveLess> names;
  // If the manifest cannot be opened, getline fails at once and the set stays empty.
  std::ifstream in(std::string(VORLAN_SOURCE_DIR) + "/Content/manifest.txt");
  std::string line;
  while (std::getline(in, line)) {
    // Empty lines and lines starting with ';' are skipped.
    if (line.empty() || line[0] == ';') continue;
    // The name is the text before the first space, then cut at the first '#'; for example the line
    // "A#b c" gives "A".
    std::string name = line.substr(0, line.find(' '));
    name = name.substr(0, name.find('#'));
    names.insert(FromUtf8(name));
  }
  return names;
}

// Single-bit masks for the usage modes, combined with | in the table below.
constexpr TzInventoryItemUsageModes U = UsageModeBit(uiUse), T = UsageModeBit(uiThrow), D = UsageModeBit(uiDrop),
                                    Z = UsageModeBit(uiZoom);

}  // namespace

TEST(ItemClasses, EachClassByNameWithItsTableValuesAndPictures) {
  // The classes must be registered before the registry size is checked.
  InstallGameItems();
  struct Row {
    const char16_t* Class;
    const char16_t* Name;
    TzInventoryKind Kind;
    float Weight;
    TzInventoryItemUsageModes Modes;
    TzInventoryItemUsageMode Default;
    float Scale;
    float Status;
    bool World, Zoom;  // pictures the game asks for
  };
  // Status is the default status an item gets with -1. World is true when both the colour and the
  // normal picture are in the manifest, and Zoom when the zoom picture is.
  const Row rows[] = {
      {u"TzII_Brick_01", u"Кирпич", ikOther, 2.2f, T | D, uiThrow, 1.2f, 1, true, false},
      {u"TzII_Brick_02", u"Кирпич", ikOther, 2.3f, T | D, uiThrow, 1.2f, 1, true, false},
      {u"TzII_Bottle_01", u"Пустая бутылка", ikOther, 0.16f, T | D, uiThrow, 1.2f, 1, true, false},
      {u"TzII_Bone_01", u"Кость", ikOther, 0.2f, T | D, uiThrow, 1.2f, 1, true, false},
      {u"TzII_Paper_01", u"Листок с цифрами", ikOther, 0.01f, D | Z, uiZoom, 1.2f, 1, true, true},
      {u"TzII_Stone_01", u"Камень", ikOther, 0.5f, D, uiDrop, 1.2f, 1, true, false},
      {u"TzII_Stone_02", u"Камень", ikOther, 0.6f, D, uiDrop, 1.2f, 1, true, false},
      {u"TzII_Book_01", u"Книга", ikOther, 0.75f, D, uiDrop, 1.2f, 1, true, false},
      {u"TzII_Rag_01", u"Тряпка", ikOther, 0.2f, D, uiDrop, 1.2f, 1, true, false},
      {u"TzII_Board_01", u"Обломок доски", ikOther, 0.3f, D, uiDrop, 1.2f, 1, true, false},
      {u"TzII_Knife_01", u"Нож", ikWeapons, 0.167f, T | D, uiThrow, 1.0f, 1, true, false},
      {u"TzII_Pistol_01", u"Пистолет Макарова", ikWeapons, 0.81f, U | T | D, uiUse, 1.0f, 1, true, false},
      {u"TzII_Becket_01", u"Обойма с патронами", ikWeapons, 0.08f, U | T | D, uiUse, 1.0f, 1, true, false},
      {u"TzII_Molotov_01", u"Коктейль Молотова", ikWeapons, 0.4f, T | D, uiThrow, 1.0f, 1, true, false},
      {u"TzII_Molotov_02", u"Бутылка и тряпка", ikWeapons, 0.3f, T | D, uiDrop, 1.0f, 1, true, false},
      {u"TzII_Robot_01", u"\"РАШ-7\"", ikTools, 2.5f, U | T | D, uiUse, 1.3f, 1, true, false},
      {u"TzII_Wrench_01", u"Разводной гаечный ключ", ikTools, 0.5f, U | T | D, uiUse, 1.2f, 1, true, false},
      {u"TzII_Gasoline_01", u"Бензин для зажигалок", ikTools, 1.25f, U | T | D, uiUse, 1.2f, 1, true, false},
      {u"TzII_Lighter_01", u"Зажигалка", ikTools, 0.06f, U, uiUse, 1.2f, 1, false, false},
      {u"TzII_MedKit_01", u"Аптечка", ikMedicines, 0.5f, U | T | D, uiUse, 1.3f, 10, true, false},
      {u"TzII_Bandage_01", u"Марлевый бинт", ikMedicines, 0.05f, U | T | D, uiUse, 1.3f, 10, true, false},
      {u"TzII_AntiChemical_01", u"Антитоксин", ikMedicines, 0.05f, U | T | D, uiUse, 1.3f, 10, true, false},
      {u"TzII_Antibiotics_01", u"Антибиотики широкого спектра", ikMedicines, 0.05f, U | T | D, uiUse, 1.3f, 10,
       true, false},
      {u"TzII_AntiRad_01", u"Капсулы \"Рад-офф\"", ikMedicines, 0.05f, U | T | D, uiUse, 1.3f, 10, true, false},
      {u"TzII_RegenGel_01", u"Гель \"Спасатель\"", ikMedicines, 0.04f, U | T | D, uiUse, 1.3f, 10, true, false},
      {u"TzII_Stimulator_01", u"Эпинефрин", ikMedicines, 0.05f, U | T | D, uiUse, 1.3f, 10, true, false},
  };
  // The registry holds exactly one class per row, no more.
  EXPECT_EQ(InventoryItemClassNames().size(), std::size(rows));
  const auto manifest = ManifestNames();
  ItemWorld w;
  for (const Row& r : rows) {
    SCOPED_TRACE(ToUtf8(r.Class));
    const TzInventoryItemClass c = FindInventoryItemClass(LowerCase(r.Class));  // found without regard to case
    ASSERT_TRUE(c);
    EXPECT_EQ(c.Name(), r.Class);
    // Items are inserted in row order, so an item's index in the main inventory equals its row: 2
    // is the bottle, 10 the knife, 11 the pistol.
    TzInventoryItem* item = w.Hero->Main().Insert(c, 1, -1);
    EXPECT_EQ(item->mName, r.Name);
    EXPECT_FALSE(item->mDescription.empty());
    EXPECT_EQ(item->mClass, r.Kind);
    EXPECT_FLOAT_EQ(item->Weight(), r.Weight);
    EXPECT_EQ(item->mUsageModes, r.Modes);
    EXPECT_EQ(item->mDefUsageMode, r.Default);
    EXPECT_FLOAT_EQ(item->mEntityScale, r.Scale);
    EXPECT_FLOAT_EQ(item->Status(), r.Status);
    // substr(5) drops the "TzII_" prefix, so "TzII_Brick_01" gives "Items:Brick_01\Icon.png".
    const TzString n = TzString(r.Class).substr(5);
    EXPECT_EQ(item->mImage, u"Items:" + n + u"\\Icon.png");
    EXPECT_EQ(item->mEntityColorImage, u"Items:" + n + u"\\Icon_c.png");
    EXPECT_EQ(item->mEntityNormalImage, u"Items:" + n + u"\\Icon_n.png");
    EXPECT_EQ(item->mEntityZoomImage, u"Items:" + n + u"\\Icon_z.png");
    // Every icon must be listed in the manifest, whether or not the world pictures are.
    EXPECT_TRUE(manifest.count(item->mImage));
    EXPECT_EQ(manifest.count(item->mEntityColorImage) && manifest.count(item->mEntityNormalImage), r.World);
    EXPECT_EQ(manifest.count(item->mEntityZoomImage) != 0, r.Zoom);
  }
  EXPECT_FALSE(FindInventoryItemClass(u"TzII_Nothing_01"));
  // Index 10 is the knife row, which carries a throw force of 30.
  EXPECT_EQ(static_cast<TzII_Knife_01*>(w.Hero->Main().Item(10))->mThrowAttackForce, 30);
  EXPECT_TRUE(w.Hero->Main().Item(11)->mShowStatus);
  EXPECT_EQ(w.Hero->Main().Item(2)->mDescription,
            u"Старая бутылка из-под вина.\r\nМожно попробовать из нее что-то сделать.");
}

TEST(ItemClasses, Combinations) {
  ItemWorld w;
  TzInventory& inv = w.Hero->Main();
  // Rag onto bottle: a bottle with a rag; one bottle and the rag used up.
  TzInventoryItem* bottles = w.Give<TzII_Bottle_01>(2);
  TzInventoryItem* rag = w.Give<TzII_Rag_01>(1);
  ASSERT_TRUE(rag->CanApplyTo(bottles));
  // The bottles sit at index 0 and the rag at index 1; the rag is used up, and the new
  // bottle-with-rag stack is expected at index 1.
  rag->DoApplyTo(bottles);
  EXPECT_FLOAT_EQ(bottles->Count(), 1);
  EXPECT_EQ(inv.IndexOf(rag), -1);
  ASSERT_TRUE(inv.HaveObject(InventoryItemClass<TzII_Molotov_02>(), 1));
  TzInventoryItem* bottleAndRag = inv.Item(1);
  EXPECT_EQ(bottleAndRag->mName, u"Бутылка и тряпка");
  // Lighter fluid onto it: a cocktail.
  TzInventoryItem* fluid = w.Give<TzII_Gasoline_01>(3);
  ASSERT_TRUE(fluid->CanApplyTo(bottleAndRag));
  // One unit of fluid is used (3 becomes 2), the bottle-with-rag stack goes away and the cocktail
  // is expected as the last item.
  fluid->DoApplyTo(bottleAndRag);
  EXPECT_FLOAT_EQ(fluid->Count(), 2);
  EXPECT_FALSE(inv.HaveObject(InventoryItemClass<TzII_Molotov_02>(), 0.5f));
  ASSERT_TRUE(inv.HaveObject(InventoryItemClass<TzII_Molotov_01>(), 1));
  TzInventoryItem* cocktail = inv.Item(inv.ItemCount() - 1);
  // The lighter onto the cocktail: the hero throws it.
  TzInventoryItem* lighter = w.Give<TzII_Lighter_01>(1);
  ASSERT_TRUE(lighter->CanApplyTo(cocktail));
  // Applying the lighter makes the hero throw the cocktail, which is recorded in mThrown.
  lighter->DoApplyTo(cocktail);
  ASSERT_EQ(w.Hero->mThrown.size(), 1u);
  EXPECT_EQ(w.Hero->mThrown[0], cocktail);
  // Not combinable: the rag onto a bone, the bottle onto the rag.
  EXPECT_FALSE(w.Give<TzII_Rag_01>(1)->CanApplyTo(w.Give<TzII_Bone_01>(1)));
  // Item(ItemCount() - 2) is the rag given on the line above, just before the bone.
  EXPECT_FALSE(bottles->CanApplyTo(inv.Item(inv.ItemCount() - 2)));
}

TEST(ItemClasses, SameClassMergesOnlyWithTheSameStatus) {
  ItemWorld w;
  TzInventoryItem* a = w.Give<TzII_Pistol_01>(1, 3);
  TzInventoryItem* b = w.Give<TzII_Pistol_01>(2, 5);
  // a is 1 unit at status 3, b is 2 units at status 5, c is 2 units at status 3.
  TzInventoryItem* c = w.Give<TzII_Pistol_01>(2, 3);
  // The same class can always be applied, even with a different status, but the merge itself then
  // does nothing.
  ASSERT_TRUE(a->CanApplyTo(b));
  a->DoApplyTo(b);  // another status: nothing
  EXPECT_FLOAT_EQ(a->Count(), 1);
  EXPECT_EQ(w.Hero->Main().ItemCount(), 3u);
  // 1 unit in a plus 2 in c gives 3, and c leaves the inventory.
  a->DoApplyTo(c);  // the dragged stack absorbs the target
  EXPECT_FLOAT_EQ(a->Count(), 3);
  EXPECT_EQ(w.Hero->Main().IndexOf(c), -1);
  EXPECT_FALSE(a->CanApplyTo(a));
}

TEST(ItemClasses, MagazineReloadsAPistol) {
  ItemWorld w;
  TzInventoryItem* full = w.Give<TzII_Pistol_01>(1, 8);
  TzInventoryItem* magazines = w.Give<TzII_Becket_01>(3);
  // Dragged onto a full pistol it is refused, onto one with fewer bullets it reloads.
  EXPECT_FALSE(magazines->CanApplyTo(full));
  TzInventoryItem* low = w.Give<TzII_Pistol_01>(1, 2);
  ASSERT_TRUE(magazines->CanApplyTo(low));
  // The reload sets the pistol's status to 8 and uses up one magazine.
  magazines->DoApplyTo(low);
  EXPECT_FLOAT_EQ(low->Status(), 8);
  EXPECT_FLOAT_EQ(magazines->Count(), 2);
  // Used from its own slot with no pistol in a pocket: nothing.
  magazines->DoUseMode(uiUse);
  EXPECT_FLOAT_EQ(magazines->Count(), 2);
  // With the full pistol in pocket 2 (pocket 1 empty): reloaded anyway.
  w.Hero->mPockets[1] = full;
  magazines->DoUseMode(uiUse);
  EXPECT_FLOAT_EQ(magazines->Count(), 1);
  EXPECT_FLOAT_EQ(full->Status(), 8);
}

TEST(ItemClasses, PistolShootsAndRobotIsSetDown) {
  ItemWorld w;
  // A pistol at status 0 is still handed to the hero to shoot.
  TzInventoryItem* pistol = w.Give<TzII_Pistol_01>(1, 0);
  pistol->DoUseMode(uiUse);
  ASSERT_EQ(w.Hero->mShot.size(), 1u);
  EXPECT_EQ(w.Hero->mShot[0], pistol);
  TzInventoryItem* robot = w.Give<TzII_Robot_01>(1, 0);
  TzWeakRef<TzInventoryItem> ref(robot);
  // The robot is removed from the inventory at once, and the lay-out callback counts it as set
  // down.
  robot->DoUseMode(uiUse);
  EXPECT_FALSE(ref);  // freed at once
  EXPECT_EQ(w.Hero->mLayOuts, 1);
  ASSERT_TRUE(w.Hero->mDoInAnimation);
  w.Hero->mDoInAnimation();
  EXPECT_EQ(w.Hero->mRobotsLaidOut, 1);
}

TEST(ItemClasses, CocktailWithoutALighterSaysSoAtMostOnceInFiveSeconds) {
  ItemWorld w;
  uint32_t now = 100000;
  // The tick source is replaced so the test sets the time; it starts at 100000 ms.
  zpSetTickCountSource([&] { return now; });
  TzInventoryItem* cocktail = w.Give<TzII_Molotov_01>(1);
  cocktail->DoUseMode(uiThrow);
  // 4999 ms after the first message no new one is shown; at exactly 5000 ms a second one is.
  now += 4999;
  cocktail->DoUseMode(uiThrow);
  EXPECT_EQ(w.Scene.mDialogs.size(), 1u);
  now += 1;
  cocktail->DoUseMode(uiThrow);
  ASSERT_EQ(w.Scene.mDialogs.size(), 2u);
  EXPECT_EQ(w.Scene.mDialogs[0], u"Brann: Коктейль Молотова стоит сначала поджечь!");
  EXPECT_TRUE(w.Hero->mThrown.empty());
  // With a lighter in the inventory the throw goes ahead and no message is added.
  w.Give<TzII_Lighter_01>(1);
  cocktail->DoUseMode(uiThrow);
  EXPECT_EQ(w.Hero->mThrown.size(), 1u);
  EXPECT_EQ(w.Scene.mDialogs.size(), 2u);
  // The default tick source is restored so other tests are not affected.
  zpSetTickCountSource(nullptr);
}

TEST(ItemClasses, EachMedicineOverOneSecond) {
  struct Case {
    TzInventoryItemClass Class;
    TzDamageType Type;
    float Start, After;  // damage of that type
    float HealthGain;
  };
  // The status counts the seconds left: 100 steps of 0.01 take it from 10 to 9. For example, the
  // medkit removes 0.02 of burns per second and adds 1 health, while the stimulator adds 3.
  const Case cases[] = {
      {InventoryItemClass<TzII_MedKit_01>(), dtBurns, 0.5f, 0.48f, 1},
      {InventoryItemClass<TzII_MedKit_01>(), dtTiredness, 0.5f, 0.5f, 1},  // not its damage; heals always
      {InventoryItemClass<TzII_Bandage_01>(), dtBleeding, 0.5f, 0.45f, 1},
      {InventoryItemClass<TzII_Bandage_01>(), dtMechanical, 0.5f, 0.49f, 1},
      {InventoryItemClass<TzII_AntiChemical_01>(), dtChemical, 0.5f, 0.44f, 1},
      {InventoryItemClass<TzII_Antibiotics_01>(), dtBiological, 0.5f, 0.44f, 1},
      {InventoryItemClass<TzII_AntiRad_01>(), dtRadiactivity, 0.5f, 0.44f, 1},
      {InventoryItemClass<TzII_RegenGel_01>(), dtBurns, 0.5f, 0.44f, 1},
      {InventoryItemClass<TzII_Stimulator_01>(), dtTiredness, 0.5f, 0.44f, 3},
      {InventoryItemClass<TzII_Stimulator_01>(), dtTiredness, 0, 0, 3},  // heals always
      // Healed to 0 in the first step: the health reads the damage after that step.
      {InventoryItemClass<TzII_RegenGel_01>(), dtBurns, 0.0005f, 0, 0},
      {InventoryItemClass<TzII_AntiRad_01>(), dtBurns, 0.5f, 0.5f, 0},  // another damage: no health
      // Partly: 0.03 of burns last half a second of the gel.
      {InventoryItemClass<TzII_RegenGel_01>(), dtBurns, 0.03f, 0, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Class.Name()) + " damage " + std::to_string(c.Type));
    ItemWorld w;
    w.Hero->SetHealth(50);
    w.Hero->mDamages[c.Type] = c.Start;
    // Two units, so one stays in the main inventory while the other moves into the influence
    // inventory.
    TzInventoryItem* medicine = w.Hero->Main().Insert(c.Class, 2, -1);
    medicine->DoUseMode(uiUse);
    EXPECT_FLOAT_EQ(medicine->Count(), 1);
    ASSERT_EQ(w.Hero->Influence().ItemCount(), 1u);
    TzInventoryItem* acting = w.Hero->Influence().Item(0);
    EXPECT_FLOAT_EQ(acting->Status(), 10);
    // One hundred steps of 0.01 make one second of action.
    for (int i = 0; i < 100; ++i) w.Hero->Influence().AcceptInfluence(0.01f);
    EXPECT_NEAR(static_cast<double>(w.Hero->mDamages[c.Type]), c.After, 1e-4);
    // The tolerance of 0.011 leaves room for the sum of 100 small float steps.
    EXPECT_NEAR(static_cast<double>(w.Hero->Health()), 50 + c.HealthGain, 0.011);
    EXPECT_NEAR(acting->Status(), 9, 1e-4);
  }
}

TEST(ItemClasses, MedicinesMergeInTheInfluenceOnlyWithTheSameStatus) {
  ItemWorld w;
  TzInventoryItem* kits = w.Give<TzII_MedKit_01>(3);
  // Both units start at status 10, so they merge into a single influence stack of 2.
  kits->DoUseMode(uiUse);
  kits->DoUseMode(uiUse);
  ASSERT_EQ(w.Hero->Influence().ItemCount(), 1u);
  EXPECT_FLOAT_EQ(w.Hero->Influence().Item(0)->Count(), 2);
  // After 0.5 s the stack is at 9.5, so the third kit, at 10, forms a second stack.
  w.Hero->Influence().AcceptInfluence(0.5f);
  kits->DoUseMode(uiUse);  // while the first still acts: a second stack, both act
  ASSERT_EQ(w.Hero->Influence().ItemCount(), 2u);
  EXPECT_EQ(w.Hero->Main().ItemCount(), 0u);
  w.Hero->SetHealth(50);
  w.Hero->Influence().AcceptInfluence(0.1f);
  // Each stack adds 0.1 health in 0.1 s, 0.2 in all, so the stack of two adds no more than the
  // single one.
  EXPECT_NEAR(static_cast<double>(w.Hero->Health()), 50.2, 1e-4);
  // Run out: freed when the seconds reach 0, the older first.
  w.Hero->Influence().AcceptInfluence(9.4f);
  EXPECT_EQ(w.Hero->Influence().ItemCount(), 1u);
  w.Hero->Influence().AcceptInfluence(0.5f);
  EXPECT_EQ(w.Hero->Influence().ItemCount(), 0u);
}

TEST(ItemClasses, TheShadowEntityRunsItsInfluenceEveryFrame) {
  ItemWorld w;
  w.Give<TzII_Stimulator_01>(1)->DoUseMode(uiUse);
  w.Hero->SetHealth(50);
  // Ten frames raise health by 0.3 and take the status from 10 to 9.9, so each frame acts as 0.01
  // s at the stimulator's 3 health per second.
  w.Run(10);
  EXPECT_NEAR(static_cast<double>(w.Hero->Health()), 50.3, 1e-3);
  EXPECT_NEAR(w.Hero->Influence().Item(0)->Status(), 9.9f, 1e-4);
}
