/*
 * Implements the UI object tree, the modality stack and the application that drives both. Each
 * object owns its children through its parent's fObjects list; a modality is a full-screen object
 * whose owner is the application's fModalities stack. Free only queues an object, and the queue is
 * emptied by FreePendingObjects once the outermost Route call returns, so handlers never see
 * objects deleted under them. Input goes through Route to the topmost modality that is not closing
 * or freed, while every frame paints all modalities bottom to top. Geometry follows anchors:
 * resizing an object recentres its unanchored axes and re-anchors its children.
 */
#include "zUI_Object.h"

#include <algorithm>
#include <cmath>

#include "Render/zRender.h"
#include "UI/zUI_Animation.h"
#include "UI/zUI_Fonts.h"
#include "UI/zUI_ObjAnim.h"
#include "UI/zUI_SkinControls.h"
#include "UI/zUI_Skins.h"

namespace {

constexpr uint16_t kKeyTab = 9, kKeyUp = 38, kKeyDown = 40;
constexpr uint16_t kKeyEscape = 27;

// Equal within max(1e-4 x the smaller magnitude, 1e-4).
bool SameValue(float a, float b) {
  // The tolerance grows with the values. For example, 1000 and 1000.05 give a tolerance of 0.1 and
  // compare equal, while 0.5 and 0.5002 give the floor 1e-4 and differ.
  const float tolerance = std::max(1e-4f * std::min(std::fabs(a), std::fabs(b)), 1e-4f);
  return std::fabs(a - b) < tolerance;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TzUI_Object: creation and destruction

TzUI_Object::~TzUI_Object() = default;

// The owner takes ownership and the parent and application are set before AfterConstruction runs,
// so DoCreate, the theme and the show animation already see the object in the tree.
void TzUI_Object::Construct(TzUI_Object* aOwner, std::unique_ptr<TzUI_Object> aObject, TzUI_ObjectFlags aFlags) {
  if (!aOwner) throw EzError(std::string("A UI object needs an owner"));
  TzUI_Object* object = aObject.get();
  object->fApplication = aOwner->fApplication;
  object->fParent = aOwner;
  aOwner->fObjects.push_back(std::move(aObject));
  object->AfterConstruction(aFlags);
}

// Steps run in a fixed order. DoCreate comes first and sees no flags. The flags are then added,
// and the theme is applied only when ofUseTheme is among them. Restacking follows, then the show
// animation, and DoCreated runs last.
void TzUI_Object::AfterConstruction(TzUI_ObjectFlags aFlags) {
  if (fApplication) fCursor = fApplication->DefCursor();
  DoCreate();
  AddFlags(aFlags);
  if (HasFlag(ofUseTheme)) ApplyTheme();
  // The newcomer was appended at the end, the top of the stack; restacking moves always-on-top
  // siblings back above it.
  if (fParent && !HasFlag(ofAlwaysOnTop)) fParent->RestackAlwaysOnTop();
  AnimateShowing(this, nullptr);
  DoCreated();
}

// fDestroying makes any re-entrant call for the same object return at once. DestructionSteps takes
// the object out of its owning list by releasing the pointer, so this delete is the only one.
void TzUI_Object::DestroyNow(TzUI_Object* aObject) {
  if (aObject->fDestroying) return;
  aObject->fDestroying = true;
  aObject->DestructionSteps();
  delete aObject;
}

void TzUI_Object::DestructionSteps() {
  // Its animations end while the object is whole, and none acts on it afterwards.
  FinishControlAnimations(this);
  // Any animation still naming this object after the finishing pass, such as one added by a finish
  // callback, is detached instead of finished.
  if (fApplication) {
    for (const auto& animation : fApplication->AnimationManager()->Animations())
      if (auto* control = dynamic_cast<TzUI_CustomControlAnimation*>(animation.get());
          control && control->Control() == this)
        control->ForgetControl();
  }
  // Focus is dropped both before and after DoDestroy, since the handler may move focus back onto
  // this object.
  DropFocusIfFocused();
  DoDestroy();
  DropFocusIfFocused();
  LeaveOwner();
  while (!fObjects.empty()) {
    // Each child's own LeaveOwner removes it from fObjects, so the loop ends when the list is
    // empty; children go topmost first.
    TzUI_Object* child = fObjects.back().get();
    DestroyNow(child);
    // A child already on its way out (destroyed further up the stack) still leaves the list.
    if (!fObjects.empty() && fObjects.back().get() == child) fObjects.back().release(), fObjects.pop_back();
  }
  if (fApplication) {
    fApplication->ForgetObject(this);
    // Only the current modality, and only when it is this object's direct parent, is closed; a
    // message window uses this to close its modality.
    if (HasFlag(ofCloseModalityOnDestroy)) {
      TzUI_Modality* current = fApplication->CurrentModality();
      if (current && current == fParent) current->Close();
    }
  }
  // Runs last, when the object has left its parent and the application but is still allocated.
  if (fOnDestroy) fOnDestroy(this);
}

void TzUI_Object::LeaveOwner() {
  if (!fParent) return;
  // The pointer is released, not destroyed: deletion is left to DestroyNow.
  fParent->TakeChild(this).release();
}

// Null when aChild is not a direct child. The remaining children keep their order.
std::unique_ptr<TzUI_Object> TzUI_Object::TakeChild(TzUI_Object* aChild) {
  auto it = std::find_if(fObjects.begin(), fObjects.end(), [&](const auto& p) { return p.get() == aChild; });
  if (it == fObjects.end()) return nullptr;
  std::unique_ptr<TzUI_Object> child = std::move(*it);
  fObjects.erase(it);
  return child;
}

void TzUI_Object::DropFocusIfFocused() {
  TzUI_Modality* modality = Modality();
  if (modality && modality->FocusedObject() == this) modality->SetFocusedObject(nullptr);
}

// Deferred: the object is marked and queued with the application. A second call, a call during
// destruction, or a call on an object without an application does nothing.
void TzUI_Object::Free() {
  if (fDestroying || fFreePending || !fApplication) return;
  fFreePending = true;
  fApplication->MarkFreed(this);
}

// False when this object or any ancestor is queued for freeing or being destroyed; a freed parent
// makes its whole subtree dead.
bool TzUI_Object::Alive() const {
  for (const TzUI_Object* o = this; o; o = o->fParent)
    if (o->fFreePending || o->fDestroying) return false;
  return true;
}

bool TzUI_Object::IsInside(const TzUI_Object* aAncestor) const {
  for (const TzUI_Object* o = this; o; o = o->fParent)
    if (o == aAncestor) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// TzUI_Object: tree and events

TzUI_Modality* TzUI_Object::Modality() const {
  // The nearest modality among this object and its ancestors.
  for (const TzUI_Object* o = this; o; o = o->fParent)
    if (auto* modality = dynamic_cast<const TzUI_Modality*>(o)) return const_cast<TzUI_Modality*>(modality);
  return nullptr;
}

TzUI_Theme* TzUI_Object::Theme() const { return fApplication ? fApplication->Theme() : nullptr; }

void TzUI_Object::ApplyTheme() {
  if (TzUI_Theme* theme = Theme()) theme->ApplyToControl(this);
}

bool TzUI_Object::DispatchToChildren(TzUI_EventKind aKind, void* aParams) {
  // Handlers re-stack, create and free objects: walk a snapshot and skip the children that
  // left this object or were freed meanwhile (freed objects stay allocated until a safe point).
  std::vector<TzUI_Object*> snapshot;
  snapshot.reserve(fObjects.size());
  for (const auto& child : fObjects) snapshot.push_back(child.get());
  auto takes = [&](TzUI_Object* aChild) {
    return aChild->fParent == this && !aChild->fFreePending && !aChild->fDestroying &&
           aChild->HandleEvent(aKind, aParams);
  };
  // Painting goes first to last, so later children are drawn over earlier ones, and a child
  // returning true stops the later ones. Other events go last to first, topmost first, until one
  // takes them.
  switch (aKind) {
    case uePaint: {
      bool result = false;
      for (TzUI_Object* child : snapshot) {
        result = takes(child);
        if (result) break;
      }
      return result;
    }
    // The application sends key events straight to the focused object; they never spread through
    // the tree.
    case ueKeyDown:
    case ueKeyUp:
    case ueKeyChar:
      return false;
    default:
      for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it)
        if (takes(*it)) return true;
      return false;
  }
}

bool TzUI_Object::HandleEvent(TzUI_EventKind aKind, void* aParams) { return DispatchToChildren(aKind, aParams); }

// Depth-first in list order. A queued subtree is skipped whole. An object that is not a tab stop
// still passes the walk on to its children.
void TzUI_Object::CollectTabStops(std::vector<TzUI_Object*>& aList) {
  if (fFreePending) return;
  if (HasFlag(ofCanTakeFocus) && HasFlag(ofTabStop)) aList.push_back(this);
  for (const auto& child : fObjects) child->CollectTabStops(aList);
}

bool TzUI_Object::DragBegin(const TzUI_MouseParams& aParams) {
  (void)aParams;
  return true;
}

// Moves fBounds directly, not through SetBounds, so no bounds or resize hooks run and children are
// not re-anchored.
void TzUI_Object::DragMove(const TzPoint2f& aDelta) {
  fBounds.Left += aDelta.X;
  fBounds.Right += aDelta.X;
  fBounds.Top += aDelta.Y;
  fBounds.Bottom += aDelta.Y;
}

void TzUI_Object::DragEnd(const TzUI_MouseParams& aParams) { (void)aParams; }

void TzUI_Object::SetParent(TzUI_Object* aNewParent) {
  if (aNewParent == fParent) return;
  if (!aNewParent) throw EzError(std::string("A UI object needs a parent"));
  if (aNewParent->fApplication != fApplication) throw EzError(std::string("new parent application should be the same!"));
  // Ownership must stay a tree.
  if (aNewParent->IsInside(this)) throw EzError(std::string("A UI object cannot become its own descendant"));
  DropFocusIfFocused();
  // An object without a parent gets nothing back and stays where it is; only its focus has been
  // dropped.
  std::unique_ptr<TzUI_Object> self = fParent ? fParent->TakeChild(this) : nullptr;
  if (!self) return;
  fParent = aNewParent;
  aNewParent->fObjects.push_back(std::move(self));
}

bool TzUI_Object::PointInControl(const TzPoint2f& aPoint) {
  const TzRect4f r = GetWindowRect();
  // Edges are inclusive on all four sides.
  return aPoint.X >= r.Left && aPoint.X <= r.Right && aPoint.Y >= r.Top && aPoint.Y <= r.Bottom;
}

// The point is tested against this object first, so children lying outside it are never reached.
// Children are asked in list order and the first hit wins. With aApplyMouseCatchFlag, an object
// lacking ofCatchMouseClick yields null even when the point is inside it.
TzUI_Object* TzUI_Object::ObjectAtXY(const TzPoint2f& aPoint, bool aApplyMouseCatchFlag) {
  if (fFreePending || !PointInControl(aPoint)) return nullptr;
  for (const auto& child : fObjects)
    if (TzUI_Object* hit = child->ObjectAtXY(aPoint, aApplyMouseCatchFlag)) return hit;
  if (aApplyMouseCatchFlag && !HasFlag(ofCatchMouseClick)) return nullptr;
  return this;
}

// Moves every always-on-top child to the end while keeping their relative order. For example, [A*,
// B, C*, D] becomes [A*, B, D, C*] at i = 2, then [B, D, A*, C*] at i = 0. Children shifted down
// by a move sit below i and are never visited again.
void TzUI_Object::RestackAlwaysOnTop() {
  if (fObjects.empty()) return;
  size_t target = fObjects.size() - 1;
  for (size_t i = fObjects.size(); i-- > 0;) {
    if (!fObjects[i]->HasFlag(ofAlwaysOnTop)) continue;
    if (i != target) {
      // Move child i to the target index, shifting the ones between one place down.
      std::unique_ptr<TzUI_Object> child = std::move(fObjects[i]);
      fObjects.erase(fObjects.begin() + static_cast<ptrdiff_t>(i));
      fObjects.insert(fObjects.begin() + static_cast<ptrdiff_t>(target), std::move(child));
    }
    if (target == 0) break;
    --target;
  }
}

// The object goes to the end of its parent's list; restacking then puts always-on-top siblings
// back above it.
void TzUI_Object::BringToFront() {
  if (!fParent) return;
  std::unique_ptr<TzUI_Object> self = fParent->TakeChild(this);
  fParent->fObjects.push_back(std::move(self));
  fParent->RestackAlwaysOnTop();
}

void TzUI_Object::SendToBack() {
  if (!fParent) return;
  std::unique_ptr<TzUI_Object> self = fParent->TakeChild(this);
  // Index 0 is painted first, beneath all of its siblings.
  fParent->fObjects.insert(fParent->fObjects.begin(), std::move(self));
}

TzUI_Object* TzUI_Object::FindObject(const TzString& aObjectName) {
  // Pre-order depth-first search; an empty name never matches, and queued subtrees are skipped.
  if (fFreePending) return nullptr;
  if (!fName.empty() && fName == aObjectName) return this;
  for (const auto& child : fObjects)
    if (TzUI_Object* found = child->FindObject(aObjectName)) return found;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// TzUI_Object: geometry

TzRect4f TzUI_Object::GetWindowRect() const {
  // Adds the Left and Top of every ancestor. For example, bounds (5, 5, 50, 30) under a parent at
  // (10, 20), whose own parent is at (100, 0), give (115, 25, 160, 50).
  TzRect4f r = fBounds;
  for (const TzUI_Object* o = fParent; o; o = o->fParent) {
    r.Left += o->fBounds.Left;
    r.Right += o->fBounds.Left;
    r.Top += o->fBounds.Top;
    r.Bottom += o->fBounds.Top;
  }
  return r;
}

TzPoint2f TzUI_Object::LocalToWorld(const TzPoint2f& aPoint) const {
  const TzRect4f r = GetWindowRect();
  return {aPoint.X + r.Left, aPoint.Y + r.Top};
}

TzPoint2f TzUI_Object::WorldToLocal(const TzPoint2f& aPoint) const {
  const TzRect4f r = GetWindowRect();
  return {aPoint.X - r.Left, aPoint.Y - r.Top};
}

void TzUI_Object::RecentreUnanchored(TzRect4f& aBounds) const {
  // An axis with neither side anchored is centred in the parent. For example, a width of 200 in a
  // parent 800 wide gives Left 300 and Right 500. Without a parent nothing changes.
  if (!fParent) return;
  const float w = aBounds.Right - aBounds.Left, h = aBounds.Bottom - aBounds.Top;
  if (!InSet16(fAnchors, akLeft) && !InSet16(fAnchors, akRight)) {
    aBounds.Left = (fParent->Width() - w) / 2;
    aBounds.Right = aBounds.Left + w;
  }
  if (!InSet16(fAnchors, akTop) && !InSet16(fAnchors, akBottom)) {
    aBounds.Top = (fParent->Height() - h) / 2;
    aBounds.Bottom = aBounds.Top + h;
  }
}

// A change below SameValue's tolerance is ignored. A pure move only calls DoBoundsChanged. A size
// change also recentres unanchored axes, which discards the requested position on those axes, and
// then re-anchors the children with the old and new size before DoResize.
void TzUI_Object::SetBounds(const TzRect4f& aValue) {
  const TzRect4f old = fBounds;
  const bool samePosition = SameValue(aValue.Left, old.Left) && SameValue(aValue.Top, old.Top);
  const bool sameSize = SameValue(aValue.Right - aValue.Left, old.Right - old.Left) &&
                        SameValue(aValue.Bottom - aValue.Top, old.Bottom - old.Top);
  if (samePosition && sameSize) return;
  TzRect4f bounds = aValue;
  if (!sameSize) RecentreUnanchored(bounds);
  fBounds = bounds;
  DoBoundsChanged();
  if (sameSize) return;
  const TzPoint2f oldSize{old.Right - old.Left, old.Bottom - old.Top};
  const TzPoint2f newSize{Width(), Height()};
  std::vector<TzUI_Object*> children;
  for (const auto& child : fObjects) children.push_back(child.get());
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if ((*it)->fParent == this) (*it)->ApplyAnchors(oldSize, newSize);
  DoResize();
}

void TzUI_Object::SetBounds(float aLeft, float aTop, float aWidth, float aHeight) {
  SetBounds(Rect4f(aLeft, aTop, aWidth, aHeight));
}

void TzUI_Object::ApplyAnchors(const TzPoint2f& aOldParentSize, const TzPoint2f& aNewParentSize) {
  TzRect4f b = fBounds;
  // Anchored low only: nothing moves. Anchored high only: both edges shift by d. Anchored on both
  // sides: the high edge stretches by d. Neither side: the object is centred. For example, the
  // parent grows from 800 to 1000 and the child spans 700..780 anchored right: it becomes
  // 900..980, or 700..980 if also anchored left.
  auto axis = [](float& aLow, float& aHigh, bool aAnchorLow, bool aAnchorHigh, float aOld, float aNew) {
    if (aAnchorLow || aAnchorHigh) {
      const float d = aNew - aOld;
      if (!aAnchorLow) aLow += d;
      if (aAnchorHigh) aHigh += d;
    } else {
      const float size = aHigh - aLow;
      aLow = (aNew - size) / 2;
      aHigh = aLow + size;
    }
  };
  axis(b.Left, b.Right, InSet16(fAnchors, akLeft), InSet16(fAnchors, akRight), aOldParentSize.X, aNewParentSize.X);
  axis(b.Top, b.Bottom, InSet16(fAnchors, akTop), InSet16(fAnchors, akBottom), aOldParentSize.Y, aNewParentSize.Y);
  SetBounds(b);
}

void TzUI_Object::SetRelativeBounds(float aLeft, float aTop, float aWidth, float aHeight) {
  // Arguments are percentages of the application size. With 1280 x 720, (10, 10, 50, 50) gives
  // Left 128, Top 72, width 640 and height 360. Without an application everything becomes 0.
  const TzPoint2f size = fApplication ? fApplication->Size() : TzPoint2f{};
  SetBounds(size.X * aLeft / 100, size.Y * aTop / 100, size.X * aWidth / 100, size.Y * aHeight / 100);
}

void TzUI_Object::ApplyMargins(float aLeft, float aTop, float aRight, float aBottom) {
  // Each edge moves inwards by its margin; negative margins grow the object.
  SetBounds(TzRect4f{fBounds.Left + aLeft, fBounds.Top + aTop, fBounds.Right - aRight, fBounds.Bottom - aBottom});
}

// SetLeft and SetTop keep the size, so they are pure moves and no recentring undoes them; the
// setters that change the right edge, bottom edge, width or height do recentre unanchored axes.
void TzUI_Object::SetLeft(float aValue) { SetBounds(aValue, fBounds.Top, Width(), Height()); }
void TzUI_Object::SetTop(float aValue) { SetBounds(fBounds.Left, aValue, Width(), Height()); }
void TzUI_Object::SetRight(float aValue) { SetBounds(TzRect4f{fBounds.Left, fBounds.Top, aValue, fBounds.Bottom}); }
void TzUI_Object::SetBottom(float aValue) { SetBounds(TzRect4f{fBounds.Left, fBounds.Top, fBounds.Right, aValue}); }
void TzUI_Object::SetWidth(float aValue) { SetBounds(fBounds.Left, fBounds.Top, aValue, Height()); }
void TzUI_Object::SetHeight(float aValue) { SetBounds(fBounds.Left, fBounds.Top, Width(), aValue); }

void TzUI_Object::SetAnchors(TzUI_Anchors aValue) {
  if (aValue == fAnchors) return;
  // Recentring only changes position, so the SetBounds that follows sees the same size and does
  // not recentre again.
  fAnchors = aValue;
  TzRect4f b = fBounds;
  RecentreUnanchored(b);
  SetBounds(b);
}

TzUI_Align TzUI_Object::Align() const {
  // Only these exact anchor sets map to an alignment; alNone is left plus top, and any other set
  // reports alCustom.
  switch (fAnchors) {
    case SetOf16({akLeft, akTop}): return alNone;
    case SetOf16({akLeft, akTop, akRight}): return alTop;
    case SetOf16({akLeft, akRight, akBottom}): return alBottom;
    case SetOf16({akLeft, akTop, akBottom}): return alLeft;
    case SetOf16({akTop, akRight, akBottom}): return alRight;
    case SetOf16({akLeft, akTop, akRight, akBottom}): return alClient;
    default: return alCustom;
  }
}

void TzUI_Object::SetAlign(TzUI_Align aValue) {
  // The reference is the parent's size or, for a modality, the application's size. SetBounds runs
  // under the old anchors; the new ones are then assigned directly, so SetAnchors' recentring does
  // not run.
  const TzPoint2f ref = fParent ? TzPoint2f{fParent->Width(), fParent->Height()}
                                : (fApplication ? fApplication->Size() : TzPoint2f{});
  const float w = Width(), h = Height();
  switch (aValue) {
    case alLeft:
      SetBounds(0, 0, w, ref.Y);
      fAnchors = SetOf16({akLeft, akTop, akBottom});
      break;
    case alRight:
      SetBounds(ref.X - w, 0, w, ref.Y);
      fAnchors = SetOf16({akTop, akRight, akBottom});
      break;
    case alTop:
      SetBounds(0, 0, ref.X, h);
      fAnchors = SetOf16({akLeft, akTop, akRight});
      break;
    case alBottom:
      SetBounds(0, ref.Y - h, ref.X, h);
      fAnchors = SetOf16({akLeft, akRight, akBottom});
      break;
    case alClient:
      SetBounds(0, 0, ref.X, ref.Y);
      fAnchors = SetOf16({akLeft, akTop, akRight, akBottom});
      break;
    case alNone:
    case alCustom:
      break;
  }
}

TzColor4f TzUI_Object::GetDrawColor() const {
  TzColor4f c = fColor;
  // Alpha multiplies along the parent chain until an object with ofIgnoreParentAlpha. For example,
  // 0.8 under parents of 0.5 and 0.5 draws at 0.2.
  if (fParent && !HasFlag(ofIgnoreParentAlpha)) c.A *= fParent->GetDrawColor().A;
  return c;
}

void TzUI_Object::SetFocus() {
  // Focus goes to the nearest focusable object among this one and its ancestors. The walk stops
  // there even when that object is not alive or has no modality, and then nothing is focused.
  for (TzUI_Object* o = this; o; o = o->fParent) {
    if (o->HasFlag(ofCanTakeFocus)) {
      if (TzUI_Modality* modality = o->Modality(); modality && o->Alive()) modality->SetFocusedObject(o);
      return;
    }
  }
}

// A reverse lookup in the application's cursor table; an unnamed or missing cursor gives an empty
// string.
TzString TzUI_Object::Cursor() const { return fApplication ? fApplication->GetCursorName(fCursor) : TzString(); }

void TzUI_Object::SetCursor(const TzString& aCursorName) {
  fCursor = fApplication ? fApplication->GetCursorByName(aCursorName) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// TzUI_Modality

bool TzUI_Modality::HandleEvent(TzUI_EventKind aKind, void* aParams) {
  // The delimiter is painted before the children, so it lies beneath them. The main modality never
  // gets one.
  if (aKind == uePaint && mDrawModalityEffect && fApplication && fApplication->MainModality() != this) {
    if (TzUI_Theme* theme = Theme()) theme->DrawModalityDelimiter(this);
  }
  if (DispatchToChildren(aKind, aParams)) return true;
  // A click that no child took closes a modality created with mCloseOnClickNowhere, and the click
  // counts as handled.
  if (aKind == ueMouseDown && mCloseOnClickNowhere) {
    Close();
    return true;
  }
  // A move no child took sends ueMouseLeave to the current modality, so hover ends there.
  if (aKind == ueMouseMove && fApplication) fApplication->ForceMouseLeave();
  return false;
}

// Runs once. The close-on flags are cleared so keys and clicks no longer close it. ReleaseInput
// drops focus, hover, drag and hint inside it, and CurrentModality skips it from now on. Free runs
// when the hide animation ends, or at once without one.
void TzUI_Modality::Close() {
  if (fClosing || Destroying()) return;
  fClosing = true;
  mCloseOnAnyKey = false;
  mCloseOnClickNowhere = false;
  mCloseOnEscape = false;
  // Input goes to the modality below at once; this one only fades out.
  if (fApplication) {
    fApplication->ReleaseInput(this);
    HandleEvent(ueMouseLeave, nullptr);
  }
  AnimateHiding(this, [this] { Free(); });
}

std::vector<TzUI_Object*> TzUI_Modality::TabStops() {
  std::vector<TzUI_Object*> list;
  CollectTabStops(list);
  return list;
}

void TzUI_Modality::FocusStep(int aDirection) {
  // Fewer than two tab stops leave focus unchanged, even when nothing is focused. For example,
  // with 3 stops, index 0 and direction -1 give (0 - 1 + 3) % 3 = 2. A focused object outside the
  // list moves to the first or the last stop.
  const std::vector<TzUI_Object*> list = TabStops();
  if (list.size() <= 1) return;
  const auto n = static_cast<ptrdiff_t>(list.size());
  const auto it = std::find(list.begin(), list.end(), fFocusedObject);
  ptrdiff_t next;
  if (it == list.end())
    next = aDirection > 0 ? 0 : n - 1;
  else
    next = ((it - list.begin()) + aDirection + n) % n;
  SetFocusedObject(list[static_cast<size_t>(next)]);
}

void TzUI_Modality::FocusNextObject() { FocusStep(1); }
void TzUI_Modality::FocusPrewObject() { FocusStep(-1); }

void TzUI_Modality::SetFocusedObject(TzUI_Object* aValue) {
  if (aValue == fFocusedObject) return;
  // Leave notifications go to the old chain and then enter notifications to the new one, each from
  // the root down and only to focusable objects; a shared ancestor gets both.
  auto notify = [](TzUI_Object* aObject, bool aEnter) {
    std::vector<TzUI_Object*> chain;
    for (TzUI_Object* o = aObject; o; o = o->Parent()) chain.push_back(o);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      if (!(*it)->HasFlag(ofCanTakeFocus)) continue;
      if (aEnter)
        (*it)->DoFocusEnter();
      else
        (*it)->DoFocusLeave();
    }
  };
  TzUI_Object* old = fFocusedObject;
  // The new value is stored before the notifications, so handlers already see it.
  fFocusedObject = aValue;
  if (old) notify(old, false);
  if (aValue) notify(aValue, true);
}

void TzUI_Modality::DestructionSteps() {
  // Hover ends before the modality leaves the stack.
  if (fApplication) fApplication->ForceMouseLeave();
  LeaveOwner();
  // The object steps drop the focus through the modality: none is left to drop.
  fFocusedObject = nullptr;
  TzUI_Object::DestructionSteps();
}

// Releases the modality's entry in the application's stack without deleting it; DestroyNow deletes
// it. Nothing happens when the modality is not in the stack.
void TzUI_Modality::LeaveOwner() {
  if (!fApplication) return;
  auto& stack = fApplication->fModalities;
  auto it = std::find_if(stack.begin(), stack.end(), [&](const auto& p) { return p.get() == this; });
  if (it == stack.end()) return;
  it->release();
  stack.erase(it);
}

// ---------------------------------------------------------------------------------------------
// TzUI_Theme

TzRect4f TzUI_Theme::GetHintBounds(const TzPoint2f& aTextSize, const TzPoint2f& aMousePos) {
  // The hint's corner sits 5 pixels below and right of the mouse. Its width is the text plus 40,
  // at least 80; its height is the text plus 30, at least 30. For example, text of 100 x 14 gives
  // 140 x 44.
  return Rect4f(aMousePos.X + 5, aMousePos.Y + 5, std::max(aTextSize.X + 40, 80.0f), std::max(aTextSize.Y + 30, 30.0f));
}

void TzUI_Theme::FillClientArea(const TzColor4f& aColor) const {
  // One borderless rectangle of the application's size in aColor; nothing is drawn without a
  // renderer.
  if (!gRender) return;
  gRender->Setup(nullptr, nullptr, bmAlpha, stDefault);
  auto& d = gRender->mRenderDrawRect;
  d.Dst = {};
  d.Dst.SetRight(fApplication->Size().X);
  d.Dst.SetBottom(fApplication->Size().Y);
  d.Angle = 0;
  d.Color = aColor;
  d.BorderWidth = 0;
  d.Options = 0;
  gRender->DrawRect();
}

// ---------------------------------------------------------------------------------------------
// TzUI_Application

TzUI_Application::TzUI_Application()
    : fSkinManager(std::make_unique<TzUI_SkinManager>()),
      fAnimationManager(std::make_unique<TzUI_AnimationManager>()),
      fFontManager(std::make_unique<TzUI_FontManager>()) {
  // The hint waits 0.5 s until a theme supplies its own delay. The first modality opened here is
  // MainModality, and Escape does not close it.
  mHintFactory = ControlHintFactory();
  fHintWaitAnimation = fAnimationManager->Create<TzUI_WaitAnimation>();
  fHintWaitAnimation->SetWaitTime(0.5f);
  fHintWaitAnimation->SetOnTimeExpired([this] { ShowHint(); });
  TzUI_Modality* main = OpenModality(false, true);
  main->mCloseOnEscape = false;
}

TzUI_Application::~TzUI_Application() {
  // The hint timer goes with the animation manager; it must not fire meanwhile.
  if (fHintWaitAnimation) fHintWaitAnimation->SetOnTimeExpired(nullptr);
  // Keeps Route's depth above zero so FreePendingObjects never runs while the modalities are torn
  // down, topmost first.
  ++fHandlerDepth;  // no safe point runs during the teardown
  while (!fModalities.empty()) {
    TzUI_Modality* top = fModalities.back().get();
    TzUI_Object::DestroyNow(top);
    if (!fModalities.empty() && fModalities.back().get() == top) fModalities.back().release(), fModalities.pop_back();
  }
  // DestroyNow removes each object it deletes from this list through ForgetObject; any entry left
  // is dropped without being destroyed.
  fPendingFree.clear();
  fCursor = fDefCursor = fDragCursor = nullptr;
  fCursors.clear();
  fReplacedCursors.clear();
  fTheme.reset();
  fAnimationManager.reset();
  fFontManager.reset();
  fSkinManager.reset();
}

TzUI_Object* TzUI_Application::OpenMessageWindow(const TzUI_ObjectClass& aWindowClass) {
  fWaitingForWindowResult = true;
  TzUI_Modality* modality = OpenModality(false, true);
  TzUI_Object* window = nullptr;
  if (aWindowClass) {
    window = aWindowClass(modality);
    if (!window) {
      // Nothing to answer: the empty modality would block all input below it.
      fWaitingForWindowResult = false;
      modality->Close();
      throw EzError(std::string("A message window class made no window"));
    }
    window->AddFlags(SetOf16({ofCloseModalityOnDestroy}));
    // The class made the window before the flag was known: its show animation ends at once,
    // so it opens without a fade as the standard window does.
    FinishControlAnimations(window);
  } else {
    // Set before the show animation: the window opens and closes without a fade, the
    // modality fades.
    window = TzUI_Object::CreateFlagged<TzUI_CustomWindow>(modality, SetOf16({ofCloseModalityOnDestroy}));
    // The 400 x 200 box is set first, then SetAnchors(0) centres it on both axes. In a 1280 x 720
    // application it ends at (440, 260, 840, 460).
    window->SetBounds(TzRect4f{fSize.X / 2, fSize.Y / 2, fSize.X / 2 + 400, fSize.Y / 2 + 200});
    window->SetAnchors(0);
  }
  // The window's previous OnDestroy handler is chained, so the waiting flag is cleared first and
  // that handler still runs.
  TzNotifyEvent previous = window->OnDestroy();
  window->SetOnDestroy([this, previous](void* aSender) {
    fWaitingForWindowResult = false;
    if (previous) previous(aSender);
  });
  return window;
}

namespace {

// An answer button at the bottom of a message window, aShift pixels off the centre.
void AddAnswerButton(TzUI_Object* aWindow, const TzString& aCaption, float aShift, TzNotifyEvent aHandler) {
  auto* button = TzUI_Object::Create<TzUI_Button>(aWindow);
  button->SetCaption(aCaption);
  // The button starts centred; SetLeft below keeps its size, so it is a pure move. In a window 400
  // wide the centred Left is 150, and shifts of -60 and +60 give 90 and 210.
  button->SetBounds((aWindow->Width() - 100) / 2, aWindow->Height() - 150, 100, 30);
  // Without a horizontal anchor the button is centred; only then is it moved aside (moving
  // first would be undone by the centring, and both answers would lie on one spot).
  button->SetAnchors(SetOf16({akBottom}));
  button->SetLeft(button->Left() + aShift);
  auto* window = static_cast<TzUI_CustomWindow*>(aWindow);
  // Without a handler the button closes its window. The cast relies on callers passing only
  // TzUI_CustomWindow objects.
  if (aHandler)
    button->SetOnClick(std::move(aHandler));
  else
    button->SetOnClick([window](void*) { window->Close(); });
}

// The message text over the whole window.
void AddMessageLabel(TzUI_Object* window, const TzString& aMessageText) {
  // alClient fills the window. Keeping only the top anchor then centres the label horizontally,
  // and since it is as wide as the window, Left stays 0.
  auto* label = TzUI_Object::Create<TzUI_Label>(window);
  label->SetWidth(window->Width());
  label->SetAlign(alClient);
  label->SetText(aMessageText);
  label->SetAlignment(taCenter);
  label->SetVerticalAlignment(taVerticalCenter);
  label->SetAnchors(SetOf16({akTop}));
}

}  // namespace

TzUI_Object* TzUI_Application::ShowMessage(const TzString& aMessageText, const TzUI_ObjectClass& aWindowClass) {
  TzUI_Object* window = OpenMessageWindow(aWindowClass);
  // Answer buttons are added only to a TzUI_CustomWindow; any other window class gets just the
  // label.
  if (dynamic_cast<TzUI_CustomWindow*>(window)) AddAnswerButton(window, u"OK", 0, {});
  AddMessageLabel(window, aMessageText);
  return window;
}

TzUI_Object* TzUI_Application::ShowQuery(const TzString& aMessageText, TzNotifyEvent aYes, TzNotifyEvent aNo,
                                         const TzUI_ObjectClass& aWindowClass) {
  TzUI_Object* window = OpenMessageWindow(aWindowClass);
  if (dynamic_cast<TzUI_CustomWindow*>(window)) {
    AddAnswerButton(window, u"OK", -60, std::move(aYes));
    AddAnswerButton(window, u"Cancel", 60, std::move(aNo));
  }
  AddMessageLabel(window, aMessageText);
  return window;
}

TzUI_Modality* TzUI_Application::OpenModality(bool aCloseOnClickNowhere, bool aDrawModalityEffect) {
  // The modality is pushed before it is set up, so it is current during its own construction.
  // Having no parent, alClient sizes it to the application.
  auto owned = std::make_unique<TzUI_Modality>(aCloseOnClickNowhere, aDrawModalityEffect);
  TzUI_Modality* modality = owned.get();
  modality->fApplication = this;
  fModalities.push_back(std::move(owned));
  modality->SetAlign(alClient);
  // With its flags cleared, AfterConstruction's ofUseTheme check finds nothing, so the theme is
  // applied here instead.
  modality->fFlags = 0;
  // A modality keeps no flags, yet the theme dresses it like any new object (its delimiter).
  modality->ApplyTheme();
  modality->AfterConstruction(0);
  return modality;
}

TzUI_Modality* TzUI_Application::CurrentModality() const {
  // Topmost first; a modality that is closing, for instance fading out, is passed over.
  for (auto it = fModalities.rbegin(); it != fModalities.rend(); ++it)
    if (!(*it)->Closing() && !(*it)->FreePending() && !(*it)->Destroying()) return it->get();
  return nullptr;
}

// The bottom of the stack, normally the modality opened by the constructor.
TzUI_Modality* TzUI_Application::MainModality() const { return fModalities.empty() ? nullptr : fModalities.front().get(); }

TzUI_Object* TzUI_Application::FocusedObject() const {
  TzUI_Modality* current = CurrentModality();
  return current ? current->FocusedObject() : nullptr;
}

void TzUI_Application::SetSize(const TzPoint2f& aValue) {
  TzPoint2f size = aValue;
  // A zero or negative side falls back to the renderer's size, and every modality is resized,
  // re-anchoring its children.
  if ((size.X <= 0 || size.Y <= 0) && gRender) {
    size = {static_cast<float>(gRender->mSettings.Width), static_cast<float>(gRender->mSettings.Height)};
  }
  fSize = size;
  for (const auto& modality : fModalities) modality->SetBounds(0, 0, size.X, size.Y);
}

void TzUI_Application::SetTheme(const TzUI_ThemeClass& aThemeClass) {
  // The old theme goes first. A null class leaves no theme, and keeps the previous hint delay and
  // cursors.
  fTheme.reset();
  if (!aThemeClass) return;
  fTheme = aThemeClass(this);
  fHintWaitAnimation->SetWaitTime(fTheme->GetHindDelay());
  // Cursors are found by name, so "Default" and "Drag" must already be registered, for example by
  // the theme class; otherwise these are null.
  fDefCursor = GetCursorByName(u"Default");
  fDragCursor = GetCursorByName(u"Drag");
}

void TzUI_Application::AddCursor(const TzString& aCursorName, std::unique_ptr<TzUI_MouseCursor> aCursor) {
  auto it = fCursors.find(aCursorName);
  if (it != fCursors.end()) {
    TzUI_MouseCursor* old = it->second.get();
    if (fCursor == old) fCursor = nullptr;
    if (fDefCursor == old) fDefCursor = nullptr;
    if (fDragCursor == old) fDragCursor = nullptr;
    // Objects may still hold the replaced cursor through their own fCursor, so it is kept alive in
    // fReplacedCursors. Only the application's pointers to it are cleared.
    fReplacedCursors.push_back(std::move(it->second));
    it->second = std::move(aCursor);
  } else {
    fCursors.emplace(aCursorName, std::move(aCursor));
  }
}

TzUI_MouseCursor* TzUI_Application::GetCursorByName(const TzString& aCursorName) const {
  auto it = fCursors.find(aCursorName);
  return it == fCursors.end() ? nullptr : it->second.get();
}

TzString TzUI_Application::GetCursorName(const TzUI_MouseCursor* aCursor) const {
  if (!aCursor) return TzString();
  for (const auto& [name, cursor] : fCursors)
    if (cursor.get() == aCursor) return name;
  return TzString();
}

void TzUI_Application::HideCursor() {
  // Lasts until the next UpdateCursor picks a cursor again.
  fCursor = nullptr;
  HideHint();
}

void TzUI_Application::ForceMouseLeave() {
  if (TzUI_Modality* current = CurrentModality()) current->HandleEvent(ueMouseLeave, nullptr);
}

TzUI_Object* TzUI_Application::FindObject(const TzString& aObjectName) {
  // The topmost modality is searched first.
  for (auto it = fModalities.rbegin(); it != fModalities.rend(); ++it)
    if (TzUI_Object* found = (*it)->FindObject(aObjectName)) return found;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// TzUI_Application: hints, cursor, freeing

void TzUI_Application::ShowHint() {
  // Called by the hint wait animation. A leading '#' marks a custom hint and is stripped, so
  // "#Save" becomes "Save" with custom set.
  if (fHintObject || fDragObject || !fObjectUnderMouse || !mHintFactory) return;
  TzString text = fObjectUnderMouse->Hint();
  if (text.empty()) return;
  const bool custom = text[0] == u'#';
  if (custom) text.erase(0, 1);
  if (TzUI_Modality* modality = CurrentModality()) fHintObject = mHintFactory(modality, text, custom);
}

void TzUI_Application::HideHint() {
  if (fHintObject) {
    TzUI_Object* hint = fHintObject;
    // The pointer is cleared before Free, and the wait timer restarts, so the next hint needs the
    // full delay again.
    fHintObject = nullptr;
    hint->Free();
  }
  if (fHintWaitAnimation) fHintWaitAnimation->ResetTime();
}

void TzUI_Application::SetHintTest(const TzString& aText) {
  if (fHintObject) fHintObject->SetHintText(aText);
}

void TzUI_Application::UpdateCursor() {
  fMouseNotUsedTime = 0;
  // The drag cursor comes first, then the cursor of the object under the mouse, then the default.
  // A cursor is reset only when it changes, and any call counts as mouse activity.
  TzUI_MouseCursor* wanted = fDragObject ? fDragCursor : (fObjectUnderMouse ? fObjectUnderMouse->CursorObject() : fDefCursor);
  if (wanted == fCursor) return;
  fCursor = wanted;
  if (fCursor) fCursor->Reset();
}

void TzUI_Application::FocusDrop(TzUI_Object* aObject) {
  // Focus is dropped in every modality whose focused object lies inside aObject.
  for (const auto& modality : fModalities) {
    TzUI_Object* focused = modality->FocusedObject();
    if (focused && focused->IsInside(aObject)) modality->SetFocusedObject(nullptr);
  }
}

void TzUI_Application::ReleaseInput(TzUI_Object* aObject) {
  FocusDrop(aObject);
  if (fObjectUnderMouse && fObjectUnderMouse->IsInside(aObject)) fObjectUnderMouse = nullptr;
  if (fDragObject && fDragObject->IsInside(aObject)) fDragObject = nullptr;
  if (fHintObject && fHintObject->IsInside(aObject)) {
    TzUI_Object* hint = fHintObject;
    fHintObject = nullptr;
    // aObject itself is being freed by the caller, so only a different hint inside it is freed
    // here.
    if (hint != aObject) hint->Free();
  }
}

void TzUI_Application::MarkFreed(TzUI_Object* aObject) {
  ReleaseInput(aObject);
  fPendingFree.push_back(aObject);
}

void TzUI_Application::ForgetObject(TzUI_Object* aObject) {
  if (fDragObject == aObject) fDragObject = nullptr;
  if (fHintObject == aObject) fHintObject = nullptr;
  if (fObjectUnderMouse == aObject) fObjectUnderMouse = nullptr;
  // The deleted object must not stay queued, or FreePendingObjects would reach it again.
  std::erase(fPendingFree, aObject);
}

void TzUI_Application::FreePendingObjects() {
  // fFreeing stops nested calls from destruction handlers. Erasing after DestroyNow ends the loop
  // even when DestroyNow returned early because the object was already being destroyed.
  if (fFreeing) return;
  fFreeing = true;
  // Destruction handlers may free further objects: repeat until nothing waits.
  while (!fPendingFree.empty()) {
    TzUI_Object* object = fPendingFree.front();
    TzUI_Object::DestroyNow(object);
    std::erase(fPendingFree, object);
  }
  fFreeing = false;
}

template <class F>
bool TzUI_Application::Route(F&& aHandler) {
  bool result;
  {
    // The guard lowers the depth even when the handler throws. Pending objects are freed only
    // after the outermost routed handler returns.
    struct Depth {
      int& fValue;
      explicit Depth(int& aValue) : fValue(aValue) { ++fValue; }
      ~Depth() { --fValue; }
    } depth(fHandlerDepth);
    result = aHandler();
  }
  if (fHandlerDepth == 0) FreePendingObjects();
  return result;
}

// ---------------------------------------------------------------------------------------------
// TzUI_Application: input

bool TzUI_Application::HandleMouseMove(TzShiftState aShift, int32_t aX, int32_t aY) {
  return Route([&] {
    const TzPoint2f pos{static_cast<float>(aX), static_cast<float>(aY)};
    fLastMouseCoords = pos;
    bool taken = false;
    // The grab offset is kept. For example, with a grab at (110, 60) on a window at (100, 50), the
    // offset is (10, 10); a move to (130, 70) then gives a delta of (20, 10). Mouse moves are
    // routed even while input is locked.
    if (fDragObject) {
      const TzRect4f r = fDragObject->GetWindowRect();
      fDragObject->DragMove({pos.X - fMousePositionDelta.X - r.Left, pos.Y - fMousePositionDelta.Y - r.Top});
      taken = true;
    } else if (TzUI_Modality* current = CurrentModality()) {
      TzUI_Object* before = fObjectUnderMouse;
      TzUI_MouseParams params{pos.X, pos.Y, aShift, mbLeft};
      taken = current->HandleEvent(ueMouseMove, &params);
      // When no object takes the move, the hovered object is cleared; any change of it hides the
      // hint and restarts its timer.
      if (!taken) fObjectUnderMouse = nullptr;
      if (fObjectUnderMouse != before) HideHint();
    }
    UpdateCursor();
    return taken;
  });
}

bool TzUI_Application::HandleMouseDown(TzMouseButton aButton, TzShiftState aShift, int32_t aX, int32_t aY) {
  if (fLockInput) return false;
  return Route([&] {
    HideHint();
    TzUI_MouseParams params{static_cast<float>(aX), static_cast<float>(aY), aShift, aButton};
    TzUI_Modality* current = CurrentModality();
    const bool taken = current && current->HandleEvent(ueMouseDown, &params);
    UpdateCursor();
    if (fTheme) {
      // The theme hears every press, taken or not; buttons after mbMiddle give an empty name.
      static const TzString kButtonNames[] = {u"Left", u"Right", u"Middle"};
      fTheme->EventNotify(this, tetClick, aButton <= mbMiddle ? kButtonNames[aButton] : TzString());
    }
    return taken;
  });
}

bool TzUI_Application::HandleMouseUp(TzMouseButton aButton, TzShiftState aShift, int32_t aX, int32_t aY) {
  if (fLockInput) return false;
  return Route([&] {
    HideHint();
    TzUI_MouseParams params{static_cast<float>(aX), static_cast<float>(aY), aShift, aButton};
    bool taken;
    // The drag is cleared before DragEnd, and the current modality still receives the button-up.
    if (fDragObject) {
      fObjectUnderMouse = nullptr;
      TzUI_Object* dragged = fDragObject;
      fDragObject = nullptr;
      dragged->DragEnd(params);
      if (TzUI_Modality* current = CurrentModality()) current->HandleEvent(ueMouseUp, &params);
      taken = true;
    } else {
      TzUI_Modality* current = CurrentModality();
      taken = current && current->HandleEvent(ueMouseUp, &params);
      // A release that no object took drops the focus in the current modality.
      if (!taken && current) current->SetFocusedObject(nullptr);
    }
    UpdateCursor();
    return taken;
  });
}

bool TzUI_Application::HandleMouseWheel(int16_t aWheel, int32_t aX, int32_t aY) {
  if (fLockInput) return false;
  return Route([&] {
    TzUI_WheelParams params{static_cast<float>(aX), static_cast<float>(aY), aWheel};
    TzUI_Modality* current = CurrentModality();
    const bool taken = current && current->HandleEvent(ueMouseWheel, &params);
    UpdateCursor();
    return taken;
  });
}

bool TzUI_Application::HandleKeyDown(uint16_t aKey, TzShiftState aShift) {
  if (fLockInput) return false;
  return Route([&] {
    TzUI_Modality* current = CurrentModality();
    if (!current) return false;
    // With mCloseOnAnyKey the key only closes the modality and is reported to mOnKeySpent.
    // Otherwise the order is: the focused object, then Tab (Shift+Tab goes back), then Up or Down
    // when nothing is focused, and Escape last.
    if (current->mCloseOnAnyKey) {
      current->Close();
      if (mOnKeySpent) mOnKeySpent(aKey);
      return true;
    }
    TzUI_KeyParams params{aKey, aShift};
    if (TzUI_Object* focused = current->FocusedObject(); focused && focused->HandleEvent(ueKeyDown, &params))
      return true;
    if (aKey == kKeyTab) {
      if (aShift & ssShift)
        current->FocusPrewObject();
      else
        current->FocusNextObject();
      return true;
    }
    // With nothing focused Up and Down start the focus as Tab would: a pad has no mouse to point.
    if (!current->FocusedObject() && (aKey == kKeyUp || aKey == kKeyDown)) {
      if (aKey == kKeyUp)
        current->FocusPrewObject();
      else
        current->FocusNextObject();
      return true;
    }
    if (aKey == kKeyEscape && current->mCloseOnEscape) {
      current->Close();
      return true;
    }
    return false;
  });
}

bool TzUI_Application::HandleKeyUp(uint16_t aKey, TzShiftState aShift) {
  if (fLockInput) return false;
  return Route([&] {
    TzUI_KeyParams params{aKey, aShift};
    TzUI_Object* focused = FocusedObject();
    // Key-up and characters go only to the focused object of the current modality.
    return focused && focused->HandleEvent(ueKeyUp, &params);
  });
}

bool TzUI_Application::HandleKeyChar(char16_t aInputChar) {
  if (fLockInput) return false;
  return Route([&] {
    char16_t c = aInputChar;
    TzUI_Object* focused = FocusedObject();
    return focused && focused->HandleEvent(ueKeyChar, &c);
  });
}

void TzUI_Application::BeginDrag(TzUI_Object* aObject, const TzUI_MouseParams& aParams) {
  if (!aObject || !aObject->Alive()) return;
  const TzRect4f r = aObject->GetWindowRect();
  fDragObject = aObject;
  // The offset between the grab point and the object's corner keeps it under the same spot of the
  // mouse; DragBegin returning false cancels the drag.
  fMousePositionDelta = {aParams.X - r.Left, aParams.Y - r.Top};
  if (!aObject->DragBegin(aParams)) fDragObject = nullptr;
}

// ---------------------------------------------------------------------------------------------
// TzUI_Application: the frame

void TzUI_Application::ResetShadingForUI() {
  if (!gRender) return;
  TzRenderShadingSettings& s = gRender->mShadingSettings;
  s.NoiseValue = 0.02f;
  s.BlurValue = 0;
  s.ReflectionGround = 0;
  s.ReflectionScale = 1;
  s.ReflectionWavesScale = 1;
  s.ReduceSaturation = 0;
  s.ShadowGround = 0;
  s.ShadowMaxIntensivity = 0.4f;
  s.PostEffectsColorAlpha = 1;
  s.GlobalObjectHightlight = 1;
  s.LockEntitiesRefraction = false;
  s.DropShadows = false;
  s.LockColor = false;
  s.LockDisp = false;
  s.LockBlur = false;
}

void TzUI_Application::Update(float aTimeDelta) {
  if (fModalities.empty()) return;
  // Two routed passes: objects freed during the focus check and the animation update are deleted
  // before painting, and those freed during painting after it.
  Route([&] {
    ResetShadingForUI();
    if (TzUI_Modality* current = CurrentModality()) {
      TzUI_Object* focused = current->FocusedObject();
      // An object that can no longer keep the focus loses it before animations run.
      if (focused && !focused->CanKeepFocus()) current->SetFocusedObject(nullptr);
    }
    fAnimationManager->Update(aTimeDelta);
    return true;
  });
  Route([&] {
    if (fTheme) fTheme->DrawBackground();
    std::vector<TzUI_Modality*> modalities;
    for (const auto& modality : fModalities) modalities.push_back(modality.get());
    // A snapshot is painted bottom to top, closing modalities included, so they can fade;
    // modalities queued or being destroyed are skipped.
    for (TzUI_Modality* modality : modalities)
      if (!modality->FreePending() && !modality->Destroying()) modality->HandleEvent(uePaint, nullptr);
    if (fCursor && fDrawCursor) fCursor->Draw(fLastMouseCoords, aTimeDelta);
    if (fTheme) fTheme->DrawForeground();
    fMouseNotUsedTime += SanitizeAnimationTime(aTimeDelta);
    // fMouseNotUsedTime is reset by UpdateCursor. Once it passes fCursorHideInterval, the cursor
    // and hint disappear until the mouse is used again.
    if (fMouseNotUsedTime > fCursorHideInterval) {
      fCursor = nullptr;
      HideHint();
    }
    return true;
  });
}
