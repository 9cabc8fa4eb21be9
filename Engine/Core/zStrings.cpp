/*
 * Converts text between the engine's UTF-16 strings and UTF-8 or Windows-1251 bytes, folds letter
 * case over fixed code ranges, and turns numbers into text and back with "." as separator
 * regardless of locale. EzError stores its message as UTF-8 through ToUtf8 and hands it back
 * through FromUtf8. All case-insensitive helpers reduce to UpCaseChar, so CompareText, SameText,
 * StartsText and TzCaseInsensitiveLess agree on one ordering. The parsers trim the text and reject
 * anything non-ASCII before handing it to std::from_chars.
 */
#include "zStrings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

EzError::EzError(const TzString& aMessage) : std::runtime_error(ToUtf8(aMessage)) {}

TzString EzError::Message() const { return FromUtf8(what()); }

std::string ToUtf8(std::u16string_view aText) {
  std::string out;
  out.reserve(aText.size());
  for (size_t i = 0; i < aText.size(); ++i) {
    uint32_t c = aText[i];
    // A high surrogate followed by a low one is combined into one code point: D83D DE00 gives
    // 0x1F600, written as four bytes. An unpaired surrogate becomes U+FFFD, so the output is
    // always well-formed UTF-8.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < aText.size() && aText[i + 1] >= 0xDC00 && aText[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (aText[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    // The value range picks the length: below 0x80 one byte, below 0x800 two, below 0x10000 three,
    // else four; the lead byte's high bits carry that length.
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

namespace {

// Decodes one UTF-8 sequence at aPos; returns false for a malformed one.
bool DecodeUtf8(std::string_view s, size_t& aPos, uint32_t& aCode) {
  const auto b0 = static_cast<uint8_t>(s[aPos]);
  int extra;
  uint32_t min;
  if (b0 < 0x80) {
    aCode = b0;
    ++aPos;
    return true;
  } else if ((b0 & 0xE0) == 0xC0) {
    extra = 1, aCode = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, aCode = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, aCode = b0 & 0x07, min = 0x10000;
  } else {
    return false;
  }
  for (int i = 1; i <= extra; ++i) {
    // A sequence cut short by the end of the text is malformed.
    if (aPos + i >= s.size()) return false;
    const auto b = static_cast<uint8_t>(s[aPos + i]);
    if ((b & 0xC0) != 0x80) return false;
    aCode = (aCode << 6) | (b & 0x3F);
  }
  // Rejects overlong forms (a value below the minimum for its length, such as C0 80 for NUL),
  // values above 0x10FFFF and encoded surrogates. aPos advances only on success.
  if (aCode < min || aCode > 0x10FFFF || (aCode >= 0xD800 && aCode <= 0xDFFF)) return false;
  aPos += extra + 1;
  return true;
}

// Windows-1251 upper half.
constexpr char16_t kCp1251[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

}  // namespace

void AppendUtf16(TzString& out, uint32_t c) {
  // Above 0xFFFF the value becomes a surrogate pair: 0x1F600 minus 0x10000 is 0xF600, split into
  // 0xD800+0x3D and 0xDC00+0x200.
  if (c >= 0x10000) {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  } else {
    out += static_cast<char16_t>(c);
  }
}

TzString FromUtf8(std::string_view aText) {
  TzString out;
  out.reserve(aText.size());
  size_t pos = 0;
  while (pos < aText.size()) {
    uint32_t c;
    if (DecodeUtf8(aText, pos, c)) {
      AppendUtf16(out, c);
    } else {
      // Each failed decode yields one U+FFFD and resumes at the next byte, so the truncated E2 82
      // gives two replacement characters.
      out += u'\uFFFD';
      ++pos;
    }
  }
  return out;
}

bool IsValidUtf8(std::string_view aText) {
  size_t pos = 0;
  uint32_t c;
  while (pos < aText.size())
    if (!DecodeUtf8(aText, pos, c)) return false;
  return true;
}

TzString FromCp1251(std::string_view aText) {
  TzString out;
  out.reserve(aText.size());
  for (char ch : aText) {
    const auto b = static_cast<uint8_t>(ch);
    // Bytes below 0x80 map to themselves and the upper half is looked up at b - 0x80, so each byte
    // yields exactly one code unit.
    out += b < 0x80 ? static_cast<char16_t>(b) : kCp1251[b - 0x80];
  }
  return out;
}

std::string ToCp1251(std::u16string_view aText) {
  std::string out;
  out.reserve(aText.size());
  for (char16_t c : aText) {
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    char mapped = '?';
    // Reverse lookup by linear search over the 128 entries; the first matching index i gives the
    // byte 0x80 + i, and characters found nowhere become '?'.
    for (int i = 0; i < 128; ++i)
      if (kCp1251[i] == c) {
        mapped = static_cast<char>(0x80 + i);
        break;
      }
    out += mapped;
  }
  return out;
}

char16_t UpCaseChar(char16_t c) {
  if (c >= u'a' && c <= u'z') return c - 32;
  if (c < 0x80) return c;
  // Latin-1 small letters 0xE0..0xFE lie 32 above their capitals; 0xF7 is excluded from the shift.
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
  // Cyrillic 0x0430..0x044F move down 32 to 0x0410..0x042F, and 0x0450..0x045F move down 80 to
  // 0x0400..0x040F, so 0x0451 gives 0x0401.
  if (c >= 0x0430 && c <= 0x044F) return c - 32;
  if (c >= 0x0450 && c <= 0x045F) return c - 80;
  if (c == 0x0491) return 0x0490;
  return c;
}

char16_t LowCaseChar(char16_t c) {
  if (c >= u'A' && c <= u'Z') return c + 32;
  if (c < 0x80) return c;
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
  if (c >= 0x0410 && c <= 0x042F) return c + 32;
  if (c >= 0x0400 && c <= 0x040F) return c + 80;
  // Mirrors UpCaseChar range for range, so the two functions invert each other on the characters
  // they cover.
  if (c == 0x0490) return 0x0491;
  return c;
}

TzString UpperCase(std::u16string_view aText) {
  TzString out(aText);
  for (auto& c : out) c = UpCaseChar(c);
  return out;
}

TzString LowerCase(std::u16string_view aText) {
  TzString out(aText);
  for (auto& c : out) c = LowCaseChar(c);
  return out;
}

// Orders by uppercased code units, then by length: "abc" against "ABD" gives -1, and "ab" sorts
// before "abc".
int CompareText(std::u16string_view a, std::u16string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const char16_t ca = UpCaseChar(a[i]);
    const char16_t cb = UpCaseChar(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool StartsText(std::u16string_view aPrefix, std::u16string_view aText) {
  return aText.size() >= aPrefix.size() && SameText(aText.substr(0, aPrefix.size()), aPrefix);
}

// Strips every code unit up to and including the space at both ends, so tabs, newlines and other
// control characters go too.
TzString Trim(std::u16string_view aText) {
  size_t b = 0, e = aText.size();
  while (b < e && aText[b] <= u' ') ++b;
  while (e > b && aText[e - 1] <= u' ') --e;
  return TzString(aText.substr(b, e - b));
}

// std::to_chars ignores the locale; 32 bytes hold the longest 64-bit value with its sign.
TzString IntToStr(int64_t aValue) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, aValue);
  return TzString(buf, r.ptr);
}

TzString UIntToStr(uint64_t aValue) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, aValue);
  return TzString(buf, r.ptr);
}

// Without a format argument, to_chars picks the shorter of fixed and exponent form, so 1e20 reads
// "1e+20".
TzString FloatToStr(double aValue) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, aValue);
  return TzString(buf, r.ptr);
}

TzString FormatFloat(std::u16string_view aFormat, double aValue) {
  // The picture: the first run of '0', '#' and '.'; the rest is literal text.
  const size_t begin = aFormat.find_first_of(u"0#.");
  if (begin == std::u16string_view::npos) return TzString(aFormat);
  size_t end = begin;
  while (end < aFormat.size() && (aFormat[end] == u'0' || aFormat[end] == u'#' || aFormat[end] == u'.')) ++end;
  const std::u16string_view picture = aFormat.substr(begin, end - begin);
  const size_t point = picture.find(u'.');
  const std::u16string_view whole = picture.substr(0, point);
  const std::u16string_view fraction = point == std::u16string_view::npos ? u"" : picture.substr(point + 1);
  // For "00.0##", minInt is 2, minDec 1 (the zeros right after the point) and maxDec 3.
  const size_t minInt = static_cast<size_t>(std::count(whole.begin(), whole.end(), u'0'));
  const size_t minDec = static_cast<size_t>(fraction.find_first_not_of(u'0') == std::u16string_view::npos
                                                ? fraction.size()
                                                : fraction.find_first_not_of(u'0'));
  const size_t maxDec = fraction.size();
  std::string number;
  if (std::isnan(aValue)) {
    number = "NAN";
  } else if (std::isinf(aValue)) {
    number = aValue < 0 ? "-INF" : "INF";
  } else {
    // The shortest exact digits, then rounded half away from zero on those decimal digits.
    char buf[512];
    // Fixed form without precision gives the shortest round-tripping digits, and rounding then
    // works on those digits as printed: 2.345 with "0.0#" rounds on the '5' to "2.35". The
    // 512-byte buffer fits the widest fixed-form double.
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(aValue), std::chars_format::fixed);
    std::string digits(buf, r.ptr);
    size_t dot = digits.find('.');
    if (dot == std::string::npos) {
      dot = digits.size();
      digits += '.';
    }
    std::string intPart = digits.substr(0, dot), decPart = digits.substr(dot + 1);
    if (decPart.size() > maxDec) {
      const bool up = decPart[maxDec] >= '5';
      decPart.resize(maxDec);
      std::string all = intPart + decPart;
      // Carries from the last kept digit leftwards; a carry out of the first digit prepends '1',
      // so 9.996 with "0.00" becomes "1000", split into "10" and "00".
      for (size_t i = all.size(); up && i > 0; --i) {
        if (all[i - 1] == '9') {
          all[i - 1] = '0';
          if (i == 1) all.insert(all.begin(), '1');
        } else {
          ++all[i - 1];
          break;
        }
      }
      intPart = all.substr(0, all.size() - maxDec);
      decPart = all.substr(all.size() - maxDec);
    }
    while (decPart.size() > minDec && decPart.back() == '0') decPart.pop_back();
    while (decPart.size() < minDec) decPart += '0';
    // Leading zeros are stripped, then padded back to minInt; with "#.##" the value 0.5 reads
    // ".5", and "0" appears only when both parts are empty.
    intPart.erase(0, std::min(intPart.find_first_not_of('0'), intPart.size()));
    while (intPart.size() < minInt) intPart.insert(intPart.begin(), '0');
    if (intPart.empty() && decPart.empty()) intPart = "0";
    // A value that rounds to zero prints without a minus sign: -0.001 with "0.00" gives "0.00".
    const bool zero = intPart.find_first_not_of('0') == std::string::npos &&
                      decPart.find_first_not_of('0') == std::string::npos;
    number = (aValue < 0 && !zero ? "-" : "") + intPart + (decPart.empty() ? "" : "." + decPart);
  }
  // Text around the picture is copied unchanged, so "0.00 kg" keeps " kg".
  return TzString(aFormat.substr(0, begin)) + FromUtf8(number) + TzString(aFormat.substr(end));
}

namespace {
// Narrowing to char is exact only below 0x80, so any other code unit fails the whole conversion
// instead of being truncated.
std::string AsciiOnly(std::u16string_view aText, bool& aOk) {
  std::string s;
  s.reserve(aText.size());
  aOk = true;
  for (char16_t c : aText) {
    if (c >= 0x80) {
      aOk = false;
      return {};
    }
    s += static_cast<char>(c);
  }
  return s;
}
}  // namespace

std::optional<int64_t> TryStrToInt(std::u16string_view aText) {
  bool ok;
  std::string s = AsciiOnly(Trim(aText), ok);
  if (!ok || s.empty()) return std::nullopt;
  const char* first = s.data();
  // A leading '+' is skipped because std::from_chars accepts only '-'. The whole string must be
  // consumed, so "12abc" and values beyond int64_t give nullopt.
  if (*first == '+') ++first;
  int64_t v = 0;
  auto r = std::from_chars(first, s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<double> TryStrToFloat(std::u16string_view aText) {
  bool ok;
  std::string s = AsciiOnly(Trim(aText), ok);
  if (!ok || s.empty()) return std::nullopt;
  const char* first = s.data();
  if (*first == '+') ++first;
  double v = 0;
  // The default general format accepts both fixed and exponent forms such as "1.5e3", always with
  // '.' as separator.
  auto r = std::from_chars(first, s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

int32_t StrToIntDef(std::u16string_view aText, int32_t aDefault) {
  auto v = TryStrToInt(aText);
  // Values outside int32_t give aDefault rather than wrapping.
  if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max()) return aDefault;
  return static_cast<int32_t>(*v);
}

double StrToFloatDef(std::u16string_view aText, double aDefault) {
  auto v = TryStrToFloat(aText);
  return v ? *v : aDefault;
}

int64_t ClampRound(double aValue, int64_t aMin, int64_t aMax, int64_t aNaNValue) {
  if (std::isnan(aValue)) return aNaNValue;
  // The bounds are compared as doubles before any conversion, because casting an out-of-range
  // double to int64_t is undefined. The int64_t maximum becomes 2^63 as a double, so anything at
  // or above it returns aMax.
  if (aValue <= static_cast<double>(aMin)) return aMin;
  if (aValue >= static_cast<double>(aMax)) return aMax;
  return static_cast<int64_t>(std::nearbyint(aValue));  // default rounding mode: halves to even
}

int32_t ClampRoundInt(double aValue, int32_t aNaNValue) {
  return static_cast<int32_t>(ClampRound(aValue, std::numeric_limits<int32_t>::min(),
                                         std::numeric_limits<int32_t>::max(), aNaNValue));
}

TzDelimitedParts SplitAtFirst(std::u16string_view aText, char16_t aDelimiter) {
  const size_t p = aText.find(aDelimiter);
  // "a=b=c" split at '=' gives "a" and "b=c"; without the delimiter the right part is empty.
  if (p == std::u16string_view::npos) return {TzString(aText), TzString()};
  return {TzString(aText.substr(0, p)), TzString(aText.substr(p + 1))};
}
