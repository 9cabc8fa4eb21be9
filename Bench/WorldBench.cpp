// TzWorld.Update with N shadow entities (crates resting in rows on a floor, each casting its
// floor ray and placing its shadow every frame) and with N characters (five floor rays and
// five look-ahead rays each). Reported per entity: divide the time by N, or read items/s.
// Without a scene the entities have no sprites; the cost measured is physics, rays and tree.
#include <benchmark/benchmark.h>

#include <memory>

#include "World/zEnt_Char.h"
#include "World/zEntity.h"
#include "World/zWalls.h"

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

template <class T>
void WorldUpdate(benchmark::State& aState) {
  const int n = static_cast<int>(aState.range(0));
  TzWorldScene scene;
  TzWorld world(&scene);
  auto* walls = new TzWalls(&world);
  const float half = 0.3f * n / 4 + 2;
  walls->AddDefaultFloorAndWalls(half, kNoFloor);
  walls->AddWall(fmGround, true, 0, 4.7f, 2 * half + 2, 1, 0, fmmNone);
  for (int i = 0; i < n; ++i) world.NewEntity<T>(-half + 1 + 0.6f * (i / 4), 3.9f - 1.2f * (i % 4));
  for (int i = 0; i < 200; ++i) world.Update(0.02f);  // settled
  for (auto _ : aState) world.Update(0.02f);
  aState.SetItemsProcessed(aState.iterations() * n);
}

}  // namespace

BENCHMARK(WorldUpdate<BenchCrate>)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMicrosecond);
BENCHMARK(WorldUpdate<BenchCharacter>)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
