// UI objects are never freed inside their own event or callback: a free request marks them at
// once and the application frees them at its next safe point. Run under AddressSanitizer, these
// tests also prove that no handler touches freed memory.
#include <algorithm>

#include "UI/zUI_DefTheme.h"
#include "UI/zUI_ObjAnim.h"
#include "UIHarness.h"

namespace uitest {
namespace {

class DeferredFreeTest : public UIHarness, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    UIHarness::SetUp();
    mApp->SetTheme(ThemeClassOf<TzUI_DefTheme>());
    static_cast<TzUI_DefTheme*>(mApp->Theme())->mFade = GetParam();
  }
  // Steps until the theme's fades are over.
  void Settle() { Run(1.0f); }
};

// A window with a close button: the button's own click handler frees the window and then goes
// on using itself and its parent.
TEST_P(DeferredFreeTest, ClickHandlerClosesItsOwnWindow) {
  ProbeObject* window = Probe(Main(), u"Window", 100, 100, 300, 200);
  ProbeObject* button = Probe(window, u"Close", 250, 10, 40, 20);
  Settle();
  int handled = 0;
  button->mOnEvent = [&](ProbeObject& aSelf, TzUI_EventKind aKind, void*) {
    if (aKind != ueMouseDown) return;
    AnimateHiding(aSelf.Parent(), [window] { window->Free(); });
    // Still whole while the handler runs.
    aSelf.SetColor({1, 0, 0, 1});
    handled += static_cast<int>(aSelf.Parent()->Name().size());
  };
  Move(360, 120);
  EXPECT_TRUE(Down(360, 120));
  EXPECT_EQ(handled, 6);
  if (GetParam()) {
    // The window fades out: it is still there, the fade frees it.
    EXPECT_TRUE(IsAlive(u"Window"));
    Up(360, 120);
    Settle();
  } else {
    EXPECT_FALSE(IsAlive(u"Window"));
  }
  EXPECT_EQ(Destroyed(u"Window"), 1);
  EXPECT_EQ(Destroyed(u"Close"), 1);
  EXPECT_EQ(Main()->Objects().size(), 0u);
  EXPECT_EQ(UnderMouse(), nullptr);
  EXPECT_EQ(Focused(), nullptr);
  EXPECT_FALSE(Up(360, 120));
  Settle();
  EXPECT_EQ(Destroyed(u"Window"), 1);
}

// The object frees itself from the callback of its own hide animation, which runs inside the
// animation step (with the fade) or inside the click (without).
TEST_P(DeferredFreeTest, ObjectClosedFromItsOwnHideCallback) {
  ProbeObject* panel = Probe(Main(), u"Panel", 100, 100, 100, 100);
  Settle();
  int callbacks = 0;
  panel->mOnEvent = [&](ProbeObject& aSelf, TzUI_EventKind aKind, void*) {
    if (aKind != ueMouseDown) return;
    ProbeObject* self = &aSelf;
    AnimateHiding(self, [&callbacks, self] {
      ++callbacks;
      self->Free();
      self->SetColor({1, 1, 1, 0});  // the callback may still touch it
      self->Free();                  // a second request changes nothing
    });
  };
  Move(150, 150);
  Down(150, 150);
  Up(150, 150);
  Settle();
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(Destroyed(u"Panel"), 1);
  EXPECT_TRUE(mApp->AnimationManager()->Animations().size() <= 1u);  // only the hint timer
}

TEST_P(DeferredFreeTest, AModalityClosedByItsOwnButtonAndClosedAgainMeanwhile) {
  TzUI_Modality* dialog = mApp->OpenModality(false, true);
  dialog->SetName(u"Dialog");
  Track(dialog);
  int closed = 0;
  dialog->SetOnDestroy([&, previous = dialog->OnDestroy()](void* aSender) {
    ++closed;
    previous(aSender);
  });
  ProbeObject* ok = Probe(dialog, u"OK", 350, 280, 100, 40);
  Settle();
  int presses = 0;
  ok->mOnEvent = [this, dialog, &presses](ProbeObject&, TzUI_EventKind aKind, void*) {
    if (aKind != ueMouseDown) return;
    ++presses;
    dialog->Close();
    EXPECT_TRUE(dialog->Closing());
    EXPECT_EQ(Current(), Main());
    dialog->Close();  // ignored: already closing
  };
  ProbeObject* below = Probe(Main(), u"Below", 0, 0, 800, 600);
  Move(400, 300);
  EXPECT_TRUE(Down(400, 300));
  EXPECT_EQ(IsAlive(u"Dialog"), GetParam());  // only a fade keeps it
  Up(400, 300);
  // A second click while it fades out reaches the modality below, not the closing dialog.
  EXPECT_TRUE(Down(400, 300));
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(std::count(below->mEvents.begin(), below->mEvents.end(), ueMouseDown), 1);
  if (IsAlive(u"Dialog")) dialog->Close();
  EXPECT_FALSE(Key(27));  // the closing dialog no longer closes on Escape, the main one never
  Settle();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(Destroyed(u"OK"), 1);
  EXPECT_EQ(Current(), Main());
  EXPECT_EQ(mApp->Modalities().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(FadeOnAndOff, DeferredFreeTest, ::testing::Bool(),
                         [](const auto& aInfo) { return aInfo.param ? "WithFade" : "WithoutFade"; });

using FreeRuleTest = UIHarness;

TEST_F(FreeRuleTest, AFreedObjectIsMarkedAtOnceAndDestroyedAfterTheOutermostHandler) {
  ProbeObject* window = Probe(Main(), u"Window", 0, 0, 400, 400, SetOf16({ofCanDrag}));
  ProbeObject* button = Probe(window, u"Button", 10, 10, 50, 50);
  Probe(Main(), u"Other", 500, 0, 50, 50);
  button->SetFocus();
  bool checked = false;
  button->mOnEvent = [&](ProbeObject& aSelf, TzUI_EventKind aKind, void*) {
    if (aKind != ueMouseDown) return;
    window->Free();
    // Marked: out of the tree's view, no focus, no hover, still allocated.
    EXPECT_TRUE(window->FreePending());
    EXPECT_FALSE(aSelf.Alive());
    EXPECT_EQ(Focused(), nullptr);
    EXPECT_EQ(UnderMouse(), nullptr);
    EXPECT_EQ(mApp->FindObject(u"Button"), nullptr);
    EXPECT_EQ(Main()->ObjectAtXY({20, 20}, true), nullptr);
    std::vector<TzUI_Object*> stops;
    Main()->CollectTabStops(stops);
    EXPECT_EQ(stops.size(), 1u);
    // A nested handler is no safe point.
    Move(520, 20);
    EXPECT_TRUE(IsAlive(u"Window"));
    checked = true;
  };
  Move(20, 20);
  Down(20, 20);
  EXPECT_TRUE(checked);
  EXPECT_EQ(Destroyed(u"Window"), 1);
  EXPECT_EQ(Destroyed(u"Button"), 1);
  EXPECT_EQ(PaintOrder(), (std::vector<TzString>{u"Other"}));
}

TEST_F(FreeRuleTest, UpdateFreesAfterTheAnimationStepAndRepeatsUntilNothingWaits) {
  ProbeObject* a = Probe(Main(), u"A", 0, 0, 10, 10);
  ProbeObject* b = Probe(Main(), u"B", 0, 0, 10, 10);
  ProbeObject* c = Probe(Main(), u"C", 0, 0, 10, 10);
  // A's destruction frees B, whose destruction frees C.
  a->SetOnDestroy([&, previous = a->OnDestroy()](void* s) {
    previous(s);
    b->Free();
  });
  b->SetOnDestroy([&, previous = b->OnDestroy()](void* s) {
    previous(s);
    c->Free();
  });
  a->Free();
  EXPECT_TRUE(IsAlive(u"A"));  // no safe point yet
  Step(0.01f);
  EXPECT_EQ(Destroyed(u"A"), 1);
  EXPECT_EQ(Destroyed(u"B"), 1);
  EXPECT_EQ(Destroyed(u"C"), 1);
  EXPECT_EQ(mApp->PendingFreeCount(), 0u);
}

TEST_F(FreeRuleTest, AFreedParentTakesItsPendingChildrenAlong) {
  ProbeObject* parent = Probe(Main(), u"Parent", 0, 0, 10, 10);
  ProbeObject* child = Probe(parent, u"Child", 0, 0, 10, 10);
  Probe(child, u"Grandchild", 0, 0, 10, 10)->Free();
  child->Free();
  parent->Free();
  Step(0);
  EXPECT_EQ(Destroyed(u"Parent"), 1);
  EXPECT_EQ(Destroyed(u"Child"), 1);
  EXPECT_EQ(Destroyed(u"Grandchild"), 1);
}

TEST_F(FreeRuleTest, TheApplicationFreesEverythingAtOnceIncludingPendingObjects) {
  ProbeObject* a = Probe(Main(), u"A", 0, 0, 10, 10);
  Probe(a, u"A1", 0, 0, 10, 10);
  TzUI_Modality* dialog = mApp->OpenModality(false, true);
  Probe(dialog, u"D", 0, 0, 10, 10)->Free();
  a->Free();
  mApp.reset();
  for (const TzString name : {u"A", u"A1", u"D"}) EXPECT_EQ(Destroyed(name), 1) << Utf8(name);
}

TEST_F(FreeRuleTest, ClosingAWindowThatClosesItsModalityClosesTheModality) {
  TzUI_Modality* dialog = mApp->OpenModality(false, true);
  ProbeObject* window = Probe(dialog, u"Window", 0, 0, 100, 100, SetOf16({ofCloseModalityOnDestroy}));
  window->Free();
  Step(0);
  EXPECT_EQ(Current(), Main());
  EXPECT_EQ(mApp->Modalities().size(), 1u);
}

TEST_F(FreeRuleTest, DestructionRunsOnDestroyOnceAfterTheObjectLeftItsParent) {
  ProbeObject* parent = Probe(Main(), u"Parent", 0, 0, 10, 10);
  ProbeObject* child = Probe(parent, u"Child", 0, 0, 10, 10);
  child->SetFocus();
  size_t siblingsSeen = 99;
  child->SetOnDestroy([&, previous = child->OnDestroy()](void* s) {
    previous(s);
    siblingsSeen = parent->Objects().size();
  });
  child->Free();
  EXPECT_EQ(Focused(), nullptr);
  Step(0);
  EXPECT_EQ(siblingsSeen, 0u);
  EXPECT_EQ(Destroyed(u"Child"), 1);
  EXPECT_EQ(Destroyed(u"Parent"), 0);
}

}  // namespace
}  // namespace uitest
