// Building the media archives from clean: the first wave's archives (effects, sounds, music)
// against the second wave's (interface, comic, objects, items, characters) and the seven
// sectors' pictures, each with two threads, side by side in one run. Compare the times: the
// second should stay within three times the first, the sectors within 1.5 times the second.
// Printed at the end: each set's wall seconds and the CPU seconds of its mediabuild processes
// (steadier than wall time on a shared machine), and the ratios asked for.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "BenchInterleaved.h"
#include "ProcessClock.h"
#include "VorlanPaths.h"

namespace {

namespace fs = std::filesystem;

enum Set { sFirst, sSecond, sSectors };
const char* const kSetNames[] = {"first wave", "second wave", "sectors"};
struct Seconds {
  double Cpu = 0, Wall = 0;
};
std::map<int, Seconds> gSeconds;

// User and system time of the finished child processes, in seconds.
double ChildrenCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return s(u.ru_utime) + s(u.ru_stime);
}

void BuildArchives(benchmark::State& aState, Set aSet, const std::vector<std::string>& aArchives) {
  const double cpu0 = ChildrenCpuSeconds(), wall0 = WallMs();
  const fs::path out = fs::temp_directory_path() / ("vorlan_media_bench_" + std::to_string(std::rand()));
  fs::create_directories(out);
  for (auto _ : aState) {
    for (const std::string& a : aArchives) {
      const std::string cmd = std::string("'") + VORLAN_BIN_DIR + "/mediabuild' --build '" + VORLAN_SOURCE_DIR + "/Content/" + a +
                              "' '" + (out / (a + ".sfs")).string() + "' --jobs 2";
      if (std::system(cmd.c_str()) != 0) aState.SkipWithError(("mediabuild failed on " + a).c_str());
    }
  }
  gSeconds[aSet].Cpu += ChildrenCpuSeconds() - cpu0;
  gSeconds[aSet].Wall += (WallMs() - wall0) / 1e3;
  fs::remove_all(out);
}

void BM_FirstWaveArchives(benchmark::State& aState) { BuildArchives(aState, sFirst, {"Misc", "Particles", "Sounds", "Music"}); }
void BM_SecondWaveArchives(benchmark::State& aState) {
  std::vector<std::string> archives;
  for (const char* a : {"UI", "Slide", "Materials", "Obj", "Items", "Brann", "Robot", "Postman", "Doggy", "Piligrim"})
    if (fs::is_directory(fs::path(VORLAN_SOURCE_DIR) / "Content" / a)) archives.push_back(a);
  BuildArchives(aState, sSecond, archives);
}

void BM_SectorArchives(benchmark::State& aState) {
  std::vector<std::string> archives;
  for (const char* a : {"0001", "0002", "0003", "0004", "0005", "0006", "0007"})
    if (fs::is_directory(fs::path(VORLAN_SOURCE_DIR) / "Content" / a)) archives.push_back(a);
  BuildArchives(aState, sSectors, archives);
}

void PrintRatios() {
  std::printf("\n%-12s %10s %10s\n", "archives", "wall s", "cpu s");
  for (int set = sFirst; set <= sSectors; ++set)
    if (gSeconds.count(set)) std::printf("%-12s %10.1f %10.1f\n", kSetNames[set], gSeconds[set].Wall, gSeconds[set].Cpu);
  auto ratio = [](int aSet, int aBase) {
    if (!gSeconds.count(aSet) || !gSeconds.count(aBase) || gSeconds[aBase].Wall <= 0) return;
    std::printf("%s / %s: wall %.2f, cpu %.2f\n", kSetNames[aSet], kSetNames[aBase],
                gSeconds[aSet].Wall / gSeconds[aBase].Wall, gSeconds[aSet].Cpu / gSeconds[aBase].Cpu);
  };
  ratio(sSecond, sFirst);
  ratio(sSectors, sSecond);
}

BENCHMARK(BM_FirstWaveArchives)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SecondWaveArchives)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SectorArchives)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunThenPrintRatios(argc, argv, PrintRatios); }
