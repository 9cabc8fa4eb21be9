// Game commands and their key bindings: the nineteen commands read from section "Input" of the
// settings file by key name, sampled once per main-loop pass into per-command states. A pad's
// buttons (section "Gamepad", by button name) and its left stick give the same commands.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "zIniFile.h"
#include "zTypes.h"

enum TzInputCommand : uint8_t {
  icNone,
  icUp,
  icDown,
  icLeft,
  icRight,
  icJump,
  icAlternative,
  icAttack,
  icBlock,
  icAction,
  icBackPack,
  icPDA,
  icSlot1,
  icSlot2,
  icSlot3,
  icSlot4,
  icVolumeInc,
  icVolumeDec,
  icVolumeMute
};
constexpr int kInputCommandCount = icVolumeMute + 1;
// Set of commands as a bit mask over TzInputCommand.
using TzInputCommands = uint32_t;

struct TzInputCommandInfo {
  uint8_t State = 0;  // 0 up, 1 pressed in this pass, 2 held, 3 released in this pass
  bool Down = false;  // the key was down at the last sample
  float Time = 0;     // seconds since the last press or release
};

// Whether a key (Windows virtual-key code) is down at this moment.
using TzKeyDownFunc = std::function<bool(uint16_t aVirtualKey)>;
// Whether the game window is the active window.
using TzWindowActiveFunc = std::function<bool()>;

class TzInput {
 public:
  // Loads the bindings from aSettings (which must outlive the input). aIsKeyDown and
  // aIsWindowActive are asked in Update; an empty aIsKeyDown reads the window's key state
  // (zpIsKeyDown), an empty aIsWindowActive counts as active.
  TzInput(TzIniFile& aSettings, TzKeyDownFunc aIsKeyDown, TzWindowActiveFunc aIsWindowActive);
  // Saves the bindings.
  ~TzInput();
  TzInput(const TzInput&) = delete;
  TzInput& operator=(const TzInput&) = delete;

  void LoadFromFile();
  void SaveToFile();
  void LoadDefaults();
  void ClearKeys();
  void SyncCommansMap();
  void SyncKeysMap();
  void Update(float aDeltaTime);
  // The key gives no command until it is released: it was spent elsewhere (it closed a window),
  // so a held key must not act in the game as well.
  void HoldBackUntilReleased(uint16_t aKey);

  // Name of a command as the key in section "Input" ("Jump"); empty for icNone.
  static const char16_t* CommandName(TzInputCommand aCommand);
  // Default key name of a command ("Space").
  static const char16_t* DefaultKeyName(TzInputCommand aCommand);

  std::array<uint8_t, 65536> mKeysMap{};
  std::array<uint16_t, kInputCommandCount> mCommandsMap{};
  std::array<TzInputCommandInfo, kInputCommandCount> mCommandsInfo{};
  // The pad button of each command (TzpPadButton; kNoPadButton for none), edited by the
  // controls page like mCommandsMap.
  std::array<uint8_t, kInputCommandCount> mPadMap{};
  // Share of the stick's travel that counts as rest (0 .. 0.95).
  float mPadDeadZone = kDefaultPadDeadZone;

  static constexpr float kDefaultPadDeadZone = 0.3f;
  // Default pad button of a command; kNoPadButton for the volume commands.
  static uint8_t DefaultPadButton(TzInputCommand aCommand);

 private:
  void BindKeyName(TzInputCommand aCommand, const TzString& aKeyName);
  void LoadPadFromFile();
  void LoadPadDefaults();
  // The pad gives the command: its button, or for the four directions the left stick.
  bool PadDown(int aCommand) const;

  TzIniFile& fSettings;
  TzKeyDownFunc fIsKeyDown;
  TzWindowActiveFunc fIsWindowActive;
  std::vector<uint16_t> fHeldBack;
};
