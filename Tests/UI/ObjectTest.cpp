// The UI object tree, modalities and input routing, driven through the scripted-event harness.
#include <algorithm>
#include <cmath>

#include "UI/zUI_ObjAnim.h"
#include "UIHarness.h"

namespace uitest {
namespace {

// Key codes sent by the harness's key events.
constexpr uint16_t kTab = 9, kEscape = 27, kEnter = 13, kUp = 38, kDown = 40;

using ObjectTest = UIHarness;

// Four probes cover the same square; Top is the second one created but is flagged always-on-top.
TEST_F(ObjectTest, PaintOrderIsListOrderWhileDispatchAsksTheTopmostFirstAndHitTestingTheFirst) {
  ProbeObject* a = Probe(Main(), u"A", 100, 100, 100, 100);
  Probe(Main(), u"Top", 100, 100, 100, 100, SetOf16({ofAlwaysOnTop}));
  Probe(Main(), u"B", 100, 100, 100, 100);
  ProbeObject* c = Probe(Main(), u"C", 100, 100, 100, 100);

  // The always-on-top child stays after siblings created later.
  EXPECT_EQ(PaintOrder(), (std::vector<TzString>{u"A", u"B", u"C", u"Top"}));
  // Hit testing returns the first child in list order, while the click goes to the topmost one, so
  // A sees no event.
  EXPECT_EQ(Main()->ObjectAtXY({150, 150}, true), a);
  EXPECT_TRUE(Click(150, 150));
  EXPECT_EQ(UnderMouse()->Name(), u"Top");
  EXPECT_TRUE(a->mEvents.empty());

  // BringToFront still keeps the always-on-top child last; SendToBack goes first.
  c->SendToBack();
  a->BringToFront();
  EXPECT_EQ(PaintOrder(), (std::vector<TzString>{u"C", u"B", u"A", u"Top"}));
}

// The parent grows by 200 pixels. A child at 100..200 keeps its left with akLeft, shifts to
// 300..400 with akRight, stretches to 100..400 with both, and is centred with neither.
TEST_F(ObjectTest, AnchorsFollowAParentGrowingFrom800To1000) {
  struct Case {
    TzUI_Anchors Anchors;
    float Left, Right;
  } cases[] = {
      {SetOf16({akLeft, akTop}), 100, 200},
      {SetOf16({akRight, akTop}), 300, 400},
      {SetOf16({akLeft, akRight, akTop}), 100, 400},
      {SetOf16({akTop}), 450, 550},  // centred: (1000 - 100) / 2
  };
  ProbeObject* parent = Probe(Main(), u"Parent", 0, 0, 800, 600);
  std::vector<ProbeObject*> children;
  for (const Case& c : cases) {
    ProbeObject* child = Probe(parent, u"", 100, 50, 100, 40);
    child->SetAnchors(c.Anchors);
    child->SetLeft(100);  // placed after the anchors: the unanchored one would be centred
    children.push_back(child);
  }
  parent->SetWidth(1000);
  for (size_t i = 0; i < children.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(children[i]->Left(), cases[i].Left);
    EXPECT_FLOAT_EQ(children[i]->Right(), cases[i].Right);
    EXPECT_FLOAT_EQ(children[i]->Top(), 50);  // the height did not change
  }
  // The cascade reaches grandchildren through SetBounds.
  ProbeObject* grand = Probe(children[2], u"Grand", 0, 0, 300, 10);
  grand->SetAnchors(SetOf16({akLeft, akTop, akRight}));
  parent->SetWidth(1100);
  EXPECT_FLOAT_EQ(children[2]->Width(), 400);
  EXPECT_FLOAT_EQ(grand->Width(), 400);
}

TEST_F(ObjectTest, SetBoundsIgnoresChangesWithinTheToleranceAndAMoveIsNoResize) {
  struct Case {
    const char* What;
    TzRect4f NewBounds;
    int BoundsChanges, Resizes;
  } cases[] = {
      {"same", {1000, 20, 1100, 60}, 0, 0},
      {"within tolerance", {1000.05f, 20.00005f, 1100.05f, 60.00005f}, 0, 0},
      {"move", {1010, 20, 1110, 60}, 1, 0},
      {"resize", {1000, 20, 1101, 60}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    ProbeObject* p = Probe(Main(), u"", 0, 0, 0, 0);
    p->SetBounds(TzRect4f{1000, 20, 1100, 60});
    p->mBoundsChanges = p->mResizes = 0;
    p->SetBounds(c.NewBounds);
    EXPECT_EQ(p->mBoundsChanges, c.BoundsChanges);
    EXPECT_EQ(p->mResizes, c.Resizes);
  }
}

// In a 400 x 300 parent a 50 x 20 child keeps its width for left and right, keeps its height for
// top and bottom, and fills the parent for client. Align is read back from the anchors that
// SetAlign set.
TEST_F(ObjectTest, AlignSetsBoundsAndAnchorsAndReadsBackFromTheAnchors) {
  struct Case {
    TzUI_Align Align;
    TzRect4f Bounds;
  } cases[] = {
      {alLeft, {0, 0, 50, 300}},   {alRight, {350, 0, 400, 300}}, {alTop, {0, 0, 400, 20}},
      {alBottom, {0, 280, 400, 300}}, {alClient, {0, 0, 400, 300}},
  };
  ProbeObject* parent = Probe(Main(), u"Parent", 10, 10, 400, 300);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Align);
    ProbeObject* p = Probe(parent, u"", 5, 5, 50, 20);
    p->SetAlign(c.Align);
    EXPECT_EQ(p->Align(), c.Align);
    EXPECT_FLOAT_EQ(p->Left(), c.Bounds.Left);
    EXPECT_FLOAT_EQ(p->Top(), c.Bounds.Top);
    EXPECT_FLOAT_EQ(p->Right(), c.Bounds.Right);
    EXPECT_FLOAT_EQ(p->Bottom(), c.Bounds.Bottom);
  }
  // Anchoring to the right alone matches no alignment, so Align reads back as alCustom.
  ProbeObject* odd = Probe(parent, u"", 5, 5, 50, 20);
  odd->SetAnchors(SetOf16({akRight}));
  EXPECT_EQ(odd->Align(), alCustom);
}

// Tab from A goes to B, then C, and wraps to A, skipping NoStop; Shift+Tab from A goes back to C.
// A counts two enters (SetFocus and the wrap) and two leaves.
TEST_F(ObjectTest, TabCyclesForwardShiftTabBackAndASingleTabStopStaysPut) {
  ProbeObject* a = Probe(Main(), u"A", 0, 0, 10, 10);
  Probe(Main(), u"NoStop", 0, 0, 10, 10)->RemoveFlags(SetOf16({ofTabStop}));
  Probe(Main(), u"B", 0, 0, 10, 10);
  Probe(Main(), u"C", 0, 0, 10, 10);
  a->SetFocus();
  std::vector<TzString> seen;
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(Key(kTab));
    seen.push_back(NameOf(Focused()));
  }
  EXPECT_EQ(seen, (std::vector<TzString>{u"B", u"C", u"A"}));
  EXPECT_TRUE(Key(kTab, ssShift));
  EXPECT_EQ(NameOf(Focused()), u"C");
  EXPECT_EQ(a->mFocusEnters, 2);
  EXPECT_EQ(a->mFocusLeaves, 2);

  // In the dialog nothing is focused, and Tab focuses nothing but is still reported taken. With
  // its one stop focused, Shift+Tab leaves the focus there.
  TzUI_Modality* dialog = mApp->OpenModality(false, false);
  ProbeObject* only = Probe(dialog, u"Only", 0, 0, 10, 10);
  EXPECT_TRUE(Key(kTab));  // nothing to move to, still taken
  EXPECT_EQ(Focused(), nullptr);
  only->SetFocus();
  EXPECT_TRUE(Key(kTab, ssShift));
  EXPECT_EQ(Focused(), only);
}

// With no focus, Down picks the first tab stop and Up the last.
TEST_F(ObjectTest, UpAndDownWithNothingFocusedStartTheFocusAtTheEndsAndOtherwiseGoToTheFocus) {
  Probe(Main(), u"A", 0, 0, 10, 10);
  Probe(Main(), u"NoStop", 0, 0, 10, 10)->RemoveFlags(SetOf16({ofTabStop}));
  ProbeObject* b = Probe(Main(), u"B", 0, 0, 10, 10);
  Probe(Main(), u"C", 0, 0, 10, 10);
  const struct {
    uint16_t Key;
    const char16_t* Focus;
  } cases[] = {{kDown, u"A"}, {kUp, u"C"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Key);
    Main()->SetFocusedObject(nullptr);
    EXPECT_TRUE(KeyDown(c.Key));
    EXPECT_EQ(NameOf(Focused()), c.Focus);
  }
  // With a focus the arrow is the focused control's (a probe does not move on).
  b->SetFocus();
  // The probe does not take the arrow, so the key is reported not taken and the focus stays on B.
  EXPECT_FALSE(KeyDown(kDown));
  EXPECT_EQ(Focused(), b);
}

// Keys go only to the focused object, and only one that sets mTakeKeys reports them taken. Each
// key press gives a down and an up.
TEST_F(ObjectTest, KeysGoToTheFocusedObjectOnly) {
  ProbeObject* a = Probe(Main(), u"A", 0, 0, 10, 10);
  ProbeObject* b = Probe(Main(), u"B", 0, 0, 10, 10);
  EXPECT_FALSE(Key(kEnter));  // nothing focused
  b->SetFocus();
  b->mTakeKeys = true;
  EXPECT_TRUE(Key(kEnter));
  EXPECT_TRUE(Char(u'x'));
  EXPECT_TRUE(a->mEvents.empty());
  EXPECT_EQ(b->mEvents, (std::vector<TzUI_EventKind>{ueKeyDown, ueKeyUp, ueKeyChar}));
  // A focused object that takes Tab itself keeps the focus.
  EXPECT_TRUE(Key(kTab));
  EXPECT_EQ(Focused(), b);
}

// The main modality never closes on Escape. The dialog, opened with the second flag set, is
// destroyed by it, and the main modality is current again.
TEST_F(ObjectTest, EscapeClosesADialogButNotTheMainModality) {
  EXPECT_FALSE(Key(kEscape));
  EXPECT_EQ(mApp->Modalities().size(), 1u);

  TzUI_Modality* dialog = mApp->OpenModality(false, true);
  dialog->SetName(u"Dialog");
  Track(dialog);
  EXPECT_EQ(Current(), dialog);
  EXPECT_TRUE(Key(kEscape));
  EXPECT_EQ(Destroyed(u"Dialog"), 1);
  EXPECT_EQ(Current(), Main());
  EXPECT_EQ(mApp->Modalities().size(), 1u);
}

// A key that closes a modality asking for any key is reported through mOnKeySpent. B then reaches
// the main modality, is not taken and is not reported.
TEST_F(ObjectTest, AnyKeyClosesAModalityThatAsksForItAndIsReportedSpent) {
  std::vector<uint16_t> spent;
  mApp->mOnKeySpent = [&](uint16_t aKey) { spent.push_back(aKey); };
  TzUI_Modality* panel = mApp->OpenModality(false, false);
  panel->mCloseOnAnyKey = true;
  EXPECT_TRUE(Key('A'));
  EXPECT_EQ(Current(), Main());
  EXPECT_EQ(spent, std::vector<uint16_t>{'A'});
  // A key the main modality does not take is the game's.
  EXPECT_FALSE(Key('B'));
  EXPECT_EQ(spent, std::vector<uint16_t>{'A'});
}

// Inside gets three events from one click and the popup stays open. A press outside closes it and
// is taken without reaching Below.
TEST_F(ObjectTest, ClickOutsideClosesTheModalityAndDoesNotReachTheOneBelow) {
  ProbeObject* below = Probe(Main(), u"Below", 0, 0, 800, 600);
  TzUI_Modality* popup = mApp->OpenModality(true, false);
  ProbeObject* inside = Probe(popup, u"Inside", 300, 300, 100, 100);

  EXPECT_TRUE(Click(350, 350));  // a click on its own object keeps it open
  EXPECT_EQ(inside->mEvents.size(), 3u);
  EXPECT_EQ(Current(), popup);

  below->mEvents.clear();
  EXPECT_TRUE(Down(10, 10));
  EXPECT_EQ(Current(), Main());
  EXPECT_EQ(mApp->Modalities().size(), 1u);
  EXPECT_EQ(std::count(below->mEvents.begin(), below->mEvents.end(), ueMouseDown), 0);
}

// With input locked, every press, release, wheel, key and character is refused and reaches no
// object. A move is still accepted and updates the mouse position and the object under it.
TEST_F(ObjectTest, LockInputRefusesClicksKeysAndWheelButTracksTheMouse) {
  ProbeObject* p = Probe(Main(), u"P", 100, 100, 50, 50);
  p->mTakeKeys = true;
  p->SetFocus();
  mApp->SetLockInput(true);
  EXPECT_FALSE(Down(120, 120));
  EXPECT_FALSE(Up(120, 120));
  EXPECT_FALSE(Wheel(120, 120, 120));
  EXPECT_FALSE(KeyDown(kEnter));
  EXPECT_FALSE(KeyUp(kEnter));
  EXPECT_FALSE(KeyDown(kTab));
  EXPECT_FALSE(Char(u'a'));
  EXPECT_TRUE(p->mEvents.empty());

  EXPECT_TRUE(Move(120, 130));
  EXPECT_EQ(mApp->LastMouseCoords().X, 120);
  EXPECT_EQ(mApp->LastMouseCoords().Y, 130);
  EXPECT_EQ(UnderMouse(), p);

  mApp->SetLockInput(false);
  EXPECT_TRUE(Down(120, 120));
}

// Two objects are named Target, and the search finds the one in the top modality, nested in Box.
// Names must match in case, and an empty name finds nothing although the dialog has an unnamed
// object. Deep is reached through the main modality.
TEST_F(ObjectTest, FindObjectSearchesTheTopModalityFirstAndComparesNamesExactly) {
  ProbeObject* low = Probe(Main(), u"Target", 0, 0, 10, 10);
  Probe(low, u"Deep", 0, 0, 10, 10);
  TzUI_Modality* dialog = mApp->OpenModality(false, false);
  ProbeObject* high = Probe(Probe(dialog, u"Box", 0, 0, 10, 10), u"Target", 0, 0, 10, 10);
  Probe(dialog, u"", 0, 0, 10, 10);

  EXPECT_EQ(mApp->FindObject(u"Target"), high);
  EXPECT_EQ(mApp->FindObject(u"target"), nullptr);
  EXPECT_EQ(mApp->FindObject(u""), nullptr);
  EXPECT_EQ(NameOf(mApp->FindObject(u"Deep")), u"Deep");
  dialog->Close();
  EXPECT_EQ(mApp->FindObject(u"Target"), low);
}

// Huge, infinite and NaN coordinates hit nothing, nor does a point half a pixel past the right
// edge. A press at such a point is not taken.
TEST_F(ObjectTest, FarOutAndInvalidPointsHitNothing) {
  Probe(Main(), u"P", 0, 0, 800, 600);
  const TzPoint2f points[] = {{-1e30f, 5}, {5, 3e38f}, {NAN, 5}, {5, INFINITY}, {800.5f, 10}};
  for (const TzPoint2f& p : points) EXPECT_EQ(Main()->ObjectAtXY(p, true), nullptr) << p.X << ", " << p.Y;
  EXPECT_FALSE(Down(-30000, 70000));
  EXPECT_NE(Main()->ObjectAtXY({800, 600}, true), nullptr);  // edges are inside
}

// A release over no object is not taken and clears the focus.
TEST_F(ObjectTest, MouseUpOverNothingDropsTheFocus) {
  ProbeObject* p = Probe(Main(), u"P", 0, 0, 50, 50);
  p->SetFocus();
  EXPECT_EQ(Focused(), p);
  EXPECT_FALSE(Up(400, 400));
  EXPECT_EQ(Focused(), nullptr);
}

// Each update asks the focused object whether it can keep the focus and clears the focus when it
// cannot.
TEST_F(ObjectTest, UpdateDropsTheFocusOfAnObjectThatCannotKeepIt) {
  ProbeObject* p = Probe(Main(), u"P", 0, 0, 50, 50);
  p->SetFocus();
  Step(0.01f);
  EXPECT_EQ(Focused(), p);
  p->mCanKeepFocus = false;
  Step(0.01f);
  EXPECT_EQ(Focused(), nullptr);
}

// The label cannot take focus, so the focus goes to Box, its parent.
TEST_F(ObjectTest, SetFocusGoesUpToAnAncestorThatCanTakeIt) {
  ProbeObject* box = Probe(Main(), u"Box", 0, 0, 50, 50);
  ProbeObject* label = Probe(box, u"Label", 0, 0, 50, 50);
  label->RemoveFlags(SetOf16({ofCanTakeFocus}));
  label->SetFocus();
  EXPECT_EQ(Focused(), box);
}

// Grabbed 10 and 20 pixels inside its corner, the object dragged to (210, 170) lands at (200,
// 150). After the release, moves are not taken and leave it there.
TEST_F(ObjectTest, DraggingMovesTheObjectByTheMouseKeepingTheGrabPoint) {
  ProbeObject* p = Probe(Main(), u"P", 100, 100, 50, 50, SetOf16({ofCanDrag}));
  Move(110, 120);
  EXPECT_TRUE(Down(110, 120));
  EXPECT_EQ(mApp->DragObject(), p);
  EXPECT_TRUE(Move(210, 170));
  EXPECT_FLOAT_EQ(p->Left(), 200);
  EXPECT_FLOAT_EQ(p->Top(), 150);
  EXPECT_TRUE(Up(210, 170));
  EXPECT_EQ(mApp->DragObject(), nullptr);
  EXPECT_TRUE(Move(300, 300) == false);
  EXPECT_FLOAT_EQ(p->Left(), 200);
}

// A parent from another application throws that message and leaves P under Main with Foreign
// empty; a null parent also throws.
TEST_F(ObjectTest, AParentOfAnotherApplicationIsRefusedAndNothingChanges) {
  ProbeObject* p = Probe(Main(), u"P", 0, 0, 10, 10);
  ProbeObject* other = Probe(Main(), u"Other", 0, 0, 10, 10);
  TzUI_Application second;
  ProbeObject* foreign = Probe(second.MainModality(), u"Foreign", 0, 0, 10, 10);
  try {
    p->SetParent(foreign);
    FAIL() << "no error";
  } catch (const EzError& e) {
    EXPECT_STREQ(e.what(), "new parent application should be the same!");
  }
  EXPECT_EQ(p->Parent(), Main());
  EXPECT_TRUE(foreign->Objects().empty());
  EXPECT_THROW(other->SetParent(nullptr), EzError);
  // Moving an object into its own child would leave the tree.
  ProbeObject* child = Probe(p, u"Child", 0, 0, 10, 10);
  EXPECT_THROW(p->SetParent(child), EzError);
  EXPECT_EQ(child->Parent(), p);

  // A legal move takes the children along and the old parent no longer paints it.
  p->SetParent(other);
  EXPECT_EQ(PaintOrder(), (std::vector<TzString>{u"Other", u"P", u"Child"}));
}

// The child's alpha is the parent's 0.5 times its own 0.5; its red stays 0.2 because the parent's
// red is 1. The child that ignores the parent keeps alpha 1.
TEST_F(ObjectTest, DrawColourMultipliesParentAlphaUnlessIgnored) {
  ProbeObject* parent = Probe(Main(), u"Parent", 0, 0, 10, 10);
  parent->SetColor({1, 1, 1, 0.5f});
  ProbeObject* child = Probe(parent, u"Child", 0, 0, 10, 10);
  child->SetColor({0.2f, 0.4f, 0.6f, 0.5f});
  ProbeObject* own = Probe(parent, u"Own", 0, 0, 10, 10, SetOf16({ofIgnoreParentAlpha}));
  EXPECT_FLOAT_EQ(child->GetDrawColor().A, 0.25f);
  EXPECT_FLOAT_EQ(child->GetDrawColor().R, 0.2f);
  EXPECT_FLOAT_EQ(own->GetDrawColor().A, 1);
}

// A zero size falls back to the render settings' size, kWidth x kHeight, and the main modality
// follows the application's size.
TEST_F(ObjectTest, EmptyClientAreaTakesTheRenderSettingsSize) {
  mApp->SetSize({0, 0});
  EXPECT_EQ(mApp->Size().X, kWidth);
  EXPECT_EQ(mApp->Size().Y, kHeight);
  EXPECT_EQ(Main()->Width(), kWidth);
  mApp->SetSize({1024, 768});
  EXPECT_EQ(Main()->Height(), 768);
}

// Whatever the renderer held before, one update sets these shading values for drawing the UI.
TEST_F(ObjectTest, UpdateResetsTheShadingForUIDrawing) {
  mRender->mShadingSettings.BlurValue = 3;
  mRender->mShadingSettings.DropShadows = true;
  mRender->mShadingSettings.ReflectionScale = 7;
  Step(0.01f);
  const TzRenderShadingSettings& s = mRender->mShadingSettings;
  EXPECT_FLOAT_EQ(s.NoiseValue, 0.02f);
  EXPECT_FLOAT_EQ(s.BlurValue, 0);
  EXPECT_FLOAT_EQ(s.ReflectionScale, 1);
  EXPECT_FLOAT_EQ(s.ShadowMaxIntensivity, 0.4f);
  EXPECT_FLOAT_EQ(s.PostEffectsColorAlpha, 1);
  EXPECT_FALSE(s.DropShadows);
}

}  // namespace
}  // namespace uitest
