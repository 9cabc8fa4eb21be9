#include "Menus/zgSettings_Game.h"

#include "Core/zIniFile.h"
#include "Core/zStrings.h"
#include "Core/zSysUtils.h"
#include "Menus/zgSettingsMenu.h"
#include "UI/zUI_SkinEdit.h"

namespace {

constexpr char16_t kGame[] = u"Game";
constexpr char16_t kSystem[] = u"System";
constexpr char16_t kLangExt[] = u".lng";

// The language files' names without ".lng", as the folder lists them, CR-separated.
TzString LanguageList(const TzString& aLangDir) {
  if (aLangDir.empty()) return TzString();
  TzString list;
  for (TzString name : FindFiles(aLangDir, TzString(u"*") + kLangExt)) {
    for (size_t at = LowerCase(name).find(kLangExt); at != TzString::npos; at = LowerCase(name).find(kLangExt))
      name.erase(at, 4);
    list += (list.empty() ? u"" : u"\r") + name;
  }
  return list;
}

}  // namespace

void TzsGameSettingsWindow::DoCreate() {
  TzgSettingsPage::DoCreate();
  const TzgSettingsTargets targets = SettingsTargets();
  TzIniFile& ini = *targets.Settings;
  NewRowLabel(this, u"Показывать субтитры", 20, 60);
  fShowSubtitles = NewCheckBox(this, 300, 60, ini.ReadBool(kGame, u"ShowSubtitles", true), TzString(), nullptr);
  NewRowLabel(this, u"Показывать диалоги", 20, 100);
  fShowDialogs = NewCheckBox(this, 300, 100, ini.ReadBool(kGame, u"ShowDialogs", true), TzString(), nullptr);
  NewRowLabel(this, u"Показывать FPS", 20, 140);
  // Unticked on a fresh file, although the scenes show the counter until this page stores it.
  fShowFPS = NewCheckBox(this, 300, 140, ini.ReadBool(kGame, u"ShowFPS", false), TzString(), nullptr);
  NewRowLabel(this, u"Язык", 20, 180);
  fLanguage = NewCombo(this, 300, 180, 120, 29, LanguageList(targets.LangDir), TzString());
  fLanguage->SetText(ini.ReadString(kSystem, u"Language", targets.Language));
  fLanguage->mOnChange = [this, setLanguage = targets.SetLanguage](void*) {
    if (!setLanguage) return;
    setLanguage(fLanguage->Text());
    // Shown in the new language at once: the window's captions and this page built anew.
    if (auto* window = dynamic_cast<TzsSettingsWindow*>(Parent())) window->Retranslate();
  };
}

void TzsGameSettingsWindow::SavePage() {
  TzIniFile& ini = *SettingsTargets().Settings;
  ini.WriteBool(kGame, u"ShowSubtitles", fShowSubtitles->Down());
  ini.WriteBool(kGame, u"ShowDialogs", fShowDialogs->Down());
  ini.WriteBool(kGame, u"ShowFPS", fShowFPS->Down());
  ini.WriteString(kSystem, u"Language", fLanguage->Text());
}
