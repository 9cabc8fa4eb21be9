/*
 * Turns /proc/cpuinfo into one name per logical processor, with parsing apart from reading for
 * tests.
 */
#include "zpProcessors.h"

#include "../Core/zStrings.h"
#include "zpKeyValueText.h"

std::vector<TzString> zpParseCpuInfo(std::string_view aText) {
  std::vector<TzString> names;
  zpForEachKeyValueLine(aText, ':', [&](std::string_view aKey, std::string_view aValue) {
    // A "model name" before any "processor" line is dropped; a repeated one overwrites.
    if (aKey == "processor")
      names.emplace_back();
    else if (aKey == "model name" && !names.empty())
      names.back() = FromUtf8(aValue);
  });
  return names;
}

std::optional<std::vector<TzString>> zpProcessorNames() {
  const auto text = zpReadSystemTextFile("/proc/cpuinfo");
  if (!text) return std::nullopt;
  return zpParseCpuInfo(*text);
}
