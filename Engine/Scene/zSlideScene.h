// The full-screen story scene: one picture shown for a while under subtitles and post effects.
// It ends by itself, Page Down moves on to the next one, and any other key or a click skips the
// rest of the sequence to the skip target.
#pragma once

#include "Scene/zStdScene.h"

// Where a skip jumps. The first slide of a sequence sets it and the later ones use it, so it
// outlives the scenes.
extern TzSceneClass gSkipTarget;

class TzSlideScene : public TzStdScene {
 public:
  static constexpr uint16_t kNextSlideKey = 34;  // Page Down

  void Initializate() override;
  // A slide that names no successor leads to the skip target.
  void AfterInitializate() override;
  void Finalizate() override;
  // The wait time runs down before the frame is drawn; a Die from WaitTimeOut still lets that
  // frame finish.
  void Update(float aTimeDelta) override;
  // Both act even while an out-transition locks the scene, and also on a click the UI took.
  void MouseUp(uint16_t aX, uint16_t aY, TzMouseButton aButton, TzShiftState aShift) override;
  void KeyUp(uint16_t aKey, TzShiftState aShift) override;
  // Runs once when the wait time runs out; the base ends the slide at once.
  virtual void WaitTimeOut();

  // Jumps to the skip target; without one, nothing happens.
  void Skip();

  TzBoxedSprite* MainSprite() const { return fMainSprite; }
  // Keeps a copy of the sprite's box as it is now, for the picture's motion. The layer keeps
  // owning the sprite.
  void SetMainSprite(TzBoxedSprite* aSprite);
  const TzRect4f_& InitialMainSpriteBounds() const { return fInitialMainSpriteBounds; }
  float WaitTime() const { return fWaitTime; }
  // Not positive: the slide never times out.
  void SetWaitTime(float aValue) { fWaitTime = aValue; }
  bool AllowSkip() const { return fAllowSkip; }
  void SetAllowSkip(bool aValue) { fAllowSkip = aValue; }

 private:
  TzBoxedSprite* fMainSprite = nullptr;
  float fWaitTime = 1.0f;
  TzRect4f_ fInitialMainSpriteBounds;
  bool fAllowSkip = true;
};
