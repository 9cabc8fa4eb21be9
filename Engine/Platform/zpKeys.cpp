/*
 * Converts SDL key events into Windows virtual-key codes and keeps the held-key state built from
 * them. zpVirtualKeyOfKey picks a code from the layout's letter or else from the physical scan
 * code. The event pump reports each press and release to zpKeyStateChanged, which records the code
 * per scan code and counts held keys per code, so zpIsKeyDown answers by code. Focus loss clears
 * the state, a test source can replace it, and pad buttons can hold their UI keys.
 */
#include "zpKeys.h"

#include <SDL.h>

#include <array>

#include "zpGamepad.h"

namespace {

// Keys whose code does not depend on the layout, by physical position.
uint16_t VirtualKeyOfScanCode(int aScanCode, bool aNumLock) {
  // Relies on SDL scan codes for A..Z, 1..9, F1..F12, F13..F24 and the keypad forming consecutive
  // runs.
  if (aScanCode >= SDL_SCANCODE_A && aScanCode <= SDL_SCANCODE_Z)
    return static_cast<uint16_t>('A' + (aScanCode - SDL_SCANCODE_A));
  // The number row is 1..9, 0 in scan-code order.
  if (aScanCode >= SDL_SCANCODE_1 && aScanCode <= SDL_SCANCODE_9)
    return static_cast<uint16_t>('1' + (aScanCode - SDL_SCANCODE_1));
  if (aScanCode >= SDL_SCANCODE_F1 && aScanCode <= SDL_SCANCODE_F12)
    return static_cast<uint16_t>(VK_F1 + (aScanCode - SDL_SCANCODE_F1));
  // F13 follows F12 as VK_F1 + 12 = 0x7C, so F24 ends at 0x87.
  if (aScanCode >= SDL_SCANCODE_F13 && aScanCode <= SDL_SCANCODE_F24)
    return static_cast<uint16_t>(VK_F1 + 12 + (aScanCode - SDL_SCANCODE_F13));
  // SDL orders the keypad KP_1..KP_9, KP_0, KP_PERIOD, so index 9 is keypad 0 and index 10 the
  // decimal key; KP_8 gives i = 7, so 0x68 with Num Lock on and VK_UP with it off.
  if (aScanCode >= SDL_SCANCODE_KP_1 && aScanCode <= SDL_SCANCODE_KP_PERIOD) {
    // With Num Lock off the keypad is a second set of navigation keys.
    static constexpr uint16_t kNumOn[] = {0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x60, VK_DECIMAL};
    static constexpr uint16_t kNumOff[] = {VK_END,   VK_DOWN, VK_NEXT,  VK_LEFT,   VK_CLEAR, VK_RIGHT,
                                           VK_HOME,  VK_UP,   VK_PRIOR, VK_INSERT, VK_DELETE};
    const int i = aScanCode - SDL_SCANCODE_KP_1;
    return aNumLock ? kNumOn[i] : kNumOff[i];
  }
  switch (aScanCode) {
    // Zero comes after 9 in SDL's order, so the number-row range above leaves it out.
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_RETURN: return VK_RETURN;
    case SDL_SCANCODE_RETURN2: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    case SDL_SCANCODE_NONUSHASH: return VK_OEM_5;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_APPLICATION: return VK_APPS;
    case SDL_SCANCODE_LGUI: return VK_LWIN;
    case SDL_SCANCODE_RGUI: return VK_RWIN;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return VK_CONTROL;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return VK_MENU;
    case SDL_SCANCODE_MUTE:
    case SDL_SCANCODE_AUDIOMUTE: return VK_VOLUME_MUTE;
    case SDL_SCANCODE_VOLUMEDOWN: return VK_VOLUME_DOWN;
    case SDL_SCANCODE_VOLUMEUP: return VK_VOLUME_UP;
    case SDL_SCANCODE_AUDIONEXT: return VK_MEDIA_NEXT_TRACK;
    case SDL_SCANCODE_AUDIOPREV: return VK_MEDIA_PREV_TRACK;
    case SDL_SCANCODE_AUDIOSTOP: return VK_MEDIA_STOP;
    case SDL_SCANCODE_AUDIOPLAY: return VK_MEDIA_PLAY_PAUSE;
    default: return 0;
  }
}

// HeldCount has a slot for every 16-bit code, so any code from an event indexes it directly.
struct TzKeyState {
  // Code each physical key went down with (0 = up), and how many held keys carry each code.
  std::array<uint16_t, SDL_NUM_SCANCODES> HeldAs{};
  std::array<uint8_t, 65536> HeldCount{};
  bool HasFocus = false;
  std::function<bool(uint16_t)> Source;
};

TzKeyState& KeyState() {
  static TzKeyState* state = new TzKeyState();  // never freed: read until the process ends
  return *state;
}

}  // namespace

// The letter test runs before the scan-code check, so a key typing a Latin letter gets that letter
// even with an unknown scan code.
uint16_t zpVirtualKeyOfKey(int aScanCode, int aKeyCode, bool aNumLock) {
  // Letters follow the layout when it types a Latin letter there.
  if (aKeyCode >= 'a' && aKeyCode <= 'z') return static_cast<uint16_t>('A' + (aKeyCode - 'a'));
  if (aScanCode <= SDL_SCANCODE_UNKNOWN || aScanCode >= SDL_NUM_SCANCODES) return 0;
  return VirtualKeyOfScanCode(aScanCode, aNumLock);
}

char16_t zpControlCharOfKey(uint16_t aVirtualKey, TzShiftState aShift) {
  const bool ctrl = (aShift & ssCtrl) != 0;
  const bool alt = (aShift & ssAlt) != 0;
  switch (aVirtualKey) {
    // Ctrl changes Backspace to 127, Tab to 0 (no character) and Enter to 10.
    case VK_BACK: return ctrl ? 127 : 8;
    case VK_TAB: return ctrl ? 0 : 9;
    case VK_RETURN: return ctrl ? 10 : 13;
    case VK_ESCAPE: return 27;
    default: break;
  }
  // Ctrl+Alt is AltGr on many layouts: that types characters, not control codes.
  if (ctrl && !alt && aVirtualKey >= 'A' && aVirtualKey <= 'Z') return static_cast<char16_t>(aVirtualKey - 'A' + 1);
  return 0;
}

bool zpIsKeyDown(uint16_t aVirtualKey) {
  TzKeyState& s = KeyState();
  // A pad's D-pad, A, B and Start hold the arrows, Enter, Escape and Pause (false without a pad).
  if ((s.Source || s.HasFocus) && zpPadHoldsKey(aVirtualKey)) return true;
  // With a source set, the recorded keyboard state is not consulted at all.
  if (s.Source) return s.Source(aVirtualKey);
  return s.HasFocus && s.HeldCount[aVirtualKey] > 0;
}

void zpSetKeyStateSource(std::function<bool(uint16_t)> aSource) { KeyState().Source = std::move(aSource); }

void zpKeyStateChanged(int aScanCode, uint16_t aVirtualKey, bool aDown) {
  if (aScanCode <= SDL_SCANCODE_UNKNOWN || aScanCode >= SDL_NUM_SCANCODES) return;
  TzKeyState& s = KeyState();
  // Left and right Shift both record VK_SHIFT, so holding both gives a count of 2 and releasing
  // one leaves VK_SHIFT down.
  uint16_t& held = s.HeldAs[aScanCode];
  if (held != 0) {  // repeats and releases end the earlier press of this key
    // The stored code is removed, not the event's, so a release still undoes its press even if Num
    // Lock changed in between.
    s.HeldCount[held]--;
    held = 0;
  }
  // An up event, or a key without a code, leaves this scan code marked up.
  if (aDown && aVirtualKey != 0) {
    held = aVirtualKey;
    s.HeldCount[aVirtualKey]++;
  }
}

void zpKeyStateReleaseAll() {
  TzKeyState& s = KeyState();
  s.HeldAs.fill(0);
  s.HeldCount.fill(0);
}

void zpKeyStateSetFocus(bool aHasFocus) {
  TzKeyState& s = KeyState();
  s.HasFocus = aHasFocus;
  // Clearing on focus loss keeps keys from staying recorded as held across the time another window
  // had the input.
  if (!aHasFocus) zpKeyStateReleaseAll();
}
