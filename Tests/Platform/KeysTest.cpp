// Virtual-key codes of system keys, the control characters of key presses and the key state.
#include <SDL.h>
#include <gtest/gtest.h>

#include "Platform/zpKeys.h"

namespace {

// One case: the physical key, the layout's symbol, the Num Lock state, and the virtual key
// expected.
struct KeyCase {
  SDL_Scancode Scan;
  SDL_Keycode Sym;
  bool NumLock;
  uint16_t Expected;
};

}  // namespace

TEST(Keys, VirtualKeyOfKey) {
  const KeyCase cases[] = {
      {SDL_SCANCODE_A, SDLK_a, true, 'A'},
      {SDL_SCANCODE_Z, SDLK_z, false, 'Z'},
      {SDL_SCANCODE_Q, SDLK_a, true, 'A'},         // a layout with "a" where US has "q"
      {SDL_SCANCODE_F, 0x0430, true, 'F'},         // Cyrillic letter: by position
      {SDL_SCANCODE_UNKNOWN, SDLK_w, true, 'W'},   // a letter without a known position
      {SDL_SCANCODE_1, SDLK_1, true, '1'},
      {SDL_SCANCODE_1, SDLK_AMPERSAND, true, '1'}, // digits by position
      {SDL_SCANCODE_9, SDLK_9, true, '9'},
      {SDL_SCANCODE_0, SDLK_0, true, '0'},
      {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, true, VK_SHIFT},
      {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, true, VK_SHIFT},
      {SDL_SCANCODE_LCTRL, SDLK_LCTRL, true, VK_CONTROL},
      {SDL_SCANCODE_RCTRL, SDLK_RCTRL, true, VK_CONTROL},
      {SDL_SCANCODE_LALT, SDLK_LALT, true, VK_MENU},
      {SDL_SCANCODE_RALT, SDLK_RALT, true, VK_MENU},
      {SDL_SCANCODE_LEFT, SDLK_LEFT, true, 0x25},
      {SDL_SCANCODE_UP, SDLK_UP, true, 0x26},
      {SDL_SCANCODE_RIGHT, SDLK_RIGHT, true, 0x27},
      {SDL_SCANCODE_DOWN, SDLK_DOWN, true, 0x28},
      {SDL_SCANCODE_F1, SDLK_F1, true, 0x70},
      {SDL_SCANCODE_F12, SDLK_F12, true, 0x7B},
      {SDL_SCANCODE_F13, SDLK_F13, true, 0x7C},
      {SDL_SCANCODE_F24, SDLK_F24, true, 0x87},
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, true, 0x1B},
      {SDL_SCANCODE_SPACE, SDLK_SPACE, true, 0x20},
      {SDL_SCANCODE_RETURN, SDLK_RETURN, true, 0x0D},
      {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, true, 0x08},
      {SDL_SCANCODE_TAB, SDLK_TAB, true, 0x09},
      {SDL_SCANCODE_DELETE, SDLK_DELETE, true, 0x2E},
      {SDL_SCANCODE_INSERT, SDLK_INSERT, true, 0x2D},
      {SDL_SCANCODE_HOME, SDLK_HOME, true, 0x24},
      {SDL_SCANCODE_END, SDLK_END, true, 0x23},
      {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, true, 0x21},
      {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, true, 0x22},
      {SDL_SCANCODE_PAUSE, SDLK_PAUSE, true, 0x13},
      {SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, true, 0x14},
      {SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, true, 0x90},
      {SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, true, 0x91},
      {SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, true, 0x2C},
      {SDL_SCANCODE_KP_0, SDLK_KP_0, true, 0x60},
      {SDL_SCANCODE_KP_1, SDLK_KP_1, true, 0x61},
      {SDL_SCANCODE_KP_5, SDLK_KP_5, true, 0x65},
      {SDL_SCANCODE_KP_9, SDLK_KP_9, true, 0x69},
      {SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, true, 0x6A},
      {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, true, 0x6B},
      {SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, true, 0x6D},
      {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, true, 0x6E},
      {SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, true, 0x6F},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, true, 0x0D},
      // Num Lock off: the keypad navigates.
      {SDL_SCANCODE_KP_8, SDLK_KP_8, false, VK_UP},
      {SDL_SCANCODE_KP_2, SDLK_KP_2, false, VK_DOWN},
      {SDL_SCANCODE_KP_4, SDLK_KP_4, false, VK_LEFT},
      {SDL_SCANCODE_KP_6, SDLK_KP_6, false, VK_RIGHT},
      {SDL_SCANCODE_KP_7, SDLK_KP_7, false, VK_HOME},
      {SDL_SCANCODE_KP_1, SDLK_KP_1, false, VK_END},
      {SDL_SCANCODE_KP_9, SDLK_KP_9, false, VK_PRIOR},
      {SDL_SCANCODE_KP_3, SDLK_KP_3, false, VK_NEXT},
      {SDL_SCANCODE_KP_0, SDLK_KP_0, false, VK_INSERT},
      {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, false, VK_DELETE},
      {SDL_SCANCODE_KP_5, SDLK_KP_5, false, VK_CLEAR},
      {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, false, 0x6B},
      {SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, true, 0xBA},
      {SDL_SCANCODE_EQUALS, SDLK_EQUALS, true, 0xBB},
      {SDL_SCANCODE_COMMA, SDLK_COMMA, true, 0xBC},
      {SDL_SCANCODE_MINUS, SDLK_MINUS, true, 0xBD},
      {SDL_SCANCODE_PERIOD, SDLK_PERIOD, true, 0xBE},
      {SDL_SCANCODE_SLASH, SDLK_SLASH, true, 0xBF},
      {SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, true, 0xC0},
      {SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, true, 0xDB},
      {SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, true, 0xDC},
      {SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, true, 0xDD},
      {SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, true, 0xDE},
      {SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, true, 0xE2},
      {SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, true, 0x5D},
      {SDL_SCANCODE_LGUI, SDLK_LGUI, true, 0x5B},
      {SDL_SCANCODE_VOLUMEUP, SDLK_VOLUMEUP, true, 0xAF},
      {SDL_SCANCODE_KP_EQUALS, SDLK_KP_EQUALS, true, 0},
      {SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, true, 0},
      {static_cast<SDL_Scancode>(SDL_NUM_SCANCODES + 5), SDLK_UNKNOWN, true, 0},
  };
  // The cases pin these rules: a Latin letter symbol wins, so Q with an "a" symbol gives 'A',
  // while a non-Latin symbol falls back to the key position. Digits go by position, so 1 with "&"
  // gives '1'. Left and right modifiers merge. The keypad digits follow Num Lock, while keypad
  // plus and Enter ignore it. Unmapped or out-of-range scancodes give 0.
  for (const KeyCase& c : cases)
    EXPECT_EQ(zpVirtualKeyOfKey(c.Scan, c.Sym, c.NumLock), c.Expected)
        << SDL_GetScancodeName(c.Scan) << " sym " << c.Sym << " numlock " << c.NumLock;
}

// Each case gives a virtual key, the shift state, and the control character expected, where 0
// means none.
TEST(Keys, ControlCharactersOfKeyPresses) {
  const struct {
    uint16_t Key;
    TzShiftState Shift;
    char16_t Expected;
  } cases[] = {
      {VK_BACK, 0, 8},          {VK_BACK, ssCtrl, 127},  {VK_TAB, 0, 9},        {VK_TAB, ssShift, 9},
      {VK_RETURN, 0, 13},       {VK_RETURN, ssCtrl, 10}, {VK_ESCAPE, 0, 27},    {VK_ESCAPE, ssShift, 27},
      {'A', ssCtrl, 1},         {'Z', ssCtrl, 26},       {'M', ssCtrl | ssShift, 13},
      {'A', 0, 0},              {'A', ssShift, 0},       {'A', ssAlt, 0},
      {'A', ssCtrl | ssAlt, 0},  // AltGr
      {'5', ssCtrl, 0},         {VK_SPACE, 0, 0},        {VK_DELETE, 0, 0},     {VK_F1, ssCtrl, 0},
  };
  // Backspace gives 8 and 127 with Ctrl, Return gives 13 and 10 with Ctrl, and Tab and Escape
  // ignore Shift. Ctrl with a letter gives its alphabet position, so Ctrl+Shift+M is 13. Ctrl with
  // Alt, Ctrl with a digit, and non-text keys give 0.
  for (const auto& c : cases)
    EXPECT_EQ(zpControlCharOfKey(c.Key, c.Shift), c.Expected) << std::hex << c.Key << " shift " << int(c.Shift);
}

TEST(Keys, KeyStateCountsEachPhysicalKeyOnce) {
  // The key state is global and outlives each test, so it is reset and given focus before any
  // presses.
  zpKeyStateReleaseAll();
  zpKeyStateSetFocus(true);
  zpKeyStateChanged(SDL_SCANCODE_SPACE, VK_SPACE, true);
  // A repeated press of the same physical key is counted once, so a single release clears it.
  zpKeyStateChanged(SDL_SCANCODE_SPACE, VK_SPACE, true);  // auto-repeat
  EXPECT_TRUE(zpIsKeyDown(VK_SPACE));
  zpKeyStateChanged(SDL_SCANCODE_SPACE, VK_SPACE, false);
  EXPECT_FALSE(zpIsKeyDown(VK_SPACE));

  // The keypad 8 pressed as Up and released after Num Lock went on still releases Up.
  zpKeyStateChanged(SDL_SCANCODE_KP_8, VK_UP, true);
  zpKeyStateChanged(SDL_SCANCODE_UP, VK_UP, true);
  // The KP_8 release is reported with a different virtual key, yet it must release the Up it
  // pressed. Up stays down only because the arrow key is still held, and 0x68 was never pressed.
  zpKeyStateChanged(SDL_SCANCODE_KP_8, 0x68, false);
  EXPECT_TRUE(zpIsKeyDown(VK_UP));  // the arrow key is still held
  zpKeyStateChanged(SDL_SCANCODE_UP, VK_UP, false);
  EXPECT_FALSE(zpIsKeyDown(VK_UP));
  EXPECT_FALSE(zpIsKeyDown(0x68));

  zpKeyStateChanged(SDL_SCANCODE_W, 'W', true);
  // Losing focus releases every held key, and regaining focus does not bring them back.
  zpKeyStateSetFocus(false);
  EXPECT_FALSE(zpIsKeyDown('W'));
  zpKeyStateSetFocus(true);
  EXPECT_FALSE(zpIsKeyDown('W'));  // released with the focus
}

TEST(Keys, KeyStateSourceReplacesTheState) {
  zpKeyStateReleaseAll();
  zpKeyStateSetFocus(true);
  // While a source is set it alone answers key queries. Clearing it returns to the internal state,
  // in which J was never pressed.
  zpSetKeyStateSource([](uint16_t aKey) { return aKey == 'J'; });
  EXPECT_TRUE(zpIsKeyDown('J'));
  EXPECT_FALSE(zpIsKeyDown('K'));
  zpSetKeyStateSource(nullptr);
  EXPECT_FALSE(zpIsKeyDown('J'));
}
