// The real game program under a virtual display: start-up and shut-down as the log tells them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>

#include "Core/zStreams.h"
#include "Core/zStrings.h"
#include "GameProcess.h"
#include "PrivateDisplay.h"
#include "Resources/zSFS.h"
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
  // The game runs from the folder's own copy with the test environment (null audio, message boxes
  // on standard error), and GameProcess's destructor kills it if Wait never saw it end.
  GameProcess game(aFolder, aArgs);
  EXPECT_TRUE(game.Started());
  // The game logs "Starting Rendering..." when the main loop is about to begin. WaitForLogLine
  // rereads the log every 50 ms for up to 60 s.
  EXPECT_TRUE(WaitForLogLine(aFolder, "Starting Rendering...")) << "the main loop never started";
  std::this_thread::sleep_for(300ms);  // a few passes of the loop
  aStop(game);
  const auto code = game.Wait(60s);
  EXPECT_TRUE(code.has_value()) << "the game did not end";
  // -1000 is the same value RunResult uses for a run that did not end, so a caller expecting 0
  // fails instead of reading an empty optional.
  return code.value_or(-1000);
}

// SIGTERM is the polite stop: the callers expect exit code 0 and the full shut-down in the log
// after it.
void StopBySigterm(GameProcess& aGame) { aGame.Signal(SIGTERM); }

std::vector<std::string> Lines(const GameFolder& aFolder) { return aFolder.LogLines(); }

// Index of the first line equal to aLine at or after aFrom, or -1.
int IndexOf(const std::vector<std::string>& aLines, const std::string& aLine, int aFrom = 0) {
  // Searching from aFrom lets a caller move the start past each match, which turns repeated
  // lookups into an order check.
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
  // The file must start straight with text, not with the two-byte UTF-16LE byte-order mark.
  EXPECT_NE(raw.substr(0, 2), std::string("\xFF\xFE", 2)) << "no byte-order mark";
  // The final four bytes are CR and LF, each with a zero high byte, so the last line is terminated
  // too.
  EXPECT_EQ(raw.substr(raw.size() - 4), std::string("\r\0\n\0", 4)) << "UTF-16LE lines ended by CR LF";

  const auto lines = Lines(folder);
  ASSERT_FALSE(lines.empty());
  // rfind starting at 0 can only match at the front, so comparing its result with 0 is a prefix
  // test.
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
  // Each search starts one past the previous match. For example, with "Installing fonts..." at 2,
  // "Creating engine..." is sought from 3, so a step logged before its predecessor is not found.
  int at = 0;
  for (const auto& step : sequence) {
    const int found = IndexOf(lines, step, at);
    // A missing step gives -1, which fails here and leaves at unchanged, so the remaining steps
    // are still checked in order.
    EXPECT_GE(found, at) << "missing or out of order: " << step;
    if (found >= 0) at = found + 1;
  }
  EXPECT_EQ(lines.back(), "Correctly finished");
  EXPECT_EQ(lines[lines.size() - 2], std::string(64, '-'));

  // The system information block carries the driver's real strings.
  const int info = IndexOf(lines, "System Info...");
  ASSERT_GE(info, 0);
  // The five lines after "System Info..." are read by index, so they must all exist first.
  ASSERT_LT(info + 5, static_cast<int>(lines.size()));
  EXPECT_EQ(lines[info + 1].rfind("Vorlan version: 0.1.0.0 - ", 0), 0u) << lines[info + 1];
  EXPECT_EQ(lines[info + 2].rfind("Vendor: ", 0), 0u);
  // The vendor must be more than its label: an empty driver string would leave only "Vendor: ".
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
  // Between closing the time controller and the file system controller, only separator lines and
  // the two frame-rate lines may appear.
  for (int i = closeTime + 1; i < closeFs; ++i)
    EXPECT_TRUE(lines[i] == std::string(64, '-') || lines[i].rfind("Average FPS is: ", 0) == 0 ||
                lines[i].rfind("Maximum FPS is: ", 0) == 0)
        << lines[i];
}

TEST(GameRun, CloseBoxEndsTheLoopWithTheFullShutDown) {
  GameFolder folder;
  folder.WriteFile("zSettings.ini", kWindowedSettings);
  // SendCloseRequest asks the window titled Vesperland to close, as the window manager's close box
  // would, and returns false when no such window exists.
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
    // A fresh folder per spelling means every settings file starts from the same text.
    GameFolder folder;
    folder.WriteFile("zSettings.ini",
                     "[Render]\r\nWidth=640\r\nHeight=480\r\nFullScreen=0\r\nPostEffects=1\r\nTextureSize=100\r\n"
                     "Gamma=80\r\n[System]\r\nLanguage=English\r\n");
    // The exit code is ignored here: only the rewritten settings file is checked.
    RunUntilRunning(folder, {spelling}, StopBySigterm);
    const std::string ini = folder.ReadFile("zSettings.ini");
    // These fourteen Render keys are the ones the safe switch resets. Each is sought with its CR
    // LF so that, say, "Width=1024" cannot match inside "Width=10240".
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

  // The second instance shares the first's folder, and so its VORLAN_INSTANCE name. It is given
  // "safe" so that any settings rewrite on its part would show up.
  GameProcess second(folder, {"safe"});
  const auto code = second.Wait(30s);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(folder.ReadFile("zSettings.ini"), iniBefore) << "the second instance must not apply 'safe'";
  const std::string logAfter = folder.ReadFile("zLog.txt");
  // The first instance may keep appending, so only the part that existed before is compared.
  EXPECT_EQ(logAfter.substr(0, logBefore.size()), logBefore) << "the first instance's log is intact";

  first.Signal(SIGTERM);
  ASSERT_TRUE(first.Wait(60s).has_value());
  EXPECT_TRUE(folder.LogHas("Correctly finished"));
}

TEST(GameRun, VersionIsWrittenAndLoggedOnlyWhenItChanges) {
  GameFolder folder;
  folder.WriteFile("zSettings.ini", kWindowedSettings);
  // A fresh folder's settings hold no Version key, so this first run must write one and log the
  // update.
  RunUntilRunning(folder, {}, StopBySigterm);
  EXPECT_TRUE(folder.LogHas("Updating engine version..."));
  EXPECT_NE(folder.ReadFile("zSettings.ini").find("Version=0.1.0.0\r\n"), std::string::npos);

  // This run starts on the settings the first one wrote. The check below holds only because each
  // run starts its zLog.txt anew.
  RunUntilRunning(folder, {}, StopBySigterm);
  EXPECT_FALSE(folder.LogHas("Updating engine version...")) << "an unchanged version writes nothing";
  EXPECT_TRUE(folder.LogHas("Correctly finished"));
}

TEST(GameRun, LanguageTableIsWrittenAtExit) {
  GameFolder folder;
  folder.WriteFile("zSettings.ini", kWindowedSettings);
  RunUntilRunning(folder, {}, StopBySigterm);
  // Media is the directory link GameFolder made, and is_directory follows the link, while Save and
  // the language table are created by the run itself.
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
  // The folder's parent is the system temporary directory, where the "../../escape" name would
  // otherwise resolve.
  EXPECT_FALSE(std::filesystem::exists(folder.Dir().parent_path() / "escape.lng"));
  EXPECT_FALSE(std::filesystem::exists(folder.Dir() / "escape.lng"));
  bool wroteInLang = false;
  for (const auto& e : std::filesystem::directory_iterator(folder.Dir() / "Lang"))
    wroteInLang |= e.path().extension() == ".lng";
  EXPECT_TRUE(wroteInLang) << "the default language's table is written instead";
}

TEST(GameRun, LogThatCannotBeCreatedIsAFailedStart) {
  GameFolder folder;
  // A directory in the log file's place makes opening the log for writing fail.
  std::filesystem::create_directory(folder.Dir() / "zLog.txt");  // not a file: cannot be created
  GameProcess game(folder, {});
  const auto code = game.Wait(30s);
  ASSERT_TRUE(code.has_value());
  EXPECT_NE(*code, 0);
  // No settings file appears, so the start fails before the settings are written.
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
  // An error run ends its log with this line instead of "Correctly finished".
  EXPECT_EQ(lines.back(), "Finished with an error");
  EXPECT_FALSE(folder.LogHas("Correctly finished"));
}

namespace {

// A media folder of the game's own archives where every member of Shaders.sfs is a small
// zlib stream of zeros that inflates past the member limit: each shader source costs a
// refused inflate, so the start-up is slow and its log shows how far it came.
void UseSlowShaderArchive(const GameFolder& aFolder) {
  const std::filesystem::path media = aFolder.Dir() / "Media";
  // The folder becomes a directory of links to every build file except Shaders.sfs, so the
  // replacement archive affects this run alone.
  const std::filesystem::path real = std::filesystem::read_symlink(media);
  std::filesystem::remove(media);
  std::filesystem::create_directory(media);
  for (const auto& e : std::filesystem::directory_iterator(real))
    if (e.path().filename() != "Shaders.sfs") std::filesystem::create_symlink(e.path(), media / e.path().filename());

  z_stream zs{};
  ASSERT_EQ(deflateInit(&zs, 9), Z_OK);
  // Zeros are fed in blocks of 1 MiB.
  const std::vector<uint8_t> zeros(1 << 20, 0);
  // Zeros compress to a tiny fraction of their size, so twice the bound for a single block holds
  // the whole stream. The avail_out check inside the loop confirms the buffer never filled.
  std::vector<uint8_t> packed(deflateBound(&zs, zeros.size()) * 2);
  zs.next_out = packed.data();
  zs.avail_out = static_cast<uInt>(packed.size());
  // The stream carries one block more than kSFSMaxInflatedSize. With a limit of L MiB, the loop
  // runs L + 1 times, and only the last pass sends Z_FINISH.
  for (size_t left = kSFSMaxInflatedSize + zeros.size(); left > 0; left -= zeros.size()) {
    zs.next_in = const_cast<Bytef*>(zeros.data());
    zs.avail_in = static_cast<uInt>(zeros.size());
    ASSERT_NE(deflate(&zs, left == zeros.size() ? Z_FINISH : Z_NO_FLUSH), Z_STREAM_ERROR);
    ASSERT_GT(zs.avail_out, 0u);
  }
  // total_out is the length of the finished compressed stream.
  packed.resize(zs.total_out);
  deflateEnd(&zs);

  TzFileStream original(FromUtf8((real / "Shaders.sfs").string()), fmOpenRead);
  TzSFS_Reader reader(original);
  TzSFS_Writer writer;
  for (const auto& member : reader.Files()) {
    // A new memory stream per member means each copy is read from its start.
    TzMemoryStream bomb(packed);
    writer.AddFile(member.Key, true, true, bomb);
  }
  // The new archive takes the place of the removed link, under the name the game looks for.
  writer.StoreToFile(FromUtf8((media / "Shaders.sfs").string()));
}

}  // namespace

TEST(GameRun, SigtermDuringASlowStartUpEndsAtTheNextResourceWithTheNormalShutDown) {
  GameFolder folder;
  folder.WriteFile("zSettings.ini", kWindowedSettings);
  UseSlowShaderArchive(folder);
  GameProcess game(folder, {});
  ASSERT_TRUE(game.Started());
  // Waiting for the first shader puts the signal in the middle of the slow shader loading.
  ASSERT_TRUE(WaitForLogLine(folder, "Load shader: PostEffects")) << "the start-up never reached the shaders";
  const auto signalled = std::chrono::steady_clock::now();
  game.Signal(SIGTERM);
  const auto code = game.Wait(60s);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
  ASSERT_TRUE(code.has_value()) << "the game did not end";
  EXPECT_EQ(*code, 0);
  // The time is printed for people to read and is not asserted.
  std::printf("  SIGTERM to exit: %lld ms\n", static_cast<long long>(took.count()));

  const auto lines = Lines(folder);
  // EntityLightA is the last shader in the normal start-up, so its absence shows the start-up
  // stopped early.
  EXPECT_EQ(IndexOf(lines, "Load shader: EntityLightA"), -1) << "the start-up ran to its end";
  int at = IndexOf(lines, "Load shader: PostEffects");
  for (const char* step : {"Close Rendering controller...", "Close Sound controller...", "Close Display controller...",
                           "Close Input controller...", "Close Time controller...", "Close FileSystem controller..."}) {
    const int found = IndexOf(lines, step, at);
    EXPECT_GT(found, at) << "missing or out of order: " << step;
    // Keeping the larger index means a missing step (-1) does not send the next search back to the
    // log's start.
    at = std::max(at, found);
  }
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Correctly finished");
  EXPECT_FALSE(folder.LogHas("Finished with an error"));
}

TEST(GameRun, TemporariesOfAKilledRunAreRemovedAtStart) {
  GameFolder folder;
  folder.WriteFile("zSettings.ini", kWindowedSettings);
  // The child exits at once, so after waitpid its PID names a process known to have ended.
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  // Temporaries are named with the file name, ".tmp", the writer's PID and a counter, so this one
  // looks left behind by a dead run.
  const std::string stale = "zSettings.ini.tmp" + std::to_string(gone) + "_1";
  folder.WriteFile(stale, "[Render]\r\nWid");
  std::filesystem::create_directories(folder.Dir() / "Save");
  folder.WriteFile("Save/Game1.sav.tmp" + std::to_string(gone) + "_4", "half");
  // This file lacks the PID and counter form, so start-up clean-up must leave it alone.
  folder.WriteFile("notes.tmp", "not ours");
  EXPECT_EQ(RunUntilRunning(folder, {}, StopBySigterm), 0);
  EXPECT_FALSE(std::filesystem::exists(folder.Dir() / stale));
  EXPECT_FALSE(std::filesystem::exists(folder.Dir() / "Save" / ("Game1.sav.tmp" + std::to_string(gone) + "_4")));
  EXPECT_TRUE(std::filesystem::exists(folder.Dir() / "notes.tmp"));
  const auto lines = Lines(folder);
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    // Two stale files lie in two folders, yet a line with a count of 1 is sought, so the message
    // is written per folder.
    return l.rfind("Removed 1 unfinished temporary file(s) in ", 0) == 0;
  }));
}

TEST(GameRun, ALostDisplayIsLoggedBeforeTheShutDown) {
  // A private X server, stopped under the running game.
  PrivateDisplay display;
  // An empty name means the private X server could not be started.
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";

  GameFolder folder;
  folder.WriteFile("zSettings.ini", kWindowedSettings);
  // The game is pointed only at the private display, so stopping that server cuts the game's
  // connection alone.
  GameProcess game(folder, {}, {{"DISPLAY", display.Name()}, {"WAYLAND_DISPLAY", ""}});
  // Lost while the loop runs (the first frame drawn, the window shown), however slowly this
  // build starts.
  const auto deadline = std::chrono::steady_clock::now() + 120s;
  // The lambda rereads the log on each call, because the game keeps appending to it.
  const auto drawn = [&] {
    const auto lines = Lines(folder);
    return std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Render: first frame ", 0) == 0; });
  };
  while (!drawn() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(drawn()) << "the main loop never drew a frame";
  // The window must be on screen as well as drawn, so that the loss hits a running loop with a
  // shown window.
  ASSERT_TRUE(WaitForShownWindow(display.Name(), "Vesperland")) << "the game's window never showed";
  display.Kill();
  const auto code = game.Wait(60s);
  ASSERT_TRUE(code.has_value()) << "the game did not end";
  EXPECT_EQ(*code, 0);
  const auto lines = Lines(folder);
  const int lost = IndexOf(lines, "The display connection was lost");
  EXPECT_GE(lost, 0);
  // The loss must be logged before shut-down begins, not noticed during it.
  EXPECT_GT(IndexOf(lines, "Close Rendering controller..."), lost);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Correctly finished");
}

TEST(GameRun, AWindowTooLargeForTheScreenPointsToTheSafeSwitch) {
  GameFolder folder;
  // A width of 99999999 cannot be satisfied, so creating the window fails during start-up.
  folder.WriteFile("zSettings.ini", "[Render]\r\nWidth=99999999\r\nHeight=768\r\nFullScreen=0\r\nPostEffects=0\r\n");
  GameProcess game(folder, {});
  const auto code = game.Wait(60s);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 1);
  const auto lines = Lines(folder);
  const auto error = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Error: ", 0) == 0; });
  ASSERT_NE(error, lines.end());
  EXPECT_NE(error->find("Cannot create an OpenGL window"), std::string::npos) << *error;
  ASSERT_NE(error + 1, lines.end());
  // The line after the error points the player to the switch that resets the screen settings.
  EXPECT_EQ(*(error + 1), "Starting the game with -safe resets the screen settings.");
  EXPECT_EQ(lines.back(), "Finished with an error");
}
