// Text helpers: UTF-8/UTF-16 at the OS boundary, case folding, numbers with "." always.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "zTypes.h"

std::string ToUtf8(std::u16string_view aText);
// Invalid UTF-8 bytes become U+FFFD.
TzString FromUtf8(std::string_view aText);
// Strict check: true only for well-formed UTF-8.
bool IsValidUtf8(std::string_view aText);
// Appends one code point (at most 0x10FFFF), as a surrogate pair above 0xFFFF.
void AppendUtf16(TzString& out, uint32_t c);
// Windows-1251 bytes to UTF-16 and back (characters outside the code page become '?').
TzString FromCp1251(std::string_view aText);
std::string ToCp1251(std::u16string_view aText);

// Case folding for ASCII, Latin-1 letters and Cyrillic, as names of resources and settings need.
char16_t UpCaseChar(char16_t aChar);
char16_t LowCaseChar(char16_t aChar);
TzString UpperCase(std::u16string_view aText);
TzString LowerCase(std::u16string_view aText);
// <0, 0, >0 like strcmp, without regard to letter case.
int CompareText(std::u16string_view a, std::u16string_view b);
inline bool SameText(std::u16string_view a, std::u16string_view b) { return CompareText(a, b) == 0; }

// The one comparer of case-insensitive sorted containers.
struct TzCaseInsensitiveLess {
  using is_transparent = void;
  bool operator()(std::u16string_view a, std::u16string_view b) const { return CompareText(a, b) < 0; }
};

bool StartsText(std::u16string_view aPrefix, std::u16string_view aText);  // case-insensitive
TzString Trim(std::u16string_view aText);

TzString IntToStr(int64_t aValue);
TzString UIntToStr(uint64_t aValue);
// Shortest text that reads back as the same float, with "." as separator.
TzString FloatToStr(double aValue);
// A number by a picture such as "0.##", "0.0#" or "0.00 kg": the zeros before the point are
// the least integer digits, the zeros after it the decimals always shown, each "#" one more
// decimal shown when it is not a trailing zero; text around the picture is kept as it stands.
// Rounded to the shown decimals, "." always; NaN and the infinities read "NAN", "INF", "-INF".
TzString FormatFloat(std::u16string_view aFormat, double aValue);
std::optional<int64_t> TryStrToInt(std::u16string_view aText);
std::optional<double> TryStrToFloat(std::u16string_view aText);
int32_t StrToIntDef(std::u16string_view aText, int32_t aDefault);
double StrToFloatDef(std::u16string_view aText, double aDefault);

// The one NaN-safe float to integer conversion: NaN gives aNaNValue, the rest is rounded
// (halves to even) and clamped to [aMin, aMax].
int64_t ClampRound(double aValue, int64_t aMin, int64_t aMax, int64_t aNaNValue = 0);
int32_t ClampRoundInt(double aValue, int32_t aNaNValue = 0);

// Splits at the first occurrence of aDelimiter; without it all text is the left part.
TzDelimitedParts SplitAtFirst(std::u16string_view aText, char16_t aDelimiter);
