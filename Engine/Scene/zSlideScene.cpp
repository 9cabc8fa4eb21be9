/*
 * Runs one timed story slide. Initializate sets the subtitle font, hides the cursor and tunes the
 * renderer's global post effects. Update counts the wait time down and calls WaitTimeOut once when
 * it crosses zero. Input either ends the slide or jumps to the shared skip target. SetMainSprite
 * hooks the sprite's die callback so the slide drops its pointer if the sprite goes first.
 */
#include "Scene/zSlideScene.h"

#include "Render/zRender.h"
#include "UI/zUI_Controls.h"
#include "UI/zUI_Fonts.h"

TzSceneClass gSkipTarget = nullptr;

void TzSlideScene::Initializate() {
  TzStdScene::Initializate();
  fAllowSkip = true;
  SubTitleLabel()->Font().SetName(u"JakobCTT");
  SubTitleLabel()->Font().SetHeight(18);
  fWaitTime = 1.0f;
  mUseEffectsForScreenLayer = false;
  UI()->SetDrawCursor(false);
  // The effect settings belong to the renderer, and nothing in this scene restores them when the
  // slide ends.
  if (gRender && gRender->Effects()) {
    TzPostEffectsSettings& settings = gRender->Effects()->mSettings;
    settings.Noise = 0.05f;
    settings.Accumulation = 0;
    settings.Bloom = 0;
  }
}

void TzSlideScene::AfterInitializate() {
  TzStdScene::AfterInitializate();
  if (!NextScene()) SetNextScene(gSkipTarget);
}

void TzSlideScene::Finalizate() {
  fMainSprite = nullptr;  // its layer goes now
  TzStdScene::Finalizate();
}

void TzSlideScene::SetMainSprite(TzBoxedSprite* aSprite) {
  fMainSprite = aSprite;
  fInitialMainSpriteBounds = aSprite ? aSprite->mBounds : TzRect4f_{};
  if (!aSprite) return;
  // A picture that dies before the slide must not be moved afterwards.
  TzNotifyEvent previous = aSprite->mOnDie;
  // The earlier handler is chained, so other listeners on the sprite still run.
  aSprite->mOnDie = [this, previous](void* aSender) {
    if (fMainSprite == aSender) fMainSprite = nullptr;
    if (previous) previous(aSender);
  };
}

void TzSlideScene::Update(float aTimeDelta) {
  if (fWaitTime > 0) {
    fWaitTime -= aTimeDelta;
    if (fWaitTime <= 0) WaitTimeOut();
  }
  TzStdScene::Update(aTimeDelta);
}

void TzSlideScene::WaitTimeOut() { Die(); }

void TzSlideScene::Skip() {
  if (!gSkipTarget) return;
  SetNextScene(gSkipTarget);
  Die();
}

void TzSlideScene::MouseUp(uint16_t aX, uint16_t aY, TzMouseButton aButton, TzShiftState aShift) {
  TzStdScene::MouseUp(aX, aY, aButton, aShift);
  if (fAllowSkip) Skip();
}

void TzSlideScene::KeyUp(uint16_t aKey, TzShiftState aShift) {
  TzStdScene::KeyUp(aKey, aShift);
  // Page Down ends only this slide and keeps the planned next scene.
  if (aKey == kNextSlideKey)
    Die();
  else if (fAllowSkip)
    Skip();
}
