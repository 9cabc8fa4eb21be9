// The developer scenes played by their scripts, plain "-script" files kept in Tests/SceneRuns/
// (one per scene, named after it) that a developer runs by hand to look at the screenshots. A
// run must end normally with no message box, no missing file and no failed assertion, its log
// must tell what the script made happen in that order, and a second run must give the same
// screenshots byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "PrivateDisplay.h"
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
    // The script awaits each object's own lines; these are the order they must come in.
    {"TzsTestObjects",
     kPlain,
     {"Objects: crate broken", "Objects: dumpster rolling", "Objects: dumpster stopped", "Objects: keypad shown",
      "Objects: lock opened", "Objects: bottle burning", "Objects: burning pools 31", "Objects: fire out"},
     {}},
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
  // Both runs at once, each in its own folder and on a display of its own (a window covering
  // the other could change what it reads back): the machine's two cores take one each.
  static void PlayTwice(const SceneRun& aRun, GameFolder& aFirst, GameFolder& aSecond) {
    const PrivateDisplay secondDisplay;
    ASSERT_FALSE(secondDisplay.Name().empty()) << "Xvfb did not start";
    std::vector<std::unique_ptr<GameProcess>> games;
    for (GameFolder* folder : {&aFirst, &aSecond}) {
      folder->WriteFile("zSettings.ini", aRun.Settings);
      fs::copy_file(ScriptOf(aRun), folder->Dir() / "run.txt");
      std::map<std::string, std::string> env;
      if (folder == &aSecond) env["DISPLAY"] = secondDisplay.Name();
      ProcessLaunch launch = GameProcess::GameLaunch(
          *folder, {"-script", (folder->Dir() / "run.txt").string(), "-scene", aRun.Scene}, env);
      launch.StderrFile = (folder->Dir() / "stderr.txt").string();
      launch.StdoutFile = (folder->Dir() / "stdout.txt").string();
      games.push_back(std::make_unique<GameProcess>(launch));
      EXPECT_TRUE(games.back()->Started());
    }
    for (size_t i = 0; i < games.size(); ++i) {
      const GameFolder& folder = i == 0 ? aFirst : aSecond;
      const auto code = games[i]->Wait(std::chrono::seconds(840));
      const std::string err = folder.ReadFile("stderr.txt");
      ASSERT_TRUE(code.has_value()) << "run " << i + 1 << " did not end";
      EXPECT_EQ(*code, 0) << "run " << i + 1 << ": " << err;
      EXPECT_EQ(err.find("[message box]"), std::string::npos) << err;
      for (const std::string& line : folder.LogLines()) {
        EXPECT_EQ(line.find("File not found"), std::string::npos) << line;
        EXPECT_EQ(line.find("Assertion failure"), std::string::npos) << line;
      }
    }
  }
};

}  // namespace

TEST_P(SceneRunTest, PlaysThroughTellingWhatHappenedAndRepeatsItsFrames) {
  const SceneRun& scene = GetParam();
  ASSERT_TRUE(fs::exists(ScriptOf(scene))) << ScriptOf(scene);
  GameFolder first, second;
  PlayTwice(scene, first, second);
  if (HasFatalFailure()) return;

  for (const GameFolder* folder : {&first, &second}) {
    const std::vector<std::string> log = folder->LogLines();
    auto at = log.begin();
    for (const std::string& told : scene.Told) {
      at = std::find_if(at, log.end(), [&](const std::string& aLine) { return aLine.rfind(told, 0) == 0; });
      ASSERT_NE(at, log.end()) << "not told, or not in this order: " << told;
      ++at;
    }
    for (const std::string& line : log)
      for (const std::string& never : scene.Never) EXPECT_NE(line.rfind(never, 0), 0u) << line;
  }

  const std::vector<std::string> shots = Screenshots(first);
  EXPECT_EQ(shots, ScreenshotsAskedBy(ScriptOf(scene)));
  EXPECT_EQ(Screenshots(second), shots);
  for (const std::string& name : shots) {
    const std::string a = first.ReadFile(name), b = second.ReadFile(name);
    EXPECT_FALSE(a.empty()) << name;
    EXPECT_TRUE(a == b) << name << " differs between two runs of one script";
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneRunTest, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<SceneRun>& aInfo) { return std::string(aInfo.param.Scene); });
