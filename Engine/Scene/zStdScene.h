// The standard scene every game scene derives from: eight sprite layers seen through parallax
// cameras, a UI, fades and brightness transitions on the post effects, delayed callbacks, the
// subtitle line and the pause mode of the Pause key. Its Update advances and draws it.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "Scene/zScenes.h"
#include "Scene/zSprites.h"
#include "UI/zUI_Object.h"

class b2Body;
class TzUI_Label;
class TzUI_Shape;

struct TzStdSceneTimeEvent {
  float mTime = 0;  // seconds left
  TzCallbackObj mCallback;
};

// The layers in drawing order; the last is fixed to the screen.
enum TzStdSceneLayer : uint8_t {
  slBackground_Sky, slBackground_Far, slBackground_Middle, slBackground_Near, slMain, slForeground_Far,
  slForeground_Near, slScreen
};
constexpr int kStdSceneLayerCount = 8;
constexpr int kStdSceneWorldLayerCount = 7;

class TzStdScene : public TzScene {
 public:
  // The theme every standard scene's UI gets; the game sets it at start (none until then).
  static void SetThemeClass(TzUI_ThemeClass aThemeClass);

  void Initializate() override;
  void Finalizate() override;
  void Update(float aTimeDelta) override;
  void MouseMove(uint16_t aX, uint16_t aY, TzShiftState aShift) override;
  void MouseDown(uint16_t aX, uint16_t aY, TzMouseButton aButton, TzShiftState aShift) override;
  void MouseUp(uint16_t aX, uint16_t aY, TzMouseButton aButton, TzShiftState aShift) override;
  void MouseWheel(uint16_t aX, uint16_t aY, int16_t aWheel) override;
  void KeyDown(uint16_t aKey, TzShiftState aShift) override;
  void KeyUp(uint16_t aKey, TzShiftState aShift) override;
  void KeyChar(char16_t aChar) override;

  void FadeIn(float aTime);
  // Ignored while locked; aDoDie locks the scene and lets it die when the fade ends.
  void FadeOut(float aTime, bool aDoDie);
  void BrightIn(float aTime);
  void BrightOut(float aTime, bool aDoDie);
  // Shows a subtitle at the bottom of the screen for aTimeOut seconds (not positive: until it
  // is replaced); nothing when the player turned subtitles off.
  void ShowSubTitle(const TzString& aText, float aTimeOut);
  // Empty hides the subtitle; another text shows it without a time-out; the same text stays.
  void SetSubTitle(const TzString& aText);
  // Runs aCallback once aStartTime seconds of scene time have passed.
  void AddTimeEvent(float aStartTime, TzCallbackObj aCallback);
  // Positions the seven world-layer cameras, each scaled by its parallax factor.
  void SetCameraPos(const TzPoint2f& aPos);
  void ZoomCameras(float aZoom);
  TzPatternTextureSprite* NewHelperBox(float aX, float aY, float aWidth, float aHeight);
  TzTextureSprite* NewHelperCircle(float aX, float aY, float aRadius);
  // The sprite's centre and angle from a physics body; its size stays.
  static void UpdateSpriteFromBody(TzBoxedSprite* aSprite, const b2Body* aBody);

  TzSpriteLayer* Layer(TzStdSceneLayer aLayer) const { return fLayers[aLayer].get(); }
  TzSpriteLayer* Sprites_Background_Sky() const { return Layer(slBackground_Sky); }
  TzSpriteLayer* Sprites_Background_Far() const { return Layer(slBackground_Far); }
  TzSpriteLayer* Sprites_Background_Middle() const { return Layer(slBackground_Middle); }
  TzSpriteLayer* Sprites_Background_Near() const { return Layer(slBackground_Near); }
  TzSpriteLayer* Sprites_Main() const { return Layer(slMain); }
  TzSpriteLayer* Sprites_Foreground_Far() const { return Layer(slForeground_Far); }
  TzSpriteLayer* Sprites_Foreground_Near() const { return Layer(slForeground_Near); }
  TzSpriteLayer* Sprites_Screen() const { return Layer(slScreen); }
  TzUI_Application* UI() const { return fUI.get(); }
  // Parallax factor of a world layer; the screen layer has none (an error).
  float Speed(TzStdSceneLayer aLayer) const;
  void SetSpeed(TzStdSceneLayer aLayer, float aValue);
  bool Paused() const { return fPaused; }
  TzUI_Label* FPSLabel() const { return fFPSLabel; }
  TzUI_Label* SubTitleLabel() const { return fSubTitleLabel; }
  size_t TimeEventCount() const { return fTimeEventList.size(); }

  bool mLocked = false;
  float mNormalFadeValue = 1;
  float mNormalBrightValue = 0;
  TzColor3f mNormalMulColor{1, 1, 1};
  TzColor3f mNormalAddColor{0, 0, 0};
  bool mUseEffectsForUILayer = true;
  bool mUseEffectsForScreenLayer = true;

 private:
  void FadeStep(float aTimeDelta);
  void SubTitleStep(float aTimeDelta);
  void HideSubTitle();
  void BrightStep(float aTimeDelta);
  void TimeEventsStep(float aTimeDelta);
  void PauseKeyStep();
  void EnterPause();
  void LeavePause();
  void DrawScreenLayerAndUI(float aTimeDelta, bool aInsideCapture);
  static size_t WorldLayerIndex(TzStdSceneLayer aLayer);

  std::array<std::unique_ptr<TzSpriteLayer>, kStdSceneLayerCount> fLayers;
  std::unique_ptr<TzUI_Application> fUI;
  TzUI_Label* fFPSLabel = nullptr;
  std::array<float, kStdSceneWorldLayerCount> fSpeeds{};
  float fFadeIn = 0, fFadeOut = 0, fFadeInTime = 0, fFadeOutTime = 0;
  bool fDieAfterFadeOut = false;
  float fBrightIn = 0, fBrightOut = 0, fBrightInTime = 0, fBrightOutTime = 0;
  bool fDieAfterBrightOut = false;
  bool fCanShowSubtitles = true;
  float fSubTitleTimeOut = 0;
  TzUI_Label* fSubTitleLabel = nullptr;
  TzUI_Shape* fSubTitleBackground = nullptr;
  std::vector<std::unique_ptr<TzStdSceneTimeEvent>> fTimeEventList;
  bool fPaused = false;
  uint32_t fPausedTime = 0;
  // The open pause box's modality; cleared by its destruction.
  TzUI_Modality* fPauseModality = nullptr;
};
