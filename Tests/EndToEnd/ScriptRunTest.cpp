// The game driven by "-script": bad scripts, "-scene", repeatable frames, pause, subtitles and
// the demo's parallax, read from the screenshots the runs write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "GameProcess.h"
#include "Screenshots.h"
#include "VorlanPaths.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// Small, without screen effects (their noise follows the clock) and without the FPS read-out.
const char* kScriptSettings =
    "[Render]\r\nWidth=320\r\nHeight=240\r\nFullScreen=0\r\nPostEffects=0\r\n"
    "[System]\r\nLanguage=English\r\n[Game]\r\nShowFPS=0\r\n";

// Pixels whose three channels all exceed aLevel inside a box.
int BrightPixels(const Picture& aPicture, int aLeft, int aTop, int aRight, int aBottom, int aLevel = 200) {
  return aPicture.Count(aLeft, aTop, aRight, aBottom, [aLevel](Rgb c) { return c.R > aLevel && c.G > aLevel && c.B > aLevel; });
}

// Pixels that differ by more than a little between two pictures of one size.
int DifferentPixels(const Picture& a, const Picture& b) { return ChangedPixels(a, b, 0, 0, a.Width, a.Height); }

// Runs the game with aArgs in aFolder until it ends; message boxes reach stderr only because
// the script asks for it (the test's own sink is switched off).
RunResult RunGame(GameFolder& aFolder, const std::vector<std::string>& aArgs) {
  ProcessLaunch launch = GameProcess::GameLaunch(aFolder, aArgs, {});
  launch.Env.erase("VORLAN_MESSAGEBOX");
  launch.Unset = {"VORLAN_MESSAGEBOX"};
  return RunToEnd(aFolder, launch, 240s);
}

// A game folder with the script "run.txt"; the run's screenshots land beside it. The demo scene
// unless aMoreArgs names another.
RunResult RunScript(GameFolder& aFolder, const std::string& aScript,
                    const std::vector<std::string>& aMoreArgs = {"-scene", "TzsDemo"}) {
  aFolder.WriteFile("zSettings.ini", kScriptSettings);
  aFolder.WriteFile("run.txt", aScript);
  std::vector<std::string> args{"-script", (aFolder.Dir() / "run.txt").string()};
  args.insert(args.end(), aMoreArgs.begin(), aMoreArgs.end());
  return RunGame(aFolder, args);
}

Picture Shot(const GameFolder& aFolder, const std::string& aName) { return ReadShot(aFolder.Dir() / aName); }

}  // namespace

TEST(ScriptRun, BadScriptNamesFileAndLineAndEndsBeforeTheFirstFrame) {
  struct Case {
    std::string Script, Expected;
  } cases[] = {
      {"wait 10\nwait ten\n", "run.txt:2: "},
      {"# comment\n\nscreenshot ../up.png\n", "run.txt:3: "},
      {"screenshot shots/a.png\n", "run.txt:1: "},
      {"screenshot a.bmp\n", "run.txt:1: "},
      {"key down Nokey\n", "run.txt:1: unknown key \"Nokey\""},
      {"mouse down left 10\n", "run.txt:1: usage: mouse down|up BUTTON X Y"},
      {"click 10 70000\n", "run.txt:1: "},
      {"wait 1\njump 3\n", "run.txt:2: unknown command \"jump\""},
  };
  for (const auto& c : cases) {
    GameFolder folder;
    const RunResult run = RunScript(folder, c.Script);
    EXPECT_NE(run.ExitCode, 0) << c.Script;
    EXPECT_NE(run.Stderr.find(c.Expected), std::string::npos) << c.Script << "\nstderr: " << run.Stderr;
    EXPECT_FALSE(folder.LogHas("Starting Rendering...")) << c.Script;
  }
  GameFolder folder;
  folder.WriteFile("zSettings.ini", kScriptSettings);
  const RunResult missing = RunGame(folder, {"-script", (folder.Dir() / "absent.txt").string()});
  EXPECT_NE(missing.ExitCode, 0);
  EXPECT_NE(missing.Stderr.find("absent.txt"), std::string::npos) << missing.Stderr;
}

TEST(ScriptRun, UnknownSceneLogsTheRegisteredNamesAndFails) {
  GameFolder folder;
  const RunResult run = RunScript(folder, "quit\n", {"-scene", "TzsNoSuchScene"});
  EXPECT_EQ(run.ExitCode, 1);
  // The registered names, in order; the list grows as scenes are added.
  const std::string prefix = "Unknown scene \"TzsNoSuchScene\"; registered scenes: ";
  std::string names;
  for (const auto& line : folder.LogLines())
    if (line.starts_with(prefix)) names = line.substr(prefix.size());
  EXPECT_NE(names.find("TzsDemo, "), std::string::npos) << run.Stderr;
  EXPECT_NE(names.find("TzsI_001, TzsI_002, "), std::string::npos) << names;
  EXPECT_FALSE(folder.LogHas("Starting Rendering..."));
  EXPECT_FALSE(folder.LogHas("Correctly finished"));
}

TEST(ScriptRun, SameScriptTwiceGivesTheSameFramesAndASwitchValueIsNoSwitch) {
  // The script is called "safe.txt": its name must not switch safe mode on.
  const std::string script = "wait 40\nkey down Space\nwait 3\nkey up Space\nclick 100 100\nwait 20\nscreenshot a.png\nquit\n";
  GameFolder first, second;
  for (GameFolder* folder : {&first, &second}) {
    folder->WriteFile("zSettings.ini", kScriptSettings);
    folder->WriteFile("safe.txt", script);
    const RunResult run = RunGame(*folder, {"-script", (folder->Dir() / "safe.txt").string(), "-scene", "tzsdemo"});
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_TRUE(folder->LogHas("Correctly finished"));
    EXPECT_EQ(folder->ReadFile("zSettings.ini").find("Width=1024"), std::string::npos) << "safe mode was switched on";
  }
  const std::string a = first.ReadFile("a.png"), b = second.ReadFile("a.png");
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b) << "two runs of one script gave different frames";
}

TEST(ScriptRun, PauseTogglesOnceWithinItsDebounceAndFreezesTheScene) {
  GameFolder folder;
  // Pause held for a third of a second: one toggle, not twenty.
  const RunResult run = RunScript(folder,
                            "wait 30\nscreenshot run1.png\nwait 6\nscreenshot run2.png\n"
                            "key down Pause\nwait 20\nkey up Pause\nwait 2\nscreenshot paused1.png\n"
                            "wait 40\nscreenshot paused2.png\n"
                            "key down Pause\nwait 1\nkey up Pause\nwait 10\nscreenshot resumed.png\nquit\n");
  ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
  const Picture run1 = Shot(folder, "run1.png"), run2 = Shot(folder, "run2.png");
  const Picture paused1 = Shot(folder, "paused1.png"), paused2 = Shot(folder, "paused2.png");
  const Picture resumed = Shot(folder, "resumed.png");
  EXPECT_GT(DifferentPixels(run1, run2), 500) << "the demo does not move";
  EXPECT_EQ(DifferentPixels(paused1, paused2), 0) << "the paused scene moved on";
  EXPECT_GT(DifferentPixels(run2, paused1), 500) << "no pause box";
  EXPECT_GT(DifferentPixels(paused2, resumed), 500) << "the pause did not end";
}

TEST(ScriptRun, SubtitleShowsAndHidesOnTime) {
  GameFolder folder;
  // The demo shows its subtitle from 1.0 to 3.5 s.
  const RunResult run = RunScript(folder,
                            "wait 30\nscreenshot before.png\nwait 60\nscreenshot during.png\n"
                            "wait 150\nscreenshot after.png\nquit\n");
  ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
  auto bright = [&](const char* aName) {
    const Picture p = Shot(folder, aName);
    return p.Width ? BrightPixels(p, 0, p.Height - 40, p.Width, p.Height) : -1;
  };
  EXPECT_LT(bright("before.png"), 10);
  EXPECT_GT(bright("during.png"), 40) << "no white text at the bottom";
  EXPECT_LT(bright("after.png"), 10);
}

TEST(ScriptRun, DemoLayersMoveAtTheirOwnParallaxAfterPanAndZoom) {
  GameFolder folder;
  const RunResult run = RunScript(folder, "screenshot start.png\nwait 300\nscreenshot moved.png\nquit\n");
  ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
  const Picture start = Shot(folder, "start.png"), moved = Shot(folder, "moved.png");
  ASSERT_EQ(start.Width, 320);
  EXPECT_GT(DifferentPixels(start, moved), 5000);
  // Kept for people to look at.
  const fs::path out = fs::path(VORLAN_BIN_DIR).parent_path() / "screenshots";
  fs::create_directories(out);
  fs::copy_file(folder.Dir() / "moved.png", out / "demo.png", fs::copy_options::overwrite_existing);
}

TEST(ScriptRun, TheGameThemeDrawsItsCursorWhereTheMouseIs) {
  // Two runs alike but for where the mouse rests: they differ only in the two cursor cells.
  GameFolder left, right;
  const RunResult a = RunScript(left, "mouse move 60 60\nwait 10\nscreenshot shot.png\nquit\n");
  const RunResult b = RunScript(right, "mouse move 250 170\nwait 10\nscreenshot shot.png\nquit\n");
  ASSERT_EQ(a.ExitCode, 0) << a.Stderr;
  ASSERT_EQ(b.ExitCode, 0) << b.Stderr;
  const Picture pa = Shot(left, "shot.png"), pb = Shot(right, "shot.png");
  ASSERT_EQ(pa.Width, 320);
  ASSERT_EQ(pb.Width, 320);
  auto inCell = [](int x, int y, int aX, int aY) { return x >= aX && x < aX + 32 && y >= aY && y < aY + 38; };
  int atLeft = 0, atRight = 0, elsewhere = 0;
  for (int y = 0; y < pa.Height; ++y)
    for (int x = 0; x < pa.Width; ++x) {
      const Rgb p = pa.At(x, y), q = pb.At(x, y);
      if (std::abs(p.R - q.R) + std::abs(p.G - q.G) + std::abs(p.B - q.B) <= 6) continue;
      if (inCell(x, y, 60, 60))
        ++atLeft;
      else if (inCell(x, y, 250, 170))
        ++atRight;
      else
        ++elsewhere;
    }
  EXPECT_GT(atLeft, 40) << "no cursor at the first run's mouse";
  EXPECT_GT(atRight, 40) << "no cursor at the second run's mouse";
  EXPECT_EQ(elsewhere, 0);
}

TEST(ScriptRun, AWaitThatRunsOutEndsTheRunWithCodeTwoAndTheFrameTimesAreReported) {
  GameFolder folder;
  const RunResult run = RunScript(folder,
                                  "wait scene TzsDemo 1s\nexpect log Starting Rendering 1s\nwait 5\n"
                                  "wait scene TzsGameMenu 0.5s\nscreenshot never.png\nquit\n");
  EXPECT_EQ(run.ExitCode, 2) << run.Stderr;
  EXPECT_NE(run.Stderr.find("run.txt:4: scene TzsGameMenu did not start within 0.5 s"), std::string::npos) << run.Stderr;
  EXPECT_FALSE(fs::exists(folder.Dir() / "never.png"));
  EXPECT_TRUE(folder.LogHas("Finished with an error"));
  // Every frame but the first was the demo's.
  EXPECT_NE(run.Stdout.find("Frame CPU time per scene (p50, p90, p99, max):\nTzsDemo: "), std::string::npos) << run.Stdout;
  bool logged = false;
  for (const auto& line : folder.LogLines()) logged = logged || line.starts_with("TzsDemo: ");
  EXPECT_TRUE(logged);

  GameFolder met;
  const RunResult ok = RunScript(met, "wait scene tzsdemo 1s\nexpect log Starting Rendering\nwait 3\nscreenshot shot.png\nquit\n");
  EXPECT_EQ(ok.ExitCode, 0) << ok.Stderr;
  EXPECT_TRUE(fs::exists(met.Dir() / "shot.png"));
  EXPECT_TRUE(met.LogHas("Correctly finished"));
}
