// Benchmarks that run inside the game's own application and engine, as the game starts them:
// the benchmark's folder holds the settings written here (window size, quality, post effects,
// no texture cache), its Media and Lang are links to the built game's. The benchmarks run in
// the first frame, once the renderer has its shaders; each one draws its frames itself.
// Flags of ours, taken off the command line before the benchmark library sees it:
//   --quality=0|1|2 (low, medium, high; default high), --post-effects=0|1 (default 1).
// Needs a display (scripts/with-display.sh).
#pragma once

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/zApplication.h"
#include "Core/zEngn.h"
#include "Core/zSysUtils.h"
#include "Core/zWindow.h"
#include "Platform/zpFiles.h"
#include "Platform/zpFonts.h"
#include "Render/zRender.h"
#include "Scene/zStdScene.h"
#include "Theme/zgTheme.h"
#include "VorlanPaths.h"
#include "zgItems.h"
#include "zgScenes.h"
#include "ProcessClock.h"

struct BenchGameOptions {
  int Width = 1024, Height = 768;
  int Quality = 2;
  bool PostEffects = true;
};

// Ends a frame drawn outside the engine's loop: the renderer's last batch and the driver's work.
inline void BenchFinishFrame() {
  gRender->FinishFrame();
  glFinish();
}

// A contender's frames: process CPU (all threads) and wall milliseconds, summed over its runs.
struct FrameTally {
  double Frames = 0, CpuMs = 0, WallMs = 0;
  double CpuPerFrame() const { return Frames > 0 ? CpuMs / Frames : 0; }
  double WallPerFrame() const { return Frames > 0 ? WallMs / Frames : 0; }
};

// Runs aFrame once unmeasured, then as often as the benchmark asks, into aTally.
inline void TimeFrames(benchmark::State& aState, const std::function<void()>& aFrame, FrameTally& aTally) {
  aFrame();
  const double cpu0 = ProcessCpuMs(), wall0 = WallMs();
  for (auto _ : aState) aFrame();
  const double cpu = ProcessCpuMs() - cpu0, wall = WallMs() - wall0;
  const double frames = static_cast<double>(aState.iterations());
  aTally.Frames += frames;
  aTally.CpuMs += cpu;
  aTally.WallMs += wall;
  aState.counters["cpu_ms_per_frame"] = cpu / frames;
  aState.counters["wall_ms_per_frame"] = wall / frames;
}

// Takes our flags off aArgv (aArgc shrinks).
inline BenchGameOptions TakeBenchGameOptions(int& aArgc, char** aArgv) {
  BenchGameOptions o;
  int kept = 1;
  for (int i = 1; i < aArgc; ++i) {
    if (std::strncmp(aArgv[i], "--quality=", 10) == 0)
      o.Quality = std::atoi(aArgv[i] + 10);
    else if (std::strncmp(aArgv[i], "--post-effects=", 15) == 0)
      o.PostEffects = std::atoi(aArgv[i] + 15) != 0;
    else
      aArgv[kept++] = aArgv[i];
  }
  aArgc = kept;
  return o;
}

// The benchmark's folder gets links to the game's media and language tables.
inline void LinkGameFolders() {
  namespace fs = std::filesystem;
  const fs::path here = ToUtf8(zpProgramDir());
  for (const char* name : {"Media", "Lang"}) {
    const fs::path link = here / name, target = fs::path(VORLAN_BIN_DIR) / name;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(link, ec))) fs::create_directory_symlink(target, link, ec);
    if (ec) std::fprintf(stderr, "cannot link %s to %s: %s\n", link.c_str(), target.c_str(), ec.message().c_str());
  }
}

// Starts the application and engine, runs the benchmarks the command line selects in the first
// frame, prints aPrintRatios, and shuts down as the game does.
inline int RunInsideGame(int aArgc, char** aArgv, const std::function<void()>& aPrintRatios) {
  const BenchGameOptions options = TakeBenchGameOptions(aArgc, aArgv);
  benchmark::Initialize(&aArgc, aArgv);
  SetCommandLine(1, aArgv);
  LinkGameFolders();
  RegisterGameScenes();
  RegisterGameItems();
  TzStdScene::SetThemeClass(ThemeClassOf<TzgTheme>());
  auto app = std::make_unique<TzApp>();
  gApp = app.get();
  TzIniFile& settings = app->Settings();
  settings.WriteInteger(u"Render", u"Width", options.Width);
  settings.WriteInteger(u"Render", u"Height", options.Height);
  settings.WriteBool(u"Render", u"FullScreen", false);
  settings.WriteBool(u"Render", u"VSync", false);
  settings.WriteBool(u"Render", u"PostEffects", options.PostEffects);
  settings.WriteInteger(u"Render", u"EffectsQuality", options.Quality);
  settings.WriteBool(u"Render", u"AllowTextureCache", false);
  settings.WriteBool(u"Game", u"ShowFPS", false);
  zpAliasShippedFaces(app->MediaDir());
  std::fprintf(stderr, "quality %d, post effects %s, %d x %d\n", options.Quality, options.PostEffects ? "on" : "off",
               options.Width, options.Height);
  bool ran = false;
  try {
    app->Run([&] {
      gRender->Window()->SetOnRender([&] {
        if (ran) return;
        ran = true;
        benchmark::RunSpecifiedBenchmarks();
        aPrintRatios();
        gEngine->Close();
      });
    });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  }
  if (!ran) std::fprintf(stderr, "No benchmark ran: the renderer did not start (see %szLog.txt)\n", ToUtf8(app->WorkDir()).c_str());
  benchmark::Shutdown();
  app.reset();
  gApp = nullptr;
  return ran ? 0 : 1;
}
