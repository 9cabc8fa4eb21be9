/*
 * Checks the string helpers of Core/zStrings.h, one area per test: UTF-8 and CP1251 conversion
 * both ways, case-insensitive comparison across ASCII and Cyrillic, number parsing and printing
 * that ignore the locale, clamped rounding, splitting at a character, and float formatting by a
 * picture. Each case compares a literal input with its exact expected output, so a change in any
 * helper's edge-case policy shows up as one failing expectation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Core/zStrings.h"

TEST(Strings, Utf8RoundTripKeepsCyrillicAndSurrogates) {
  const TzString text = u"Привет, мир! \U0001F600 ¶§";
  EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
  EXPECT_TRUE(IsValidUtf8(ToUtf8(text)));
  EXPECT_FALSE(IsValidUtf8("\xC3\x28"));
  EXPECT_FALSE(IsValidUtf8("\xE0\x80\x80"));  // overlong
  // A byte that cannot start a UTF-8 sequence decodes to U+FFFD in its place, and the letters
  // around it survive, so decoding bad input never fails outright.
  EXPECT_EQ(FromUtf8("a\xFF" "b"), u"a\uFFFDb");
}

TEST(Strings, Cp1251RoundTrip) {
  const TzString text = u"Ёжик в тумане ¶§";
  EXPECT_EQ(FromCp1251(ToCp1251(text)), text);
  EXPECT_EQ(ToCp1251(u"Я").size(), 1u);
  // CP1251 has one byte per character, so each Cyrillic letter becomes a single byte, checked here
  // by its exact value.
  EXPECT_EQ(static_cast<uint8_t>(ToCp1251(u"Я")[0]), 0xDF);
}

TEST(Strings, CaseInsensitiveCompareFoldsAsciiAndCyrillic) {
  EXPECT_TRUE(SameText(u"Sounds:Shoots\\NoAmmo.wav", u"sounds:shoots\\noammo.WAV"));
  EXPECT_TRUE(SameText(u"ПРИВЕТ ЁЖ", u"привет ёж"));
  EXPECT_LT(CompareText(u"A", u"b"), 0);
  EXPECT_LT(CompareText(u"b", u"C"), 0);
  // A string that is a prefix of a longer one sorts first, whatever the case of either.
  EXPECT_LT(CompareText(u"ab", u"ABC"), 0);
  EXPECT_TRUE(StartsText(u"safe", u"SAFEMODE"));
  EXPECT_FALSE(StartsText(u"safe", u"saf"));
}

TEST(Strings, NumbersUseDotWhateverTheLocale) {
  EXPECT_EQ(FloatToStr(0.5), u"0.5");
  EXPECT_EQ(StrToFloatDef(u" 2.25 ", 0), 2.25);
  // Only a dot separates decimals: a comma makes the whole text invalid, and the default comes
  // back.
  EXPECT_EQ(StrToFloatDef(u"2,25", -1), -1);
  EXPECT_EQ(StrToIntDef(u"+42", 0), 42);
  EXPECT_EQ(StrToIntDef(u"-7", 0), -7);
  EXPECT_EQ(StrToIntDef(u"12x", 5), 5);
  EXPECT_EQ(StrToIntDef(u"", 5), 5);
  // A number too large for the result comes back as the default, not as a wrapped value.
  EXPECT_EQ(StrToIntDef(u"99999999999", 5), 5);
}

TEST(Strings, ClampRoundIsNaNSafeAndRoundsHalvesToEven) {
  struct Case {
    double value;
    int64_t expected;
  } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {254.6, 255}, {300, 255}, {-3, 0}, {1e30, 255}, {-1e30, 0}};
  for (const auto& c : cases) EXPECT_EQ(ClampRound(c.value, 0, 255), c.expected) << c.value;
  // NaN has no nearest integer, so the optional fourth argument, 7 here, is returned instead.
  EXPECT_EQ(ClampRound(std::nan(""), 0, 255, 7), 7);
  EXPECT_EQ(ClampRoundInt(std::numeric_limits<double>::infinity()), INT32_MAX);
}

TEST(Strings, SplitAtFirst) {
  auto p = SplitAtFirst(u"Sounds:Shoots\\a:b.wav", u':');
  EXPECT_EQ(p.LeftPart, u"Sounds");
  EXPECT_EQ(p.RightPart, u"Shoots\\a:b.wav");
  p = SplitAtFirst(u"NoColon", u':');
  EXPECT_EQ(p.LeftPart, u"NoColon");
  EXPECT_EQ(p.RightPart, u"");
}

TEST(Strings, FormatFloatByPicture) {
  struct Case {
    const char16_t* Format;
    double Value;
    const char16_t* Expected;
  } cases[] = {
      {u"0.##", 1, u"1"},
      {u"0.##", 2.5, u"2.5"},
      {u"0.##", 0.125, u"0.13"},  // halves away from zero on the decimal digits
      {u"0.##", 9.996, u"10"},
      {u"0.##", -0.004, u"0"},
      {u"0.##", -1.5, u"-1.5"},
      {u"0.0#", 2, u"2.0"},
      {u"0.0#", 0.167f, u"0.17"},
      {u"0.0#", 0.5, u"0.5"},
      {u"0.00", 0, u"0.00"},
      {u"0.00 kg", 3.14159, u"3.14 kg"},
      {u"0.00", 12345.678, u"12345.68"},
      {u"0.##", 1e-7, u"0"},
  };
  // A '0' digit always prints and a '#' digit only when it is not zero: 9.996 rounds to 10.00 and
  // loses both optional zeros, and -0.004 rounds to zero and prints without its sign.
  for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.Format, c.Value), c.Expected) << ToUtf8(c.Format) << " " << c.Value;
  EXPECT_EQ(FormatFloat(u"0.##", std::nan("")), u"NAN");
  // Infinity and NaN print as words, and the picture's literal text after the number is still
  // appended.
  EXPECT_EQ(FormatFloat(u"0.00 kg", -std::numeric_limits<double>::infinity()), u"-INF kg");
}
