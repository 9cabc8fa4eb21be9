// The game in English, driven by the repository's English script through the menu, the settings
// pages, the credits and the comic: every text fetched on the way must have its English. The
// game adds a text it has no translation for to the table in its own wording and writes the
// table at exit, so a Russian text left in English.lng is one the player saw in Russian.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "GameProcess.h"
#include "VorlanPaths.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// A UTF-8 Cyrillic letter (U+0400 .. U+04FF).
bool HasCyrillic(const std::string& aText) {
  for (size_t i = 0; i + 1 < aText.size(); ++i) {
    const auto lead = static_cast<unsigned char>(aText[i]), next = static_cast<unsigned char>(aText[i + 1]);
    if (lead >= 0xD0 && lead <= 0xD3 && next >= 0x80 && next <= 0xBF) return true;
  }
  return false;
}

}  // namespace

TEST(EnglishRun, EveryTextOnTheWayFromTheMenuToTheComicIsEnglish) {
  GameFolder folder;
  fs::copy(fs::path(VORLAN_BIN_DIR) / "Lang", folder.Dir() / "Lang");
  // Without the Russian table a Russian run would write it anew: that shows the language was not English.
  fs::remove(folder.Dir() / "Lang" / "Russian.lng");
  folder.WriteFile("zSettings.ini",
                   "[Render]\r\nWidth=1024\r\nHeight=768\r\nFullScreen=0\r\nPostEffects=0\r\nEffectsQuality=0\r\n"
                   "[Game]\r\nShowFPS=0\r\n[System]\r\nLanguage=English\r\n");
  const fs::path script = fs::path(VORLAN_SOURCE_DIR) / "Tests" / "EndToEnd" / "English.txt";
  fs::copy_file(script, folder.Dir() / "English.txt");
  ProcessLaunch launch =
      GameProcess::GameLaunch(folder, {"-script", (folder.Dir() / "English.txt").string(), "-scene", "TzsGameMenu"}, {});
  launch.Env.erase("VORLAN_MESSAGEBOX");
  launch.Unset = {"VORLAN_MESSAGEBOX"};
  const RunResult run = RunToEnd(folder, launch, 600s);
  ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
  EXPECT_EQ(run.Stderr.find("[message box]"), std::string::npos) << run.Stderr;
  EXPECT_FALSE(fs::exists(folder.Dir() / "Lang" / "Russian.lng"));

  std::istringstream table(folder.ReadFile("Lang/English.lng"));
  std::string line, russian;
  int entries = 0;
  while (std::getline(table, line)) {
    ++entries;
    if (HasCyrillic(line)) russian += line + "\n";
  }
  EXPECT_GT(entries, 0);
  EXPECT_TRUE(russian.empty()) << "texts shown in Russian (Content/Lang/English.txt lacks them):\n" << russian;

  EXPECT_EQ(folder.KeepScreenshots("english"), 9);
}
