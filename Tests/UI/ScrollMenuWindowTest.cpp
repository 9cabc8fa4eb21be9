// Windows, scroll and track bars, popup menus and the message and query windows, driven through
// the harness's scripted events.
#include <cmath>
#include <limits>

#include "UI/zUI_SkinControls.h"
#include "UIHarness.h"

namespace uitest {
namespace {

// Key codes sent by the harness's key events.
constexpr uint16_t kEnter = 13, kSpace = 32, kEscape = 27, kTab = 9, kLeft = 37, kUp = 38, kRight = 39, kDown = 40;

// Fixture for the composite controls; fChanges counts the OnChange calls of each track bar made by
// TrackBar.
class Composite : public UIHarness {
 protected:
  // A track bar at (100, 100), 200 x 20, tracker 10 wide; every OnChange is counted.
  TzUI_HTrackBar* TrackBar() {
    // The tracker's 10 of 200 pixels leave 190 pixels of travel, which the tests below map onto
    // the position range.
    auto* bar = TzUI_Object::Create<TzUI_HTrackBar>(Main());
    bar->SetBounds(100, 100, 200, 20);
    bar->Tracker()->SetBounds(0, 0, 10, 20);
    bar->SetOnChange([this](void*) { ++fChanges; });
    return bar;
  }
  int fChanges = 0;
};

// Over 190 pixels of travel, on the range these numbers show as 0..100, left 95 reads 95 / 190 *
// 100 = 50 and left 96 reads 50.53, rounded to 51. SetPosition(150) is clamped to 100, puts the
// tracker at 190 without changing its width and reports one change.
TEST_F(Composite, TrackerPlaceGivesThePositionRoundedToTheGrid) {
  TzUI_HTrackBar* bar = TrackBar();
  bar->Tracker()->SetLeft(95);
  EXPECT_FLOAT_EQ(bar->GetPosition(), 50);
  bar->Tracker()->SetLeft(96);  // 50.53
  EXPECT_FLOAT_EQ(bar->GetPosition(), 51);
  EXPECT_EQ(bar->IntPosition(), 51);
  fChanges = 0;
  bar->SetPosition(150);
  EXPECT_FLOAT_EQ(bar->Tracker()->Left(), 190);
  EXPECT_FLOAT_EQ(bar->Tracker()->Width(), 10);
  EXPECT_FLOAT_EQ(bar->GetPosition(), 100);
  EXPECT_EQ(fChanges, 1);
}

TEST_F(Composite, SnapGoesToTheNearestMultipleHalvesAwayFromZero) {
  TzUI_HTrackBar* bar = TrackBar();
  struct Case {
    float step, value, expected;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Case& c : {Case{5, 12.5f, 15}, Case{5, 12.4f, 10}, Case{5, -12.5f, -15}, Case{1, 0.49f, 0},
                        Case{0, 12.3f, 12.3f}, Case{-5, 12.3f, 12.3f}, Case{nan, 12.3f, 12.3f}}) {
    bar->mSnapPositionGridStep = c.step;
    EXPECT_FLOAT_EQ(bar->Snap(c.value), c.expected) << c.step << " " << c.value;
  }
  // A range from -50 to 50 with the tracker at 12.5 % of its travel reports -37.5 -> -40.
  bar->mPosMin = -50;
  bar->mPosMax = 50;
  bar->mSnapPositionGridStep = 5;
  bar->Tracker()->SetLeft(190 * 0.125f);
  EXPECT_FLOAT_EQ(bar->GetPosition(), -40);
}

// Each case starts from the middle so the tracker has to move. Values below the range and minus
// infinity put it at 0, values above and infinity at 190, and NaN at 0.
TEST_F(Composite, OutOfRangeAndBrokenPositionsPutTheTrackerAtAnEnd) {
  TzUI_HTrackBar* bar = TrackBar();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float value, left;
  };
  for (const Case& c : {Case{-20, 0}, Case{1e30f, 190}, Case{inf, 190}, Case{-inf, 0},
                        Case{std::numeric_limits<float>::quiet_NaN(), 0}}) {
    bar->SetPosition(50);
    bar->SetPosition(c.value);
    EXPECT_FLOAT_EQ(bar->Tracker()->Left(), c.left) << c.value;
  }
  // With min equal to max, SetPosition(50) leaves the tracker at 0 and the position reads 7. A
  // tracker as wide as the bar leaves no travel, and the position reads 0.
  bar->mPosMax = bar->mPosMin = 7;  // empty range: the start, reported as min snapped
  bar->SetPosition(50);
  EXPECT_FLOAT_EQ(bar->Tracker()->Left(), 0);
  EXPECT_FLOAT_EQ(bar->GetPosition(), 7);
  bar->Tracker()->SetBounds(0, 0, 200, 20);  // no travel left
  EXPECT_FLOAT_EQ(bar->GetPosition(), 0);
}

// The press is at x = 102 plus the up button's width, just past the up button and left of the
// tracker. A scroll bar held 0.35 s ends at 20, a track bar at 47, and a 0.08 s press leaves 50.
// The 0.3 s after the release shows that no step follows it.
TEST_F(Composite, HeldPressBesideTheTrackerStepsByTheLargeChange) {
  struct Case {
    bool trackBar;
    float hold;
    float expected;
  };
  for (const Case& c : {Case{false, 0.35f, 20}, Case{true, 0.35f, 47}, Case{false, 0.08f, 50}}) {
    TzUI_HScrollBar* bar = nullptr;
    if (c.trackBar) {
      bar = TrackBar();
    } else {
      bar = TzUI_Object::Create<TzUI_HScrollBar>(Main());
      bar->SetBounds(100, 100, 240, 20);
      bar->ButtonUp()->SetBounds(0, 0, 20, 20);
      bar->ButtonDown()->SetBounds(220, 0, 20, 20);
      bar->Tracker()->SetBounds(0, 0, 10, 20);
    }
    bar->SetPosition(50);
    Move(102 + static_cast<int>(bar->ButtonUp()->Width()), 110);
    Down(102 + static_cast<int>(bar->ButtonUp()->Width()), 110);
    Run(c.hold);
    Up(102 + static_cast<int>(bar->ButtonUp()->Width()), 110);
    Run(0.3f);
    EXPECT_FLOAT_EQ(bar->GetPosition(), c.expected) << c.trackBar << " " << c.hold;
    // The bar is freed and the update destroys it, so the next case's bar is the only one under
    // the mouse.
    bar->Free();
    Step(0);
  }
}

// The scroll bar is 240 wide, with 20-pixel buttons at both ends and a 10-pixel tracker.
TEST_F(Composite, ButtonsStepByTheSmallChangeAndTheTrackerItselfIgnoresClicks) {
  auto* bar = TzUI_Object::Create<TzUI_HScrollBar>(Main());
  bar->SetBounds(100, 100, 240, 20);
  bar->ButtonUp()->SetBounds(0, 0, 20, 20);
  bar->ButtonDown()->SetBounds(220, 0, 20, 20);
  bar->Tracker()->SetBounds(0, 0, 10, 20);
  bar->SetPosition(50);
  const float left = bar->Tracker()->Left();
  // A click on the tracker leaves the position at 50. Holding the up button 0.15 s lowers it by 5,
  // and the same hold at x 330, inside the down button, raises it back to 50.
  Click(static_cast<int>(100 + left + 5), 110);  // on the tracker
  Run(0.3f);
  EXPECT_FLOAT_EQ(bar->GetPosition(), 50);
  Move(110, 110);
  Down(110, 110);  // the up button, held past its first repeat
  Run(0.15f);
  Up(110, 110);
  EXPECT_FLOAT_EQ(bar->GetPosition(), 45);
  Move(330, 110);
  Down(330, 110);
  Run(0.15f);
  Up(330, 110);
  EXPECT_FLOAT_EQ(bar->GetPosition(), 50);
}

// Grabbed at its middle, the tracker reports once per move. It stops at 0 when the mouse goes far
// left and at the bar's right edge when it goes far right, and it reports once more at the
// release.
TEST_F(Composite, DraggingStopsFlushAtEachEndAndReportsEveryMove) {
  TzUI_HTrackBar* bar = TrackBar();
  bar->SetPosition(50);  // tracker 195 .. 205 in the window
  fChanges = 0;
  Move(200, 110);
  Down(200, 110);
  Move(150, 110);
  Move(-500, 110);
  EXPECT_FLOAT_EQ(bar->Tracker()->Left(), 0);
  EXPECT_EQ(fChanges, 2);
  Move(900, 110);
  EXPECT_FLOAT_EQ(bar->Tracker()->Right(), 200);
  EXPECT_FLOAT_EQ(bar->Tracker()->Width(), 10);
  EXPECT_FLOAT_EQ(bar->GetPosition(), 100);
  EXPECT_EQ(fChanges, 3);
  Up(900, 110);
  EXPECT_EQ(fChanges, 4);  // once more when the drag ends
}

// Each step reports before the tracker moves; the report at the drag's end reads where it came
// to rest, so a label that shows the value ends right after a quick flick.
TEST_F(Composite, TheLastReportOfADragReadsTheFinalPosition) {
  // 60 pixels of drag move the tracker from 95 to 155, and 155 / 190 * 100 = 81.6 is snapped to
  // 82.
  TzUI_HTrackBar* bar = TrackBar();
  bar->SetPosition(50);
  std::vector<float> reported;
  // This handler replaces the counting one and records the position read during each report.
  bar->SetOnChange([&](void*) { reported.push_back(bar->GetPosition()); });
  Move(200, 110);
  Down(200, 110);
  Move(240, 110);
  Move(260, 110);
  ASSERT_FALSE(reported.empty());
  EXPECT_NE(reported.back(), bar->GetPosition()) << "a step reports before its move";
  Up(260, 110);
  EXPECT_FLOAT_EQ(bar->GetPosition(), 82);
  EXPECT_FLOAT_EQ(reported.back(), bar->GetPosition());
}

// Focusing the front window's button makes that window active. The press at (150, 165) lands on
// the back window's button at 110..210, 150..180: the button takes the focus, its window moves to
// the end of Main's list and becomes active, and the front window returns to normal.
TEST_F(Composite, ButtonTakingTheFocusBringsItsWindowToTheFrontActive) {
  auto* back = TzUI_Object::Create<TzUI_CustomWindow>(Main());
  back->SetBounds(100, 100, 300, 200);
  auto* button = TzUI_Object::Create<TzUI_Button>(back);
  button->SetBounds(10, 50, 100, 30);
  auto* front = TzUI_Object::Create<TzUI_CustomWindow>(Main());
  front->SetBounds(500, 100, 200, 200);
  auto* frontButton = TzUI_Object::Create<TzUI_Button>(front);
  frontButton->SetBounds(10, 50, 100, 30);
  frontButton->SetFocus();
  EXPECT_EQ(front->CurrentState(), front->ActiveState());
  EXPECT_FALSE(back->HasFlag(ofTabStop));
  EXPECT_TRUE(back->HasFlag(ofCanDrag));
  ASSERT_EQ(Main()->Objects().back().get(), front);
  Down(150, 165);
  Up(150, 165);
  EXPECT_EQ(Focused(), button);
  EXPECT_EQ(Main()->Objects().back().get(), back);
  EXPECT_EQ(back->CurrentState(), back->ActiveState());
  EXPECT_EQ(front->CurrentState(), front->NormalState());
}

TEST_F(Composite, CaptionSizeRoundsHalvesToEven) {
  auto* window = TzUI_Object::Create<TzUI_CustomWindow>(Main());
  struct Case {
    float size;
    int height;
  };
  for (const Case& c : {Case{12.5f, 12}, Case{13.5f, 14}, Case{12.6f, 13}, Case{0.5f, 0}}) {
    window->ApplyFontSettings({1, 1, 1, 1}, 0, c.size);
    EXPECT_EQ(window->Caption()->Font().Height(), c.height) << c.size;
  }
  // The last case left the height at 0, so a size of 0, which keeps the height, reads 0 again.
  window->ApplyFontSettings({1, 1, 1, 1}, 0, 0);  // 0 keeps the height
  EXPECT_EQ(window->Caption()->Font().Height(), 0);
}

// ---- Menus ----------------------------------------------------------------------------------

class Menus : public Composite {
 protected:
  // Opens a modality with its first flag set and puts a popup menu named Root on it, tracked so
  // the tests can ask whether it is alive.
  TzUI_PopupMenu* OpenMenu() {
    fModality = mApp->OpenModality(true, false);
    auto* menu = TzUI_Object::Create<TzUI_PopupMenu>(fModality);
    menu->SetName(u"Root");
    Track(menu);
    return menu;
  }
  TzUI_Modality* fModality = nullptr;
};

// The 10 x 10 anchor has its bottom right at (px, py), the point the menu pops from. For the 120 x
// 60 menu, up places it 60 higher and left places it 120 further left; down and right start at the
// point. At x 750 a menu opening right would pass the 800-pixel edge and ends at 630; at y 580 one
// opening down ends at 520.
TEST_F(Menus, PopupPlacesByDirectionAndKeepsInside) {
  TzUI_PopupMenu* menu = OpenMenu();
  menu->SetBounds(0, 0, 120, 60);
  struct Case {
    TzUI_PopupDirection direction;
    float px, py, left, top;
  };
  for (const Case& c : {Case{pdUpLeft, 300, 200, 180, 140}, Case{pdDownRight, 300, 200, 300, 200},
                        Case{pdDownLeft, 300, 200, 180, 200}, Case{pdUpRight, 300, 200, 300, 140},
                        Case{pdDownRight, 750, 200, 630, 200}, Case{pdDownRight, 300, 580, 300, 520}}) {
    auto* anchor = Probe(Main(), u"Anchor", c.px - 10, c.py - 10, 10, 10);
    menu->SetupPopup(anchor, cpBottomRight, c.direction);
    menu->Popup();
    EXPECT_FLOAT_EQ(menu->Left(), c.left) << int(c.direction) << " " << c.px;
    EXPECT_FLOAT_EQ(menu->Top(), c.top) << int(c.direction) << " " << c.py;
    EXPECT_FLOAT_EQ(menu->Width(), 120);
    anchor->Free();
  }
  // Popping at the mouse (50, 80) places the menu at (40, 70).
  Move(50, 80);
  menu->PopupAtMouse();
  EXPECT_FLOAT_EQ(menu->Left(), 40);
  EXPECT_FLOAT_EQ(menu->Top(), 70);
}

// Items stack at 20 pixels each and the delimiter takes 10, so the fourth row starts at 50 and the
// menu is 70 tall. The width is the widest caption plus 20.
TEST_F(Menus, ItemsAndDelimitersStackAndGrowTheMenu) {
  TzUI_PopupMenu* menu = OpenMenu();
  auto* a = menu->AddItem(u"One", TzString(), {}, {});
  menu->AddItem(u"A much longer caption", TzString(), {}, {});
  menu->AddDelimiter();
  auto* c = menu->AddItem(u"Three", u"icon.png", {}, [](void*) {});
  EXPECT_FLOAT_EQ(menu->Height(), 70);
  EXPECT_FLOAT_EQ(c->Top(), 50);
  float widest = 0;
  for (const auto& child : menu->Objects())
    if (auto* item = dynamic_cast<TzUI_PopupMenuItem*>(child.get()))
      widest = std::max(widest, item->Caption()->GetTextSize().X);
  EXPECT_FLOAT_EQ(menu->Width(), widest + 20);
  // Only an item given the fourth handler, the one that opens a submenu, gets the sub-items mark.
  // Its image sits 4 pixels in and is 16 wide.
  EXPECT_EQ(a->SubItemsMark(), nullptr);
  EXPECT_NE(c->SubItemsMark(), nullptr);
  EXPECT_FLOAT_EQ(c->Image()->Left(), 4);
  EXPECT_FLOAT_EQ(c->Image()->Width(), 16);
  // A menu already wider keeps its width.
  TzUI_PopupMenu* wide = TzUI_Object::Create<TzUI_PopupMenu>(fModality);
  wide->SetWidth(500);
  wide->AddItem(u"x", TzString(), {}, {});
  EXPECT_FLOAT_EQ(wide->Width(), 500);
}

// Three radio items share group 1 with the first checked, and another item is checked in group 2.
TEST_F(Menus, RadioItemsOfAGroupAndCheckItems) {
  TzUI_PopupMenu* menu = OpenMenu();
  int clicks[3] = {0, 0, 0};
  TzUI_PopupMenuItem* items[3];
  for (int i = 0; i < 3; ++i) {
    items[i] = menu->AddItem(u"Radio", TzString(), [&clicks, i](void*) { ++clicks[i]; }, {});
    items[i]->RadioItem(i == 0, 1);
  }
  auto* other = menu->AddItem(u"Other group", TzString(), {}, {});
  other->RadioItem(true, 2);
  // Clicking the checked radio item neither calls its handler nor changes it. Clicking the third
  // item calls its handler, moves the check to it and leaves group 2 alone.
  items[0]->Click();  // already checked: nothing at all
  EXPECT_EQ(clicks[0], 0);
  EXPECT_TRUE(items[0]->Down());
  items[2]->Click();
  EXPECT_EQ(clicks[2], 1);
  EXPECT_FALSE(items[0]->Down());
  EXPECT_TRUE(items[2]->Down());
  EXPECT_TRUE(other->Down());
  // A check item toggles on each click.
  auto* check = menu->AddItem(u"Check", TzString(), {}, {});
  check->CheckItem(false);
  check->Click();
  EXPECT_TRUE(check->Down());
  check->Click();
  EXPECT_FALSE(check->Down());
  Step(0);
  EXPECT_TRUE(IsAlive(u"Root"));  // check and radio items leave the menu open
}

// The fourth handler builds the submenu and pops it up from the item that sent it, so the submenu
// exists once More is focused.
TEST_F(Menus, ArrowsWalkWithoutWrapAndLeftReturnsFromTheSubmenu) {
  TzUI_PopupMenu* menu = OpenMenu();
  TzUI_PopupMenu* sub = nullptr;
  auto* first = menu->AddItem(u"First", TzString(), {}, {});
  menu->AddDelimiter();
  auto* opener = menu->AddItem(u"More", TzString(), {}, [&](void* aSender) {
    sub = TzUI_Object::Create<TzUI_PopupMenu>(fModality);
    sub->SetName(u"Sub");
    Track(sub);
    sub->SetupPopup(static_cast<TzUI_Object*>(aSender), cpTopRight, pdDownRight);
    sub->AddItem(u"Inner", TzString(), {}, {});
    sub->Popup();
  });
  menu->PopupAtPoint({100, 100});
  first->SetFocus();
  first->DoMouseEnter();
  // Up on the first item and Down on the last item are taken but do not wrap.
  EXPECT_TRUE(Key(kUp));  // first item: no wrap, taken
  EXPECT_EQ(Focused(), first);
  EXPECT_TRUE(Key(kDown));  // skips the delimiter
  EXPECT_EQ(Focused(), opener);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(menu->SubMenu(), sub);
  EXPECT_EQ(sub->ParentMenu(), menu);
  EXPECT_TRUE(Key(kDown));  // last item
  EXPECT_EQ(Focused(), opener);
  // Right enters the submenu and selects its only item. Left returns the focus to More and clears
  // the submenu's selection while keeping the submenu open.
  EXPECT_TRUE(Key(kRight));
  auto* inner = dynamic_cast<TzUI_PopupMenuItem*>(sub->Objects().front().get());
  EXPECT_EQ(Focused(), inner);
  EXPECT_EQ(sub->SelectedItem(), inner);
  EXPECT_TRUE(Key(kLeft));
  EXPECT_EQ(Focused(), opener);
  EXPECT_EQ(sub->SelectedItem(), nullptr);
  Step(0);
  EXPECT_TRUE(IsAlive(u"Sub"));  // left keeps the submenu open
  EXPECT_EQ(menu->SubMenu(), sub);
  // Hovering another item closes the submenu.
  first->DoMouseEnter();
  Step(0);
  EXPECT_FALSE(IsAlive(u"Sub"));
  EXPECT_EQ(menu->SubMenu(), nullptr);
}

// A theme whose hide animations of the submenu and of modalities last until the test ends
// them.
class SlowHideTheme : public TzUI_Theme {
 public:
  using TzUI_Theme::TzUI_Theme;
  void ApplyToControl(TzUI_Object*) override {}
  bool AnimateControlShowing(TzUI_Object*, const TzCallbackObj&) override { return false; }
  bool AnimateControlHiding(TzUI_Object* aControl, const TzCallbackObj& aFinish) override {
    if (!dynamic_cast<TzUI_Modality*>(aControl) && aControl->Name() != u"Sub") return false;
    sPending.push_back(aFinish);
    return true;
  }
  void DrawBackground() override {}
  void DrawModalityDelimiter(TzUI_Modality*) override {}
  float GetHindDelay() override { return 1; }
  static inline std::vector<TzCallbackObj> sPending;
};

// The submenu's fade is held open. Freeing the root starts the modality's fade and must leave the
// fading submenu with no parent menu, so that CloseChain and the submenu's later destruction reach
// no freed menu.
TEST_F(Menus, RootDestroyedWhileASubmenuFadesLeavesItNoParent) {
  SlowHideTheme::sPending.clear();
  mApp->SetTheme(ThemeClassOf<SlowHideTheme>());
  TzUI_PopupMenu* menu = OpenMenu();
  auto* opener = menu->AddItem(u"More", TzString(), {}, {});
  auto* sub = TzUI_Object::Create<TzUI_PopupMenu>(fModality);
  sub->SetName(u"Sub");
  Track(sub);
  sub->SetupPopup(opener, cpTopRight, pdDownRight);
  menu->CloseSubMenus();  // the submenu starts fading
  ASSERT_EQ(SlowHideTheme::sPending.size(), 1u);
  EXPECT_EQ(sub->ParentMenu(), menu);
  menu->Free();
  Step(0);
  EXPECT_FALSE(IsAlive(u"Root"));
  ASSERT_EQ(SlowHideTheme::sPending.size(), 2u);  // the modality fades too
  ASSERT_TRUE(IsAlive(u"Sub"));
  EXPECT_EQ(sub->ParentMenu(), nullptr);
  sub->CloseChain();  // reaches no freed menu
  // The callbacks sit in the order their fades began: the submenu first, then the modality.
  SlowHideTheme::sPending[0]();  // the submenu's fade ends: its destruction touches no freed menu
  Step(0);
  EXPECT_FALSE(IsAlive(u"Sub"));
  SlowHideTheme::sPending[1]();
  Step(0);
  EXPECT_EQ(Current(), Main());
  SlowHideTheme::sPending.clear();
}

// The handler runs while the menu is still alive and can read the caption of the item that sent
// it; the menu goes at the next update.
TEST_F(Menus, PlainItemClosesTheChainAndItsHandlerSeesLiveObjects) {
  TzUI_PopupMenu* menu = OpenMenu();
  TzUI_Modality* modality = fModality;
  bool menuAlive = false;
  TzString caption;
  menu->AddItem(u"Go", TzString(), [&](void* aSender) {
    menuAlive = IsAlive(u"Root");
    caption = static_cast<TzUI_PopupMenuItem*>(static_cast<TzUI_Object*>(aSender))->CaptionText();
  }, {});
  menu->PopupAtPoint({100, 100});
  Click(110, 110);
  EXPECT_TRUE(menuAlive);
  EXPECT_EQ(caption, u"Go");
  Step(0);
  EXPECT_FALSE(IsAlive(u"Root"));
  EXPECT_NE(Current(), modality);  // the root's destruction closed its modality
}

// An empty menu is 0 pixels tall, yet Escape or a click outside still closes it and its modality.
TEST_F(Menus, EmptyMenuClosesByEscapeOrAClickOutside) {
  for (bool escape : {true, false}) {
    TzUI_PopupMenu* menu = OpenMenu();
    menu->PopupAtPoint({100, 100});
    EXPECT_FLOAT_EQ(menu->Height(), 0);
    if (escape)
      Key(kEscape);
    else
      Click(600, 500);
    Step(0);
    EXPECT_FALSE(IsAlive(u"Root")) << escape;
    EXPECT_EQ(Current(), Main()) << escape;
  }
}

// ---- Message and query windows --------------------------------------------------------------

TEST_F(Composite, QueryAnswers) {
  // With handlers, Enter answers yes and Tab then Space answers no, but the window and its
  // modality stay open until freed. Escape calls neither handler and closes the window, as does
  // Enter when there are no handlers.
  enum Action { kEnterKey, kTabSpace, kEscapeKey, kOkWithoutHandlers };
  struct Case {
    Action action;
    int yes, no;
    bool open;
  };
  for (const Case& c : {Case{kEnterKey, 1, 0, true}, Case{kTabSpace, 0, 1, true}, Case{kEscapeKey, 0, 0, false},
                        Case{kOkWithoutHandlers, 0, 0, false}}) {
    int yes = 0, no = 0;
    TzUI_Object* window = c.action == kOkWithoutHandlers
                              ? mApp->ShowQuery(u"Sure?", {}, {})
                              : mApp->ShowQuery(u"Sure?", [&](void*) { ++yes; }, [&](void*) { ++no; });
    window->SetName(u"Query");
    Track(window);
    TzUI_Modality* modality = Current();
    EXPECT_NE(modality, Main());
    // The query modality is drawn with the modality effect, and the application waits for a window
    // result while the query is open.
    EXPECT_TRUE(modality->mDrawModalityEffect);
    EXPECT_TRUE(mApp->WaitingForWindowResult());
    switch (c.action) {
      case kEnterKey: Key(kEnter); break;
      case kTabSpace: Key(kTab), Key(kSpace); break;
      case kEscapeKey: Key(kEscape); break;
      case kOkWithoutHandlers: Key(kEnter); break;
    }
    Run(1);
    EXPECT_EQ(yes, c.yes) << c.action;
    EXPECT_EQ(no, c.no) << c.action;
    EXPECT_EQ(IsAlive(u"Query"), c.open) << c.action;
    EXPECT_EQ(mApp->WaitingForWindowResult(), c.open) << c.action;
    EXPECT_EQ(Current() == modality, c.open) << c.action;
    if (c.open) {
      window->Free();
      Run(1);
      EXPECT_EQ(Current(), Main());
      EXPECT_FALSE(mApp->WaitingForWindowResult());
    }
  }
}

// In the query window OK sits 60 pixels left of 150 and Cancel 60 pixels right of it; a click on
// either button calls its handler.
TEST_F(Composite, QueryButtonsSitSixtyPixelsEitherSideAndAnswerByMouse) {
  for (const bool clickOk : {true, false}) {
    int yes = 0, no = 0;
    TzUI_Object* window = mApp->ShowQuery(u"Sure?", [&](void*) { ++yes; }, [&](void*) { ++no; });
    std::vector<TzUI_Button*> buttons;
    for (const auto& child : window->Objects())
      if (auto* b = dynamic_cast<TzUI_Button*>(child.get())) buttons.push_back(b);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->CaptionText(), u"OK");
    EXPECT_FLOAT_EQ(buttons[0]->Left(), 150 - 60);
    EXPECT_EQ(buttons[1]->CaptionText(), u"Cancel");
    EXPECT_FLOAT_EQ(buttons[1]->Left(), 150 + 60);
    const TzRect4f r = buttons[clickOk ? 0 : 1]->GetWindowRect();
    Run(1);
    Click(static_cast<int>(r.Left + 10), static_cast<int>(r.Top + 10));
    EXPECT_EQ(yes, clickOk ? 1 : 0);
    EXPECT_EQ(no, clickOk ? 0 : 1);
    window->Free();
    Run(1);
  }
}

// The message window is 400 x 200, closes its modality when destroyed and has one OK button 50
// pixels from its top; Enter closes it.
TEST_F(Composite, MessageWindowLayoutAndANonWindowClass) {
  TzUI_Object* window = mApp->ShowMessage(u"Hello");
  EXPECT_TRUE(window->HasFlag(ofCloseModalityOnDestroy));
  EXPECT_FLOAT_EQ(window->Width(), 400);
  EXPECT_FLOAT_EQ(window->Height(), 200);
  int buttons = 0;
  for (const auto& child : window->Objects())
    if (auto* b = dynamic_cast<TzUI_Button*>(child.get())) {
      ++buttons;
      EXPECT_EQ(b->CaptionText(), u"OK");
      EXPECT_FLOAT_EQ(b->Top(), 50);
    }
  EXPECT_EQ(buttons, 1);
  Key(kEnter);
  Run(1);
  EXPECT_EQ(Current(), Main());

  // A class that is not a window gets the text but no button; Escape closes the modality.
  TzUI_Object* plain = mApp->ShowMessage(u"Plain", TzUI_Object::ClassOf<TzUI_Label>());
  plain->SetName(u"Plain");
  Track(plain);
  for (const auto& child : plain->Objects()) EXPECT_EQ(dynamic_cast<TzUI_Button*>(child.get()), nullptr);
  EXPECT_TRUE(Key(kEscape));
  Run(1);
  EXPECT_FALSE(IsAlive(u"Plain"));
  EXPECT_EQ(Current(), Main());
  EXPECT_FALSE(mApp->WaitingForWindowResult());
}

// A window class that makes nothing: a clear error, and no empty modality is left to block the
// input below it.
TEST_F(Composite, MessageWindowClassThatMakesNoWindowIsAnError) {
  // A window class that returns null makes both calls throw an error that mentions the window.
  // Right after the throw Main is current and nothing waits for a result, and a second later the
  // application holds one modality.
  const TzUI_ObjectClass nothing = [](TzUI_Object*) -> TzUI_Object* { return nullptr; };
  for (bool query : {false, true}) {
    try {
      if (query)
        mApp->ShowQuery(u"Sure?", {}, {}, nothing);
      else
        mApp->ShowMessage(u"Hello", nothing);
      ADD_FAILURE() << "no error";
    } catch (const EzError& e) {
      EXPECT_NE(std::string(e.what()).find("window"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Current(), Main()) << query;
    EXPECT_FALSE(mApp->WaitingForWindowResult());
    Run(1);
    EXPECT_EQ(mApp->Modalities().size(), 1u);
  }
}

}  // namespace
}  // namespace uitest
