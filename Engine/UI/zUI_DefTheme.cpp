#include "zUI_DefTheme.h"

#include "Render/zRender.h"
#include "UI/zUI_ObjAnim.h"

TzUI_DefTheme::TzUI_DefTheme(TzUI_Application* aApplication) : TzUI_Theme(aApplication) {}

void TzUI_DefTheme::ApplyToControl(TzUI_Object* aControl) { (void)aControl; }

bool TzUI_DefTheme::Fades(TzUI_Object* aControl) const {
  if (!mFade || aControl->HasFlag(ofCloseModalityOnDestroy)) return false;
  if (dynamic_cast<TzUI_Modality*>(aControl)) return aControl != fApplication->MainModality();
  return dynamic_cast<TzUI_Modality*>(aControl->Parent()) != nullptr;
}

bool TzUI_DefTheme::AnimateControlShowing(TzUI_Object* aControl, const TzCallbackObj& aFinishCallback) {
  return Fades(aControl) && AnimateFadeIn(aControl, mFadeTime, 0, aFinishCallback);
}

bool TzUI_DefTheme::AnimateControlHiding(TzUI_Object* aControl, const TzCallbackObj& aFinishCallback) {
  return Fades(aControl) && AnimateFadeOut(aControl, mFadeTime, 0, aFinishCallback);
}

void TzUI_DefTheme::DrawModalityDelimiter(TzUI_Modality* aModality) {
  TzColor4f c = kDelimiterColor;
  c.A *= aModality->GetDrawColor().A;
  if (!gRender || c.A < 0.01f) return;
  gRender->Setup(nullptr, nullptr, bmAlpha, stDefault);
  auto& d = gRender->mRenderDrawRect;
  d.Dst = {};
  d.Dst.SetRight(fApplication->Size().X);
  d.Dst.SetBottom(fApplication->Size().Y);
  d.Angle = 0;
  d.Color = c;
  d.BorderWidth = 0;
  d.Options = 0;
  gRender->DrawRect();
}
