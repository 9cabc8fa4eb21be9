// Physical memory of the machine: total and available bytes.
#pragma once

#include <cstdint>
#include <string_view>

struct TzpMemoryStatus {
  uint64_t TotalBytes = 0;
  uint64_t AvailableBytes = 0;
  bool HasTotal = false;  // the text named a readable total
};

// Reads the text of /proc/meminfo ("MemTotal:  16384 kB"). Available memory is "MemAvailable",
// or "MemFree" on kernels that do not report it. A field with no number, or one too large for
// 64 bits, counts as 0.
TzpMemoryStatus zpParseMemInfo(std::string_view aText);
// The machine's memory: /proc/meminfo, or the sysinfo call when that cannot be read.
TzpMemoryStatus zpMemoryStatus();
