/*
 * Builds three bars for the screen's gamma, contrast and brightness, each read from section
 * "Render" with 100 as the default and each showing its value in the label beside it. Moving a bar
 * writes the value into the renderer's settings and refreshes the renderer at once. SavePage
 * writes the three bar values back to the file.
 */
#include "Menus/zgSettings_Display.h"

#include "Core/zIniFile.h"
#include "Render/zRender.h"
#include "UI/zUI_Controls.h"

namespace {

constexpr char16_t kSection[] = u"Render";

TzUI_Label* NewValueLabel(TzUI_Object* aPage, float aTop) {
  auto* label = TzUI_Object::Create<TzUI_Label>(aPage);
  label->SetBounds(460, aTop, 100, 25);
  return label;
}

}  // namespace

void TzsDisplaySettingsWindow::DoCreate() {
  TzgSettingsPage::DoCreate();
  const TzgSettingsTargets targets = SettingsTargets();
  TzIniFile& ini = *targets.Settings;
  TzRender* render = targets.Render;
  NewRowLabel(this, u"Гамма", -30, 430);
  NewRowLabel(this, u"Контраст", -30, 470);
  NewRowLabel(this, u"Якрость", -30, 510);
  fGammaLabel = NewValueLabel(this, 430);
  fContrastLabel = NewValueLabel(this, 470);
  fBrightnessLabel = NewValueLabel(this, 510);
  // One bar per setting: aField picks which renderer member a move writes, so the three bars share
  // one handler. With no renderer a move changes only the bar.
  const auto bar = [&](float aTop, const char16_t* aKey, TzUI_Label* aLabel, int32_t TzRenderSettings::*aField) {
    return NewTrackBar(this, 250, aTop, 200, 5, static_cast<float>(ini.ReadInteger(kSection, aKey, 100)), aLabel,
                       [render, aField](int32_t aValue) {
                         if (!render) return;
                         render->mSettings.*aField = aValue;
                         render->UpdateGCB();
                       });
  };
  fGamma = bar(430, u"Gamma", fGammaLabel, &TzRenderSettings::Gamma);
  fContrast = bar(470, u"Contrast", fContrastLabel, &TzRenderSettings::Contrast);
  fBrightness = bar(510, u"Brightness", fBrightnessLabel, &TzRenderSettings::Brightness);
}

void TzsDisplaySettingsWindow::SavePage() {
  TzIniFile& ini = *SettingsTargets().Settings;
  ini.WriteInteger(kSection, u"Gamma", TrackBarValue(fGamma));
  ini.WriteInteger(kSection, u"Contrast", TrackBarValue(fContrast));
  ini.WriteInteger(kSection, u"Brightness", TrackBarValue(fBrightness));
}
