// The common UI animations as plain procedures, each created in the animation manager of the
// object's application, and the theme's show and hide animations.
#pragma once

#include <typeinfo>

#include "Core/zTypes.h"
#include "UI/zUI_Animation.h"

class TzUI_Object;

// Null (and no callback, ever) when aTime is 0, NaN or negative, or the object has no
// application; otherwise the object takes the start colour at once.
TzUI_ColorControlAnimation* AnimateColor(TzUI_Object* aControl, const TzColor4f& aStartColor,
                                         const TzColor4f& aFinishColor, float aTime, float aDelay,
                                         const TzCallbackObj& aOnFinish);
// From the current colour with alpha 0 to the current colour.
TzUI_ColorControlAnimation* AnimateFadeIn(TzUI_Object* aControl, float aTime, float aDelay,
                                          const TzCallbackObj& aOnFinish);
// From the current colour to the same with alpha 0.
TzUI_ColorControlAnimation* AnimateFadeOut(TzUI_Object* aControl, float aTime, float aDelay,
                                           const TzCallbackObj& aOnFinish);
TzUI_BoundsControlAnimation* AnimateBounds(TzUI_Object* aControl, const TzRect4f& aStartBounds,
                                           const TzRect4f& aFinishBounds, float aTime, float aDelay,
                                           const TzCallbackObj& aOnFinish);
// Null when the rate is 0.
TzUI_BlinkingControlAnimation* AnimateBlinking(TzUI_Object* aControl, float aBlinksPerSecond);
// Finishes (last to first) every animation of the object; with aClass only those whose class
// is exactly that one.
void FinishControlAnimations(TzUI_Object* aControl, const std::type_info* aClass = nullptr);
// Finishes the object's animations, then lets the theme animate; without a theme animation
// aOnFinish runs at once.
void AnimateShowing(TzUI_Object* aControl, const TzCallbackObj& aOnFinish);
void AnimateHiding(TzUI_Object* aControl, const TzCallbackObj& aOnFinish);
