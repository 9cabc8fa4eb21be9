// TzWorld.Update with N shadow entities (crates resting in rows on a floor, each casting its
// floor ray and placing its shadow every frame) and with N characters (five floor rays and
// five look-ahead rays each). Reported per entity in microseconds of process CPU time, and
// at the end each count's cost per entity as a ratio to the cost at 100: a world that scales
// keeps the ratio near 1. The counts run in turn, three rounds, so drifting load falls on all.
// Without a scene the entities have no sprites; the cost measured is physics, rays and tree.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "World/zEnt_Char.h"
#include "World/zEntity.h"
#include "World/zWalls.h"
#include "BenchInterleaved.h"
#include "ProcessClock.h"

namespace {

class BenchCrate : public TzShadowEntity {
 public:
  explicit BenchCrate(TzObject* aParent) : TzShadowEntity(aParent) {
    TzPhysics& p = fWorld->Physics();
    p.BeginBody(0, 0, b2_dynamicBody);
    p.mBodyDef.fixedRotation = true;
    EndMainBody();
    p.BeginFixture_Box(0, 0, 0.4f, 0.4f, 0);
    p.EndFixture(1, 0, 20);
    p.SetupFixture(fgPrimary, 0, fmWood, fmmNone, fdsNormal);
    SetupShadow(1, 0.2f, 0.3f, 0.6f);
  }
};

class BenchCharacter : public TzCharacterEntity {
 public:
  explicit BenchCharacter(TzObject* aParent) : TzCharacterEntity(aParent) {}
  void StateEnded() override { fStateTimeOut = 1; }
  bool HaveObjectAhead() override { return false; }
};

constexpr int kCounts[] = {100, 400, 1600};
constexpr int kRounds = 3;
const char* const kKinds[] = {"crates", "characters"};

struct Tally {
  double Steps = 0, CpuMs = 0;
};
std::map<std::pair<int, int>, Tally> gTally;  // (kind, count)

template <class T>
void WorldUpdate(benchmark::State& aState, int aKind) {
  const int n = static_cast<int>(aState.range(0));
  TzWorldScene scene;
  TzWorld world(&scene);
  auto* walls = new TzWalls(&world);
  const float half = 0.3f * n / 4 + 2;
  walls->AddDefaultFloorAndWalls(half, kNoFloor);
  walls->AddWall(fmGround, true, 0, 4.7f, 2 * half + 2, 1, 0, fmmNone);
  for (int i = 0; i < n; ++i) world.NewEntity<T>(-half + 1 + 0.6f * (i / 4), 3.9f - 1.2f * (i % 4));
  for (int i = 0; i < 200; ++i) world.Update(0.02f);  // settled
  const double cpu0 = ProcessCpuMs();
  for (auto _ : aState) world.Update(0.02f);
  const double cpu = ProcessCpuMs() - cpu0;
  const double steps = static_cast<double>(aState.iterations()) * n;
  Tally& t = gTally[{aKind, n}];
  t.Steps += steps;
  t.CpuMs += cpu;
  aState.SetItemsProcessed(aState.iterations() * n);
  aState.counters["cpu_us_per_entity"] = cpu * 1e3 / steps;
}

void Register() {
  for (int round = 0; round < kRounds; ++round)
    for (int kind = 0; kind < 2; ++kind)
      for (int n : kCounts)
        benchmark::RegisterBenchmark((std::string("WorldUpdate/") + kKinds[kind]).c_str(),
                                     [kind](benchmark::State& s) {
                                       kind == 0 ? WorldUpdate<BenchCrate>(s, kind) : WorldUpdate<BenchCharacter>(s, kind);
                                     })
            ->Arg(n)
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(0.5);
}

void PrintRatios() {
  std::printf("\n%-11s %6s %20s %10s\n", "entities", "N", "cpu us/entity/step", "vs 100");
  for (int kind = 0; kind < 2; ++kind) {
    const Tally& base = gTally[{kind, kCounts[0]}];
    const double baseUs = base.Steps > 0 ? base.CpuMs * 1e3 / base.Steps : 0;
    for (int n : kCounts) {
      const Tally& t = gTally[{kind, n}];
      if (t.Steps == 0) continue;
      const double us = t.CpuMs * 1e3 / t.Steps;
      std::printf("%-11s %6d %20.2f %10.2f\n", kKinds[kind], n, us, baseUs > 0 ? us / baseUs : 0.0);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Register();
  return RunThenPrintRatios(argc, argv, PrintRatios);
}
