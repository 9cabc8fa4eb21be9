// The game played from its start by the repository's playthrough script, on a small window with
// low effects: every scene change it waits for must come, and the run must end cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "Core/zIniFile.h"
#include "Core/zStrings.h"
#include "GameProcess.h"
#include "Screenshots.h"
#include "Levels/zgS_0002.h"
#include "Sector/zgGameStatus.h"
#include "VorlanPaths.h"

using namespace e2e;
using namespace std::chrono_literals;

TEST(Playthrough, TheScriptPlaysFromTheStartSceneToTheCreditsAndOut) {
  GameFolder folder;
  folder.WriteFile("zSettings.ini",
                   "[Render]\r\nWidth=640\r\nHeight=480\r\nFullScreen=0\r\nPostEffects=0\r\nEffectsQuality=0\r\n"
                   "[Game]\r\nShowFPS=0\r\n");
  const fs::path script = fs::path(VORLAN_SOURCE_DIR) / "Tests" / "EndToEnd" / "Playthrough.txt";
  ASSERT_TRUE(fs::exists(script));
  fs::copy_file(script, folder.Dir() / "Playthrough.txt");
  ProcessLaunch launch = GameProcess::GameLaunch(folder, {"-script", (folder.Dir() / "Playthrough.txt").string()}, {});
  launch.Env.erase("VORLAN_MESSAGEBOX");
  launch.Unset = {"VORLAN_MESSAGEBOX"};
  const RunResult run = RunToEnd(folder, launch, 840s);
  EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
  EXPECT_EQ(run.Stderr.find("[message box]"), std::string::npos) << run.Stderr;
  EXPECT_TRUE(folder.LogHas("Correctly finished"));
  // Every scene the script awaited shows in the frame table, the sector among them.
  for (const char* scene : {"TzsInit: ", "TzsGameMenu: ", "TzsI_001: ", "TzsI_011: ", "TzsS_0001: ", "TzsS_0002: ", "TzsS_0003: ",
                            "TzsS_0004: ", "TzsS_0005: ", "TzsAuthors: "})
    EXPECT_NE(run.Stdout.find(std::string("\n") + scene), std::string::npos) << scene << "\n" << run.Stdout;
  // Each sector played was left through its exit: the next one's save, and the last sector reached.
  for (const char* save : {"0002.sav", "0003.sav", "0004.sav", "0005.sav"})
    EXPECT_TRUE(fs::exists(folder.Dir() / "Save" / save)) << save;
  EXPECT_NE(folder.ReadFile("zSettings.ini").find("LastSector=0005"), std::string::npos);
  // The kit was earned on the way: the transformer switched off again before the underpass, and
  // out of it the crate's knife beside his own and its magazine in the pistol.
  TzIniFile scratch(FromUtf8((folder.Dir() / "scratch.ini").string()));
  TzgGameStatus status(FromUtf8((folder.Dir() / "Save").string() + "/"), scratch);
  status.Load(u"0003");
  EXPECT_NE(status.mHeroAttributes.find(kTransformatorDisabled), TzString::npos);
  status.Load(u"0004");
  const auto pocket = [&status](const char16_t* aClass) {
    for (const TzgStatusInvItem& item : status.mItems_Slots)
      if (item.mInventoryClassName == aClass) return item;
    return TzgStatusInvItem{};
  };
  EXPECT_EQ(pocket(u"TzII_Knife_01").mCount, 2);
  EXPECT_GT(pocket(u"TzII_Pistol_01").mStatus, 2);
  // The crate's two boards are one stack: its count sits at the bottom right of its cell in the
  // backpack, in light text; the single magazine has none. The two fill the first two cells in
  // the order they were picked up, which varies. Nothing of the rain or the street behind the
  // window is that light.
  const Picture loot = ReadShot(folder.Dir() / "17-loot.png");
  const auto light = [&loot](int aLeft) {
    return loot.Count(aLeft, 260, aLeft + 24, 282, [](Rgb c) { return std::min({c.R, c.G, c.B}) > 170; });
  };
  const int first = light(265), second = light(340);
  EXPECT_TRUE((first > 10 && second == 0) || (first == 0 && second > 10))
      << "light pixels where the counts of the first two cells sit: " << first << ", " << second;
  std::cout << run.Stdout;
  folder.KeepScreenshots("playthrough");
}
