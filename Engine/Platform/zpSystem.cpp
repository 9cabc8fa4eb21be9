/*
 * Gathers what the program takes from its system: message boxes, the user's language, the version,
 * starting other programs, the per-user single-instance guard, local date strings and the mouse
 * cursor. A message box's text first passes through zpMessageBoxText. It then goes to the
 * installed handler, else to stderr when the sink flag or environment variable asks, else to an
 * SDL box. zpStartProgram and zpOpenWebAddress both end in Spawn, which starts a program directly
 * and does not wait. The guard keeps its socket in static state for the whole process, and the
 * date functions share LocalDateTime.
 */
#include "zpSystem.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <langinfo.h>
#include <locale.h>
#include <string>

#include "../Core/zStrings.h"

// The process environment, handed to posix_spawn so started programs inherit it.
extern char** environ;

#ifndef VORLAN_VERSION
// Used when the build defines no version.
#define VORLAN_VERSION "0.0.0.0"
#endif

namespace {
// Set by the test hook; when non-empty it takes every message box ahead of the sink and SDL.
std::function<void(const TzString&, const TzString&)> gMessageBoxHandler;
bool gMessageBoxSink = false;
}

void zpSetMessageBoxHandler(std::function<void(const TzString&, const TzString&)> aHandler) {
  gMessageBoxHandler = std::move(aHandler);
}

TzString zpMessageBoxText(const TzString& aText) {
  TzString result;
  result.reserve(aText.size());
  // Example: "a\r\nb\rc" becomes "a\nb\nc": a CR before LF is dropped and a lone CR becomes LF.
  for (size_t i = 0; i < aText.size(); i++) {
    if (aText[i] != u'\r') {
      result += aText[i];
    } else if (i + 1 >= aText.size() || aText[i + 1] != u'\n') {
      result += u'\n';  // a lone CR breaks the line as it did on the original system
    }
  }
  return result;
}

void zpSetMessageBoxSink(bool aOn) { gMessageBoxSink = aOn; }

void zpShowMessageBox(const TzString& aText, const TzString& aCaption) {
  // The box breaks lines at LF only; texts keep the CR LF of the log and the language table.
  const TzString text = zpMessageBoxText(aText);
  if (gMessageBoxHandler) {
    gMessageBoxHandler(text, aCaption);
    return;
  }
  const char* sink = std::getenv(kMessageBoxSinkEnv);
  // The flag, or the variable set to exactly "stderr", selects the sink; an empty caption prints
  // no ": ".
  if (gMessageBoxSink || (sink && std::strcmp(sink, "stderr") == 0)) {
    std::fprintf(stderr, "[message box] %s%s%s\n", ToUtf8(aCaption).c_str(), aCaption.empty() ? "" : ": ",
                 ToUtf8(text).c_str());
    return;
  }
  // If SDL cannot show the box, the text still reaches stderr.
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, ToUtf8(aCaption).c_str(), ToUtf8(text).c_str(),
                               nullptr) != 0)
    std::fprintf(stderr, "%s\n", ToUtf8(text).c_str());
}

TzString zpLanguageNameOfLocale(const std::string& aLocale) {
  static const struct {
    const char* code;
    const char16_t* name;
  } kNames[] = {{"en", u"English"},   {"ru", u"Russian"},   {"uk", u"Ukrainian"}, {"be", u"Belarusian"},
                {"de", u"German"},    {"fr", u"French"},    {"es", u"Spanish"},   {"it", u"Italian"},
                {"pl", u"Polish"},    {"cs", u"Czech"},     {"pt", u"Portuguese"}, {"nl", u"Dutch"},
                {"sv", u"Swedish"},   {"fi", u"Finnish"},   {"da", u"Danish"},    {"nb", u"Norwegian"},
                {"no", u"Norwegian"}, {"hu", u"Hungarian"}, {"tr", u"Turkish"},   {"el", u"Greek"},
                {"bg", u"Bulgarian"}, {"sr", u"Serbian"},   {"ro", u"Romanian"},  {"kk", u"Kazakh"},
                {"ja", u"Japanese"},  {"zh", u"Chinese"},   {"ko", u"Korean"},    {"lt", u"Lithuanian"},
                {"lv", u"Latvian"},   {"et", u"Estonian"}};
  std::string code;
  // The code is the part before the first _, ., @ or -, lowercased: "ru_RU.UTF-8" gives "ru" and
  // "pt-BR" gives "pt". An empty or unlisted code gives English.
  for (char c : aLocale) {
    if (c == '_' || c == '.' || c == '@' || c == '-') break;
    code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  for (const auto& n : kNames)
    if (code == n.code) return n.name;
  return u"English";
}

TzString zpUserLanguageName() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    // The first non-empty variable decides, even with an unknown code; later ones are not
    // consulted.
    if (v && *v) {
      // The C and POSIX locales, with or without a codeset, carry no language and mean English.
      if (std::strcmp(v, "C") == 0 || std::strncmp(v, "C.", 2) == 0 || std::strcmp(v, "POSIX") == 0)
        return u"English";
      return zpLanguageNameOfLocale(v);
    }
  }
  return u"English";
}

TzString zpProgramVersion() { return FromUtf8(VORLAN_VERSION); }

namespace {
bool Spawn(const std::string& aPath, const std::vector<std::string>& aArgs) {
  std::vector<char*> argv;
  // argv[0] is the program's path. The pointers stay valid because aPath and aArgs outlive the
  // spawn call, and the list ends with the null pointer exec requires.
  argv.push_back(const_cast<char*>(aPath.c_str()));
  for (const auto& a : aArgs) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Flag 0 opens /dev/null read-only as the child's stdin, so the child does not share this
  // process's input.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", 0, 0);
  const int rc = posix_spawn(&pid, aPath.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Success means only that the child started; nothing waits for it.
  return rc == 0;
}
}  // namespace

bool zpStartProgram(const TzString& aProgram, const std::vector<TzString>& aArgs) {
  if (aProgram.empty() || aProgram[0] != u'/') return false;  // only full paths: no PATH search
  std::vector<std::string> args;
  for (const auto& a : aArgs) args.push_back(ToUtf8(a));
  return Spawn(ToUtf8(aProgram), args);
}

bool zpOpenWebAddress(const TzString& aUrl) {
  const std::string url = ToUtf8(aUrl);
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return false;
  // The first executable xdg-open is used; without one the address is not opened.
  for (const char* opener : {"/usr/bin/xdg-open", "/usr/local/bin/xdg-open"})
    if (access(opener, X_OK) == 0) return Spawn(opener, {url});
  return false;
}

std::string zpInstanceName(const std::string& aName, unsigned aUserId) {
  // User id 1000 and aName "game" give a name ending in "-1000-game".
  return "Vorlan-instance-" + std::to_string(aUserId) + "-" + aName;
}

bool zpAcquireSingleInstance(const std::string& aName) {
  const char* over = std::getenv("VORLAN_INSTANCE");
  // Per user, as a session-wide named object is: another user's game on the machine runs too.
  const std::string name = zpInstanceName(over && *over ? over : aName, static_cast<unsigned>(getuid()));
  // An abstract socket name: no file, and the kernel drops it when the process dies.
  static int fd = -1;
  static pid_t holder = 0;
  // A repeat call in the same process finds its own bound socket and succeeds without a new bind.
  if (fd >= 0 && holder == getpid()) return true;
  if (fd >= 0) {  // a forked child: the guard is its parent's, not its own
    close(fd);
    fd = -1;
  }
  // SOCK_CLOEXEC keeps the socket out of programs started through Spawn, so they cannot hold the
  // guard after this process exits.
  const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return true;  // no guard available: do not stop the player
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // sun_path[0] stays 0 from the value-initialisation, which marks the name abstract. The name
  // follows it, cut to fit: at most 106 bytes with Linux's 108-byte sun_path.
  const size_t len = std::min(name.size(), sizeof(addr.sun_path) - 2);
  std::memcpy(addr.sun_path + 1, name.data(), len);
  // The length counts the leading zero and the name but no terminator, since abstract names are
  // matched by length.
  if (bind(s, reinterpret_cast<sockaddr*>(&addr), static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + len)) !=
      0) {
    close(s);
    // bind fails when another live process already holds the name, so this instance is refused.
    return false;
  }
  // The socket stays open for the rest of the process; the holder pid lets a forked child see that
  // the guard is not its own.
  fd = s;
  holder = getpid();
  return true;
}

namespace {

// Formats aTime with the user's locale formats (LC_TIME from the environment): the short date
// and, when aWithTime, the long time after one space. The C locale has no national formats of
// its own, so it keeps "dd.mm.yyyy hh:mm:ss".
TzString LocalDateTime(std::time_t aTime, bool aWithTime) {
  std::tm tm{};
  localtime_r(&aTime, &tm);
  std::string format = aWithTime ? "%d.%m.%Y %H:%M:%S" : "%d.%m.%Y";
  // The empty name takes the categories from the environment. LC_CTYPE comes along with LC_TIME so
  // strftime_l encodes names in the user's codeset.
  locale_t user = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (user != static_cast<locale_t>(0)) {
    const std::string date = nl_langinfo_l(D_FMT, user);
    const std::string time = nl_langinfo_l(T_FMT, user);
    const bool plainC = date == "%m/%d/%y" && time == "%H:%M:%S";
    if (!plainC && !date.empty() && !time.empty()) format = aWithTime ? date + " " + time : date;
  }
  char buf[128];
  size_t n = 0;
  if (user != static_cast<locale_t>(0)) {
    // strftime_l returns 0 when the text does not fit 128 bytes, giving an empty string; the
    // locale is freed right after this last use.
    n = strftime_l(buf, sizeof buf, format.c_str(), &tm, user);
    freelocale(user);
  } else {
    // Without a user locale, the process's current locale formats the time.
    n = std::strftime(buf, sizeof buf, format.c_str(), &tm);
  }
  return FromUtf8(std::string(buf, n));
}

}  // namespace

TzString zpNowDateTimeString() { return LocalDateTime(std::time(nullptr), true); }

TzString zpDateString(int64_t aUnixTime) { return LocalDateTime(static_cast<std::time_t>(aUnixTime), false); }

TzString zpDateTimeString(int64_t aUnixTime) { return LocalDateTime(static_cast<std::time_t>(aUnixTime), true); }

void zpShowSystemCursor(bool aShow) { SDL_ShowCursor(aShow ? SDL_ENABLE : SDL_DISABLE); }
