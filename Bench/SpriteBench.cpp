// Sprites per frame at 1024 x 768: N alpha-blended 64 x 64 sprites through the renderer's
// DrawTexturedRect, against a bare OpenGL batch in the same context (one buffer, one draw, a
// minimal program) and against SDL2's 2D renderer (its opengl driver) on the same window.
// Each frame is cleared, drawn and finished (glFinish), so the software rasteriser's threads
// are part of it. Reports sprites per millisecond of process CPU time (all threads) and of
// wall time, and the ratios at the end. Needs a display (scripts/with-display.sh).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Core/zStrings.h"
#include "Core/zWindow.h"
#include "Platform/zpWindow.h"
#include "Render/zGLRender.h"
#include "Resources/zTexData.h"
#include "BenchInterleaved.h"
#include "ProcessClock.h"
#include "BenchRender.h"
#include "BenchBareGL.h"

namespace {

// Window size and sprite edge in pixels; positions are drawn so each sprite lies wholly inside the
// window, x in [0, kWidth - kSide] and y in [0, kHeight - kSide].
constexpr int kWidth = 1024, kHeight = 768, kSide = 64;

// A soft round blob: alpha falls off towards the edge, so blending has work to do.
std::vector<uint8_t> SpritePixels() {
  // Four bytes per pixel (R, G, B, A), so 64 * 64 * 4 = 16384 bytes.
  std::vector<uint8_t> p(static_cast<size_t>(kSide) * kSide * 4);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      uint8_t* q = &p[(static_cast<size_t>(y) * kSide + x) * 4];
      // Pixel centres are mapped to [-1, 1]: x = 0 gives 0.5 / 64 * 2 - 1 = -0.984, and x = 63
      // gives 0.984.
      const float u = (x + 0.5f) / kSide * 2 - 1, v = (y + 0.5f) / kSide * 2 - 1;
      // r is the squared distance from the centre, clamped to 1 so that corners (where u * u + v *
      // v reaches about 1.94) get alpha 0 instead of a negative value. Near the centre r is about
      // 0, giving alpha about 255; at an edge midpoint r is about 0.97, giving alpha about 7.
      const float r = std::min(1.0f, u * u + v * v);
      // u * u and v * v are at most 1, so the channels peak at 255 and 220 and fit in uint8_t.
      q[0] = static_cast<uint8_t>(200 + 55 * u * u);
      q[1] = static_cast<uint8_t>(120 + 100 * v * v);
      q[2] = 60;
      q[3] = static_cast<uint8_t>(255 * (1 - r));
    }
  return p;
}

struct SpritePos {
  float X, Y;
};

// One run: time and sprites of each contender and sprite count, summed over repetitions.
struct Tally {
  // Sums, not averages: PrintRatios divides the summed sprites by the summed milliseconds.
  double Sprites = 0, CpuMs = 0, WallMs = 0;
};
// Keyed by contender name and sprite count; every repetition of one pair adds into the same entry.
std::map<std::pair<std::string, int>, Tally> gTally;

// All three contenders share one window; TheBench builds this once.
struct Bench {
  std::filesystem::path Media;
  std::unique_ptr<TzGLRender> Render;
  TzTexture* Sprite = nullptr;
  std::unique_ptr<BareGL> Bare;
  SDL_Renderer* Sdl = nullptr;
  SDL_Texture* SdlSprite = nullptr;
  std::vector<SpritePos> All;

  Bench() {
    Media = std::filesystem::temp_directory_path() / "vorlan_sprite_bench";
    std::filesystem::create_directories(Media);
    TzRenderContext c = BenchRenderContext(Media, kWidth, kHeight);
    Render = std::make_unique<TzGLRender>(c);
    Render->Window()->Show();
    Render->Check();
    const std::vector<uint8_t> pixels = SpritePixels();
    TzGraphic g;
    g.Width = g.Height = kSide;
    g.HasAlpha = true;
    g.Pixels = pixels;
    Sprite = Render->CreateTexture(u"bench_sprite#8CL", g, true);
    // 8000 equals the number of positions in All and the largest count registered.
    Bare = std::make_unique<BareGL>(pixels, kSide, kWidth, kHeight, 8000);

    // Both hints are set before SDL_CreateRenderer, because the renderer reads them when it is
    // created.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    auto* window = static_cast<SDL_Window*>(Render->Window()->Handle()->Native());
    // An index of -1 takes the first driver that fits the flags, which the hint makes the opengl
    // one.
    Sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    // If creation fails, Sdl stays null and BM_Sprites skips the SDL contender with an error.
    if (Sdl) {
      SDL_RendererInfo info{};
      SDL_GetRendererInfo(Sdl, &info);
      std::fprintf(stderr, "SDL renderer driver: %s\n", info.name);
      // On little-endian machines ABGR8888 is stored in memory as R, G, B, A, matching
      // SpritePixels; the pitch is 64 * 4 = 256 bytes.
      SdlSprite = SDL_CreateTexture(Sdl, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
      SDL_UpdateTexture(SdlSprite, nullptr, pixels.data(), kSide * 4);
      SDL_SetTextureBlendMode(SdlSprite, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(SdlSprite, SDL_ScaleModeLinear);
    } else {
      std::fprintf(stderr, "SDL renderer: %s\n", SDL_GetError());
    }
    // Creating SDL's opengl renderer can leave its own context current, so the renderer's context
    // is made current again.
    Render->Window()->Handle()->MakeGLContextCurrent();

    // A fixed seed gives every run and every contender the same positions; each count N draws the
    // first N of them.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(0, kWidth - kSide), y(0, kHeight - kSide);
    for (int i = 0; i < 8000; ++i) All.push_back({x(rng), y(rng)});
  }

  void OursFrame(const std::vector<SpritePos>& aSprites) {
    Render->Flush();
    glClear(GL_COLOR_BUFFER_BIT);
    Render->Setup(Sprite, nullptr, bmAlpha, stNone);
    // The renderer's shared draw record is reset once per frame; Src stays the full 64 x 64
    // picture and only Dst changes per sprite.
    auto& r = Render->mTextureDrawRect;
    r = TzTextureDrawRect();
    r.Src.SetRight(kSide);
    r.Src.SetBottom(kSide);
    r.Color = {1, 1, 1, 1};
    for (const SpritePos& s : aSprites) {
      r.Dst.fLeft = s.X;
      r.Dst.fTop = s.Y;
      r.Dst.SetRight(s.X + kSide);
      r.Dst.SetBottom(s.Y + kSide);
      Render->DrawTexturedRect();
    }
    Render->FinishFrame();
    glFinish();
  }

  void SdlFrame(const std::vector<SpritePos>& aSprites) {
    SDL_SetRenderDrawColor(Sdl, 0, 0, 0, 255);
    SDL_RenderClear(Sdl);
    for (const SpritePos& s : aSprites) {
      const SDL_FRect dst{s.X, s.Y, static_cast<float>(kSide), static_cast<float>(kSide)};
      SDL_RenderCopyF(Sdl, SdlSprite, nullptr, &dst);
    }
    // With batching on, copies can stay queued inside SDL; flushing hands them to GL so that
    // glFinish waits for them.
    SDL_RenderFlush(Sdl);
    glFinish();
  }
};

// A function-local static, built on first use and shared by every benchmark in the process.
Bench& TheBench() {
  static Bench bench;
  return bench;
}

enum Contender { cRenderer, cBareGL, cSDL };
// The names are indexed by Contender, so their order must follow the enum.
const char* const kNames[] = {"renderer", "bare GL", "SDL_Renderer"};

void BM_Sprites(benchmark::State& aState, Contender aWho) {
  Bench& b = TheBench();
  const int n = static_cast<int>(aState.range(0));
  // Needs n <= 8000, the size of All.
  const std::vector<SpritePos> sprites(b.All.begin(), b.All.begin() + n);
  std::vector<BareQuad> quads;
  // Quads are built before timing, so the conversion is not counted.
  for (const SpritePos& s : sprites) quads.push_back({s.X, s.Y, kSide, kSide});
  if (aWho == cSDL && !b.Sdl) {
    aState.SkipWithError("no SDL renderer");
    return;
  }
  // SDL draws through its own context, so the renderer's context is made current only for the
  // other two.
  if (aWho != cSDL) b.Render->Window()->Handle()->MakeGLContextCurrent();
  // Our renderer's texture cache must not think its texture is still bound after the bare batch.
  if (aWho == cBareGL) {
    b.Render->Setup(nullptr, nullptr, bmNone, stNone);
    b.Render->Flush();
  }
  auto frame = [&] {
    switch (aWho) {
      case cRenderer: b.OursFrame(sprites); break;
      case cBareGL: b.Bare->Frame(quads); break;
      case cSDL: b.SdlFrame(sprites); break;
    }
  };
  // One untimed frame before the clocks start, so first-use work is not counted.
  frame();
  const double cpu0 = ProcessCpuMs(), wall0 = WallMs();
  for (auto _ : aState) frame();
  const double cpu = ProcessCpuMs() - cpu0, wall = WallMs() - wall0;
  // For example, 300 iterations at n = 2000 give 600000 sprites; over 1200 ms of CPU time that is
  // 500 sprites_per_cpu_ms.
  const double drawn = static_cast<double>(aState.iterations()) * n;
  Tally& t = gTally[{kNames[aWho], n}];
  t.Sprites += drawn;
  t.CpuMs += cpu;
  t.WallMs += wall;
  aState.counters["sprites_per_cpu_ms"] = drawn / cpu;
  aState.counters["sprites_per_wall_ms"] = drawn / wall;
  // Reported only for the renderer, from the counters of its last frame.
  if (aWho == cRenderer) aState.counters["draws_per_frame"] = b.Render->LastFrameCounters().Draws;
}

void Register() {
  RegisterInterleaved("BM_Sprites", {500, 2000, 8000}, {std::begin(kNames), std::end(kNames)}, 2.0,
                      [](benchmark::State& s, int c) { BM_Sprites(s, static_cast<Contender>(c)); });
}

void PrintRatios() {
  std::printf("\n%-6s %-14s %12s %12s %10s %10s %10s %10s\n", "N", "contender", "spr/cpu-ms", "spr/wall-ms",
              "cpu/bare", "wall/bare", "cpu/SDL", "wall/SDL");
  for (int n : {500, 2000, 8000}) {
    // operator[] inserts a zero Tally for a contender that never ran, such as a skipped SDL run;
    // ratio then yields 0.0 rather than dividing by zero.
    const Tally& bare = gTally[{kNames[cBareGL], n}];
    const Tally& sdl = gTally[{kNames[cSDL], n}];
    for (Contender c : {cRenderer, cBareGL, cSDL}) {
      const Tally& t = gTally[{kNames[c], n}];
      // Rows for contenders that never ran at this count are left out.
      if (t.Sprites == 0) continue;
      auto rate = [](const Tally& x, bool aCpu) { return x.Sprites / (aCpu ? x.CpuMs : x.WallMs); };
      auto ratio = [&](const Tally& aBase, bool aCpu) {
        // Above 1 means this contender draws more sprites per millisecond than the base: 600
        // against 400 gives 1.5.
        return aBase.Sprites > 0 ? rate(t, aCpu) / rate(aBase, aCpu) : 0.0;
      };
      std::printf("%-6d %-14s %12.1f %12.1f %10.3f %10.3f %10.3f %10.3f\n", n, kNames[c], rate(t, true),
                  rate(t, false), ratio(bare, true), ratio(bare, false), ratio(sdl, true), ratio(sdl, false));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Register();
  return RunThenPrintRatios(argc, argv, PrintRatios);
}
