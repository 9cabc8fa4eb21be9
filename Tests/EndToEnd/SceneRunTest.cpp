// The developer scenes played by their scripts, plain "-script" files kept in Tests/SceneRuns/
// (one per scene, named after it) that a developer runs by hand to look at the screenshots. A
// run must end normally with no message box, no missing file and no failed assertion, its log
// must tell what the script made happen in that order, and a second run must give the same
// screenshots byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "VorlanPaths.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

struct SceneRun {
  const char* Scene;
  // An INI file for the game's folder; the keypad of a code lock needs 800 x 600.
  const char* Settings;
  // Log lines (their beginnings) that must appear in this order.
  std::vector<std::string> Told;
  // Log lines (their beginnings) that must never appear.
  std::vector<std::string> Never;
};

const char* const kPlain =
    "[Render]\r\nWidth=800\r\nHeight=600\r\nFullScreen=0\r\nPostEffects=0\r\n[Game]\r\nShowFPS=0\r\n";

const SceneRun kRuns[] = {
    {"TzsTestObjects",
     kPlain,
     {"Objects: crate broken", "Objects: boards lying 2", "Objects: dumpster rolling", "Objects: dumpster stopped",
      "Dialog Brann: ", "Objects: medkits carried 1", "Objects: keypad shown", "Objects: lock opened",
      "Objects: gate opened", "Objects: bottle burning", "Objects: ripple", "Objects: burning pools 31",
      "Objects: ripple gone", "Objects: fire out"},
     // The wrong code leaves the keypad open; the right one opens the lock without closing it
     // first. The crate breaks once and the dumpster is only pushed by the hero.
     {"Objects: keypad closed", "Objects: crate whole"}},
    {"TzsTestRobot",
     kPlain,
     {"Characters: TzRobot here", "Dialog Robot: Найден предмет \"Бензин для зажигалок\"!", "Characters: TzRobot state 30",
      "Characters: TzRobot gone", "Characters: TzRobot here"},
     {}},
    {"TzsTestPostman",
     kPlain,
     {"Characters: TzPostman here", "Characters: acid thrown", "Characters: acid splashed", "Characters: hero health 58"},
     {}},
    {"TzsTestDoggy",
     kPlain,
     {"Characters: TzDoggy here", "Characters: TzDoggy state 25", "Characters: TzDoggy state 23",
      "Characters: TzDoggy state 10", "Characters: hero health 5"},
     {}},
    {"TzsTestPiligrim",
     kPlain,
     {"Characters: TzPiligrim here", "Characters: TzPiligrim state 10", "Characters: hero health 5",
      "Characters: TzPiligrim state 120", "Characters: TzPiligrim state 0"},
     // The corpse stays.
     {"Characters: TzPiligrim gone"}},
};

fs::path ScriptOf(const SceneRun& aRun) {
  return fs::path(VORLAN_SOURCE_DIR) / "Tests" / "SceneRuns" / (std::string(aRun.Scene) + ".txt");
}

// The screenshots a run wrote, by name.
std::vector<std::string> Screenshots(const GameFolder& aFolder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(aFolder.Dir()))
    if (entry.path().extension() == ".png") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The screenshots the script asks for.
std::vector<std::string> ScreenshotsAskedBy(const fs::path& aScript) {
  std::ifstream f(aScript);
  std::vector<std::string> names;
  for (std::string line; std::getline(f, line);)
    if (line.rfind("screenshot ", 0) == 0) names.push_back(line.substr(11));
  std::sort(names.begin(), names.end());
  return names;
}

class SceneRunTest : public ::testing::TestWithParam<SceneRun> {
 protected:
  static void Play(const SceneRun& aRun, GameFolder& aFolder) {
    aFolder.WriteFile("zSettings.ini", aRun.Settings);
    fs::copy_file(ScriptOf(aRun), aFolder.Dir() / "run.txt");
    ProcessLaunch launch = GameProcess::GameLaunch(
        aFolder, {"-script", (aFolder.Dir() / "run.txt").string(), "-scene", aRun.Scene}, {});
    const RunResult run = RunToEnd(aFolder, launch, 800s);
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(run.Stderr.find("[message box]"), std::string::npos) << run.Stderr;
    for (const std::string& line : aFolder.LogLines()) {
      EXPECT_EQ(line.find("File not found"), std::string::npos) << line;
      EXPECT_EQ(line.find("Assertion failure"), std::string::npos) << line;
    }
  }
};

}  // namespace

TEST_P(SceneRunTest, PlaysThroughTellingWhatHappenedAndRepeatsItsFrames) {
  const SceneRun& scene = GetParam();
  ASSERT_TRUE(fs::exists(ScriptOf(scene))) << ScriptOf(scene);
  GameFolder first, second;
  Play(scene, first);

  const std::vector<std::string> log = first.LogLines();
  auto at = log.begin();
  for (const std::string& told : scene.Told) {
    at = std::find_if(at, log.end(), [&](const std::string& aLine) { return aLine.rfind(told, 0) == 0; });
    ASSERT_NE(at, log.end()) << "not told, or not in this order: " << told;
    ++at;
  }
  for (const std::string& line : log)
    for (const std::string& never : scene.Never) EXPECT_NE(line.rfind(never, 0), 0u) << line;

  const std::vector<std::string> shots = Screenshots(first);
  EXPECT_EQ(shots, ScreenshotsAskedBy(ScriptOf(scene)));
  if (HasFailure()) return;  // a second run of a broken one tells nothing new

  Play(scene, second);
  EXPECT_EQ(Screenshots(second), shots);
  for (const std::string& name : shots) {
    const std::string a = first.ReadFile(name), b = second.ReadFile(name);
    EXPECT_FALSE(a.empty()) << name;
    EXPECT_TRUE(a == b) << name << " differs between two runs of one script";
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneRunTest, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<SceneRun>& aInfo) { return std::string(aInfo.param.Scene); });
