// The game driven by a pad: the script plugs in a virtual controller and presses its buttons and
// sticks; what the player sees must match the keyboard doing the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "GameProcess.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// A window of that size, low effects, no frame counter.
std::string WindowSettings(int aWidth, int aHeight) {
  return "[Render]\r\nWidth=" + std::to_string(aWidth) + "\r\nHeight=" + std::to_string(aHeight) +
         "\r\nFullScreen=0\r\nPostEffects=0\r\nEffectsQuality=0\r\n[Game]\r\nShowFPS=0\r\n";
}
const std::string kPadSettings = WindowSettings(320, 240);
const std::string kMenuSettings = WindowSettings(640, 480);

RunResult RunPadScript(GameFolder& aFolder, const std::string& aScript, const std::string& aScene,
                       const std::string& aSettings = kPadSettings) {
  aFolder.WriteFile("zSettings.ini", aSettings);
  aFolder.WriteFile("run.txt", aScript);
  ProcessLaunch launch =
      GameProcess::GameLaunch(aFolder, {"-script", (aFolder.Dir() / "run.txt").string(), "-scene", aScene}, {});
  launch.Env.erase("VORLAN_MESSAGEBOX");
  launch.Unset = {"VORLAN_MESSAGEBOX"};
  return RunToEnd(aFolder, launch, 240s);
}

int LogLinesStartingWith(const GameFolder& aFolder, const std::string& aStart) {
  int count = 0;
  for (const auto& line : aFolder.LogLines()) count += line.starts_with(aStart) ? 1 : 0;
  return count;
}

}  // namespace

TEST(PadRun, StickDPadAndButtonMoveTheHeroAsTheirKeysDo) {
  // One script shape, the input lines differ: the frames after must match the keyboard's.
  auto script = [](const std::string& aPress, const std::string& aRelease) {
    return "pad up Y\nwait 1s\n" + aPress + "\nwait 0.7s\n" + aRelease + "\nwait 0.3s\nscreenshot after.png\nquit\n";
  };
  const struct {
    std::string Name, Press, Release;
  } runs[] = {
      {"still", "wait 0", "wait 0"},
      {"key", "key down D", "key up D"},
      {"stick", "pad axis LeftX 0.9", "pad axis LeftX 0"},
      {"stick in the dead zone", "pad axis LeftX 0.2", "pad axis LeftX 0"},
      {"dpad", "pad down DPadRight", "pad up DPadRight"},
      {"jump key", "key down Space", "key up Space"},
      {"jump button", "pad down A", "pad up A"},
  };
  std::map<std::string, std::string> shots;
  for (const auto& r : runs) {
    GameFolder folder;
    const RunResult run = RunPadScript(folder, script(r.Press, r.Release), "TzsTraining");
    ASSERT_EQ(run.ExitCode, 0) << r.Name << "\n" << run.Stderr;
    shots[r.Name] = folder.ReadFile("after.png");
    ASSERT_FALSE(shots[r.Name].empty()) << r.Name;
    EXPECT_EQ(LogLinesStartingWith(folder, "Gamepad connected: "), 1) << r.Name;
  }
  EXPECT_NE(shots["key"], shots["still"]) << "the hero did not move at all";
  EXPECT_EQ(shots["stick"], shots["key"]);
  EXPECT_EQ(shots["dpad"], shots["key"]);
  EXPECT_EQ(shots["stick in the dead zone"], shots["still"]);
  EXPECT_NE(shots["jump key"], shots["still"]);
  EXPECT_EQ(shots["jump button"], shots["jump key"]);
}

TEST(PadRun, PadDrivesTheMenuAndTheSectorsEscape) {
  GameFolder folder;
  // B in a sector is Escape: the query to leave, whose "OK" A presses. In the menu the first
  // button has the focus: Down and Up come back to it and A starts a new game, with no saves
  // the opening comic. The menu stands at the window's bottom left: 640 x 480 shows it whole.
  const RunResult run = RunPadScript(folder,
                                     "wait 2s\npad down B\nwait 2\npad up B\nwait 1s\nscreenshot query.png\n"
                                     "pad down A\nwait 2\npad up A\nwait scene TzsGameMenu 30s\nwait 3s\n"
                                     "pad down DPadDown\nwait 2\npad up DPadDown\nwait 2\n"
                                     "pad down DPadUp\nwait 2\npad up DPadUp\nwait 2\nscreenshot menu.png\n"
                                     "pad down A\nwait 2\npad up A\nwait scene TzsI_001 20s\nquit\n",
                                     "TzsTraining", kMenuSettings);
  EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
  EXPECT_EQ(LogLinesStartingWith(folder, "Gamepad connected: "), 1);
}

TEST(PadRun, ABadGamepadValueFallsBackToItsDefaultWithOneLogLine) {
  GameFolder folder;
  const std::string settings = kPadSettings + "[Gamepad]\r\nJump=Trigger9\r\nAttack=\r\nBlock=leftstick\r\n";
  const RunResult run = RunPadScript(folder, "wait 5\nquit\n", "TzsDemo", settings);
  ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
  EXPECT_TRUE(folder.LogHas("Gamepad: \"Trigger9\" for Jump names no button; the default A is used"));
  EXPECT_EQ(LogLinesStartingWith(folder, "Gamepad: "), 1);
  // Saved back: the default in place of the bad name, the empty binding kept, names as the table has them.
  const std::string saved = folder.ReadFile("zSettings.ini");
  EXPECT_NE(saved.find("Jump=A\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Attack=\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Block=LeftStick\r\n"), std::string::npos) << saved;
  EXPECT_EQ(LogLinesStartingWith(folder, "Gamepad connected: "), 0) << "a run without pad commands plugs nothing in";
}
