/*
 * Steps an animation through a list of key value sets, blending linearly from the previous key to
 * the current one as its age grows. Add fixes the value count from the first state and refuses
 * states with a different count. Each state's duration is either fixed or, when it has a random
 * part, redrawn each time the state is entered. Update advances fCurrState and fPrevState
 * together, wraps both to mLoopStartState, and writes the blend into mValues.
 */
#include "Scene/zAnimation.h"

#include "Core/zSysUtils.h"
#include "Core/zUtils.h"
#include "Scene/zParticles.h"

// The draw is mConstantDuration plus mRandomDuration times a fraction below 1. Example: constant
// 1, random 2 and Random returning 50000 give 1 + 2 * 0.5 = 2.
void TzAnimationState::UpdateDuration() {
  if (mRandomDuration != 0)
    mDuration = mRandomDuration * (static_cast<float>(Random(100000)) * 0.00001f) + mConstantDuration;
}

TzAnimationState* TzAnimation::Add(const TzAnimationValues& aValues, float aDuration, float aConstantDuration,
                                   float aRandomDuration, bool aLoopStart) {
  // The first state sets the value count and sizes mValues.
  if (fStates.empty()) {
    fValuesCount = aValues.size();
    mValues.assign(fValuesCount, 0.0f);
  } else if (aValues.size() != fValuesCount) {
    ShowMessageBox(u"Different values count in states of animation!");
    return nullptr;
  }
  auto state = std::make_unique<TzAnimationState>();
  state->mValues = aValues;
  state->mDuration = aDuration;
  state->mRandomDuration = aRandomDuration;
  state->mConstantDuration = aConstantDuration;
  state->UpdateDuration();
  fStates.push_back(std::move(state));
  // When several states are added with aLoopStart, the last one wins.
  if (aLoopStart) mLoopStartState = static_cast<int32_t>(fStates.size()) - 1;
  return fStates.back().get();
}

TzAnimationState* TzAnimation::AddState(const TzAnimationValues& aValues, float aDuration, bool aLoopStart) {
  return Add(aValues, aDuration, 0, 0, aLoopStart);
}

TzAnimationState* TzAnimation::AddState(const TzAnimationValues& aValues, float aConstantDuration,
                                        float aRandomDuration, bool aLoopStart) {
  return Add(aValues, 0, aConstantDuration, aRandomDuration, aLoopStart);
}

void TzAnimation::Update(float aTimeDelta) {
  if (!mActive || fStates.empty()) return;
  const int32_t count = static_cast<int32_t>(fStates.size());
  // A single state has nothing to blend with, so its values are copied as they are.
  if (count == 1) {
    mValues = fStates[0]->mValues;
    return;
  }
  TzAnimationState* c = fStates[fCurrState].get();
  fStateAge += SaneTimeDelta(aTimeDelta);
  // A run of keys of no length uses no time: after a whole cycle of them the age cannot be
  // spent, so the step ends on the key reached instead of turning for ever.
  int32_t emptyRun = 0;
  while (fStateAge > c->mDuration) {
    fStateAge -= c->mDuration;
    emptyRun = c->mDuration > 0 ? 0 : emptyRun + 1;
    ++fCurrState;
    if (fCurrState == count) {
      if (!mLoop) {
        mActive = false;
        fPrevState = 0;
        fCurrState = 1;
        // When it stops, it rewinds to the first pair of keys and redraws key 1's duration, so a
        // restart blends from the beginning.
        fStates[1]->UpdateDuration();
        return;
      }
      fCurrState = mLoopStartState;
    }
    c = fStates[fCurrState].get();
    c->UpdateDuration();
    if (++fPrevState == count) fPrevState = mLoopStartState;
    if (emptyRun >= count) {
      fStateAge = 0;
      break;
    }
  }
  const TzAnimationState* p = fStates[fPrevState].get();
  // A zero-length key shows its own values in full. Example: age 0.25 in a key of length 1 gives a
  // = 0.25, a quarter of the way from the previous key.
  const float a = c->mDuration > 0 ? fStateAge / c->mDuration : 1.0f;
  for (size_t i = 0; i < fValuesCount; ++i) mValues[i] = a * c->mValues[i] + (1 - a) * p->mValues[i];
}
