// The game page: subtitles, dialogue frames, the frame counter and the language (applied at once).
#pragma once

#include "Menus/zgSettingsPage.h"

class TzUI_CheckBox;
class TzUI_ComboEdit;

class TzsGameSettingsWindow : public TzgSettingsPage {
 public:
  TzUI_CheckBox* ShowSubtitles() const { return fShowSubtitles; }
  TzUI_CheckBox* ShowDialogs() const { return fShowDialogs; }
  TzUI_CheckBox* ShowFPS() const { return fShowFPS; }
  TzUI_ComboEdit* Language() const { return fLanguage; }

 protected:
  void DoCreate() override;
  void SavePage() override;

 private:
  TzUI_CheckBox* fShowSubtitles = nullptr;
  TzUI_CheckBox* fShowDialogs = nullptr;
  TzUI_CheckBox* fShowFPS = nullptr;
  TzUI_ComboEdit* fLanguage = nullptr;
};
