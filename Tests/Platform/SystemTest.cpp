// Files, names and programs as the engine takes them from the system.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>
#include <thread>

#include "Common/TempDir.h"
#include "Core/zStreams.h"
#include "Platform/zpFiles.h"
#include "Platform/zpSystem.h"
#include "Platform/zpTime.h"

// Only a single non-empty name component is plain. Empty, "." and "..", any forward or backward
// slash and an embedded NUL are refused. Non-ASCII letters and inner dots are allowed.
TEST(SystemFiles, PlainFileNamesStayInTheirFolder) {
  struct Case {
    TzString name;
    bool plain;
  } cases[] = {{u"English", true}, {u"Русский", true}, {u"a.b", true},  {u"", false},       {u".", false},
               {u"..", false},     {u"../x", false},   {u"a/b", false}, {u"a\\b", false},   {u"/etc", false},
               {TzString(u"a\0b", 3), false}};
  // The name is converted to UTF-8 so the failure message shows which case failed.
  for (const auto& c : cases) EXPECT_EQ(zpIsPlainFileName(c.name), c.plain) << ToUtf8(c.name);
}

// The lookup compares names without regard to case and returns the folder joined with the name as
// spelled on disk. When nothing matches, it returns the folder joined with the requested name
// unchanged.
TEST(SystemFiles, CaseInsensitiveLookupFindsTheFileOnDisk) {
  TempDir dir;
  // The temporary stream is flushed and closed at the end of the statement, so the file is on disk
  // before the lookups.
  std::ofstream(dir.Path() / "Sounds.sfs") << "x";
  EXPECT_EQ(zpResolveCaseInsensitive(dir.Dir(), u"sounds.SFS"), dir.Dir() + u"Sounds.sfs");
  EXPECT_EQ(zpResolveCaseInsensitive(dir.Dir(), u"Sounds.sfs"), dir.Dir() + u"Sounds.sfs");
  EXPECT_EQ(zpResolveCaseInsensitive(dir.Dir(), u"Missing.sfs"), dir.Dir() + u"Missing.sfs");
  // A name that would leave the folder is not searched for.
  EXPECT_EQ(zpResolveCaseInsensitive(dir.Dir(), u"../sounds.sfs"), dir.Dir() + u"../sounds.sfs");
}

// The second, shorter write must replace the whole file, giving "second" with no tail of the
// longer first version. A single entry in the folder shows that no temporary file was left behind.
TEST(SystemFiles, AtomicWriteReplacesTheWholeFileAndLeavesNoTemporary) {
  TempDir dir;
  const TzString file = dir.File("zSettings.ini");
  WriteFileAtomic(file, "first version, longer", 21);
  WriteFileAtomic(file, "second", 6);
  TzMemoryStream m;
  ASSERT_TRUE(m.LoadFromFile(file));
  EXPECT_EQ(std::string(m.Bytes().begin(), m.Bytes().end()), "second");
  // With false, folders are listed as well as files (as the mask test below shows), so a leftover
  // temporary of either kind would be counted.
  EXPECT_EQ(zpFindFiles(dir.Dir(), u"*", false).size(), 1u);
  // A parent folder that does not exist makes the write throw EzError instead of failing silently.
  EXPECT_THROW(WriteFileAtomic(dir.File("no/such/folder/f"), "x", 1), EzError);
}

namespace {

// Reads the whole file in binary mode; a file that cannot be opened gives an empty string.
std::string Slurp(const std::filesystem::path& aPath) {
  std::ifstream f(aPath, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Entries of aDir whose names hold ".tmp": what a rewrite may leave behind.
std::vector<std::string> Temporaries(const std::filesystem::path& aDir) {
  std::vector<std::string> found;
  for (const auto& e : std::filesystem::directory_iterator(aDir))
    if (e.path().filename().string().find(".tmp") != std::string::npos) found.push_back(e.path().filename().string());
  return found;
}

// Keeps the permission, setuid, setgid and sticky bits (07777) and drops the file-type bits, so
// the result compares directly with the modes given to chmod. A failed stat is recorded as a test
// failure.
mode_t ModeOf(const std::filesystem::path& aPath) {
  struct stat st {};
  EXPECT_EQ(stat(aPath.c_str(), &st), 0);
  return st.st_mode & 07777;
}

// Forks a child that exits at once and reaps it, returning the id of a process that is no longer
// running.
pid_t GonePid() {
  const pid_t child = fork();
  // _exit keeps the child from running the parent's exit handlers or flushing copies of its stdio
  // buffers.
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

}  // namespace

// The umask can only be read by setting it, so it is set to 0 and put straight back. A new file is
// expected to get 0666 with the mask's bits cleared; for example, mask 022 gives 0644.
TEST(SystemFiles, RewriteKeepsModeAndLinksAndRefusesReadOnlyFiles) {
  const mode_t mask = umask(0);
  umask(mask);
  struct Case {
    const char* name;
    int oldMode;  // -1: no old file
    bool viaLink;
    bool refused;
    mode_t newMode;
  };
  // An existing file keeps its mode. A file without write permission is refused, with "read-only"
  // in the message and its contents untouched. Going through a symlink rewrites the target and
  // leaves the link a link.
  const Case cases[] = {
      {"private file", 0600, false, false, 0600},
      {"group-readable file", 0640, false, false, 0640},
      {"read-only file", 0444, false, true, 0444},
      {"private file behind a link", 0600, true, false, 0600},
      {"read-only file behind a link", 0400, true, true, 0400},
      {"new file", -1, false, false, static_cast<mode_t>(0666 & ~mask)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // The real file sits in its own subfolder, so a link in the top folder points across folders
    // and both folders can be checked for leftovers.
    const auto real = dir.Path() / "real" / "zSettings.ini";
    std::filesystem::create_directories(real.parent_path());
    if (c.oldMode >= 0) {
      std::ofstream(real) << "old";
      ASSERT_EQ(chmod(real.c_str(), static_cast<mode_t>(c.oldMode)), 0);
    }
    auto path = real;
    if (c.viaLink) {
      path = dir.Path() / "zSettings.ini";
      // The link target is relative and resolves from the link's own folder.
      std::filesystem::create_symlink("real/zSettings.ini", path);
    }
    // If no exception is thrown, ADD_FAILURE marks the case as failed and the content check still
    // runs.
    if (c.refused) {
      try {
        WriteFileAtomic(FromUtf8(path.string()), "new", 3);
        ADD_FAILURE() << "rewritten";
      } catch (const EzError& e) {
        EXPECT_NE(std::string(e.what()).find("read-only"), std::string::npos) << e.what();
      }
      EXPECT_EQ(Slurp(real), "old");
    } else {
      WriteFileAtomic(FromUtf8(path.string()), "new", 3);
      EXPECT_EQ(Slurp(real), "new");
    }
    // The mode is checked in both branches, because a refused write must not change the
    // permissions either.
    EXPECT_EQ(ModeOf(real), c.newMode);
    if (c.viaLink) {
      EXPECT_TRUE(std::filesystem::is_symlink(path));
    }
    EXPECT_TRUE(Temporaries(real.parent_path()).empty());
    EXPECT_TRUE(Temporaries(dir.Path()).empty());
  }
}

// Covers two ways a rewrite can fail: the final rename meeting a non-empty folder, and the data
// write being cut short.
TEST(SystemFiles, FailedRewriteLeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  // The rename cannot replace a folder.
  std::filesystem::create_directories(dir.Path() / "folder" / "inside");
  // The target name is an existing folder with a subfolder inside, so the write must throw and
  // leave the folder as it was.
  EXPECT_THROW(WriteFileAtomic(dir.File("folder"), "x", 1), EzError);
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "folder" / "inside"));
  EXPECT_TRUE(Temporaries(dir.Path()).empty());

  // The disk fills up half way (a file size limit, in a child process).
  const auto file = dir.Path() / "save.dat";
  std::ofstream(file) << "old";
  // The file size limit is set in a child process so that the test process itself keeps writing
  // freely.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
    // process, so WriteFileAtomic gets the chance to report it.
    signal(SIGXFSZ, SIG_IGN);
    // A 4096-byte limit against 100000 bytes makes the write fail part way through.
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::string big(100000, 'n');
    try {
      WriteFileAtomic(FromUtf8(file.string()), big.data(), big.size());
    } catch (const EzError&) {
      // Exit code 1 means the failure was reported as an exception, 0 means the write claimed
      // success, and being killed by a signal fails the WIFEXITED check.
      _exit(1);
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "the failed write was not reported";
  EXPECT_EQ(Slurp(file), "old");
  EXPECT_TRUE(Temporaries(dir.Path()).empty());
}

TEST(SystemFiles, StaleTemporariesOfGoneProcessesAreRemoved) {
  TempDir dir;
  const std::string gone = std::to_string(GonePid());
  const std::string alive = std::to_string(getpid());
  const std::vector<std::string> stale = {"zSettings.ini.tmp" + gone + "_1", "Sounds.sfs.tmp" + gone + "_12"};
  const std::vector<std::string> kept = {"zSettings.ini.tmp" + alive + "_2",  // a writer at work
                                         "notes.tmp", "a.tmp" + gone, "b.tmpx_1", ".tmp" + gone + "_1", "c.tmp" + gone + "_"};
  for (const auto& n : stale) std::ofstream(dir.Path() / n) << "half";
  for (const auto& n : kept) std::ofstream(dir.Path() / n) << "keep";

  // Only the named file's temporaries when a name is given.
  EXPECT_EQ(zpRemoveStaleTemporaries(dir.Dir(), u"Sounds.sfs"), 1);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / stale[1]));
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / stale[0]));

  // Without a name, every stale temporary in the folder is considered, so the one left from the
  // first call is removed now and the count is 1.
  EXPECT_EQ(zpRemoveStaleTemporaries(dir.Dir()), 1);
  for (const auto& n : stale) EXPECT_FALSE(std::filesystem::exists(dir.Path() / n)) << n;
  for (const auto& n : kept) EXPECT_TRUE(std::filesystem::exists(dir.Path() / n)) << n;
}

// The mask matches without regard to case, and by default folders are left out even when their
// names match.
TEST(SystemFiles, FindFilesMatchesMasksWithoutRegardToCase) {
  TempDir dir;
  for (const char* n : {"a.ttf", "B.TTF", "c.txt"}) std::ofstream(dir.Path() / n) << "x";
  std::filesystem::create_directory(dir.Path() / "folder.ttf");
  // The expected order puts "B.TTF" before "a.ttf", as a plain comparison of code units does.
  EXPECT_EQ(zpFindFiles(dir.Dir(), u"*.ttf"), (std::vector<TzString>{u"B.TTF", u"a.ttf"}));
  EXPECT_EQ(zpFindFiles(dir.Dir(), u"*.ttf", false).size(), 3u);
  // A folder that does not exist gives an empty list instead of an error.
  EXPECT_TRUE(zpFindFiles(dir.Dir() + u"missing/", u"*").empty());
}

// The language comes from the part before "_", so ".UTF-8" and "@x" suffixes do not matter. An
// unknown or empty locale falls back to English.
TEST(SystemLanguage, LocaleNamesMapToEnglishLanguageNames) {
  struct Case {
    const char* locale;
    const char16_t* name;
  } cases[] = {{"ru_RU.UTF-8", u"Russian"}, {"en_US.UTF-8", u"English"}, {"de_DE", u"German"},
               {"uk_UA.UTF-8@x", u"Ukrainian"}, {"xx_YY", u"English"}, {"", u"English"}};
  for (const auto& c : cases) EXPECT_EQ(zpLanguageNameOfLocale(c.locale), c.name) << c.locale;

  // An empty LC_ALL counts as unset, so LC_MESSAGES wins over LANG. LC_ALL set to "C" forces
  // English, and with none of the three set the result is English. These variables change the
  // whole test process and are removed at the end.
  setenv("LC_ALL", "", 1);
  setenv("LC_MESSAGES", "ru_RU.UTF-8", 1);
  setenv("LANG", "de_DE.UTF-8", 1);
  EXPECT_EQ(zpUserLanguageName(), u"Russian") << "LC_MESSAGES comes before LANG";
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(zpUserLanguageName(), u"English");
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  unsetenv("LANG");
  EXPECT_EQ(zpUserLanguageName(), u"English");
}

// The script writes its first argument to the marker file. The argument is full of shell syntax
// and must arrive as literal text.
TEST(SystemPrograms, StartsOnlyFullPathsDirectlyAndOpensOnlyWebAddresses) {
  TempDir dir;
  const std::string marker = (dir.Path() / "ran").string();
  const std::string script = (dir.Path() / "updater").string();
  {
    std::ofstream f(script);
    f << "#!/bin/sh\necho \"$1\" > '" << marker << "'\n";
  }
  chmod(script.c_str(), 0755);
  // Arguments reach the program as they are: no shell interprets them.
  ASSERT_TRUE(zpStartProgram(FromUtf8(script), {u"; rm -rf x $(id)"}));
  // The program is started without waiting, so the test polls for the marker for up to 200 × 10
  // ms, which is two seconds.
  for (int i = 0; i < 200 && !std::filesystem::exists(marker); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Reaps any finished child without blocking, so the started program is not left as a zombie.
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
  std::ifstream in(marker);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "; rm -rf x $(id)");

  // Only absolute paths are started, so a bare name and a relative path are both refused. Web
  // addresses with file: or javascript: schemes, or text that starts with "-", are refused too.
  EXPECT_FALSE(zpStartProgram(u"updater")) << "no PATH search";
  EXPECT_FALSE(zpStartProgram(u"./updater"));
  EXPECT_FALSE(zpOpenWebAddress(u"file:///etc/passwd"));
  EXPECT_FALSE(zpOpenWebAddress(u"javascript:alert(1)"));
  EXPECT_FALSE(zpOpenWebAddress(u"-help"));
}

// The child takes the name and reports through the pipe, then blocks in pause. While it is alive,
// the parent cannot take the name. Once the child is killed and reaped, the name must be free
// without any cleanup by the child.
TEST(SystemInstance, AHeldNameIsRefusedAndFreedWhenItsHolderDies) {
  const std::string name = "test-" + std::to_string(getpid());
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    // The write result is discarded through (void)! so that warnings about unused results stay
    // quiet.
    const char ok = zpAcquireSingleInstance(name) ? 'y' : 'n';
    (void)!write(ready[1], &ok, 1);
    pause();  // holds the name until killed
    _exit(0);
  }
  char ok = 0;
  // The read blocks until the child has made its attempt, so the parent never tries to take the
  // name first.
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  EXPECT_FALSE(zpAcquireSingleInstance(name)) << "a live holder keeps the name";
  kill(holder, SIGKILL);  // a crash: nothing is cleaned up by the holder
  waitpid(holder, nullptr, 0);
  EXPECT_TRUE(zpAcquireSingleInstance(name)) << "the kernel freed the name with its holder";
  close(ready[0]);
  close(ready[1]);
}

namespace {
// Runs aBody in a child process and returns the byte it reports.
char InChild(const std::function<char()>& aBody) {
  // The answer travels through a pipe because the child's memory is separate from the parent's. If
  // the pipe cannot be made or the child writes nothing, 0 is returned.
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return 0;
  const pid_t child = fork();
  if (child == 0) {
    const char answer = aBody();
    (void)!write(pipeFds[1], &answer, 1);
    _exit(0);
  }
  char answer = 0;
  if (read(pipeFds[0], &answer, 1) != 1) answer = 0;
  waitpid(child, nullptr, 0);
  close(pipeFds[0]);
  close(pipeFds[1]);
  return answer;
}
}  // namespace

// The instance name depends on the user id: different ids give different names and the same id
// gives the same name. The process check needs root, because it switches a child to another user
// id.
TEST(SystemInstance, TheGuardIsPerUser) {
  EXPECT_NE(zpInstanceName("Vorlan", 1000), zpInstanceName("Vorlan", 1001));
  EXPECT_EQ(zpInstanceName("Vorlan", 1000), zpInstanceName("Vorlan", 1000));
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a second process under another user id";

  const std::string name = "per-user-" + std::to_string(getpid());
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    const char ok = zpAcquireSingleInstance(name) ? 'y' : 'n';
    (void)!write(ready[1], &ok, 1);
    pause();
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  const char otherUser = InChild([&] {
    // The group is changed before the user id, because once the user id is dropped the process may
    // no longer change its group. A failed switch reports 'e'.
    if (setgid(65534) != 0 || setuid(65534) != 0) return 'e';
    return zpAcquireSingleInstance(name) ? 'y' : 'n';
  });
  // A second process of the same user must be refused while the holder lives.
  const char sameUser = InChild([&] { return zpAcquireSingleInstance(name) ? 'y' : 'n'; });
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  EXPECT_EQ(otherUser, 'y') << "another user's game runs beside ours";
  EXPECT_EQ(sameUser, 'n') << "the same user's second game leaves";
}

// CR LF, a lone CR and a lone LF each become one LF. For example, "\r\r\n\r" is read as \r, then
// \r\n, then \r, which gives three LFs.
TEST(SystemMessageBox, LineBreaksReachTheBoxAsLineFeeds) {
  struct Case {
    TzString text, shown;
  } cases[] = {
      {u"Unknown file format!\r.xyz", u"Unknown file format!\n.xyz"},
      {u"a\r\nb\nc\rd", u"a\nb\nc\nd"},
      {u"\r\r\n\r", u"\n\n\n"},
      {u"plain", u"plain"},
  };
  for (const Case& c : cases) {
    TzString recorded;
    // The handler captures recorded by reference, so it is cleared after each show and never
    // outlives the loop variable.
    zpSetMessageBoxHandler([&](const TzString& aText, const TzString&) { recorded = aText; });
    zpShowMessageBox(c.text);
    zpSetMessageBoxHandler({});
    // Both texts are compared as UTF-8 so that a failure prints readable strings.
    EXPECT_EQ(ToUtf8(recorded), ToUtf8(c.shown));
  }
}

namespace {
// Sets an environment variable for the test's scope.
class ScopedEnv {
 public:
  // Remembers the variable's previous value, if there was one, before overwriting it. The
  // destructor puts that value back, or unsets the variable if it was not set before.
  ScopedEnv(const char* aName, const std::string& aValue) : fName(aName) {
    if (const char* old = std::getenv(aName)) fOld = old;
    setenv(aName, aValue.c_str(), 1);
  }
  ~ScopedEnv() {
    if (fOld) setenv(fName, fOld->c_str(), 1);
    else unsetenv(fName);
  }

 private:
  // Holds the caller's pointer, not a copy, so the name must outlive this object; string literals
  // do.
  const char* fName;
  // Empty when the variable was unset before, which tells the destructor to unset it again.
  std::optional<std::string> fOld;
};
}  // namespace

// The log's date and time follow the user's locale; the C locale keeps dd.mm.yyyy hh:mm:ss.
TEST(SystemDates, DateAndTimeInTheUsersLocaleFormats) {
  // LOCPATH points the C library at the private folder where the locales are compiled. The "C"
  // case needs no compiling and keeps the dd.mm.yyyy form.
  TempDir dir;
  struct Case {
    const char* locale;
    const char* pattern;
    bool compiled;
  } cases[] = {
      {"C", R"(^\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d$)", false},
      {"de_DE.UTF-8", R"(^\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d$)", true},
      {"en_US.UTF-8", R"(^\d\d/\d\d/\d{4} \d\d:\d\d:\d\d [AP]M$)", true},
  };
  // Set once for all cases and restored when the test ends.
  ScopedEnv locpath("LOCPATH", dir.Path().string());
  for (const Case& c : cases) {
    if (c.compiled) {
      // Built into a private folder from the system's locale sources, so the test does not
      // depend on which locales the machine has generated.
      const std::string name = c.locale;
      // A system program: the sanitizer build's preloaded runtime is for ours, and under it
      // localedef fails, which would skip these cases.
      const std::string command = "env -u LD_PRELOAD localedef -i " + name.substr(0, name.find('.')) + " -f UTF-8 '" +
                                  (dir.Path() / name).string() + "' >/dev/null 2>&1";
      // localedef gets the name before the dot (for example "de_DE"), and its output folder takes
      // the full name, so LC_ALL can find it under LOCPATH. If the build fails, the case is
      // skipped with a printed note instead of failing.
      if (std::system(command.c_str()) != 0) {
        std::printf("skipped %s: its locale sources are not installed\n", c.locale);
        continue;
      }
    }
    // Set for this case only and restored at the end of each iteration.
    ScopedEnv all("LC_ALL", c.locale);
    const std::string now = ToUtf8(zpNowDateTimeString());
    EXPECT_TRUE(std::regex_match(now, std::regex(c.pattern))) << c.locale << ": " << now;
  }
}

// The backpack's clock: hours and minutes of the local time zone, zero-padded.
TEST(SystemDates, TimeOfDayIsHoursAndMinutesInTheLocalZone) {
  const int64_t noonUtc = 1767268800;  // 1 January 2026, 12:00:00 UTC
  struct Case {
    const char* zone;
    int64_t time;
    const char* shown;
  } cases[] = {
      {"UTC", noonUtc, "12:00"},
      {"UTC", noonUtc + 59, "12:00"},
      {"UTC", noonUtc + 3599, "12:59"},
      {"UTC", noonUtc - 12 * 3600 + 5 * 60, "00:05"},
      {"UTC+3", noonUtc, "09:00"},  // POSIX zones count westwards
      {"UTC-5:30", noonUtc + 45 * 60, "18:15"},
  };
  // Each case sets TZ and calls tzset so the new zone is read. In POSIX zones, "UTC+3" is three
  // hours behind UTC, so noon shows 09:00. "UTC-5:30" is ahead, so 12:45 becomes 18:15. Seconds
  // are dropped, so +59 still shows 12:00 and +3599 shows 12:59.
  for (const Case& c : cases) {
    ScopedEnv zone("TZ", c.zone);
    tzset();
    EXPECT_EQ(ToUtf8(zpTimeOfDayString(c.time)), c.shown) << c.zone << " " << c.time;
  }
  // By now ScopedEnv has restored TZ, and tzset makes the rest of the process use the original
  // zone again.
  tzset();
}

// A replacement source sets what zpUnixTime returns. An empty function brings back the real clock,
// which must then agree with time() to within two seconds.
TEST(SystemDates, TheWallClockCanBeReplacedAndGivenBack) {
  zpSetUnixTimeSource([] { return int64_t{42}; });
  EXPECT_EQ(zpUnixTime(), 42);
  zpSetUnixTimeSource({});
  EXPECT_LE(std::llabs(zpUnixTime() - static_cast<int64_t>(std::time(nullptr))), 2);
}
