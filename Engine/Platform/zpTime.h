// Clocks and sleep. Both clocks can be replaced in tests.
#pragma once

#include <cstdint>
#include <functional>

#include "../Core/zTypes.h"

// Monotonic high-resolution counter and its ticks per second.
int64_t zpPerformanceCounter();
int64_t zpPerformanceFrequency();
// Milliseconds since an arbitrary start, wrapping at 32 bits.
uint32_t zpTickCount();
void zpSleep(uint32_t aMilliseconds);
// CPU time the whole process (all its threads) has used, in nanoseconds; never replaced.
int64_t zpProcessCpuTimeNs();
// The wall clock, in seconds since 1970 (UTC), as shown to the player (clocks, dates of lines).
int64_t zpUnixTime();
// "hh:mm" of aUnixTime in the local time zone.
TzString zpTimeOfDayString(int64_t aUnixTime);

// Test hooks: an empty function restores the real clock.
void zpSetPerformanceCounterSource(std::function<int64_t()> aSource, int64_t aFrequency = 1000000000);
void zpSetTickCountSource(std::function<uint32_t()> aSource);
void zpSetUnixTimeSource(std::function<int64_t()> aSource);
