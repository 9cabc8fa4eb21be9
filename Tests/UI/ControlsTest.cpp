// Controls driven through the scripted-event harness: hover, clicks, double clicks, repeat
// clicking, popups, keys, check boxes, hidden panels, gauges, state cross-fades, hints,
// labels and closing.
#include <cmath>

#include "Common/FakeGlyphSource.h"
#include "Platform/zpTime.h"
#include "UI/zUI_DefTheme.h"
#include "UI/zUI_SkinControls.h"
#include "UIHarness.h"

namespace uitest {
namespace {

// Key codes handed to the harness's Key(): Tab walks the tab stops, Up and Down move the focus
// between buttons, and Enter and Space click the focused one.
constexpr uint16_t kEnter = 13, kSpace = 32, kUp = 38, kDown = 40, kTab = 9;

// What the controls report, in order: "Name:Event".
std::vector<std::string>* gEvents = nullptr;
// Appends "Name:Event" only while SetUp has pointed gEvents at the fixture's list; outside a test
// gEvents is null and the note is dropped.
void Note(const TzUI_Object* aObject, const char* aEvent) {
  if (gEvents) gEvents->push_back(Utf8(aObject->Name()) + ":" + aEvent);
}

// Mixes into any control class: each hover and click callback is noted first (the comma operator
// runs Note before the base call), so the recorded order is the order in which the control
// received the events.
template <class Base>
class Logged : public Base {
 public:
  void DoMouseIn() override { Note(this, "In"), Base::DoMouseIn(); }
  void DoMouseOut() override { Note(this, "Out"), Base::DoMouseOut(); }
  void DoMouseEnter() override { Note(this, "Enter"), Base::DoMouseEnter(); }
  void DoMouseLeave() override { Note(this, "Leave"), Base::DoMouseLeave(); }
  void DoClick(const TzPoint2f& aPoint) override { Note(this, "Click"), Base::DoClick(aPoint); }
  void DoDblClick(const TzPoint2f& aPoint) override { Note(this, "DblClick"), Base::DoDblClick(aPoint); }
};

// The plain theme, telling what the controls notify.
class NotingTheme : public TzUI_DefTheme {
 public:
  using TzUI_DefTheme::TzUI_DefTheme;
  // Collects the state change names, such as "Normal->Active", and counts clicks only from senders
  // that are controls; the dynamic_cast filters out every other event source.
  void EventNotify(TzUI_EventSource* aSender, TzUI_ThemeEventType aType, const TzString& aName) override {
    if (aType == tetState) sStates.push_back(Utf8(aName));
    if (aType == tetClick && dynamic_cast<TzUI_Control*>(aSender)) sClicks++;
  }
  // Receives the hint text with its leading '#' already removed, as the hint test expects "Custom
  // text" for "#Custom text".
  void ParseCustomHint(TzUI_Object* aHint, const TzString& aText) override {
    sParsed.push_back(Utf8(aText));
    (void)aHint;
  }
  // Static so that the theme instance the application builds from ThemeClassOf shares them with
  // the test; being static, they outlive each test, which is why SetUp clears them.
  static inline std::vector<std::string> sStates, sParsed;
  static inline int sClicks = 0;
};

class Controls : public UIHarness {
 protected:
  // Points Note at fEvents and makes the tick counter read fTick, so a test sets the time just by
  // assigning fTick; the lambda captures this, so it must be replaced before the fixture goes
  // away.
  void SetUp() override {
    UIHarness::SetUp();
    gEvents = &fEvents;
    NotingTheme::sStates.clear();
    NotingTheme::sParsed.clear();
    NotingTheme::sClicks = 0;
    zpSetTickCountSource([this] { return fTick; });
  }
  // The tick source is reset and gEvents nulled before the harness tears down, so any Note raised
  // by objects destroyed during that teardown is dropped rather than written into the fixture.
  void TearDown() override {
    zpSetTickCountSource({});
    gEvents = nullptr;
    UIHarness::TearDown();
  }
  // Creates T owned by aOwner and names it; FindObject, IsAlive and Destroyed all look objects up
  // by that name.
  template <class T>
  T* Make(TzUI_Object* aOwner, const TzString& aName, float aLeft, float aTop, float aWidth, float aHeight) {
    T* c = TzUI_Object::Create<T>(aOwner);
    c->SetName(aName);
    c->SetBounds(aLeft, aTop, aWidth, aHeight);
    return c;
  }
  // A button counting its OnClick calls.
  TzUI_Button* CountingButton(TzUI_Object* aOwner, const TzString& aName, float aLeft, float aTop, int& aClicks) {
    // Every counting button is 100 x 40; the handler keeps aClicks by reference, so the counter
    // must outlive the button.
    auto* b = Make<Logged<TzUI_Button>>(aOwner, aName, aLeft, aTop, 100, 40);
    b->SetOnClick([&aClicks](void*) { ++aClicks; });
    return b;
  }

  // Starts well past zero so that time-based checks do not begin at the counter's origin;
  // TheFirstClickIsNeverADoubleClick sets it back to 10 on purpose.
  uint32_t fTick = 100000;
  std::vector<std::string> fEvents;
};

using Events = std::vector<std::string>;

TEST_F(Controls, HoverMovesFromPanelToButtonAndAwayReportingEachChangeOnce) {
  auto* panel = Make<Logged<TzUI_CustomPanel>>(Main(), u"Panel", 0, 0, 400, 300);
  auto* button = Make<Logged<TzUI_Button>>(panel, u"Button", 50, 50, 100, 40);
  Move(10, 10);
  EXPECT_EQ(fEvents, (Events{"Panel:In", "Panel:Enter"}));
  fEvents.clear();
  Move(60, 60);
  // The panel keeps the mouse inside (no Out) but no longer has it directly over it.
  EXPECT_EQ(fEvents, (Events{"Panel:Leave", "Button:In", "Button:Enter"}));
  EXPECT_TRUE(panel->HasState(csMouseIn));
  EXPECT_FALSE(panel->HasState(csMouseOver));
  EXPECT_TRUE(button->HasState(csMouseOver));
  EXPECT_FALSE(button->HasState(csMarked));
  fEvents.clear();
  Move(70, 65);  // still over the button: nothing new
  EXPECT_TRUE(fEvents.empty());
  // The button reports Out and Leave, but the panel only gets Enter again, not In, because the
  // mouse never left it.
  Move(10, 10);
  EXPECT_EQ(fEvents, (Events{"Button:Out", "Button:Leave", "Panel:Enter"}));
  fEvents.clear();
  // A point outside the panel: only now does the panel lose both the mouse-in and the mouse-over
  // state.
  Move(700, 500);
  EXPECT_EQ(fEvents, (Events{"Panel:Out", "Panel:Leave"}));
}

TEST_F(Controls, ClicksWithinTheDoubleClickTimeAddADoubleClick) {
  int clicks = 0;
  CountingButton(Main(), u"B", 100, 100, clicks);
  struct Step {
    uint32_t tick;
    Events expected;
  };
  // Each tick is measured from the previous click: 100400 - 100000 = 400 is a double; 100901 -
  // 100400 = 501 is not; 101401 - 100901 = 500 is, so the limit is inclusive; 102000 - 101401 =
  // 599 is not. DblClick is always reported before its Click.
  const Step steps[] = {
      {100000, {"B:Click"}},
      {100400, {"B:DblClick", "B:Click"}},  // 400 ms later
      {100901, {"B:Click"}},                // 501 ms: beyond the limit
      {101401, {"B:DblClick", "B:Click"}},  // exactly 500 ms
      {102000, {"B:Click"}},
  };
  Move(120, 120);
  for (const Step& s : steps) {
    fTick = s.tick;
    fEvents.clear();
    Click(120, 120);
    EXPECT_EQ(fEvents, s.expected) << s.tick;
  }
  // OnClick runs for all five clicks, including those that also produced a DblClick.
  EXPECT_EQ(clicks, 5);
}

TEST_F(Controls, DoubleClickTimeSurvivesTheTickCounterWrapping) {
  int clicks = 0;
  CountingButton(Main(), u"B", 100, 100, clicks);
  // In unsigned 32-bit arithmetic, 0x50 - 0xFFFFFF00 wraps to 0x150, which is 336, inside the 500
  // ms window.
  fTick = 0xFFFFFF00u;
  Click(120, 120);
  fTick = 0x00000050u;  // 336 ms later, across the wrap
  fEvents.clear();
  Click(120, 120);
  EXPECT_EQ(fEvents, (Events{"B:DblClick", "B:Click"}));
}

TEST_F(Controls, TheFirstClickIsNeverADoubleClick) {
  // A tick of 10 lies within 500 ms of zero, so the single Click shows that a button never clicked
  // before is not timed from zero.
  fTick = 10;  // right after the counter started
  int clicks = 0;
  CountingButton(Main(), u"B", 100, 100, clicks);
  Move(120, 120);
  fEvents.clear();
  Click(120, 120);
  EXPECT_EQ(fEvents, (Events{"B:Click"}));
}

TEST_F(Controls, RepeatClickingHeldDownClicksTenTimesASecondAfterTheFirstTenth) {
  struct Case {
    float hold;
    int clicks;
  };
  // Held clicks come every 0.1 s starting at 0.1 s: a hold of 0.35 gives clicks at 0.1, 0.2 and
  // 0.3; 0.08 ends before the first; 1.05 gives 0.1 through 1.0, ten in all.
  for (const Case& c : {Case{0.35f, 3}, Case{0.08f, 0}, Case{1.05f, 10}}) {
    int clicks = 0;
    TzUI_Button* b = CountingButton(Main(), u"R", 100, 100, clicks);
    b->AddFlags(SetOf16({ofRepeatClicking}));
    Move(120, 120);
    Down(120, 120);
    Run(c.hold);
    Up(120, 120);  // the release itself never clicks
    Run(0.3f);
    EXPECT_EQ(clicks, c.clicks) << c.hold;
    // Each pass destroys its button so that the next button named "R" starts without a held press
    // or a running repeat.
    b->Free();
    Step(0);
  }
}

// The popup point is local to the button: (130, 115) on a button at (100, 100) gives (30, 15).
TEST_F(Controls, RightClickAsksForThePopupUnlessItCountsAsLeft) {
  int clicks = 0;
  TzUI_Button* b = CountingButton(Main(), u"P", 100, 100, clicks);
  std::vector<TzPoint2f> popups;
  b->SetOnPopup([&](TzUI_Control*, const TzPoint2f& aPoint) { popups.push_back(aPoint); });
  Click(130, 115, mbRight);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_FLOAT_EQ(popups[0].X, 30);
  EXPECT_FLOAT_EQ(popups[0].Y, 15);
  EXPECT_EQ(clicks, 0);
  b->AddFlags(SetOf16({ofUseRightClickAsLeft}));
  Click(130, 115, mbRight);
  EXPECT_EQ(popups.size(), 1u);
  EXPECT_EQ(clicks, 1);
}

// Moving off the button drops the press, so releasing outside, coming back and releasing again
// produces no click.
TEST_F(Controls, APressReleasedOutsideOrByLeavingDoesNotClick) {
  int clicks = 0;
  TzUI_Button* b = CountingButton(Main(), u"B", 100, 100, clicks);
  Move(120, 120);
  Down(120, 120);
  EXPECT_TRUE(b->HasState(csMousePressed));
  Move(500, 500);  // leaving releases the press
  EXPECT_FALSE(b->HasState(csMousePressed));
  Up(500, 500);
  Move(120, 120);
  Up(120, 120);
  EXPECT_EQ(clicks, 0);
}

// OnClick already sees the toggled value, true and then false; SetDown from code changes Down
// without calling OnClick, and a check box never gets the draw-state animation flag.
TEST_F(Controls, CheckBoxTogglesBeforeItsOnClickAndCodeRunsNoOnClick) {
  auto* box = Make<TzUI_CheckBox>(Main(), u"Check", 100, 100, 20, 20);
  std::vector<bool> seen;
  box->SetOnClick([&](void*) { seen.push_back(box->Down()); });
  Click(110, 110);
  EXPECT_EQ(seen, (std::vector<bool>{true}));
  EXPECT_EQ(box->CurrentState(), box->PressedState());
  Click(110, 110);
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  box->SetDown(true);
  EXPECT_TRUE(box->Down());
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_FALSE(box->HasSkinFlag(scfDrawStateAnimation));
}

TEST_F(Controls, DownFromCodeCallsNothing) {
  int clicks = 0;
  TzUI_Button* b = CountingButton(Main(), u"B", 100, 100, clicks);
  b->SetDown(true);
  EXPECT_EQ(b->CurrentState(), b->PressedState());
  b->SetDown(false);
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(fEvents.empty());
}

// The panel itself is no target and no focus holder; once hidden, its inner button loses both
// clicks and its tab stop, so Tab from Outer alternates between Third and Outer only.
TEST_F(Controls, AHiddenPanelBlocksClicksAndTabStopsOfWhatItHolds) {
  int inner = 0, outer = 0;
  auto* panel = Make<TzUI_HiddenPanel>(Main(), u"Hidden", 0, 0, 300, 300);
  CountingButton(panel, u"Inner", 50, 50, inner);
  TzUI_Button* other = CountingButton(Main(), u"Outer", 400, 50, outer);
  TzUI_Button* third = CountingButton(Main(), u"Third", 400, 150, outer);
  // Visible, the panel itself takes nothing but lets its button be clicked.
  EXPECT_FALSE(Click(10, 10));
  EXPECT_TRUE(Click(60, 60));
  EXPECT_EQ(inner, 1);
  EXPECT_FALSE(panel->HasFlag(ofCanTakeFocus));
  EXPECT_FALSE(panel->HasFlag(ofUseTheme));
  panel->Hide();
  EXPECT_FALSE(Click(60, 60));
  EXPECT_EQ(inner, 1);
  other->SetFocus();
  std::vector<TzString> order;
  for (int i = 0; i < 3; i++) {
    Key(kTab);
    order.push_back(NameOf(Focused()));
  }
  EXPECT_EQ(order, (std::vector<TzString>{u"Third", u"Outer", u"Third"}));
  (void)third;
}

// Up and Down wrap around: Down from C returns to A, and Up from A goes to C. Key returns whether
// the key was used, which is false for an unbound 'X'.
TEST_F(Controls, EnterAndSpaceClickUpAndDownMoveTheFocus) {
  int clicks = 0;
  TzUI_Button* a = CountingButton(Main(), u"A", 10, 10, clicks);
  CountingButton(Main(), u"B", 10, 60, clicks);
  CountingButton(Main(), u"C", 10, 110, clicks);
  EXPECT_EQ(Focused(), a);  // the first tab stop took the focus at creation
  EXPECT_TRUE(Key(kDown));
  EXPECT_EQ(NameOf(Focused()), u"B");
  EXPECT_TRUE(Key(kDown));
  EXPECT_TRUE(Key(kDown));
  EXPECT_EQ(NameOf(Focused()), u"A");
  EXPECT_TRUE(Key(kUp));
  EXPECT_EQ(NameOf(Focused()), u"C");
  EXPECT_TRUE(Key(kEnter));
  EXPECT_TRUE(Key(kSpace));
  EXPECT_EQ(fEvents, (Events{}));  // keys click without a mouse click
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(Key('X'));
  // A disabled button takes no keys.
  static_cast<TzUI_Control*>(Focused())->SetEnabled(false);
  EXPECT_FALSE(Key(kEnter));
  EXPECT_EQ(clicks, 2);
}

// The text shows the percentage cut to a whole number, while the bar width is the exact fraction
// of the 200-pixel width: 37.5 gives "37%" and 75. Out-of-range progress is clamped, NaN and empty
// or reversed ranges give 0, -50..50 at 0 gives 50%, and 0..3 at 1 gives 33% with a bar of 200/3.
TEST_F(Controls, GaugeShowsTheWholePercentCutTowardsZero) {
  auto* gauge = Make<TzUI_Gauge>(Main(), u"Gauge", 10, 10, 200, 20);
  struct Case {
    float min, max, progress;
    const char16_t* text;
    float bar;
  };
  const float nan = std::nanf("");
  for (const Case& c : {Case{0, 100, 37.5f, u"37%", 75}, Case{0, 100, 29, u"29%", 58}, Case{0, 100, 53, u"53%", 106},
                        Case{0, 100, 0, u"0%", 0}, Case{0, 100, 100, u"100%", 200}, Case{0, 100, -5, u"0%", 0},
                        Case{0, 100, 150, u"100%", 200}, Case{0, 100, nan, u"0%", 0}, Case{50, 50, 50, u"0%", 0},
                        Case{80, 20, 50, u"0%", 0}, Case{-50, 50, 0, u"50%", 100}, Case{0, 3, 1, u"33%", 200.0f / 3}}) {
    gauge->SetMinValue(c.min);
    gauge->SetMaxValue(c.max);
    gauge->SetProgress(c.progress);
    EXPECT_EQ(gauge->ProgressText()->Text(), c.text) << c.min << ".." << c.max << " at " << c.progress;
    EXPECT_NEAR(gauge->ProgressBar()->Width(), c.bar, 1e-3) << c.min << ".." << c.max << " at " << c.progress;
  }
  // The bar follows the gauge's width.
  gauge->SetMinValue(0);
  gauge->SetMaxValue(100);
  gauge->SetProgress(25);
  gauge->SetWidth(400);
  EXPECT_FLOAT_EQ(gauge->ProgressBar()->Width(), 100);
}

// Red "Normal", green "Active": the recorded fills tell which state drew at which alpha.
struct Fill {
  float R, G, A;
};
// Keeps only the rectangle calls, in drawing order, so index 0 is the state drawn underneath.
std::vector<Fill> Fills(const RecordingRender& aRender) {
  std::vector<Fill> fills;
  for (const DrawCall& c : aRender.mCalls)
    if (c.Kind == DrawCall::kRect) fills.push_back({c.Color.R, c.Color.G, c.Color.A});
  return fills;
}

// After 0.25 s of the 0.5 s fade, the position is 0.5 and the new state draws at alpha 0.5. The
// old state stays at alpha 1 with solid transitions, or fades to 1 - 0.5 = 0.5 without them. After
// a further 0.3 s (0.55 s in all), only the new state is drawn.
TEST_F(Controls, StatesCrossFadeOverHalfASecond) {
  mApp->SetTheme(ThemeClassOf<NotingTheme>());
  struct Case {
    bool solid;
    float oldAlpha;
  };
  for (const Case& c : {Case{true, 1.0f}, Case{false, 0.5f}}) {
    SCOPED_TRACE(c.solid ? "solid" : "fading");
    auto* b = Make<TzUI_Button>(Main(), u"B", 100, 100, 100, 40);
    b->NormalState()->CreateRect({1, 0, 0, 1}, {1, 0, 0, 1}, 0);
    b->ActiveState()->CreateRect({0, 1, 0, 1}, {0, 1, 0, 1}, 0);
    // Clears only the scfSolidStatesTransitions bit, leaving the other skin flags as they were.
    b->SetSkinFlags(c.solid ? b->SkinFlags() : b->SkinFlags() & ~(1u << scfSolidStatesTransitions));
    Main()->SetFocusedObject(nullptr);  // unfocused, the button rests in Normal
    Run(1);                             // the theme's fade-in and the state change are over
    EXPECT_EQ(b->CurrentState(), b->NormalState());
    NotingTheme::sStates.clear();
    Move(120, 120);
    EXPECT_EQ(b->CurrentState(), b->ActiveState());
    EXPECT_EQ(NotingTheme::sStates, (std::vector<std::string>{"Normal->Active"}));
    mRender->mCalls.clear();
    Step(0.25f);
    EXPECT_NEAR(b->StateAnimationPos(), 0.5f, 1e-4);
    const std::vector<Fill> fills = Fills(*mRender);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].R, 1);  // the old state under the new
    EXPECT_NEAR(fills[0].A, c.oldAlpha, 1e-4);
    EXPECT_EQ(fills[1].G, 1);
    EXPECT_NEAR(fills[1].A, 0.5f, 1e-4);
    Run(0.3f);
    mRender->mCalls.clear();
    Step(0);
    ASSERT_EQ(Fills(*mRender).size(), 1u);  // the fade is over: only the new state
    EXPECT_EQ(Fills(*mRender)[0].G, 1);
    // Moving away and freeing the button leaves no hover or object behind for the next case, which
    // reuses the name "B".
    Move(700, 500);
    b->Free();
    Step(0);
  }
}

// These controls jump to Active on hover, with the animation position already at its end of 1.
TEST_F(Controls, ControlsWithoutStateAnimationSwitchAtOnce) {
  auto* box = Make<TzUI_CheckBox>(Main(), u"C", 100, 100, 20, 20);
  auto* tool = Make<TzUI_ToolButton>(Main(), u"T", 200, 100, 20, 20);
  for (TzUI_CustomButton* b : {static_cast<TzUI_CustomButton*>(box), static_cast<TzUI_CustomButton*>(tool)}) {
    Move(int(b->Left()) + 5, 105);
    EXPECT_EQ(b->CurrentState(), b->ActiveState());
    EXPECT_EQ(b->StateAnimationPos(), 1);
  }
  EXPECT_FALSE(tool->HasFlag(ofCanTakeFocus));
  EXPECT_FALSE(tool->HasFlag(ofTabStop));
}

TEST_F(Controls, ButtonStatesFollowEnablingPressHoverAndFocus) {
  int clicks = 0;
  TzUI_Button* a = CountingButton(Main(), u"A", 10, 10, clicks);
  TzUI_Button* b = CountingButton(Main(), u"B", 10, 60, clicks);
  // A, the first tab stop, got the focus when it was created, and a focused button rests in
  // Active.
  EXPECT_EQ(a->CurrentState(), a->ActiveState());  // focused
  EXPECT_EQ(b->CurrentState(), b->NormalState());
  Move(20, 70);
  EXPECT_EQ(b->CurrentState(), b->ActiveState());
  Down(20, 70);
  EXPECT_EQ(b->CurrentState(), b->PressedState());
  EXPECT_EQ(a->CurrentState(), a->NormalState());  // the focus went to B
  Up(20, 70);
  EXPECT_EQ(b->CurrentState(), b->ActiveState());
  b->SetEnabled(false);
  EXPECT_EQ(b->CurrentState(), b->DisableState());
  EXPECT_TRUE(b->DisableState()->Desaturate());
}

// The size is cut toward zero with a floor of 1: 12.9 gives 12, 1.5 gives 1 and 0.5 gives 1; the
// colour and style are applied as given.
TEST_F(Controls, ButtonFontSettingsAreCutToWholePoints) {
  auto* b = Make<TzUI_Button>(Main(), u"B", 10, 10, 100, 40);
  b->Caption()->Font().SetHeight(9);
  struct Case {
    float size;
    int height;
  };
  for (const Case& c : {Case{12.9f, 12}, Case{1.5f, 1}, Case{1.0f, 1}, Case{0.5f, 1}, Case{16, 16}}) {
    b->ApplyFontSettings({0.2f, 0.4f, 0.6f, 1}, SetOf(fsBold), c.size);
    EXPECT_EQ(b->Caption()->Font().Height(), c.height) << c.size;
  }
  EXPECT_EQ(b->Caption()->Font().Style(), SetOf(fsBold));
  EXPECT_FLOAT_EQ(b->Caption()->Color().B, 0.6f);
}

// After 0.6 s of hovering, the standard hint shows the control's text. A leading '#' selects the
// custom hint, whose text the theme parses. The hint takes neither the focus nor the mouse.
TEST_F(Controls, HintsComeFromTheHookStandardOrCustom) {
  mApp->SetTheme(ThemeClassOf<NotingTheme>());
  int clicks = 0;
  TzUI_Button* b = CountingButton(Main(), u"B", 100, 100, clicks);
  b->SetHint(u"Save the game");
  TzUI_Button* c = CountingButton(Main(), u"C", 300, 100, clicks);
  c->SetHint(u"#Custom text");
  Move(120, 120);
  Run(0.6f);
  auto* hint = dynamic_cast<TzUI_HintStd*>(mApp->HintObject());
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->TextLabel()->Text(), u"Save the game");
  EXPECT_FALSE(hint->HasFlag(ofCanTakeFocus));
  EXPECT_EQ(Focused(), b);  // the hint took no focus
  EXPECT_FALSE(hint->PointInControl({hint->Left() + 1, hint->Top() + 1}));
  // The control's new hint text reaches the hint being shown.
  b->SetHint(u"Load");
  EXPECT_EQ(hint->TextLabel()->Text(), u"Load");
  Move(320, 120);
  Run(0.6f);
  auto* custom = dynamic_cast<TzUI_HintCustom*>(mApp->HintObject());
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(custom->TextLabel()->Text(), u"Custom text");
  EXPECT_EQ(NotingTheme::sParsed, (std::vector<std::string>{"Custom text"}));
}

// The button spans 700..800 by 560..600, so a hint placed at the cursor (790, 590) would run past
// the edges; it must end within kWidth and kHeight.
TEST_F(Controls, AHintNearTheEdgeIsKeptInside) {
  mApp->SetTheme(ThemeClassOf<NotingTheme>());
  int clicks = 0;
  TzUI_Button* b = CountingButton(Main(), u"B", 700, 560, clicks);
  b->SetHint(u"Edge");
  Move(790, 590);
  Run(0.6f);
  TzUI_Object* hint = mApp->HintObject();
  ASSERT_NE(hint, nullptr);
  EXPECT_LE(hint->Right(), kWidth);
  EXPECT_LE(hint->Bottom(), kHeight);
}

// Close called inside the handler only marks the window; it and its button are destroyed once the
// click handling returns. With ofHideOnClose the panel is just hidden, not marked closed, keeps
// full alpha and can be shown again.
TEST_F(Controls, ClosingFreesAtTheSafePointOrHidesForReuse) {
  auto* window = Make<TzUI_CustomPanel>(Main(), u"Window", 0, 0, 400, 300);
  Track(window);
  TzUI_Button* close = Make<TzUI_Button>(window, u"Close", 50, 50, 100, 40);
  uint32_t recorded = 0;
  close->SetOnClick([&recorded, close, window](void*) {
    recorded = close->LastClickTime();
    window->Close();
  });
  fTick = 123456;
  Click(60, 60);
  // The click time was recorded before the handler closed the window, which is freed with
  // the button once the input handler returned.
  EXPECT_EQ(recorded, 123456u);
  EXPECT_FALSE(IsAlive(u"Window"));
  EXPECT_EQ(Destroyed(u"Window"), 1);

  auto* reusable = Make<TzUI_CustomPanel>(Main(), u"Reusable", 0, 0, 400, 300);
  Track(reusable);
  reusable->AddFlags(SetOf16({ofHideOnClose}));
  reusable->Close();
  Run(1);
  EXPECT_TRUE(IsAlive(u"Reusable"));
  EXPECT_FALSE(reusable->Visible());
  EXPECT_FALSE(reusable->HasState(csClosed));
  EXPECT_FLOAT_EQ(reusable->Color().A, 1);
  reusable->Show(false);
  EXPECT_TRUE(reusable->Visible());
}

// With the theme's fade, Close marks the window at once, but destruction waits until the fade
// ends, somewhere between 0.1 and 0.6 s later.
TEST_F(Controls, ClosingWithTheThemesFadeWaitsForIt) {
  mApp->SetTheme(ThemeClassOf<NotingTheme>());
  auto* window = Make<TzUI_CustomPanel>(Main(), u"Window", 0, 0, 400, 300);
  Track(window);
  Run(1);
  window->Close();
  EXPECT_TRUE(window->HasState(csClosed));
  Step(0.1f);
  EXPECT_TRUE(IsAlive(u"Window"));  // still fading out
  EXPECT_FALSE(Click(10, 10));      // a closing control takes no input
  Run(0.5f);
  EXPECT_FALSE(IsAlive(u"Window"));
}

// A label draws disabled at half its alpha (1 becomes 0.5). An effective alpha of 0.01 is not
// drawn, whether it is set directly or comes from a disabled 0.02, while an enabled 0.02 is drawn.
TEST_F(Controls, LabelsTakeNoInputAndDrawDisabledAtHalfAlpha) {
  auto* label = Make<TzUI_Label>(Main(), u"L", 10, 10, 200, 30);
  EXPECT_FALSE(label->HasFlag(ofCanTakeFocus));
  EXPECT_FALSE(label->HasFlag(ofCatchMouseClick));
  EXPECT_EQ(Focused(), nullptr);
  label->SetText(u"Text");
  struct Case {
    bool enabled;
    float alpha;
    bool drawn;
    float drawnAlpha;
  };
  for (const Case& c : {Case{true, 1, true, 1}, Case{false, 1, true, 0.5f}, Case{false, 0.02f, false, 0},
                        Case{true, 0.02f, true, 0.02f}, Case{true, 0.01f, false, 0}}) {
    label->SetEnabled(c.enabled);
    label->SetColor({1, 1, 1, c.alpha});
    mRender->mCalls.clear();
    Step(0);
    int fonts = 0;
    for (const DrawCall& d : mRender->mCalls)
      if (d.Kind == DrawCall::kFont) {
        ++fonts;
        EXPECT_NEAR(d.Color.A, c.drawnAlpha, 1e-6);
      }
    EXPECT_EQ(fonts, c.drawn ? 1 : 0) << c.enabled << " " << c.alpha;
  }
  // An empty rectangle draws nothing.
  label->SetEnabled(true);
  label->SetColor({1, 1, 1, 1});
  // With a zero width, no text call reaches the renderer even though the label is enabled and
  // opaque.
  label->SetWidth(0);
  mRender->mCalls.clear();
  Step(0);
  for (const DrawCall& d : mRender->mCalls) EXPECT_NE(d.Kind, DrawCall::kFont);
}

// Positions are relative to the label, not to its place at (300, 200): index 0 starts near x 0,
// and index 3, past the last of the three characters, lies at the measured text width.
TEST_F(Controls, LabelPositionsAreLocalToTheLabel) {
  auto* label = Make<TzUI_Label>(Main(), u"L", 300, 200, 200, 30);
  label->SetVerticalAlignment(taAlignTop);
  label->SetText(u"AiW");
  // The real face decides the widths: check the positions against its own measure.
  const TzPoint2f size = label->GetTextSize();
  EXPECT_GT(size.X, 0);
  const TzPoint2f start = label->GetPosByIndex(0), end = label->GetPosByIndex(3);
  EXPECT_LT(start.X, 5);
  EXPECT_NEAR(end.X, size.X, 1);
  EXPECT_EQ(label->GetIndexByPos({start.X + 0.5f, start.Y}), 0);
  // A point 50 pixels beyond the end of the text maps to no index, which is reported as -1.
  EXPECT_EQ(label->GetIndexByPos({end.X + 50, start.Y}), -1);
}

// The ellipse is drawn in screen terms: the centre x is 10 + 100 / 2 = 60 and the vertical radius
// is 50 / 2 = 25. The shape takes clicks only once ofCatchMouseClick is added, and it never takes
// the focus.
TEST_F(Controls, ShapesAndImagesDrawTheirSkin) {
  auto* shape = Make<TzUI_Shape>(Main(), u"S", 10, 10, 100, 50);
  ASSERT_NE(shape->Shape(), nullptr);
  shape->Shape()->SetColor({0, 0, 1, 1});
  shape->SetShapeKind(skEllipse);
  ASSERT_NE(dynamic_cast<TzUI_GeometryEllipseSkin*>(shape->Shape()), nullptr);
  Run(1);
  mRender->mCalls.clear();
  Step(0);
  int ellipses = 0;
  for (const DrawCall& d : mRender->mCalls)
    if (d.Kind == DrawCall::kEllipse) {
      ++ellipses;
      EXPECT_FLOAT_EQ(d.Center.X, 60);
      EXPECT_FLOAT_EQ(d.Radius.Y, 25);
    }
  EXPECT_EQ(ellipses, 1);
  int clicked = 0;
  shape->AddFlags(SetOf16({ofCatchMouseClick}));
  shape->mOnClick = [&](void*) { ++clicked; };
  Click(50, 30);
  EXPECT_EQ(clicked, 1);
  EXPECT_EQ(Focused(), nullptr);  // an image takes no focus
}

TEST_F(Controls, ATrimmedControlClipsToItsRectangleCountedFromTheBottomEdge) {
  auto* panel = Make<TzUI_HiddenPanel>(Main(), u"P", 10, 20, 100, 50);
  Make<TzUI_Shape>(panel, u"Big", -50, -50, 400, 400);
  panel->SetTrimArea(true);
  Run(1);
  mRender->mLocks.clear();
  Step(0);
  // The clip is counted from the bottom edge: a top of 20 plus a height of 50 gives kHeight - 70,
  // with x 10 and a size of 100 x 50, followed by one empty entry.
  const std::vector<std::array<int32_t, 4>> expected = {{10, kHeight - 70, 100, 50}, {}};
  EXPECT_EQ(mRender->mLocks, expected);
}

}  // namespace
}  // namespace uitest
