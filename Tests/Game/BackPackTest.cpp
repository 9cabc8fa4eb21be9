// The hero's slots on the UI harness: what the grid, pockets and ground slots show, clicks,
// the usage menu and drags between slots.
#include <cstdlib>
#include <ctime>

#include "Items/zgBackPack.h"
#include "Items/zgHeroItems.h"
#include "Items/zgItems_Medicines.h"
#include "Items/zgItems_Misc.h"
#include "Items/zgItems_Weapons.h"
#include "ItemsFixtures.h"
#include "Objects/zgWorldObjects.h"
#include "Platform/zpTime.h"
#include "Theme/zgTheme.h"
#include "UI/UIHarness.h"
#include "UI/zUI_Controls.h"

namespace {

// Builds a world with floor and walls, a hero holding the hero item set, and a backpack bound to
// the scene, with pocket slots on a status panel and the backpack window at fixed bounds, so every
// slot the tests click or drag to sits at a known screen rectangle.
class BackPackTest : public uitest::UIHarness {
 protected:
  void SetUp() override {
    // The harness comes first: mApp, which the backpack's callback returns, and Main(), the
    // panel's parent, both come from it.
    UIHarness::SetUp();
    InstallGameItems();
    fWorld = std::make_unique<TzWorld>(&fScene);
    (new TzWalls(fWorld.get()))->AddDefaultFloorAndWalls(10, 0);
    fHero = new TzHero(fWorld.get());
    InstallHeroItems(*fHero);
    fHero->SetPosition({0, 4.2f});
    fHero->Update(0);
    fScene.mHero = fHero;
    // The lambda reads mApp at each call rather than copying the pointer here, so the backpack
    // always reaches the harness's current application.
    fBackPack = std::make_unique<TzBackPack>(fScene, [this] { return mApp.get(); });
    fPanel = TzUI_Object::Create<TzUI_Window_StatusPanel>(UIHarness::Main());
    fPanel->SetBounds(400, 10, 403, 152);
    // Pocket slots live on fPanel, not in the backpack window; DragsBetweenSlots checks that a
    // dragged pocket slot is put back under this panel.
    fBackPack->CreatePocketSlots(fPanel);
    fBackPack->CreateBackPack();
    fBackPack->Window()->SetBounds(300, 150, 500, 623);
  }
  void TearDown() override {
    // The backpack goes before the world it reads through fScene, and both go before the harness
    // tears down the UI their windows live in.
    fBackPack.reset();
    fWorld.reset();
    UIHarness::TearDown();
  }
  // Dereferenced without a check, so it relies on the main inventory that SetUp gave the hero.
  TzInventory& Inv() const { return *MainInventory(fHero); }
  template <class T>
  TzInventoryItem* Give(float aCount, float aStatus = -1) {
    // With the default status of -1 a slot shows no status label, while 0 or 8 show as numbers
    // (see CountAndStatusLabels).
    return Inv().Insert(InventoryItemClass<T>(), aCount, aStatus);
  }
  // The items the grid shows, row by row, up to the first empty slot.
  std::vector<TzInventoryItem*> Grid() const {
    // Scans the 5 by 4 grid with one-based columns and rows, skipping empty slots, so it returns
    // at most 20 items.
    std::vector<TzInventoryItem*> shown;
    for (int r = 1; r <= 4; ++r)
      for (int c = 1; c <= 5; ++c)
        if (TzInventoryItem* item = fBackPack->BackPackSlot(c, r)->InventoryItem()) shown.push_back(item);
    return shown;
  }

  // Declared before fWorld, so it is destroyed after it; the world keeps its address from SetUp.
  ItemTestScene fScene;
  std::unique_ptr<TzWorld> fWorld;
  TzHero* fHero = nullptr;
  TzUI_Object* fPanel = nullptr;
  std::unique_ptr<TzBackPack> fBackPack;
};

}  // namespace

TEST_F(BackPackTest, AGroundSlotClickedTwiceAddsTheItemOnce) {
  // The stack of two becomes a world entity beside the hero; one world update and a refresh put it
  // in ground slot (1,1), whose index is -1 because it belongs to no inventory.
  Give<TzII_Brick_01>(2)->CreateEntity(false);
  fWorld->Update(0.01f);
  fBackPack->UpdateUI_Slots();
  TzHeroSlot* ground = fBackPack->ExternalSlot(1, 1);
  ASSERT_TRUE(ground->InventoryItem());
  EXPECT_EQ(ground->InventoryIndex(), -1);
  ground->Click();
  ASSERT_EQ(Inv().ItemCount(), 1u);
  EXPECT_FLOAT_EQ(Inv().Item(0)->Count(), 2);
  EXPECT_FALSE(ground->InventoryItem());  // emptied and refreshed at once
  // The slot is already empty, so the second click adds nothing and the count stays 2 rather than
  // 4.
  ground->Click();
  EXPECT_EQ(Inv().ItemCount(), 1u);
  EXPECT_FLOAT_EQ(Inv().Item(0)->Count(), 2);
}

TEST_F(BackPackTest, FiltersAndPocketsShapeTheGrid) {
  TzInventoryItem* pistol = Give<TzII_Pistol_01>(1);
  TzInventoryItem* knife = Give<TzII_Knife_01>(1);
  TzInventoryItem* brick = Give<TzII_Brick_01>(1);
  TzInventoryItem* kit = Give<TzII_MedKit_01>(1);
  fHero->PutIntoPockets(pistol);
  // The grid keeps insertion order and leaves out the pocketed pistol, while pocket slot 1 still
  // reports the pistol's inventory index 0.
  fBackPack->UpdateUI_Slots();
  EXPECT_EQ(Grid(), (std::vector<TzInventoryItem*>{knife, brick, kit}));  // no filter: all but the pocketed
  EXPECT_EQ(fBackPack->PocketSlot(1)->InventoryItem(), pistol);
  EXPECT_EQ(fBackPack->PocketSlot(1)->InventoryIndex(), 0);
  fBackPack->Filter(ikWeapons)->Click();
  EXPECT_TRUE(fBackPack->Filter(ikWeapons)->Down());
  EXPECT_EQ(Grid(), (std::vector<TzInventoryItem*>{knife}));
  EXPECT_EQ(fBackPack->PocketSlot(1)->InventoryIndex(), 0);
  // Filters add up: weapons and medicines together show the knife and the kit; turning both off
  // again brings back all three.
  fBackPack->Filter(ikMedicines)->Click();
  EXPECT_EQ(Grid(), (std::vector<TzInventoryItem*>{knife, kit}));
  fBackPack->Filter(ikWeapons)->Click();
  fBackPack->Filter(ikMedicines)->Click();
  EXPECT_EQ(Grid().size(), 3u);
  EXPECT_EQ(fBackPack->WeightLabel()->Text(), u"3.68 kg");
}

TEST_F(BackPackTest, APocketItemBeyondTheTwentiethShownOneKnowsItsIndex) {
  // Each brick gets a different status, 0 to 21, so the 22 stay separate items; the knife inserted
  // after them gets index 22.
  for (int i = 0; i < 22; ++i) Give<TzII_Brick_01>(1, static_cast<float>(i));
  TzInventoryItem* pocketed = Give<TzII_Knife_01>(1);
  fHero->PutIntoPockets(pocketed);
  fBackPack->UpdateUI_Slots();
  const auto shown = Grid();
  ASSERT_EQ(shown.size(), 20u);
  EXPECT_EQ(shown.back(), Inv().Item(19));
  EXPECT_EQ(fBackPack->BackPackSlot(5, 4)->InventoryIndex(), 19);
  // The pocketed knife lies past the 20 items the grid can show, yet its pocket slot still reports
  // index 22.
  EXPECT_EQ(fBackPack->PocketSlot(1)->InventoryIndex(), 22);
}

TEST_F(BackPackTest, CountAndStatusLabels) {
  Give<TzII_Brick_01>(1);
  Give<TzII_Rag_01>(2.5f);
  Give<TzII_Pistol_01>(1, 0);
  Give<TzII_Pistol_01>(1, 8);
  fBackPack->UpdateUI_Slots();
  struct Case {
    int Column;
    const char16_t* Count;
    const char16_t* Status;
  };
  // Column 1 (count 1) and column 2 (count 2.5) show counts only when they are not whole ones; the
  // pistols with status 0 and 8 show their status.
  const Case cases[] = {{1, u"", u""}, {2, u"2.5", u""}, {3, u"", u"0"}, {4, u"", u"8"}};
  for (const Case& c : cases) {
    TzHeroSlot* slot = fBackPack->BackPackSlot(c.Column, 1);
    EXPECT_EQ(slot->CountLabel()->Text(), c.Count) << c.Column;
    EXPECT_EQ(slot->StatusLabel()->Text(), c.Status) << c.Column;
  }
  EXPECT_EQ(fBackPack->BackPackSlot(3, 1)->StatusLabel()->Color().G, 0.5f);  // an empty pistol reads red
  EXPECT_EQ(fBackPack->BackPackSlot(4, 1)->StatusLabel()->Color().G, 0.8f);
  EXPECT_EQ(fBackPack->BackPackSlot(1, 1)->Hint(),
            u"#Кирпич\r\nВес: 2.2 кг\r\nВидимо, часть какого-то здания,\r\nтаких сейчас много кругом.\r\n"
            u"Им можно неплохо кому-то заехать.");
  // Column 5 holds no item, so its slot is disabled.
  EXPECT_FALSE(fBackPack->BackPackSlot(5, 1)->Enabled());
}

TEST_F(BackPackTest, TheUsageMenuOfAStackOfThree) {
  Give<TzII_Brick_01>(3);
  fBackPack->UpdateUI_Slots();
  TzHeroSlot* slot = fBackPack->BackPackSlot(1, 1);
  TzUI_Modality* before = Current();
  // The popup opens a new modality above the current one; the menu is then looked up among that
  // modality's objects.
  slot->OnPopup()(slot, {10, 10});
  ASSERT_NE(Current(), before);
  TzUI_PopupMenu* menu = nullptr;
  for (const auto& o : Current()->Objects())
    if (auto* m = dynamic_cast<TzUI_PopupMenu*>(o.get())) menu = m;
  ASSERT_TRUE(menu);
  std::vector<TzString> captions;
  TzUI_PopupMenuItem* split = nullptr;
  for (const auto& o : menu->Objects())
    if (auto* item = dynamic_cast<TzUI_PopupMenuItem*>(o.get())) {
      captions.push_back(item->CaptionText());
      if (item->CaptionText() == u"Разделить") split = item;
    }
  EXPECT_EQ(captions, (std::vector<TzString>{u"Бросить", u"Разделить", u"Выложить"}));
  ASSERT_TRUE(split);
  // Splitting a stack of three leaves two items, the first holding 2, and the grid shows both at
  // once without a refresh call.
  split->Click();
  ASSERT_EQ(Inv().ItemCount(), 2u);
  EXPECT_FLOAT_EQ(Inv().Item(0)->Count(), 2);
  EXPECT_EQ(Grid().size(), 2u);  // refreshed
}

TEST_F(BackPackTest, DragsBetweenSlots) {
  TzInventoryItem* a = Give<TzII_Knife_01>(1);
  TzInventoryItem* b = Give<TzII_Brick_01>(1);
  TzInventoryItem* c = Give<TzII_Bone_01>(1);
  fBackPack->Toggle();  // shown, and refreshed
  EXPECT_TRUE(fBackPack->Visible());
  // Press at the slot centre, a 5 px move to start the drag, a move to the target centre, then
  // release and one step.
  auto drag = [&](TzHeroSlot* aFrom, TzHeroSlot* aTo) {
    const TzRect4f f = aFrom->GetWindowRect(), t = aTo->GetWindowRect();
    const int fx = static_cast<int>((f.Left + f.Right) / 2), fy = static_cast<int>((f.Top + f.Bottom) / 2);
    const int tx = static_cast<int>((t.Left + t.Right) / 2), ty = static_cast<int>((t.Top + t.Bottom) / 2);
    Move(fx, fy);
    Down(fx, fy);
    Move(fx + 5, fy + 5);
    Move(tx, ty);
    Up(tx, ty);
    Step(0);
  };
  // Onto an occupied backpack slot: the two exchange.
  drag(fBackPack->BackPackSlot(1, 1), fBackPack->BackPackSlot(3, 1));
  EXPECT_EQ(Inv().Item(0), c);
  EXPECT_EQ(Inv().Item(2), a);
  // Onto an empty backpack slot: to the end.
  drag(fBackPack->BackPackSlot(1, 1), fBackPack->BackPackSlot(5, 2));
  EXPECT_EQ(Inv().Item(2), c);
  // Into pocket 3, then pocket 3 onto pocket 1 (empty): moved.
  drag(fBackPack->BackPackSlot(1, 1), fBackPack->PocketSlot(3));
  EXPECT_EQ(fHero->Pocket(2), b);
  drag(fBackPack->PocketSlot(3), fBackPack->PocketSlot(1));
  EXPECT_EQ(fHero->Pocket(0), b);
  EXPECT_EQ(fHero->Pocket(2), nullptr);
  // The dragged slot went back home.
  EXPECT_EQ(fBackPack->PocketSlot(3)->Parent(), fPanel);
  // On the window's background nothing happens.
  const size_t count = Inv().ItemCount();
  const TzRect4f w = fBackPack->Window()->GetWindowRect();
  TzHeroSlot* first = fBackPack->BackPackSlot(1, 1);
  const TzRect4f f = first->GetWindowRect();
  // The press is 25 px inside the first slot and the release is near the window's bottom-left
  // corner, on no slot.
  Move(static_cast<int>(f.Left + 25), static_cast<int>(f.Top + 25));
  Down(static_cast<int>(f.Left + 25), static_cast<int>(f.Top + 25));
  Move(static_cast<int>(w.Left + 5), static_cast<int>(w.Bottom - 5));
  Up(static_cast<int>(w.Left + 5), static_cast<int>(w.Bottom - 5));
  EXPECT_EQ(Inv().ItemCount(), count);
}

TEST_F(BackPackTest, TheClockShowsTheWallClocksHoursAndMinutesAtEachRefresh) {
  const char* oldZone = std::getenv("TZ");
  const std::string keptZone = oldZone ? oldZone : "";
  // With TZ set to UTC the label's local time equals the fixed UTC source, whatever zone the
  // machine uses.
  setenv("TZ", "UTC", 1);
  tzset();
  int64_t now = 1767268800 + 9 * 3600 + 5 * 60;  // 1 January 2026, 21:05 UTC
  zpSetUnixTimeSource([&now] { return now; });
  fBackPack->UpdateUI_Slots();
  TzUI_Label* clock = fBackPack->TimeLabel();
  EXPECT_EQ(clock->Text(), u"21:05");
  // Adding 3 h 59 s takes 21:05 past midnight to 00:05:59; the label drops the seconds.
  now += 3 * 3600 + 59;  // past midnight, the seconds not shown
  EXPECT_EQ(clock->Text(), u"21:05") << "the clock moves only when the slots refresh";
  fBackPack->UpdateUI_Slots();
  EXPECT_EQ(clock->Text(), u"00:05");
  EXPECT_EQ(clock->Left(), 85);
  EXPECT_EQ(clock->Top(), 555);
  EXPECT_EQ(clock->Width(), 140);
  EXPECT_EQ(clock->Height(), 40);
  // The time source refers to the local now, so it is cleared before the test returns; TZ is then
  // put back, or removed if it was unset.
  zpSetUnixTimeSource({});
  if (oldZone)
    setenv("TZ", keptZone.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}
