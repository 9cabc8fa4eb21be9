/*
 * Tracks one game controller at a time through SDL's controller subsystem and the single shared
 * TzPads record. zpGamepadsStart brings the subsystem up. The event pump then passes device add
 * and remove events to zpGamepadHandleEvent, which opens the first mappable pad and closes it only
 * when that same instance leaves. Queries read buttons and axes off the open pad, treat the two
 * trigger axes as buttons past half travel, and map some buttons to UI keys. Scripted runs attach
 * an SDL virtual joystick on first use and drive it; nothing works until Start succeeds, and Stop
 * resets everything.
 */
#include "zpGamepad.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "../Core/zLog.h"
#include "../Core/zStrings.h"
#include "zpKeys.h"

namespace {

// Indexed by TzpPadButton, so the order must match that enum; zpPadButtonOfName searches these
// names.
constexpr const char16_t* kButtonNames[kPadButtonCount] = {
    u"A",         u"B",          u"X",           u"Y",          u"Back",     u"Guide",
    u"Start",     u"LeftStick",  u"RightStick",  u"LeftShoulder", u"RightShoulder", u"DPadUp",
    u"DPadDown",  u"DPadLeft",   u"DPadRight",   u"LeftTrigger", u"RightTrigger"};
// Same order as kButtonNames, with the shorter captions.
constexpr const char16_t* kButtonCaptions[kPadButtonCount] = {
    u"A",  u"B",  u"X",    u"Y",      u"Back",   u"Guide",   u"Start", u"L3", u"R3",
    u"LB", u"RB", u"D-Up", u"D-Down", u"D-Left", u"D-Right", u"LT",    u"RT"};
// Indexed by TzpPadAxis.
constexpr const char16_t* kAxisNames[kPadAxisCount] = {u"LeftX",  u"LeftY",       u"RightX",
                                                       u"RightY", u"LeftTrigger", u"RightTrigger"};
// The buttons SDL reports as buttons; the triggers come after them and are axes there.
constexpr int kSdlButtonCount = pbDPadRight + 1;

// Shared by every function here; the default member values are also the stopped state that
// zpGamepadsStop restores.
struct TzPads {
  bool Started = false;
  bool VirtualOnly = false;
  SDL_GameController* Pad = nullptr;
  // SDL instance id of Pad, compared in DeviceRemoved because removal events carry instance ids
  // rather than the device index used when adding.
  SDL_JoystickID PadId = -1;
  TzString PadName;
  SDL_Joystick* Virtual = nullptr;  // the script's device, held open to press its buttons
};

TzPads& Pads() {
  static TzPads pads;
  return pads;
}

TzString DeviceName(int aDeviceIndex) {
  const char* name = SDL_JoystickNameForIndex(aDeviceIndex);
  // A null or empty name becomes "(unnamed)", so log lines always show some name.
  return name && *name ? FromUtf8(name) : TzString(u"(unnamed)");
}

void DeviceAdded(int aDeviceIndex) {
  TzPads& p = Pads();
  const TzString name = DeviceName(aDeviceIndex);
  // The checks run in this order, so during a scripted run a real pad is rejected before anything
  // else, and any further mappable pad is rejected while one is open.
  if (p.VirtualOnly && !SDL_JoystickIsVirtual(aDeviceIndex)) {
    LogAdd(u"Gamepad ignored during a scripted run: " + name);
  } else if (!SDL_IsGameController(aDeviceIndex)) {
    LogAdd(u"Gamepad ignored, no controller mapping: " + name);
  } else if (p.Pad) {
    LogAdd(u"Gamepad ignored, one is in use: " + name);
  } else if (SDL_GameController* pad = SDL_GameControllerOpen(aDeviceIndex)) {
    p.Pad = pad;
    p.PadId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    p.PadName = name;
    LogAdd(u"Gamepad connected: " + name);
  } else {
    LogAdd(u"Gamepad cannot be opened: " + name + u" (" + FromUtf8(SDL_GetError()) + u")");
  }
}

void DeviceRemoved(SDL_JoystickID aInstance) {
  TzPads& p = Pads();
  // Removal of any other device, including one rejected above, is ignored.
  if (!p.Pad || aInstance != p.PadId) return;
  LogAdd(u"Gamepad disconnected: " + p.PadName);
  SDL_GameControllerClose(p.Pad);
  p.Pad = nullptr;
  p.PadId = -1;
}

int16_t AxisValue(uint8_t aAxis) {
  const TzPads& p = Pads();
  // No pad or an out-of-range axis reads as 0, which zpPadAxis reports as centred and the trigger
  // checks as released.
  if (!p.Pad || aAxis >= kPadAxisCount) return 0;
  // The cast relies on TzpPadAxis having the same order as SDL_GameControllerAxis.
  return SDL_GameControllerGetAxis(p.Pad, static_cast<SDL_GameControllerAxis>(aAxis));
}

bool VirtualPadReady() {
  TzPads& p = Pads();
  if (!p.Started) return false;
  if (p.Virtual) return true;
  // Six axes, the 15 SDL buttons and no hats; the device stays open until zpGamepadsStop, so later
  // calls reuse it, and before Start nothing is attached.
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, kPadAxisCount, kSdlButtonCount, 0);
  if (index < 0 || !(p.Virtual = SDL_JoystickOpen(index))) {
    LogAdd(u"The script's virtual gamepad cannot be made: " + FromUtf8(SDL_GetError()));
    return false;
  }
  // A trigger's joystick axis runs over the whole range: released is its lowest value.
  SDL_JoystickSetVirtualAxis(p.Virtual, paLeftTrigger, SDL_JOYSTICK_AXIS_MIN);
  SDL_JoystickSetVirtualAxis(p.Virtual, paRightTrigger, SDL_JOYSTICK_AXIS_MIN);
  return true;
}

}  // namespace

TzString zpPadButtonName(uint8_t aButton) { return aButton < kPadButtonCount ? kButtonNames[aButton] : u""; }

TzString zpPadButtonCaption(uint8_t aButton) { return aButton < kPadButtonCount ? kButtonCaptions[aButton] : u""; }

// Case-insensitive linear search; the first match wins and unknown names give kNoPadButton.
uint8_t zpPadButtonOfName(const TzString& aName) {
  for (int b = 0; b < kPadButtonCount; ++b)
    if (SameText(aName, kButtonNames[b])) return static_cast<uint8_t>(b);
  return kNoPadButton;
}

TzString zpPadAxisName(uint8_t aAxis) { return aAxis < kPadAxisCount ? kAxisNames[aAxis] : u""; }

uint8_t zpPadAxisOfName(const TzString& aName) {
  for (int a = 0; a < kPadAxisCount; ++a)
    if (SameText(aName, kAxisNames[a])) return static_cast<uint8_t>(a);
  return kNoPadAxis;
}

void zpGamepadsStart(bool aVirtualOnly) {
  TzPads& p = Pads();
  if (p.Started) return;
  // The window's focus is the input's business (the engine asks it); the pad must not go
  // silent on a desktop that gives no keyboard focus.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // On failure Started stays false, so every other function stays inert and a later call tries
  // again.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    LogAdd(u"Gamepads are not available: " + FromUtf8(SDL_GetError()));
    return;
  }
  p.Started = true;
  p.VirtualOnly = aVirtualOnly;
}

void zpGamepadsStop() {
  TzPads& p = Pads();
  if (!p.Started) return;
  if (p.Pad) SDL_GameControllerClose(p.Pad);
  if (p.Virtual) SDL_JoystickClose(p.Virtual);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  // Also clears Started, so Start can run again.
  p = TzPads{};
}

bool zpPadConnected() { return Pads().Pad != nullptr; }

bool zpIsPadButtonDown(uint8_t aButton) {
  const TzPads& p = Pads();
  if (!p.Pad) return false;
  // These buttons go to SDL unchanged, relying on TzpPadButton matching SDL_GameControllerButton
  // order up to DPadRight.
  if (aButton < kSdlButtonCount)
    return SDL_GameControllerGetButton(p.Pad, static_cast<SDL_GameControllerButton>(aButton)) != 0;
  // SDL reports a trigger from 0 to 32767; it counts as held above 32767 / 2 = 16383.
  if (aButton == pbLeftTrigger) return AxisValue(paLeftTrigger) > SDL_JOYSTICK_AXIS_MAX / 2;
  if (aButton == pbRightTrigger) return AxisValue(paRightTrigger) > SDL_JOYSTICK_AXIS_MAX / 2;
  return false;
}

float zpPadAxis(uint8_t aAxis) {
  // Dividing by the maximum maps 32767 to 1.0; the minimum, -32768, would give about -1.00003,
  // which the clamp cuts to -1.
  return std::clamp(static_cast<float>(AxisValue(aAxis)) / SDL_JOYSTICK_AXIS_MAX, -1.0f, 1.0f);
}

uint16_t zpPadUIKey(uint8_t aButton) {
  switch (aButton) {
    case pbDPadUp: return VK_UP;
    case pbDPadDown: return VK_DOWN;
    case pbDPadLeft: return VK_LEFT;
    case pbDPadRight: return VK_RIGHT;
    case pbA: return VK_RETURN;
    case pbB: return VK_ESCAPE;
    case pbStart: return VK_PAUSE;
    default: return 0;
  }
}

// Tries every button, so the key counts as held if any held button maps to it.
bool zpPadHoldsKey(uint16_t aVirtualKey) {
  if (!Pads().Pad) return false;
  for (int b = 0; b < kPadButtonCount; ++b)
    if (zpPadUIKey(static_cast<uint8_t>(b)) == aVirtualKey && zpIsPadButtonDown(static_cast<uint8_t>(b))) return true;
  return false;
}

void zpVirtualPadButton(uint8_t aButton, bool aDown) {
  if (!VirtualPadReady()) return;
  SDL_Joystick* pad = Pads().Virtual;
  // The trigger buttons have no SDL button and are set as a fully pressed or released trigger axis
  // instead.
  if (aButton < kSdlButtonCount)
    SDL_JoystickSetVirtualButton(pad, aButton, aDown ? SDL_PRESSED : SDL_RELEASED);
  else if (aButton == pbLeftTrigger || aButton == pbRightTrigger)
    zpVirtualPadAxis(aButton == pbLeftTrigger ? paLeftTrigger : paRightTrigger, aDown ? 1.0f : 0.0f);
}

void zpVirtualPadAxis(uint8_t aAxis, float aValue) {
  if (aAxis >= kPadAxisCount || !VirtualPadReady()) return;
  const bool trigger = aAxis == paLeftTrigger || aAxis == paRightTrigger;
  const float value = std::clamp(aValue, trigger ? 0.0f : -1.0f, 1.0f);
  // Triggers: 0..1 over the whole joystick range; sticks: -1..1 around the middle.
  const float raw = trigger ? SDL_JOYSTICK_AXIS_MIN + value * (SDL_JOYSTICK_AXIS_MAX - SDL_JOYSTICK_AXIS_MIN)
                            : value * SDL_JOYSTICK_AXIS_MAX;
  SDL_JoystickSetVirtualAxis(Pads().Virtual, aAxis, static_cast<Sint16>(std::lround(raw)));
}

void zpGamepadHandleEvent(const SDL_Event& aEvent) {
  // Events before Start or after Stop are dropped; the added event carries a device index, the
  // removed one an instance id.
  if (!Pads().Started) return;
  if (aEvent.type == SDL_JOYDEVICEADDED)
    DeviceAdded(aEvent.jdevice.which);
  else if (aEvent.type == SDL_JOYDEVICEREMOVED)
    DeviceRemoved(aEvent.jdevice.which);
}
