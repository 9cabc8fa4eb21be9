// Particles per frame at 800 x 600: N particles stepped and drawn through a particle sprite,
// against the renderer's DrawTexturedParticles over a plain array of the same N quads (moved
// by a plain loop), with and without traces. Each frame is finished (glFinish). Reports
// nanoseconds of process CPU time per particle and the ratios at the end. Needs a display
// (scripts/with-display.sh).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/zStrings.h"
#include "Core/zUtils.h"
#include "Core/zWindow.h"
#include "Platform/zpWindow.h"
#include "Render/zGLRender.h"
#include "Resources/zTexData.h"
#include "Scene/zSprites.h"
#include "BenchInterleaved.h"
#include "BenchRender.h"
#include "ProcessClock.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

// The plain contender: an array of quads the renderer reads as it reads a particle system.
class PlainParticles : public TzRenderParticles {
 public:
  // The renderer sees every item as an active particle, so the capacity equals the count.
  int32_t MaxCount() const override { return static_cast<int32_t>(mItems.size()); }
  void ForEachActive(const std::function<void(const TzRenderParticle&)>& aVisit) const override {
    for (const TzRenderParticle& p : mItems) aVisit(p);
  }
  // mItems and mSpeeds are parallel, one speed for each item at the same index.
  std::vector<TzRenderParticle> mItems;
  std::vector<TzPoint2f> mSpeeds;
};

// One window and renderer shared by every run. gRender points at it so that the sprite's drawing
// finds the renderer; main clears the pointer.
struct Bench {
  std::unique_ptr<TzGLRender> Render;
  TzTexture* Dot = nullptr;

  Bench() {
    const auto media = std::filesystem::temp_directory_path() / "vorlan_particles_bench";
    std::filesystem::create_directories(media);
    TzRenderContext c = BenchRenderContext(media, kWidth, kHeight);
    Render = std::make_unique<TzGLRender>(c);
    Render->Window()->Show();
    Render->Check();
    gRender = Render.get();
    TzGraphic g;
    g.Width = g.Height = 8;
    g.HasAlpha = true;
    // An 8 x 8 texture, fully white and opaque.
    g.Pixels.assign(8 * 8 * 4, 255);
    Dot = Render->CreateTexture(u"bench_dot#8CL", g, true);
  }
};

Bench& TheBench() {
  static Bench bench;
  return bench;
}

enum Contender { cSprite, cSpriteTraces, cPlain };
const char* const kNames[] = {"sprite", "sprite+traces", "plain array"};
struct Tally {
  double Particles = 0, CpuMs = 0;
};
// Keyed by {contender, N}, and summed over repeated runs of the same pair.
std::map<std::pair<int, int>, Tally> gTally;

constexpr float kStep = 1.0f / 60;

void BM_Particles(benchmark::State& aState, Contender aWho) {
  Bench& b = TheBench();
  const int n = static_cast<int>(aState.range(0));
  RandSeed(1);
  TzSpriteLayer layer;
  auto* sprite = layer.NewSprite<TzParticlesSprite>();
  sprite->SetImage0(u"bench_dot#8CL");
  sprite->mBounds = RectOfCentre(0, 0, 0.1f, 0.1f);
  sprite->mAutoDie = false;
  const bool traces = aWho == cSpriteTraces;
  // With traces the pool is doubled, to hold the n particles and up to n traces.
  sprite->InitParticles(traces ? 2 * n : n);
  sprite->AddParticlesState(0, 1, 1, 0.8f, 0.3f, 1);
  sprite->AddParticlesState(1e6f, 0.5f, 0.2f, 0.2f, 1, 0);
  TzParticles& ps = *sprite->Particles();
  ps.mEmitter.LifeTime = 1e6f;  // nobody dies: the count stays n
  ps.mEmitter.Force = {0, 0.01f};
  ps.mAllowTracing = traces;
  ps.mEmitter.TracesEmitTimeOut = 0.05f;
  ps.mEmitter.TracesLifeMult = 1e6f;  // a trace lives one step: the pool holds n traces at most
  ps.EmitArea(n, 0, 0, 6, 4, true);

  PlainParticles plain;
  // Copies each emitted particle's position, angle, scale and colour, with its speed kept
  // alongside, so the plain contender starts from exactly the same particles.
  for (PzParticle p = ps.ActiveParticles(); p; p = p->Next) {
    plain.mItems.push_back({p->Position, p->Angle, p->Scale, p->Color, 0});
    plain.mSpeeds.push_back(p->Speed);
  }
  auto frame = [&] {
    if (aWho == cPlain) {
      for (size_t i = 0; i < plain.mItems.size(); ++i) {
        plain.mItems[i].Position.X += plain.mSpeeds[i].X * kStep;
        plain.mItems[i].Position.Y += plain.mSpeeds[i].Y * kStep;
      }
      // The particle size is 0.1 world units turned into pixels, which matches the sprite's 0.1
      // bounds.
      const TzPoint2f zoom = layer.Camera().ZoomToPixels();
      b.Render->Setup(b.Dot, nullptr, bmAlpha, stDefault);
      auto& d = b.Render->mTextureDrawParticles;
      d.Particles = &plain;
      d.Emitter = layer.Camera().GlobalToPixels(0, 0);
      d.ParticleSize = {0.1f * zoom.X, 0.1f * zoom.Y};
      d.Zoom = zoom;
      d.EmiterColor = {1, 1, 1, 1};
      // The frames cache is cleared each frame, before the renderer reads the particles.
      d.FramesCache.clear();
      b.Render->DrawTexturedParticles();
    } else {
      sprite->Draw(kStep);
    }
    b.Render->FinishFrame();
  };
  // One frame is drawn unmeasured before timing starts.
  frame();
  const double cpu0 = ProcessCpuMs();
  for (auto _ : aState) frame();
  const double cpu = ProcessCpuMs() - cpu0;
  // Only the n particles are counted, not traces, so trace cost shows up per particle. For
  // example, 100 iterations at n = 1000 using 50 ms give 50 * 1e6 / 1e5 = 500 ns.
  const double drawn = static_cast<double>(aState.iterations()) * n;
  Tally& t = gTally[{aWho, n}];
  t.Particles += drawn;
  t.CpuMs += cpu;
  aState.counters["cpu_ns_per_particle"] = cpu * 1e6 / drawn;
  // plain is local and dies on return, so the renderer must not keep pointing at it.
  b.Render->mTextureDrawParticles.Particles = nullptr;
}

void Register() {
  RegisterInterleaved("BM_Particles", {1000, 10000, 50000}, {std::begin(kNames), std::end(kNames)}, 1.0,
                      [](benchmark::State& s, int c) { BM_Particles(s, static_cast<Contender>(c)); });
}

// Contenders that did not run are skipped; the ratio prints 0 when the plain array did not run at
// that N.
void PrintRatios() {
  std::printf("\n%-6s %-14s %16s %18s\n", "N", "contender", "cpu ns/particle", "vs plain array");
  for (int n : {1000, 10000, 50000}) {
    const Tally& plain = gTally[{cPlain, n}];
    for (Contender c : {cSprite, cSpriteTraces, cPlain}) {
      const Tally& t = gTally[{c, n}];
      if (t.Particles == 0) continue;
      const double ns = t.CpuMs * 1e6 / t.Particles;
      const double base = plain.Particles > 0 ? plain.CpuMs * 1e6 / plain.Particles : 0;
      std::printf("%-6d %-14s %16.1f %18.2f\n", n, kNames[c], ns, base > 0 ? ns / base : 0.0);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Register();
  const int code = RunThenPrintRatios(argc, argv, PrintRatios);
  // Cleared after the runs; the static Bench still owns the renderer.
  gRender = nullptr;
  return code;
}
