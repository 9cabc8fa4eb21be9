/*
 * Shared text and file helpers: one seeded random source, line-break encoding, and the path from
 * raw file bytes to UTF-16 text. LoadFileToString loads a file into memory, StreamToString takes
 * every remaining byte of a stream, and BytesToString picks UTF-16 by its byte order mark or else
 * decodes line by line as UTF-8 or Windows-1251.
 */
#include "zUtils.h"

#include <random>
#include <vector>

#include "zStreams.h"
#include "zStrings.h"
#include "Platform/zpFiles.h"
#include "Platform/zpSystem.h"
#include "Platform/zpTime.h"

namespace {

std::mt19937& RandomSource() {
  // Fixed start seed 0: until RandSeed or Randomize runs, every run draws the same numbers.
  static std::mt19937 source(0);
  return source;
}

}  // namespace

// Example: a draw of 2^31 with aRange 6 gives (2^31 * 6) >> 32 = 3; the result stays below aRange
// because every draw is below 2^32.
uint32_t Random(uint32_t aRange) {
  // The top of a 32-bit draw scaled to the range: the same sequence on every system.
  return static_cast<uint32_t>((static_cast<uint64_t>(RandomSource()()) * aRange) >> 32);
}

void RandSeed(uint32_t aSeed) { RandomSource().seed(aSeed); }

void Randomize() { RandSeed(zpTickCount()); }

const std::array<float, 256> ByteToFloat = [] {
  std::array<float, 256> table{};
  // Example: 255 gives 1.0 and 51 gives 0.2.
  for (int i = 0; i < 256; ++i) table[i] = static_cast<float>(i) / 255.0f;
  return table;
}();

TzString ReplaceChar(const TzString& aText, char16_t aFrom, char16_t aTo, bool aAll) {
  TzString out = aText;
  for (auto& c : out)
    if (c == aFrom) {
      c = aTo;
      // With aAll false only the first match is replaced.
      if (!aAll) break;
    }
  return out;
}

TzString EncodeLineBreaks(const TzString& aText) {
  return ReplaceChar(ReplaceChar(aText, u'\r', u'\u00B6', true), u'\n', u'\u00A7', true);
}

TzString DecodeLineBreaks(const TzString& aText) {
  return ReplaceChar(ReplaceChar(aText, u'\u00B6', u'\r', true), u'\u00A7', u'\n', true);
}

TzString GetFileVersionString() { return zpProgramVersion(); }

int64_t GetExeFileDate() { return zpFileModifiedTime(zpProgramFile()); }

TzString BytesToString(const uint8_t* aData, size_t aSize) {
  // Both byte orders are read: FF FE 41 00 and FE FF 00 41 each give "A".
  if (aSize >= 2 && ((aData[0] == 0xFF && aData[1] == 0xFE) || (aData[0] == 0xFE && aData[1] == 0xFF))) {
    const bool little = aData[0] == 0xFF;
    TzString out;
    out.reserve((aSize - 2) / 2);
    // The test i + 1 < aSize drops a trailing odd byte.
    for (size_t i = 2; i + 1 < aSize; i += 2)
      out += static_cast<char16_t>(little ? aData[i] | (aData[i + 1] << 8) : (aData[i] << 8) | aData[i + 1]);
    return out;
  }
  std::string_view bytes(reinterpret_cast<const char*>(aData), aSize);
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  // Each line on its own: one stray byte must not turn the other lines into the code page.
  TzString out;
  out.reserve(bytes.size());
  while (true) {
    const size_t end = bytes.find('\n');
    // The LF is not part of the checked line, but a CR stays in it and is decoded with it; empty
    // input gives one empty line and so the empty text.
    const std::string_view line = bytes.substr(0, end);
    out += IsValidUtf8(line) ? FromUtf8(line) : FromCp1251(line);
    if (end == std::string_view::npos) return out;
    out += u'\n';
    bytes.remove_prefix(end + 1);
  }
}

std::vector<TzString> SplitLines(const TzString& aText) {
  std::vector<TzString> lines;
  size_t start = 0;
  // Using <= means a text ending in LF gives a last empty line and the empty text gives one empty
  // line: "a\r\nb\n" gives "a", "b", "".
  while (start <= aText.size()) {
    size_t end = aText.find(u'\n', start);
    if (end == TzString::npos) end = aText.size();
    TzString line = aText.substr(start, end - start);
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

TzString StreamToString(TzStream& aStream) {
  // Only the bytes from the stream's current position to its end are read.
  std::vector<uint8_t> bytes(static_cast<size_t>(aStream.Remaining()));
  if (!bytes.empty()) aStream.ReadBuffer(bytes.data(), bytes.size());
  return BytesToString(bytes.data(), bytes.size());
}

TzString LoadFileToString(const TzString& aFileName) {
  TzMemoryStream file;
  if (!file.LoadFromFile(aFileName)) return TzString();
  return StreamToString(file);
}
