// Windows virtual-key codes for keyboard events, and the window-local asynchronous key state.
// The engine's key handling (bindings, text fields, menus) speaks these codes on every system.
#pragma once

#include <cstdint>
#include <functional>

#include "../Core/zTypes.h"

// The virtual-key codes engine code compares against.
constexpr uint16_t VK_BACK = 0x08;
constexpr uint16_t VK_TAB = 0x09;
constexpr uint16_t VK_CLEAR = 0x0C;
constexpr uint16_t VK_RETURN = 0x0D;
constexpr uint16_t VK_SHIFT = 0x10;
constexpr uint16_t VK_CONTROL = 0x11;
constexpr uint16_t VK_MENU = 0x12;
constexpr uint16_t VK_PAUSE = 0x13;
constexpr uint16_t VK_CAPITAL = 0x14;
constexpr uint16_t VK_ESCAPE = 0x1B;
constexpr uint16_t VK_SPACE = 0x20;
constexpr uint16_t VK_PRIOR = 0x21;
constexpr uint16_t VK_NEXT = 0x22;
constexpr uint16_t VK_END = 0x23;
constexpr uint16_t VK_HOME = 0x24;
constexpr uint16_t VK_LEFT = 0x25;
constexpr uint16_t VK_UP = 0x26;
constexpr uint16_t VK_RIGHT = 0x27;
constexpr uint16_t VK_DOWN = 0x28;
constexpr uint16_t VK_SNAPSHOT = 0x2C;
constexpr uint16_t VK_INSERT = 0x2D;
constexpr uint16_t VK_DELETE = 0x2E;
// '0'..'9' are 0x30..0x39, 'A'..'Z' are 0x41..0x5A.
constexpr uint16_t VK_LWIN = 0x5B;
constexpr uint16_t VK_RWIN = 0x5C;
constexpr uint16_t VK_APPS = 0x5D;
constexpr uint16_t VK_NUMPAD0 = 0x60;  // .. VK_NUMPAD9 = 0x69
constexpr uint16_t VK_MULTIPLY = 0x6A;
constexpr uint16_t VK_ADD = 0x6B;
constexpr uint16_t VK_SUBTRACT = 0x6D;
constexpr uint16_t VK_DECIMAL = 0x6E;
constexpr uint16_t VK_DIVIDE = 0x6F;
constexpr uint16_t VK_F1 = 0x70;  // .. VK_F24 = 0x87
constexpr uint16_t VK_NUMLOCK = 0x90;
constexpr uint16_t VK_SCROLL = 0x91;
constexpr uint16_t VK_VOLUME_MUTE = 0xAD;
constexpr uint16_t VK_VOLUME_DOWN = 0xAE;
constexpr uint16_t VK_VOLUME_UP = 0xAF;
constexpr uint16_t VK_MEDIA_NEXT_TRACK = 0xB0;
constexpr uint16_t VK_MEDIA_PREV_TRACK = 0xB1;
constexpr uint16_t VK_MEDIA_STOP = 0xB2;
constexpr uint16_t VK_MEDIA_PLAY_PAUSE = 0xB3;
constexpr uint16_t VK_OEM_1 = 0xBA;  // ;:
constexpr uint16_t VK_OEM_PLUS = 0xBB;
constexpr uint16_t VK_OEM_COMMA = 0xBC;
constexpr uint16_t VK_OEM_MINUS = 0xBD;
constexpr uint16_t VK_OEM_PERIOD = 0xBE;
constexpr uint16_t VK_OEM_2 = 0xBF;  // /?
constexpr uint16_t VK_OEM_3 = 0xC0;  // `~
constexpr uint16_t VK_OEM_4 = 0xDB;  // [{
constexpr uint16_t VK_OEM_5 = 0xDC;  // \|
constexpr uint16_t VK_OEM_6 = 0xDD;  // ]}
constexpr uint16_t VK_OEM_7 = 0xDE;  // '"
constexpr uint16_t VK_OEM_102 = 0xE2;  // the extra key of ISO keyboards

// Virtual-key code of a key event: aScanCode and aKeyCode are the system's physical and
// layout key values, aNumLock whether Num Lock is on. Letters follow the layout (so 'A' is
// the key that types "a"); keys without a Latin letter and all other keys go by position, as
// on a US keyboard. Left and right Shift, Ctrl and Alt give the generic codes; with Num Lock
// off the keypad gives the navigation codes. 0 for keys without a code.
uint16_t zpVirtualKeyOfKey(int aScanCode, int aKeyCode, bool aNumLock);

// The control character a Windows program receives with a key press (Backspace 8, Tab 9,
// Enter 13, Escape 27, Ctrl+letter 1..26, Ctrl+Backspace 127, Ctrl+Enter 10); 0 for none.
char16_t zpControlCharOfKey(uint16_t aVirtualKey, TzShiftState aShift);

// True while the key is held and one of the program's windows has the input focus. Left and
// right modifier keys both count for the generic code.
bool zpIsKeyDown(uint16_t aVirtualKey);
// Test hook: the key state comes from aSource instead; empty restores the real state.
void zpSetKeyStateSource(std::function<bool(uint16_t aVirtualKey)> aSource);

// Fed by the event pump: a key of physical position aScanCode went down or up with code
// aVirtualKey; all keys are released when the focus leaves the program's windows.
void zpKeyStateChanged(int aScanCode, uint16_t aVirtualKey, bool aDown);
void zpKeyStateReleaseAll();
void zpKeyStateSetFocus(bool aHasFocus);
