/*
 * Turns the body of a C++-style quoted text (UTF-8, without quotes) into a UTF-16 TzString, and
 * turns a TzString back into one escaped UTF-8 line. DecodeEscapes copies each stretch of plain
 * bytes in one piece, checking that stretch for valid UTF-8, and decodes escapes one at a time
 * between stretches. EscapedUtf8 escapes only CR, LF, tab, quote and backslash, so it inverts only
 * part of what DecodeEscapes accepts.
 */
#include "lbEscapes.h"

#include "Core/zStrings.h"

namespace {

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Valid only after IsHex. OR-ing with 0x20 lowers a letter: 'B' (0x42) becomes 'b', which gives
// 11.
int HexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

}  // namespace

bool DecodeEscapes(std::string_view aBody, TzString& aText, std::string& aError) {
  aText.clear();
  size_t runStart = 0;
  // Appends the plain bytes from runStart up to aEnd. It runs before each escape and once at the
  // end, so UTF-8 is checked only on the plain stretches; escape sequences are ASCII.
  const auto flushRun = [&](size_t aEnd) {
    const std::string_view run = aBody.substr(runStart, aEnd - runStart);
    if (!IsValidUtf8(run)) return false;
    aText += FromUtf8(run);
    return true;
  };
  for (size_t i = 0; i < aBody.size();) {
    if (aBody[i] != '\\') {
      ++i;
      continue;
    }
    if (!flushRun(i)) {
      aError = "malformed UTF-8";
      return false;
    }
    if (i + 1 >= aBody.size()) {
      aError = "a lone backslash at the end";
      return false;
    }
    const char c = aBody[i + 1];
    size_t next = i + 2;
    switch (c) {
      case 'r': aText += u'\r'; break;
      case 'n': aText += u'\n'; break;
      case 't': aText += u'\t'; break;
      case 'a': aText += u'\a'; break;
      case 'b': aText += u'\b'; break;
      case 'f': aText += u'\f'; break;
      case 'v': aText += u'\v'; break;
      case '"': case '\'': case '\\': case '?': aText += static_cast<char16_t>(c); break;
      case 'x': {
        uint32_t code = 0;
        while (next < aBody.size() && IsHex(aBody[next]) && code <= 0xFFFF) code = code * 16 + HexValue(aBody[next++]);
        if (next == i + 2 || code > 0xFFFF) {
          aError = "a bad \\x escape";
          return false;
        }
        aText += static_cast<char16_t>(code);
        break;
      }
      case 'u': case 'U': {
        const size_t digits = c == 'u' ? 4 : 8;
        uint32_t code = 0;
        for (size_t k = 0; k < digits; ++k, ++next) {
          if (next >= aBody.size() || !IsHex(aBody[next])) {
            aError = std::string("a bad \\") + c + " escape";
            return false;
          }
          code = code * 16 + HexValue(aBody[next]);
        }
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
          aError = std::string("a bad \\") + c + " escape";
          return false;
        }
        AppendUtf16(aText, code);
        break;
      }
      default:
        if (c >= '0' && c <= '7') {
          uint32_t code = 0;
          // The first digit is c itself, so reading restarts at i + 1. It takes up to three octal
          // digits: "\101" gives 65 ('A'), and "\777" gives 511. The digits 8 and 9 fall through
          // to the unknown-escape error.
          next = i + 1;
          for (int k = 0; k < 3 && next < aBody.size() && aBody[next] >= '0' && aBody[next] <= '7'; ++k)
            code = code * 8 + (aBody[next++] - '0');
          aText += static_cast<char16_t>(code);
          break;
        }
        aError = std::string("an unknown escape \\") + c;
        return false;
    }
    // Moving runStart past the escape keeps its bytes out of the next plain stretch.
    i = next;
    runStart = next;
  }
  if (!flushRun(aBody.size())) {
    aError = "malformed UTF-8";
    return false;
  }
  return true;
}

std::string EscapedUtf8(const TzString& aText) {
  TzString out;
  for (char16_t c : aText) {
    switch (c) {
      case u'\r': out += u"\\r"; break;
      case u'\n': out += u"\\n"; break;
      case u'\t': out += u"\\t"; break;
      case u'"': out += u"\\\""; break;
      case u'\\': out += u"\\\\"; break;
      // Any other character, including other control characters, passes through unchanged.
      default: out += c;
    }
  }
  return ToUtf8(out);
}
