// The controls page: a key field and a pad button field per game command in two columns, and
// the standard bindings. The bindings are stored when the page goes.
#pragma once

#include <array>

#include "Core/zInput.h"
#include "Menus/zgSettingsPage.h"

class TzUI_HotKeyInput;
class TzUI_PadButtonInput;

class TzsControlsSettingsWindow : public TzgSettingsPage {
 public:
  // The field of a command (icUp .. icVolumeMute).
  TzUI_HotKeyInput* Field(TzInputCommand aCommand) const { return fCommands[aCommand]; }
  // The pad button field of a command, right of its key field.
  TzUI_PadButtonInput* PadField(TzInputCommand aCommand) const { return fPadButtons[aCommand]; }
  // "Стандартные": the default keys and buttons, in the fields until the page stores them.
  void DefaultsClick(void* aSender);

 protected:
  void DoCreate() override;
  void SavePage() override;

 private:
  // No field for icNone.
  std::array<TzUI_HotKeyInput*, kInputCommandCount> fCommands{};
  std::array<TzUI_PadButtonInput*, kInputCommandCount> fPadButtons{};
};
