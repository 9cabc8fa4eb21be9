/*
 * Maps keys and pad buttons to game commands and turns their state each pass into press, hold and
 * release states. Key bindings live in two mirrored tables, key to command and command to key,
 * which are loaded from and saved to the settings file by name. SyncCommansMap and SyncKeysMap
 * rebuild one table from the other, so an edit to either should be followed by the matching sync.
 * Update combines fIsKeyDown, the pad and the held-back keys into mCommandsInfo.
 */
#include "zInput.h"

#include <algorithm>
#include <cmath>

#include "zLog.h"
#include "zStrings.h"
#include "../Platform/zpGamepad.h"
#include "../Platform/zpKeyNames.h"
#include "../Platform/zpKeys.h"

namespace {

const char16_t* const kSection = u"Input";
const char16_t* const kPadSection = u"Gamepad";
const char16_t* const kDeadZoneKey = u"DeadZone";

// A standard pad's layout: move on the D-pad (or the stick), the face buttons for the moves
// used most, shoulders and triggers for the rest. B and Start stay free for Escape and Pause.
constexpr uint8_t kDefaultPadButtons[kInputCommandCount] = {
    kNoPadButton,     pbDPadUp,     pbDPadDown,   pbDPadLeft,     pbDPadRight,  pbA,          pbLeftShoulder,
    pbX,              pbRightShoulder, pbY,        pbBack,         pbGuide,      pbLeftTrigger, pbRightTrigger,
    pbLeftStick,      pbRightStick, kNoPadButton, kNoPadButton,   kNoPadButton};

struct TzCommandText {
  const char16_t* Name;
  const char16_t* DefaultKey;
};

// The index is the TzInputCommand value, so the order must follow the enum. Entry 0 stands for
// icNone and has no names.
constexpr TzCommandText kCommands[kInputCommandCount] = {
    {u"", u""},
    {u"Up", u"W"},
    {u"Down", u"S"},
    {u"Left", u"A"},
    {u"Right", u"D"},
    {u"Jump", u"Space"},
    {u"Alternative", u"Shift"},
    {u"Attack", u"J"},
    {u"Block", u"M"},
    {u"Action", u"K"},
    {u"Backpack", u"L"},
    {u"PDA", u"H"},
    {u"Slot1", u"U"},
    {u"Slot2", u"I"},
    {u"Slot3", u"O"},
    {u"Slot4", u"P"},
    {u"VolumeInc", u"Num +"},
    {u"VolumeDec", u"Num -"},
    {u"VolumeMute", u"Num *"},
};

}  // namespace

TzInput::TzInput(TzIniFile& aSettings, TzKeyDownFunc aIsKeyDown, TzWindowActiveFunc aIsWindowActive)
    : fSettings(aSettings), fIsKeyDown(std::move(aIsKeyDown)), fIsWindowActive(std::move(aIsWindowActive)) {
  // An empty function falls back to the window's key state.
  if (!fIsKeyDown) fIsKeyDown = zpIsKeyDown;
  LoadFromFile();
}

TzInput::~TzInput() {
  try {
    SaveToFile();
  } catch (const std::exception&) {
    // A settings file that cannot be written must not abort the shut-down.
  }
}

const char16_t* TzInput::CommandName(TzInputCommand aCommand) {
  // A value past the table gives empty text instead of reading outside it.
  return aCommand < kInputCommandCount ? kCommands[aCommand].Name : u"";
}

const char16_t* TzInput::DefaultKeyName(TzInputCommand aCommand) {
  return aCommand < kInputCommandCount ? kCommands[aCommand].DefaultKey : u"";
}

uint8_t TzInput::DefaultPadButton(TzInputCommand aCommand) {
  return aCommand < kInputCommandCount ? kDefaultPadButtons[aCommand] : kNoPadButton;
}

void TzInput::BindKeyName(TzInputCommand aCommand, const TzString& aKeyName) {
  const uint16_t code = zpKeyCodeOfName(aKeyName);
  // Code 0 is "no key": binding it would make key 0 the command's key on the next sync.
  if (code != 0) mKeysMap[code] = aCommand;
}

void TzInput::LoadFromFile() {
  // SectionExists is false for a section that holds no keys, so an empty "Input" section also
  // brings the default keys.
  if (!fSettings.SectionExists(kSection)) {
    LoadDefaults();
  } else {
    mKeysMap.fill(0);
    mCommandsMap.fill(0);
    for (int c = 1; c < kInputCommandCount; ++c) {
      const auto command = static_cast<TzInputCommand>(c);
      // A name that is no key leaves the command without one. If two commands name the same key,
      // the later one in enum order takes it. Example: Jump "J" and Attack "J" give mKeysMap[J] =
      // Attack, and Jump stays 0.
      BindKeyName(command, fSettings.ReadString(kSection, CommandName(command), TzString()));
    }
    SyncCommansMap();
  }
  LoadPadFromFile();
  // The states are reset so that no press or hold from before the reload carries over.
  mCommandsInfo.fill(TzInputCommandInfo{});
}

void TzInput::LoadPadFromFile() {
  // The defaults go first, so a command missing from the section keeps its default button. An
  // empty value unbinds it, and an unknown name is logged and keeps the default.
  LoadPadDefaults();
  if (!fSettings.SectionExists(kPadSection)) return;
  for (int c = 1; c < kInputCommandCount; ++c) {
    const auto command = static_cast<TzInputCommand>(c);
    if (!fSettings.ValueExists(kPadSection, CommandName(command))) continue;
    const TzString name = Trim(fSettings.ReadString(kPadSection, CommandName(command), TzString()));
    if (name.empty()) {
      mPadMap[c] = kNoPadButton;  // unbound on purpose
    } else if (const uint8_t button = zpPadButtonOfName(name); button != kNoPadButton) {
      mPadMap[c] = button;
    } else {
      LogAdd(u"Gamepad: \"" + name + u"\" for " + CommandName(command) + u" names no button; the default " +
             (mPadMap[c] == kNoPadButton ? TzString(u"(none)") : zpPadButtonName(mPadMap[c])) + u" is used");
    }
  }
  const double deadZone = fSettings.ReadFloat(kPadSection, kDeadZoneKey, kDefaultPadDeadZone);
  // 1.5 gives 0.95 and -0.2 gives 0. NaN or infinity falls back to 0.3.
  mPadDeadZone = std::isfinite(deadZone) ? static_cast<float>(std::clamp(deadZone, 0.0, 0.95)) : kDefaultPadDeadZone;
}

void TzInput::LoadPadDefaults() {
  for (int c = 0; c < kInputCommandCount; ++c) mPadMap[c] = kDefaultPadButtons[c];
  mPadDeadZone = kDefaultPadDeadZone;
}

void TzInput::SaveToFile() {
  for (int c = 1; c < kInputCommandCount; ++c) {
    const auto command = static_cast<TzInputCommand>(c);
    // Each WriteString saves the whole file, so this runs Save 18 * 2 + 1 = 37 times.
    fSettings.WriteString(kSection, CommandName(command), zpKeyName(mCommandsMap[c]));
    fSettings.WriteString(kPadSection, CommandName(command), zpPadButtonName(mPadMap[c]));
  }
  fSettings.WriteFloat(kPadSection, kDeadZoneKey, mPadDeadZone);
}

void TzInput::LoadDefaults() {
  mKeysMap.fill(0);
  mCommandsMap.fill(0);
  for (int c = 1; c < kInputCommandCount; ++c) {
    const auto command = static_cast<TzInputCommand>(c);
    BindKeyName(command, DefaultKeyName(command));
  }
  SyncCommansMap();
  LoadPadDefaults();
}

void TzInput::ClearKeys() {
  mKeysMap.fill(0);
  SyncCommansMap();
}

void TzInput::SyncCommansMap() {
  for (size_t key = 0; key < mKeysMap.size(); ++key) {
    const uint8_t command = mKeysMap[key];
    // Keys are scanned upwards, so a command bound to several keys ends with the highest key code.
    if (command != icNone && command < kInputCommandCount) mCommandsMap[command] = static_cast<uint16_t>(key);
  }
}

void TzInput::SyncKeysMap() {
  mKeysMap.fill(0);
  // Every command without a key has code 0 and writes into entry 0, so the highest such command is
  // left there.
  for (int c = 1; c < kInputCommandCount; ++c) mKeysMap[mCommandsMap[c]] = static_cast<uint8_t>(c);
}

void TzInput::HoldBackUntilReleased(uint16_t aKey) {
  // A key is listed once, however often it is held back.
  if (std::find(fHeldBack.begin(), fHeldBack.end(), aKey) == fHeldBack.end()) fHeldBack.push_back(aKey);
}

void TzInput::Update(float aDeltaTime) {
  // In an inactive window every command reads as up, so a held command is released on the first
  // inactive pass.
  const bool active = !fIsWindowActive || fIsWindowActive();
  // Keys that are up leave the list, so their next press counts again.
  std::erase_if(fHeldBack, [this](uint16_t aKey) { return !fIsKeyDown(aKey); });
  for (int c = 1; c < kInputCommandCount; ++c) {
    TzInputCommandInfo& info = mCommandsInfo[c];
    const uint16_t key = mCommandsMap[c];
    const bool keyDown = fIsKeyDown(key) && std::find(fHeldBack.begin(), fHeldBack.end(), key) == fHeldBack.end();
    // Example at 0.016 s per pass: press gives State 1 and Time 0, then State 2 with Time 0.016
    // and 0.032. Release gives State 3 and Time 0, then State 0 with Time growing again.
    const bool down = active && (keyDown || PadDown(c));
    if (down) {
      if (info.Down) {
        info.State = 2;
        info.Time += aDeltaTime;
      } else {
        info.State = 1;
        info.Time = 0;
      }
    } else {
      if (info.Down) {
        info.State = 3;
        info.Time = 0;
      } else {
        info.State = 0;
        info.Time += aDeltaTime;
      }
    }
    info.Down = down;
  }
}

bool TzInput::PadDown(int aCommand) const {
  if (!zpPadConnected()) return false;
  if (mPadMap[aCommand] != kNoPadButton && zpIsPadButtonDown(mPadMap[aCommand])) return true;
  // The stick's direction past the dead zone holds the direction commands (y grows downwards).
  switch (aCommand) {
    // With dead zone 0.3, an axis of -0.5 holds Left and -0.2 holds nothing. Up is negative
    // because y grows downwards.
    case icLeft: return zpPadAxis(paLeftX) < -mPadDeadZone;
    case icRight: return zpPadAxis(paLeftX) > mPadDeadZone;
    case icUp: return zpPadAxis(paLeftY) < -mPadDeadZone;
    case icDown: return zpPadAxis(paLeftY) > mPadDeadZone;
    default: return false;
  }
}
