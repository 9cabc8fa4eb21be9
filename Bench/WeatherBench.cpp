// A sector frame with and without weather, inside the game's engine at 1024 x 768: sector
// 0001's street (pictures, night lighting, the hero) bare, with light weather (rain and wind
// low, as sector 0001 has it) and with a storm (both very high), side by side, three rounds.
// The quality and post effects come from the flags (--quality=0|1|2, --post-effects=0|1): run
// once per quality. Also the weather's start on its own: the rain's build (at high quality with
// post effects and a mask, two pools of 100 000 particles) and the wind's warm-up (100 steps).
// Printed: CPU (all threads) and wall milliseconds per frame and the ratio to the bare street;
// the builds in milliseconds. Needs a display (scripts/with-display.sh).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "BenchGame.h"
#include "BenchInterleaved.h"
#include "Levels/zgLevel.h"
#include "Levels/zgS_0001.h"
#include "Levels/zgTraining.h"
#include "Scene/zScenes.h"
#include "Sector/zgS_Weather.h"

namespace {

constexpr float kStep = 1.0f / 60;
constexpr int kRounds = 3;

enum Contender { cNone, cLow, cStorm };
const char* const kNames[] = {"no weather", "rain+wind low", "rain+wind very high"};
std::map<int, FrameTally> gTally;
std::map<std::string, std::pair<double, double>> gBuilds;  // name: cpu, wall ms summed
std::map<std::string, int> gBuildCounts;

// Sector 0001's street with the weather a contender asks for (none: -1).
int gNextRain = -1;

class WeatherBenchScene : public TzLevelScene {
 public:
  WeatherBenchScene() : TzLevelScene(u"TzsWeatherBench", Sector0001Layout()), fRain(gNextRain) {}
  void Initializate() override {
    TzLevelScene::Initializate();
    SetUpSector0001Lighting(*this);
    if (fHero) fHero->SetPosition(TzsTraining::kHeroStart);
    if (fRain >= 0)
      CreateWeather(static_cast<TzRainIntensivity>(fRain), static_cast<TzWindIntensivity>(fRain));
  }
  float RainMaskWallsDist() const { return mWallsDist; }
  TzString RainMask() const { return TzString(Layout().Archive) + u":" + Layout().RainMask; }

 private:
  int fRain;
};

WeatherBenchScene* NewScene(int aRain) {
  gNextRain = aRain;
  return gEngine->Scenes()->New<WeatherBenchScene>();
}

void Frame(WeatherBenchScene* aScene) {
  if (TzEntity* hero = aScene->HeroEntity()) hero->SetHealth(hero->MaxHealth());
  aScene->Update(kStep);
  BenchFinishFrame();
}

WeatherBenchScene* SceneOf(Contender aWho) {
  static std::map<int, WeatherBenchScene*> scenes;
  WeatherBenchScene*& s = scenes[aWho];
  if (!s) {
    s = NewScene(aWho == cNone ? -1 : aWho == cLow ? riLow : riVeryHight);
    for (int i = 0; i < 120; ++i) Frame(s);  // the rain has fallen for two seconds
  }
  return s;
}

void BM_Weather(benchmark::State& aState, Contender aWho) {
  WeatherBenchScene* scene = SceneOf(aWho);
  gRender->Setup(nullptr, nullptr, bmNone, stNone);
  TimeFrames(aState, [&] { Frame(scene); }, gTally[aWho]);
}

// One build at a time on a bare street of its own, measured alone.
void TimeBuild(benchmark::State& aState, const std::string& aName, const std::function<void(WeatherBenchScene*)>& aBuild) {
  for (auto _ : aState) {
    aState.PauseTiming();
    WeatherBenchScene* scene = NewScene(-1);
    aState.ResumeTiming();
    const double cpu0 = ProcessCpuMs(), wall0 = WallMs();
    aBuild(scene);
    gBuilds[aName].first += ProcessCpuMs() - cpu0;
    gBuilds[aName].second += WallMs() - wall0;
    ++gBuildCounts[aName];
    aState.PauseTiming();
    scene->Die();
    gEngine->Scenes()->Update(0);  // frees the dead street
    aState.ResumeTiming();
  }
}

void BM_RainBuild(benchmark::State& aState) {
  TimeBuild(aState, "rain build (very high)", [](WeatherBenchScene* aScene) {
    TzSectorRain rain(aScene, aScene->RainMaskWallsDist(), aScene->HeroEntity(), riVeryHight, aScene->RainMask());
  });
}

void BM_WindWarmUp(benchmark::State& aState) {
  TimeBuild(aState, "wind warm-up (very high)", [](WeatherBenchScene* aScene) {
    TzSectorWind wind(aScene, aScene->RainMaskWallsDist(), wiVeryHight);
  });
}

void Register() {
  RegisterRounds(
      "BM_Weather", kRounds, {std::begin(kNames), std::end(kNames)},
      [](benchmark::State& s, int c) { BM_Weather(s, static_cast<Contender>(c)); },
      [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0); });
  benchmark::RegisterBenchmark("BM_RainBuild", BM_RainBuild)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
  benchmark::RegisterBenchmark("BM_WindWarmUp", BM_WindWarmUp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
}

void PrintRatios() {
  const FrameTally& none = gTally[cNone];
  std::printf("\n%-20s %12s %12s %12s %12s\n", "street", "cpu ms", "wall ms", "cpu/none", "wall/none");
  for (int c = cNone; c <= cStorm; ++c) {
    const FrameTally& t = gTally[c];
    if (t.Frames == 0) continue;
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("%-20s %12.3f %12.3f %12.2f %12.2f\n", kNames[c], t.CpuPerFrame(), t.WallPerFrame(),
                ratio(t.CpuPerFrame(), none.CpuPerFrame()), ratio(t.WallPerFrame(), none.WallPerFrame()));
  }
  for (const auto& [name, ms] : gBuilds)
    std::printf("%-26s %10.2f cpu ms %10.2f wall ms (mean of %d)\n", name.c_str(), ms.first / gBuildCounts[name],
                ms.second / gBuildCounts[name], gBuildCounts[name]);
  gEngine->Scenes()->Clear();
}

}  // namespace

int main(int argc, char** argv) {
  Register();
  return RunInsideGame(argc, argv, PrintRatios);
}
