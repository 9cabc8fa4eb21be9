// N textured sprites spread over eight layers, drawn through the layers (sort, culling, world to
// screen, renderer records) against the renderer's bare DrawTexturedRect loop over the same N
// screen boxes, side by side; also with a tenth of the sprites changing z-order every frame.
// Reports nanoseconds per sprite and the ratio to the bare loop. Needs a display
// (scripts/with-display.sh).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <ctime>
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
#include "Scene/zSprites.h"
#include "BenchInterleaved.h"
#include "BenchRender.h"
#include "ProcessClock.h"

namespace {

// The window is 800 × 600, the sprite texture is 16 × 16 and the sprites are spread over 8 layers.
constexpr int kWidth = 800, kHeight = 600, kSide = 16, kLayers = 8;
constexpr int kCounts[] = {1000, 5000, 20000};

struct Bench {
  std::filesystem::path Media;
  std::unique_ptr<TzGLRender> Render;
  TzTexture* Picture = nullptr;

  // Creates one renderer and window for the whole program and points gRender at it. It also
  // creates the 16 × 16 texture, with every channel set to 200, under the name the sprites ask
  // for.
  Bench() {
    Media = std::filesystem::temp_directory_path() / "vorlan_scene_bench";
    std::filesystem::create_directories(Media);
    TzRenderContext c = BenchRenderContext(Media, kWidth, kHeight);
    Render = std::make_unique<TzGLRender>(c);
    Render->Window()->Show();
    Render->Check();
    gRender = Render.get();
    TzGraphic g;
    g.Width = g.Height = kSide;
    g.HasAlpha = true;
    g.Pixels.assign(static_cast<size_t>(kSide) * kSide * 4, 200);
    Picture = Render->CreateTexture(u"bench:sprite.png", g, true);
  }
};

// Constructed on first use and shared by every benchmark, so the window and texture are created
// once.
Bench& TheBench() {
  static Bench bench;
  return bench;
}

// N sprites over eight layers at random places of the view, 0.2 units wide.
struct Scene {
  std::vector<std::unique_ptr<TzSpriteLayer>> Layers;
  std::vector<TzSprite*> Sprites;
  std::vector<TzRect4f_> Boxes;  // the same sprites' screen boxes, for the bare loop

  explicit Scene(int aCount) {
    // The fixed seed gives the same layout to every contender at a given sprite count.
    std::mt19937 rng(11);
    for (int i = 0; i < kLayers; ++i) Layers.push_back(std::make_unique<TzSpriteLayer>());
    const TzRect4f_& view = Layers[0]->ViewPort();
    std::uniform_real_distribution<float> x(view.fLeft, view.fRight), y(view.fTop, view.fBottom);
    std::uniform_int_distribution<int> z(0, 255);
    for (int i = 0; i < aCount; ++i) {
      // Sprites go to layers round-robin, so 1000 sprites give 125 per layer.
      TzSpriteLayer& layer = *Layers[i % kLayers];
      auto* sprite = layer.NewImage(u"bench:sprite.png", u"", x(rng), y(rng), 0.2f, 0.2f, static_cast<uint8_t>(z(rng)));
      Sprites.push_back(sprite);
      // Boxes are taken once, at construction; the bare loop draws these fixed boxes even after
      // the re-sorting contender changes z-orders.
      Boxes.push_back(sprite->ScreenBox());
    }
  }
};

enum Contender { cScene, cSceneResort, cBare };
const char* const kNames[] = {"scene", "scene+10% z", "bare loop"};
// Nanoseconds per sprite, keyed by (contender, sprite count); a repeated run overwrites the
// earlier value.
std::map<std::pair<int, int>, double> gNsPerSprite;

void Frame(Bench& aBench, Scene& aScene, Contender aWho, std::mt19937& aRng) {
  TzRender& r = *aBench.Render;
  // Flushes anything still queued before the frame is cleared.
  r.Flush();
  glClear(GL_COLOR_BUFFER_BIT);
  if (aWho == cBare) {
    // The bare loop sets the texture and blending once and then draws every box through the same
    // draw record. Only the destination changes from one box to the next.
    r.Setup(aBench.Picture, nullptr, bmAlpha, stDefault);
    auto& d = r.mTextureDrawRect;
    d = TzTextureDrawRect();
    d.Src.SetRight(kSide - 1);
    d.Src.SetBottom(kSide - 1);
    d.Color = {1, 1, 1, 1};
    for (const TzRect4f_& box : aScene.Boxes) {
      d.Dst = box;
      r.DrawTexturedRect();
    }
  } else {
    if (aWho == cSceneResort) {
      std::uniform_int_distribution<size_t> pick(0, aScene.Sprites.size() - 1);
      std::uniform_int_distribution<int> z(0, 255);
      // Makes size / 10 random picks, 500 for 5000 sprites. Picks may repeat, so fewer distinct
      // sprites can change.
      for (size_t i = 0; i < aScene.Sprites.size() / 10; ++i)
        aScene.Sprites[pick(aRng)]->SetZOrder(static_cast<uint8_t>(z(aRng)));
    }
    for (auto& layer : aScene.Layers) layer->Draw(0.016f);
  }
  r.FinishFrame();
  // glFinish waits for the GPU, so the wall time includes the drawing itself and not only the
  // submission.
  glFinish();
}

void BM_Scene(benchmark::State& aState, Contender aWho) {
  Bench& b = TheBench();
  const int n = static_cast<int>(aState.range(0));
  // The scene is built before the timed loop, and one untimed frame runs first.
  Scene scene(n);
  std::mt19937 rng(5);
  Frame(b, scene, aWho, rng);
  const double start = WallMs();
  for (auto _ : aState) Frame(b, scene, aWho, rng);
  // Wall time over the whole loop, divided by frames × sprites. For example, 100 ms for 200 frames
  // of 5000 sprites is 1e8 ns / 1e6 = 100 ns per sprite.
  const double perSprite = (WallMs() - start) * 1e6 / (static_cast<double>(aState.iterations()) * n);
  gNsPerSprite[{aWho, n}] = perSprite;
  aState.counters["ns_per_sprite"] = perSprite;
}

void Register() {
  // The lambda turns the contender index back into the enum for BM_Scene.
  RegisterInterleaved("BM_Scene", std::vector<int>(std::begin(kCounts), std::end(kCounts)), {std::begin(kNames), std::end(kNames)}, 1.0,
                      [](benchmark::State& s, int c) { BM_Scene(s, static_cast<Contender>(c)); });
}

void PrintRatios() {
  std::printf("\n%-7s %-14s %14s %14s\n", "N", "contender", "ns/sprite", "vs bare loop");
  for (int n : kCounts) {
    // A missing entry reads as 0 through operator[], and the ratio is then printed as 0. The bare
    // loop's own ratio is 1.00.
    const double bare = gNsPerSprite[{cBare, n}];
    for (Contender c : {cScene, cSceneResort, cBare}) {
      const double t = gNsPerSprite[{c, n}];
      std::printf("%-7d %-14s %14.1f %14.2f\n", n, kNames[c], t, bare > 0 ? t / bare : 0.0);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Register();
  const int code = RunThenPrintRatios(argc, argv, PrintRatios);
  // Cleared so that gRender no longer points at the renderer that the static Bench destroys at
  // exit.
  gRender = nullptr;
  return code;
}
