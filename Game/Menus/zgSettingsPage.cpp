/*
 * Holds what the settings pages share. SettingsTargets returns the objects the pages read and
 * change: a test override when one is set, otherwise the live globals, with null for any that are
 * missing. TzgSettingsPage saves through Store, which DoDestroy also calls, and fStored makes
 * SavePage run once per page. The rest are builders for labels, check boxes, combos and track
 * bars.
 */
#include "Menus/zgSettingsPage.h"

#include "Core/zApplication.h"
#include "Core/zEngn.h"
#include "Core/zLangUtils.h"
#include "Core/zStrings.h"
#include "Sound/zSound.h"
#include "Render/zRender.h"
#include "UI/zUI_Fonts.h"
#include "UI/zUI_SkinControls.h"
#include "UI/zUI_SkinEdit.h"

namespace {

std::optional<TzgSettingsTargets>& TestTargets() {
  static std::optional<TzgSettingsTargets> targets;
  return targets;
}

}  // namespace

TzgSettingsTargets SettingsTargets() {
  // The override stays in effect until SetSettingsTargets receives nullopt.
  if (TestTargets()) return *TestTargets();
  // A fresh value is built on each call. Without gApp, the language fields stay empty and
  // SetLanguage is left unset.
  TzgSettingsTargets targets{gApp ? &gApp->Settings() : nullptr, gEngine ? &gEngine->Input() : nullptr, gSoundManager,
                             gRender, gEngine ? &gEngine->Display() : nullptr};
  if (gApp) {
    targets.LangDir = gApp->LangDir();
    targets.Language = gApp->Language();
    targets.SetLanguage = [](const TzString& aLanguage) {
      // gApp is checked again at call time, since the function can outlive the moment it was
      // built.
      if (gApp) gApp->SetLanguage(aLanguage);
    };
  }
  return targets;
}

void SetSettingsTargets(const std::optional<TzgSettingsTargets>& aTargets) { TestTargets() = aTargets; }

void TzgSettingsPage::Store() {
  // OpenPage calls Store and then Free, and the destroy path calls Store again; the flag keeps the
  // second call from saving twice.
  if (fStored) return;
  fStored = true;
  SavePage();
}

void TzgSettingsPage::DoDestroy() {
  Store();
  TzUI_HiddenPanel::DoDestroy();
}

TzUI_Label* NewRowLabel(TzUI_Object* aPage, const TzString& aText, float aLeft, float aTop, float aWidth,
                        bool aLeftAligned) {
  auto* label = TzUI_Object::Create<TzUI_Label>(aPage);
  label->SetBounds(aLeft, aTop, aWidth, 25);
  label->SetText(ResStr(aText));
  label->Font().SetStyle(1u << fsBold);
  // The builder always makes labels bold, whichever way they are aligned.
  label->SetAlignment(aLeftAligned ? taLeftJustify : taRightJustify);
  return label;
}

TzUI_CheckBox* NewCheckBox(TzUI_Object* aPage, float aLeft, float aTop, bool aChecked, const TzString& aHint,
                           TzNotifyEvent aOnClick) {
  auto* box = TzUI_Object::Create<TzUI_CheckBox>(aPage);
  box->SetBounds(aLeft, aTop, 31, 29);
  box->SetDown(aChecked);
  if (!aHint.empty()) box->SetHint(ResStr(aHint));
  box->SetOnClick(std::move(aOnClick));
  return box;
}

TzUI_ComboEdit* NewCombo(TzUI_Object* aPage, float aLeft, float aTop, float aWidth, float aHeight,
                         const TzString& aItems, const TzString& aHint) {
  auto* combo = TzUI_Object::Create<TzUI_ComboEdit>(aPage);
  combo->SetBounds(aLeft, aTop, aWidth, aHeight);
  combo->SetEditMode(emFixed);
  SetComboItems(combo, aItems);
  if (!aHint.empty()) combo->SetHint(ResStr(aHint));
  return combo;
}

void SetComboItems(TzUI_ComboEdit* aCombo, const TzString& aItems) {
  std::vector<TzString>& items = aCombo->Items();
  items.clear();
  size_t start = 0;
  // For example, "Low\r\nHigh\r\r" gives Low and High. Empty pieces are skipped, and a lone LF
  // stays inside its entry.
  while (start < aItems.size()) {
    size_t end = aItems.find(u'\r', start);
    if (end == TzString::npos) end = aItems.size();
    if (end > start) items.push_back(aItems.substr(start, end - start));
    start = end + 1;
    if (start < aItems.size() && aItems[start] == u'\n') ++start;
  }
}

TzUI_HTrackBar* NewTrackBar(TzUI_Object* aPage, float aLeft, float aTop, float aMax, float aStep, float aPosition,
                            TzUI_Label* aValueLabel, std::function<void(int32_t aValue)> aOnChange) {
  auto* bar = TzUI_Object::Create<TzUI_HTrackBar>(aPage);
  bar->SetBounds(aLeft, aTop, 200, 25);
  bar->mPosMin = 0;
  bar->mPosMax = aMax;
  bar->mSnapPositionGridStep = aStep;
  // The callback keeps the bar and the label as raw pointers, so both must live as long as the bar
  // does.
  bar->SetOnChange([bar, aValueLabel, onChange = std::move(aOnChange)](void*) {
    const int32_t value = TrackBarValue(bar);
    aValueLabel->SetText(IntToStr(value) + u"%");
    if (onChange) onChange(value);
  });
  bar->SetPosition(aPosition);
  return bar;
}

int32_t TrackBarValue(TzUI_HTrackBar* aBar) {
  return ClampRoundInt(aBar->GetPosition());
}
