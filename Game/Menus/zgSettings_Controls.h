// The controls page: one key field per game command in two columns, and the standard keys.
// The bindings are stored when the page goes.
#pragma once

#include <array>

#include "Core/zInput.h"
#include "Menus/zgSettingsPage.h"

class TzUI_HotKeyInput;

class TzsControlsSettingsWindow : public TzgSettingsPage {
 public:
  // The field of a command (icUp .. icVolumeMute).
  TzUI_HotKeyInput* Field(TzInputCommand aCommand) const { return fCommands[aCommand]; }
  // "Стандартные": the default keys, in the fields until the page stores them.
  void DefaultsClick(void* aSender);

 protected:
  void DoCreate() override;
  void SavePage() override;

 private:
  // No field for icNone.
  std::array<TzUI_HotKeyInput*, kInputCommandCount> fCommands{};
};
