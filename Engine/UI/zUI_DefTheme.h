// The animated picture cursor, and the engine's own plain theme for tests, tools and any
// application without the game's theme.
#pragma once

#include "UI/zUI_Object.h"

// A plain look: no background, a translucent black delimiter behind modal layers, hints after
// 0.5 s, and a fade of modal layers and the objects placed directly in them.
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

  bool mFade = true;
  float mFadeTime = 0.3f;

 private:
  bool Fades(TzUI_Object* aControl) const;
};
