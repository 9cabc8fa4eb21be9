// Everything in the UI that changes over time: timers, colour and bounds interpolations, the
// skin-state blend, blinking and the repeating call of repeat-clicking buttons. One manager per
// UI application owns every animation from its creation until the sweep after it finishes.
#pragma once

#include <memory>
#include <vector>

#include "Core/zTypes.h"

class TzUI_AnimationManager;
class TzUI_Object;

class TzUI_Animation {
 public:
  explicit TzUI_Animation(TzUI_AnimationManager* aAnimManager) : fAnimationManager(aAnimManager) {}
  virtual ~TzUI_Animation() = default;
  TzUI_Animation(const TzUI_Animation&) = delete;
  TzUI_Animation& operator=(const TzUI_Animation&) = delete;

  virtual void Update(float aTimeDelta) = 0;
  virtual void DoFinalize() {}
  virtual void DoPrepare() {}

  void Prepare() { DoPrepare(); }
  // Applies the final values (when DoFinalization), marks the animation finished and calls
  // OnFinish; a second call does nothing. The manager frees it at the end of its next pass.
  void Finish();

  TzUI_AnimationManager* AnimationManager() const { return fAnimationManager; }
  const TzCallbackObj& OnFinish() const { return fOnFinish; }
  void SetOnFinish(TzCallbackObj aValue) { fOnFinish = std::move(aValue); }
  bool Deleted() const { return fDeleted; }
  bool DoFinalization() const { return fDoFinalization; }
  void SetDoFinalization(bool aValue) { fDoFinalization = aValue; }

 protected:
  TzUI_AnimationManager* fAnimationManager;
  TzCallbackObj fOnFinish;
  bool fDeleted = false;
  bool fDoFinalization = true;
};

class TzUI_AnimationManager {
 public:
  TzUI_AnimationManager() = default;
  // Frees whatever is left, last to first, without finishing it.
  ~TzUI_AnimationManager();
  TzUI_AnimationManager(const TzUI_AnimationManager&) = delete;
  TzUI_AnimationManager& operator=(const TzUI_AnimationManager&) = delete;

  // Constructs an animation of class T with this manager and appends it to the list.
  template <class T, class... A>
  T* Create(A&&... aArgs) {
    auto animation = std::make_unique<T>(this, std::forward<A>(aArgs)...);
    T* result = animation.get();
    fAnimations.push_back(std::move(animation));
    return result;
  }

  // Updates every animation that existed when the pass began (last to first), then frees the
  // finished ones. A NaN, infinite or negative step counts as 0.
  void Update(float aTimeDelta);

  const std::vector<std::unique_ptr<TzUI_Animation>>& Animations() const { return fAnimations; }

 private:
  std::vector<std::unique_ptr<TzUI_Animation>> fAnimations;
};

// A repeating timer: calls OnTimeExpired each time the counter reaches the wait time.
class TzUI_WaitAnimation : public TzUI_Animation {
 public:
  using TzUI_Animation::TzUI_Animation;
  void Update(float aTimeDelta) override;
  void ResetTime() { fAnimationCounter = 0; }

  float WaitTime() const { return fWaitTime; }
  void SetWaitTime(float aValue);
  void SetOnTimeExpired(TzCallbackObj aValue) { fOnTimeExpired = std::move(aValue); }

 private:
  float fWaitTime = 0;
  float fAnimationCounter = 0;
  TzCallbackObj fOnTimeExpired;
};

// An animation that acts on one UI object.
class TzUI_CustomControlAnimation : public TzUI_Animation {
 public:
  TzUI_CustomControlAnimation(TzUI_AnimationManager* aAnimManager, TzUI_Object* aControl)
      : TzUI_Animation(aAnimManager), fControl(aControl) {}
  TzUI_Object* Control() const { return fControl; }
  // The object is being freed: the animation no longer refers to it.
  void ForgetControl() { fControl = nullptr; }

 protected:
  TzUI_Object* fControl;
};

// Moves a position from 0 to 1 over AnimationTime after AnimationDelay, then finishes.
class TzUI_ControlAnimation : public TzUI_CustomControlAnimation {
 public:
  using TzUI_CustomControlAnimation::TzUI_CustomControlAnimation;
  void Update(float aTimeDelta) override;
  // Applies fAnimationPos to the object.
  virtual void DoAnimate() = 0;

  float AnimationTime() const { return fAnimationTime; }
  // NaN, infinite and negative times count as 0.
  void SetAnimationTime(float aValue);
  float AnimationDelay() const { return fAnimationDelay; }
  void SetAnimationDelay(float aValue);
  float AnimationPos() const { return fAnimationPos; }

 protected:
  float fAnimationPos = 0;
  float fAnimationTime = 0;
  float fAnimationCounter = 0;
  float fAnimationDelay = 0;
};

class TzUI_ColorControlAnimation : public TzUI_ControlAnimation {
 public:
  using TzUI_ControlAnimation::TzUI_ControlAnimation;
  void DoAnimate() override;
  void DoFinalize() override;
  void DoPrepare() override;

  const TzColor4f& StartColor() const { return fStartColor; }
  void SetStartColor(const TzColor4f& aValue) { fStartColor = aValue; }
  const TzColor4f& FinishColor() const { return fFinishColor; }
  void SetFinishColor(const TzColor4f& aValue) { fFinishColor = aValue; }

 private:
  TzColor4f fFinishColor, fStartColor;
};

class TzUI_BoundsControlAnimation : public TzUI_ControlAnimation {
 public:
  using TzUI_ControlAnimation::TzUI_ControlAnimation;
  void DoAnimate() override;
  void DoFinalize() override;
  void DoPrepare() override;

  const TzRect4f& StartBounds() const { return fStartBounds; }
  void SetStartBounds(const TzRect4f& aValue) { fStartBounds = aValue; }
  const TzRect4f& FinishBounds() const { return fFinishBounds; }
  void SetFinishBounds(const TzRect4f& aValue) { fFinishBounds = aValue; }

 private:
  TzRect4f fStartBounds, fFinishBounds;
};

// The blend between a skinned control's old and new state; the object takes the position
// through SetStateAnimationPos.
class TzUI_StateControlAnimation : public TzUI_ControlAnimation {
 public:
  using TzUI_ControlAnimation::TzUI_ControlAnimation;
  void DoAnimate() override;
  void DoFinalize() override;
  void DoPrepare() override;
};

// Endless: the object's alpha follows |sin(time x rate)|.
class TzUI_BlinkingControlAnimation : public TzUI_CustomControlAnimation {
 public:
  using TzUI_CustomControlAnimation::TzUI_CustomControlAnimation;
  void Update(float aTimeDelta) override;
  float BlinksPerSecond() const { return fBlinksPerSecond; }
  void SetBlinksPerSecond(float aValue) { fBlinksPerSecond = aValue; }

 private:
  float fAnimationCounter = 0;
  float fBlinksPerSecond = 0;
};

// Endless: calls Method CallsPerSecond times a second, the first time after one period.
class TzUI_RepeatableCallMethodAnimation : public TzUI_CustomControlAnimation {
 public:
  using TzUI_CustomControlAnimation::TzUI_CustomControlAnimation;
  void Update(float aTimeDelta) override;
  float CallsPerSecond() const { return fCallsPerSecond; }
  void SetCallsPerSecond(float aValue) { fCallsPerSecond = aValue; }
  void SetMethod(TzCallbackObj aValue) { fMethod = std::move(aValue); }

 private:
  float fAnimationCounter = 0;
  float fCallsPerSecond = 0;
  TzCallbackObj fMethod;
};

// A time value an animation can use: NaN, infinities and negative values become 0.
float SanitizeAnimationTime(float aValue);
