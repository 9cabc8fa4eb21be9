// The operating system's name and the running kernel.
#pragma once

#include <string_view>

#include "../Core/zTypes.h"

// PRETTY_NAME of an os-release text, unquoted; "Linux" when it has none.
TzString zpParseOSRelease(std::string_view aText);
// From /etc/os-release, else /usr/lib/os-release.
TzString zpOSName();
// "sysname release machine" of the running kernel ("Linux 6.1.0-18-amd64 x86_64").
TzString zpKernelName();
