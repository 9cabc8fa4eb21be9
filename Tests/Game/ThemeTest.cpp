// The game's theme on the recording harness: the look each class wears (pictures, borders,
// tints, fonts, cursors, flags) by first match, the windows, the fades, the sounds, the modality
// delimiter, three-part hints, the caret, the key-binding field and missing pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>
#include <type_traits>

#include "Core/zIniFile.h"
#include "Theme/zgTheme.h"
#include "Platform/zpKeys.h"
#include "Platform/zpTime.h"
#include "Resources/PictureFixtures.h"
#include "Resources/zSFS.h"
#include "Scene/zScenes.h"
#include "Scene/zStdScene.h"
#include "Sound/FakeAudioDevice.h"
#include "Sound/WavMaker.h"
#include "Sound/zSound.h"
#include "UI/UIHarness.h"
#include "UI/zUI_Animation.h"
#include "UI/zUI_DefTheme.h"
#include "UI/zUI_ObjAnim.h"
#include "UI/zUI_SkinEdit.h"

namespace {

using namespace uitest;

// The name a skin loads a picture by, with the pixel size the fixture generates for it.
struct PictureSize {
  const char16_t* Name;
  int W, H;
};
// Every picture the theme asks for, served as a generated PNG of the listed size. A test that
// needs a picture missing erases it from mFiles afterwards, as the missing-picture test does with
// UI:Button_01.png.
constexpr PictureSize kPictures[] = {
    {u"UI:Cursor\\Starting.png", 256, 38}, {u"UI:Cursor\\Size.png", 192, 38}, {u"UI:Cursor\\SizeAll.png", 256, 38},
    {u"UI:Cursor\\Edit.png", 192, 38},     {u"UI:Windows\\Menu.png", 16, 16}, {u"UI:Windows\\Settings.png", 16, 16},
    {u"UI:Windows\\Dialog2.png", 16, 16},  {u"UI:Inventory\\BackPack.png", 16, 16},
    {u"UI:Inventory\\StatusPanel.png", 16, 16}, {u"UI:PDA\\window.png", 16, 16}, {u"UI:Edit.png", 48, 30},
    {u"UI:Arrow\\Down.png", 14, 14},       {u"UI:SmalButton.png", 38, 39},    {u"UI:GaugeBK.png", 48, 16},
    {u"UI:GaugeFK.png", 48, 16},           {u"UI:Slider.png", 12, 25},        {u"UI:Hint.png", 48, 48},
    {u"UI:CheckBox.png", 31, 29},          {u"UI:CheckBoxX.png", 31, 29},     {u"UI:Selection.png", 210, 50},
    {u"UI:Button_01.png", 110, 40},        {u"UI:PDA\\Button.png", 96, 24},
};

// Compares two colours channel by channel within 1e-4, so theme values such as 0.7f match whatever
// arithmetic produced them.
bool Same(const TzColor4f& a, const TzColor4f& b) {
  return std::fabs(a.R - b.R) < 1e-4f && std::fabs(a.G - b.G) < 1e-4f && std::fabs(a.B - b.B) < 1e-4f &&
         std::fabs(a.A - b.A) < 1e-4f;
}
// Formats a colour for failure messages.
std::string Text(const TzColor4f& c) {
  return "(" + std::to_string(c.R) + ", " + std::to_string(c.G) + ", " + std::to_string(c.B) + ", " +
         std::to_string(c.A) + ")";
}
// Formats a rectangle as (Left, Top, Right, Bottom). The windows and track-bar tests compare
// rectangles through this text, so equality there means equality to to_string's six decimals.
std::string Text(const TzRect4f& r) {
  return "(" + std::to_string(r.Left) + ", " + std::to_string(r.Top) + ", " + std::to_string(r.Right) + ", " +
         std::to_string(r.Bottom) + ")";
}

// Harness fixture with the game's theme over pictures of known sizes, plus helpers that read the
// recorded draws, the live animations and the reported messages.
class ThemeTest : public UIHarness {
 protected:
  void SetUp() override {
    UIHarness::SetUp();
    // Pictures are registered before the theme is set, each as a PNG at the size the table gives
    // and with every byte 200.
    for (const PictureSize& p : kPictures) AddPicture(p.Name, p.W, p.H);
    mApp->SetTheme(ThemeClassOf<TzgTheme>());
  }

  void AddPicture(const TzString& aName, int aWidth, int aHeight) {
    // The buffer holds width x height x 4 bytes, all 200; only the picture's size matters to the
    // look tests.
    AddFile(aName, restest::EncodePng(aWidth, aHeight, true, std::vector<uint8_t>(size_t(aWidth) * aHeight * 4, 200)));
  }
  // A control at (100, 100), 120 x 30, past its show animation.
  template <class T>
  T* Make(TzUI_Object* aOwner = nullptr) {
    // A null owner means the main modality.
    T* c = TzUI_Object::Create<T>(aOwner ? aOwner : Main());
    c->SetBounds(100, 100, 120, 30);
    // Ending the show animation here leaves the control at its final colour and state before the
    // test looks at it.
    FinishControlAnimations(c);
    return c;
  }
  void Paint() {
    // The recorded calls are cleared first, so the zero-length step leaves exactly one frame's
    // draws in mCalls.
    mRender->mCalls.clear();
    Step(0);
  }
  // The draws of one picture (as a UI skin loads it).
  std::vector<DrawCall> DrawsOf(const TzString& aPicture) const {
    std::vector<DrawCall> draws;
    for (const DrawCall& c : mRender->mCalls)
      if (c.Kind == DrawCall::kTexturedRect && c.Texture == UIImageName(aPicture)) draws.push_back(c);
    return draws;
  }
  // The rectangle all the draws of the picture cover together (a nine-slice draws nine pieces).
  static TzRect4f Union(const std::vector<DrawCall>& aDraws) {
    // Starts inverted so the first draw sets every side. With no draws the result stays inverted
    // (Left 1e9, Right -1e9), which no expected rectangle matches.
    TzRect4f r{1e9f, 1e9f, -1e9f, -1e9f};
    for (const DrawCall& c : aDraws) {
      r.Left = std::min(r.Left, c.Dst.fLeft);
      r.Top = std::min(r.Top, c.Dst.fTop);
      r.Right = std::max(r.Right, c.Dst.fRight);
      r.Bottom = std::max(r.Bottom, c.Dst.fBottom);
    }
    return r;
  }
  // Live colour animations of an object.
  std::vector<TzUI_ColorControlAnimation*> Fades(const TzUI_Object* aObject) const {
    std::vector<TzUI_ColorControlAnimation*> fades;
    // Colour animations on the object that are not marked deleted, so finished ones the manager
    // still lists are left out.
    for (const auto& a : mApp->AnimationManager()->Animations())
      if (auto* f = dynamic_cast<TzUI_ColorControlAnimation*>(a.get()); f && !f->Deleted() && f->Control() == aObject)
        fades.push_back(f);
    return fades;
  }
  int MessagesAbout(const TzString& aName) const {
    // Counts messages that mention the name anywhere, so a report repeated on each use would show
    // as more than one.
    return static_cast<int>(std::count_if(mMessages.begin(), mMessages.end(), [&](const TzString& m) {
      return m.find(aName) != TzString::npos;
    }));
  }
};

// Expected tints and font colours shared by the tables below.
constexpr TzColor4f kWhite{1, 1, 1, 1}, kBlack{0, 0, 0, 1}, kGrey{0.5f, 0.5f, 0.5f, 1},
    kLight{0.7f, 0.7f, 0.7f, 1}, kWarm{1, 0.8f, 0.7f, 1};
constexpr TFontStyles kRegular = 0, kBold = 1;
// Skin flag values as the tests expect them; kFlagsAll, 7, is the bitwise union of kStateAnimSolid
// (3) and kFontFlag (4).
constexpr uint8_t kFlagsAll = 7, kStateAnim = 1, kStateAnimSolid = 3, kFontFlag = 4;

// Makes a control of the class in the owner.
using Maker = std::function<TzUI_SkinControl*(ThemeTest&, TzUI_Object*)>;
// Builds a Maker for class T that places the control as Make does, so every look case sees the
// same bounds; the fixture argument is unused.
template <class T>
Maker Of() {
  return [](ThemeTest& t, TzUI_Object* aOwner) -> TzUI_SkinControl* {
    T* c = TzUI_Object::Create<T>(aOwner);
    c->SetBounds(100, 100, 120, 30);
    FinishControlAnimations(c);
    (void)t;
    return c;
  };
}

// One row of the look table: which control, which state it is put in, and what that state must
// show.
struct LookCase {
  const char* Name;
  Maker Make;
  const char16_t* State;
  const char16_t* Picture;  // null: the state draws no picture
  TzRect4f Drawn;           // where the picture lands for a control at (100, 100, 220, 130)
  TzColor4f Tint;
  TzColor4f FontColor;
  TFontStyles Styles;
  float FontSize;
  const char16_t* Cursor;
  // Compared with the control's SkinFlags(), not the state's.
  uint8_t SkinFlags;
};

// For each class and state the table gives the expected look; classes without a look of their own,
// such as the key field or a menu item outside a menu, must show the look they fall through to.
TEST_F(ThemeTest, EachClassWearsTheLookOfItsFirstMatchInEveryState) {
  // exact is the control's own rectangle, (100, 100) plus 120 x 30; edit grows it by 2 on every
  // side, the edit borders reaching past the field.
  const TzRect4f exact{100, 100, 220, 130}, edit{98, 98, 222, 132};
  const LookCase cases[] = {
      // The key field is a flat button, yet it wears the edit look.
      {"hot key Normal", Of<TzUI_HotKeyInput>(), u"Normal", u"UI:Edit.png", edit, {0.4f, 0.4f, 0.4f, 1}, kGrey, kRegular, 0, u"Edit", kFlagsAll},
      {"hot key Active", Of<TzUI_HotKeyInput>(), u"Active", u"UI:Edit.png", edit, kLight, kWhite, kBold, 0, u"Edit", kFlagsAll},
      {"hot key Pressed", Of<TzUI_HotKeyInput>(), u"Pressed", u"UI:Edit.png", edit, {0.6f, 0.6f, 0.6f, 1}, kWhite, kBold, 0, u"Edit", kFlagsAll},
      {"hot key Disable", Of<TzUI_HotKeyInput>(), u"Disable", u"UI:Edit.png", edit, kWhite, kGrey, kRegular, 0, u"Edit", kFlagsAll},
      {"edit Normal", Of<TzUI_Edit>(), u"Normal", u"UI:Edit.png", edit, kGrey, kGrey, kRegular, 0, u"Edit", kFlagsAll},
      {"edit Active", Of<TzUI_Edit>(), u"Active", u"UI:Edit.png", edit, kLight, kWhite, kRegular, 0, u"Edit", kFlagsAll},
      {"edit Disable", Of<TzUI_Edit>(), u"Disable", u"UI:Edit.png", edit, kGrey, kGrey, kRegular, 0, u"Edit", kFlagsAll},
      {"combo Active", Of<TzUI_ComboEdit>(), u"Active", u"UI:Edit.png", edit, kLight, kWhite, kRegular, 0, u"Edit", kFlagsAll},
      {"flat Normal", Of<TzUI_FlatButton>(), u"Normal", nullptr, {}, kWhite, {0.9f, 0.9f, 0.9f, 1}, kRegular, 0, u"Button", kFontFlag},
      {"flat Active", Of<TzUI_FlatButton>(), u"Active", u"UI:Selection.png", {115, 95, 205, 135}, kWhite, kWhite, kBold, 0, u"Button", kFontFlag},
      {"flat Pressed", Of<TzUI_FlatButton>(), u"Pressed", u"UI:Selection.png", {115, 95, 205, 135}, kWhite, kWhite, kRegular, 0, u"Button", kFontFlag},
      {"tab Normal", Of<TzUI_FlatButtonTab>(), u"Normal", nullptr, {}, kWhite, kGrey, kRegular, 0, u"Button", kFontFlag},
      {"tab Active", Of<TzUI_FlatButtonTab>(), u"Active", nullptr, {}, kWhite, kWarm, kBold, 0, u"Button", kFontFlag},
      {"tab Pressed", Of<TzUI_FlatButtonTab>(), u"Pressed", nullptr, {}, kWhite, kWarm, kBold, 0, u"Button", kFontFlag},
      {"last entry Normal", Of<TzUI_FlatButtonEx>(), u"Normal", nullptr, {}, kWhite, kGrey, kRegular, 0, u"Button", kFontFlag},
      {"last entry Active", Of<TzUI_FlatButtonEx>(), u"Active", nullptr, {}, kWhite, kWarm, kBold, 0, u"Button", kFontFlag},
      {"last entry Pressed", Of<TzUI_FlatButtonEx>(), u"Pressed", nullptr, {}, kWhite, {1, 1, 0.7f, 1}, kRegular, 0, u"Button", kFontFlag},
      {"PDA Normal", Of<TzUI_PDAButton>(), u"Normal", u"UI:PDA\\Button.png", exact, kWhite, {1, 0.9f, 0.8f, 1}, kRegular, 0, u"Button", kFontFlag},
      {"PDA Active", Of<TzUI_PDAButton>(), u"Active", u"UI:PDA\\Button.png", exact, kWhite, kWhite, kBold, 0, u"Button", kFontFlag},
      {"PDA Pressed", Of<TzUI_PDAButton>(), u"Pressed", u"UI:PDA\\Button.png", exact, {1, 0.7f, 0.5f, 1}, kWhite, kBold, 0, u"Button", kFontFlag},
      {"PDA Disable", Of<TzUI_PDAButton>(), u"Disable", u"UI:PDA\\Button.png", exact, kGrey, kGrey, kRegular, 0, u"Button", kFontFlag},
      {"button Normal", Of<TzUI_Button>(), u"Normal", u"UI:Button_01.png", {95, 95, 225, 135}, kWhite, kWhite, kRegular, 14, u"Button", kFontFlag},
      {"button Active", Of<TzUI_Button>(), u"Active", u"UI:Button_01.png", {95, 95, 225, 135}, kWarm, kWhite, kRegular, 16, u"Button", kFontFlag},
      {"button Pressed", Of<TzUI_Button>(), u"Pressed", u"UI:Button_01.png", {96, 96, 224, 134}, kWarm, kWarm, kRegular, 14, u"Button", kFontFlag},
      // A menu item outside a menu is a plain button.
      {"item outside a menu", Of<TzUI_PopupMenuItem>(), u"Normal", u"UI:Button_01.png", {95, 95, 225, 135}, kWhite, kWhite, kRegular, 14, u"Button", kFontFlag},
      {"speed Normal", Of<TzUI_SpeedButton>(), u"Normal", u"UI:SmalButton.png", {91, 91, 229, 139}, kLight, kBlack, kRegular, 0, u"Button", kStateAnim},
      {"speed Active", Of<TzUI_SpeedButton>(), u"Active", u"UI:SmalButton.png", {92, 92, 228, 138}, kWhite, kBlack, kRegular, 0, u"Button", kStateAnim},
      {"tool Pressed", Of<TzUI_ToolButton>(), u"Pressed", u"UI:SmalButton.png", {93, 93, 227, 137}, kWhite, kBlack, kRegular, 0, u"Button", kStateAnim},
      {"check box Normal", Of<TzUI_CheckBox>(), u"Normal", u"UI:CheckBox.png", exact, kWhite, kBlack, kRegular, 0, u"Button", kStateAnim},
      {"check box Disable", Of<TzUI_CheckBox>(), u"Disable", u"UI:CheckBox.png", exact, kWhite, kBlack, kRegular, 0, u"Button", kStateAnim},
      {"hint", Of<TzUI_HintStd>(), u"Normal", u"UI:Hint.png", {100, 100, 220, 132}, {1, 1, 1, 0.85f}, kBlack, kRegular, 0, u"Default", kStateAnimSolid},
      {"menu", Of<TzUI_PopupMenu>(), u"Normal", u"UI:Hint.png", {90, 90, 230, 141}, {1, 1, 1, 0.85f}, kBlack, kRegular, 0, u"Default", kStateAnimSolid},
      {"plain panel", Of<TzUI_CustomPanel>(), u"Normal", nullptr, {}, kWhite, kBlack, kRegular, 0, u"Default", 0},
  };
  // Each case makes a new control, puts it in the state, paints one frame, then checks both the
  // draws and the state's own values.
  for (const LookCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TzUI_SkinControl* control = c.Make(*this, Main());
    // States are looked up by name; every state named in the table must exist on its class.
    TzUI_SkinControlState* state = control->FindState(c.State);
    ASSERT_NE(state, nullptr);
    // Disable is reached by disabling the control; every other state is set directly.
    if (TzString(c.State) == u"Disable")
      control->SetEnabled(false);
    else
      control->SetCurrentState(state);
    // Ends the fade into the new state, so the painted tint is the state's final colour and not a
    // value part way.
    FinishControlAnimations(control);
    Paint();
    if (c.Picture) {
      const std::vector<DrawCall> draws = DrawsOf(c.Picture);
      ASSERT_FALSE(draws.empty()) << "no draw of " << Utf8(c.Picture);
      // A nine-slice draws several pieces, so their union is compared: the button's 95..225 is 5
      // pixels out on each side, speed Normal's 91..229 is 9 out, and the menu's 90..141 is 10 out
      // with 11 at the bottom.
      const TzRect4f drawn = Union(draws);
      EXPECT_NEAR(drawn.Left, c.Drawn.Left, 1e-3) << Text(drawn);
      EXPECT_NEAR(drawn.Top, c.Drawn.Top, 1e-3) << Text(drawn);
      EXPECT_NEAR(drawn.Right, c.Drawn.Right, 1e-3) << Text(drawn);
      EXPECT_NEAR(drawn.Bottom, c.Drawn.Bottom, 1e-3) << Text(drawn);
      // The first piece's colour stands for the tint of all of them.
      EXPECT_TRUE(Same(draws.front().Color, c.Tint)) << Text(draws.front().Color);
    } else {
      // With no picture expected, the state must hold no skin at all, not just draw nothing.
      EXPECT_EQ(state->Skin(), nullptr);
    }
    EXPECT_TRUE(Same(state->Color(), c.Tint)) << Text(state->Color());
    EXPECT_TRUE(Same(state->FontColor(), c.FontColor)) << Text(state->FontColor());
    EXPECT_EQ(state->FontStyles(), c.Styles);
    // Compared exactly: button states expect 14 in Normal and Pressed and 16 in Active, every
    // other case 0.
    EXPECT_EQ(state->FontSize(), c.FontSize);
    // Compared as UTF-8 so a mismatch prints readably.
    EXPECT_EQ(Utf8(control->Cursor()), Utf8(c.Cursor));
    EXPECT_EQ(control->SkinFlags(), c.SkinFlags);
    // Freed at once, so the next case's paint records only its own control's draws.
    control->Free();
    mApp->FreePendingObjects();
  }
}

TEST_F(ThemeTest, SpecialMatchesComboArrowCheckMarkTabFocusAndMenuItems) {
  // The combo edit: the arrow on its drop-down button, then the edit look.
  auto* combo = Make<TzUI_ComboEdit>();
  // The drop-down button's image is the arrow picture by file name, while the edit look comes from
  // the state's skin.
  EXPECT_EQ(Utf8(combo->ButtonCombo()->Image()->FileName()), "UI:Arrow\\Down.png");
  // 14 is the arrow picture's own width from kPictures, not the button's.
  EXPECT_EQ(combo->ButtonCombo()->Image()->Width(), 14) << "the arrow keeps its own size";
  ASSERT_NE(combo->NormalState()->Skin(), nullptr);
  EXPECT_EQ(combo->Cursor(), u"Edit");

  // The check mark.
  auto* box = Make<TzUI_CheckBox>();
  // Down puts the box in its checked look, where the mark is a separate picture that must appear
  // in the painted frame.
  box->SetDown(true);
  FinishControlAnimations(box);
  Paint();
  EXPECT_FALSE(DrawsOf(u"UI:CheckBoxX.png").empty());

  // Tabs no longer take the focus on hover; other flat buttons still do.
  EXPECT_FALSE(Make<TzUI_FlatButtonTab>()->HasFlag(ofFocusOnMouseEnter));
  // The same flag on another flat button class shows the tab's case is particular to tabs.
  EXPECT_TRUE(Make<TzUI_FlatButtonEx>()->HasFlag(ofFocusOnMouseEnter));

  // The PDA tab's caption is set in Tahoma; other captions in the labels' face.
  EXPECT_EQ(Make<TzUI_PDAButton>()->Caption()->Font().Name(), u"Tahoma");
  // The plain button's caption uses the same face the labels get, checked again below.
  EXPECT_EQ(Make<TzUI_Button>()->Caption()->Font().Name(), u"Cranberry Cyr");

  // A menu item: a warm rectangle when active, no picture otherwise.
  auto* menu = Make<TzUI_PopupMenu>();
  // Added with an empty second text, a no-op handler and an empty last argument; only the item's
  // look is tested.
  TzUI_PopupMenuItem* item = menu->AddItem(u"Пункт", TzString(), [](void*) {}, {});
  EXPECT_EQ(item->NormalState()->Skin(), nullptr);
  // The active state's skin must be a geometry rectangle, not a picture.
  auto* rect = dynamic_cast<TzUI_GeometryRectSkin*>(item->ActiveState()->Skin());
  ASSERT_NE(rect, nullptr);
  // Fill and border share the warm colour at 0.75 alpha.
  EXPECT_TRUE(Same(rect->Color(), {1, 0.8f, 0.7f, 0.75f}));
  EXPECT_TRUE(Same(rect->BorderColor(), {1, 0.8f, 0.7f, 0.75f}));
  EXPECT_EQ(rect->BorderWidth(), 1);
  EXPECT_TRUE(Same(item->NormalState()->FontColor(), kWhite));
  EXPECT_TRUE(Same(item->ActiveState()->FontColor(), kBlack));
  EXPECT_TRUE(Same(item->PressedState()->FontColor(), kWarm));
  EXPECT_EQ(item->Cursor(), u"Button");
  // Menu items carry kFontFlag only, like the flat and plain buttons in the look table.
  EXPECT_EQ(item->SkinFlags(), kFontFlag);

  // Labels: the theme's face, size and colour.
  auto* label = Make<TzUI_Label>();
  EXPECT_EQ(label->Font().Name(), u"Cranberry Cyr");
  // 13 is also the height the windows test falls back to when a case gives 0.
  EXPECT_EQ(label->Font().Height(), 13);
  EXPECT_TRUE(Same(label->Color(), kWhite));

  // The gauge: nine-slices with 9-pixel sides for the background and the bar, and no states.
  auto* gauge = Make<TzUI_Gauge>();
  // At 50 the bar must cover half the 120-pixel width, 60 pixels, as checked below.
  gauge->SetProgress(50);
  Paint();
  EXPECT_EQ(Utf8(gauge->FileName()), "UI:GaugeBK.png");
  EXPECT_EQ(Utf8(gauge->ProgressBar()->FileName()), "UI:GaugeFK.png");
  auto* back = dynamic_cast<TzUI_TextureSkin*>(gauge->Skin());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Frames().size(), 10u);
  // The background's side offset is 9 on the left and 0 on top.
  EXPECT_EQ(back->Offset().Left, 9);
  EXPECT_EQ(back->Offset().Top, 0);
  // Measured from the bar picture's draws after Paint, so the width is what was actually drawn.
  const TzRect4f bar = Union(DrawsOf(u"UI:GaugeFK.png"));
  EXPECT_NEAR(bar.Right - bar.Left, 60, 1e-3) << "half of the 120 pixels";
}

TEST_F(ThemeTest, ButtonCaptionTakesTheStateFontOnDraw) {
  auto* button = Make<TzUI_Button>();
  button->SetCaption(u"Вход");
  // Clearing the focus first leaves the mouse as the only reason for the Active state.
  Main()->SetFocusedObject(nullptr);  // a new button takes the focus, which makes it Active too
  Move(150, 110);  // the mouse comes over it: Active
  ASSERT_EQ(button->CurrentState(), button->ActiveState());
  FinishControlAnimations(button);
  Paint();
  // 16 is the Active state's font size from the look table.
  EXPECT_EQ(button->Caption()->Font().Height(), 16);
  EXPECT_TRUE(Same(button->Caption()->Color(), kWhite));
  Move(500, 500);
  FinishControlAnimations(button);
  Paint();
  // Once the mouse leaves, the next draw sets the caption back to the Normal state's 14.
  EXPECT_EQ(button->Caption()->Font().Height(), 14);
}

TEST_F(ThemeTest, TrackBarLineAndTracker) {
  auto* bar = TzUI_Object::Create<TzUI_HTrackBar>(Main());
  // 200 x 25, so the centre line's top of 7.5 is (25 - 10) / 2.
  bar->SetBounds(100, 100, 200, 25);
  FinishControlAnimations(bar);
  TzUI_Image* line = bar->CenterLine();
  EXPECT_EQ(line->Height(), 10);
  EXPECT_EQ(line->Top(), 7.5f) << "centred in the bar";
  EXPECT_EQ(line->Width(), 200);
  EXPECT_TRUE(Same(line->Color(), kGrey));
  // The line is a texture skin with 6-pixel left and bottom offsets.
  auto* lineSkin = dynamic_cast<TzUI_TextureSkin*>(line->Skin());
  ASSERT_NE(lineSkin, nullptr);
  EXPECT_EQ(lineSkin->Frames().size(), 10u);
  EXPECT_EQ(lineSkin->Offset().Left, 6);
  EXPECT_EQ(lineSkin->Offset().Bottom, 6);
  EXPECT_EQ(bar->Cursor(), u"Button");

  TzUI_ScrollBarTracker* tracker = bar->Tracker();
  // 12 x 25 is the Slider picture's size in kPictures, and 25 is also the bar's height.
  EXPECT_EQ(tracker->Width(), 12);
  EXPECT_EQ(tracker->Height(), 25);
  EXPECT_EQ(tracker->Cursor(), u"Drag");
  EXPECT_EQ(tracker->SkinFlags(), kStateAnimSolid);
  // Moving the tracker before painting puts it off the start, so the slider's union must follow
  // its real place.
  bar->SetPosition(50);
  Paint();
  // The slider exactly over the tracker (no borders of the button look it had first).
  const TzRect4f slider = Union(DrawsOf(u"UI:Slider.png"));
  const TzRect4f t = tracker->GetWindowRect();
  // Compared as text so both rectangles print on failure.
  EXPECT_EQ(Text(slider), Text(t));
  // Normal, Active and Disable stay white; only Pressed is tinted, to (0.8, 0.8, 1).
  for (TzUI_SkinControlState* s : {tracker->NormalState(), tracker->ActiveState(), tracker->DisableState()})
    EXPECT_TRUE(Same(s->Color(), kWhite)) << Utf8(s->StateName());
  EXPECT_TRUE(Same(tracker->PressedState()->Color(), {0.8f, 0.8f, 1, 1}));
  auto* pressed = dynamic_cast<TzUI_TextureSkin*>(tracker->PressedState()->Skin());
  ASSERT_NE(pressed, nullptr);
  // The pressed skin's first frame is the slider texture under its UI image name.
  EXPECT_EQ(Utf8(pressed->Frames()[0]->Texture()->FileName()), Utf8(UIImageName(u"UI:Slider.png")));
}

TEST_F(ThemeTest, WindowsTakeTheirPictureSizeAndCaption) {
  struct Case {
    const char* Name;
    std::function<TzUI_CustomWindow*(TzUI_Object*)> Make;
    const char16_t* Picture;  // null: none
    TzRect4f Bounds;          // after creation in the 800 x 600 main modality
    float CaptionLeft, CaptionTop;
    TzColor4f CaptionColor;
    int CaptionHeight;  // 0: the label's own
  };
  // The tag's type member carries the window class into this generic lambda, which returns a maker
  // that creates that class in the given owner.
  auto of = [](auto aTag) {
    using T = typename decltype(aTag)::type;
    return [](TzUI_Object* aOwner) -> TzUI_CustomWindow* { return TzUI_Object::Create<T>(aOwner); };
  };
  // Most windows keep the origin; the dialog is centred, 545 x 431 in 800 x 600, which gives
  // (127.5, 84.5) to (672.5, 515.5).
  const Case cases[] = {
      {"menu", of(std::type_identity<TzUI_Window_Menu>{}), u"UI:Windows\\Menu.png", {0, 0, 0, 0}, 0, 22, kWarm, 14},
      {"settings", of(std::type_identity<TzUI_Window_Settings>{}), u"UI:Windows\\Settings.png", {0, 0, 0, 0}, 100, 70, kBlack, 20},
      {"dialog", of(std::type_identity<TzUI_Window_DialogSmall>{}), u"UI:Windows\\Dialog2.png", {127.5f, 84.5f, 672.5f, 515.5f}, 0, 0, kWhite, 0},
      {"backpack", of(std::type_identity<TzUI_Window_BackPack>{}), u"UI:Inventory\\BackPack.png", {0, 0, 500, 623}, 0, 10, kWhite, 14},
      {"status", of(std::type_identity<TzUI_Window_StatusPanel>{}), u"UI:Inventory\\StatusPanel.png", {0, 0, 403, 152}, 0, 0, kWhite, 0},
      {"PDA", of(std::type_identity<TzUI_Window_PDA>{}), u"UI:PDA\\window.png", {0, 0, 725, 788}, 0, 0, kWhite, 0},
      {"plain", of(std::type_identity<TzUI_CustomWindow>{}), nullptr, {0, 0, 0, 0}, 0, 0, kWhite, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TzUI_CustomWindow* window = c.Make(Main());
    // Compared as text so the whole rectangle prints on failure.
    EXPECT_EQ(Text(window->Bounds()), Text(c.Bounds));
    EXPECT_EQ(window->SkinFlags(), 0);
    TzUI_Label* caption = window->Caption();
    EXPECT_EQ(caption->Font().Style(), kBold) << "every caption is bold";
    EXPECT_EQ(caption->Left(), c.CaptionLeft);
    EXPECT_EQ(caption->Top(), c.CaptionTop);
    EXPECT_TRUE(Same(caption->Color(), c.CaptionColor)) << Text(caption->Color());
    // A case height of 0 falls back to 13, the label height seen in the special-matches test.
    EXPECT_EQ(caption->Font().Height(), c.CaptionHeight ? c.CaptionHeight : 13);
    // Every state of a window with a picture holds one frame of that picture; a window without one
    // has no skin in any state.
    for (TzUI_SkinControlState* s : {window->NormalState(), window->ActiveState(), window->DisableState()}) {
      auto* skin = dynamic_cast<TzUI_TextureSkin*>(s->Skin());
      if (!c.Picture) {
        EXPECT_EQ(s->Skin(), nullptr);
        continue;
      }
      ASSERT_NE(skin, nullptr) << Utf8(s->StateName());
      EXPECT_EQ(skin->Frames().size(), 1u);
      EXPECT_EQ(Utf8(skin->Frames()[0]->Texture()->FileName()), Utf8(UIImageName(c.Picture)));
    }
    // Freed with the pending objects flushed before the next window is made.
    window->Free();
    mApp->FreePendingObjects();
  }
  // A dialog keeps no anchors: it stays centred when the screen changes size.
  auto* dialog = TzUI_Object::Create<TzUI_Window_DialogSmall>(Main());
  EXPECT_EQ(dialog->Anchors(), 0);
  // Resizing the application recentres the dialog: (1000 - 545) / 2 gives a left of 227.5.
  mApp->SetSize({1000, 800});
  EXPECT_EQ(dialog->Left(), (1000 - 545) / 2.0f);
}

TEST_F(ThemeTest, FadesByClass) {
  struct Case {
    const char* Name;
    std::function<TzUI_Object*()> Make;
    float Time, Delay;  // 0: no fade
  };
  // Time 0 marks classes that must get no show fade; only the dialogue frame waits, 1 second
  // before its 1.5-second fade.
  const Case cases[] = {
      {"dialogue frame", [&] { return TzUI_Object::Create<TzUI_FadeAnimationImage>(Main()); }, 1.5f, 1},
      {"modality", [&] { return mApp->OpenModality(false, true); }, 0.5f, 0},
      {"menu", [&] { return TzUI_Object::Create<TzUI_PopupMenu>(Main()); }, 0.3f, 0},
      {"window", [&] { return TzUI_Object::Create<TzUI_Window_Menu>(Main()); }, 0.3f, 0},
      {"hint", [&] { return TzUI_Object::Create<TzUI_HintStd>(Main()); }, 0.3f, 0},
      {"button", [&] { return TzUI_Object::Create<TzUI_Button>(Main()); }, 0, 0},
      {"label", [&] { return TzUI_Object::Create<TzUI_Label>(Main()); }, 0, 0},
      {"a window that closes its modality",
       [&] { return TzUI_Object::CreateFlagged<TzUI_Window_DialogSmall>(Main(), SetOf16({ofCloseModalityOnDestroy})); }, 0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TzUI_Object* object = c.Make();
    // The fade started by creation, looked up right away.
    auto shows = Fades(object);
    if (c.Time == 0) {
      EXPECT_TRUE(shows.empty());
      continue;
    }
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0]->AnimationTime(), c.Time);
    EXPECT_EQ(shows[0]->AnimationDelay(), c.Delay);
    // A show fade runs alpha from 0 to 1.
    EXPECT_EQ(shows[0]->StartColor().A, 0);
    EXPECT_EQ(shows[0]->FinishColor().A, 1);
    // Hiding (which ends the show first): the same time, no delay, to alpha 0.
    FinishControlAnimations(object);
    // Asks the theme to animate the hiding with an empty callback; true means it took the hide on.
    EXPECT_TRUE(mApp->Theme()->AnimateControlHiding(object, [] {}));
    auto hides = Fades(object);
    ASSERT_EQ(hides.size(), 1u);
    EXPECT_EQ(hides[0]->AnimationTime(), c.Time);
    EXPECT_EQ(hides[0]->AnimationDelay(), 0);
    EXPECT_EQ(hides[0]->FinishColor().A, 0);
    // Ends the hide so this object's fade does not run into the next case.
    FinishControlAnimations(object);
  }
}

TEST_F(ThemeTest, AQueryWindowOpensAndClosesAtOnceWhileItsModalityFades) {
  int yes = 0;
  // The yes handler counts its calls; the test ends with it never called.
  TzUI_Object* window = mApp->ShowQuery(u"Выйти?", [&](void*) { ++yes; }, {},
                                        TzUI_Object::ClassOf<TzUI_Window_DialogSmall>());
  ASSERT_NE(dynamic_cast<TzUI_Window_DialogSmall*>(window), nullptr);
  window->SetName(u"query");
  // Track lets IsAlive follow the window by its name.
  Track(window);
  TzUI_Modality* modality = Current();
  EXPECT_TRUE(Fades(window).empty()) << "the window opens without a fade";
  EXPECT_EQ(window->Color().A, 1);
  ASSERT_EQ(Fades(modality).size(), 1u);
  EXPECT_EQ(Fades(modality)[0]->AnimationTime(), 0.5f);
  // 0.6 s is past the modality's 0.5-second fade, so it ends fully opaque.
  Run(0.6f);
  EXPECT_EQ(modality->Color().A, 1);
  // Escape closes the modality with a fade; the window stays whole until the modality goes.
  EXPECT_TRUE(Key(VK_ESCAPE));
  EXPECT_TRUE(Fades(window).empty());
  ASSERT_EQ(Fades(modality).size(), 1u);
  EXPECT_EQ(Fades(modality)[0]->AnimationTime(), 0.5f);
  // At 0.3 s into the 0.5-second close the window is still alive; after 0.6 s it is gone.
  Run(0.3f);
  EXPECT_TRUE(IsAlive(u"query"));
  Run(0.3f);
  EXPECT_FALSE(IsAlive(u"query"));
  // Closing by Escape runs no yes handler and leaves no wait for a result.
  EXPECT_EQ(yes, 0);
  EXPECT_FALSE(mApp->WaitingForWindowResult());
}

// The pause box fades out under the game's theme: a box closed by the key may go only after the
// next one opened. Held for a while, then tapped: the game stays paused under exactly one box.
TEST_F(ThemeTest, PauseHeldOrTappedStaysPausedUnderOneBox) {
  // The fake clock starts at 10000 ms and advances only in frames().
  uint32_t tick = 10000;
  bool held = false;
  zpSetTickCountSource([&] { return tick; });
  // The key source reports the pause key down only while held is true.
  zpSetKeyStateSource([&](uint16_t aKey) { return held && aKey == VK_PAUSE; });
  // Scenes made here pick up the game's theme.
  TzStdScene::SetThemeClass(ThemeClassOf<TzgTheme>());
  // Puts the theme class and both fake sources back when the test leaves scope, whichever way it
  // ends.
  struct Restore {
    ~Restore() {
      TzStdScene::SetThemeClass({});
      zpSetKeyStateSource({});
      zpSetTickCountSource({});
    }
  } restore;
  auto scenes = std::make_unique<TzScenes>();
  auto* scene = scenes->New<TzStdScene>();
  // Frames of 50 ms; a paused scene gets no time, as the engine gives it.
  auto frames = [&](int aCount) {
    for (int i = 0; i < aCount; ++i) {
      // The clock moves 50 ms before each update, so 19 frames cover 950 ms.
      tick += 50;
      scene->Update(scene->Paused() ? 0 : 0.05f);
    }
  };
  auto openBoxes = [&] {
    size_t n = 0;
    // A box is any modality other than the main one that is not closing, so a box still fading out
    // does not count.
    for (const auto& m : scene->UI()->Modalities()) n += m.get() != scene->UI()->MainModality() && !m->Closing();
    return n;
  };
  held = true;
  frames(19);  // 0.9 s: on, off, on again while the first box still fades
  held = false;
  frames(40);  // every fade has ended
  EXPECT_TRUE(scene->Paused());
  EXPECT_EQ(openBoxes(), 1u);
  // Two modalities: the main one and the single box, so the boxes that faded out are gone.
  EXPECT_EQ(scene->UI()->Modalities().size(), 2u);
  // Quick taps, each just past the repeat delay, end paused or not by their count.
  for (int tap = 1; tap <= 5; ++tap) {
    held = true;
    // Nine frames held, 450 ms, then one frame released.
    frames(9);
    held = false;
    frames(1);
    // The game was paused before the taps, so odd taps leave it running and even taps paused, with
    // one box exactly when paused.
    EXPECT_EQ(scene->Paused(), tap % 2 == 0) << "tap " << tap;
    EXPECT_EQ(openBoxes(), tap % 2 == 0 ? 1u : 0u) << "tap " << tap;
  }
  // Five taps leave the game running; after 40 more frames the last box has faded out and only the
  // main modality remains.
  frames(40);
  EXPECT_FALSE(scene->Paused());
  EXPECT_EQ(scene->UI()->Modalities().size(), 1u);
  // The scenes are destroyed here, while the theme class and fake sources are still set.
  scenes.reset();
}

// A menu fading out after a click takes no second Enter: neither a plain item (its handler
// would run twice) nor a check item whose handler closes the menu (it would toggle back).
TEST_F(ThemeTest, AFadingMenuTakesNoSecondEnter) {
  // Runs once with a plain item and once with a check item.
  for (bool check : {false, true}) {
    SCOPED_TRACE(check ? "check item" : "plain item");
    TzUI_Modality* modality = mApp->OpenModality(true, false);
    auto* menu = TzUI_Object::Create<TzUI_PopupMenu>(modality);
    menu->SetName(u"Menu");
    Track(menu);
    int clicks = 0;
    // The handler counts clicks; for a check item it also closes the menu chain itself.
    TzUI_PopupMenuItem* item = menu->AddItem(u"Go", TzString(), [&](void*) {
      ++clicks;
      if (check) menu->CloseChain();
    }, {});
    item->SetIsCheckItem(check);
    menu->PopupAtPoint({100, 100});
    // 0.5 s lets the menu's 0.3-second show fade end before the item is focused.
    Run(0.5f);
    item->SetFocus();
    ASSERT_EQ(Focused(), item);
    // The first Enter clicks the item and starts the menu's fade out.
    EXPECT_TRUE(Key(VK_RETURN));
    ASSERT_FALSE(Fades(menu).empty()) << "the menu fades out";
    // 0.1 s into that 0.3-second fade, the second Enter and the Space must both be ignored.
    Run(0.1f);
    Key(VK_RETURN);
    Key(VK_SPACE);
    EXPECT_EQ(clicks, 1);
    // The one click leaves a check item down and a plain item up.
    EXPECT_EQ(item->Down(), check) << "a check item is not toggled back";
    // After a second the fade has ended, the menu is freed and its modality closed.
    Run(1);
    EXPECT_FALSE(IsAlive(u"Menu"));
    EXPECT_EQ(Current(), Main());
  }
}

// A window closed for reuse (hidden at the end of its fade): its focused button takes no key
// while the window fades or once it is hidden, no Tab lands in it, and the focus does not stay.
TEST_F(ThemeTest, AClosingOrHiddenWindowsButtonsTakeNoKeys) {
  auto* window = Make<TzUI_Window_Menu>();
  window->SetBounds(100, 100, 300, 200);
  // With ofHideOnClose, Close hides the window at the end of its fade instead of freeing it.
  window->AddFlags(SetOf16({ofHideOnClose}));
  int clicks = 0;
  auto* button = Make<TzUI_Button>(window);
  button->SetOnClick([&](void*) { ++clicks; });
  auto* other = Make<TzUI_Button>(window);
  button->SetFocus();
  // Before any closing, Enter on the focused button clicks it once.
  EXPECT_TRUE(Key(VK_RETURN));
  EXPECT_EQ(clicks, 1);
  // The first pass checks keys during the fade, the second after the window is hidden.
  for (bool faded : {false, true}) {
    SCOPED_TRACE(faded ? "hidden" : "fading");
    button->SetFocus();
    window->Close();
    // 0.5 s passes the window's 0.3-second fade, so the window ends hidden.
    if (faded) Run(0.5f);
    EXPECT_EQ(window->Visible(), !faded);
    EXPECT_NE(Focused(), button);
    EXPECT_FALSE(button->Usable());
    EXPECT_FALSE(button->CanKeepFocus());
    // Enter, Tab, Enter: the closed button must not click, and Tab must land on neither it nor its
    // sibling.
    Key(VK_RETURN);
    Key(VK_TAB);
    Key(VK_RETURN);
    EXPECT_EQ(clicks, 1);
    EXPECT_NE(Focused(), button);
    EXPECT_NE(Focused(), other);
    Run(0.5f);
    // Showing the window again makes the button usable for the next pass.
    window->Show(false);
    EXPECT_TRUE(button->Usable());
  }
}

// Shown again while its close fades: the window stays, whole and opaque, and takes keys; a
// window that would be freed at the fade's end is kept too.
TEST_F(ThemeTest, ShowDuringTheCloseFadeKeepsTheWindow) {
  for (bool reuse : {true, false}) {
    SCOPED_TRACE(reuse ? "hide on close" : "freed on close");
    auto* window = Make<TzUI_Window_Menu>();
    window->SetName(u"Window");
    Track(window);
    // Only the reuse pass sets ofHideOnClose; the other window would be freed at its fade's end.
    if (reuse) window->AddFlags(SetOf16({ofHideOnClose}));
    window->Close();
    EXPECT_TRUE(window->Closing());
    EXPECT_TRUE(window->Visible()) << "visible while it fades";
    // 0.1 s into the 0.3-second close fade, Show cancels the close.
    Run(0.1f);
    window->Show(false);
    EXPECT_FALSE(window->Closing());
    // After a full second the window is still alive, visible and at alpha 1.
    Run(1);
    ASSERT_TRUE(IsAlive(u"Window"));
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ(window->Color().A, 1);
    // A toggle by Closing(): closes again at once.
    if (window->Visible() && !window->Closing()) window->Close();
    EXPECT_TRUE(window->Closing());
    // Shown again during that new close, the window once more ends visible and opaque.
    window->Show(true);
    Run(1);
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ(window->Color().A, 1);
    // Freed and stepped so the next pass starts without it.
    window->Free();
    Step(0);
  }
}

TEST_F(ThemeTest, ModalityDelimiterDarkensAndAsksForBlur) {
  mApp->ShowMessage(u"Сообщение");
  TzUI_Modality* modality = Current();
  // The modality's effect colour is black at 0.3 alpha.
  EXPECT_TRUE(Same(modality->mModalityEffectColor, {0, 0, 0, 0.3f}));
  // Alphas around the draw threshold: 0.04 x 0.3 = 0.012 still draws, 0.03 x 0.3 = 0.009 does not.
  for (float alpha : {1.0f, 0.5f, 0.04f, 0.03f, 0.0f}) {
    SCOPED_TRACE(alpha);
    // Ends the modality's own fade so the alpha set next is the one painted.
    FinishControlAnimations(modality);
    modality->SetColor({1, 1, 1, alpha});
    Paint();
    std::vector<DrawCall> backdrop;
    // The backdrop is the plain rectangle spanning the whole kWidth x kHeight window.
    for (const DrawCall& d : mRender->mCalls)
      if (d.Kind == DrawCall::kRect && d.Dst.fLeft == 0 && d.Dst.fTop == 0 && d.Dst.fRight == kWidth &&
          d.Dst.fBottom == kHeight)
        backdrop.push_back(d);
    // 0.3 x 0.03 is below the 0.01 that draws anything.
    const bool drawn = alpha * 0.3f >= 0.01f;
    ASSERT_EQ(backdrop.size(), drawn ? 1u : 0u);
    if (!drawn) continue;
    // The darkening scales with alpha: at 0.5 it is black at 0.15.
    EXPECT_TRUE(Same(backdrop[0].Color, {0, 0, 0, 0.3f * alpha})) << Text(backdrop[0].Color);
    EXPECT_EQ(backdrop[0].Blend, bmAlpha);
    // The backdrop draw carries blur 1, LockDisp and the modality's alpha for the post effects.
    EXPECT_EQ(backdrop[0].BlurValue, 1);
    EXPECT_TRUE(backdrop[0].LockDisp);
    EXPECT_EQ(backdrop[0].PostEffectsColorAlpha, alpha);
    // The shading settings afterwards show the renderer was set back.
    EXPECT_EQ(mRender->mShadingSettings.BlurValue, 0) << "blur is off again after the backdrop";
    EXPECT_FALSE(mRender->mShadingSettings.LockDisp);
  }
}

TEST_F(ThemeTest, CustomHintsOfOneTwoAndMoreLines) {
  // Each case gives the hint's text and what the three labels must hold: first line, second line,
  // and everything after, breaks included; a lone \n or \r also splits.
  struct Case {
    const char* Name;
    TzString Text, First, Second, Rest;
  } cases[] = {
      {"one line", u"Нож", u"Нож", u"", u""},
      {"two lines", u"Нож\r\nоружие", u"Нож", u"оружие", u""},
      {"three lines", u"Нож\r\nоружие\r\nУрон 10", u"Нож", u"оружие", u"Урон 10"},
      {"more lines, lone breaks", u"Нож\nоружие\rУрон 10\r\nВес 1", u"Нож", u"оружие", u"Урон 10\r\nВес 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* hint = TzUI_Object::Create<TzUI_HintCustom>(Main());
    hint->SetHintText(c.Text);
    // The second layout must not add labels, so the count below stays three.
    hint->SetHintText(c.Text);  // a second layout reuses the lines it made
    std::vector<TzUI_Label*> labels;
    for (const auto& child : hint->Objects())
      if (auto* l = dynamic_cast<TzUI_Label*>(child.get())) labels.push_back(l);
    // Always three labels, even for one line, where the last two hold empty text.
    ASSERT_EQ(labels.size(), 3u);
    TzUI_Label* first = hint->TextLabel();
    // The first label found is the hint's own text label.
    ASSERT_EQ(labels[0], first);
    // Bold 12 white at top 15, then regular 10 grey at 30 and regular 10 light grey at 45; each is
    // 16 high but the last, which fills the hint below 45 and is never negative.
    struct Line {
      TzUI_Label* Label;
      TzString Text;
      TFontStyles Style;
      int Height;
      TzColor4f Color;
      float Top, LabelHeight;
    } lines[] = {{labels[0], c.First, kBold, 12, kWhite, 15, 16},
                 {labels[1], c.Second, kRegular, 10, kGrey, 30, 16},
                 {labels[2], c.Rest, kRegular, 10, kLight, 45, std::max(hint->Height() - 45, 0.0f)}};
    for (const Line& l : lines) {
      EXPECT_EQ(Utf8(l.Label->Text()), Utf8(l.Text));
      EXPECT_EQ(l.Label->Font().Name(), u"Tahoma");
      EXPECT_EQ(l.Label->Font().Style(), l.Style);
      EXPECT_EQ(l.Label->Font().Height(), l.Height);
      EXPECT_TRUE(Same(l.Label->Color(), l.Color)) << Text(l.Label->Color());
      EXPECT_EQ(l.Label->VerticalAlignment(), taAlignTop);
      // Every label is inset 12 on the left, and its width is the hint's width minus 24.
      EXPECT_EQ(l.Label->Left(), 12);
      EXPECT_EQ(l.Label->Top(), l.Top);
      EXPECT_EQ(l.Label->Height(), l.LabelHeight);
      EXPECT_EQ(l.Label->Width(), hint->Width() - 24);
    }
    hint->Free();
    mApp->FreePendingObjects();
  }
}

TEST_F(ThemeTest, HintsWaitAThirdOfASecondAndAreCustomWithAHash) {
  // The hint waits 0.3 s before showing.
  EXPECT_EQ(mApp->HintWaitAnimation()->WaitTime(), 0.3f);
  auto* button = Make<TzUI_Button>();
  // The leading hash selects the custom three-part hint; its first label shows the title without
  // the hash.
  button->SetHint(u"#Заголовок\r\nвторая\r\nтретья");
  Move(150, 110);
  // 0.28 s is under the wait, so no hint yet; 0.04 s more makes 0.32 and it appears.
  Run(0.28f);
  EXPECT_EQ(mApp->HintObject(), nullptr);
  Run(0.04f);
  auto* hint = dynamic_cast<TzUI_HintCustom*>(mApp->HintObject());
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->TextLabel()->Text(), u"Заголовок");
}

TEST_F(ThemeTest, CaretIsAHalfWhiteBarBlinkingFiveTimesASecond) {
  auto* edit = Make<TzUI_Edit>();
  TzUI_Caret* caret = edit->Caret();
  EXPECT_EQ(caret->Width(), 2);
  EXPECT_EQ(caret->Height(), 20);
  EXPECT_EQ(caret->Top(), 5) << "centred in the 30-pixel field";
  // The caret's skin is a geometry rectangle with a half-white fill and no border.
  auto* skin = dynamic_cast<TzUI_GeometryRectSkin*>(caret->Skin());
  ASSERT_NE(skin, nullptr);
  EXPECT_TRUE(Same(skin->Color(), {1, 1, 1, 0.5f}));
  EXPECT_EQ(skin->BorderWidth(), 0);
  // Counts live blink animations on the caret: exactly one must run, at 5 blinks per second.
  int blinkers = 0;
  for (const auto& a : mApp->AnimationManager()->Animations())
    if (auto* b = dynamic_cast<TzUI_BlinkingControlAnimation*>(a.get()); b && !b->Deleted() && b->Control() == caret) {
      ++blinkers;
      EXPECT_EQ(b->BlinksPerSecond(), 5);
    }
  EXPECT_EQ(blinkers, 1);
  // |sin(5 t)|: full at a tenth of pi seconds, gone at a fifth.
  const float tenth = std::numbers::pi_v<float> / 10;
  // Alpha follows |sin(5 t)|: at pi/10 s it is sin(pi/2) = 1, at 1.5 pi/10 it is sin(3 pi/4),
  // about 0.707, and at pi/5 it is sin(pi) = 0.
  Run(tenth, tenth);
  EXPECT_NEAR(caret->Color().A, 1, 1e-3);
  Run(tenth / 2, tenth / 2);
  EXPECT_NEAR(caret->Color().A, 0.707f, 1e-3);
  Run(tenth / 2, tenth / 2);
  EXPECT_NEAR(caret->Color().A, 0, 1e-3);
  // Shown again with an animation, it still blinks once, not twice as fast.
  caret->Show(true);
  blinkers = 0;
  for (const auto& a : mApp->AnimationManager()->Animations())
    if (auto* b = dynamic_cast<TzUI_BlinkingControlAnimation*>(a.get()); b && !b->Deleted() && b->Control() == caret)
      ++blinkers;
  EXPECT_EQ(blinkers, 1);
}

TEST_F(ThemeTest, HotKeyFieldTakesAnyKeyButEscape) {
  auto* field = Make<TzUI_HotKeyInput>();
  int changes = 0;
  // The change handler must get the field itself as sender; it counts each rebinding.
  field->mOnChange = [&](void* aSender) {
    EXPECT_EQ(aSender, field);
    ++changes;
  };
  // Setting the key in code fires the change handler too: one change.
  field->SetKey(VK_SPACE);
  EXPECT_EQ(field->CaptionText(), u"Space");
  EXPECT_EQ(field->Key(), VK_SPACE);
  EXPECT_EQ(changes, 1);
  field->SetFocus();
  // Escape is not handled, so the key and the count stay.
  EXPECT_FALSE(Key(VK_ESCAPE)) << "Escape is left to the window";
  EXPECT_EQ(field->Key(), VK_SPACE);
  // W and Up are each taken and rebind the field, three changes in all.
  EXPECT_TRUE(Key('W'));
  EXPECT_EQ(field->CaptionText(), u"W");
  EXPECT_TRUE(Key(VK_UP));
  EXPECT_EQ(field->CaptionText(), u"Num 8") << "the name the layout gives the arrow";
  EXPECT_EQ(field->Key(), VK_UP);
  EXPECT_EQ(changes, 3);
  // Pointing at the field gives it the focus, so the next key rebinds it.
  Main()->SetFocusedObject(nullptr);
  Move(150, 110);
  EXPECT_EQ(Focused(), field);
}

TEST_F(ThemeTest, CursorsAreRegisteredWithTheirSheets) {
  // Each cursor name with its frame count and hot spot; only Edit's hot spot is off the origin, 8
  // down.
  struct Case {
    const char16_t* Name;
    int Frames;
    TzPoint2f HotSpot;
  } cases[] = {{u"Default", 8, {0, 0}}, {u"Drag", 6, {0, 0}}, {u"Button", 8, {0, 0}}, {u"Edit", 6, {0, 8}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.Name));
    // Cursors are looked up by name and must be animated image cursors.
    auto* cursor = dynamic_cast<TzUI_AnimImageMouseCursor*>(mApp->GetCursorByName(c.Name));
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->FramesCount(), c.Frames);
    EXPECT_EQ(cursor->mOffset.X, c.HotSpot.X);
    EXPECT_EQ(cursor->mOffset.Y, c.HotSpot.Y);
  }
  // The default and drag cursors are the ones registered under those names.
  EXPECT_EQ(mApp->DefCursor(), mApp->GetCursorByName(u"Default"));
  EXPECT_EQ(mApp->DragCursor(), mApp->GetCursorByName(u"Drag"));
  // The drag cursor does not loop: it stays on its last frame.
  auto* drag = static_cast<TzUI_AnimImageMouseCursor*>(mApp->DragCursor());
  // Drawing at a time of 1 leaves the 6-frame drag cursor on frame 5, its last.
  drag->Draw({0, 0}, 1);
  EXPECT_EQ(drag->Frame(), 5);
  // Over an edit the edit cursor shows.
  Make<TzUI_Edit>();
  Move(150, 110);
  // The edit's cursor name picks the registered Edit cursor.
  EXPECT_EQ(mApp->Cursor(), mApp->GetCursorByName(u"Edit"));
}

TEST_F(ThemeTest, AMissingPictureIsReportedOnceAndDrawnAsTheRectangle) {
  // Removing the file leaves the button's picture missing.
  mFiles.erase(u"UI:Button_01.png");
  // Three buttons in turn, so a report on each load would show as three messages.
  for (int i = 0; i < 3; ++i) {
    auto* button = Make<TzUI_Button>();
    Main()->SetFocusedObject(nullptr);
    FinishControlAnimations(button);
    Paint();
    // In its place the core's rectangle, where the picture would have gone (offsets -5).
    std::vector<DrawCall> rects;
    for (const DrawCall& d : mRender->mCalls)
      if (d.Kind == DrawCall::kRect) rects.push_back(d);
    // Each button paints exactly one rectangle in the picture's place: 95 and 135 are 5 pixels out
    // from the 100..130 control.
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].Dst.fLeft, 95);
    EXPECT_EQ(rects[0].Dst.fBottom, 135);
    EXPECT_TRUE(Same(rects[0].Color, {1, 1, 1, 0.5f})) << "the rectangle skin's default fill";
    button->Free();
    mApp->FreePendingObjects();
  }
  EXPECT_EQ(MessagesAbout(u"UI:Button_01.png"), 1);
  // The missing picture gives the only message of the test.
  EXPECT_EQ(mMessages.size(), 1u) << Utf8(mMessages.back());
}

// The interface sounds through a recording audio device, with a "Sounds" archive that has the
// hover sound but not the click.
class ThemeSoundTest : public ThemeTest {
 protected:
  void SetUp() override {
    ThemeTest::SetUp();
    // The sound manager reads time from the fixture's fTick.
    zpSetTickCountSource([this] { return fTick; });
    // The Sounds archive holds UI\Hint.wav but not the click sound, so clicks meet a missing file.
    WriteArchive(fDir.Path(), "Sounds", {{"UI\\Hint.wav", MakeWav(1, 22050, 100)}});
    fIni = std::make_unique<TzIniFile>(fDir.File("zSettings.ini"));
    fSFS = std::make_unique<TzSFSLoader>(fDir.Dir());
    auto device = std::make_unique<TzFakeAudioDevice>();
    fDevice = device.get();
    // The manager takes the device; fDevice keeps a raw pointer for reading its channels.
    fSounds = std::make_unique<TzSoundManager>(*fIni, fSFS.get(), nullptr, std::move(device));
    // Installed as gSoundManager, which TearDown clears before the manager goes.
    gSoundManager = fSounds.get();
  }
  void TearDown() override {
    // Reverse order: the global is cleared before the manager is destroyed, and the manager, built
    // over the ini and loader, goes before them.
    gSoundManager = nullptr;
    fSounds.reset();
    fSFS.reset();
    fIni.reset();
    zpSetTickCountSource(nullptr);
    ThemeTest::TearDown();
  }
  // Playing channels of a loaded sample.
  int Playing(const TzString& aName) const {
    TzSample* sample = fSounds->Samples().Items(aName);
    // A sample never loaded, or one without a device handle, plays on no channel.
    if (!sample || sample->Handle() == 0) return 0;
    return static_cast<int>(std::count_if(fDevice->mChannels.begin(), fDevice->mChannels.end(), [&](const auto& c) {
      // Counts the device's channels playing this sample's handle once; looping channels are
      // excluded.
      return c.second.Sample == sample->Handle() && c.second.Playing && !c.second.Loop;
    }));
  }

  // Holds the archive and the ini file.
  TempDir fDir;
  // Fake clock in milliseconds, advanced by the tests.
  uint32_t fTick = 1000;
  std::unique_ptr<TzIniFile> fIni;
  std::unique_ptr<TzSFSLoader> fSFS;
  std::unique_ptr<TzSoundManager> fSounds;
  TzFakeAudioDevice* fDevice = nullptr;
};

TEST_F(ThemeSoundTest, HoverOverAButtonPlaysTheHintSound) {
  Make<TzUI_Button>();
  // A label away from the button, at (300, 300), for the mouse to move onto.
  Make<TzUI_Label>()->SetBounds(300, 300, 100, 30);
  Main()->SetFocusedObject(nullptr);
  Move(150, 110);  // Normal -> Active
  // Becoming Active plays the hint sound once, at volume 1 and pan 0.5, not looping.
  EXPECT_EQ(Playing(u"Sounds:UI\\Hint.wav"), 1);
  TzSample* sample = fSounds->Samples().Items(u"Sounds:UI\\Hint.wav");
  ASSERT_NE(sample, nullptr);
  ASSERT_EQ(sample->Sounds().size(), 1u);
  EXPECT_EQ(sample->Sounds()[0]->Vol(), 1);
  EXPECT_EQ(sample->Sounds()[0]->Pan(), 0.5f);
  EXPECT_FALSE(sample->Sounds()[0]->Looping());
  Move(160, 115);  // still over it
  // Leaving the button plays nothing more, neither on Active -> Normal nor over the label.
  Move(320, 310);  // off it (Active -> Normal) and over a label
  EXPECT_EQ(Playing(u"Sounds:UI\\Hint.wav"), 1);
  Move(150, 110);
  // Coming back plays it a second time while the first channel is still counted.
  EXPECT_EQ(Playing(u"Sounds:UI\\Hint.wav"), 2);
  // The hint sound exists, so nothing is reported.
  EXPECT_TRUE(mMessages.empty());
}

TEST_F(ThemeSoundTest, AMissingClickSoundIsReportedOnceThenSilent) {
  // Three clicks meet the missing Click1.wav.
  for (int i = 0; i < 3; ++i) Click(10, 10);
  // Long idle: the manager lets go of unused samples, the missing one included.
  fTick += 10 * 60 * 1000;
  fSounds->Update();
  // After the update the missing sample is no longer held.
  EXPECT_EQ(fSounds->Samples().Items(u"Sounds:UI\\Click1.wav"), nullptr);
  Click(10, 10);
  // Even after the sample was dropped and another click, the missing file is reported once and is
  // the only message.
  EXPECT_EQ(MessagesAbout(u"Sounds:UI\\Click1.wav"), 1);
  EXPECT_EQ(mMessages.size(), 1u);
}

TEST_F(ThemeSoundTest, EveryMouseButtonClicksButKeysDoNot) {
  // Rewrites the archive with the click sound, then rebuilds loader, device and manager so the new
  // file is read.
  WriteArchive(fDir.Path(), "Sounds", {{"UI\\Click1.wav", MakeWav(1, 22050, 100)}});
  // The old manager goes first, since it was built over the old loader.
  fSounds.reset();
  fSFS = std::make_unique<TzSFSLoader>(fDir.Dir());
  auto device = std::make_unique<TzFakeAudioDevice>();
  fDevice = device.get();
  fSounds = std::make_unique<TzSoundManager>(*fIni, fSFS.get(), nullptr, std::move(device));
  gSoundManager = fSounds.get();
  Click(10, 10, mbLeft);
  Click(10, 10, mbRight);
  Click(10, 10, mbMiddle);
  Key(VK_SPACE);
  // Each of the three mouse buttons plays the click and the Space key none, three channels in all.
  EXPECT_EQ(Playing(u"Sounds:UI\\Click1.wav"), 3);
}

}  // namespace
