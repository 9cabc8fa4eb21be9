/*
 * Turns the platform's performance counter into the engine's step for each pass, its running age
 * and its frames per second. Per-second averages and the maximum are collected for a summary
 * logged on destruction.
 */
#include "zCounter.h"

#include <cmath>

#include "zLog.h"
#include "zStrings.h"
#include "Platform/zpTime.h"

TzCounter::TzCounter(std::function<bool()> aWindowActive) : fWindowActive(std::move(aWindowActive)) {
  fPerformanceCounter = zpPerformanceCounter();
  fPerformanceFreeq = zpPerformanceFrequency();
}

TzCounter::~TzCounter() {
  if (fAvgCnt > 0) {
    LogAddDelimiter();
    LogAdd(u"Average FPS is: " + IntToStr(fAvgFPS / fAvgCnt));
    LogAdd(u"Maximum FPS is: " + UIntToStr(fMaxFPS));
  }
}

void TzCounter::Update() {
  const int64_t now = zpPerformanceCounter();
  const int64_t elapsed = now - fPerformanceCounter;
  // Ticks divided by ticks per second: 16 667 ticks at 1 000 000 per second give a step of about
  // 0.0167 s.
  fTimeDelta = static_cast<float>(static_cast<long double>(elapsed) / static_cast<long double>(fPerformanceFreeq));
  fLastAge = fAge;
  fAge += fTimeDelta;
  fPerformanceCounter = now;
  fSecondCounter += fTimeDelta;
  ++fFPSCounter;
  if (fSecondCounter >= 1.0f) {
    fSecondCounter = 0;  // the excess is dropped, not carried
    fFPS = fFPSCounter;
    fFPSCounter = 1;  // the closing pass is also the first of the next second
    if (fOnSecondEvent) fOnSecondEvent();
    if (!fWindowActive || fWindowActive()) {
      ++fAvgCnt;
      fAvgFPS += fFPS;
      if (fFPS > fMaxFPS) fMaxFPS = fFPS;
    }
  }
  // The clamp comes after the age and second counts, so those keep the real time and only the step
  // handed out is limited to 0.2 s.
  if (!(fTimeDelta <= 0.2f)) fTimeDelta = 0.2f;  // also replaces NaN
}

bool TzCounter::RepeatPerSecond(float aRepeats) const {
  // True when the pass crossed a multiple of 1 / aRepeats. With aRepeats 2 and ages 0.9 then 1.1,
  // the products 1.8 and 2.2 truncate to 1 and 2, which differ.
  const long double a = static_cast<long double>(aRepeats) * fAge;
  const long double b = static_cast<long double>(aRepeats) * fLastAge;
  if (std::isnan(a) || std::isnan(b)) return false;
  // Keeps both products inside the int64 range before the cast.
  constexpr long double kLimit = 9.2e18L;
  if (std::fabs(a) > kLimit || std::fabs(b) > kLimit) return false;
  return static_cast<int64_t>(a) != static_cast<int64_t>(b);
}
