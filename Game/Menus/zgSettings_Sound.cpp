/*
 * Builds three volume bars and the EAX box, each applied to the sound manager as it changes.
 * DoCreate first has the manager save its settings so the file matches what plays, then locks the
 * manager's key commands. SavePage saves again and unlocks them, so the two calls come in pairs.
 */
#include "Menus/zgSettings_Sound.h"

#include "Core/zIniFile.h"
#include "Sound/zSound.h"
#include "UI/zUI_Controls.h"

namespace {

constexpr char16_t kSection[] = u"Sound";

TzUI_Label* NewValueLabel(TzUI_Object* aPage, float aTop) {
  auto* label = TzUI_Object::Create<TzUI_Label>(aPage);
  label->SetBounds(510, aTop, 100, 25);
  return label;
}

}  // namespace

void TzsSoundSettingsWindow::DoCreate() {
  TzgSettingsPage::DoCreate();
  const TzgSettingsTargets targets = SettingsTargets();
  TzSoundManager* sound = targets.Sound;
  // The file holds what plays now, so the page reads the volumes the keys may have changed.
  if (sound) {
    sound->SaveSettings();
    sound->mLockKeyCommands = true;
  }
  TzIniFile& ini = *targets.Settings;
  NewRowLabel(this, u"Общая громкость", 20, 60);
  NewRowLabel(this, u"Громкость 3Д звуков", 20, 100);
  NewRowLabel(this, u"Громкость фоновой музыки", 20, 140);
  NewRowLabel(this, u"Эффекты окружения EAX", 20, 180);
  fVolumeLabel = NewValueLabel(this, 60);
  fSoundsVolumeLabel = NewValueLabel(this, 100);
  fMusicVolumeLabel = NewValueLabel(this, 140);
  const auto volumeBar = [&](float aTop, const char16_t* aKey, TzUI_Label* aLabel,
                             void (TzSoundManager::*aSetter)(float)) {
    // The file holds volumes as fractions and the bars hold whole numbers. A stored 0.75 shows as
    // 75, a move to 40 sets 0.4, and a missing key gives 100.
    return NewTrackBar(this, 300, aTop, 100, 1, static_cast<float>(ini.ReadFloat(kSection, aKey, 1) * 100), aLabel,
                       [sound, aSetter](int32_t aValue) {
                         if (sound) (sound->*aSetter)(static_cast<float>(aValue) * 0.01f);
                       });
  };
  fVolume = volumeBar(60, u"Volume", fVolumeLabel, &TzSoundManager::SetVolume);
  fSoundsVolume = volumeBar(100, u"SoundsVolume", fSoundsVolumeLabel, &TzSoundManager::SetSoundsVolume);
  fMusicVolume = volumeBar(140, u"MusicVolume", fMusicVolumeLabel, &TzSoundManager::SetMusicVolume);
  // Applied at once. The page writes nothing itself, so the box's state reaches the file only
  // through the manager's SaveSettings.
  fEAX = NewCheckBox(this, 300, 180, ini.ReadBool(kSection, u"AllowEAX", true), u"Эхо, реверберация и т.п.",
                     [this, sound](void*) {
                       if (sound) sound->SetAllowEAX(fEAX->Down());
                     });
}

void TzsSoundSettingsWindow::SavePage() {
  if (TzSoundManager* sound = SettingsTargets().Sound) {
    sound->SaveSettings();
    sound->mLockKeyCommands = false;
  }
}
