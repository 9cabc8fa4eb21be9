// The pattern every comic slide, the credits and the help page share: an in-transition, the
// post effects, a black screen with the picture at view width, the picture's slow motion, timed
// subtitles, the length and the out-transition into the next scene. Each scene is one row.
#pragma once

#include <optional>
#include <vector>

#include "Scene/zSlideScene.h"

enum TzSlideTransitionKind : uint8_t { tkNone, tkFade, tkBright };
enum TzSlideMotionKind : uint8_t { mkNone, mkZoomIn, mkZoomOut, mkPanHorizontal, mkPanVertical };

struct TzSlideTransition {
  TzSlideTransitionKind Kind = tkNone;
  float Time = 0;  // seconds
};

// A game text shown at Time seconds of the slide for Duration seconds.
struct TzSlideSubtitle {
  float Time = 0;
  const char16_t* Text = u"";
  float Duration = 0;
};

// The post-effect settings a slide sets; the others keep what the slide scene starts from.
struct TzSlideEffects {
  std::optional<float> Noise = {}, Bloom = {}, BloomSceneGamma = {}, BloomGlowGamma = {}, Accumulation = {};
};

struct TzComicSlideRow {
  TzSlideTransition In = {};
  TzSlideEffects Effects = {};
  const char16_t* Picture = nullptr;  // none: the black screen alone
  TzSlideMotionKind Motion = mkNone;
  float Rate = 0;  // of a zoom, per second
  float Length = 1;
  TzSlideTransition Out = {};  // none: the slide ends at once
  const char16_t* Next = nullptr;  // a registered scene; none: the skip target
  bool AllowSkip = true;
  const char16_t* SkipTarget = nullptr;  // set when the slide starts
  std::vector<TzSlideSubtitle> Subtitles = {};
};

class TzgComicSlide : public TzSlideScene {
 public:
  explicit TzgComicSlide(TzComicSlideRow aRow) : fRow(std::move(aRow)) {}

  void Initializate() override;
  // Draws the frame, then moves the picture for the next one.
  void Update(float aTimeDelta) override;
  // The out-transition, which ends in the next scene.
  void WaitTimeOut() override;

  const TzComicSlideRow& Row() const { return fRow; }

 private:
  void ApplyEffects() const;
  void MovePicture();

  TzComicSlideRow fRow;
};

// The box of a picture at age aAge under aMotion at aRate; aInitial is its first box and
// aCurrent the box it has now.
TzRect4f_ SlidePictureBox(TzSlideMotionKind aMotion, float aRate, float aAge, const TzRect4f_& aInitial,
                          const TzRect4f_& aCurrent);
