// Sectors and menus played by scripts in the running game: the training ground fought to the
// hero's death and left through Escape, the test items sector's backpack, the start scene, menu
// and settings pages, and "continue" from a prepared save. Every run is made twice and (but for
// continue) must give the same screenshots byte for byte; the shots are kept in build/screenshots/ to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "Screenshots.h"
#include "VorlanPaths.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// Post effects on: the death's smear is theirs. Russian, as the texts the scripts wait for.
std::string Settings(int aWidth, int aHeight, bool aPostEffects) {
  return "[Render]\r\nWidth=" + std::to_string(aWidth) + "\r\nHeight=" + std::to_string(aHeight) +
         "\r\nFullScreen=0\r\nPostEffects=" + (aPostEffects ? "1" : "0") +
         "\r\n[System]\r\nLanguage=Russian\r\n[Game]\r\nShowFPS=0\r\n";
}

struct SectorRun {
  GameFolder Folder;
  RunResult Result;
  Picture Shot(const std::string& aName) const { return ReadShot(Folder.Dir() / aName); }
};

// Runs the script text aScript on aScene (none: the game's own start) with aSettings; the run
// must end well and clean.
void PlayScript(SectorRun& aRun, const std::string& aScene, const std::string& aScript, const std::string& aSettings) {
  aRun.Folder.WriteFile("zSettings.ini", aSettings);
  aRun.Folder.WriteFile("run.txt", aScript);
  std::vector<std::string> args{"-script", (aRun.Folder.Dir() / "run.txt").string()};
  if (!aScene.empty()) args.insert(args.end(), {"-scene", aScene});
  ProcessLaunch launch = GameProcess::GameLaunch(aRun.Folder, args, {});
  aRun.Result = RunToEnd(aRun.Folder, launch, 600s);
  EXPECT_EQ(aRun.Result.ExitCode, 0) << aRun.Result.Stderr;
  EXPECT_EQ(aRun.Result.Stderr.find("[message box]"), std::string::npos) << aRun.Result.Stderr;
  for (const std::string& line : aRun.Folder.LogLines()) {
    EXPECT_EQ(line.find("File not found"), std::string::npos) << line;
    EXPECT_EQ(line.find("Assertion failure"), std::string::npos) << line;
  }
}

// A script kept beside the tests (players may run it by hand).
std::string ScriptFile(const char* aName) {
  std::ifstream f(fs::path(VORLAN_SOURCE_DIR) / "Tests" / "EndToEnd" / aName, std::ios::binary);
  EXPECT_TRUE(f.good()) << aName;
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Each named shot of both runs must be the same file, byte for byte.
void ExpectSameShots(const SectorRun& a, const SectorRun& b, const std::vector<std::string>& aShots) {
  for (const std::string& shot : aShots) {
    const std::string x = a.Folder.ReadFile(shot), y = b.Folder.ReadFile(shot);
    EXPECT_FALSE(x.empty()) << shot << " was not written";
    EXPECT_TRUE(x == y) << shot << ": the two runs differ";
  }
}

// Kept for people to look at.
void KeepShots(const SectorRun& aRun, const std::string& aFolder, const std::vector<std::string>& aShots) {
  const fs::path out = fs::path(VORLAN_BIN_DIR).parent_path() / "screenshots" / aFolder;
  fs::create_directories(out);
  for (const std::string& shot : aShots)
    if (fs::exists(aRun.Folder.Dir() / shot))
      fs::copy_file(aRun.Folder.Dir() / shot, out / shot, fs::copy_options::overwrite_existing);
}

// The status panel stands at the top right; its life bar runs along one row of it. The lit
// (filled) pixels of that row: cyan, orange or red by health, over a dark empty bar.
constexpr int kBarRow = 141, kBarFromRight = 350, kBarToRight = 40;
int LifeBarPixels(const Picture& aShot) {
  return aShot.Count(aShot.Width - kBarFromRight, kBarRow, aShot.Width - kBarToRight, kBarRow + 1,
                     [](Rgb c) { return std::max({c.R, c.G, c.B}) > 120; });
}

// Whether the slot centred at (aX, aY) shows an item: an empty slot is a dark cloth with no
// channel above 60; even the grey icons (pistol, magazine, knife) light some tens of pixels.
bool SlotShowsAnItem(const Picture& aShot, int aX, int aY) {
  return aShot.Count(aX - 24, aY - 24, aX + 24, aY + 24, [](Rgb c) { return std::max({c.R, c.G, c.B}) > 60; }) > 30;
}

}  // namespace

TEST(SectorRun, TrainingHeroRunsFightsAndDiesAndTheMenuFollowsAlikeInTwoRuns) {
  const std::vector<std::string> shots{"start.png", "run.png",     "duck.png",    "jump.png",   "blow.png",
                                       "hurt.png",  "death.png",   "death2s.png", "fading.png", "menu.png"};
  const std::string script = ScriptFile("Training.txt");
  SectorRun first, second;
  for (SectorRun* run : {&first, &second}) PlayScript(*run, "TzsTraining", script, Settings(640, 480, true));
  ASSERT_EQ(first.Result.ExitCode, 0) << "the hero did not die, or the menu did not follow in time";
  ExpectSameShots(first, second, shots);
  KeepShots(first, "training", shots);

  // Each move changes the street below the panel.
  std::vector<Picture> p;
  for (const std::string& shot : shots) p.push_back(first.Shot(shot));
  const int w = p[0].Width, h = p[0].Height;
  for (size_t i = 1; i < 6; ++i)
    EXPECT_GT(ChangedPixels(p[i - 1], p[i], 0, 200, w, h), 500) << shots[i] << " shows no move since " << shots[i - 1];
  // The dummy's blows empty the life bar: full at the start, shorter once hurt, empty at death.
  const int full = LifeBarPixels(p[0]), hurt = LifeBarPixels(p[5]), dead = LifeBarPixels(p[6]);
  EXPECT_GT(full, 250);
  EXPECT_LT(hurt, full - 40);
  EXPECT_GT(hurt, 10);
  EXPECT_LT(dead, 10);
  // The death effect goes on (smear and zoom), then the picture fades out before the menu.
  EXPECT_GT(ChangedPixels(p[6], p[7], 0, 0, w, h), 5000);
  // The street between the panel and the usable name's subtitle, free of the dialogue lines.
  auto streetLight = [w](const Picture& aShot) {
    double sum = 0;
    for (int y = 170; y < 440; ++y)
      for (int x = 0; x < w; ++x) {
        const Rgb c = aShot.At(x, y);
        sum += c.R + c.G + c.B;
      }
    return sum;
  };
  EXPECT_LT(streetLight(p[8]), streetLight(p[7]) * 0.85) << "no fade half way through it";
  EXPECT_TRUE(first.Folder.LogHas("Sector started: TzsTraining"));
}

TEST(SectorRun, EscapeThenEnterInTheTrainingGroundGoesToTheMenu) {
  const std::string script =
      "wait scene TzsTraining\nwait 1s\nscreenshot before.png\n"
      "key down Esc\nwait 3\nkey up Esc\nwait 0.5s\nscreenshot query.png\n"
      "key down Enter\nwait 3\nkey up Enter\nwait scene TzsGameMenu 1.5s\nwait 1s\nscreenshot menu.png\nquit\n";
  const std::vector<std::string> shots{"before.png", "query.png", "menu.png"};
  SectorRun first, second;
  for (SectorRun* run : {&first, &second}) PlayScript(*run, "TzsTraining", script, Settings(640, 480, false));
  ASSERT_EQ(first.Result.ExitCode, 0) << "Enter on the query did not lead to the menu";
  ExpectSameShots(first, second, shots);
  KeepShots(first, "training", {"query.png"});
  // The query stands in the middle of the screen.
  const Picture before = first.Shot("before.png"), query = first.Shot("query.png");
  EXPECT_GT(ChangedPixels(before, query, 200, 180, 440, 300), 10000);
}

TEST(SectorRun, TestItemsBackPackPicksUpPocketsCombinesHealsThrowsDropsAndZoomsAlikeInTwoRuns) {
  const std::vector<std::string> shots{"start.png",    "picked.png", "backpack.png", "pocket3.png", "cocktail.png",
                                       "medkit0s.png", "medkit10s.png", "throw.png", "thrown.png",   "knife.png",
                                       "usage.png",    "zoom.png",   "closed.png", "empty.png",
                                       "street.png",   "glow.png"};
  const std::string script = ScriptFile("TestItems.txt");
  SectorRun first, second;
  for (SectorRun* run : {&first, &second}) PlayScript(*run, "TzsTestItems", script, Settings(1024, 768, false));
  ASSERT_EQ(first.Result.ExitCode, 0);
  ExpectSameShots(first, second, shots);
  KeepShots(first, "testitems", shots);

  // The backpack's places at 1024 x 768: the grid's first two rows, the pockets, a ground slot.
  const int gridX[] = {630, 705, 780, 855, 930}, row1 = 245, row2 = 320;
  const int pocketX[] = {670, 767, 863, 960}, pocketY = 85;
  const int groundX = 630, groundY = 562;
  // K took all five lying things: magazine, medkit, fluid, paper, knife, then brick, rag, bottle.
  const Picture backpack = first.Shot("backpack.png");
  for (int x : gridX) EXPECT_TRUE(SlotShowsAnItem(backpack, x, row1)) << "first row at " << x;
  for (int x : {630, 705, 780}) EXPECT_TRUE(SlotShowsAnItem(backpack, x, row2)) << "second row at " << x;
  EXPECT_FALSE(SlotShowsAnItem(backpack, 855, row2));
  EXPECT_FALSE(SlotShowsAnItem(backpack, groundX, groundY)) << "something was left lying";
  EXPECT_TRUE(SlotShowsAnItem(backpack, pocketX[0], pocketY)) << "the pistol's pocket";
  EXPECT_FALSE(SlotShowsAnItem(backpack, pocketX[2], pocketY));
  // The brick went into pocket 3 and left the grid: rag and bottle moved up.
  const Picture pocketed = first.Shot("pocket3.png");
  EXPECT_TRUE(SlotShowsAnItem(pocketed, pocketX[2], pocketY));
  EXPECT_TRUE(SlotShowsAnItem(pocketed, 705, row2));
  EXPECT_FALSE(SlotShowsAnItem(pocketed, 780, row2));
  // The rag onto the bottle: one thing where there were two, and its hint under the mouse.
  const Picture cocktail = first.Shot("cocktail.png");
  EXPECT_TRUE(SlotShowsAnItem(cocktail, 630, row2));
  EXPECT_FALSE(SlotShowsAnItem(cocktail, 705, row2));
  EXPECT_GT(ChangedPixels(pocketed, cocktail, 240, 330, 630, 450), 3000) << "no hint";
  // The medkit heals over ten seconds: a longer bar, and the medkit gone from the grid.
  const Picture before = first.Shot("medkit0s.png"), after = first.Shot("medkit10s.png");
  EXPECT_GT(LifeBarPixels(after), LifeBarPixels(before) + 20);
  EXPECT_GT(ChangedPixels(before, after, 680, 220, 730, 270), 300);
  // O threw the brick from pocket 3 at the dummy, which stood a little to the right.
  const Picture thrown = first.Shot("thrown.png");
  EXPECT_FALSE(SlotShowsAnItem(thrown, pocketX[2], pocketY));
  EXPECT_GT(ChangedPixels(first.Shot("throw.png"), thrown, 600, 500, 1024, 720), 2000) << "the dummy did not move";
  // The knife, dropped outside every window, lies at the hero's feet: a ground slot shows it.
  const Picture knife = first.Shot("knife.png");
  EXPECT_TRUE(SlotShowsAnItem(knife, groundX, groundY));
  EXPECT_FALSE(SlotShowsAnItem(knife, 930, row1));
  // "Приблизить" on the paper shows its code large in the middle of the screen; a key closes it.
  const Picture usage = first.Shot("usage.png"), zoom = first.Shot("zoom.png"), closed = first.Shot("closed.png");
  EXPECT_GT(ChangedPixels(usage, zoom, 312, 184, 712, 584), 40000);
  // Closed: no paper left where the code stood (left of the hero and the window).
  auto paper = [](const Picture& aShot) {
    return aShot.Count(312, 300, 490, 420, [](Rgb c) { return c.R > 190 && c.G > 180 && c.B > 140; });
  };
  EXPECT_GT(paper(zoom), 10000);
  EXPECT_LT(paper(closed), 100);
  // The mouse rests on the paper's slot: its frame is drawn pressed, light where the others are
  // dark (the top edge, between the corners).
  auto litEdge = [](const Picture& aShot, int aX) {
    return aShot.Count(aX - 20, row1 - 33, aX + 20, row1 - 31, [](Rgb c) { return c.R > 120; });
  };
  EXPECT_GT(litEdge(closed, 780), 30) << "the hovered slot";
  EXPECT_LT(litEdge(closed, 630), 5);
  EXPECT_LT(litEdge(knife, 780), 5) << "the same slot with the mouse away";
  // The pistol's status at the top right of its pocket: a light 1, then a red 0 once fired.
  auto status = [&](const Picture& aShot, bool aRed) {
    return aShot.Count(pocketX[0] + 18, pocketY - 32, pocketX[0] + 34, pocketY - 20, [aRed](Rgb c) {
      return aRed ? c.R > 150 && c.G < 110 && c.B < 110 : c.R > 150 && c.G > 150 && c.B > 150;
    });
  };
  const Picture empty = first.Shot("empty.png");
  EXPECT_GT(status(closed, false), 3) << "the 1 of the loaded pistol";
  EXPECT_EQ(status(closed, true), 0);
  EXPECT_GT(status(empty, true), 3) << "the red 0 of the empty pistol";
  EXPECT_EQ(status(empty, false), 0);
  // Shift held: what lies in the street (the red brick by the dummy) flares a pale cyan for a
  // moment; nothing in the dark street is that light otherwise.
  auto cyan = [](const Picture& aShot) {
    return aShot.Count(0, 384, 1024, 768, [](Rgb c) { return c.G > 200 && c.B > 200; });
  };
  const int unlit = cyan(first.Shot("street.png")), lit = cyan(first.Shot("glow.png"));
  EXPECT_GT(lit, unlit + 100) << unlit << " -> " << lit;
}

// The menu at 1024 x 768: its buttons' centres, and the settings window's tabs.
constexpr int kMenuX = 175, kNewGameY = 413, kContinueY = 443, kSettingsY = 503;

// The texture cache the start scene warms, as the build's runs have left it, taken once: both
// runs start from the same copy in a Media folder of their own.
class CacheSnapshot {
 public:
  CacheSnapshot() {
    for (const char* name : {"Textures.cch", "Textures.ctn"}) {
      std::ifstream f(fs::path(VORLAN_BIN_DIR) / "Media" / name, std::ios::binary);
      fFiles.emplace_back(name, std::string(std::istreambuf_iterator<char>(f), {}));
    }
  }
  void CopyInto(const GameFolder& aFolder) const {
    const fs::path media = aFolder.UnshareMedia([](const std::string& aName) { return aName.starts_with("Textures."); });
    for (const auto& [name, bytes] : fFiles) {
      std::ofstream f(media / name, std::ios::binary);
      f << bytes;
    }
  }

 private:
  std::vector<std::pair<std::string, std::string>> fFiles;
};

TEST(MenuRun, StartSceneMenuEverySettingsTabAndNewGameAlikeInTwoRuns) {
  const std::vector<std::string> tabs{"graphics.png", "controls.png", "game.png", "sound.png", "system.png", "display.png"};
  const int tabY[] = {203, 277, 351, 424, 499, 569};
  std::string script = "wait scene TzsInit\nwait 0.5s\nscreenshot init.png\nwait scene TzsGameMenu 30s\nwait 1s\n"
                       "screenshot menu1.png\nwait 1s\nscreenshot menu2.png\n";
  script += "click " + std::to_string(kMenuX) + " " + std::to_string(kSettingsY) + "\nwait 1s\n";
  for (size_t i = 0; i < tabs.size(); ++i)
    script += "click 152 " + std::to_string(tabY[i]) + "\nwait 0.5s\nscreenshot " + tabs[i] + "\n";
  script += "click 617 716\nwait 1s\nscreenshot closed.png\n";
  script += "click " + std::to_string(kMenuX) + " " + std::to_string(kNewGameY) + "\nwait scene TzsI_001 5s\nwait 1s\n"
            "screenshot comic.png\nquit\n";
  std::vector<std::string> shots{"init.png", "menu1.png", "menu2.png", "closed.png", "comic.png"};
  shots.insert(shots.end(), tabs.begin(), tabs.end());
  SectorRun first, second;
  const CacheSnapshot cache;
  for (SectorRun* run : {&first, &second}) {
    cache.CopyInto(run->Folder);
    PlayScript(*run, "", script, Settings(1024, 768, false));
  }
  ASSERT_EQ(first.Result.ExitCode, 0) << "a scene did not come in time";
  ExpectSameShots(first, second, shots);
  KeepShots(first, "menu", shots);

  const Picture init = first.Shot("init.png"), menu1 = first.Shot("menu1.png"), menu2 = first.Shot("menu2.png");
  const int w = init.Width, h = init.Height;
  EXPECT_GT(ChangedPixels(init, menu1, 0, 0, w, h), w * h / 4);
  // The street flickers and it rains: a second later the picture is another.
  EXPECT_GT(ChangedPixels(menu1, menu2, 350, 0, w, h), 2000);
  // Each tab shows its own page where the last one was.
  Picture last = first.Shot(tabs[0]);
  EXPECT_GT(ChangedPixels(menu2, last, 310, 85, 960, 675), 100000);
  for (size_t i = 1; i < tabs.size(); ++i) {
    const Picture page = first.Shot(tabs[i]);
    EXPECT_GT(ChangedPixels(last, page, 310, 85, 960, 675), 2000) << tabs[i] << " shows the page before it";
    last = page;
  }
  // Closed, the street is back where the page was, and the menu's title as it stood.
  const Picture closed = first.Shot("closed.png");
  EXPECT_GT(ChangedPixels(last, closed, 310, 85, 960, 675), 100000);
  EXPECT_LT(ChangedPixels(menu2, closed, 100, 338, 250, 366), 50);
  EXPECT_GT(ChangedPixels(menu2, first.Shot("comic.png"), 0, 0, w, h), w * h / 4);
}

// A save of sector 0002 with the hero at 24 of 60, no damage, no attributes, no items.
std::string SaveOfHealth24() {
  std::string bytes{'\x01', '\x00'};
  auto single = [&bytes](float aValue) {
    char b[4];
    std::memcpy(b, &aValue, 4);  // little-endian, as the machine
    bytes.append(b, 4);
  };
  single(24);
  single(60);
  bytes.append(10 * 10, '\0');  // ten damages, 80-bit zeros
  bytes.append(4 * 4, '\0');    // no attributes text; no pocket, main or influence items
  return bytes;
}

TEST(MenuRun, ContinueGoesToTheLastSectorWithTheSavedHealthOnTheBar) {
  const std::string script = "wait scene TzsGameMenu 30s\nwait 1s\nclick " + std::to_string(kMenuX) + " " +
                             std::to_string(kContinueY) + "\nwait scene TzsS_0002 5s\nwait 1s\nscreenshot sector.png\nquit\n";
  SectorRun first, second;
  const CacheSnapshot cache;
  for (SectorRun* run : {&first, &second}) {
    cache.CopyInto(run->Folder);
    fs::create_directories(run->Folder.Dir() / "Save");
    run->Folder.WriteFile("Save/0002.sav", SaveOfHealth24());
    PlayScript(*run, "", script, Settings(1024, 768, false) + "[GameStatus]\r\nLastSector=0002\r\n");
  }
  ASSERT_EQ(first.Result.ExitCode, 0) << "the sector did not start";
  // Not compared byte for byte yet: sector 0002 reached through the menu does not draw the same
  // frame in two runs (open).
  KeepShots(first, "menu", {"sector.png"});
  EXPECT_TRUE(first.Folder.LogHas("Sector started: 0002"));
  // 40 % of the full bar (290 lit pixels of the row at 60 of 60). Sector 0001 would not do: its
  // story hurts the hero at the start.
  const int bar = LifeBarPixels(first.Shot("sector.png"));
  EXPECT_GT(bar, 95);
  EXPECT_LT(bar, 140);
}
