// What the settings pages share: the objects they read and change, and their row builders.
#pragma once

#include <functional>
#include <optional>

#include "Core/zTypes.h"
#include "UI/zUI_SkinControls.h"

class TzDisplay;
class TzIniFile;
class TzInput;
class TzRender;
class TzSoundManager;
class TzUI_ComboEdit;

// The running game's settings file, input, sound, renderer and display; a test sets its own.
struct TzgSettingsTargets {
  TzIniFile* Settings = nullptr;
  TzInput* Input = nullptr;
  TzSoundManager* Sound = nullptr;
  TzRender* Render = nullptr;
  TzDisplay* Display = nullptr;
  // The language tables' folder, the language in use and the switch to another one.
  TzString LangDir = {};
  TzString Language = {};
  std::function<void(const TzString& aLanguage)> SetLanguage = {};
};
TzgSettingsTargets SettingsTargets();
void SetSettingsTargets(const std::optional<TzgSettingsTargets>& aTargets);

// A page of the settings window. It writes what it shows once: when another page replaces it
// (before that one reads the file) or when it is destroyed.
class TzgSettingsPage : public TzUI_HiddenPanel {
 public:
  void Store();

 protected:
  void DoDestroy() override;
  virtual void SavePage() {}

 private:
  bool fStored = false;
};

// A row label, bold and right-aligned unless aLeftAligned.
TzUI_Label* NewRowLabel(TzUI_Object* aPage, const TzString& aText, float aLeft, float aTop, float aWidth = 270,
                        bool aLeftAligned = false);
// A check box of 31 x 29.
TzUI_CheckBox* NewCheckBox(TzUI_Object* aPage, float aLeft, float aTop, bool aChecked, const TzString& aHint,
                           TzNotifyEvent aOnClick);
// A combo with a fixed list; aItems holds the entries separated by CR (a LF after it is dropped).
TzUI_ComboEdit* NewCombo(TzUI_Object* aPage, float aLeft, float aTop, float aWidth, float aHeight,
                         const TzString& aItems, const TzString& aHint);
void SetComboItems(TzUI_ComboEdit* aCombo, const TzString& aItems);
// A bar of 200 x 25 over 0..aMax snapping to aStep. Its value label shows the position ("35%")
// and aOnChange gets it; both are attached before the position is set, so the label is filled
// from the start.
TzUI_HTrackBar* NewTrackBar(TzUI_Object* aPage, float aLeft, float aTop, float aMax, float aStep, float aPosition,
                            TzUI_Label* aValueLabel, std::function<void(int32_t aValue)> aOnChange);
// The bar's position as a whole number.
int32_t TrackBarValue(TzUI_HTrackBar* aBar);
