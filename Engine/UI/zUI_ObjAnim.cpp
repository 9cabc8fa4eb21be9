/*
 * Builds colour, fade, bounds and blink animations for a UI object inside its application's
 * animation manager, and runs the theme's show and hide animations. NewControlAnimation does the
 * shared checks and setup; the colour and bounds builders then set their two end values and call
 * Prepare. FinishControlAnimations walks the manager's list from the end and finishes the object's
 * animations, optionally only those of one exact class. Showing and hiding first finish whatever
 * the object is playing, so the theme's animation starts from the end state of the previous one.
 */
#include "zUI_ObjAnim.h"

#include <cmath>

#include "UI/zUI_Object.h"

namespace {

// Returns null before anything is created when there is no object or application, or when
// SanitizeAnimationTime turns aTime into 0; in that case the finish callback is never stored and
// so never runs. Otherwise time, delay and callback are set on the new animation before the caller
// adds its end values.
template <class T>
T* NewControlAnimation(TzUI_Object* aControl, float aTime, float aDelay, const TzCallbackObj& aOnFinish) {
  if (!aControl || !aControl->Application() || SanitizeAnimationTime(aTime) == 0) return nullptr;
  T* animation = aControl->Application()->AnimationManager()->Create<T>(aControl);
  animation->SetAnimationTime(aTime);
  animation->SetAnimationDelay(aDelay);
  animation->SetOnFinish(aOnFinish);
  return animation;
}

// The theme returns true when it started an animation, which then owns aOnFinish. With no theme,
// or a theme that declines, aOnFinish is called synchronously before this returns.
void FinishThenAnimate(TzUI_Object* aControl, const TzCallbackObj& aOnFinish, bool aShowing) {
  FinishControlAnimations(aControl);
  TzUI_Theme* theme = aControl->Theme();
  if (theme && (aShowing ? theme->AnimateControlShowing(aControl, aOnFinish)
                         : theme->AnimateControlHiding(aControl, aOnFinish)))
    return;
  if (aOnFinish) aOnFinish();
}

}  // namespace

TzUI_ColorControlAnimation* AnimateColor(TzUI_Object* aControl, const TzColor4f& aStartColor,
                                         const TzColor4f& aFinishColor, float aTime, float aDelay,
                                         const TzCallbackObj& aOnFinish) {
  auto* animation = NewControlAnimation<TzUI_ColorControlAnimation>(aControl, aTime, aDelay, aOnFinish);
  if (!animation) return nullptr;
  animation->SetStartColor(aStartColor);
  animation->SetFinishColor(aFinishColor);
  animation->Prepare();
  return animation;
}

TzUI_ColorControlAnimation* AnimateFadeIn(TzUI_Object* aControl, float aTime, float aDelay,
                                          const TzCallbackObj& aOnFinish) {
  // Only alpha changes. For example, a current colour of (1, 1, 1, 0.8) fades from (1, 1, 1, 0) up
  // to (1, 1, 1, 0.8).
  const TzColor4f finish = aControl->Color();
  TzColor4f start = finish;
  start.A = 0;
  return AnimateColor(aControl, start, finish, aTime, aDelay, aOnFinish);
}

TzUI_ColorControlAnimation* AnimateFadeOut(TzUI_Object* aControl, float aTime, float aDelay,
                                           const TzCallbackObj& aOnFinish) {
  const TzColor4f start = aControl->Color();
  TzColor4f finish = start;
  finish.A = 0;
  return AnimateColor(aControl, start, finish, aTime, aDelay, aOnFinish);
}

TzUI_BoundsControlAnimation* AnimateBounds(TzUI_Object* aControl, const TzRect4f& aStartBounds,
                                           const TzRect4f& aFinishBounds, float aTime, float aDelay,
                                           const TzCallbackObj& aOnFinish) {
  auto* animation = NewControlAnimation<TzUI_BoundsControlAnimation>(aControl, aTime, aDelay, aOnFinish);
  if (!animation) return nullptr;
  animation->SetStartBounds(aStartBounds);
  animation->SetFinishBounds(aFinishBounds);
  animation->Prepare();
  return animation;
}

TzUI_BlinkingControlAnimation* AnimateBlinking(TzUI_Object* aControl, float aBlinksPerSecond) {
  // Only a rate of exactly 0 or NaN is refused; any other value, negative ones included, is passed
  // to the animation.
  if (!aControl || !aControl->Application() || aBlinksPerSecond == 0 || std::isnan(aBlinksPerSecond)) return nullptr;
  auto* animation = aControl->Application()->AnimationManager()->Create<TzUI_BlinkingControlAnimation>(aControl);
  animation->SetBlinksPerSecond(aBlinksPerSecond);
  return animation;
}

void FinishControlAnimations(TzUI_Object* aControl, const std::type_info* aClass) {
  if (!aControl || !aControl->Application()) return;
  const auto& animations = aControl->Application()->AnimationManager()->Animations();
  // Finishing may append animations (callbacks); those are not ours to finish here.
  for (size_t i = animations.size(); i-- > 0;) {
    // Finish may remove entries, so the list can now be shorter than i; indices past its end are
    // skipped instead of read.
    if (i >= animations.size()) continue;
    auto* animation = dynamic_cast<TzUI_CustomControlAnimation*>(animations[i].get());
    if (!animation || animation->Control() != aControl) continue;
    // typeid compares the dynamic class exactly, so a subclass of aClass does not match.
    if (aClass && typeid(*animation) != *aClass) continue;
    animation->Finish();
  }
}

void AnimateShowing(TzUI_Object* aControl, const TzCallbackObj& aOnFinish) {
  FinishThenAnimate(aControl, aOnFinish, true);
}

void AnimateHiding(TzUI_Object* aControl, const TzCallbackObj& aOnFinish) {
  FinishThenAnimate(aControl, aOnFinish, false);
}
