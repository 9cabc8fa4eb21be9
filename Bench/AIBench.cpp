// The computer characters' decisions: postmen, pilgrims and dogs (some asleep) with a hero,
// stepped by the world, against the same characters in the same world cycling through fixed
// states without AI. The hero stands either far away behind a wall (unseen) or in their midst.
// No renderer: states without sheets end at once, so every character decides every frame, the
// heaviest case for the AI.
#include <cstdio>
#include <map>
#include <memory>

#include "Actors/zgDoggy.h"
#include "Actors/zgHero.h"
#include "Actors/zgPiligrim.h"
#include "Actors/zgPostman.h"
#include "BenchInterleaved.h"
#include "Core/zUtils.h"
#include "Platform/zpTime.h"
#include "ProcessClock.h"
#include "World/zWalls.h"

namespace {

enum Contender { cUnseen, cInSight, cCycle };
const char* const kNames[] = {"ai_hero_unseen", "ai_hero_in_sight", "fixed_cycle"};
constexpr float kStep = 0.02f;

// The same character without AI: idle and walk in turn.
template <class T>
class Cycling : public T {
 public:
  using T::T;
  void StateEnded() override { T::ChangeState(T::State() == 3 ? 110 : 3, T::Direction()); }
};

struct Tally {
  double Steps = 0, CpuMs = 0;
};
std::map<std::pair<int, int>, Tally> gTally;

TzEntity* Spawn(TzWorld& aWorld, int aKind, bool aCycle, float aX, float aY) {
  switch (aKind) {
    case 0:
      return aCycle ? aWorld.NewEntity<Cycling<TzPostman>>(aX, aY) : aWorld.NewEntity<TzPostman>(aX, aY);
    case 1:
      return aCycle ? aWorld.NewEntity<Cycling<TzPiligrim>>(aX, aY) : aWorld.NewEntity<TzPiligrim>(aX, aY);
    default:
      return aCycle ? aWorld.NewEntity<Cycling<TzDoggy>>(aX, aY) : aWorld.NewEntity<TzDoggy>(aX, aY);
  }
}

void BM_AI(benchmark::State& aState, Contender aWho) {
  const int n = static_cast<int>(aState.range(0));
  int64_t clockMs = 0;
  zpSetPerformanceCounterSource([&clockMs] { return clockMs; }, 1000);
  RandSeed(7);
  TzWorldScene scene;
  auto world = std::make_unique<TzWorld>(&scene);
  auto* walls = new TzWalls(world.get());
  walls->AddDefaultFloorAndWalls(60, 0);
  TzInputCommandsInfo noKeys{};
  // The hero first, so that the hostiles find him as their enemy.
  const float heroX = aWho == cInSight ? 0 : -55;
  auto* hero = world->NewEntity<TzHero>(heroX, 4);
  hero->SetCommandsInfo(&noKeys);
  if (aWho != cInSight) walls->AddWall(fmGround, true, -50, 0, 0.5f, 10, 0, fmmNone);
  for (int i = 0; i < n; ++i) {
    const float x = -45 + 90.0f * static_cast<float>(i) / static_cast<float>(n);
    TzEntity* e = Spawn(*world, i % 3, aWho == cCycle, x, 4);
    if (auto* c = dynamic_cast<TzCharacterEntity*>(e); c && x > 0) c->TurnLeft();
    if (auto* dog = dynamic_cast<TzDoggy*>(e); dog && aWho != cCycle && i % 2 == 0) dog->Sleep();
  }
  auto frame = [&] {
    clockMs += static_cast<int64_t>(kStep * 1000);
    world->Update(kStep);
    // The hero stays where he is; only the hostiles' decisions are measured.
    hero->SetHealth(hero->MaxHealth());
  };
  for (int i = 0; i < 25; ++i) frame();
  const double cpu0 = ProcessCpuMs();
  for (auto _ : aState) frame();
  const double cpu = ProcessCpuMs() - cpu0;
  const double steps = static_cast<double>(aState.iterations()) * n;
  Tally& t = gTally[{aWho, n}];
  t.Steps += steps;
  t.CpuMs += cpu;
  aState.counters["cpu_us_per_character"] = cpu * 1e3 / steps;
  world.reset();
  zpSetPerformanceCounterSource({});
}

void Register() {
  RegisterInterleaved("BM_AI", {25, 100, 400}, {std::begin(kNames), std::end(kNames)}, 1.0,
                      [](benchmark::State& s, int c) { BM_AI(s, static_cast<Contender>(c)); });
}

void PrintRatios() {
  std::printf("\n%-5s %-18s %22s %16s\n", "N", "contender", "cpu us/character/step", "vs fixed cycle");
  for (int n : {25, 100, 400}) {
    const Tally& base = gTally[{cCycle, n}];
    for (Contender c : {cUnseen, cInSight, cCycle}) {
      const Tally& t = gTally[{c, n}];
      if (t.Steps == 0) continue;
      const double us = t.CpuMs * 1e3 / t.Steps;
      const double b = base.Steps > 0 ? base.CpuMs * 1e3 / base.Steps : 0;
      std::printf("%-5d %-18s %22.2f %16.2f\n", n, kNames[c], us, b > 0 ? us / b : 0.0);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Register();
  return RunThenPrintRatios(argc, argv, PrintRatios);
}
