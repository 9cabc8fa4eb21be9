/*
 * Names the operating system from an os-release file and the kernel from uname; parsing is
 * separate from reading so tests can pass text directly.
 */
#include "zpOSInfo.h"

#include <sys/utsname.h>

#include <string>

#include "../Core/zStrings.h"
#include "zpKeyValueText.h"

namespace {

// A shell-style value: double or single quotes removed; inside double quotes a backslash
// takes the next character as it is.
std::string Unquote(std::string_view aValue) {
  if (aValue.size() < 2 || (aValue.front() != '"' && aValue.front() != '\'') || aValue.back() != aValue.front())
    return std::string(aValue);
  const char quote = aValue.front();
  const std::string_view inner = aValue.substr(1, aValue.size() - 2);
  std::string result;
  for (size_t i = 0; i < inner.size(); ++i) {
    // A backslash escapes only inside double quotes: "A\"B" gives A"B, 'A\B' keeps its backslash,
    // and a final backslash stays.
    if (quote == '"' && inner[i] == '\\' && i + 1 < inner.size()) ++i;
    result += inner[i];
  }
  return result;
}

}  // namespace

TzString zpParseOSRelease(std::string_view aText) {
  std::string name;
  zpForEachKeyValueLine(aText, '=', [&](std::string_view aKey, std::string_view aValue) {
    // A later PRETTY_NAME overwrites an earlier one; an empty value falls back to "Linux" like a
    // missing one.
    if (aKey == "PRETTY_NAME") name = Unquote(aValue);
  });
  return name.empty() ? TzString(u"Linux") : FromUtf8(name);
}

TzString zpOSName() {
  for (const char* path : {"/etc/os-release", "/usr/lib/os-release"})
    if (const auto text = zpReadSystemTextFile(path)) return zpParseOSRelease(*text);
  return u"Linux";
}

TzString zpKernelName() {
  utsname names{};
  // A failed uname gives an empty string, not "Linux".
  if (uname(&names) != 0) return {};
  return FromUtf8(std::string(names.sysname) + " " + names.release + " " + names.machine);
}
