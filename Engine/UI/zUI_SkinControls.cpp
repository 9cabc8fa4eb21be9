#include "UI/zUI_SkinControls.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "Core/zStrings.h"
#include "UI/zUI_Animation.h"
#include "UI/zUI_ObjAnim.h"

namespace {

constexpr float kStateAnimationTime = 0.5f;
constexpr uint16_t kKeyEnter = 13, kKeySpace = 32, kKeyUp = 38, kKeyDown = 40;

TzUI_SkinManager* SkinManagerOf(const TzUI_SkinControl* aControl) {
  return aControl && aControl->Application() ? aControl->Application()->SkinManager() : nullptr;
}

TzColor4f Blend(const TzColor4f& aOld, float aOldWeight, const TzColor4f& aNew, float aNewWeight) {
  return {aOld.R * aOldWeight + aNew.R * aNewWeight, aOld.G * aOldWeight + aNew.G * aNewWeight,
          aOld.B * aOldWeight + aNew.B * aNewWeight, aOld.A * aOldWeight + aNew.A * aNewWeight};
}

TzColor4f WithAlpha(TzColor4f aColor, float aFactor) {
  aColor.A *= aFactor;
  return aColor;
}

}  // namespace

// ---- State ----------------------------------------------------------------------------------

void TzUI_SkinControlState::CreateImage(const TzString& aFileName, bool aRepeat) {
  if (TzUI_SkinManager* m = SkinManagerOf(fSkinControl)) fSkin = m->CreateImage(aFileName, aRepeat);
}

void TzUI_SkinControlState::CreateSkin(const TzString& aFileName, int32_t aOffsetLeft, int32_t aOffsetTop,
                                       int32_t aOffsetRight, int32_t aOffsetBottom) {
  if (TzUI_SkinManager* m = SkinManagerOf(fSkinControl))
    fSkin = m->CreateSkin(aFileName, aOffsetLeft, aOffsetTop, aOffsetRight, aOffsetBottom);
}

TzUI_Skin* TzUI_SkinControlState::CreateCustom(const TzUI_SkinClass& aSkinClass) {
  if (TzUI_SkinManager* m = SkinManagerOf(fSkinControl)) fSkin = m->CreateCustom(aSkinClass);
  return fSkin.get();
}

void TzUI_SkinControlState::CreateRect(const TzColor4f& aColor, const TzColor4f& aBorderColor, float aBorderWidth) {
  auto* rect = dynamic_cast<TzUI_GeometryRectSkin*>(CreateCustom(SkinClassOf<TzUI_GeometryRectSkin>()));
  if (!rect) return;
  rect->SetColor(aColor);
  rect->SetBorderColor(aBorderColor);
  rect->SetBorderWidth(aBorderWidth);
}

void TzUI_SkinControlState::OffsetDrawRect(float aOffsetLeft, float aOffsetTop, float aOffsetRight,
                                           float aOffsetBottom) {
  fOffsetLeft = aOffsetLeft;
  fOffsetTop = aOffsetTop;
  fOffsetRight = aOffsetRight;
  fOffsetBottom = aOffsetBottom;
}

void TzUI_SkinControlState::Draw(const TzRect4f& aRect, const TzColor4f& aColor) const {
  if (!fSkin) return;
  const TzColor4f color{aColor.R * fColor.R, aColor.G * fColor.G, aColor.B * fColor.B, aColor.A * fColor.A};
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
  fStates.push_back(std::make_unique<TzUI_SkinControlState>(this, aName));
  return fStates.back().get();
}

std::vector<TzUI_SkinControlState*> TzUI_SkinControl::States() const {
  std::vector<TzUI_SkinControlState*> states;
  for (const auto& s : fStates) states.push_back(s.get());
  return states;
}

TzUI_SkinControlState* TzUI_SkinControl::FindState(const TzString& aName) const {
  for (const auto& s : fStates)
    if (SameText(s->StateName(), aName)) return s.get();
  return nullptr;
}

void TzUI_SkinControl::SetEnabled(bool aValue) {
  TzUI_Control::SetEnabled(aValue);
  UpdateState();
}

void TzUI_SkinControl::SetCurrentState(TzUI_SkinControlState* aValue) {
  if (aValue == fCurrentState) return;
  const bool settled = !HasState(csCreating) && !HasState(csDestroying);
  if (settled && fCurrentState && aValue && Theme())
    Theme()->EventNotify(this, tetState, fCurrentState->StateName() + u"->" + aValue->StateName());
  fOldState = fCurrentState;
  fCurrentState = aValue;
  fStateAnimationPos = 1;
  // A dying control starts no animation.
  if (!HasSkinFlag(scfDrawStateAnimation) || HasState(csDestroying)) return;
  FinishControlAnimations(this, &typeid(TzUI_StateControlAnimation));
  if (!fOldState || !fCurrentState || !Application()) return;
  auto* animation = Application()->AnimationManager()->Create<TzUI_StateControlAnimation>(this);
  animation->SetAnimationTime(kStateAnimationTime);
  animation->Prepare();
}

void TzUI_SkinControl::DrawSelf(const TzRect4f& aRect) { DrawStates(aRect); }

void TzUI_SkinControl::DrawStates(const TzRect4f& aRect) {
  const TzColor4f color = GetDrawColor();
  const float p = fStateAnimationPos;
  const bool fonts = HasSkinFlag(scfUseFontSettings);
  if (p >= 1) {
    if (fonts && fCurrentState)
      ApplyFontSettings(fCurrentState->FontColor(), fCurrentState->FontStyles(), fCurrentState->FontSize());
  } else {
    const float k = 1 - p;
    if (fOldState) fOldState->Draw(aRect, HasSkinFlag(scfSolidStatesTransitions) ? color : WithAlpha(color, k));
    if (fonts && fOldState && fCurrentState)
      ApplyFontSettings(Blend(fOldState->FontColor(), k, fCurrentState->FontColor(), p), fCurrentState->FontStyles(),
                        fOldState->FontSize() * k + fCurrentState->FontSize() * p);
  }
  if (fCurrentState) fCurrentState->Draw(aRect, WithAlpha(color, p));
}

// ---- Panels ---------------------------------------------------------------------------------

void TzUI_CustomPanel::DoCreate() {
  TzUI_SkinControl::DoCreate();
  fNormalState = AddState(u"Normal");
  fDisableState = AddState(u"Disable");
  fDisableState->SetDesaturate(true);
  UpdateState();
}

void TzUI_CustomPanel::UpdateState() { SetCurrentState(Enabled() ? fNormalState : fDisableState); }

void TzUI_HiddenPanel::DoCreate() {
  TzUI_CustomPanel::DoCreate();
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
  fText->SetAlign(alClient);
  fText->SetAlignment(taCenter);
  fText->SetVerticalAlignment(taVerticalCenter);
}

void TzUI_HintCustom::DoHintLayout() {
  if (TzUI_Theme* theme = Theme()) theme->ParseCustomHint(this, fText->Text());
}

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
  fActiveState = AddState(u"Active");
  fPressedState = AddState(u"Pressed");
}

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

void TzUI_CustomButton::Click() {
  if (Application()) Application()->HideHint();
  if (TzUI_Theme* theme = Theme()) theme->EventNotify(this, tetClick, TzString());
  if (fOnClick) fOnClick(this);
}

void TzUI_CustomButton::DoClick(const TzPoint2f& aPoint) {
  (void)aPoint;
  Click();
}

void TzUI_CustomButton::SetDown(bool aValue) {
  if (fDown == aValue) return;
  fDown = aValue;
  UpdateState();
}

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

void TzUI_Button::ApplyFontSettings(const TzColor4f& aFontColor, TFontStyles aFontStyles, float aFontSize) {
  fCaption->SetColor(aFontColor);
  // Sizes are cut to whole points; 1 and below keep the caption's own height.
  if (aFontSize > 1) fCaption->Font().SetHeight(ClampRoundInt(std::trunc(aFontSize)));
  fCaption->Font().SetStyle(aFontStyles);
}

void TzUI_FlatButton::DoCreate() {
  TzUI_Button::DoCreate();
  AddFlags(SetOf16({ofFocusOnMouseEnter}));
}

void TzUI_IconButton::DoCreate() {
  TzUI_Button::DoCreate();
  fImage = TzUI_Object::Create<TzUI_Image>(this);
}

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
  fImage->ApplyMargins(3, 3, 3, 3);
}

void TzUI_ToolButton::DoCreate() {
  TzUI_CustomButton::DoCreate();
  fDownFrame = AddState(u"DownFrame");
  SetSkinFlags(SkinFlags() & ~(1u << scfDrawStateAnimation));
  RemoveFlags(SetOf16({ofCanTakeFocus, ofTabStop}));
}

void TzUI_ToolButton::DrawSelf(const TzRect4f& aRect) {
  if (fDown) fDownFrame->Draw(aRect, GetDrawColor());
  TzUI_CustomButton::DrawSelf(aRect);
}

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
  SetSkinFlags(SkinFlags() & ~(1u << scfDrawStateAnimation));
}

void TzUI_CheckBox::Click() {
  SetDown(!fDown);
  TzUI_CustomButton::Click();
}

void TzUI_CheckBox::DrawSelf(const TzRect4f& aRect) {
  TzUI_CustomButton::DrawSelf(aRect);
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
  SetProgress(fProgress);
}

void TzUI_Gauge::SetMinValue(float aValue) {
  fMinValue = aValue;
  SetProgress(fProgress);
}

void TzUI_Gauge::SetMaxValue(float aValue) {
  fMaxValue = aValue;
  SetProgress(fProgress);
}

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
  if (fProgressBar) fProgressBar->SetBounds(0, 0, static_cast<float>(Width() * fraction), Height());
  if (fProgressText) fProgressText->SetText(IntToStr(percent) + u"%");
}
