// System text files made of "key: value" or "KEY=value" lines (/proc, /etc).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The whole file, read to its end (files under /proc report no size); nothing when it cannot
// be opened. Reading stops at 16 MiB.
std::optional<std::string> zpReadSystemTextFile(const char* aPath);

// Calls aLine for every line that holds aDelimiter, with the text before and after its first
// occurrence, each without surrounding spaces, tabs and CR.
void zpForEachKeyValueLine(std::string_view aText, char aDelimiter,
                           const std::function<void(std::string_view aKey, std::string_view aValue)>& aLine);
