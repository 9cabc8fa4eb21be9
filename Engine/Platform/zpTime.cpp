/*
 * Supplies the engine's clocks: a nanosecond monotonic counter, a 32-bit millisecond tick, the
 * wall clock, process CPU time, and a sleep. The counter, tick and wall clock each use a
 * replaceable function when one is set and fall back to the system clock when it is empty.
 */
#include "zpTime.h"

#include <time.h>

#include "../Core/zStrings.h"

namespace {
std::function<int64_t()> gCounterSource;
int64_t gCounterFrequency = 1000000000;
std::function<uint32_t()> gTickSource;
std::function<int64_t()> gUnixTimeSource;

int64_t MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Seconds and nanoseconds join into one count: 3 s and 500 ns give 3000000500.
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}
}  // namespace

int64_t zpPerformanceCounter() { return gCounterSource ? gCounterSource() : MonotonicNs(); }

// The hook's frequency counts only while a counter source is installed; the system counter is in
// nanoseconds.
int64_t zpPerformanceFrequency() { return gCounterSource ? gCounterFrequency : 1000000000; }

uint32_t zpTickCount() {
  if (gTickSource) return gTickSource();
  // Truncating to 32 bits wraps the tick every 2^32 ms, about 49.7 days.
  return static_cast<uint32_t>(MonotonicNs() / 1000000);
}

void zpSleep(uint32_t aMilliseconds) {
  timespec ts{static_cast<time_t>(aMilliseconds / 1000), static_cast<long>(aMilliseconds % 1000) * 1000000};
  // An interrupted nanosleep writes the time left into ts, so the loop sleeps only the remainder.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

int64_t zpProcessCpuTimeNs() {
  timespec ts;
  // A failing clock reads as 0 ns.
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0) return 0;
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void zpSetPerformanceCounterSource(std::function<int64_t()> aSource, int64_t aFrequency) {
  gCounterSource = std::move(aSource);
  gCounterFrequency = aFrequency;
}

void zpSetTickCountSource(std::function<uint32_t()> aSource) { gTickSource = std::move(aSource); }

int64_t zpUnixTime() {
  if (gUnixTimeSource) return gUnixTimeSource();
  return static_cast<int64_t>(time(nullptr));
}

TzString zpTimeOfDayString(int64_t aUnixTime) {
  const time_t t = static_cast<time_t>(aUnixTime);
  tm local{};
  // A time that cannot be converted gives "--:--".
  if (!localtime_r(&t, &local)) return u"--:--";
  char text[16];
  const size_t n = strftime(text, sizeof text, "%H:%M", &local);
  return FromUtf8(std::string(text, n));
}

void zpSetUnixTimeSource(std::function<int64_t()> aSource) { gUnixTimeSource = std::move(aSource); }
