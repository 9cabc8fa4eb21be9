// The logical processors of the machine, by name.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "../Core/zTypes.h"

// One name per "processor" block of the text of /proc/cpuinfo, in the file's order: the
// block's "model name" without surrounding blanks, empty when the block has none.
std::vector<TzString> zpParseCpuInfo(std::string_view aText);
// The machine's processors; nothing when /proc/cpuinfo cannot be read.
std::optional<std::vector<TzString>> zpProcessorNames();
