// Each sector played to its exit by a replay, a plain "-script" file kept in Tests/Replays/ that
// a player can read and run: the sector starts from its prepared save (Tests/Replays/Save/, when
// it has one), the run must leave through the exit into the next sector, which files
// Save/<next>.sav and sets "LastSector", with no message box, no missing file and no failed
// assertion on the way.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "GameProcess.h"
#include "VorlanPaths.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// The keypad of a code lock needs room: 800 x 600, no screen effects, no FPS read-out.
const char* kReplaySettings =
    "[Render]\r\nWidth=800\r\nHeight=600\r\nFullScreen=0\r\nPostEffects=0\r\n[Game]\r\nShowFPS=0\r\n";

struct Replay {
  const char* Sector;  // "0002"
  const char* Next;    // the sector its exit leads to
};

const Replay kReplays[] = {
    {"0002", "0003"},
};

class ReplayTest : public ::testing::TestWithParam<Replay> {};

fs::path ReplayDir() { return fs::path(VORLAN_SOURCE_DIR) / "Tests" / "Replays"; }

}  // namespace

TEST_P(ReplayTest, PlaysTheSectorToItsExit) {
  const Replay& replay = GetParam();
  GameFolder folder;
  folder.WriteFile("zSettings.ini", kReplaySettings);
  const std::string sector = replay.Sector, next = replay.Next;
  const fs::path script = ReplayDir() / ("S_" + sector + ".txt");
  ASSERT_TRUE(fs::exists(script)) << script;
  fs::copy_file(script, folder.Dir() / "run.txt");
  const fs::path save = ReplayDir() / "Save" / (sector + ".sav");
  if (fs::exists(save)) {
    fs::create_directories(folder.Dir() / "Save");
    fs::copy_file(save, folder.Dir() / "Save" / save.filename());
  }

  ProcessLaunch launch = GameProcess::GameLaunch(
      folder, {"-script", (folder.Dir() / "run.txt").string(), "-scene", "TzsS_" + sector}, {});
  const RunResult run = RunToEnd(folder, launch, 600s);
  EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
  EXPECT_EQ(run.Stderr.find("[message box]"), std::string::npos) << run.Stderr;

  EXPECT_TRUE(fs::exists(folder.Dir() / "Save" / (next + ".sav"))) << "no save for " << next;
  const std::string settings = folder.ReadFile("zSettings.ini");
  EXPECT_NE(settings.find("LastSector=" + next), std::string::npos) << settings;
  EXPECT_TRUE(folder.LogHas("Sector started: " + sector));
  EXPECT_TRUE(folder.LogHas("Sector started: " + next)) << "the exit was not taken";
  for (const std::string& line : folder.LogLines()) {
    EXPECT_EQ(line.find("File not found"), std::string::npos) << line;
    EXPECT_EQ(line.find("Assertion failure"), std::string::npos) << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Sectors, ReplayTest, ::testing::ValuesIn(kReplays),
                         [](const ::testing::TestParamInfo<Replay>& aInfo) {
                           return std::string("S") + aInfo.param.Sector;
                         });
