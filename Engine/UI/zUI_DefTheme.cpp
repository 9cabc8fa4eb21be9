/*
 * Builds the plain theme's two arrow cursors in memory, gives skinned controls and gauges fixed
 * colours, decides which objects fade when shown or hidden, and implements the animated sheet
 * cursor. ArrowSheet rasterizes an arrow polygon, plus a growing cross for the drag variant, into
 * a horizontal strip of frames. ArrowCursor uploads that strip as a texture and hands it to a
 * TzUI_AnimImageMouseCursor, and the theme constructor registers the results as "Default" and
 * "Drag". The cursor keeps a fractional frame position that Draw advances by elapsed time times
 * speed, then floors to pick the cell it draws. Nothing is drawn until SetTexture has set a frame
 * count above zero.
 */
#include "zUI_DefTheme.h"

#include <algorithm>
#include <cmath>

#include "Core/zLog.h"
#include "Core/zStrings.h"
#include "Render/zRender.h"
#include "Resources/zTexData.h"
#include "UI/zUI_ObjAnim.h"
#include "UI/zUI_SkinControls.h"

namespace {

// With 32-pixel cells this makes each sheet 256 pixels wide.
constexpr int kSheetFrames = 8;

// Even-odd test of a point against the arrow outline (tip at the cell's top-left).
bool InArrow(float aX, float aY) {
  static constexpr TzPoint2f kArrow[] = {{0, 0}, {0, 26}, {6, 20}, {11, 30}, {15, 28}, {10, 19}, {18, 19}};
  constexpr size_t n = std::size(kArrow);
  bool inside = false;
  // Crossing-number loop: j trails i, so every pair (kArrow[j], kArrow[i]) is an edge, including
  // the closing edge from the last vertex back to the first.
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const TzPoint2f& a = kArrow[i];
    const TzPoint2f& b = kArrow[j];
    // The first test keeps only edges that straddle the horizontal line at aY, which also excludes
    // horizontal edges and so avoids dividing by zero. The second test asks whether that edge's
    // crossing lies to the right of the point, and each such crossing flips inside.
    if ((a.Y > aY) != (b.Y > aY) && aX < (b.X - a.X) * (aY - a.Y) / (b.Y - a.Y) + a.X) inside = !inside;
  }
  return inside;
}

// A four-way mark of arm length aArm around (aCX, aCY).
bool InCross(int aX, int aY, int aCX, int aCY, int aArm) {
  const int dx = std::abs(aX - aCX), dy = std::abs(aY - aCY);
  // Two bars three pixels thick (offset up to 1 across the bar). Arm 2 gives a plus reaching 2
  // pixels each way from the centre.
  return (dx <= aArm && dy <= 1) || (dy <= aArm && dx <= 1);
}

// A sheet of kSheetFrames cells side by side: a cool white arrow with a dark outline and a
// highlight running down it; the drag sheet adds a warm four-way mark that grows frame by frame.
TzGraphic ArrowSheet(bool aDrag) {
  const int cw = TzUI_DefTheme::kCursorWidth, ch = TzUI_DefTheme::kCursorHeight;
  TzGraphic g;
  g.Width = cw * kSheetFrames;
  g.Height = ch;
  g.HasAlpha = true;
  // Every byte starts at zero, so any pixel the loop skips stays fully transparent.
  g.Pixels.assign(static_cast<size_t>(g.Width) * g.Height * 4, 0);
  for (int frame = 0; frame < kSheetFrames; ++frame) {
    // Returning 0 outside the cell makes pixels on the cell's border count as outline, because
    // their out-of-cell neighbours read as empty.
    auto shape = [&](int x, int y) -> int {  // 0 outside, 1 arrow, 2 mark
      if (x < 0 || y < 0 || x >= cw || y >= ch) return 0;
      // The mark is centred at (25, 30). Its arm is 2 in frames 0–1 and grows by one every two
      // frames to 5 in frames 6–7.
      if (aDrag && InCross(x, y, 25, 30, 2 + frame / 2)) return 2;
      return InArrow(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) ? 1 : 0;
    };
    // The highlight row moves down 4 pixels per frame, from row 0 in frame 0 to row 28 in frame 7.
    const float glint = static_cast<float>(frame) * 4.0f;
    for (int y = 0; y < ch; ++y)
      for (int x = 0; x < cw; ++x) {
        const int kind = shape(x, y);
        if (!kind) continue;
        // A pixel is outline only when a 4-neighbour is empty. Where the mark touches the arrow,
        // neither shape gets an outline between them.
        const bool edge = !shape(x - 1, y) || !shape(x + 1, y) || !shape(x, y - 1) || !shape(x, y + 1);
        // The frame's cell starts frame * cw pixels into the strip, and each pixel is 4 bytes
        // (RGBA).
        uint8_t* p = &g.Pixels[(static_cast<size_t>(y) * g.Width + static_cast<size_t>(frame * cw + x)) * 4];
        if (edge) {
          p[0] = 16, p[1] = 18, p[2] = 28;
        } else if (kind == 2) {
          p[0] = 255, p[1] = 196, p[2] = 92;
        } else {
          // Gaussian band around the glint row. At y == glint, band is 1 and the pixel is (255,
          // 255, 255). Four rows away, band is exp(-2) ≈ 0.135, which gives about (207, 217, 255).
          const float band = std::exp(-(static_cast<float>(y) - glint) * (static_cast<float>(y) - glint) / 8.0f);
          p[0] = static_cast<uint8_t>(200 + 55 * band);
          p[1] = static_cast<uint8_t>(212 + 43 * band);
          p[2] = 255;
        }
        // Only covered pixels become opaque; every other pixel keeps alpha 0.
        p[3] = 255;
      }
  }
  return g;
}

std::unique_ptr<TzUI_AnimImageMouseCursor> ArrowCursor(TzUI_Application* aApplication, bool aDrag) {
  auto cursor = std::make_unique<TzUI_AnimImageMouseCursor>(aApplication);
  // Without a renderer the cursor gets no texture, and its Draw returns at once.
  if (gRender) {
    const TzString name = aDrag ? u"DefTheme:ArrowDrag#PCS" : u"DefTheme:ArrowDefault#PCS";
    // The drag sheet plays at 20 frames per second and does not loop, so it stops on frame 7 with
    // the largest mark. The default arrow loops at 10 frames per second.
    cursor->SetTexture(gRender->CreateTexture(name, ArrowSheet(aDrag), false), TzUI_DefTheme::kCursorWidth,
                       TzUI_DefTheme::kCursorHeight, aDrag ? 20.0f : 10.0f, !aDrag);
  }
  return cursor;
}

}  // namespace

TzUI_DefTheme::TzUI_DefTheme(TzUI_Application* aApplication) : TzUI_Theme(aApplication) {
  aApplication->AddCursor(u"Default", ArrowCursor(aApplication, false));
  aApplication->AddCursor(u"Drag", ArrowCursor(aApplication, true));
}

namespace {

// Each state its own shade, so every state can be told apart on screen; no file is read.
struct StateShade {
  const char16_t* State;
  TzColor4f Fill, Border, Font;
  float Inset;  // positive: drawn inside the control; negative: a frame around it
};
constexpr StateShade kStateShades[] = {
    {u"Normal", {0.20f, 0.24f, 0.32f, 0.92f}, {0.50f, 0.58f, 0.72f, 1}, {0.90f, 0.92f, 0.97f, 1}, 0},
    {u"Active", {0.28f, 0.38f, 0.56f, 0.95f}, {0.72f, 0.84f, 1.00f, 1}, {1, 1, 1, 1}, 0},
    {u"Pressed", {0.10f, 0.13f, 0.20f, 0.95f}, {0.95f, 0.72f, 0.32f, 1}, {1, 0.86f, 0.55f, 1}, 0},
    {u"Disable", {0.22f, 0.22f, 0.22f, 0.60f}, {0.40f, 0.40f, 0.40f, 0.8f}, {0.55f, 0.55f, 0.55f, 1}, 0},
    {u"Checked", {0.95f, 0.68f, 0.28f, 1}, {1, 0.90f, 0.60f, 1}, {1, 1, 1, 1}, 5},
    {u"DownFrame", {0.90f, 0.55f, 0.20f, 0.9f}, {1, 0.80f, 0.40f, 1}, {1, 1, 1, 1}, -3},
};
constexpr TzColor4f kGaugeBack{0.10f, 0.12f, 0.16f, 0.9f}, kGaugeBorder{0.50f, 0.58f, 0.72f, 1},
    kGaugeBar{0.90f, 0.60f, 0.25f, 0.95f};

// If the image does not come back as a TzUI_GeometryRectSkin, the image is left unchanged.
void LoadRect(TzUI_Image* aImage, const TzColor4f& aFill, const TzColor4f& aBorder, float aBorderWidth) {
  if (auto* rect = dynamic_cast<TzUI_GeometryRectSkin*>(aImage->LoadAsCustom(SkinClassOf<TzUI_GeometryRectSkin>())))
    rect->SetLook(aFill, aBorder, aBorderWidth);
}

}  // namespace

// For skinned controls, each state whose name matches a row gets that row's rectangle, font colour
// and inset; states with no row keep their look. The scfUseFontSettings bit is then added while
// the other flags are kept. Gauges get a background rectangle and a borderless bar.
void TzUI_DefTheme::ApplyToControl(TzUI_Object* aControl) {
  if (auto* skinned = dynamic_cast<TzUI_SkinControl*>(aControl)) {
    for (TzUI_SkinControlState* state : skinned->States())
      for (const StateShade& shade : kStateShades) {
        if (!SameText(state->StateName(), shade.State)) continue;
        state->CreateRect(shade.Fill, shade.Border, 1);
        state->SetFontColor(shade.Font);
        // The same inset is applied to all four sides: 5 for Checked and -3 for DownFrame.
        state->OffsetDrawRect(shade.Inset, shade.Inset, shade.Inset, shade.Inset);
      }
    skinned->SetSkinFlags(skinned->SkinFlags() | (1u << scfUseFontSettings));
  } else if (auto* gauge = dynamic_cast<TzUI_Gauge*>(aControl)) {
    LoadRect(gauge, kGaugeBack, kGaugeBorder, 1);
    LoadRect(gauge->ProgressBar(), kGaugeBar, kGaugeBar, 0);
  }
}

// The order of tests matters. A disabled fade, or an object flagged to close its modality on
// destroy, does not fade. A modality fades unless it is the application's main one. Any other
// object fades only when its direct parent is a modality.
bool TzUI_DefTheme::Fades(TzUI_Object* aControl) const {
  if (!mFade || aControl->HasFlag(ofCloseModalityOnDestroy)) return false;
  if (dynamic_cast<TzUI_Modality*>(aControl)) return aControl != fApplication->MainModality();
  return dynamic_cast<TzUI_Modality*>(aControl->Parent()) != nullptr;
}

bool TzUI_DefTheme::AnimateControlShowing(TzUI_Object* aControl, const TzCallbackObj& aFinishCallback) {
  // When Fades is false, AnimateFadeIn is not called and false is returned, so this method does
  // not invoke aFinishCallback.
  return Fades(aControl) && AnimateFadeIn(aControl, mFadeTime, 0, aFinishCallback);
}

bool TzUI_DefTheme::AnimateControlHiding(TzUI_Object* aControl, const TzCallbackObj& aFinishCallback) {
  return Fades(aControl) && AnimateFadeOut(aControl, mFadeTime, 0, aFinishCallback);
}

void TzUI_DefTheme::DrawModalityDelimiter(TzUI_Modality* aModality) {
  TzColor4f c = kDelimiterColor;
  // The modality's own alpha scales the delimiter. At alpha 0.5 the fill alpha is 0.15. At 0.03 it
  // is 0.009, which falls under the cutoff, so nothing is drawn.
  c.A *= aModality->GetDrawColor().A;
  if (c.A < 0.01f) return;
  FillClientArea(c);
}

// ---------------------------------------------------------------------------------------------
// TzUI_AnimImageMouseCursor

TzUI_AnimImageMouseCursor::~TzUI_AnimImageMouseCursor() {
  if (fTexture) fTexture->Release();
}

void TzUI_AnimImageMouseCursor::SetImage(const TzString& aImage, int32_t aFrameWidth, int32_t aFrameHeight,
                                         float aSpeed, bool aLooped) {
  // Without a renderer a null texture is passed, so SetTexture logs the problem and sets the frame
  // count to 0.
  SetTexture(gRender ? gRender->LoadTexture(WithTextureFlags(aImage, u"PCS")) : nullptr, aFrameWidth, aFrameHeight,
             aSpeed, aLooped);
}

void TzUI_AnimImageMouseCursor::SetTexture(TzTexture* aTexture, int32_t aFrameWidth, int32_t aFrameHeight,
                                           float aSpeed, bool aLooped) {
  // The reference to the previous sheet is dropped before the new one is stored, because the
  // cursor holds one reference at a time.
  if (fTexture) fTexture->Release();
  fTexture = aTexture;
  fFrameWidth = aFrameWidth;
  fFrameHeight = aFrameHeight;
  fSpeed = aSpeed;
  fFrame = 0;
  fLooped = aLooped;
  const bool usable = fTexture && fTexture->Width() > 0 && fTexture->Height() > 0 && aFrameWidth > 0 && aFrameHeight > 0;
  // Frames are counted as whole columns times whole rows, and partial cells are ignored. A 256 x
  // 38 sheet with 32 x 38 frames gives 8 * 1 = 8. A sheet narrower than one frame gives 0.
  fFramesCount = usable ? (fTexture->Width() / aFrameWidth) * (fTexture->Height() / aFrameHeight) : 0;
  if (fFramesCount <= 0) {
    fFramesCount = 0;
    LogAdd(u"Cursor not drawn: no frame of " + IntToStr(aFrameWidth) + u" x " + IntToStr(aFrameHeight) + u" in " +
           (fTexture ? fTexture->FileName() : TzString(u"(no picture)")));
  }
}

void TzUI_AnimImageMouseCursor::Draw(const TzPoint2f& aPos, float aTimeDelta) {
  if (!fTexture || fFramesCount <= 0 || !gRender) return;
  // fFrame is measured in frames. At speed 10 and a delta of 0.05 it advances half a frame.
  fFrame += SanitizeAnimationTime(aTimeDelta) * fSpeed;
  // The negated comparison also catches NaN. A looped cursor jumps back to 0 and drops any
  // overshoot; a non-looped one holds its last frame, for example 7 for an 8-frame sheet.
  if (!(fFrame < static_cast<float>(fFramesCount))) fFrame = fLooped ? 0 : static_cast<float>(fFramesCount - 1);
  if (fFrame < 0) fFrame = 0;
  gRender->Setup(fTexture, nullptr, bmAlpha, stDefault);
  // Every field of the renderer's shared draw-rect state is set here, so nothing from an earlier
  // draw carries into DrawTexturedRectFrame.
  auto& d = gRender->mTextureDrawRect;
  d.Dst = {};
  // Subtracting mOffset puts the cell's hot spot exactly on aPos.
  d.Dst.fLeft = aPos.X - mOffset.X;
  d.Dst.fTop = aPos.Y - mOffset.Y;
  d.Dst.SetRight(d.Dst.fLeft + static_cast<float>(fFrameWidth));
  d.Dst.SetBottom(d.Dst.fTop + static_cast<float>(fFrameHeight));
  d.Angle = 0;
  d.Color = {1, 1, 1, 1};
  d.TextureRepeat = false;
  d.Flipping = 0;
  auto& f = gRender->mTextureDrawRectFrame;
  // The frame is floored before rounding, so 3.7 draws cell 3.
  f.Frame = ClampRoundInt(std::floor(fFrame));
  f.FrameWidth = fFrameWidth;
  f.FrameHeight = fFrameHeight;
  f.FrameOffsetBorder = 0;
  gRender->DrawTexturedRectFrame();
}

void TzUI_AnimImageMouseCursor::Reset() {
  // A looped cursor keeps its phase across resets.
  if (!fLooped) fFrame = 0;
}
