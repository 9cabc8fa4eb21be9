/*
 * Implements controls. Their state is a bit set changed through SetStateBit, and HandleEvent
 * routes paint, key and mouse events; a mouse event goes to the children first and is handled by
 * the control only when it catches clicks. A left press either starts a drag or calls Press, which
 * can start a repeating-call animation from the application's manager; Release or destruction
 * finishes it. Close marks the control closed, drops its input and starts the hide animation,
 * whose callback DoClose hides or frees the control; a Show during that fade cancels the close.
 * Labels, images and shapes draw text or a skin and by default take neither focus nor clicks.
 */
#include "UI/zUI_Controls.h"

#include <cmath>

#include "Platform/zpTime.h"
#include "Render/zRender.h"
#include "UI/zUI_Animation.h"
#include "UI/zUI_ObjAnim.h"

namespace {

// Null when there is no parent or the parent is not a control.
TzUI_Control* ParentControl(const TzUI_Object* aObject) { return dynamic_cast<TzUI_Control*>(aObject->Parent()); }

// With ofUseRightClickAsLeft, any button counts as the left one.
bool LeftOrAsLeft(const TzUI_Object* aControl, TzMouseButton aButton) {
  return aButton == mbLeft || aControl->HasFlag(ofUseRightClickAsLeft);
}

}  // namespace

// ---- Control --------------------------------------------------------------------------------

void TzUI_Control::DoCreated() {
  // A new tab stop takes the focus when nothing has it or its owner has it.
  if (HasFlag(ofCanTakeFocus) && HasFlag(ofTabStop))
    if (TzUI_Modality* modality = Modality())
      if (!modality->FocusedObject() || modality->FocusedObject() == Parent()) modality->SetFocusedObject(this);
  // csCreating is set from construction and is cleared only here.
  SetStateBit(csCreating, false);
}

void TzUI_Control::DestructionSteps() {
  // csClosed is dropped so that DoClose, which returns unless csClosed is set, cannot hide or free
  // a control that is being destroyed.
  SetStateBit(csDestroying, true);
  SetStateBit(csClosed, false);
  // Ends the repeat animation without its OnFinish, so it no longer calls into this control.
  StopRepeating();
  TzUI_Object::DestructionSteps();
}

void TzUI_Control::SetStateBit(TzUI_ControlStateBit aBit, bool aValue) {
  // Example: csVisible is bit 8, so setting it ORs in 0x100 and clearing it masks with ~0x100.
  fState = static_cast<TzUI_ControlState>(aValue ? fState | (1u << aBit) : fState & ~(1u << aBit));
}

void TzUI_Control::SetVisible(bool aValue) {
  // Read before the bit changes: only a change from visible to hidden releases input.
  const bool hiding = Visible() && !aValue;
  SetStateBit(csVisible, aValue);
  if (hiding) ReleaseInputWithin();
}

void TzUI_Control::ReleaseInputWithin() {
  if (!Application()) return;
  Application()->ReleaseInput(this);
  // This synthetic leave runs LeaveStep on the control and its children, ending their hover and
  // press states.
  HandleEvent(ueMouseLeave, nullptr);
}

bool TzUI_Control::AncestorClosingOrHidden() const {
  // Walks every ancestor, not only the parent, so a hidden grandparent also counts.
  for (const TzUI_Object* o = Parent(); o; o = o->Parent()) {
    if (const auto* control = dynamic_cast<const TzUI_Control*>(o)) {
      if (!control->Visible() || control->Closing()) return true;
    } else if (const auto* modality = dynamic_cast<const TzUI_Modality*>(o); modality && modality->Closing()) {
      return true;
    }
  }
  return false;
}

void TzUI_Control::RestoreAlpha() {
  TzColor4f c = Color();
  c.A = 1;
  SetColor(c);
}

void TzUI_Control::SetEnabled(bool aValue) { SetStateBit(csEnabled, aValue); }

bool TzUI_Control::Usable() const {
  // Only the direct parent control's enabled bit is checked, while visibility and closing are
  // checked all the way up.
  if (!Enabled() || HasState(csClosed)) return false;
  const TzUI_Control* parent = ParentControl(this);
  return (!parent || parent->Enabled()) && !AncestorClosingOrHidden();
}

bool TzUI_Control::CanKeepFocus() const { return Visible() && Enabled() && !AncestorClosingOrHidden(); }

// Only the parent control is checked. A hidden control further up never paints, so it never passes
// uePaint down.
bool TzUI_Control::Shown() const {
  if (!Visible()) return false;
  const TzUI_Control* parent = ParentControl(this);
  return !parent || parent->Visible();
}

bool TzUI_Control::HasFocusWithin() const {
  const TzUI_Modality* modality = Modality();
  const TzUI_Object* focused = modality ? modality->FocusedObject() : nullptr;
  // With no modality, nothing counts as focused.
  return focused && focused->IsInside(this);
}

void TzUI_Control::SetHint(const TzString& aValue) {
  if (fHint == aValue) return;
  fHint = aValue;
  // The visible hint is refreshed only when it belongs to this control.
  if (Application() && Application()->ObjectUnderMouse() == this) Application()->SetHintTest(aValue);
}

void TzUI_Control::Show(bool aDoAnimation) {
  if (Application()) Application()->HideHint();
  if (Closing()) {
    // Shown again during its hide fade: the fade's end must not close it any more.
    SetStateBit(csClosed, false);
    // csClosed is cleared first, so if the fade's end still reaches DoClose, DoClose returns
    // without acting.
    FinishControlAnimations(this);
    // The fade may have left the alpha partly lowered.
    RestoreAlpha();
  }
  SetVisible(true);
  if (aDoAnimation) AnimateShowing(this, nullptr);
}

void TzUI_Control::Close() {
  // Ignored while a close is already running.
  if (HasState(csClosed)) return;
  if (Application()) Application()->HideHint();
  SetStateBit(csClosed, true);
  // Like a closing modality, a closing control takes no input while it fades.
  ReleaseInputWithin();
  AnimateHiding(this, [this] { DoClose(); });
}

void TzUI_Control::DoClose() {
  // Returns when Show has cancelled the close, or when destruction has cleared the bit.
  if (!HasState(csClosed)) return;
  if (HasFlag(ofHideOnClose)) {
    // Alpha is reset so that a later Show does not keep the fade's final transparency.
    RestoreAlpha();
    Hide();
    SetStateBit(csClosed, false);
  } else {
    Free();
  }
}

void TzUI_Control::DoPopup(const TzPoint2f& aPoint) {
  if (fOnPopup) fOnPopup(this, aPoint);
}

void TzUI_Control::CollectTabStops(std::vector<TzUI_Object*>& aList) {
  if (Visible() && !Closing()) TzUI_Object::CollectTabStops(aList);
}

TzUI_Object* TzUI_Control::ObjectAtXY(const TzPoint2f& aPoint, bool aApplyMouseCatchFlag) {
  return Visible() ? TzUI_Object::ObjectAtXY(aPoint, aApplyMouseCatchFlag) : nullptr;
}

bool TzUI_Control::HandleEvent(TzUI_EventKind aKind, void* aParams) {
  switch (aKind) {
    case uePaint:
      // A hidden control paints neither itself nor its children.
      if (Shown()) Paint();
      return false;
    case ueMouseLeave:
      LeaveStep();
      // The leave is passed on so that descendants also clear their hover state.
      return DispatchToChildren(aKind, aParams);
    case ueMouseDown:
    case ueMouseUp:
    case ueMouseMove:
    case ueMouseWheel:
      return HandleMouse(aKind, aParams);
    case ueKeyDown:
      // Key events reach only a usable control; otherwise they stay unhandled.
      return Usable() && DoKeyDown(*static_cast<const TzUI_KeyParams*>(aParams));
    case ueKeyChar:
      return Usable() && DoKeyChar(*static_cast<const char16_t*>(aParams));
    default:
      return false;
  }
}

void TzUI_Control::Paint() {
  const TzRect4f w = GetWindowRect();
  // Truncation goes toward zero: 10.7 becomes 10.
  const TzRect4f rect{std::trunc(w.Left), std::trunc(w.Top), std::trunc(w.Right), std::trunc(w.Bottom)};
  // Clipping is skipped without a renderer or for non-finite bounds, which cannot become integers.
  // Example: with a height of 600, the rectangle 10,20,110,70 locks x 10, y 530 and a size of 100
  // by 50.
  const bool trim = TrimArea() && gRender && IsFinite(rect);
  // The clipping box counts rows from the window's bottom edge, the UI from its top.
  if (trim)
    gRender->LockScreenRegion(static_cast<int32_t>(rect.Left), gRender->Height() - static_cast<int32_t>(rect.Bottom),
                              static_cast<int32_t>(rect.Right - rect.Left), static_cast<int32_t>(rect.Bottom - rect.Top));
  DrawSelf(rect);
  DispatchToChildren(uePaint, nullptr);
  // Unlocked after the children have painted, so they are clipped as well.
  if (trim) gRender->UnLockScreenRegion();
}

bool TzUI_Control::HandleMouse(TzUI_EventKind aKind, void* aParams) {
  TzPoint2f point;
  if (aKind == ueMouseWheel) {
    const auto* w = static_cast<const TzUI_WheelParams*>(aParams);
    point = {w->X, w->Y};
  } else {
    const auto* m = static_cast<const TzUI_MouseParams*>(aParams);
    point = {m->X, m->Y};
  }
  // Returning false lets the event go on to other objects.
  if (!PointInControl(point) || !Usable() || !Shown()) return false;
  // A child that handles the event ends the handling here.
  if (DispatchToChildren(aKind, aParams)) return true;
  if (!HasFlag(ofCatchMouseClick)) return false;
  Application()->SetObjectUnderMouse(this);
  switch (aKind) {
    case ueMouseDown: {
      const auto& m = *static_cast<const TzUI_MouseParams*>(aParams);
      SetFocus();
      if (LeftOrAsLeft(this, m.Button)) {
        // A draggable control is only marked pressed and hands the mouse to the drag; Press,
        // DoPress and repeat clicking are not used.
        if (HasFlag(ofCanDrag)) {
          SetStateBit(csMousePressed, true);
          Application()->BeginDrag(this, m);
        } else {
          Press();
        }
      }
      break;
    }
    case ueMouseUp: {
      const auto& m = *static_cast<const TzUI_MouseParams*>(aParams);
      if (LeftOrAsLeft(this, m.Button)) {
        // Only a press that began on this control turns the release into a click.
        if (HasState(csMousePressed)) {
          Release();
          // A repeat-clicking control has already clicked through its animation, so the release
          // adds no click.
          if (!HasFlag(ofRepeatClicking)) ClickAt(WorldToLocal(point));
        }
      } else if (m.Button == mbRight) {
        DoPopup(WorldToLocal(point));
      }
      break;
    }
    case ueMouseMove:
      HoverEnter();
      break;
    default:
      // Only ueMouseWheel reaches here, because HandleEvent sends only the four mouse kinds to
      // HandleMouse.
      DoMouseWheel(static_cast<const TzUI_WheelParams*>(aParams)->Wheel);
      break;
  }
  return true;
}

void TzUI_Control::Press() {
  // A second press before the release does nothing, so DoPress and the repeat animation start only
  // once.
  if (HasState(csMousePressed)) return;
  SetStateBit(csMousePressed, true);
  DoPress();
  if (HasFlag(ofRepeatClicking) && Application() && !fRepeat) {
    fRepeat = Application()->AnimationManager()->Create<TzUI_RepeatableCallMethodAnimation>(this);
    fRepeat->SetCallsPerSecond(static_cast<float>(GetRepeatRate()));
    // Each repeat clicks at the latest mouse position, converted to local coordinates.
    fRepeat->SetMethod([this] { ClickAt(WorldToLocal(Application()->LastMouseCoords())); });
    // The animation may also end without Release (its control freed): forget it then.
    fRepeat->SetOnFinish([this] { fRepeat = nullptr; });
  }
}

void TzUI_Control::Release() {
  if (!HasState(csMousePressed)) return;
  SetStateBit(csMousePressed, false);
  DoRelease();
  StopRepeating();
}

void TzUI_Control::StopRepeating() {
  if (!fRepeat) return;
  // fRepeat is cleared and OnFinish removed before Finish, so finishing does not call back into
  // this control, and the control keeps no pointer to an animation the manager will free.
  TzUI_RepeatableCallMethodAnimation* repeat = fRepeat;
  fRepeat = nullptr;
  repeat->SetOnFinish(nullptr);
  repeat->Finish();
}

void TzUI_Control::ClickAt(const TzPoint2f& aPoint) {
  // The time is taken before the handlers run: one of them may close the control.
  const uint32_t now = zpTickCount();
  // The first click is never a double click. Unsigned subtraction stays correct across tick-count
  // wraparound: a now of 5 after a last time of 0xFFFFFFFB gives 10.
  const bool doubleClick = fClickedBefore && static_cast<uint32_t>(now - fLastClickTime) <= kUI_DoubleClickTime;
  fLastClickTime = now;
  fClickedBefore = true;
  // A double click produces DoDblClick followed by DoClick.
  if (doubleClick) DoDblClick(aPoint);
  DoClick(aPoint);
}

void TzUI_Control::HoverEnter() {
  // Moves while the mouse is already over the control do nothing.
  if (HasState(csMouseOver)) return;
  // Marks this control and each control ancestor, so that LeaveStep can tell which ones are still
  // under the mouse.
  for (TzUI_Object* o = this; o; o = o->Parent())
    if (auto* c = dynamic_cast<TzUI_Control*>(o)) c->SetStateBit(csMarked, true);
  Application()->ForceMouseLeave();
  SetStateBit(csMouseOver, true);
  DoMouseEnter();
  if (HasFlag(ofCanTakeFocus) && HasFlag(ofTabStop) && HasFlag(ofFocusOnMouseEnter)) SetFocus();
}

void TzUI_Control::LeaveStep() {
  // A leave always ends a press, so releasing outside the control gives no click.
  Release();
  // The mark decides the outcome: a control already in csMouseIn and marked stays in; one in but
  // unmarked gets DoMouseOut; one marked but not in gets DoMouseIn. Each mark is cleared once it
  // has been read.
  if (HasState(csMouseIn)) {
    if (HasState(csMarked)) {
      SetStateBit(csMarked, false);
    } else {
      SetStateBit(csMouseIn, false);
      DoMouseOut();
    }
  } else if (HasState(csMarked)) {
    SetStateBit(csMarked, false);
    SetStateBit(csMouseIn, true);
    DoMouseIn();
  }
  if (HasState(csMouseOver)) {
    SetStateBit(csMouseOver, false);
    DoMouseLeave();
  }
}

// ---- Label ----------------------------------------------------------------------------------

void TzUI_Label::DoCreate() {
  TzUI_Control::DoCreate();
  RemoveFlags(SetOf16({ofCanTakeFocus, ofCatchMouseClick}));
}

TzUI_Font& TzUI_Label::Font() {
  TzUI_FontManager* manager = Application() ? Application()->FontManager() : nullptr;
  // Created on first use. The manager is reassigned on every call so it follows the current
  // application, and it may be null.
  if (!fFont) fFont = std::make_unique<TzUI_Font>(manager);
  fFont->SetManager(manager);
  return *fFont;
}

uint32_t TzUI_Label::TextFlags() const {
  uint32_t flags = 0;
  // Left and top alignment add no flag.
  if (fAlignment == taRightJustify) flags |= DT_RIGHT;
  if (fAlignment == taCenter) flags |= DT_CENTER;
  if (fVerticalAlignment == taAlignBottom) flags |= DT_BOTTOM;
  if (fVerticalAlignment == taVerticalCenter) flags |= DT_VCENTER;
  if (fWordBreak) flags |= DT_WORDBREAK;
  return flags;
}

void TzUI_Label::DrawSelf(const TzRect4f& aRect) {
  if (fText.empty()) return;
  TzColor4f color = GetDrawColor();
  // Disabled text is drawn at half alpha.
  if (!Enabled()) color.A *= 0.5f;
  // Written as a negation so that a NaN alpha also skips drawing.
  if (!(color.A > 0.01f)) return;
  TzRect4f rect = aRect;
  Font().DrawText(fText, &color, rect, &aRect, TextFlags());
}

TzPoint2f TzUI_Label::GetTextSize() { return Font().SizeOfText(fText); }

TzPoint2f TzUI_Label::GetPosByIndex(int32_t aIndex) {
  // Uses the label's local rectangle, so results are relative to its top-left corner.
  TzRect4f rect{0, 0, Width(), Height()};
  return Font().PosOfChar(fText, aIndex, rect, TextFlags());
}

int32_t TzUI_Label::GetIndexByPos(const TzPoint2f& aPos) {
  TzRect4f rect{0, 0, Width(), Height()};
  return Font().CharOfPos(fText, aPos, rect, TextFlags());
}

// ---- Image ----------------------------------------------------------------------------------

void TzUI_Image::DoCreate() {
  TzUI_Control::DoCreate();
  RemoveFlags(SetOf16({ofCanTakeFocus, ofCatchMouseClick}));
}

void TzUI_Image::DrawSelf(const TzRect4f& aRect) {
  if (fSkin) fSkin->DrawRect(aRect, GetDrawColor());
}

void TzUI_Image::DoClick(const TzPoint2f& aPoint) {
  (void)aPoint;
  if (mOnClick) mOnClick(this);
}

void TzUI_Image::SetFileName(const TzString& aValue) {
  // The same name keeps the skin that is already loaded.
  if (fFileName == aValue) return;
  fSkin.reset();
  fFileName = aValue;
  // An empty name or a missing application leaves no skin, although the name stays stored.
  if (fFileName.empty() || !Application()) return;
  auto skin = Application()->SkinManager()->CreateImage(fFileName, false);
  // With AutoSize, the control takes its width and height from the skin's GetSize(0).
  if (fAutoSize) {
    const TzPoint2i size = skin->GetSize(0);
    SetWidth(static_cast<float>(size.X));
    SetHeight(static_cast<float>(size.Y));
  }
  fSkin = std::move(skin);
}

void TzUI_Image::LoadAsSkin(const TzString& aFileName, int32_t aOffsetLeft, int32_t aOffsetTop, int32_t aOffsetRight,
                            int32_t aOffsetBottom) {
  fSkin.reset();
  fFileName = aFileName;
  if (Application())
    fSkin = Application()->SkinManager()->CreateSkin(aFileName, aOffsetLeft, aOffsetTop, aOffsetRight, aOffsetBottom);
}

TzUI_Skin* TzUI_Image::LoadAsCustom(const TzUI_SkinClass& aSkinClass) {
  // The previous skin is dropped even when there is no application; fFileName is left as it was.
  fSkin.reset();
  if (Application()) fSkin = Application()->SkinManager()->CreateCustom(aSkinClass);
  return fSkin.get();
}

void TzUI_Image::Clear() {
  fSkin.reset();
  fFileName.clear();
}

// ---- Shape ----------------------------------------------------------------------------------

void TzUI_Shape::DoCreate() {
  TzUI_Image::DoCreate();
  // Starts as a rectangle, matching fShapeKind's default.
  LoadAsCustom(SkinClassOf<TzUI_GeometryRectSkin>());
}

void TzUI_Shape::SetShapeKind(TzUI_ShapeKind aValue) {
  // The skin is replaced on every call, even for the same kind, so settings made on the old skin
  // are lost.
  fShapeKind = aValue;
  if (aValue == skEllipse)
    LoadAsCustom(SkinClassOf<TzUI_GeometryEllipseSkin>());
  else
    LoadAsCustom(SkinClassOf<TzUI_GeometryRectSkin>());
}

// Null when the skin is not a geometry shape skin, for example after SetFileName.
TzUI_GeometryShapeSkin* TzUI_Shape::Shape() const { return dynamic_cast<TzUI_GeometryShapeSkin*>(Skin()); }
