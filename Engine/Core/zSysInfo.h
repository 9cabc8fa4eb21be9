// The system information block of the log: program version and the OpenGL driver's strings.
#pragma once

#include <vector>

#include "zTypes.h"

struct TzDriverInfo {
  TzString Vendor, Renderer, Version, GLSLVersion;
};

// The strings of the current OpenGL context (empty without one).
TzDriverInfo ReadDriverInfo();
// The extension names of the current OpenGL context, in the driver's order.
std::vector<TzString> ReadGLExtensions();
// Logs the block: delimiter, "System Info...", one line per item, delimiter.
void LogSystemInfo();
