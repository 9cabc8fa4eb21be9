/*
 * Drives the UI's time-based animations. The manager owns each animation, and on every Update it
 * advances the ones that existed when the pass began, then frees those marked finished. Finish
 * applies the final values, marks the animation deleted and runs its OnFinish callback; the object
 * stays valid until the manager's next sweep erases it. Control animations turn elapsed time into
 * a 0..1 position after a delay, and each kind interpolates a colour, bounds or skin state from
 * it. The blinking and repeating-call kinds never call Finish themselves.
 */
#include "zUI_Animation.h"

#include <algorithm>
#include <cmath>

#include "UI/zUI_Object.h"

// Example: -0.5, NaN and infinity all give 0, while 0.25 stays 0.25.
float SanitizeAnimationTime(float aValue) { return std::isfinite(aValue) && aValue > 0 ? aValue : 0.0f; }

// ---------------------------------------------------------------------------------------------
// TzUI_Animation, TzUI_AnimationManager

void TzUI_Animation::Finish() {
  // A second call returns here, so the final values and OnFinish are applied only once.
  if (fDeleted) return;
  if (fDoFinalization) DoFinalize();
  // Marked before the callback, so a Finish reached from inside it returns at once.
  fDeleted = true;
  if (fOnFinish) {
    // The callback may finish other animations or start new ones; keep ours for the call.
    const TzCallbackObj onFinish = fOnFinish;
    onFinish();
  }
}

TzUI_AnimationManager::~TzUI_AnimationManager() {
  while (!fAnimations.empty()) fAnimations.pop_back();
}

void TzUI_AnimationManager::Update(float aTimeDelta) {
  const float dt = SanitizeAnimationTime(aTimeDelta);
  // Animations created during the pass are appended and wait for the next one.
  for (size_t i = fAnimations.size(); i-- > 0;) {
    TzUI_Animation* animation = fAnimations[i].get();
    // An animation finished by an earlier callback in this pass is skipped here but is still freed
    // below.
    if (!animation->Deleted()) animation->Update(dt);
  }
  // Erasing from the back keeps the indices still to be visited valid.
  for (size_t i = fAnimations.size(); i-- > 0;)
    if (fAnimations[i]->Deleted()) fAnimations.erase(fAnimations.begin() + static_cast<ptrdiff_t>(i));
}

// ---------------------------------------------------------------------------------------------
// TzUI_WaitAnimation

void TzUI_WaitAnimation::SetWaitTime(float aValue) { fWaitTime = SanitizeAnimationTime(aValue); }

void TzUI_WaitAnimation::Update(float aTimeDelta) {
  // A zero wait time fires on every Update.
  fAnimationCounter += aTimeDelta;
  if (fAnimationCounter >= fWaitTime) {
    // The overshoot is dropped: the next period starts now.
    fAnimationCounter = 0;
    if (fOnTimeExpired) fOnTimeExpired();
  }
}

// ---------------------------------------------------------------------------------------------
// TzUI_ControlAnimation and its kinds

void TzUI_ControlAnimation::SetAnimationTime(float aValue) { fAnimationTime = SanitizeAnimationTime(aValue); }
void TzUI_ControlAnimation::SetAnimationDelay(float aValue) { fAnimationDelay = SanitizeAnimationTime(aValue); }

void TzUI_ControlAnimation::Update(float aTimeDelta) {
  if (fDeleted) return;
  // With a zero time nothing is interpolated, and the animation finishes as soon as the counter
  // reaches the delay.
  if (fAnimationTime > 0) {
    fAnimationCounter += aTimeDelta;
    // Example: delay 0.5, time 2 and counter 1.5 give (1.5 - 0.5) / 2 = 0.5; a counter of 0.3
    // gives 0.
    fAnimationPos = fAnimationCounter > fAnimationDelay ? (fAnimationCounter - fAnimationDelay) / fAnimationTime : 0;
    // Clamped so that the last step's overshoot does not push past the finish values.
    fAnimationPos = std::min(fAnimationPos, 1.0f);
    DoAnimate();
  }
  // Finish then applies DoFinalize's exact end values when DoFinalization is set.
  if (fAnimationDelay + fAnimationTime <= fAnimationCounter) Finish();
}

namespace {

// Linear interpolation: Mix(10, 20, 0.25) = 12.5.
float Mix(float aStart, float aFinish, float aPos) { return aStart * (1 - aPos) + aFinish * aPos; }

}  // namespace

void TzUI_ColorControlAnimation::DoAnimate() {
  if (!fControl) return;
  const float p = fAnimationPos;
  fControl->SetColor({Mix(fStartColor.R, fFinishColor.R, p), Mix(fStartColor.G, fFinishColor.G, p),
                      Mix(fStartColor.B, fFinishColor.B, p), Mix(fStartColor.A, fFinishColor.A, p)});
}
void TzUI_ColorControlAnimation::DoFinalize() {
  if (fControl) fControl->SetColor(fFinishColor);
}
// Called through Prepare so the start values show before the first Update.
void TzUI_ColorControlAnimation::DoPrepare() {
  if (fControl) fControl->SetColor(fStartColor);
}

void TzUI_BoundsControlAnimation::DoAnimate() {
  if (!fControl) return;
  const float p = fAnimationPos;
  fControl->SetBounds(TzRect4f{Mix(fStartBounds.Left, fFinishBounds.Left, p), Mix(fStartBounds.Top, fFinishBounds.Top, p),
                               Mix(fStartBounds.Right, fFinishBounds.Right, p),
                               Mix(fStartBounds.Bottom, fFinishBounds.Bottom, p)});
}
void TzUI_BoundsControlAnimation::DoFinalize() {
  if (fControl) fControl->SetBounds(fFinishBounds);
}
void TzUI_BoundsControlAnimation::DoPrepare() {
  if (fControl) fControl->SetBounds(fStartBounds);
}

void TzUI_StateControlAnimation::DoAnimate() {
  if (fControl) fControl->SetStateAnimationPos(fAnimationPos);
}
void TzUI_StateControlAnimation::DoFinalize() {
  if (fControl) fControl->SetStateAnimationPos(1);
}
void TzUI_StateControlAnimation::DoPrepare() {
  if (fControl) fControl->SetStateAnimationPos(0);
}

// ---------------------------------------------------------------------------------------------
// Endless animations

void TzUI_BlinkingControlAnimation::Update(float aTimeDelta) {
  // The alpha goes from 0 to 1 and back to 0 each time counter x rate advances by pi.
  if (fDeleted || !fControl) return;
  fAnimationCounter += aTimeDelta;
  TzColor4f color = fControl->Color();
  color.A = std::fabs(std::sin(fAnimationCounter * fBlinksPerSecond));
  fControl->SetColor(color);
}

void TzUI_RepeatableCallMethodAnimation::Update(float aTimeDelta) {
  if (fDeleted) return;
  // Counts periods: at 10 calls per second, a step of 0.25 adds 2.5, so two calls run and 0.5
  // carries over.
  fAnimationCounter += aTimeDelta * fCallsPerSecond;
  // An endless rate would never leave the loop below.
  if (!std::isfinite(fAnimationCounter)) fAnimationCounter = 0;
  // The strict > makes a counter of exactly 1 wait for the next Update. The fDeleted test stops
  // the loop once a call has finished this animation.
  while (fAnimationCounter > 1 && !fDeleted) {
    fAnimationCounter -= 1;
    if (fMethod) fMethod();
  }
}
