// The animated picture cursor, and the engine's own plain theme for tests, tools and any
// application without the game's theme.
#pragma once

#include "UI/zUI_Object.h"

class TzTexture;

// A cursor drawn from a sheet of equal frames, animated at a speed in frames per second.
class TzUI_AnimImageMouseCursor : public TzUI_MouseCursor {
 public:
  explicit TzUI_AnimImageMouseCursor(TzUI_Application* aApplication) : TzUI_MouseCursor(aApplication) {}
  // Releases the sheet.
  ~TzUI_AnimImageMouseCursor() override;

  // Loads the sheet with point filtering, no compression and full size (its flags lose P, C
  // and S, then get "PCS"). A sheet without a picture, or a frame size <= 0, draws nothing
  // (one log line).
  void SetImage(const TzString& aImage, int32_t aFrameWidth, int32_t aFrameHeight, float aSpeed, bool aLooped);
  // The same with a sheet made elsewhere; the cursor takes over the reference.
  void SetTexture(TzTexture* aTexture, int32_t aFrameWidth, int32_t aFrameHeight, float aSpeed, bool aLooped);
  // Advances the frame (the last one stays unless looped) and draws it with the hot spot at aPos.
  void Draw(const TzPoint2f& aPos, float aTimeDelta) override;
  // A cursor that does not loop starts again at frame 0.
  void Reset() override;

  float Frame() const { return fFrame; }
  int32_t FramesCount() const { return fFramesCount; }
  TzTexture* Texture() const { return fTexture; }

  TzPoint2f mOffset;  // the hot spot, pixels from the sheet cell's top-left

 private:
  TzTexture* fTexture = nullptr;
  float fFrame = 0;
  int32_t fFrameWidth = 0, fFrameHeight = 0;
  float fSpeed = 0;
  bool fLooped = false;
  int32_t fFramesCount = 0;
};

// A plain look: no background, a translucent black delimiter behind modal layers, hints after
// 0.5 s, a fade of modal layers and the objects placed directly in them, and the "Default" and
// "Drag" arrow cursors drawn in memory (32 x 38 cells).
class TzUI_DefTheme : public TzUI_Theme {
 public:
  explicit TzUI_DefTheme(TzUI_Application* aApplication);

  void ApplyToControl(TzUI_Object* aControl) override;
  // A fade in of mFadeTime, when mFade is set, for modalities and their direct children that
  // do not close their modality (message and query windows open at once).
  bool AnimateControlShowing(TzUI_Object* aControl, const TzCallbackObj& aFinishCallback) override;
  bool AnimateControlHiding(TzUI_Object* aControl, const TzCallbackObj& aFinishCallback) override;
  void DrawBackground() override {}
  // The whole client area in kDelimiterColor, its alpha times the modality's.
  void DrawModalityDelimiter(TzUI_Modality* aModality) override;
  float GetHindDelay() override { return 0.5f; }

  static constexpr TzColor4f kDelimiterColor{0, 0, 0, 0.3f};
  static constexpr int32_t kCursorWidth = 32, kCursorHeight = 38;

  bool mFade = true;
  float mFadeTime = 0.3f;

 private:
  bool Fades(TzUI_Object* aControl) const;
};
