/*
 * Keeps the command-line arguments in one function-local vector and answers switch queries over
 * it, alongside thin wrappers for platform message boxes, file search and font loading.
 * SetCommandLine must run before IsParamPresent or ParamValue can see anything. Both queries skip
 * index 0 and the argument after "script" or "scene", so that value is never taken for a switch.
 */
#include "zSysUtils.h"

#include "zLangUtils.h"
#include "zStrings.h"
#include "Platform/zpFiles.h"
#include "Platform/zpFonts.h"
#include "Platform/zpSystem.h"

namespace {
std::vector<TzString>& Args() {
  static std::vector<TzString> args;
  return args;
}

// An argument less one leading "/" or "-"; nullopt for arguments that are no switch.
std::optional<std::u16string_view> SwitchOf(std::u16string_view aArg) {
  if (aArg.empty() || (aArg[0] != u'/' && aArg[0] != u'-')) return std::nullopt;
  return aArg.substr(1);
}

// Switches followed by a value, which is never read as a switch ("-script safe.txt").
bool TakesValue(std::u16string_view aArg) {
  const auto name = SwitchOf(aArg);
  return name && (SameText(*name, u"script") || SameText(*name, u"scene"));
}
}  // namespace

void SetCommandLine(int aArgc, const char* const* aArgv) {
  std::vector<TzString> args;
  // Null entries become empty strings, which the queries skip.
  for (int i = 0; i < aArgc; ++i) args.push_back(FromUtf8(aArgv[i] ? aArgv[i] : ""));
  SetCommandLine(args);
}

void SetCommandLine(const std::vector<TzString>& aArgs) { Args() = aArgs; }

bool IsParamPresent(const TzString& aName) {
  const auto& args = Args();
  for (size_t i = 1; i < args.size(); ++i) {
    std::u16string_view arg = args[i];
    if (arg.empty()) continue;
    const bool skipValue = TakesValue(arg);
    if (arg[0] == u'/' || arg[0] == u'-') arg.remove_prefix(1);
    // A prefix test on any argument, switch or not, so "-logfile" counts as present for "log".
    if (StartsText(aName, arg)) return true;
    if (skipValue) ++i;
  }
  return false;
}

std::optional<TzString> ParamValue(const TzString& aName) {
  const auto& args = Args();
  for (size_t i = 1; i < args.size(); ++i) {
    const auto name = SwitchOf(args[i]);
    if (name && SameText(*name, aName)) {
      // The value is the next argument whatever it starts with; a matching switch in last place
      // gives nullopt.
      if (i + 1 < args.size()) return args[i + 1];
      return std::nullopt;
    }
    if (TakesValue(args[i])) ++i;
  }
  return std::nullopt;
}

void ShowMessageBox(const TzString& aText, const TzString& aCaption) { zpShowMessageBox(aText, aCaption); }

std::vector<TzString> FindFiles(const TzString& aDir, const TzString& aMask) {
  return zpFindFiles(aDir, aMask, false);
}

bool InstallFont(const TzString& aFileName) {
  if (zpAddFontFile(aFileName)) return true;
  ShowMessageBox(ResStr(u"Font not Installed: ") + aFileName);
  return false;
}
