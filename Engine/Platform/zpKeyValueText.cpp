/*
 * Reads whole system text files in fixed blocks and splits text into key and value pairs at a
 * delimiter, trimming both sides; zpMemory feeds /proc/meminfo through both.
 */
#include "zpKeyValueText.h"

#include <fstream>

namespace {

constexpr size_t kMaxSystemTextFile = 16u << 20;

std::string_view TrimBlanks(std::string_view aText) {
  constexpr std::string_view kBlanks = " \t\r";
  const size_t first = aText.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return aText.substr(first, aText.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

std::optional<std::string> zpReadSystemTextFile(const char* aPath) {
  std::ifstream file(aPath, std::ios::binary);
  if (!file) return std::nullopt;
  std::string text;
  char buffer[4096];
  // The size check comes before each read, so the text can end up to 4095 bytes past 16 MiB; a
  // short final read still appends its bytes through gcount.
  while (text.size() < kMaxSystemTextFile && file.read(buffer, sizeof buffer).gcount() > 0)
    text.append(buffer, static_cast<size_t>(file.gcount()));
  // Reaching the end sets eof and fail, which are expected; only bad counts as a read error.
  if (file.bad()) return std::nullopt;
  return text;
}

void zpForEachKeyValueLine(std::string_view aText, char aDelimiter,
                           const std::function<void(std::string_view, std::string_view)>& aLine) {
  while (!aText.empty()) {
    const size_t end = aText.find('\n');
    const std::string_view line = aText.substr(0, end);
    // A last line without a newline is still handled, while a line without the delimiter is
    // skipped.
    aText = end == std::string_view::npos ? std::string_view() : aText.substr(end + 1);
    const size_t at = line.find(aDelimiter);
    if (at != std::string_view::npos) aLine(TrimBlanks(line.substr(0, at)), TrimBlanks(line.substr(at + 1)));
  }
}
