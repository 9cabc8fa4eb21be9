// Contenders measured against each other per count: registered interleaved, so the machine's
// load falls on all of them alike, with a table of ratios printed after the run.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

// Registers aFamily/<contender> for every count, the contenders of one count next to each other;
// aRun gets the contender's index in aContenders.
inline void RegisterInterleaved(const std::string& aFamily, const std::vector<int>& aCounts,
                                const std::vector<std::string>& aContenders, double aMinTime,
                                const std::function<void(benchmark::State&, int)>& aRun) {
  for (int n : aCounts)
    for (size_t c = 0; c < aContenders.size(); ++c)
      benchmark::RegisterBenchmark((aFamily + "/" + aContenders[c]).c_str(),
                                   [aRun, c](benchmark::State& s) { aRun(s, static_cast<int>(c)); })
          ->Arg(n)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->MinTime(aMinTime);
}

// Registers aFamily/<contender> aRounds times over, all contenders in each round, so that load
// drifting during the run falls on all of them alike; aRun gets the contender's index, and
// aConfigure sets each registration's unit and time.
inline void RegisterRounds(const std::string& aFamily, int aRounds, const std::vector<std::string>& aContenders,
                           const std::function<void(benchmark::State&, int)>& aRun,
                           const std::function<void(benchmark::internal::Benchmark*)>& aConfigure) {
  for (int round = 0; round < aRounds; ++round)
    for (size_t c = 0; c < aContenders.size(); ++c)
      aConfigure(benchmark::RegisterBenchmark((aFamily + "/" + aContenders[c]).c_str(),
                                              [aRun, c](benchmark::State& s) { aRun(s, static_cast<int>(c)); }));
}

// Runs what the command line selects, then prints the ratios.
inline int RunThenPrintRatios(int aArgc, char** aArgv, const std::function<void()>& aPrintRatios) {
  benchmark::Initialize(&aArgc, aArgv);
  benchmark::RunSpecifiedBenchmarks();
  aPrintRatios();
  benchmark::Shutdown();
  return 0;
}
