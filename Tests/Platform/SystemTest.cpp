// Files, names and programs as the engine takes them from the system.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "Common/TempDir.h"
#include "Core/zStreams.h"
#include "Platform/zpFiles.h"
#include "Platform/zpSystem.h"

TEST(SystemFiles, PlainFileNamesStayInTheirFolder) {
  struct Case {
    TzString name;
    bool plain;
  } cases[] = {{u"English", true}, {u"Русский", true}, {u"a.b", true},  {u"", false},       {u".", false},
               {u"..", false},     {u"../x", false},   {u"a/b", false}, {u"a\\b", false},   {u"/etc", false},
               {TzString(u"a\0b", 3), false}};
  for (const auto& c : cases) EXPECT_EQ(zpIsPlainFileName(c.name), c.plain) << ToUtf8(c.name);
}

TEST(SystemFiles, CaseInsensitiveLookupFindsTheFileOnDisk) {
  TempDir dir;
  std::ofstream(dir.Path() / "Sounds.sfs") << "x";
  EXPECT_EQ(zpResolveCaseInsensitive(dir.Dir(), u"sounds.SFS"), dir.Dir() + u"Sounds.sfs");
  EXPECT_EQ(zpResolveCaseInsensitive(dir.Dir(), u"Sounds.sfs"), dir.Dir() + u"Sounds.sfs");
  EXPECT_EQ(zpResolveCaseInsensitive(dir.Dir(), u"Missing.sfs"), dir.Dir() + u"Missing.sfs");
  // A name that would leave the folder is not searched for.
  EXPECT_EQ(zpResolveCaseInsensitive(dir.Dir(), u"../sounds.sfs"), dir.Dir() + u"../sounds.sfs");
}

TEST(SystemFiles, AtomicWriteReplacesTheWholeFileAndLeavesNoTemporary) {
  TempDir dir;
  const TzString file = dir.File("zSettings.ini");
  WriteFileAtomic(file, "first version, longer", 21);
  WriteFileAtomic(file, "second", 6);
  TzMemoryStream m;
  ASSERT_TRUE(m.LoadFromFile(file));
  EXPECT_EQ(std::string(m.Bytes().begin(), m.Bytes().end()), "second");
  EXPECT_EQ(zpFindFiles(dir.Dir(), u"*", false).size(), 1u);
  EXPECT_THROW(WriteFileAtomic(dir.File("no/such/folder/f"), "x", 1), EzError);
}

TEST(SystemFiles, FindFilesMatchesMasksWithoutRegardToCase) {
  TempDir dir;
  for (const char* n : {"a.ttf", "B.TTF", "c.txt"}) std::ofstream(dir.Path() / n) << "x";
  std::filesystem::create_directory(dir.Path() / "folder.ttf");
  EXPECT_EQ(zpFindFiles(dir.Dir(), u"*.ttf"), (std::vector<TzString>{u"B.TTF", u"a.ttf"}));
  EXPECT_EQ(zpFindFiles(dir.Dir(), u"*.ttf", false).size(), 3u);
  EXPECT_TRUE(zpFindFiles(dir.Dir() + u"missing/", u"*").empty());
}

TEST(SystemLanguage, LocaleNamesMapToEnglishLanguageNames) {
  struct Case {
    const char* locale;
    const char16_t* name;
  } cases[] = {{"ru_RU.UTF-8", u"Russian"}, {"en_US.UTF-8", u"English"}, {"de_DE", u"German"},
               {"uk_UA.UTF-8@x", u"Ukrainian"}, {"xx_YY", u"English"}, {"", u"English"}};
  for (const auto& c : cases) EXPECT_EQ(zpLanguageNameOfLocale(c.locale), c.name) << c.locale;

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
  for (int i = 0; i < 200 && !std::filesystem::exists(marker); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
  std::ifstream in(marker);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "; rm -rf x $(id)");

  EXPECT_FALSE(zpStartProgram(u"updater")) << "no PATH search";
  EXPECT_FALSE(zpStartProgram(u"./updater"));
  EXPECT_FALSE(zpOpenWebAddress(u"file:///etc/passwd"));
  EXPECT_FALSE(zpOpenWebAddress(u"javascript:alert(1)"));
  EXPECT_FALSE(zpOpenWebAddress(u"-help"));
}

TEST(SystemInstance, AHeldNameIsRefusedAndFreedWhenItsHolderDies) {
  const std::string name = "test-" + std::to_string(getpid());
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    const char ok = zpAcquireSingleInstance(name) ? 'y' : 'n';
    (void)!write(ready[1], &ok, 1);
    pause();  // holds the name until killed
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  EXPECT_FALSE(zpAcquireSingleInstance(name)) << "a live holder keeps the name";
  kill(holder, SIGKILL);  // a crash: nothing is cleaned up by the holder
  waitpid(holder, nullptr, 0);
  EXPECT_TRUE(zpAcquireSingleInstance(name)) << "the kernel freed the name with its holder";
  close(ready[0]);
  close(ready[1]);
}
