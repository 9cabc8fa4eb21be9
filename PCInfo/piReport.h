// The system report as lines, built from the facts gathered elsewhere. The window, the
// clipboard and --print all show this one text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Core/zSysInfo.h"
#include "Core/zTypes.h"
#include "Platform/zpDisplay.h"

struct TpiFacts {
  TzDriverInfo Driver;
  std::vector<TzString> Extensions;
  uint64_t TotalMemoryBytes = 0;
  uint64_t AvailableMemoryBytes = 0;
  std::optional<std::vector<TzString>> Processors;  // nothing when they cannot be read
  TzString OperatingSystem;
  TzString Kernel;
  TzpDisplayMode Display;
  std::vector<TzpDisplayMode> DisplayModes;
};

// The OpenGL block, an empty line, the memory line, an empty line, the processor block (none
// when unreadable), then an empty line and the system block: available memory, OS, kernel,
// display, its modes, the extension count and names.
std::vector<TzString> ReportLines(const TpiFacts& aFacts);

// UTF-8, every line ended by CR LF.
std::string ReportText(const std::vector<TzString>& aLines);
TzString ReportTextUtf16(const std::vector<TzString>& aLines);
