// The hint timer and its hide rules, and the cursor the application shows.
#include "UI/zUI_DefTheme.h"
#include "UIHarness.h"

namespace uitest {
namespace {

// Each test starts on the default theme with its fade off. Every hint the application asks for is
// a 10 x 10 probe named "Hint" whose text and custom flag are logged in mHints, so the tests count
// and read hints without drawing them.
class HintCursorTest : public UIHarness {
 protected:
  void SetUp() override {
    UIHarness::SetUp();
    mApp->SetTheme(ThemeClassOf<TzUI_DefTheme>());
    static_cast<TzUI_DefTheme*>(mApp->Theme())->mFade = false;
    // Called once per hint shown: the probe is made on the modality the application passes and
    // also keeps the text, which SetHintTest later rewrites.
    mApp->mHintFactory = [this](TzUI_Modality* aModality, const TzString& aText, bool aCustom) -> TzUI_Object* {
      ProbeObject* hint = Probe(aModality, u"Hint", 0, 0, 10, 10);
      hint->SetHintText(aText);
      mHints.push_back({aText, aCustom});
      return hint;
    };
  }
  struct Shown {
    TzString Text;
    bool Custom;
  };
  std::vector<Shown> mHints;
};

// A leading '#' is stripped and marks the hint custom, so "#" alone shows an empty custom hint.
// Nothing appears after 0.4 s and one hint after 0.5 s, which puts the theme's delay between the
// two.
TEST_F(HintCursorTest, AHintShowsAfterTheThemesDelayAndACustomOneLosesItsMark) {
  struct Case {
    TzString Hint, Shown;
    bool Custom;
  } cases[] = {{u"Open the door", u"Open the door", false}, {u"#Key\r\nrusty", u"Key\r\nrusty", true}, {u"#", u"", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.Hint));
    mHints.clear();
    ProbeObject* p = Probe(Main(), u"P", 100, 100, 50, 50);
    p->mHint = c.Hint;
    Move(120, 120);
    Step(0.4f);
    EXPECT_TRUE(mHints.empty());
    Step(0.1f);
    ASSERT_EQ(mHints.size(), 1u);
    EXPECT_EQ(mHints[0].Text, c.Shown);
    EXPECT_EQ(mHints[0].Custom, c.Custom);
    EXPECT_EQ(NameOf(mApp->HintObject()), u"Hint");
    Step(0.5f);  // one hint at a time
    EXPECT_EQ(mHints.size(), 1u);
    // SetHintTest rewrites the text of the hint already shown instead of asking the factory for a
    // new one.
    mApp->SetHintTest(u"changed");
    EXPECT_EQ(static_cast<ProbeObject*>(mApp->HintObject())->mHintText, u"changed");
    Move(500, 500);
    EXPECT_EQ(mApp->HintObject(), nullptr);
    Step(0);
    // Each case's hint is destroyed at the next update, so the count of destroyed "Hint" objects
    // is the case index plus one.
    EXPECT_EQ(Destroyed(u"Hint"), static_cast<int>(&c - cases) + 1);
    // Freeing the probe leaves the next case's probe as the only object under the mouse.
    p->Free();
  }
}

TEST_F(HintCursorTest, HintHideRules) {
  ProbeObject* a = Probe(Main(), u"A", 0, 0, 100, 100, SetOf16({ofCanDrag}));
  ProbeObject* b = Probe(Main(), u"B", 200, 0, 100, 100);
  a->mHint = u"a";
  b->mHint = u"b";
  // 0.6 s in 0.1 s steps is more than the delay, so a hint shows unless something hides it.
  auto showOver = [&](int aX) {
    Move(aX, 50);
    Run(0.6f, 0.1f);
    return mApp->HintObject() != nullptr;
  };
  ASSERT_TRUE(showOver(50));
  Move(60, 55);  // still over the same object
  EXPECT_NE(mApp->HintObject(), nullptr);
  Move(250, 50);  // another object
  EXPECT_EQ(mApp->HintObject(), nullptr);

  ASSERT_TRUE(showOver(250));
  // A press hides the hint even over the object that owns it.
  Down(250, 50);
  EXPECT_EQ(mApp->HintObject(), nullptr);
  Up(250, 50);

  // The timer restarts on every hide: a hint needs the whole delay again.
  Move(50, 50);
  // 0.3 s over each object adds up to 0.6 s, yet no hint appears, because the move to B hid the
  // hint and restarted the timer.
  Step(0.3f);
  Move(250, 50);
  Step(0.3f);
  EXPECT_EQ(mApp->HintObject(), nullptr);

  // No hint while dragging.
  Move(50, 50);
  Down(50, 50);
  ASSERT_EQ(mApp->DragObject(), a);
  Run(1.0f, 0.1f);
  EXPECT_EQ(mApp->HintObject(), nullptr);
  Up(50, 50);
  // Only the two shows above called the factory.
  EXPECT_EQ(mHints.size(), 2u);
}

// With the mouse at (100, 50) the box starts 5 pixels right of and below it. 100 x 40 text gets a
// 140 x 70 box, 40 and 30 more than the text, while 10 x 5 text still gets 80 x 35.
TEST_F(HintCursorTest, BaseHintBoundsSitBesideTheMouseWithMinimumSize) {
  struct Case {
    TzPoint2f Text;
    TzRect4f Bounds;
  } cases[] = {{{10, 5}, {105, 55, 185, 90}}, {{100, 40}, {105, 55, 245, 125}}};
  for (const Case& c : cases) {
    const TzRect4f r = mApp->Theme()->GetHintBounds(c.Text, {100, 50});
    EXPECT_FLOAT_EQ(r.Left, c.Bounds.Left);
    EXPECT_FLOAT_EQ(r.Top, c.Bounds.Top);
    EXPECT_FLOAT_EQ(r.Right, c.Bounds.Right);
    EXPECT_FLOAT_EQ(r.Bottom, c.Bounds.Bottom);
  }
}

// The application's cursor follows the hovered object's cursor name, and a drag shows the drag
// cursor even over A, whose own name is Default. An unknown name clears both the object's cursor
// and the application's.
TEST_F(HintCursorTest, TheCursorFollowsTheObjectUnderTheMouseAndTheDrag) {
  ProbeObject* a = Probe(Main(), u"A", 0, 0, 100, 100, SetOf16({ofCanDrag}));
  ProbeObject* b = Probe(Main(), u"B", 200, 0, 100, 100);
  b->SetCursor(u"Drag");
  EXPECT_EQ(a->Cursor(), u"Default");
  EXPECT_EQ(b->Cursor(), u"Drag");
  EXPECT_EQ(mApp->Cursor(), nullptr);  // no mouse event yet
  Move(50, 50);
  EXPECT_EQ(mApp->Cursor(), mApp->DefCursor());
  Move(250, 50);
  EXPECT_EQ(mApp->Cursor(), mApp->DragCursor());
  Move(500, 500);
  EXPECT_EQ(mApp->Cursor(), mApp->DefCursor());
  Move(50, 50);
  Down(50, 50);
  EXPECT_EQ(mApp->Cursor(), mApp->DragCursor());
  Up(50, 50);
  EXPECT_EQ(mApp->Cursor(), mApp->DefCursor());

  b->SetCursor(u"NoSuchCursor");
  EXPECT_EQ(b->CursorObject(), nullptr);
  EXPECT_EQ(b->Cursor(), u"");
  Move(250, 50);
  EXPECT_EQ(mApp->Cursor(), nullptr);
}

// With a 1 s idle interval the cursor is the last draw, placed at the mouse point, after 0.6 s and
// is gone after 1.2 s. SetDrawCursor(false) stops the drawing while the cursor stays set.
TEST_F(HintCursorTest, TheCursorIsDrawnAtTheMouseAndHidesAfterTheIdleInterval) {
  mApp->SetCursorHideInterval(1.0f);
  Move(300, 200);
  mRender->mCalls.clear();
  Step(0.6f);
  ASSERT_FALSE(mRender->mCalls.empty());
  const DrawCall& c = mRender->mCalls.back();
  EXPECT_EQ(c.Texture, u"DefTheme:ArrowDefault#PCS");
  EXPECT_FLOAT_EQ(c.Dst.fLeft, 300);
  EXPECT_FLOAT_EQ(c.Dst.fTop, 200);
  Step(0.6f);
  EXPECT_EQ(mApp->Cursor(), nullptr);
  mRender->mCalls.clear();
  Step(0.1f);
  EXPECT_TRUE(mRender->mCalls.empty());
  Move(301, 200);  // the next mouse event brings it back
  EXPECT_EQ(mApp->Cursor(), mApp->DefCursor());
  mApp->SetDrawCursor(false);
  mRender->mCalls.clear();
  Step(0.1f);
  EXPECT_TRUE(mRender->mCalls.empty());
}

// Both theme cursors are animated images with the theme's cursor height and more than one frame,
// and building them logs no message.
TEST_F(HintCursorTest, TheThemesCursorsAreGeneratedWithoutReadingFiles) {
  for (const TzString name : {u"Default", u"Drag"}) {
    auto* cursor = dynamic_cast<TzUI_AnimImageMouseCursor*>(mApp->GetCursorByName(name));
    ASSERT_NE(cursor, nullptr);
    ASSERT_NE(cursor->Texture(), nullptr);
    EXPECT_EQ(cursor->Texture()->Height(), TzUI_DefTheme::kCursorHeight);
    EXPECT_GT(cursor->FramesCount(), 1);
  }
  EXPECT_TRUE(mMessages.empty());
  EXPECT_EQ(mApp->GetCursorByName(u"default"), mApp->DefCursor());  // names ignore case
  EXPECT_EQ(mApp->GetCursorName(mApp->DragCursor()), u"Drag");
}

}  // namespace
}  // namespace uitest
