// Inventories and the item base: adding, merging, splitting, dropping, using up, modes.
#include <cmath>
#include <limits>

#include "Items/zgItems_Equipment.h"
#include "Items/zgItems_Medicines.h"
#include "Items/zgItems_Misc.h"
#include "Items/zgItems_Weapons.h"
#include "ItemsFixtures.h"
#include "Objects/zgWorldObjects.h"

namespace {

// Destroyed entities are skipped, so only items that are still lying in the world are returned.
std::vector<TzInventoryEntity*> LyingItems(TzWorld& aWorld) {
  std::vector<TzInventoryEntity*> out;
  for (const auto& o : aWorld.Items())
    if (auto* e = dynamic_cast<TzInventoryEntity*>(o.get()); e && !e->Destroyed()) out.push_back(e);
  return out;
}

}  // namespace

TEST(Inventory, AddMergesByExactClassAndStatus) {
  ItemWorld w;
  TzInventory& inv = w.Hero->Main();
  // Give takes a count and a status, which makes two separate pistol stacks here, with statuses 3
  // and 8.
  TzInventoryItem* pistol3 = w.Give<TzII_Pistol_01>(1, 3);
  TzInventoryItem* pistol8 = w.Give<TzII_Pistol_01>(1, 8);
  // Any status: the first stack of the class, whatever its status.
  EXPECT_EQ(inv.Add(InventoryItemClass<TzII_Pistol_01>(), 1, -1), pistol3);
  EXPECT_FLOAT_EQ(pistol3->Count(), 2);
  // Status 8: only the stack holding exactly 8.
  EXPECT_EQ(inv.Add(InventoryItemClass<TzII_Pistol_01>(), 1, 8), pistol8);
  // No stack holds status 5, so a new stack is appended after the two existing ones, at index 2.
  TzInventoryItem* pistol5 = inv.Add(InventoryItemClass<TzII_Pistol_01>(), 1, 5);
  EXPECT_NE(pistol5, pistol3);
  EXPECT_NE(pistol5, pistol8);
  EXPECT_EQ(inv.IndexOf(pistol5), 2);
  // The exact class: another brick class is another stack.
  TzInventoryItem* brick1 = w.Give<TzII_Brick_01>(1);
  EXPECT_NE(inv.Add(InventoryItemClass<TzII_Brick_02>(), 1, -1), brick1);
  // Three pistol stacks and two brick stacks.
  EXPECT_EQ(inv.ItemCount(), 5u);
}

TEST(Inventory, InsertKeepsTheClassStatusWhenNegative) {
  ItemWorld w;
  // The medkit class status is 10; a negative status keeps it, while 0 is taken as given.
  EXPECT_FLOAT_EQ(w.Give<TzII_MedKit_01>(1, -1)->Status(), 10);
  EXPECT_FLOAT_EQ(w.Give<TzII_MedKit_01>(1, 0)->Status(), 0);
  EXPECT_FLOAT_EQ(w.Give<TzII_Pistol_01>(1, 7)->Status(), 7);
}

TEST(Inventory, NonFiniteCountOrStatusInsertsNothing) {
  ItemWorld w;
  LogCapture log;
  // A NaN count and an infinite status are each rejected and logged once, giving two log lines and
  // an empty inventory.
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(w.Give<TzII_Brick_01>(nan), nullptr);
  EXPECT_EQ(w.Hero->Main().Add(InventoryItemClass<TzII_Brick_01>(), 1, inf), nullptr);
  EXPECT_EQ(w.Hero->Main().ItemCount(), 0u);
  EXPECT_EQ(log.Count(u"TzII_Brick_01 not inserted"), 2);
}

TEST(Inventory, HaveObjectCountsSubclassesAndWeightSumsTheStacks) {
  ItemWorld w;
  w.Give<TzII_Brick_01>(2);
  w.Give<TzII_MedKit_01>(0.5f);
  TzInventory& inv = w.Hero->Main();
  // Through the base class, 2 bricks plus 0.5 of a medkit make 2.5, so asking for 2.6 fails.
  EXPECT_TRUE(inv.HaveObject(InventoryItemClass<TzInventoryItem>(), 2.5f));
  EXPECT_FALSE(inv.HaveObject(InventoryItemClass<TzInventoryItem>(), 2.6f));
  EXPECT_TRUE(inv.HaveObject(InventoryItemClass<TzII_Brick_01>(), 2));
  EXPECT_FALSE(inv.HaveObject(InventoryItemClass<TzII_Brick_02>(), 0.1f));
  // Weight sums count times unit weight: 2 x 2.2 + 0.5 x 0.5 = 4.65.
  EXPECT_NEAR(inv.Weight(), 2 * 2.2f + 0.5f * 0.5f, 1e-5);
}

TEST(Inventory, ClearMarksDeadAndTheItemsLeaveAtTheNextUpdate) {
  ItemWorld w;
  std::vector<TzInventoryItem*> destroyed;
  w.Hero->Main().mOnDestroyItem = [&](TzInventoryItem* aItem) { destroyed.push_back(aItem); };
  TzInventoryItem* a = w.Give<TzII_Brick_01>(1);
  TzInventoryItem* b = w.Give<TzII_Bone_01>(1);
  // Clear only marks the items dead; they stay in the list, and the destroy callback fires only
  // during the next update.
  w.Hero->Main().Clear();
  EXPECT_EQ(w.Hero->Main().ItemCount(), 2u);
  EXPECT_TRUE(a->Dead());
  EXPECT_TRUE(destroyed.empty());
  w.Run(1);
  EXPECT_EQ(w.Hero->Main().ItemCount(), 0u);
  EXPECT_EQ(destroyed.size(), 2u);
  EXPECT_NE(std::find(destroyed.begin(), destroyed.end(), b), destroyed.end());
}

TEST(Inventory, RemoveUseCountFreesAtOnceAndTellsTheOwner) {
  ItemWorld w;
  TzInventoryItem* seen = nullptr;
  w.Hero->Main().mOnDestroyItem = [&](TzInventoryItem* aItem) {
    seen = aItem;
    EXPECT_EQ(w.Hero->Main().IndexOf(aItem), 0);  // told before it leaves the list
  };
  TzInventoryItem* half = w.Give<TzII_Brick_01>(0.5f);
  TzWeakRef<TzInventoryItem> ref(half);
  // Using up the last 0.5 removes the stack at once, unlike Clear, and the callback still sees it
  // at index 0.
  half->RemoveUseCount();
  EXPECT_EQ(seen, half);
  EXPECT_FALSE(ref);
  EXPECT_EQ(w.Hero->Main().ItemCount(), 0u);
}

TEST(Inventory, SplitOffersTheModeAndAppendsOneUnit) {
  ItemWorld w;
  w.Give<TzII_Bone_01>(1);
  TzInventoryItem* three = w.Give<TzII_Brick_01>(3);
  // Splitting is offered for a stack of 3 but not for the single bone at index 0.
  EXPECT_TRUE(three->CanUseMode(uiSplitCount));
  EXPECT_FALSE(w.Hero->Main().Item(0)->CanUseMode(uiSplitCount));
  // One unit is taken off the stack and appended at the end, at index 2 after the bone and the
  // original bricks.
  three->DoUseMode(uiSplitCount);
  ASSERT_EQ(w.Hero->Main().ItemCount(), 3u);
  EXPECT_FLOAT_EQ(three->Count(), 2);
  EXPECT_FLOAT_EQ(w.Hero->Main().Item(2)->Count(), 1);
  EXPECT_TRUE(InventoryItemClass<TzII_Brick_01>().IsExactly(w.Hero->Main().Item(2)));
}

TEST(Inventory, DropPutsDownPiecesOfTheSplitSize) {
  struct Case {
    float Count;
    std::vector<float> Pieces;
  };
  // Each piece is one unit and any remainder becomes the last piece, so 2.5 goes down as 1, 1 and
  // 0.5.
  const Case cases[] = {
      {2.5f, {1, 1, 0.5f}},
      {5, {1, 1, 1, 1, 1}},
      {1000, {1000}},  // an edited save: more than 100 pieces go down as one
  };
  for (const Case& c : cases) {
    ItemWorld w;
    TzInventoryItem* stack = w.Give<TzII_Brick_01>(c.Count);
    // DoDrop empties the stack at once, without the hero's put-down animation that uiDrop waits
    // for.
    stack->DoDrop();
    EXPECT_EQ(w.Hero->Main().ItemCount(), 0u) << c.Count;
    std::vector<float> pieces;
    for (TzInventoryEntity* e : LyingItems(*w.World)) pieces.push_back(e->InventoryItem()->Count());
    // Sorted largest first so the comparison does not depend on the order of entities in the
    // world.
    std::sort(pieces.begin(), pieces.end(), std::greater<>());
    EXPECT_EQ(pieces, c.Pieces) << c.Count;
  }
}

TEST(Inventory, UsageModesOfferedAndIgnored) {
  ItemWorld w;
  TzInventoryItem* lighter = w.Give<TzII_Lighter_01>(1);
  // The lighter offers only the use mode.
  EXPECT_EQ(lighter->GetUsageModes(), UsageModeBit(uiUse));
  lighter->DoUseMode(uiThrow);  // not offered: nothing, and the scene hears nothing
  EXPECT_TRUE(w.Hero->mThrown.empty());
  EXPECT_TRUE(w.Scene.mInteractions.empty());
  lighter->DoUseMode(uiUse);  // offered, does nothing
  EXPECT_EQ(w.Hero->Main().ItemCount(), 1u);
  // Only the offered mode was reported to the scene.
  EXPECT_EQ(w.Scene.mInteractions.size(), 1u);
}

TEST(Inventory, TheSceneIsToldFirstWithCountAndStatusBeforeTheUse) {
  ItemWorld w;
  TzInventoryItem* kit = w.Give<TzII_MedKit_01>(2);
  // The scene records the count of 2 and status of 10 as they were before the use; afterwards the
  // count is 1.
  kit->DoUseMode(uiUse);
  ASSERT_EQ(w.Scene.mInteractions.size(), 1u);
  EXPECT_EQ(w.Scene.mInteractions[0].Mode, uiUse);
  EXPECT_EQ(w.Scene.mInteractions[0].ClassName, u"TzII_MedKit_01");
  EXPECT_FLOAT_EQ(w.Scene.mInteractions[0].Count, 2);
  EXPECT_FLOAT_EQ(w.Scene.mInteractions[0].State, 10);
  EXPECT_FLOAT_EQ(kit->Count(), 1);
}

TEST(Inventory, DropByACharacterWaitsForThePutDownFrame) {
  ItemWorld w;
  TzInventoryItem* stone = w.Give<TzII_Stone_01>(1);
  // Through uiDrop the hero starts a lay-out and stores a callback; the item stays in the
  // inventory until that callback runs.
  stone->DoUseMode(uiDrop);
  EXPECT_EQ(w.Hero->mLayOuts, 1);
  ASSERT_TRUE(w.Hero->mDoInAnimation);
  EXPECT_EQ(w.Hero->Main().ItemCount(), 1u);
  // Calling the stored callback stands in for the put-down frame of the animation.
  w.Hero->mDoInAnimation();
  EXPECT_EQ(w.Hero->Main().ItemCount(), 0u);
  EXPECT_EQ(LyingItems(*w.World).size(), 1u);
}

TEST(Inventory, AnItemUsedUpBeforeThePutDownFrameIsNotLaidOut) {
  ItemWorld w;
  TzInventoryItem* stone = w.Give<TzII_Stone_01>(1);
  stone->DoUseMode(uiDrop);
  // The only unit is used up before the callback, so the callback lays nothing out.
  stone->RemoveUseCount();
  w.Hero->mDoInAnimation();
  EXPECT_TRUE(LyingItems(*w.World).empty());
}

TEST(Inventory, WeightTexts) {
  ItemWorld w;
  struct Case {
    float Count;
    const char16_t* Text;
  };
  // One unit shows only the unit weight; other counts show count x unit = total, so 2.5 x 0.167 =
  // 0.4175 appears as 0.42 and the unit weight as 0.17, both rounded to two decimals.
  const Case cases[] = {
      {1, u"0.17 кг"},
      {2.5f, u"2.5 x 0.17 = 0.42 кг"},
  };
  for (const Case& c : cases) EXPECT_EQ(w.Give<TzII_Knife_01>(c.Count)->WeightToStr(), c.Text) << c.Count;
  // A rag of 0.2 kg, 2.5 of them.
  EXPECT_EQ(w.Give<TzII_Rag_01>(2.5f)->WeightToStr(), u"2.5 x 0.2 = 0.5 кг");
  // A whole count prints the unit weight without trailing zeros.
  EXPECT_EQ(w.Give<TzII_Brick_01>(1)->WeightToStr(), u"2.2 кг");
}
