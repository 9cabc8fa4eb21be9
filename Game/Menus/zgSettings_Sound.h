// The sound page: the three volumes, heard while the bars move, and the environment effects.
// While it is open the volume keys do nothing.
#pragma once

#include "Menus/zgSettingsPage.h"

class TzUI_CheckBox;
class TzUI_HTrackBar;
class TzUI_Label;

class TzsSoundSettingsWindow : public TzgSettingsPage {
 public:
  TzUI_HTrackBar* Volume() const { return fVolume; }
  TzUI_HTrackBar* SoundsVolume() const { return fSoundsVolume; }
  TzUI_HTrackBar* MusicVolume() const { return fMusicVolume; }
  TzUI_Label* VolumeLabel() const { return fVolumeLabel; }
  TzUI_CheckBox* EAX() const { return fEAX; }

 protected:
  void DoCreate() override;
  void SavePage() override;

 private:
  TzUI_CheckBox* fEAX = nullptr;
  TzUI_HTrackBar* fVolume = nullptr;
  TzUI_HTrackBar* fSoundsVolume = nullptr;
  TzUI_HTrackBar* fMusicVolume = nullptr;
  TzUI_Label* fVolumeLabel = nullptr;
  TzUI_Label* fSoundsVolumeLabel = nullptr;
  TzUI_Label* fMusicVolumeLabel = nullptr;
};
