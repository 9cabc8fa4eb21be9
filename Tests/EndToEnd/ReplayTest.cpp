// Each sector played to its exit by a replay, a plain "-script" file kept in Tests/Replays/ that
// a player can read and run: the sector starts from its prepared save (Tests/Replays/Save/, when
// it has one), the run must leave through the exit into the next sector, which files
// Save/<next>.sav and sets "LastSector", with no message box, no missing file and no failed
// assertion on the way. The last sector has no exit: its replay waits for the closing comic
// itself, and nothing may be saved on the way there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Core/zIniFile.h"
#include "GameProcess.h"
#include "Sector/zgGameStatus.h"
#include "VorlanPaths.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// The keypad of a code lock needs room: 800 x 600, no screen effects, no FPS read-out.
std::string ReplaySettings(int aEffectsQuality) {
  return "[Render]\r\nWidth=800\r\nHeight=600\r\nFullScreen=0\r\nPostEffects=0\r\nEffectsQuality=" +
         std::to_string(aEffectsQuality) + "\r\n[Game]\r\nShowFPS=0\r\n";
}

// Writes the save the sector starts from into the game folder's save folder.
using PrepareSave = void (*)(const fs::path& aSaveDir);

struct Replay {
  const char* Sector;  // "0002"
  const char* Next;    // the sector its exit leads to; none after the last one
  PrepareSave Prepare = nullptr;
  // The rain's density; the random draws of the fights depend on it, so a replay keeps its own.
  int EffectsQuality = 2;
};

// The hero as he leaves the first street, a little better for the stimulator: poisoned, the
// pistol, the knife and the magazine in his pockets, the robot and a brick in the backpack.
void HeroAfter0001(TzgGameStatus& aStatus) {
  aStatus.Reset();
  aStatus.mHeroHealth = 30;
  aStatus.mHeroDamages[dtMutation] = 0.65f;
  aStatus.mItems_Slots = {{u"TzII_Pistol_01", 8, 1}, {u"TzII_Knife_01", -1, 1}, {u"TzII_Becket_01", -1, 1}};
  aStatus.mItems_Main = {{u"TzII_Robot_01", -1, 1}, {u"TzII_Brick_01", -1, 1}};
}

void SaveAs(const fs::path& aSaveDir, const char16_t* aSector, void (*aFill)(TzgGameStatus&)) {
  // LastSector of this scratch file is not the game's.
  TzIniFile settings(FromUtf8((aSaveDir / "prepare.ini").string()));
  TzgGameStatus status(FromUtf8(aSaveDir.string() + "/"), settings);
  aFill(status);
  ASSERT_TRUE(status.Save(aSector));
  fs::remove(aSaveDir / "prepare.ini");
}

void Prepare0002(const fs::path& aSaveDir) { SaveAs(aSaveDir, u"0002", HeroAfter0001); }

// Through the yard with its transformer left on, so the underpass's water is live, and the
// paper picked up. He is given more health than a hard fight may leave him: the replay shows the
// way through, not the luck of the yard.
void HeroAfter0002(TzgGameStatus& aStatus) {
  HeroAfter0001(aStatus);
  aStatus.mHeroHealth = 45;
  aStatus.mItems_Main.push_back({u"TzII_Paper_01", -1, 1});
}

void Prepare0003(const fs::path& aSaveDir) { SaveAs(aSaveDir, u"0003", HeroAfter0002); }

// Out of the underpass with the same kit: the courtyard's postman is met with a full magazine.
void Prepare0004(const fs::path& aSaveDir) { SaveAs(aSaveDir, u"0004", HeroAfter0002); }

// Out of the courtyard: the pistol reloaded from the street's magazine, so the spare one is the
// underpass crate's, and the lighter the robot dug up in the courtyard. Nothing the sectors before
// do not give.
void HeroAfter0004(TzgGameStatus& aStatus) {
  HeroAfter0002(aStatus);
  aStatus.mItems_Main.push_back({u"TzII_Lighter_01", -1, 1});
}

void Prepare0005(const fs::path& aSaveDir) { SaveAs(aSaveDir, u"0005", HeroAfter0004); }

// Down the hatch of the lightning street: from the metal box the bandage, the antitoxin and the
// gel are kept (the rest of it was used up in the fight).
void HeroAfter0005(TzgGameStatus& aStatus) {
  HeroAfter0004(aStatus);
  aStatus.mItems_Main.push_back({u"TzII_Bandage_01", -1, 1});
  aStatus.mItems_Main.push_back({u"TzII_AntiChemical_01", -1, 1});
  aStatus.mItems_Main.push_back({u"TzII_RegenGel_01", -1, 1});
}

void Prepare0006(const fs::path& aSaveDir) { SaveAs(aSaveDir, u"0006", HeroAfter0005); }

// Out of the truck yard: seven shots fired there leave one bullet, and the hatch's cache adds two
// magazines, the fire bomb and the medkit.
void HeroAfter0006(TzgGameStatus& aStatus) {
  HeroAfter0005(aStatus);
  aStatus.mItems_Slots[0].mStatus = 1;
  aStatus.mItems_Slots[2].mCount = 3;
  aStatus.mItems_Main.push_back({u"TzII_Molotov_01", -1, 1});
  aStatus.mItems_Main.push_back({u"TzII_MedKit_01", -1, 1});
}

void Prepare0007(const fs::path& aSaveDir) { SaveAs(aSaveDir, u"0007", HeroAfter0006); }

const Replay kReplays[] = {
    {"0001", "0002", nullptr},
    {"0002", "0003", Prepare0002},
    {"0003", "0004", Prepare0003},
    {"0004", "0005", Prepare0004},
    {"0005", "0006", Prepare0005},
    {"0006", "0007", Prepare0006},
    // Two minutes of the heaviest rain: the low setting spares the software renderer a sixth.
    {"0007", nullptr, Prepare0007, 0},
};

class ReplayTest : public ::testing::TestWithParam<Replay> {};

fs::path ReplayDir() { return fs::path(VORLAN_SOURCE_DIR) / "Tests" / "Replays"; }

}  // namespace

TEST_P(ReplayTest, PlaysTheSectorToItsExit) {
  const Replay& replay = GetParam();
  GameFolder folder;
  folder.WriteFile("zSettings.ini", ReplaySettings(replay.EffectsQuality));
  const std::string sector = replay.Sector, next = replay.Next ? replay.Next : "";
  const fs::path script = ReplayDir() / ("S_" + sector + ".txt");
  ASSERT_TRUE(fs::exists(script)) << script;
  fs::copy_file(script, folder.Dir() / "run.txt");
  const fs::path save = ReplayDir() / "Save" / (sector + ".sav");
  if (fs::exists(save)) {
    fs::create_directories(folder.Dir() / "Save");
    fs::copy_file(save, folder.Dir() / "Save" / save.filename());
  }
  if (replay.Prepare) {
    fs::create_directories(folder.Dir() / "Save");
    replay.Prepare(folder.Dir() / "Save");
    ASSERT_TRUE(fs::exists(folder.Dir() / "Save" / (sector + ".sav")));
  }

  ProcessLaunch launch = GameProcess::GameLaunch(
      folder, {"-script", (folder.Dir() / "run.txt").string(), "-scene", "TzsS_" + sector}, {});
  const RunResult run = RunToEnd(folder, launch, 840s);
  EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
  EXPECT_EQ(run.Stderr.find("[message box]"), std::string::npos) << run.Stderr;

  folder.KeepScreenshots("replays");
  EXPECT_TRUE(folder.LogHas("Sector started: " + sector));
  for (const std::string& line : folder.LogLines()) {
    EXPECT_EQ(line.find("File not found"), std::string::npos) << line;
    EXPECT_EQ(line.find("Assertion failure"), std::string::npos) << line;
  }
  if (next.empty()) {
    // The script's own wait for the closing comic decides the exit code above.
    for (const auto& entry : fs::directory_iterator(folder.Dir() / "Save"))
      EXPECT_EQ(entry.path().filename().string(), sector + ".sav") << "saved on the way to the closing comic";
    EXPECT_EQ(folder.ReadFile("zSettings.ini").find("LastSector="), std::string::npos);
    return;
  }
  EXPECT_TRUE(fs::exists(folder.Dir() / "Save" / (next + ".sav"))) << "no save for " << next;
  const std::string settings = folder.ReadFile("zSettings.ini");
  EXPECT_NE(settings.find("LastSector=" + next), std::string::npos) << settings;
  EXPECT_TRUE(folder.LogHas("Sector started: " + next)) << "the exit was not taken";
}

INSTANTIATE_TEST_SUITE_P(Sectors, ReplayTest, ::testing::ValuesIn(kReplays),
                         [](const ::testing::TestParamInfo<Replay>& aInfo) {
                           return std::string("S") + aInfo.param.Sector;
                         });
