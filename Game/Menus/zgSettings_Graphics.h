// The graphics page: display mode, textures, effects, shadows and lighting. It writes section
// "Render" only when something changed; the renderer reads it at the next start.
#pragma once

#include "Menus/zgSettingsPage.h"

class TzUI_CheckBox;
class TzUI_ComboEdit;
class TzUI_Label;

class TzsGraphicsSettingsWindow : public TzgSettingsPage {
 public:
  bool Changed() const { return fChanged; }
  // A change that only a restart applies (mode, full screen, VSync).
  bool NeedReboot() const { return fNeedReboot; }

  TzUI_ComboEdit* Resolution() const { return fResolution; }
  TzUI_ComboEdit* Depth() const { return fDepth; }
  TzUI_ComboEdit* Freeq() const { return fFreeq; }
  TzUI_Label* FreeqLabel() const { return fFreeqLbl; }
  TzUI_CheckBox* FullScreen() const { return fFullScreen; }
  TzUI_CheckBox* VSync() const { return fVSync; }
  TzUI_ComboEdit* TexFilter() const { return fTexFilter; }
  TzUI_ComboEdit* TexSize() const { return fTexSize; }
  TzUI_ComboEdit* EffectsQuality() const { return fEffectsQuality; }

 protected:
  void DoCreate() override;
  void SavePage() override;

 private:
  void Touch(bool aNeedReboot);
  void ResolutionChanged();
  void DepthChanged();
  void FullScreenClicked();

  TzUI_Label* fFreeqLbl = nullptr;
  TzUI_ComboEdit* fResolution = nullptr;
  TzUI_ComboEdit* fDepth = nullptr;
  TzUI_ComboEdit* fFreeq = nullptr;
  TzUI_CheckBox* fFullScreen = nullptr;
  TzUI_CheckBox* fPostEffects = nullptr;
  TzUI_CheckBox* fVSync = nullptr;
  TzUI_CheckBox* fTexCompression = nullptr;
  TzUI_CheckBox* fTexCache = nullptr;
  TzUI_ComboEdit* fTexSize = nullptr;
  TzUI_ComboEdit* fTexFilter = nullptr;
  TzUI_ComboEdit* fEffectsQuality = nullptr;
  TzUI_CheckBox* fShadows = nullptr;
  TzUI_CheckBox* fPerpixelLightning = nullptr;
  bool fChanged = false;
  bool fNeedReboot = false;
};
