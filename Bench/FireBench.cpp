// TzWorld.Update with a cocktail's burst (31 burning liquid flames and a bottle with its flame)
// against the same world with 31 lying bricks and a plain bottle, measured side by side. Each
// flame runs an entity search and a floor ray per frame. Without a scene the entities have no
// sprites: the cost measured is physics, searches, rays and the tree. Printed: time per frame
// and the burst's ratio to the bricks.
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "BenchInterleaved.h"
#include "Core/zUtils.h"
#include "Items/zgItems_Misc.h"
#include "Items/zgItems_Weapons.h"
#include "Objects/zgFire.h"
#include "Objects/zgWorldObjects.h"
#include "World/zWalls.h"
#include "zgItems.h"

namespace {

enum Contender { cBurst, cBricks };
const char* const kNames[] = {"burst", "bricks"};
constexpr float kFrame = 1.0f / 60;
std::map<int, double> gMsPerFrame;

// A standing carrier the lying items come out of.
class Carrier : public TzShadowEntity {
 public:
  explicit Carrier(TzObject* aParent) : TzShadowEntity(aParent) {}
};

struct Street {
  TzWorldScene Scene;
  std::unique_ptr<TzWorld> World = std::make_unique<TzWorld>(&Scene);
  std::vector<TzEntity*> Flames;

  explicit Street(Contender aWho) {
    auto* walls = new TzWalls(World.get());
    walls->AddDefaultFloorAndWalls(10, 0);
    RandSeed(7);
    auto* carrier = World->NewEntity<Carrier>(0, 3.5f);
    auto* main = static_cast<TzInventory*>(carrier->Inventory_Main());
    TzEntity* bottle = main->Insert(InventoryItemClass<TzII_Molotov_01>(), 1, -1)->CreateEntity(false);
    if (aWho == cBurst) {
      MolotovEffects().AttachFlame(bottle);
      MolotovEffects().Burst(*World, {0, 3.5f});
      for (const auto& o : World->Items())
        if (auto* f = dynamic_cast<TzLiquidFlame*>(o.get())) Flames.push_back(f);
    } else {
      for (int i = 0; i < 31; ++i) main->Insert(InventoryItemClass<TzII_Brick_01>(), 1, -1)->CreateEntity(false);
    }
    for (int i = 0; i < 60; ++i) World->Update(kFrame);  // splashed and lying
  }
  // Flames burn out in about 15 s: keep them burning.
  void Refuel() {
    for (TzEntity* f : Flames) f->SetHealth(f->MaxHealth());
  }
};

void BM_Fire(benchmark::State& aState, Contender aWho) {
  Street street(aWho);
  double ms = 0;
  int64_t frames = 0;
  for (auto _ : aState) {
    if (frames % 300 == 0) {
      aState.PauseTiming();
      street.Refuel();
      aState.ResumeTiming();
    }
    const auto start = std::chrono::steady_clock::now();
    street.World->Update(kFrame);
    ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ++frames;
  }
  gMsPerFrame[aWho] = frames ? ms / static_cast<double>(frames) : 0;
}

void PrintRatios() {
  const double bricks = gMsPerFrame[cBricks];
  std::printf("\n%-8s %12s %12s\n", "world", "ms/frame", "vs bricks");
  for (Contender c : {cBurst, cBricks})
    std::printf("%-8s %12.4f %12.2f\n", kNames[c], gMsPerFrame[c], bricks > 0 ? gMsPerFrame[c] / bricks : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  RegisterGameItems();
  RegisterInterleaved("BM_Fire", {31}, {std::begin(kNames), std::end(kNames)}, 1.0,
                      [](benchmark::State& s, int c) { BM_Fire(s, static_cast<Contender>(c)); });
  return RunThenPrintRatios(argc, argv, PrintRatios);
}
