// A few numbers driven through key states over time, interpolated linearly, optionally
// looping and optionally with keys whose length is drawn anew each time they are reached.
#pragma once

#include <memory>
#include <vector>

using TzAnimationValues = std::vector<float>;

class TzAnimationState {
 public:
  void UpdateDuration();

  float mDuration = 0;
  TzAnimationValues mValues;
  float mRandomDuration = 0;
  float mConstantDuration = 0;
};

class TzAnimation {
 public:
  // A key of fixed length; null (after a message) when its value count differs from the first key's.
  TzAnimationState* AddState(const TzAnimationValues& aValues, float aDuration, bool aLoopStart);
  // A key lasting aConstantDuration + aRandomDuration * u, u uniform in [0, 1).
  TzAnimationState* AddState(const TzAnimationValues& aValues, float aConstantDuration, float aRandomDuration,
                             bool aLoopStart);
  void Update(float aTimeDelta);

  int32_t CurrState() const { return fCurrState; }
  int32_t PrevState() const { return fPrevState; }
  float StateAge() const { return fStateAge; }
  size_t StatesCount() const { return fStates.size(); }

  bool mLoop = true;
  bool mActive = true;
  TzAnimationValues mValues;
  int32_t mLoopStartState = 0;

 private:
  TzAnimationState* Add(const TzAnimationValues& aValues, float aDuration, float aConstantDuration,
                        float aRandomDuration, bool aLoopStart);

  std::vector<std::unique_ptr<TzAnimationState>> fStates;
  int32_t fCurrState = 1;
  int32_t fPrevState = 0;
  size_t fValuesCount = 0;
  float fStateAge = 0;
};
