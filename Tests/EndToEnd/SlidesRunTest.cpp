// The comic, the credits and the way into the first sector in the running game, driven by "-script" over a
// small slide archive of patterned pictures made here: the bright-in, the subtitles' times,
// Page Down and skipping, the credits' scroll, and repeatable frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "../Resources/PictureFixtures.h"
#include "Core/zStreams.h"
#include "Core/zStrings.h"
#include "GameProcess.h"
#include "Screenshots.h"
#include "Resources/zSFS.h"
#include "VorlanPaths.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// The credits need the height to show their first line at 10 s; the other runs are smaller,
// and quicker.
constexpr int kW = 640, kH = 480, kSmallW = 400, kSmallH = 300;

// Post effects on: the fades and the bright-in are theirs. No texture cache: the test pictures
// must not reach the build's own cache.
std::string Settings(int aWidth, int aHeight) {
  return "[Render]\r\nWidth=" + std::to_string(aWidth) + "\r\nHeight=" + std::to_string(aHeight) +
         "\r\nFullScreen=0\r\nPostEffects=1\r\nAllowTextureCache=0\r\n"
         "[System]\r\nLanguage=Russian\r\n[Game]\r\nShowFPS=0\r\n";
}

// RGB rows of aWidth x aHeight from aPixel(x, y).
template <class F>
std::vector<uint8_t> Pixels(int aWidth, int aHeight, F aPixel) {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < aHeight; ++y)
    for (int x = 0; x < aWidth; ++x) {
      const Rgb c = aPixel(x, y);
      rgb.insert(rgb.end(), {c.R, c.G, c.B});
    }
  return rgb;
}

// The desert slide: blue and green stripes 20 pixels wide (50 on the small screen) over a
// black bottom fifth, where the subtitles go.
Rgb DesertPixel(int aX, int aY) {
  if (aY >= 96) return {0, 0, 0};
  return (aX / 20) % 2 ? Rgb{0, 200, 0} : Rgb{0, 0, 255};
}

// A game folder whose Media holds the built archives and fonts, but its own "Slide.sfs".
void UseTestSlides(const GameFolder& aFolder) {
  const fs::path media =
      aFolder.UnshareMedia([](const std::string& aName) { return aName == "Slide.sfs" || aName.starts_with("Textures."); });
  TzSFS_Writer writer;
  auto add = [&](const char16_t* aName, const std::vector<uint8_t>& aBytes) {
    TzMemoryStream stream(aBytes);
    writer.AddFile(aName, false, false, stream);
  };
  add(u"I_002.jpg", restest::EncodeJpeg(160, 120, Pixels(160, 120, DesertPixel)));
  // The glare adds nothing: black under the screen blend.
  add(u"I_002+.png", restest::EncodePng(160, 120, false, Pixels(160, 120, [](int, int) { return Rgb{}; })));
  // The credits' ground: a dark blue checker.
  add(u"I_004.jpg", restest::EncodeJpeg(160, 120, Pixels(160, 120, [](int x, int y) {
                                          return (x / 10 + y / 10) % 2 ? Rgb{10, 10, 40} : Rgb{20, 20, 60};
                                        })));
  writer.StoreToFile(FromUtf8((media / "Slide.sfs").string()));
}

RunResult RunScene(const GameFolder& aFolder, const std::string& aScene, const std::string& aScript,
                   int aWidth = kSmallW, int aHeight = kSmallH) {
  aFolder.WriteFile("zSettings.ini", Settings(aWidth, aHeight));
  aFolder.WriteFile("run.txt", aScript);
  const std::vector<std::string> args{"-script", (aFolder.Dir() / "run.txt").string(), "-scene", aScene};
  return RunToEnd(aFolder, GameProcess::GameLaunch(aFolder, args, {}), 280s);
}

bool IsLight(Rgb c) { return c.R > 180 && c.G > 180 && c.B > 180; }

// Light text pixels in the bottom fifth, where a subtitle stands.
int SubtitlePixels(const Picture& aShot) { return aShot.Count(0, kSmallH * 4 / 5, kSmallW, kSmallH, IsLight); }

bool IsBlue(Rgb c) { return c.B > 150 && c.R < 90 && c.G < 90; }
bool IsGreen(Rgb c) { return c.G > 120 && c.R < 90 && c.B < 90; }

}  // namespace

TEST(SlidesRun, DesertSlideBrightensInAndShowsItsSubtitlesOnTime) {
  GameFolder folder;
  UseTestSlides(folder);
  const RunResult run = RunScene(folder, "TzsI_002",
                           "wait 1\nscreenshot start.png\nwait 5.5s\nscreenshot picture.png\n"
                           "wait 2s\nscreenshot s7_5.png\nwait 1s\nscreenshot s8_5.png\n"
                           "wait 7s\nscreenshot s15_5.png\nwait 1s\nscreenshot s16_5.png\nquit\n");
  ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
  EXPECT_EQ(run.Stderr.find("I_002"), std::string::npos) << "the test pictures were not found: " << run.Stderr;

  EXPECT_GT(ReadShot(folder.Dir() / "start.png").Mean(), 220) << "not near white at the start";
  const Picture picture = ReadShot(folder.Dir() / "picture.png");
  ASSERT_EQ(picture.Width, kSmallW);
  // Stripe centres: blue at 25, green at 75, ... in the upper part of the screen.
  for (int stripe = 0; stripe < 8; ++stripe) {
    const Rgb c = picture.At(25 + 50 * stripe, 80);
    EXPECT_TRUE(stripe % 2 ? IsGreen(c) : IsBlue(c))
        << "stripe " << stripe << ": " << int(c.R) << "," << int(c.G) << "," << int(c.B);
  }

  struct Probe {
    const char* Shot;
    bool Subtitle;
  } probes[] = {{"s7_5.png", false}, {"s8_5.png", true}, {"s15_5.png", false}, {"s16_5.png", true}};
  for (const Probe& p : probes) {
    const int text = SubtitlePixels(ReadShot(folder.Dir() / p.Shot));
    if (p.Subtitle)
      EXPECT_GT(text, 150) << p.Shot;
    else
      EXPECT_LT(text, 20) << p.Shot;
  }
  // At this small size the long line wraps and grows upwards from the bottom edge; the top of the
  // picture stays clear, so the stripes there keep their colours.
  const Picture first = ReadShot(folder.Dir() / "s8_5.png");
  EXPECT_LT(first.Count(0, 0, kSmallW, kSmallH / 6, IsLight), 20);
  // Kept for people to look at.
  const fs::path out = fs::path(VORLAN_BIN_DIR).parent_path() / "screenshots";
  fs::create_directories(out);
  fs::copy_file(folder.Dir() / "s8_5.png", out / "slides_desert.png", fs::copy_options::overwrite_existing);
}

TEST(SlidesRun, PageDownGivesTheNextSlideAndAnotherKeyTheFirstSector) {
  GameFolder next, skip;
  UseTestSlides(next);
  UseTestSlides(skip);
  // Page Down during the poem: the desert slide starts from white. A key there skips on to the
  // first sector, the skip target the poem set.
  const RunResult pageDown = RunScene(next, "TzsI_001",
                                "wait 1s\nscreenshot poem.png\nkey down 34\nwait 1\nkey up 34\nwait 2\n"
                                "screenshot next.png\nwait 1s\nkey down Space\nwait 1\nkey up Space\nwait 3\n"
                                "screenshot sector.png\nquit\n");
  ASSERT_EQ(pageDown.ExitCode, 0) << pageDown.Stderr;
  EXPECT_LT(ReadShot(next.Dir() / "poem.png").Mean(), 40) << "the poem fades in from black";
  EXPECT_GT(ReadShot(next.Dir() / "next.png").Mean(), 220) << "no bright-in of the next slide";
  EXPECT_TRUE(next.LogHas("Sector started: 0001"));

  const RunResult other = RunScene(skip, "TzsI_001",
                             "wait 1s\nkey down Esc\nwait 1\nkey up Esc\nwait 3\nquit\n");
  ASSERT_EQ(other.ExitCode, 0) << other.Stderr;
  EXPECT_TRUE(skip.LogHas("Sector started: 0001"));
}

TEST(SlidesRun, CreditsFirstLineRisesFiftyPixelsASecondFromBelowTheScreen) {
  GameFolder folder;
  UseTestSlides(folder);
  const RunResult run =
      RunScene(folder, "TzsAuthors", "wait 6s\nscreenshot t6.png\nwait 4s\nscreenshot t10.png\nquit\n", kW, kH);
  ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
  for (const auto& [shot, t] : {std::pair{"t6.png", 6}, {"t10.png", 10}}) {
    const Picture p = ReadShot(folder.Dir() / shot);
    const int top = kH + 100 - 50 * t;  // the first line's label, 30 pixels high
    // The heading is warm and bold; find its rows near where it should be.
    auto warm = [](Rgb c) { return c.R > 170 && c.G > 140 && c.B < 150 && c.R > c.B + 60; };
    int first = -1, last = -1;
    for (int y = std::max(top - 40, 0); y < std::min(top + 70, kH); ++y)
      if (p.Count(100, y, 500, y + 1, warm) > 0) {
        if (first < 0) first = y;
        last = y;
      }
    ASSERT_GE(first, 0) << shot << ": no heading near row " << top;
    EXPECT_GE(first, top - 3) << shot;
    EXPECT_LE(last, top + 33) << shot;
    EXPECT_EQ(p.Count(0, 0, 95, kH, warm), 0) << shot << ": the lines start 100 pixels in";
  }
  const fs::path out = fs::path(VORLAN_BIN_DIR).parent_path() / "screenshots";
  fs::create_directories(out);
  fs::copy_file(folder.Dir() / "t6.png", out / "slides_credits.png", fs::copy_options::overwrite_existing);
}

TEST(SlidesRun, TwoRunsOfOneScriptGiveIdenticalFrames) {
  const std::string script = "wait 3s\nscreenshot a.png\nquit\n";
  GameFolder first, second;
  for (GameFolder* folder : {&first, &second}) {
    UseTestSlides(*folder);
    const RunResult run = RunScene(*folder, "TzsI_002", script);
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
  }
  const std::string a = first.ReadFile("a.png"), b = second.ReadFile("a.png");
  ASSERT_FALSE(a.empty());
  EXPECT_TRUE(a == b) << "two runs gave different frames";
}
