// System helpers: command-line switches, message boxes, file search, font registration.
#pragma once

#include <optional>
#include <vector>

#include "zTypes.h"

// Remembers the program's arguments for IsParamPresent (argv[0] is the program).
void SetCommandLine(int aArgc, const char* const* aArgv);
void SetCommandLine(const std::vector<TzString>& aArgs);
// True when an argument, less one leading "/" or "-", begins with aName (letter case ignored):
// "-SAFEMODE" counts as "safe". Empty arguments are skipped.
// The values of the switches "script" and "scene" are skipped: "-script safe.txt" is no "safe".
bool IsParamPresent(const TzString& aName);
// The argument after the switch named exactly aName ("-scene TzsDemo" gives "TzsDemo"); nothing
// when the switch is absent or last.
std::optional<TzString> ParamValue(const TzString& aName);

void ShowMessageBox(const TzString& aText, const TzString& aCaption = TzString());

// Names (without folder) of the files and folders in aDir matching aMask ("*.ttf").
std::vector<TzString> FindFiles(const TzString& aDir, const TzString& aMask);

// Registers a font file for this process; on failure shows "Font not Installed: " + name.
bool InstallFont(const TzString& aFileName);
