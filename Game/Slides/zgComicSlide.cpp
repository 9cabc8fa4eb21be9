/*
 * Turns one TzComicSlideRow into a running slide. Initializate reads the row once: the skip
 * target, the in-transition, the post effects, a black backdrop, the picture and one timed event
 * per subtitle, then the wait time and the next scene. On each Update the base scene advances
 * first. MovePicture then replaces the picture's bounds with the box SlidePictureBox computes from
 * the motion kind, the scene age, the first bounds and the current bounds. When the wait time runs
 * out, WaitTimeOut takes the out-transition from the row.
 */
#include "Slides/zgComicSlide.h"

#include "Core/zLangUtils.h"
#include "Render/zRender.h"

namespace {

// The pans: how much larger the picture is along the pan, how fast its edge moves (units per
// second) and at which age the edge passes its first place.
constexpr float kPanHorizontalScale = 1.045f, kPanHorizontalSpeed = 0.1f, kPanHorizontalAge = 8;
constexpr float kPanVerticalScale = 1.05f, kPanVerticalSpeed = 0.06f, kPanVerticalAge = 9;
// A zoom out starts a tenth larger than the view.
constexpr float kZoomOutStart = 1.1f;

// An empty aValue leaves aSetting as it was, so a row overrides only the effects it names.
void SetIfGiven(float& aSetting, const std::optional<float>& aValue) {
  if (aValue) aSetting = *aValue;
}

// Moves the left edge; the right edge stays.
void MoveLeftEdge(TzRect4f_& aBox, float aLeft) {
  // Width, half width and centre are all derived again from the new left and the unchanged fRight,
  // so the five fields stay consistent.
  aBox.fLeft = aLeft;
  aBox.fWidth = aBox.fRight - aLeft;
  aBox.fHalfWidth = aBox.fWidth * 0.5f;
  aBox.fX = aLeft + aBox.fHalfWidth;
}

// Moves the top edge; the bottom edge stays.
void MoveTopEdge(TzRect4f_& aBox, float aTop) {
  // Height, half height and centre are derived again from the new top and the unchanged fBottom.
  aBox.fTop = aTop;
  aBox.fHeight = aBox.fBottom - aTop;
  aBox.fHalfHeight = aBox.fHeight * 0.5f;
  aBox.fY = aTop + aBox.fHalfHeight;
}

}  // namespace

// The size always comes from aInitial, scaled, while the centre comes from aCurrent, so the
// picture grows or shrinks around wherever it now is. Pans ignore aRate.
TzRect4f_ SlidePictureBox(TzSlideMotionKind aMotion, float aRate, float aAge, const TzRect4f_& aInitial,
                          const TzRect4f_& aCurrent) {
  const float w0 = aInitial.fWidth, h0 = aInitial.fHeight;
  TzRect4f_ box = aCurrent;
  switch (aMotion) {
    case mkNone:
      break;
    case mkZoomIn:
    case mkZoomOut: {
      // Zoom in at Rate 0.01 and age 9 gives 1 + 0.09 = 1.09; zoom out at Rate 0.01 and age 5
      // gives 1.1 - 0.05 = 1.05, so a zoom out begins larger than the view and shrinks.
      const float scale = aMotion == mkZoomIn ? 1 + aRate * aAge : kZoomOutStart - aRate * aAge;
      box = RectOfCentre(aCurrent.fX, aCurrent.fY, scale * w0, scale * h0);
      break;
    }
    case mkPanHorizontal:
      box = RectOfCentre(aCurrent.fX, aCurrent.fY, kPanHorizontalScale * w0, h0);
      // With speed 0.1 the left edge starts 0.8 units before the first left edge at age 0, reaches
      // it at age 8 and keeps moving 0.1 a second; the right edge stays where the 1.045-wide box
      // put it.
      MoveLeftEdge(box, aInitial.fLeft + kPanHorizontalSpeed * (aAge - kPanHorizontalAge));
      break;
    case mkPanVertical:
      box = RectOfCentre(aCurrent.fX, aCurrent.fY, w0, kPanVerticalScale * h0);
      // The same for the top edge: 0.06 × 9 = 0.54 units before the first top at age 0, level with
      // it at age 9.
      MoveTopEdge(box, aInitial.fTop + kPanVerticalSpeed * (aAge - kPanVerticalAge));
      break;
  }
  return box;
}

void TzgComicSlide::Initializate() {
  TzSlideScene::Initializate();
  // Only a row that names a skip target changes the global one; otherwise the earlier value stays.
  if (fRow.SkipTarget) gSkipTarget = FindSceneClass(fRow.SkipTarget);
  SetAllowSkip(fRow.AllowSkip);
  // The two checks are independent, but a kind holds one value, so at most one in-transition
  // starts.
  if (fRow.In.Kind == tkFade) FadeIn(fRow.In.Time);
  if (fRow.In.Kind == tkBright) BrightIn(fRow.In.Time);
  ApplyEffects();
  TzSpriteLayer* main = Sprites_Main();
  // The black backdrop fills the view port and lies under the picture, which is made after it on
  // the same layer.
  main->NewRect({0, 0, 0, 1}, 0, 0, kSizeViewPort, kSizeViewPort, 0);
  // A picture that cannot be loaded stays an empty texture: the black screen shows instead.
  if (fRow.Picture) SetMainSprite(main->NewImage(fRow.Picture, u"", 0, 0, kSizeViewPort, kSizeKeepAspect, 0));
  // Each subtitle is captured by value, so its event keeps its own time, text and duration after
  // the loop ends.
  for (const TzSlideSubtitle& subtitle : fRow.Subtitles)
    AddTimeEvent(subtitle.Time, [this, subtitle] { ShowSubTitle(ResStr(subtitle.Text), subtitle.Duration); });
  SetWaitTime(fRow.Length);
  // A row without Next passes nullptr.
  SetNextScene(fRow.Next ? FindSceneClass(fRow.Next) : nullptr);
}

void TzgComicSlide::ApplyEffects() const {
  // Without a renderer or its effects object, none of the row's effects is applied.
  if (!gRender || !gRender->Effects()) return;
  TzPostEffectsSettings& settings = gRender->Effects()->mSettings;
  SetIfGiven(settings.Noise, fRow.Effects.Noise);
  SetIfGiven(settings.Bloom, fRow.Effects.Bloom);
  SetIfGiven(settings.BloomSceneGamma, fRow.Effects.BloomSceneGamma);
  SetIfGiven(settings.BloomGlowGamma, fRow.Effects.BloomGlowGamma);
  SetIfGiven(settings.Accumulation, fRow.Effects.Accumulation);
}

void TzgComicSlide::Update(float aTimeDelta) {
  TzSlideScene::Update(aTimeDelta);
  MovePicture();
}

void TzgComicSlide::MovePicture() {
  TzBoxedSprite* picture = MainSprite();
  // A slide with no picture, or with mkNone, keeps its bounds as they are.
  if (!picture || fRow.Motion == mkNone) return;
  picture->mBounds = SlidePictureBox(fRow.Motion, fRow.Rate, Age(), InitialMainSpriteBounds(), picture->mBounds);
}

void TzgComicSlide::WaitTimeOut() {
  // tkNone ends through the base scene; fade and bright run the out-transition for Out.Time
  // seconds.
  switch (fRow.Out.Kind) {
    case tkNone:
      TzSlideScene::WaitTimeOut();
      break;
    case tkFade:
      FadeOut(fRow.Out.Time, true);
      break;
    case tkBright:
      BrightOut(fRow.Out.Time, true);
      break;
  }
}
