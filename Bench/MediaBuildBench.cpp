// Building the media archives from clean: the first wave's archives (effects, sounds, music)
// against the second wave's (interface, comic, objects, items, characters) and the seven
// sectors' pictures, each with two threads, side by side in one run. Compare the times: the
// second should stay within three times the first, the sectors within 1.5 times the second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include "VorlanPaths.h"

namespace {

namespace fs = std::filesystem;

void BuildArchives(benchmark::State& aState, const std::vector<std::string>& aArchives) {
  const fs::path out = fs::temp_directory_path() / ("vorlan_media_bench_" + std::to_string(std::rand()));
  fs::create_directories(out);
  for (auto _ : aState) {
    for (const std::string& a : aArchives) {
      const std::string cmd = std::string("'") + VORLAN_BIN_DIR + "/mediabuild' --build '" + VORLAN_SOURCE_DIR + "/Content/" + a +
                              "' '" + (out / (a + ".sfs")).string() + "' --jobs 2";
      if (std::system(cmd.c_str()) != 0) aState.SkipWithError(("mediabuild failed on " + a).c_str());
    }
  }
  fs::remove_all(out);
}

void BM_FirstWaveArchives(benchmark::State& aState) { BuildArchives(aState, {"Misc", "Particles", "Sounds", "Music"}); }
void BM_SecondWaveArchives(benchmark::State& aState) {
  std::vector<std::string> archives;
  for (const char* a : {"UI", "Slide", "Materials", "Obj", "Items", "Brann", "Robot", "Postman", "Doggy", "Piligrim"})
    if (fs::is_directory(fs::path(VORLAN_SOURCE_DIR) / "Content" / a)) archives.push_back(a);
  BuildArchives(aState, archives);
}

void BM_SectorArchives(benchmark::State& aState) {
  std::vector<std::string> archives;
  for (const char* a : {"0001", "0002", "0003", "0004", "0005", "0006", "0007"})
    if (fs::is_directory(fs::path(VORLAN_SOURCE_DIR) / "Content" / a)) archives.push_back(a);
  BuildArchives(aState, archives);
}

BENCHMARK(BM_FirstWaveArchives)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SecondWaveArchives)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SectorArchives)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
