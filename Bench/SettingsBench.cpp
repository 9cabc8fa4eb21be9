// Settings file cost per key: reading a file of N keys (in one section, or one section per
// key) and looking every key up. Time per key (1 / items_per_second) should stay flat from
// 1 k to 100 k keys; BigO reports the fitted growth.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Core/zIniFile.h"
#include "Core/zStrings.h"

namespace fs = std::filesystem;

namespace {

// A settings file of aCount keys.
fs::path SettingsFile(int64_t aCount, bool aSectionPerKey) {
  const fs::path path = fs::temp_directory_path() / ("vorlan-bench-settings-" + std::to_string(aCount) +
                                                    (aSectionPerKey ? "-sections" : "-keys") + ".ini");
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!aSectionPerKey) f << "[Input]\r\n";
  for (int64_t i = 0; i < aCount; ++i) {
    if (aSectionPerKey) f << "[Section" << i << "]\r\n";
    f << "Key" << i << "=Value " << i << "\r\n";
  }
  return path;
}

void ReadEveryKey(benchmark::State& aState, bool aSectionPerKey) {
  const int64_t n = aState.range(0);
  const fs::path path = SettingsFile(n, aSectionPerKey);
  const TzString file = FromUtf8(path.string());
  for (auto _ : aState) {
    TzIniFile ini(file);
    int64_t found = 0;
    for (int64_t i = 0; i < n; ++i) {
      const TzString section = aSectionPerKey ? u"SECTION" + IntToStr(i) : TzString(u"input");
      found += ini.ValueExists(section, u"key" + IntToStr(i)) ? 1 : 0;
    }
    if (found != n) aState.SkipWithError("a key was not found");
  }
  fs::remove(path);
  aState.SetItemsProcessed(aState.iterations() * n);
  aState.SetComplexityN(n);
}

void BM_Settings_KeysInOneSection(benchmark::State& aState) { ReadEveryKey(aState, false); }
void BM_Settings_OneSectionPerKey(benchmark::State& aState) { ReadEveryKey(aState, true); }

}  // namespace

BENCHMARK(BM_Settings_KeysInOneSection)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_Settings_OneSectionPerKey)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
