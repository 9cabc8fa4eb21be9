// The real game program under a virtual display: start-up and shut-down as the log tells them.
#include <gtest/gtest.h>

#include <algorithm>

#include "GameProcess.h"
#include "X11Close.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// A windowed, small, effect-free set-up so that software OpenGL starts quickly.
const char* kWindowedSettings =
    "[Render]\r\nWidth=640\r\nHeight=480\r\nFullScreen=0\r\nPostEffects=0\r\n"
    "[System]\r\nLanguage=English\r\n";

// Starts the game, waits until its loop runs, and asks it to stop by aStop.
int RunUntilRunning(GameFolder& aFolder, const std::vector<std::string>& aArgs,
                    const std::function<void(GameProcess&)>& aStop) {
  GameProcess game(aFolder, aArgs);
  EXPECT_TRUE(game.Started());
  EXPECT_TRUE(WaitForLogLine(aFolder, "Starting Rendering...")) << "the main loop never started";
  std::this_thread::sleep_for(300ms);  // a few passes of the loop
  aStop(game);
  const auto code = game.Wait(60s);
  EXPECT_TRUE(code.has_value()) << "the game did not end";
  return code.value_or(-1000);
}

void StopBySigterm(GameProcess& aGame) { aGame.Signal(SIGTERM); }

std::vector<std::string> Lines(const GameFolder& aFolder) { return aFolder.LogLines(); }

// Index of the first line equal to aLine at or after aFrom, or -1.
int IndexOf(const std::vector<std::string>& aLines, const std::string& aLine, int aFrom = 0) {
  for (int i = aFrom; i < static_cast<int>(aLines.size()); ++i)
    if (aLines[i] == aLine) return i;
  return -1;
}

}  // namespace

TEST(GameRun, LogTellsTheWholeStartUpAndShutDownInOrder) {
  GameFolder folder;
  folder.WriteFile("zSettings.ini", kWindowedSettings);
  EXPECT_EQ(RunUntilRunning(folder, {}, StopBySigterm), 0);

  const std::string raw = folder.ReadFile("zLog.txt");
  ASSERT_GE(raw.size(), 4u);
  EXPECT_NE(raw.substr(0, 2), std::string("\xFF\xFE", 2)) << "no byte-order mark";
  EXPECT_EQ(raw.substr(raw.size() - 4), std::string("\r\0\n\0", 4)) << "UTF-16LE lines ended by CR LF";

  const auto lines = Lines(folder);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind("Vorlan started: ", 0), 0u);
  EXPECT_EQ(lines[1], std::string(64, '-'));
  const std::vector<std::string> sequence = {
      "Installing fonts...",
      "Creating engine...",
      "Creating Display controller...",
      "Creating Input controller...",
      "Creating FileSystem controller...",
      "Creating Sound controller...",
      "Creating Time controller...",
      "Running engine...",
      "Creating Rendering controller...",
      "System Info...",
      "Starting Rendering...",
      "Load shader: PostEffects",
      "Load shader: DownSample",
      "Load shader: Blur_1",
      "Load shader: Blur_2",
      "Load shader: Color",
      "Load shader: Texture",
      "Load shader: Shadow",
      "Load shader: ReflecTex",
      "Load shader: ReflecTexEx",
      "Load shader: DispNoise",
      "Load shader: Disp",
      "Load shader: DispA",
      "Load shader: TexAndDisp",
      "Load shader: TexAndDispA",
      "Load shader: EntityLight",
      "Load shader: EntityLightA",
      "Close Rendering controller...",
      "Close Sound controller...",
      "Close Display controller...",
      "Close Input controller...",
      "Close Time controller...",
      "Close FileSystem controller...",
      "Correctly finished",
  };
  int at = 0;
  for (const auto& step : sequence) {
    const int found = IndexOf(lines, step, at);
    EXPECT_GE(found, at) << "missing or out of order: " << step;
    if (found >= 0) at = found + 1;
  }
  EXPECT_EQ(lines.back(), "Correctly finished");
  EXPECT_EQ(lines[lines.size() - 2], std::string(64, '-'));

  // The system information block carries the driver's real strings.
  const int info = IndexOf(lines, "System Info...");
  ASSERT_GE(info, 0);
  ASSERT_LT(info + 5, static_cast<int>(lines.size()));
  EXPECT_EQ(lines[info + 1].rfind("Vorlan version: 0.1.0.0 - ", 0), 0u) << lines[info + 1];
  EXPECT_EQ(lines[info + 2].rfind("Vendor: ", 0), 0u);
  EXPECT_GT(lines[info + 2].size(), std::string("Vendor: ").size());
  EXPECT_EQ(lines[info + 3].rfind("Renderer: ", 0), 0u);
  EXPECT_EQ(lines[info + 4].rfind("OpenGL version: ", 0), 0u);
  EXPECT_GT(lines[info + 4].size(), std::string("OpenGL version: ").size());
  EXPECT_EQ(lines[info + 5].rfind("GLSL version: ", 0), 0u);
  EXPECT_EQ(lines[info - 1], std::string(64, '-'));

  // A windowed start changes no display mode; the frame-rate summary follows the counter's close.
  EXPECT_EQ(IndexOf(lines, "Display mode changed"), -1);
  const int closeTime = IndexOf(lines, "Close Time controller...");
  const int closeFs = IndexOf(lines, "Close FileSystem controller...");
  for (int i = closeTime + 1; i < closeFs; ++i)
    EXPECT_TRUE(lines[i] == std::string(64, '-') || lines[i].rfind("Average FPS is: ", 0) == 0 ||
                lines[i].rfind("Maximum FPS is: ", 0) == 0)
        << lines[i];
}

TEST(GameRun, CloseBoxEndsTheLoopWithTheFullShutDown) {
  GameFolder folder;
  folder.WriteFile("zSettings.ini", kWindowedSettings);
  const int code = RunUntilRunning(folder, {}, [](GameProcess&) {
    EXPECT_TRUE(SendCloseRequest("Vesperland")) << "no window titled Vesperland";
  });
  EXPECT_EQ(code, 0);
  const auto lines = Lines(folder);
  EXPECT_GE(IndexOf(lines, "Close Rendering controller..."), 0);
  EXPECT_GE(IndexOf(lines, "Close FileSystem controller..."), 0);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Correctly finished");
}

TEST(GameRun, SafeSwitchInEverySpellingRewritesTheRenderKeys) {
  for (const std::string spelling : {"safe", "/SAFE", "-Safe", "-safemode"}) {
    GameFolder folder;
    folder.WriteFile("zSettings.ini",
                     "[Render]\r\nWidth=640\r\nHeight=480\r\nFullScreen=0\r\nPostEffects=1\r\nTextureSize=100\r\n"
                     "Gamma=80\r\n[System]\r\nLanguage=English\r\n");
    RunUntilRunning(folder, {spelling}, StopBySigterm);
    const std::string ini = folder.ReadFile("zSettings.ini");
    for (const char* kv : {"Width=1024", "Height=768", "Depth=32", "Freeq=60", "FullScreen=0", "PostEffects=0",
                           "VSync=1", "AllowTextureCache=1", "AllowTextureCompression=0", "TextureSize=50",
                           "TextureFilter=0", "EffectsQuality=0", "Shadows=0", "PerPixelLightning=0"})
      EXPECT_NE(ini.find(std::string(kv) + "\r\n"), std::string::npos) << spelling << ": " << kv;
    EXPECT_NE(ini.find("Gamma=80\r\n"), std::string::npos) << "keys outside the fourteen stay";
  }
}

TEST(GameRun, SecondInstanceLeavesAtOnceAndTouchesNothing) {
  GameFolder folder;
  folder.WriteFile("zSettings.ini", kWindowedSettings);
  GameProcess first(folder, {});
  ASSERT_TRUE(WaitForLogLine(folder, "Starting Rendering..."));
  const std::string logBefore = folder.ReadFile("zLog.txt");
  const std::string iniBefore = folder.ReadFile("zSettings.ini");

  GameProcess second(folder, {"safe"});
  const auto code = second.Wait(30s);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(folder.ReadFile("zSettings.ini"), iniBefore) << "the second instance must not apply 'safe'";
  const std::string logAfter = folder.ReadFile("zLog.txt");
  EXPECT_EQ(logAfter.substr(0, logBefore.size()), logBefore) << "the first instance's log is intact";

  first.Signal(SIGTERM);
  ASSERT_TRUE(first.Wait(60s).has_value());
  EXPECT_TRUE(folder.LogHas("Correctly finished"));
}

TEST(GameRun, VersionIsWrittenAndLoggedOnlyWhenItChanges) {
  GameFolder folder;
  folder.WriteFile("zSettings.ini", kWindowedSettings);
  RunUntilRunning(folder, {}, StopBySigterm);
  EXPECT_TRUE(folder.LogHas("Updating engine version..."));
  EXPECT_NE(folder.ReadFile("zSettings.ini").find("Version=0.1.0.0\r\n"), std::string::npos);

  RunUntilRunning(folder, {}, StopBySigterm);
  EXPECT_FALSE(folder.LogHas("Updating engine version...")) << "an unchanged version writes nothing";
  EXPECT_TRUE(folder.LogHas("Correctly finished"));
}

TEST(GameRun, LanguageTableIsWrittenAtExit) {
  GameFolder folder;
  folder.WriteFile("zSettings.ini", kWindowedSettings);
  RunUntilRunning(folder, {}, StopBySigterm);
  EXPECT_TRUE(std::filesystem::exists(folder.Dir() / "Lang" / "English.lng"));
  EXPECT_TRUE(std::filesystem::is_directory(folder.Dir() / "Save"));
  EXPECT_TRUE(std::filesystem::is_directory(folder.Dir() / "Media"));
}

TEST(GameRun, LanguageNameFromSettingsNeverLeavesTheLangFolder) {
  GameFolder folder;
  folder.WriteFile("zSettings.ini",
                   "[Render]\r\nWidth=640\r\nHeight=480\r\nFullScreen=0\r\nPostEffects=0\r\n"
                   "[System]\r\nLanguage=../../escape\r\n");
  RunUntilRunning(folder, {}, StopBySigterm);
  EXPECT_FALSE(std::filesystem::exists(folder.Dir().parent_path() / "escape.lng"));
  EXPECT_FALSE(std::filesystem::exists(folder.Dir() / "escape.lng"));
  bool wroteInLang = false;
  for (const auto& e : std::filesystem::directory_iterator(folder.Dir() / "Lang"))
    wroteInLang |= e.path().extension() == ".lng";
  EXPECT_TRUE(wroteInLang) << "the default language's table is written instead";
}

TEST(GameRun, LogThatCannotBeCreatedIsAFailedStart) {
  GameFolder folder;
  std::filesystem::create_directory(folder.Dir() / "zLog.txt");  // not a file: cannot be created
  GameProcess game(folder, {});
  const auto code = game.Wait(30s);
  ASSERT_TRUE(code.has_value());
  EXPECT_NE(*code, 0);
  EXPECT_FALSE(std::filesystem::exists(folder.Dir() / "zSettings.ini"));
}

TEST(GameRun, AnErrorOutOfTheEngineIsLoggedShownAndAFailedExit) {
  GameFolder folder;
  folder.WriteFile("zSettings.ini", kWindowedSettings);
  // No display to open: the engine cannot start its display controller.
  GameProcess game(folder, {}, {{"DISPLAY", ":4242"}, {"WAYLAND_DISPLAY", ""}});
  const auto code = game.Wait(30s);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 1);
  const auto lines = folder.LogLines();
  const bool logged = std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Error: ", 0) == 0; });
  EXPECT_TRUE(logged);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Finished with an error");
  EXPECT_FALSE(folder.LogHas("Correctly finished"));
}
