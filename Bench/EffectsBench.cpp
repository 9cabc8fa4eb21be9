// One frame of a representative load at 1024 x 768: a full-screen background, 50 lit sprites
// with normal maps under four lights, then the post-effect chain (capture, composition and the
// refresh of the previous frame and the blur, which eqHigh runs every 0.01 s); against the same
// frame drawn straight to the screen. Needs a display (scripts/with-display.sh).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "Core/zStreams.h"
#include "Core/zStrings.h"
#include "Core/zWindow.h"
#include "Render/zGLEffects.h"
#include "Render/zGLRender.h"
#include "Render/zGLShader.h"
#include "Resources/zTexData.h"
#include "ProcessClock.h"
#include "BenchRender.h"
#include "VorlanPaths.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768, kSprites = 50;

// Builds an aSize x aSize RGBA disc. u and v run over -1..1 at pixel centres; for aSize 96, x = 0
// gives u ≈ -0.99. Pixels inside the unit circle are opaque and the rest are transparent.
TzGraphic Picture(int aSize, bool aNormals) {
  TzGraphic g;
  g.Width = g.Height = aSize;
  g.HasAlpha = true;
  g.Pixels.resize(static_cast<size_t>(aSize) * aSize * 4);
  for (int y = 0; y < aSize; ++y)
    for (int x = 0; x < aSize; ++x) {
      uint8_t* p = &g.Pixels[(static_cast<size_t>(y) * aSize + x) * 4];
      const float u = (x + 0.5f) / aSize * 2 - 1, v = (y + 0.5f) / aSize * 2 - 1;
      const float r2 = u * u + v * v;
      if (aNormals) {
        // The normal picture stores (u, -v, sqrt(1 - r²)) with each part mapped from -1..1 to
        // 0..255. The colour picture reddens towards the left and right edges (120..220) and turns
        // bluer towards the top and bottom (60..120).
        const float z = r2 < 1 ? std::sqrt(1 - r2) : 0;
        p[0] = static_cast<uint8_t>((u * 0.5f + 0.5f) * 255);
        p[1] = static_cast<uint8_t>((-v * 0.5f + 0.5f) * 255);
        p[2] = static_cast<uint8_t>((z * 0.5f + 0.5f) * 255);
      } else {
        p[0] = static_cast<uint8_t>(120 + 100 * u * u);
        p[1] = 90;
        p[2] = static_cast<uint8_t>(60 + 60 * v * v);
      }
      p[3] = r2 < 1 ? 255 : 0;
    }
  return g;
}

// Built once and shared by both benchmarks: the window, renderer, textures, lights and effect
// settings.
struct Scene {
  Scene() {
    media = std::filesystem::temp_directory_path() / "vorlan_effects_bench";
    std::filesystem::create_directories(media);
    // The shader and effects classes are set before the renderer is constructed.
    SetGLShaderClass(TzGLShader::Create);
    SetGLEffectsClass(TzGLEffects::Create);
    TzRenderContext c = BenchRenderContext(media, kWidth, kHeight);
    c.Settings.PostEffects = true;
    c.Settings.EffectsQuality = eqHigh;
    // Drops everything up to the first ':' of the name; with no ':' the whole name is kept, since
    // npos + 1 is 0. Each load replaces source, so a stream this returns lives only until the next
    // load.
    c.LoadFile = [this](const TzString& aName) -> TzStream* {
      const std::string name = ToUtf8(aName);
      source = std::make_unique<TzMemoryStream>();
      const std::string path = std::string(VORLAN_SOURCE_DIR) + "/Content/Shaders/" + name.substr(name.find(':') + 1);
      return source->LoadFromFile(FromUtf8(path)) ? source.get() : nullptr;
    };
    render = std::make_unique<TzGLRender>(c);
    render->Window()->Show();
    // The window is shown and checked before the shaders and effects are loaded.
    render->Check();
    render->LoadShadersAndEffects();

    TzGraphic back;
    back.Width = kWidth;
    back.Height = kHeight;
    back.Pixels.resize(static_cast<size_t>(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        uint8_t* p = &back.Pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
        // The background is a gradient: red repeats every 64 columns and green rises by one every
        // 12 rows.
        p[0] = static_cast<uint8_t>(20 + x % 64), p[1] = static_cast<uint8_t>(30 + y / 12), p[2] = 80, p[3] = 255;
      }
    background = render->CreateTexture(u"bench_back#0L", back, true);
    color = render->CreateTexture(u"bench_ball#8L", Picture(96, false), true);
    normals = render->CreateTexture(u"bench_ball_n#NL", Picture(96, true), true);

    auto& l = render->mLightningSettings;
    l.Global.MinimumLevel = 0.1f;
    l.Global.Highlight = 1.5f;
    l.Global.LightDirection = {0.3f, 0.2f, -0.1f};
    l.Global.LightColor = {1, 1, 1};
    for (int i = 0; i < 4; ++i) {
      TzLightSource& s = l.LightSources[i];
      // The four lights sit at x = 128, 384, 640 and 896, with y alternating between 200 and 350.
      s.LightPosition = {128.0f + 256.0f * i, 200.0f + 150.0f * (i % 2), 20};
      s.LightColor = {1, 0.8f, 0.6f, 1};
      s.FalloffDistance = 400;
      s.Highlight = 5;
    }
    l.LightSources[4].LightColor.A = 0;
    auto& e = render->Effects()->mSettings;
    e.Noise = 0.05f;
    e.Bloom = 1.2f;
    e.BloomSceneGamma = 1.0f;
    e.BloomGlowGamma = 0.5f;
    e.Accumulation = 0.2f;
    e.ChromaticAberration = 0.5f;
  }

  void Frame(bool aPostEffects) {
    // Post effects are switched on each call, because both benchmarks draw through the one shared
    // renderer.
    render->mSettings.PostEffects = aPostEffects;
    auto* effects = render->Effects();
    // The effects always advance by 1/60 s, whatever the measured time.
    effects->Update(1.0f / 60.0f);
    effects->BeginCapture();
    render->Setup(background, nullptr, bmNone, stDefault);
    Draw(0, 0, kWidth, kHeight, kWidth, kHeight);
    render->Setup(color, normals, bmAlpha, stEntityLight);
    for (int i = 0; i < kSprites; ++i)
      Draw(40.0f + (i % 10) * 96.0f, 60.0f + (i / 10) * 130.0f, 96, 96, 96, 96, static_cast<float>(i * 7));
    effects->EndCapture();
    render->FinishFrame();
    // Waits for the driver, so the frame time includes the GPU work.
    glFinish();
  }

  // Resets the shared draw rectangle, then sets the destination in pixels and the source size.
  void Draw(float aX, float aY, float aW, float aH, float aTexW, float aTexH, float aAngle = 0) {
    auto& r = render->mTextureDrawRect;
    r = TzTextureDrawRect();
    r.Dst.fLeft = aX;
    r.Dst.fTop = aY;
    r.Dst.SetRight(aX + aW);
    r.Dst.SetBottom(aY + aH);
    r.Src.SetRight(aTexW);
    r.Src.SetBottom(aTexH);
    r.Color = {1, 1, 1, 1};
    r.Angle = aAngle;
    render->DrawTexturedRect();
  }

  std::filesystem::path media;
  std::unique_ptr<TzMemoryStream> source;
  std::unique_ptr<TzGLRender> render;
  TzTexture* background = nullptr;
  TzTexture* color = nullptr;
  TzTexture* normals = nullptr;
};

// Built on first use, so the window opens when the first benchmark runs and lasts until the
// program exits.
Scene& TheScene() {
  static Scene scene;
  return scene;
}

// Frames with the process CPU time of all threads per frame and the renderer's draws per frame.
void RunFrames(benchmark::State& aState, bool aPostEffects) {
  Scene& s = TheScene();
  // One frame is drawn unmeasured before timing starts.
  s.Frame(aPostEffects);
  const double cpu0 = ProcessCpuMs();
  for (auto _ : aState) s.Frame(aPostEffects);
  aState.counters["process_cpu_ms"] = (ProcessCpuMs() - cpu0) / static_cast<double>(aState.iterations());
  // Takes the draw count of the last frame only.
  aState.counters["draws"] = s.render->LastFrameCounters().Draws;
}

void BM_FramePostEffectsOn(benchmark::State& aState) { RunFrames(aState, true); }
BENCHMARK(BM_FramePostEffectsOn)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_FramePostEffectsOff(benchmark::State& aState) { RunFrames(aState, false); }
BENCHMARK(BM_FramePostEffectsOff)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

// Runs with the library's standard main.
BENCHMARK_MAIN();
