// A full sector frame inside the game's engine, post effects as the flags say, at 1024 x 768:
// the training ground (sector 0001's street with its pictures, night lighting, the hero and the
// dummy), or with --sector=0007 the last stand at its heaviest: the square in its storm with every
// creature of the wave schedule alive at once (more than any run meets together) going for the
// hero. Each is set against the bare OpenGL batch of the sprite benchmark drawing the same quads: the
// screen boxes of every sprite the seven world layers can see, and as many 64 x 64 quads more as
// the sector frame sent besides (its particles, interface and effect passes). Beside them, the
// frame's parts on their own, for their shares: the world's step, the seven layers' draws, the
// interface, and the post-effect chain on an empty capture. All interleaved, three rounds.
// Printed: CPU (all threads) and wall milliseconds per frame, each contender against the bare
// batch, and the parts' shares of the full frame. Needs a display (scripts/with-display.sh).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Actors/zgHero.h"
#include "BenchBareGL.h"
#include "BenchInterleaved.h"
#include "BenchGame.h"
#include "Levels/zgS_0007.h"
#include "Levels/zgTraining.h"
#include "Render/zGLRender.h"
#include "Scene/zScenes.h"
#include "Scene/zSprites.h"
#include "UI/zUI_Object.h"

namespace {

constexpr float kStep = 1.0f / 60;
constexpr int kSide = 64, kRounds = 3;

enum Contender { cFrame, cBare, cWorld, cLayers, cUI, cEffects };
const char* const kNames[] = {"sector frame", "bare batch", "world", "layers", "interface", "post effects"};
std::map<int, FrameTally> gTally;

// The sector under test and what keeps its every frame the same work.
struct Subject {
  TzLevelScene* Scene = nullptr;
  std::function<void()> KeepAlive;
};

Subject MakeTraining() {
  auto* scene = gEngine->Scenes()->New<TzsTraining>();
  return {scene, [scene] {
            if (TzEntity* hero = scene->HeroEntity()) hero->SetHealth(hero->MaxHealth());
            if (TzDummy* dummy = scene->Dummy()) dummy->SetHealth(dummy->MaxHealth());
          }};
}

// The schedule's creatures come in at once, spread over both alleys' ends; nobody dies, so the
// crowd fights on around the hero. The first wave's own timer lies past the frames measured.
Subject MakeLastStand() {
  auto* scene = gEngine->Scenes()->New<TzsS_0007>();
  auto cast = std::make_shared<TzLevelCast>();
  int n = 0;
  for (const TzWave& wave : Sector0007Waves())
    for (const TzWaveSpawn& spawn : wave.Spawns) {
      const float x = (TzsS_0007::kSpawnX - 1.5f * static_cast<float>(n++ % 4)) * (spawn.Left ? -1.0f : 1.0f);
      cast->Add(SpawnCreature(*scene->World(), spawn.Creature, x, TzsS_0007::kSpawnY));
    }
  std::fprintf(stderr, "the last stand: %d creatures\n", cast->Count());
  return {scene, [scene, cast] {
            if (TzEntity* hero = scene->HeroEntity()) hero->SetHealth(hero->MaxHealth());
            for (int i = 0; i < cast->Count(); ++i)
              if (TzEntity* creature = cast->Member(i)) creature->SetHealth(creature->MaxHealth());
          }};
}

std::string gSector = "training";

struct Bench {
  Subject Sector;
  std::unique_ptr<BareGL> Bare;
  std::vector<BareQuad> Quads;
  uint32_t FrameQuads = 0, LayerQuads = 0;

  Bench() : Sector(gSector == "0007" ? MakeLastStand() : MakeTraining()) {
    for (int i = 0; i < 60; ++i) Frame();  // settled, every picture loaded
    FrameQuads = static_cast<TzGLRender*>(gRender)->LastFrameCounters().Quads;
    for (int i = 0; i < kStdSceneWorldLayerCount; ++i)
      for (const auto& sprite : Scene()->Layer(static_cast<TzStdSceneLayer>(i))->Items())
        if (auto* boxed = dynamic_cast<TzBoxedSprite*>(sprite.get()); boxed && boxed->IsVisible()) {
          const TzRect4f_ box = boxed->ScreenBox();
          Quads.push_back({box.fLeft, box.fTop, box.fWidth, box.fHeight});
        }
    LayerQuads = static_cast<uint32_t>(Quads.size());
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(0, static_cast<float>(gRender->Width() - kSide)),
        y(0, static_cast<float>(gRender->Height() - kSide));
    while (Quads.size() < FrameQuads) Quads.push_back({x(rng), y(rng), kSide, kSide});
    std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i % 4 == 3 ? 160 : 40 + i % 200);
    Bare = std::make_unique<BareGL>(pixels, kSide, gRender->Width(), gRender->Height(),
                                    static_cast<int>(Quads.size()));
    std::fprintf(stderr, "%s frame: %u quads, %u of them the layers' sprites\n", gSector.c_str(), FrameQuads,
                 LayerQuads);
  }

  TzLevelScene* Scene() const { return Sector.Scene; }
  void KeepAlive() { Sector.KeepAlive(); }

  void Frame() {
    KeepAlive();
    Scene()->Update(kStep);
    BenchFinishFrame();
  }

  void Run(Contender aWho) {
    TzEffects* effects = gRender->Effects();
    switch (aWho) {
      case cFrame:
        Frame();
        break;
      case cBare:
        Bare->Frame(Quads);
        break;
      case cWorld:
        KeepAlive();
        Scene()->World()->Update(kStep);
        break;
      case cLayers:
        glClear(GL_COLOR_BUFFER_BIT);
        for (int i = 0; i < kStdSceneWorldLayerCount; ++i) Scene()->Layer(static_cast<TzStdSceneLayer>(i))->Draw(kStep);
        BenchFinishFrame();
        break;
      case cUI:
        Scene()->UI()->Update(kStep);
        BenchFinishFrame();
        break;
      case cEffects:
        if (effects) {
          effects->Update(kStep);
          effects->BeginCapture();
          effects->EndCapture();
        }
        BenchFinishFrame();
        break;
    }
  }
};

Bench& TheBench() {
  static Bench bench;
  return bench;
}

void BM_Sector(benchmark::State& aState, Contender aWho) {
  Bench& b = TheBench();
  // The renderer must not think its own state survived the bare batch's.
  gRender->Setup(nullptr, nullptr, bmNone, stNone);
  gRender->Flush();
  TimeFrames(aState, [&] { b.Run(aWho); }, gTally[aWho]);
}

void Register() {
  RegisterRounds(
      "BM_Sector", kRounds, {std::begin(kNames), std::end(kNames)},
      [](benchmark::State& s, int c) { BM_Sector(s, static_cast<Contender>(c)); },
      [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0); });
}

void PrintRatios() {
  const FrameTally& frame = gTally[cFrame];
  const FrameTally& bare = gTally[cBare];
  std::printf("\n%-14s %12s %12s %10s %10s %10s %10s\n", "contender", "cpu ms", "wall ms", "cpu/bare", "wall/bare",
              "cpu share", "wall share");
  for (int c = cFrame; c <= cEffects; ++c) {
    const FrameTally& t = gTally[c];
    if (t.Frames == 0) continue;
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("%-14s %12.3f %12.3f %10.2f %10.2f %10.3f %10.3f\n", kNames[c], t.CpuPerFrame(), t.WallPerFrame(),
                ratio(t.CpuPerFrame(), bare.CpuPerFrame()), ratio(t.WallPerFrame(), bare.WallPerFrame()),
                ratio(t.CpuPerFrame(), frame.CpuPerFrame()), ratio(t.WallPerFrame(), frame.WallPerFrame()));
  }
  gEngine->Scenes()->Clear();
}

}  // namespace

// Takes --sector=training|0007 off the command line.
void TakeSectorOption(int& aArgc, char** aArgv) {
  int kept = 1;
  for (int i = 1; i < aArgc; ++i)
    if (std::strncmp(aArgv[i], "--sector=", 9) == 0)
      gSector = aArgv[i] + 9;
    else
      aArgv[kept++] = aArgv[i];
  aArgc = kept;
  if (gSector != "training" && gSector != "0007") {
    std::fprintf(stderr, "--sector=%s: expected training or 0007\n", gSector.c_str());
    std::exit(1);
  }
}

int main(int argc, char** argv) {
  TakeSectorOption(argc, argv);
  Register();
  return RunInsideGame(argc, argv, PrintRatios);
}
