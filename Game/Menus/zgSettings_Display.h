// The display page: gamma, contrast and brightness of the screen, applied while the bars move.
#pragma once

#include "Menus/zgSettingsPage.h"

class TzUI_HTrackBar;
class TzUI_Label;

class TzsDisplaySettingsWindow : public TzgSettingsPage {
 public:
  TzUI_HTrackBar* Gamma() const { return fGamma; }
  TzUI_HTrackBar* Contrast() const { return fContrast; }
  TzUI_HTrackBar* Brightness() const { return fBrightness; }
  TzUI_Label* GammaLabel() const { return fGammaLabel; }

 protected:
  void DoCreate() override;
  void SavePage() override;

 private:
  TzUI_HTrackBar* fGamma = nullptr;
  TzUI_HTrackBar* fContrast = nullptr;
  TzUI_HTrackBar* fBrightness = nullptr;
  TzUI_Label* fGammaLabel = nullptr;
  TzUI_Label* fContrastLabel = nullptr;
  TzUI_Label* fBrightnessLabel = nullptr;
};
