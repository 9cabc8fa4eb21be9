// The edit and the combo edit: typing from character events, the editing keys, the caret, the
// modes and the drop-down list.
#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "Platform/zpWindow.h"
#include "UI/zUI_SkinEdit.h"
#include "UIHarness.h"

namespace uitest {
namespace {

// Key codes given to Key(), as opposed to the UTF-16 units given to Char(). kBackspace and kEnter
// share their values with control characters that the typing table shows are dropped when they
// arrive through Char().
constexpr uint16_t kBackspace = 8, kEnter = 13, kEscape = 27, kEnd = 35, kHome = 36, kLeft = 37, kRight = 39,
                   kDown = 40, kDelete = 46;

// fChanges counts every mOnChange report of the edits made by MakeEdit during one test.
class Edits : public UIHarness {
 protected:
  // The edit is 300 wide and 30 high at 100,100. The combo tests derive the button and drop-down
  // positions from these numbers.
  template <class T = TzUI_Edit>
  T* MakeEdit() {
    T* edit = TzUI_Object::Create<T>(Main());
    edit->SetBounds(100, 100, 300, 30);
    // The caret is 2 wide, which CaretFollowsFocusWheelAndClicks checks is kept.
    edit->Caret()->SetBounds(0, 5, 2, 20);
    // This is hooked before anything is typed, so each typed unit that changes the text adds one.
    edit->mOnChange = [this](void*) { ++fChanges; };
    edit->SetFocus();
    return edit;
  }
  // Each UTF-16 unit becomes its own character event, so a character beyond the BMP arrives as
  // two.
  void Type(const TzString& aText) {
    for (char16_t c : aText) Char(c);
  }
  int fChanges = 0;
};

TEST_F(Edits, TypingTable) {
  struct Case {
    const char* name;
    std::function<void(TzUI_Edit*)> steps;
    TzString text;
    int caret;
  };
  // The caret is not clamped by SetText. After SetText("abcdef") it sits at 6, and SetText("ab")
  // leaves it there. Typing then appends "x" and moves it to 7. Backspace moves it to 5 and
  // removes nothing. Delete leaves it at 6.
  const std::vector<Case> cases = {
      {"one letter", [this](TzUI_Edit*) { Char(u'a'); }, u"a", 1},
      {"home then b", [this](TzUI_Edit*) { Char(u'a'), Key(kHome), Char(u'b'); }, u"ba", 1},
      {"cyrillic", [this](TzUI_Edit*) { Type(u"Привет"); }, u"Привет", 6},
      {"backspace at 0", [this](TzUI_Edit*) { Type(u"ab"), Key(kHome), Key(kBackspace); }, u"ab", 0},
      {"delete at end", [this](TzUI_Edit*) { Type(u"ab"), Key(kDelete); }, u"ab", 2},
      {"backspace inside", [this](TzUI_Edit*) { Type(u"abc"), Key(kLeft), Key(kBackspace); }, u"ac", 1},
      {"delete inside", [this](TzUI_Edit*) { Type(u"abc"), Key(kHome), Key(kDelete); }, u"bc", 0},
      {"arrows stop at the ends",
       [this](TzUI_Edit*) { Type(u"ab"), Key(kRight), Key(kHome), Key(kLeft), Key(kEnd); }, u"ab",
       2},
      {"control keys as characters are not typed",
       [this](TzUI_Edit*) {
         // ETX, backspace, tab, CR and escape are dropped as characters, yet 22 in the next case
         // is typed.
         for (char16_t c : {u'\x03', u'\x08', u'\x09', u'\x0d', u'\x1b'}) Char(c);
       },
       u"", 0},
      {"ctrl+v arrives as 22 and is typed", [this](TzUI_Edit*) { Char(22); }, u"\x16", 1},
      {"surrogate halves stay two units", [this](TzUI_Edit*) { Char(0xD83D), Char(0xDE00); },
       u"\xD83D\xDE00", 2},
      {"caret past the end appends",
       [this](TzUI_Edit* e) { e->SetText(u"abcdef"), e->SetText(u"ab"), Char(u'x'); }, u"abx", 7},
      {"backspace past the end removes nothing",
       [this](TzUI_Edit* e) { e->SetText(u"abcdef"), e->SetText(u"ab"), Key(kBackspace); }, u"ab", 5},
      {"delete past the end removes nothing",
       [this](TzUI_Edit* e) { e->SetText(u"abcdef"), e->SetText(u"ab"), Key(kDelete); }, u"ab", 6},
  };
  for (const Case& c : cases) {
    // Each case builds a new focused edit, so text and caret from earlier cases cannot carry over.
    TzUI_Edit* edit = MakeEdit();
    c.steps(edit);
    EXPECT_EQ(Utf8(edit->Text()), Utf8(c.text)) << c.name;
    EXPECT_EQ(edit->CaretPos(), c.caret) << c.name;
    edit->Free();
    Step(0);
  }
}

TEST_F(Edits, KeysAreTakenAndReportedOnce) {
  TzUI_Edit* edit = MakeEdit();
  int confirms = 0, cancels = 0;
  edit->mOnConfirm = [&](void*) { ++confirms; };
  edit->mOnCancel = [&](void*) { ++cancels; };
  // Every editing key is taken even on empty text. None of them changes the text, so fChanges
  // stays 0.
  for (uint16_t key : {kBackspace, kDelete, kHome, kEnd, kLeft, kRight}) EXPECT_TRUE(Key(key)) << key;
  EXPECT_EQ(fChanges, 0);
  Char(u'a');
  EXPECT_EQ(fChanges, 1);
  edit->SetText(u"a");  // the same text: no report
  EXPECT_EQ(fChanges, 1);
  EXPECT_TRUE(Key(kEnter));
  EXPECT_EQ(confirms, 1);
  // Escape in a focused field is the field's, even inside a modality closed by Escape.
  TzUI_Modality* modality = mApp->OpenModality(false, false);
  auto* inner = TzUI_Object::Create<TzUI_Edit>(modality);
  inner->mOnCancel = [&](void*) { ++cancels; };
  inner->SetFocus();
  // Escape goes to the focused inner field's mOnCancel. After Step(0) the modality is still
  // current, and cancels rose from 0 to 1.
  EXPECT_TRUE(Key(kEscape));
  Step(0);
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(Current(), modality);
  EXPECT_FALSE(Key(u'Q'));  // other keys are not the field's
}

TEST_F(Edits, ModesLimitTypingAndDropDown) {
  struct Case {
    TzUI_EditMode mode;
    bool typed, dropsDown;
  };
  // emEditable types and drops down, emFixed only drops down, and emReadOnly does neither.
  for (const Case& c : {Case{emEditable, true, true}, Case{emFixed, false, true}, Case{emReadOnly, false, false}}) {
    auto* combo = MakeEdit<TzUI_ComboEdit>();
    combo->Items() = {u"640", u"800"};
    combo->SetText(u"xy");
    combo->SetEditMode(c.mode);
    combo->SetFocus();
    // Char reports whether the field took the character.
    EXPECT_EQ(Char(u'z'), c.typed) << int(c.mode);
    Key(kBackspace);
    Key(kHome);
    Key(kDelete);
    // In an editable field "xyz" loses "z" to Backspace, then Home and Delete remove "x", leaving
    // "y". Any mode that refuses typing keeps "xy".
    EXPECT_EQ(combo->Text() != u"xy", c.typed) << int(c.mode);
    EXPECT_EQ(combo->Caret()->Visible(), c.mode == emEditable) << int(c.mode);
    // Down is taken in every mode, even when no list opens.
    EXPECT_TRUE(Key(kDown));
    // An open list shows up as a modality other than Main() being current.
    EXPECT_EQ(Current() != Main(), c.dropsDown) << int(c.mode);
    if (Current() != Main()) {
      Key(kEscape);
      Step(0);
    }
    // The combo button follows the same mode rule as Down.
    combo->ButtonCombo()->Click();
    EXPECT_EQ(Current() != Main(), c.dropsDown) << int(c.mode);
    if (Current() != Main()) {
      Key(kEscape);
      Step(0);
    }
    combo->Free();
    Step(0);
  }
}

TEST_F(Edits, ComboPicksAnItemAndAnEmptyListDoesNotDropDown) {
  auto* combo = MakeEdit<TzUI_ComboEdit>();
  // The button is 20 wide and sits 2 in from the right edge: 300 - 20 - 2 = 278, and its height is
  // 30 - 2 * 2 = 26.
  EXPECT_FLOAT_EQ(combo->ButtonCombo()->Left(), 300 - 20 - 2);
  EXPECT_FLOAT_EQ(combo->ButtonCombo()->Top(), 2);
  EXPECT_FLOAT_EQ(combo->ButtonCombo()->Height(), 26);
  // With no items, Down opens nothing.
  Key(kDown);
  EXPECT_EQ(Current(), Main());
  combo->Items() = {u"640 x 480", u"800 x 600", u"1024 x 768"};
  Key(kDown);
  ASSERT_NE(Current(), Main());
  // The popup menu is the first object of the modality that Down opened.
  auto* menu = dynamic_cast<TzUI_PopupMenu*>(Current()->Objects().front().get());
  ASSERT_NE(menu, nullptr);
  EXPECT_FLOAT_EQ(menu->Right(), 400);  // below the field, right edges together
  // The top is 130, the field's top of 100 plus its height of 30.
  EXPECT_FLOAT_EQ(menu->Top(), 130);
  ASSERT_EQ(menu->Objects().size(), 3u);
  auto* second = dynamic_cast<TzUI_PopupMenuItem*>(menu->Objects()[1].get());
  // Each item's tag holds its index in Items().
  EXPECT_EQ(reinterpret_cast<uintptr_t>(second->Tag()), 1u);
  const TzRect4f r = second->GetWindowRect();
  // A click 5 pixels inside the second item picks it. The text becomes that item, exactly one
  // change is reported and the list closes.
  Click(static_cast<int>(r.Left + 5), static_cast<int>(r.Top + 5));
  Step(0);
  EXPECT_EQ(Utf8(combo->Text()), "800 x 600");
  EXPECT_EQ(fChanges, 1);
  EXPECT_EQ(Current(), Main());
}

TEST_F(Edits, CaretFollowsFocusWheelAndClicks) {
  TzUI_Edit* edit = MakeEdit();
  Type(u"abc");
  EXPECT_TRUE(edit->Caret()->Visible());
  const TzPoint2f p = edit->EditText()->GetPosByIndex(3);
  // The caret's centre lines up with the x of index 3, the end of "abc", measured from the text's
  // left.
  EXPECT_FLOAT_EQ((edit->Caret()->Left() + edit->Caret()->Right()) / 2, edit->EditText()->Left() + p.X);
  EXPECT_FLOAT_EQ(edit->Caret()->Width(), 2);
  Wheel(1, 150, 110);  // at the end turned up: stays
  EXPECT_EQ(edit->CaretPos(), 3);
  // A notch down moves the caret one left. Five notches from 3 stop at 0.
  for (int i = 0; i < 5; ++i) Wheel(-1, 150, 110);
  EXPECT_EQ(edit->CaretPos(), 0);
  // A notch up moves it one right.
  Wheel(1, 150, 110);
  EXPECT_EQ(edit->CaretPos(), 1);
  // Centring applies only while the edit is unfocused: the text stays left-justified until another
  // field takes focus.
  edit->SetCentrateIfUnactive(true);
  EXPECT_EQ(edit->EditText()->Alignment(), taLeftJustify);
  auto* other = TzUI_Object::Create<TzUI_Edit>(Main());
  other->SetFocus();
  EXPECT_FALSE(edit->Caret()->Visible());
  EXPECT_EQ(edit->EditText()->Alignment(), taCenter);
  EXPECT_EQ(edit->CurrentState(), edit->NormalState());
  edit->SetFocus();  // focus puts the caret at the end
  EXPECT_EQ(edit->CaretPos(), 3);
  EXPECT_EQ(edit->CurrentState(), edit->ActiveState());
}

// Text input from the real event pump: each UTF-16 unit is one character event; composition
// text is not typed.
TEST_F(Edits, SdlTextInputThroughThePumpTypesAndCompositionIsIgnored) {
  // The test is skipped when no X11 or Wayland display is set.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "needs a display";
  TzpWindow window;
  // This pumps once before the handler is set, so events already pending then are not turned into
  // characters.
  zpDispatchEvents();
  window.SetEventHandler([this](const TzpEvent& aEvent) {
    // Only character events reach the edit, so composition events are dropped here.
    if (aEvent.Kind == pekChar) Char(aEvent.Char);
  });
  TzUI_Edit* edit = MakeEdit();
  // e{} zeroes the event, and copying at most size - 1 bytes keeps the last byte of the text
  // buffer zero.
  auto push = [&](Uint32 aType, const char* aText) {
    SDL_Event e{};
    e.type = aType;
    if (aType == SDL_TEXTINPUT) {
      e.text.windowID = window.Id();
      std::strncpy(e.text.text, aText, sizeof(e.text.text) - 1);
    } else {
      e.edit.windowID = window.Id();
      std::strncpy(e.edit.text, aText, sizeof(e.edit.text) - 1);
    }
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  };
  // This is composition text, which must not be typed.
  push(SDL_TEXTEDITING, "при");
  push(SDL_TEXTINPUT, "Привет");
  push(SDL_TEXTINPUT, "a");
  push(SDL_TEXTINPUT, "\xF0\x9F\x98\x80");  // one character beyond the BMP: two units
  zpDispatchEvents();
  EXPECT_EQ(Utf8(edit->Text()), "Приветa\xF0\x9F\x98\x80");
  // "Привет" is 6 units, "a" is 1 and the emoji is 2, making 9. Each unit was a character event
  // and a change, so fChanges is 9 as well.
  EXPECT_EQ(edit->Text().size(), 9u);
  EXPECT_EQ(edit->CaretPos(), 9);
  EXPECT_EQ(fChanges, 9);
}

}  // namespace
}  // namespace uitest
