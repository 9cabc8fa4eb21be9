/*
 * Implements skinned UI controls. Each control owns a list of named states, and each state holds a
 * skin, inset offsets, a color and a frame index. A subclass adds its states in DoCreate and picks
 * one in UpdateState through SetCurrentState. SetCurrentState remembers the previous state and,
 * when the skin flag allows, starts a state animation. DrawStates uses fStateAnimationPos to
 * cross-fade from the old state to the new one, including font color and size. Buttons, hints, a
 * gauge, windows, scroll bars and popup menus are built on this. Popup menus link into
 * parent/submenu chains that CloseSubMenus, CloseChain and DoDestroy keep consistent.
 */
#include "UI/zUI_SkinControls.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "Core/zStrings.h"
#include "UI/zUI_Animation.h"
#include "UI/zUI_ObjAnim.h"

namespace {

// Duration passed to each state animation that SetCurrentState creates.
constexpr float kStateAnimationTime = 0.5f;
// Key codes compared against TzUI_KeyParams::Key in the DoKeyDown handlers. The popup menu item
// adds Left 37 and Right 39 locally.
constexpr uint16_t kKeyEnter = 13, kKeySpace = 32, kKeyUp = 38, kKeyDown = 40;

// Yields null when either the control or its application is missing. The Create* methods below
// then leave fSkin as it was.
TzUI_SkinManager* SkinManagerOf(const TzUI_SkinControl* aControl) {
  return aControl && aControl->Application() ? aControl->Application()->SkinManager() : nullptr;
}

// Weighted sum per channel. With weights k and p that add to 1, this is a linear blend: old R 1
// and new R 0 with weights 0.25 and 0.75 give R 0.25.
TzColor4f Blend(const TzColor4f& aOld, float aOldWeight, const TzColor4f& aNew, float aNewWeight) {
  return {aOld.R * aOldWeight + aNew.R * aNewWeight, aOld.G * aOldWeight + aNew.G * aNewWeight,
          aOld.B * aOldWeight + aNew.B * aNewWeight, aOld.A * aOldWeight + aNew.A * aNewWeight};
}

// Scales only the alpha channel and leaves the color channels as they are.
TzColor4f WithAlpha(TzColor4f aColor, float aFactor) {
  aColor.A *= aFactor;
  return aColor;
}

}  // namespace

// ---- State ----------------------------------------------------------------------------------

void TzUI_SkinControlState::CreateImage(const TzString& aFileName, bool aRepeat) {
  // Without a skin manager the previous skin is kept.
  if (TzUI_SkinManager* m = SkinManagerOf(fSkinControl)) fSkin = m->CreateImage(aFileName, aRepeat);
}

void TzUI_SkinControlState::CreateSkin(const TzString& aFileName, int32_t aOffsetLeft, int32_t aOffsetTop,
                                       int32_t aOffsetRight, int32_t aOffsetBottom) {
  if (TzUI_SkinManager* m = SkinManagerOf(fSkinControl))
    fSkin = m->CreateSkin(aFileName, aOffsetLeft, aOffsetTop, aOffsetRight, aOffsetBottom);
}

// Returns fSkin whether or not it was replaced. Without a manager this is the previous skin, which
// may be null.
TzUI_Skin* TzUI_SkinControlState::CreateCustom(const TzUI_SkinClass& aSkinClass) {
  if (TzUI_SkinManager* m = SkinManagerOf(fSkinControl)) fSkin = m->CreateCustom(aSkinClass);
  return fSkin.get();
}

void TzUI_SkinControlState::CreateRect(const TzColor4f& aColor, const TzColor4f& aBorderColor, float aBorderWidth) {
  // The cast yields null when the returned skin is not a geometry rect skin. The look is then left
  // unchanged.
  if (auto* rect = dynamic_cast<TzUI_GeometryRectSkin*>(CreateCustom(SkinClassOf<TzUI_GeometryRectSkin>())))
    rect->SetLook(aColor, aBorderColor, aBorderWidth);
}

// Offsets are insets: positive values shrink the drawn rectangle on that side when Draw runs.
void TzUI_SkinControlState::OffsetDrawRect(float aOffsetLeft, float aOffsetTop, float aOffsetRight,
                                           float aOffsetBottom) {
  fOffsetLeft = aOffsetLeft;
  fOffsetTop = aOffsetTop;
  fOffsetRight = aOffsetRight;
  fOffsetBottom = aOffsetBottom;
}

// The caller's color is combined with the state's own fColor. The rectangle is then inset:
// (0,0,100,40) with all offsets 2 becomes (2,2,98,38). Frame index 0 draws the whole skin, and any
// other index draws that frame.
void TzUI_SkinControlState::Draw(const TzRect4f& aRect, const TzColor4f& aColor) const {
  if (!fSkin) return;
  const TzColor4f color = aColor * fColor;
  // The negated comparison rejects zero, negative and NaN alpha alike.
  if (!(color.A > 0)) return;
  const TzRect4f rect{aRect.Left + fOffsetLeft, aRect.Top + fOffsetTop, aRect.Right - fOffsetRight,
                      aRect.Bottom - fOffsetBottom};
  if (fFrameIndex != 0)
    fSkin->DrawFrame(rect, color, fFrameIndex);
  else
    fSkin->DrawRect(rect, color);
}

// ---- Skinned control ------------------------------------------------------------------------

TzUI_SkinControlState* TzUI_SkinControl::AddState(const TzString& aName) {
  // The control owns every state through unique_ptr. Names may repeat, and FindState then returns
  // the earliest one added.
  fStates.push_back(std::make_unique<TzUI_SkinControlState>(this, aName));
  return fStates.back().get();
}

// The returned pointers stay owned by fStates and live only as long as the control.
std::vector<TzUI_SkinControlState*> TzUI_SkinControl::States() const {
  std::vector<TzUI_SkinControlState*> states;
  for (const auto& s : fStates) states.push_back(s.get());
  return states;
}

// Linear search in insertion order using SameText. Returns null when no state matches.
TzUI_SkinControlState* TzUI_SkinControl::FindState(const TzString& aName) const {
  for (const auto& s : fStates)
    if (SameText(s->StateName(), aName)) return s.get();
  return nullptr;
}

// The state is re-evaluated so that a change in enabling switches to or from the disabled look.
void TzUI_SkinControl::SetEnabled(bool aValue) {
  TzUI_Control::SetEnabled(aValue);
  UpdateState();
}

// Does nothing when the state is unchanged. The theme is told "Old->New" only outside creation and
// destruction, and only when both states exist.
void TzUI_SkinControl::SetCurrentState(TzUI_SkinControlState* aValue) {
  if (aValue == fCurrentState) return;
  const bool settled = !HasState(csCreating) && !HasState(csDestroying);
  if (settled && fCurrentState && aValue && Theme())
    Theme()->EventNotify(this, tetState, fCurrentState->StateName() + u"->" + aValue->StateName());
  fOldState = fCurrentState;
  fCurrentState = aValue;
  // Pos 1 means the new state is fully shown. It stays so when no animation is started below, for
  // example for tool buttons and check boxes, which clear scfDrawStateAnimation.
  fStateAnimationPos = 1;
  // A dying control starts no animation.
  if (!HasSkinFlag(scfDrawStateAnimation) || HasState(csDestroying)) return;
  FinishControlAnimations(this, &typeid(TzUI_StateControlAnimation));
  // An animation needs both ends of the transition. Switching from or to null is always instant.
  if (!fOldState || !fCurrentState || !Application()) return;
  auto* animation = Application()->AnimationManager()->Create<TzUI_StateControlAnimation>(this);
  animation->SetAnimationTime(kStateAnimationTime);
  animation->Prepare();
}

void TzUI_SkinControl::DrawSelf(const TzRect4f& aRect) { DrawStates(aRect); }

// At p of 1 or more, only the current state is drawn, opaque, and fonts come from it. Below 1 the
// old state fades out as the new one fades in. At p 0.25 the old state draws with alpha 0.75 and
// the new with 0.25, and a font size going from 12 to 16 becomes 13.
void TzUI_SkinControl::DrawStates(const TzRect4f& aRect) {
  const TzColor4f color = GetDrawColor();
  const float p = fStateAnimationPos;
  const bool fonts = HasSkinFlag(scfUseFontSettings);
  if (p >= 1) {
    if (fonts && fCurrentState)
      ApplyFontSettings(fCurrentState->FontColor(), fCurrentState->FontStyles(), fCurrentState->FontSize());
  } else {
    const float k = 1 - p;
    // Solid transitions keep the old state fully opaque underneath while the new state fades in on
    // top.
    if (fOldState) fOldState->Draw(aRect, HasSkinFlag(scfSolidStatesTransitions) ? color : WithAlpha(color, k));
    // Font styles are not blended: the new state's styles apply at once, while color and size are
    // interpolated.
    if (fonts && fOldState && fCurrentState)
      ApplyFontSettings(Blend(fOldState->FontColor(), k, fCurrentState->FontColor(), p), fCurrentState->FontStyles(),
                        fOldState->FontSize() * k + fCurrentState->FontSize() * p);
  }
  // The current state is drawn last so it lies above the old one.
  if (fCurrentState) fCurrentState->Draw(aRect, WithAlpha(color, p));
}

// ---- Panels ---------------------------------------------------------------------------------

void TzUI_CustomPanel::DoCreate() {
  TzUI_SkinControl::DoCreate();
  // Both base states must exist before UpdateState picks between them by Enabled().
  fNormalState = AddState(u"Normal");
  fDisableState = AddState(u"Disable");
  fDisableState->SetDesaturate(true);
  UpdateState();
}

void TzUI_CustomPanel::UpdateState() { SetCurrentState(Enabled() ? fNormalState : fDisableState); }

void TzUI_HiddenPanel::DoCreate() {
  TzUI_CustomPanel::DoCreate();
  // A hidden panel takes no focus or tab stop, catches no clicks and ignores the theme.
  RemoveFlags(SetOf16({ofCanTakeFocus, ofTabStop, ofCatchMouseClick, ofUseTheme}));
}

// ---- Hints ----------------------------------------------------------------------------------

void KeepInsideParent(TzUI_Object* aControl) {
  const TzUI_Object* parent = aControl->Parent();
  if (!parent) return;
  if (aControl->Right() > parent->Width()) aControl->SetLeft(aControl->Left() - aControl->Width());
  if (aControl->Bottom() > parent->Height()) aControl->SetTop(aControl->Top() - aControl->Height());
}

void TzUI_Hint::DoCreate() {
  TzUI_CustomPanel::DoCreate();
  // A hint never takes the focus from the control it describes.
  RemoveFlags(SetOf16({ofCanTakeFocus, ofTabStop}));
  AddFlags(SetOf16({ofAlwaysOnTop}));
  fText = TzUI_Object::Create<TzUI_Label>(this);
}

// The text is set first so that GetTextSize measures the new text for the bounds. Without a theme
// only the text changes. The order is: bounds from the mouse position, then the flip into the
// parent, then the subclass layout hook.
void TzUI_Hint::SetHintText(const TzString& aText) {
  fText->SetText(aText);
  if (TzUI_Theme* theme = Theme()) {
    const TzPoint2f mouse = Application()->LastMouseCoords();
    SetBounds(theme->GetHintBounds(fText->GetTextSize(), mouse));
    KeepInsideParent(this);
    DoHintLayout();
  }
}

void TzUI_HintStd::DoCreate() {
  TzUI_Hint::DoCreate();
  // The standard hint centers its label over the whole hint area.
  fText->SetAlign(alClient);
  fText->SetAlignment(taCenter);
  fText->SetVerticalAlignment(taVerticalCenter);
}

void TzUI_HintCustom::DoHintLayout() {
  // The custom hint passes the label's raw text to the theme parser on each layout.
  if (TzUI_Theme* theme = Theme()) theme->ParseCustomHint(this, fText->Text());
}

// The returned factory chooses the custom or standard hint by aCustom and creates it inside the
// given modality. It sets the text at once, so the size and position are fixed on creation.
TzUI_HintFactory ControlHintFactory() {
  return [](TzUI_Modality* aModality, const TzString& aText, bool aCustom) -> TzUI_Object* {
    TzUI_Hint* hint = aCustom ? static_cast<TzUI_Hint*>(TzUI_Object::Create<TzUI_HintCustom>(aModality))
                              : static_cast<TzUI_Hint*>(TzUI_Object::Create<TzUI_HintStd>(aModality));
    hint->SetHintText(aText);
    return hint;
  };
}

// ---- Buttons --------------------------------------------------------------------------------

void TzUI_CustomButton::DoCreate() {
  TzUI_CustomPanel::DoCreate();
  // After the base panel, the state list reads Normal, Disable, Active, Pressed.
  fActiveState = AddState(u"Active");
  fPressedState = AddState(u"Pressed");
}

// Priority order: disabled, then pressed (held fDown or mouse pressed), then hover or focus, then
// normal. fDown lets toggle buttons keep the pressed look after the mouse is released.
void TzUI_CustomButton::UpdateState() {
  if (!Enabled())
    SetCurrentState(fDisableState);
  else if (fDown || HasState(csMousePressed))
    SetCurrentState(fPressedState);
  else if (HasState(csMouseOver) || HasFocusWithin())
    SetCurrentState(fActiveState);
  else
    SetCurrentState(fNormalState);
}

// Order is: hide any hint, notify the theme, then run the user handler. Overrides change fDown
// before calling this, so the handler sees the new value.
void TzUI_CustomButton::Click() {
  if (Application()) Application()->HideHint();
  if (TzUI_Theme* theme = Theme()) theme->EventNotify(this, tetClick, TzString());
  if (fOnClick) fOnClick(this);
}

// The click point is ignored. Mouse clicks and the Enter and Space keys all end in Click.
void TzUI_CustomButton::DoClick(const TzPoint2f& aPoint) {
  (void)aPoint;
  Click();
}

void TzUI_CustomButton::SetDown(bool aValue) {
  if (fDown == aValue) return;
  fDown = aValue;
  UpdateState();
}

// Up and Down move focus within the modality and are consumed even when there is no modality. Any
// other key returns false so it stays unhandled.
bool TzUI_CustomButton::DoKeyDown(const TzUI_KeyParams& aParams) {
  switch (aParams.Key) {
    case kKeyEnter:
    case kKeySpace:
      Click();
      return true;
    case kKeyUp:
      if (TzUI_Modality* m = Modality()) m->FocusPrewObject();
      return true;
    case kKeyDown:
      if (TzUI_Modality* m = Modality()) m->FocusNextObject();
      return true;
    default:
      return false;
  }
}

void TzUI_Button::DoCreate() {
  TzUI_CustomButton::DoCreate();
  fCaption = TzUI_Object::Create<TzUI_Label>(this);
  fCaption->SetAlign(alClient);
  fCaption->SetAlignment(taCenter);
  fCaption->SetVerticalAlignment(taVerticalCenter);
}

// A NaN size also fails the test and leaves the height unchanged. Color and style are applied
// regardless.
void TzUI_Button::ApplyFontSettings(const TzColor4f& aFontColor, TFontStyles aFontStyles, float aFontSize) {
  fCaption->SetColor(aFontColor);
  // Sizes are cut to whole points; 1 and below keep the caption's own height.
  if (aFontSize > 1) fCaption->Font().SetHeight(ClampRoundInt(std::trunc(aFontSize)));
  fCaption->Font().SetStyle(aFontStyles);
}

void TzUI_FlatButton::DoCreate() {
  TzUI_Button::DoCreate();
  // Focusing on mouse enter makes hover also give focus, and with it the Active look through
  // HasFocusWithin.
  AddFlags(SetOf16({ofFocusOnMouseEnter}));
}

void TzUI_IconButton::DoCreate() {
  TzUI_Button::DoCreate();
  fImage = TzUI_Object::Create<TzUI_Image>(this);
}

// The image is a square of aImageSize, placed aImageOffset from the left edge and anchored only to
// the left.
void TzUI_IconButton::SetImage(const TzString& aFileName, float aImageSize, float aImageOffset) {
  fImage->SetFileName(aFileName);
  fImage->SetBounds(aImageOffset, 0, aImageSize, aImageSize);
  fImage->SetAnchors(SetOf16({akLeft}));
}

void TzUI_SpeedButton::DoCreate() {
  TzUI_CustomButton::DoCreate();
  RemoveFlags(SetOf16({ofCanTakeFocus, ofTabStop}));
  fImage = TzUI_Object::Create<TzUI_Image>(this);
  fImage->SetAlign(alClient);
  // The image fills the button minus a 3-unit margin on each side.
  fImage->ApplyMargins(3, 3, 3, 3);
}

// Switches the image from filling the button to its own size. Anchors 0 clears every anchor.
void TzUI_SpeedButton::UseImageSize() {
  fImage->SetAlign(alNone);
  fImage->SetAnchors(0);
  fImage->SetAutoSize(true);
}

void TzUI_ToolButton::DoCreate() {
  TzUI_CustomButton::DoCreate();
  fDownFrame = AddState(u"DownFrame");
  // Skin flags are a bit mask indexed by the scf constant. Clearing this bit makes every state
  // switch instant.
  SetSkinFlags(SkinFlags() & ~(1u << scfDrawStateAnimation));
  RemoveFlags(SetOf16({ofCanTakeFocus, ofTabStop}));
}

void TzUI_ToolButton::DrawSelf(const TzRect4f& aRect) {
  // The DownFrame state is drawn first, beneath the regular state, and only while the button is
  // held down.
  if (fDown) fDownFrame->Draw(aRect, GetDrawColor());
  TzUI_CustomButton::DrawSelf(aRect);
}

// The four main states get the same non-repeating image, and DownFrame is left as it is. An empty
// file name clears their skins instead.
void TzUI_ToolButton::LoadFromFile(const TzString& aFileName) {
  for (TzUI_SkinControlState* state : {fNormalState, fActiveState, fPressedState, fDisableState}) {
    if (aFileName.empty())
      state->SetSkin(nullptr);
    else
      state->CreateImage(aFileName, false);
  }
}

void TzUI_CheckBox::DoCreate() {
  TzUI_CustomButton::DoCreate();
  fCheckedState = AddState(u"Checked");
  // Without animation, StateAnimationPos stays 1 after each switch, so the Checked overlay is
  // drawn opaque.
  SetSkinFlags(SkinFlags() & ~(1u << scfDrawStateAnimation));
}

void TzUI_CheckBox::Click() {
  // fDown is toggled before the base Click so the click handler sees the new checked value.
  SetDown(!fDown);
  TzUI_CustomButton::Click();
}

void TzUI_CheckBox::DrawSelf(const TzRect4f& aRect) {
  TzUI_CustomButton::DrawSelf(aRect);
  // The Checked state is drawn over the base state while fDown is set.
  if (fDown) fCheckedState->Draw(aRect, WithAlpha(GetDrawColor(), StateAnimationPos()));
}

// ---- Gauge ----------------------------------------------------------------------------------

void TzUI_Gauge::DoCreate() {
  TzUI_Image::DoCreate();
  fProgressBar = TzUI_Object::Create<TzUI_Image>(this);
  fProgressBar->SetAlign(alLeft);
  fProgressText = TzUI_Object::Create<TzUI_Label>(this);
  fProgressText->SetAlign(alClient);
  fProgressText->SetAlignment(taCenter);
  fProgressText->SetVerticalAlignment(taVerticalCenter);
  // Reapplies the stored progress now that the bar and text children exist.
  SetProgress(fProgress);
}

// Re-clamps the stored progress into the new range. A minimum above the maximum makes the range
// invalid, so the bar shows empty and the text 0% until it is valid again.
void TzUI_Gauge::SetMinValue(float aValue) {
  fMinValue = aValue;
  SetProgress(fProgress);
}

void TzUI_Gauge::SetMaxValue(float aValue) {
  fMaxValue = aValue;
  SetProgress(fProgress);
}

// Arithmetic is done in double so that a range such as -3e38 to 3e38 does not overflow. With min
// 0, max 200 and value 50, the fraction is 0.25 and the text is "25%". An empty, reversed or
// infinite range stores the value unclamped and shows 0. A NaN value leaves fProgress untouched
// and shows 0.
void TzUI_Gauge::SetProgress(float aValue) {
  const double range = double(fMaxValue) - double(fMinValue);
  double fraction = 0;
  int32_t percent = 0;
  if (range > 0 && std::isfinite(range) && !std::isnan(aValue)) {
    fProgress = std::clamp(aValue, fMinValue, fMaxValue);
    const double done = double(fProgress) - double(fMinValue);
    fraction = done / range;
    // Percent first, then cut: 29 of 100 is 29, not the 28 of 0.29 x 100.
    percent = ClampRoundInt(std::trunc(done * 100 / range));
  } else if (!std::isnan(aValue)) {
    fProgress = aValue;
  }
  // The null checks let the setters run before DoCreate has made the children.
  if (fProgressBar) fProgressBar->SetBounds(0, 0, static_cast<float>(Width() * fraction), Height());
  if (fProgressText) fProgressText->SetText(IntToStr(percent) + u"%");
}

// ---- Window ---------------------------------------------------------------------------------

void TzUI_CustomWindow::DoCreate() {
  // The caption is plain text, twice the font height tall, across the top. The window can be
  // dragged and is not a tab stop.
  TzUI_CustomPanel::DoCreate();
  fActiveState = AddState(u"Active");
  fCaption = TzUI_Object::Create<TzUI_Label>(this);
  fCaption->Font().SetStyle(0);
  fCaption->SetHeight(static_cast<float>(fCaption->Font().Height() * 2));
  fCaption->SetAlign(alTop);
  fCaption->SetAlignment(taCenter);
  RemoveFlags(SetOf16({ofTabStop}));
  AddFlags(SetOf16({ofCanDrag}));
  // Runs again because the earlier call from the panel's DoCreate came before fActiveState
  // existed.
  UpdateState();
}

void TzUI_CustomWindow::DoFocusEnter() {
  TzUI_CustomPanel::DoFocusEnter();
  // Gaining focus raises the window above its siblings.
  BringToFront();
}

// The null check on fActiveState covers the call made during the panel's DoCreate, before the
// Active state is added.
void TzUI_CustomWindow::UpdateState() {
  if (!Usable())
    SetCurrentState(fDisableState);
  else if (fActiveState && HasFocusWithin())
    SetCurrentState(fActiveState);
  else
    SetCurrentState(fNormalState);
}

void ApplyStateFont(TzUI_Label& aLabel, const TzColor4f& aFontColor, TFontStyles aFontStyles, float aFontSize) {
  aLabel.SetColor(aFontColor);
  aLabel.Font().SetStyle(aFontStyles);
  // nearbyint rounds halves to even in the default rounding mode.
  if (aFontSize > 0) aLabel.Font().SetHeight(ClampRoundInt(std::nearbyint(aFontSize)));
}

void TzUI_CustomWindow::ApplyFontSettings(const TzColor4f& aFontColor, TFontStyles aFontStyles, float aFontSize) {
  ApplyStateFont(*fCaption, aFontColor, aFontStyles, aFontSize);
}

// The signature matches a notify handler, and the sender is unused.
void TzUI_CustomWindow::OnCloseClick(void* aSender) {
  (void)aSender;
  Close();
}

// ---- Scroll bars ----------------------------------------------------------------------------

void TzUI_CustomScrollBar::DoCreate() {
  // Repeat clicking on the bar and on both buttons lets a held press keep stepping. Each button
  // moves by mSmallChange in its direction: from position 10 with step 2, up gives 8.
  TzUI_CustomPanel::DoCreate();
  RemoveFlags(SetOf16({ofCanTakeFocus}));
  AddFlags(SetOf16({ofRepeatClicking}));
  auto makeButton = [this](float aDirection) {
    auto* button = TzUI_Object::Create<TzUI_SpeedButton>(this);
    button->AddFlags(SetOf16({ofRepeatClicking}));
    button->SetOnClick([this, aDirection](void*) { SetPosition(GetPosition() + aDirection * mSmallChange); });
    button->UseImageSize();
    return button;
  };
  fButtonUp = makeButton(-1);
  fButtonDown = makeButton(1);
  fTracker = TzUI_Object::Create<TzUI_ScrollBarTracker>(this);
}

// Clicks outside the tracker's box page by mLargeChange: before it or above it goes back, after it
// or below it goes forward, and inside it does nothing. Checking both axes serves horizontal and
// vertical bars alike.
void TzUI_CustomScrollBar::DoClick(const TzPoint2f& aPoint) {
  const TzRect4f& t = fTracker->Bounds();
  if (aPoint.X < t.Left || aPoint.Y < t.Top)
    SetPosition(GetPosition() - mLargeChange);
  else if (aPoint.X > t.Right || aPoint.Y > t.Bottom)
    SetPosition(GetPosition() + mLargeChange);
}

void TzUI_CustomScrollBar::HideButtons() {
  for (TzUI_SpeedButton* button : {fButtonUp, fButtonDown}) {
    button->Hide();
    // Zero size takes the buttons out of Travel and the track area, which subtract their widths.
    button->SetWidth(0);
    button->SetHeight(0);
  }
}

// Maps a value to 0..1 within the position range. With min 0 and max 50, 20 gives 0.4 and 80
// clamps to 1. Equal bounds, a NaN value or a NaN result give 0.
float TzUI_CustomScrollBar::FractionOf(float aValue) const {
  if (mPosMax == mPosMin || std::isnan(aValue)) return 0;
  const double f = (double(aValue) - mPosMin) / (double(mPosMax) - mPosMin);
  if (std::isnan(f)) return 0;
  return static_cast<float>(std::clamp(f, 0.0, 1.0));
}

// Rounds to the nearest multiple of the grid step, with halves going away from zero. With step 10,
// 26 gives q 2.6 and a carry of 1, so the result is 30. 24 gives 20, and -26 gives -30. A
// non-positive or NaN step, or a non-finite value, returns the value unchanged.
float TzUI_CustomScrollBar::Snap(float aValue) const {
  const float g = mSnapPositionGridStep;
  if (!(g > 0) || !std::isfinite(aValue)) return aValue;
  const double q = double(aValue) / g;
  const double whole = std::trunc(q);
  return static_cast<float>((whole + std::trunc((q - whole) * 2)) * g);
}

void TzUI_HScrollBar::DoCreate() {
  TzUI_CustomScrollBar::DoCreate();
  fButtonUp->SetAlign(alLeft);
  fButtonDown->SetAlign(alRight);
  fTracker->SetAnchors(SetOf16({akTop, akBottom}));
}

// The distance the tracker can move: a width of 200 with buttons of 20 each and a tracker of 40
// leaves 120.
float TzUI_HScrollBar::Travel() const {
  return Width() - fButtonDown->Width() - fButtonUp->Width() - fTracker->Width();
}

// The position is not stored; it is read back from where the tracker sits. With the numbers above,
// a tracker left of 80 gives (80-20)/120 = 0.5, which ValueOf maps and Snap aligns to the grid.
// Zero travel gives 0.
float TzUI_HScrollBar::GetPosition() {
  const float travel = Travel();
  if (travel == 0) return 0;
  return Snap(ValueOf((fTracker->Left() - fButtonUp->Width()) / travel));
}

// The inverse of GetPosition. A fraction of 0.5 places the tracker's left at 120*0.5+20 = 80,
// keeping its size and top. Every call reports a change.
void TzUI_HScrollBar::SetPosition(float aValue) {
  const float width = fTracker->Width();
  const float left = Travel() * FractionOf(aValue) + fButtonUp->Width();
  fTracker->SetBounds(left, fTracker->Top(), width, fTracker->Height());
  ReportChange();
}

// The area spans between the two buttons at full height. It also reports a change, so each clamped
// drag step reports one.
void TzUI_HScrollBar::GetTrackArea(TzRect4f& aArea) {
  aArea = {fButtonUp->Width(), 0, Width() - fButtonDown->Width(), Height()};
  ReportChange();
}

void TzUI_ScrollBarTracker::DoCreate() {
  TzUI_CustomButton::DoCreate();
  RemoveFlags(SetOf16({ofCanTakeFocus}));
  AddFlags(SetOf16({ofCanDrag}));
}

// Clamps the drag so the tracker stays inside the track area. With area left 20, tracker left 25
// and dx -10, dx becomes -5. Outside a scroll bar the drag is passed on unclamped.
void TzUI_ScrollBarTracker::DragMove(const TzPoint2f& aDelta) {
  auto* bar = dynamic_cast<TzUI_CustomScrollBar*>(Parent());
  if (!bar) return TzUI_CustomButton::DragMove(aDelta);
  TzRect4f area;
  bar->GetTrackArea(area);
  float dx = aDelta.X, dy = aDelta.Y;
  if (Left() + dx <= area.Left) dx = area.Left - Left();
  if (Right() + dx >= area.Right) dx = area.Right - Right();
  if (Top() + dy <= area.Top) dy = area.Top - Top();
  if (Bottom() + dy >= area.Bottom) dy = area.Bottom - Bottom();
  TzUI_CustomButton::DragMove({dx, dy});
}

void TzUI_ScrollBarTracker::DragEnd(const TzUI_MouseParams& aParams) {
  TzUI_CustomButton::DragEnd(aParams);
  // A final report after the drag settles the last position.
  if (auto* bar = dynamic_cast<TzUI_CustomScrollBar*>(Parent())) bar->ReportChange();
}

void TzUI_HTrackBar::DoCreate() {
  TzUI_HScrollBar::DoCreate();
  HideButtons();
  fCenterLine = TzUI_Object::Create<TzUI_Image>(this);
  fCenterLine->SetAnchors(SetOf16({akLeft, akRight}));
  // The center line is stretched horizontally and sent behind the tracker. The track bar has no
  // buttons and pages by 1.
  fCenterLine->SendToBack();
  mLargeChange = 1;
}

// ---- Popup menus ----------------------------------------------------------------------------

void TzUI_PopupMenu::DoCreate() {
  TzUI_CustomPanel::DoCreate();
  RemoveFlags(SetOf16({ofTabStop}));
}

// Items stack downward: each one is placed at the menu's current height, which then grows by
// mItemSize, giving items at 0, 24, 48 for a size of 24. The width grows to fit the caption plus
// offset and 20. Left/right anchors let earlier items stretch when a later, wider caption widens
// the menu.
TzUI_PopupMenuItem* TzUI_PopupMenu::AddItem(const TzString& aItemCaption, const TzString& aImageFileName,
                                            TzNotifyEvent aOnClick, TzNotifyEvent aOnSubItems) {
  auto* item = TzUI_Object::Create<TzUI_PopupMenuItem>(this);
  TzUI_Label* caption = item->Caption();
  caption->SetText(aItemCaption);
  caption->SetAlignment(taLeftJustify);
  item->SetBounds(0, Height(), Width(), mItemSize);
  caption->SetLeft(mItemLeftOffset);
  if (!aImageFileName.empty()) item->SetImage(aImageFileName, mItemImageSize, mItemImageLeftOffset);
  item->SetOnClick(std::move(aOnClick));
  item->SetOnSubItems(std::move(aOnSubItems));
  item->SetAnchors(SetOf16({akLeft, akTop, akRight}));
  SetHeight(Height() + mItemSize);
  SetWidth(std::max(Width(), caption->GetTextSize().X + mItemLeftOffset + 20));
  return item;
}

TzUI_PopupMenuDelimiter* TzUI_PopupMenu::AddDelimiter() {
  auto* delimiter = TzUI_Object::Create<TzUI_PopupMenuDelimiter>(this);
  // A delimiter stacks the same way as an item, using its own height.
  delimiter->SetBounds(0, Height(), Width(), mDelimiterSize);
  delimiter->SetAnchors(SetOf16({akLeft, akTop, akRight}));
  SetHeight(Height() + mDelimiterSize);
  return delimiter;
}

// When opened from an item of another menu, this menu becomes that menu's submenu and joins its
// child list, which DoDestroy later unlinks. The popup point is the chosen corner of the main
// object's window rectangle. A null main object only stores the direction.
void TzUI_PopupMenu::SetupPopup(TzUI_Object* aMainObject, TzUI_ControlPopupPoint aControlPopupPoint,
                                TzUI_PopupDirection aDirection) {
  fPopupDirection = aDirection;
  if (auto* item = dynamic_cast<TzUI_PopupMenuItem*>(aMainObject)) {
    if (TzUI_PopupMenu* parent = item->Menu()) {
      fParentMenu = parent;
      parent->fSubMenu = this;
      parent->fChildMenus.push_back(this);
    }
  }
  if (!aMainObject) return;
  const TzRect4f r = aMainObject->GetWindowRect();
  switch (aControlPopupPoint) {
    case cpTopLeft: fPopupPoint = {r.Left, r.Top}; break;
    case cpTopRight: fPopupPoint = {r.Right, r.Top}; break;
    case cpBottomLeft: fPopupPoint = {r.Left, r.Bottom}; break;
    case cpBottomRight: fPopupPoint = {r.Right, r.Bottom}; break;
  }
}

// Left directions shift by the width and up directions by the height, so the point becomes the
// menu's right or bottom corner. At (300,200), a 120x80 menu opening up-left lands at (180,120).
void TzUI_PopupMenu::Popup() {
  const float w = Width(), h = Height();
  float x = fPopupPoint.X, y = fPopupPoint.Y;
  if (fPopupDirection == pdDownLeft || fPopupDirection == pdUpLeft) x -= w;
  if (fPopupDirection == pdUpLeft || fPopupDirection == pdUpRight) y -= h;
  SetBounds(x, y, w, h);
  KeepInsideParent(this);
}

void TzUI_PopupMenu::PopupAtPoint(const TzPoint2f& aPoint) {
  fPopupDirection = pdDownRight;
  fPopupPoint = aPoint;
  Popup();
}

void TzUI_PopupMenu::PopupAtMouse() {
  if (!Application()) return;
  const TzPoint2f mouse = Application()->LastMouseCoords();
  // The 10-unit shift places the cursor just inside the menu's top-left corner.
  PopupAtPoint({mouse.X - 10, mouse.Y - 10});
}

void TzUI_PopupMenu::CloseSubMenus() {
  TzUI_PopupMenu* sub = fSubMenu;
  if (!sub) return;
  // Cleared before closing, so the submenu's DoDestroy finds fSubMenu already null when it checks
  // its parent. The recursion then walks down the single submenu chain.
  fSubMenu = nullptr;
  sub->Close();
  // Close frees at the next safe point at the earliest, so sub is still whole here.
  sub->CloseSubMenus();
}

void TzUI_PopupMenu::CloseChain() {
  TzUI_PopupMenu* root = this;
  while (root->fParentMenu) root = root->fParentMenu;
  // Closing the root lets its DoDestroy close the submenus below it.
  root->Close();
}

void TzUI_PopupMenu::DoDestroy() {
  CloseSubMenus();
  // Submenus still fading out must not reach back to this menu.
  for (TzUI_PopupMenu* child : fChildMenus) child->fParentMenu = nullptr;
  fChildMenus.clear();
  if (fParentMenu) {
    auto& siblings = fParentMenu->fChildMenus;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    if (fParentMenu->fSubMenu == this) fParentMenu->fSubMenu = nullptr;
    if (fParentMenu->fSelectedItem && fParentMenu->fSelectedItem->IsInside(this)) fParentMenu->fSelectedItem = nullptr;
  } else {
    // Only a root menu, one with no parent, closes its modality when destroyed.
    AddFlags(SetOf16({ofCloseModalityOnDestroy}));
  }
  TzUI_CustomPanel::DoDestroy();
}

void TzUI_PopupMenuItem::DoCreate() {
  TzUI_IconButton::DoCreate();
  // Items are selected by hovering, and a right click acts as a left click.
  AddFlags(SetOf16({ofFocusOnMouseEnter, ofUseRightClickAsLeft}));
}

// Null when the item's parent is not a popup menu.
TzUI_PopupMenu* TzUI_PopupMenuItem::Menu() const { return dynamic_cast<TzUI_PopupMenu*>(Parent()); }

void TzUI_PopupMenuItem::CheckItem(bool aChecked) {
  fbCheckItem = true;
  // SetDown shows the checked mark through the pressed look that UpdateState picks.
  SetDown(aChecked);
}

// Group index 0 means no group; Click treats only non-zero indexes as radio groups.
void TzUI_PopupMenuItem::RadioItem(bool aChecked, uint8_t aGroupIndex) {
  fiRadioGroupIndex = aGroupIndex;
  CheckItem(aChecked);
}

// The old mark is freed, and a new one is created only when a submenu handler is set.
void TzUI_PopupMenuItem::SetOnSubItems(TzNotifyEvent aValue) {
  fOnSubItems = std::move(aValue);
  if (fSubItemsMark) fSubItemsMark->Free();
  fSubItemsMark = nullptr;
  if (fOnSubItems) fSubItemsMark = TzUI_Object::Create<TzUI_PopupMenuItemMark>(this);
}

// For a radio item that is already down, the method returns before the base Click, so no click
// handler runs. Otherwise the other items in the same menu with the same group index are released.
// Check items toggle. A plain item with a handler starts closing its whole menu chain before the
// handler runs.
void TzUI_PopupMenuItem::Click() {
  TzUI_PopupMenu* menu = Menu();
  if (fbCheckItem && fiRadioGroupIndex != 0) {
    if (fDown) return;
    if (menu)
      for (const auto& child : menu->Objects())
        if (auto* other = dynamic_cast<TzUI_PopupMenuItem*>(child.get());
            other && other != this && other->fiRadioGroupIndex == fiRadioGroupIndex)
          other->SetDown(false);
    SetDown(true);
  } else if (fbCheckItem) {
    SetDown(!fDown);
  } else if (menu && fOnClick) {
    // The chain only starts closing: the item and its menu are freed after this handler.
    menu->CloseChain();
  }
  TzUI_IconButton::Click();
}

// Does nothing when the item is already selected. The previous item is refreshed to drop its
// active look, open submenus are closed, and fOnSubItems may then open a new submenu for this
// item.
void TzUI_PopupMenuItem::DoMouseEnter() {
  TzUI_PopupMenu* menu = Menu();
  if (!menu || menu->SelectedItem() == this) return;
  TzUI_PopupMenuItem* previous = menu->SelectedItem();
  menu->SetSelectedItem(this);
  if (previous) previous->UpdateState();
  menu->CloseSubMenus();
  UpdateState();
  if (fOnSubItems) fOnSubItems(this);
}

namespace {

// Gives keyboard selection the same path as hovering. Returns false for null or for objects that
// are not items, such as delimiters.
bool SelectByKey(TzUI_Object* aObject) {
  auto* item = dynamic_cast<TzUI_PopupMenuItem*>(aObject);
  if (!item) return false;
  item->SetFocus();
  item->DoMouseEnter();
  return true;
}

}  // namespace

// Every navigation key is consumed. Left returns to the parent menu's selected item and clears
// this menu's selection. Up and Down skip objects that are not items and do not wrap at the ends.
// Right enters the submenu only when its first object is an item.
bool TzUI_PopupMenuItem::DoKeyDown(const TzUI_KeyParams& aParams) {
  TzUI_PopupMenu* menu = Menu();
  constexpr uint16_t kKeyLeft = 37, kKeyRight = 39;
  switch (aParams.Key) {
    case kKeyLeft:
      if (menu && menu->ParentMenu()) {
        TzUI_PopupMenu* parent = menu->ParentMenu();
        // The item that opened this menu is already selected, so its submenu stays open.
        if (SelectByKey(parent->SelectedItem())) {
          menu->SetSelectedItem(nullptr);
          UpdateState();
        }
      }
      return true;
    case kKeyUp:
    case kKeyDown: {
      if (!menu) return true;
      const auto& list = menu->Objects();
      auto self = std::find_if(list.begin(), list.end(), [this](const auto& o) { return o.get() == this; });
      if (self == list.end()) return true;
      if (aParams.Key == kKeyUp) {
        // The iterator is decremented inside the test, so the search stops after checking the
        // first object.
        for (auto it = self; it != list.begin();)
          if (dynamic_cast<TzUI_PopupMenuItem*>((--it)->get())) return SelectByKey(it->get()), true;
      } else {
        for (auto it = self + 1; it != list.end(); ++it)
          if (dynamic_cast<TzUI_PopupMenuItem*>(it->get())) return SelectByKey(it->get()), true;
      }
      return true;
    }
    case kKeyRight:
      if (menu && menu->SubMenu() && !menu->SubMenu()->Objects().empty())
        SelectByKey(menu->SubMenu()->Objects().front().get());
      return true;
    default:
      return TzUI_IconButton::DoKeyDown(aParams);
  }
}

// Being the menu's selected item counts as active even without hover, which keeps an item lit
// while its submenu is open. fDown matters only at the lowest priority, so a checked item still
// looks active while hovered.
void TzUI_PopupMenuItem::UpdateState() {
  TzUI_PopupMenu* menu = Menu();
  if (!Usable())
    SetCurrentState(fDisableState);
  else if (HasState(csMousePressed))
    SetCurrentState(fPressedState);
  else if (HasState(csMouseOver) || HasFocusWithin() || (menu && menu->SelectedItem() == this))
    SetCurrentState(fActiveState);
  else
    SetCurrentState(fDown ? fPressedState : fNormalState);
}
