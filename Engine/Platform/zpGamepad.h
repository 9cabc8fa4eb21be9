// Game controllers through the system's controller database: one pad at a time, its buttons and
// axes by fixed names, hot-plug and removal, the UI keys a pad holds, and the script's virtual pad.
#pragma once

#include <cstdint>

#include "../Core/zTypes.h"

union SDL_Event;

// The buttons of a standard pad (the two triggers count as buttons past half travel).
enum TzpPadButton : uint8_t {
  pbA,
  pbB,
  pbX,
  pbY,
  pbBack,
  pbGuide,
  pbStart,
  pbLeftStick,
  pbRightStick,
  pbLeftShoulder,
  pbRightShoulder,
  pbDPadUp,
  pbDPadDown,
  pbDPadLeft,
  pbDPadRight,
  pbLeftTrigger,
  pbRightTrigger,
};
constexpr int kPadButtonCount = pbRightTrigger + 1;
constexpr uint8_t kNoPadButton = 0xFF;

enum TzpPadAxis : uint8_t { paLeftX, paLeftY, paRightX, paRightY, paLeftTrigger, paRightTrigger };
constexpr int kPadAxisCount = paRightTrigger + 1;
constexpr uint8_t kNoPadAxis = 0xFF;

// "A", "DPadUp", "LeftTrigger"; empty for none.
TzString zpPadButtonName(uint8_t aButton);
// The short form a narrow field shows: "A", "LB", "RT", "L3", "D-Down"; empty for none.
TzString zpPadButtonCaption(uint8_t aButton);
// The button of a name (letter case ignored); kNoPadButton for none.
uint8_t zpPadButtonOfName(const TzString& aName);
// "LeftX", "RightTrigger"; empty for none.
TzString zpPadAxisName(uint8_t aAxis);
uint8_t zpPadAxisOfName(const TzString& aName);

// Starts listening for controllers (the first known one is used, the others are logged and
// ignored); aVirtualOnly takes only the script's virtual pad, so a scripted run is the same on
// every machine. Stop closes the pad and the controller system.
void zpGamepadsStart(bool aVirtualOnly);
void zpGamepadsStop();
// A pad is in use.
bool zpPadConnected();
// The button is held on the pad in use (false without one).
bool zpIsPadButtonDown(uint8_t aButton);
// An axis of the pad in use: sticks from -1 (left, up) to 1, triggers from 0 to 1; 0 without one.
float zpPadAxis(uint8_t aAxis);

// The key code a pad button's press and release carry to the scenes and the UI, beside the key
// it may stand for: kPadKeyBase + the button (above every keyboard code).
constexpr uint16_t kPadKeyBase = 0x0400;

// The key the pad's button means in menus and windows: the D-pad the arrows, A Enter, B Escape,
// Start Pause; 0 for the other buttons.
uint16_t zpPadUIKey(uint8_t aButton);
// Whether a button of the pad in use holds the key (for the key state of menus and pauses).
bool zpPadHoldsKey(uint16_t aVirtualKey);

// The script's virtual pad: plugged in at the first use, then pressed and moved like a real one
// (the change arrives with the next event pump).
void zpVirtualPadButton(uint8_t aButton, bool aDown);
void zpVirtualPadAxis(uint8_t aAxis, float aValue);

// The event pump hands controller events here.
void zpGamepadHandleEvent(const SDL_Event& aEvent);
