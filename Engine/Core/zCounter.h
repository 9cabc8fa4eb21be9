// The engine's clock: the step of each main-loop pass, the running time, frames per second.
#pragma once

#include <cstdint>
#include <functional>

#include "zTypes.h"

class TzCounter {
 public:
  // aWindowActive tells whether the game window is the active one; seconds spent inactive
  // are left out of the frame-rate summary. Without it every second counts.
  explicit TzCounter(std::function<bool()> aWindowActive = {});
  ~TzCounter();
  TzCounter(const TzCounter&) = delete;
  TzCounter& operator=(const TzCounter&) = delete;

  void Update();
  bool RepeatPerSecond(float aRepeats) const;

  float TimeDelta() const { return fTimeDelta; }
  uint32_t FPS() const { return fFPS; }
  float Age() const { return static_cast<float>(fAge); }
  const TzCallbackObj& OnSecondEvent() const { return fOnSecondEvent; }
  void SetOnSecondEvent(TzCallbackObj aEvent) { fOnSecondEvent = std::move(aEvent); }
  void SetWindowActive(std::function<bool()> aWindowActive) { fWindowActive = std::move(aWindowActive); }

 private:
  uint32_t fFPS = 0;
  uint32_t fFPSCounter = 0;
  float fTimeDelta = 0;
  float fSecondCounter = 0;
  int64_t fPerformanceCounter = 0;
  int64_t fPerformanceFreeq = 0;
  TzCallbackObj fOnSecondEvent;
  // Double: a float stops advancing by a frame step after about three days.
  double fAge = 0;
  double fLastAge = 0;
  int64_t fAvgFPS = 0;
  uint32_t fAvgCnt = 0;
  uint32_t fMaxFPS = 0;
  std::function<bool()> fWindowActive;
};
