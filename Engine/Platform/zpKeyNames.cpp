#include "zpKeyNames.h"

#include <array>

#include "../Core/zStrings.h"

namespace {

// Windows virtual-key codes -> scan codes of the US layout (the mapping a layout gives without
// the extended-key bit, so the cursor block shares the keypad's codes).
constexpr std::array<uint8_t, 256> MakeScanCodes() {
  std::array<uint8_t, 256> t{};
  t[0x08] = 0x0E;  // Backspace
  t[0x09] = 0x0F;  // Tab
  t[0x0C] = 0x4C;  // Clear (keypad 5 without Num Lock)
  t[0x0D] = 0x1C;  // Enter
  t[0x10] = 0x2A;  // Shift
  t[0x11] = 0x1D;  // Ctrl
  t[0x12] = 0x38;  // Alt
  t[0x13] = 0x45;  // Pause
  t[0x14] = 0x3A;  // Caps Lock
  t[0x1B] = 0x01;  // Esc
  t[0x20] = 0x39;  // Space
  t[0x21] = 0x49;  // Page Up
  t[0x22] = 0x51;  // Page Down
  t[0x23] = 0x4F;  // End
  t[0x24] = 0x47;  // Home
  t[0x25] = 0x4B;  // Left
  t[0x26] = 0x48;  // Up
  t[0x27] = 0x4D;  // Right
  t[0x28] = 0x50;  // Down
  t[0x2C] = 0x54;  // Print Screen
  t[0x2D] = 0x52;  // Insert
  t[0x2E] = 0x53;  // Delete
  // Digits 0..9.
  const uint8_t digits[10] = {0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
  for (int i = 0; i < 10; ++i) t[0x30 + i] = digits[i];
  // Letters A..Z.
  const uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                               0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  for (int i = 0; i < 26; ++i) t[0x41 + i] = letters[i];
  t[0x5B] = 0x5B;  // Windows keys and the menu key (extended codes; nameless without the bit)
  t[0x5C] = 0x5C;
  t[0x5D] = 0x5D;
  t[0x5F] = 0x5F;  // Sleep
  // Keypad 0..9.
  const uint8_t keypad[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
  for (int i = 0; i < 10; ++i) t[0x60 + i] = keypad[i];
  t[0x6A] = 0x37;  // Num *
  t[0x6B] = 0x4E;  // Num +
  t[0x6D] = 0x4A;  // Num -
  t[0x6E] = 0x53;  // Num Del
  t[0x6F] = 0x35;  // Num / (the extended "/" key)
  // F1..F24.
  const uint8_t fkeys[24] = {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x57, 0x58,
                             0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x76};
  for (int i = 0; i < 24; ++i) t[0x70 + i] = fkeys[i];
  t[0x90] = 0x45;  // Num Lock
  t[0x91] = 0x46;  // Scroll Lock
  t[0xA0] = 0x2A;  // left / right Shift, Ctrl, Alt
  t[0xA1] = 0x36;
  t[0xA2] = 0x1D;
  t[0xA3] = 0x1D;
  t[0xA4] = 0x38;
  t[0xA5] = 0x38;
  t[0xBA] = 0x27;  // ;
  t[0xBB] = 0x0D;  // =
  t[0xBC] = 0x33;  // ,
  t[0xBD] = 0x0C;  // -
  t[0xBE] = 0x34;  // .
  t[0xBF] = 0x35;  // /
  t[0xC0] = 0x29;  // `
  t[0xDB] = 0x1A;  // [
  t[0xDC] = 0x2B;  // backslash
  t[0xDD] = 0x1B;  // ]
  t[0xDE] = 0x28;  // '
  t[0xE2] = 0x56;  // the extra key beside the left Shift on 102-key boards
  return t;
}

constexpr std::array<uint8_t, 256> kScanCodes = MakeScanCodes();

struct TzScanName {
  uint8_t ScanCode;
  const char16_t* Name;
};

// Keys that carry a name of their own; the others are named by the character they type.
constexpr TzScanName kNamedKeys[] = {
    {0x01, u"Esc"},     {0x0E, u"Backspace"},   {0x0F, u"Tab"},       {0x1C, u"Enter"},
    {0x1D, u"Ctrl"},    {0x2A, u"Shift"},       {0x36, u"Right Shift"}, {0x37, u"Num *"},
    {0x38, u"Alt"},     {0x39, u"Space"},       {0x3A, u"Caps Lock"}, {0x3B, u"F1"},
    {0x3C, u"F2"},      {0x3D, u"F3"},          {0x3E, u"F4"},        {0x3F, u"F5"},
    {0x40, u"F6"},      {0x41, u"F7"},          {0x42, u"F8"},        {0x43, u"F9"},
    {0x44, u"F10"},     {0x45, u"Pause"},       {0x46, u"Scroll Lock"}, {0x47, u"Num 7"},
    {0x48, u"Num 8"},   {0x49, u"Num 9"},       {0x4A, u"Num -"},     {0x4B, u"Num 4"},
    {0x4C, u"Num 5"},   {0x4D, u"Num 6"},       {0x4E, u"Num +"},     {0x4F, u"Num 1"},
    {0x50, u"Num 2"},   {0x51, u"Num 3"},       {0x52, u"Num 0"},     {0x53, u"Num Del"},
    {0x54, u"Sys Req"}, {0x57, u"F11"},         {0x58, u"F12"},       {0x64, u"F13"},
    {0x65, u"F14"},     {0x66, u"F15"},         {0x67, u"F16"},       {0x68, u"F17"},
    {0x69, u"F18"},     {0x6A, u"F19"},         {0x6B, u"F20"},       {0x6C, u"F21"},
    {0x6D, u"F22"},     {0x6E, u"F23"},         {0x76, u"F24"},
};

// Character keys of the US layout, from scan code 0x02 to 0x35, then the 102nd key.
constexpr char16_t kCharKeys[] = u"1234567890-=\0\0QWERTYUIOP[]\0\0ASDFGHJKL;'`\0\\ZXCVBNM,./";
constexpr uint8_t kFirstCharKey = 0x02;

}  // namespace

uint8_t zpVirtualKeyToScanCode(uint16_t aVirtualKey) { return aVirtualKey < 256 ? kScanCodes[aVirtualKey] : 0; }

TzString zpScanCodeName(uint8_t aScanCode) {
  for (const auto& k : kNamedKeys)
    if (k.ScanCode == aScanCode) return k.Name;
  if (aScanCode == 0x56) return u"\\";
  if (aScanCode >= kFirstCharKey && aScanCode - kFirstCharKey < static_cast<int>(std::size(kCharKeys)) - 1) {
    const char16_t c = kCharKeys[aScanCode - kFirstCharKey];
    if (c != 0) return TzString(1, c);
  }
  return {};
}

TzString zpKeyName(uint16_t aVirtualKey) { return zpScanCodeName(zpVirtualKeyToScanCode(aVirtualKey & 0xFF)); }

uint16_t zpKeyCodeOfName(const TzString& aName) {
  if (aName.empty()) return 0;
  for (uint16_t value = 8; value <= 597; ++value)
    if (SameText(zpKeyName(value), aName)) return value;
  return 0;
}
