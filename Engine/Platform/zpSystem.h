// What a program takes from its system: message boxes, language, version, starting programs,
// the single-instance guard.
#pragma once

#include <functional>

#include "../Core/zTypes.h"

// Environment variable that turns message boxes into lines on stderr (tests, CI).
constexpr const char* kMessageBoxSinkEnv = "VORLAN_MESSAGEBOX";  // value "stderr"

// A modal message box with an OK button (no caption when aCaption is empty). With the sink
// selected, or with a handler installed, it does not block.
void zpShowMessageBox(const TzString& aText, const TzString& aCaption = TzString());
// The text as the box shows it: CR LF and lone CR become LF.
TzString zpMessageBoxText(const TzString& aText);
// Every message box goes to stderr and returns at once, as with the environment variable
// (scripted runs, which never wait for a person).
void zpSetMessageBoxSink(bool aOn);
// Test hook: every message box goes to aHandler instead; empty restores the default.
void zpSetMessageBoxHandler(std::function<void(const TzString& aText, const TzString& aCaption)> aHandler);

// English name of the user's language from LC_ALL, LC_MESSAGES, LANG ("Russian"); "English"
// when none is set or the code is unknown.
TzString zpUserLanguageName();
// The language name for a locale string such as "ru_RU.UTF-8" (exposed for tests).
TzString zpLanguageNameOfLocale(const std::string& aLocale);

// Program version "major.minor.release.build", compiled in.
TzString zpProgramVersion();

// Starts aProgram directly (no shell, no PATH search) with aArgs, does not wait.
bool zpStartProgram(const TzString& aProgram, const std::vector<TzString>& aArgs = {});
// Opens an http(s) address in the user's browser; other schemes are refused.
bool zpOpenWebAddress(const TzString& aUrl);

// Single-instance guard held until the process ends (the kernel releases it on a crash).
// Returns false when another live process of the same user holds aName. VORLAN_INSTANCE
// overrides the name.
bool zpAcquireSingleInstance(const std::string& aName);
// The guard's name for aName and a user id.
std::string zpInstanceName(const std::string& aName, unsigned aUserId);

// Shows or hides the system mouse cursor over the program's windows.
void zpShowSystemCursor(bool aShow);

// Local date and time in the user's short date and long time formats ("dd.mm.yyyy hh:mm:ss"
// under the C locale).
TzString zpNowDateTimeString();
// A modification time (seconds since the epoch) as a local date in the user's short date
// format ("dd.mm.yyyy" under the C locale).
TzString zpDateString(int64_t aUnixTime);
// The same with the long time after one space, as zpNowDateTimeString.
TzString zpDateTimeString(int64_t aUnixTime);
