/*
 * Reports total and available physical memory, preferring the MemTotal, MemAvailable and MemFree
 * lines of /proc/meminfo, read and split by the key-value helpers. It falls back to sysinfo when
 * that file cannot be read or has no usable MemTotal.
 */
#include "zpMemory.h"

#include <sys/sysinfo.h>

#include <charconv>
#include <optional>

#include "zpKeyValueText.h"

namespace {

// "  16384 kB" -> bytes; nothing when there is no number or the bytes overflow 64 bits.
std::optional<uint64_t> KibibytesField(std::string_view aValue) {
  const size_t start = aValue.find_first_not_of(" \t");
  if (start == std::string_view::npos) return std::nullopt;
  uint64_t kib = 0;
  const char* first = aValue.data() + start;
  const char* last = aValue.data() + aValue.size();
  // from_chars stops at the first non-digit, so "  16384 kB" reads 16384 and yields 16384 * 1024 =
  // 16777216 bytes.
  const auto [end, error] = std::from_chars(first, last, kib);
  if (error != std::errc() || end == first) return std::nullopt;
  if (kib > UINT64_MAX / 1024) return std::nullopt;
  return kib * 1024;
}

}  // namespace

TzpMemoryStatus zpParseMemInfo(std::string_view aText) {
  TzpMemoryStatus status;
  std::optional<uint64_t> available, free;
  zpForEachKeyValueLine(aText, ':', [&](std::string_view aKey, std::string_view aValue) {
    if (aKey == "MemTotal") {
      const auto bytes = KibibytesField(aValue);
      status.TotalBytes = bytes.value_or(0);
      status.HasTotal = bytes.has_value();
    } else if (aKey == "MemAvailable") {
      // A present but unreadable MemAvailable becomes 0, which still takes precedence over MemFree
      // below; a repeated key keeps its last value.
      available = KibibytesField(aValue).value_or(0);
    } else if (aKey == "MemFree") {
      free = KibibytesField(aValue).value_or(0);
    }
  });
  // MemFree is used only when no MemAvailable line exists; with neither line, available is 0.
  status.AvailableBytes = available ? *available : free.value_or(0);
  return status;
}

TzpMemoryStatus zpMemoryStatus() {
  if (const auto text = zpReadSystemTextFile("/proc/meminfo")) {
    const TzpMemoryStatus status = zpParseMemInfo(*text);
    if (status.HasTotal) return status;
  }
  TzpMemoryStatus status;
  struct sysinfo info {};
  if (sysinfo(&info) != 0) return status;
  // A zero unit is taken as 1 so the sizes are not all zero.
  const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
  status.TotalBytes = static_cast<uint64_t>(info.totalram) * unit;
  // Here available means free plus buffer memory.
  status.AvailableBytes = (static_cast<uint64_t>(info.freeram) + info.bufferram) * unit;
  status.HasTotal = true;
  return status;
}
