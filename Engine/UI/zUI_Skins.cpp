/*
 * Draws UI skins through the global renderer. The skin manager builds texture skins, either one
 * frame holding a whole picture or that frame plus nine pieces cut from the same picture by border
 * widths. At draw time, DrawRect chooses between one frame and nine-slice by the frame count, and
 * each piece becomes one textured-rectangle draw in DrawFrame. Geometry skins and the placeholder
 * fill the renderer's rectangle or ellipse record and then draw it. Without a renderer, nothing is
 * drawn and no texture loads.
 */
#include "zUI_Skins.h"

#include <algorithm>
#include <cmath>

#include "Core/zStrings.h"

namespace {

// Left and top are copied as they are; right and bottom go through the setters of the renderer's
// rectangle type.
TzRect4f_ RenderRect(const TzRect4f& aRect) {
  TzRect4f_ r;
  r.fLeft = aRect.Left;
  r.fTop = aRect.Top;
  r.SetRight(aRect.Right);
  r.SetBottom(aRect.Bottom);
  return r;
}


// Draws the rectangle skin look with the default colours; what stands in for a missing picture.
void DrawGeometryRect(const TzRect4f& aBounds, const TzColor4f& aColor, const TzColor4f& aFill,
                      const TzColor4f& aBorder, float aBorderWidth) {
  if (!gRender) return;
  gRender->Setup(nullptr, nullptr, bmAlpha, stDefault);
  auto& d = gRender->mRenderDrawRect;
  d.Dst = RenderRect(aBounds);
  d.Angle = 0;
  // The owner's tint scales both the fill and the border colour, so fading a control fades its
  // outline too.
  d.Color = aColor * aFill;
  d.BorderWidth = aBorderWidth;
  d.BorderColor = aColor * aBorder;
  d.Options = 0;
  gRender->DrawRect();
}

}  // namespace

TzString UIImageName(const TzString& aFileName) { return WithTextureFlags(aFileName, u"CSL"); }

// ---------------------------------------------------------------------------------------------
// TzUI_Frame

TzUI_Frame::~TzUI_Frame() {
  if (fTexture) fTexture->Release();
}

void TzUI_Frame::SetTexture(const TzString& aFileName) {
  // The old reference is released before the new load. With no renderer the frame stays
  // textureless, so Empty holds and DrawRect falls back to the placeholder.
  if (fTexture) fTexture->Release();
  fTexture = gRender ? gRender->LoadTexture(aFileName) : nullptr;
}

void TzUI_Frame::SetTexRect(int32_t aTexLeft, int32_t aTexTop, int32_t aTexWidth, int32_t aTexHeight) {
  mTexRect.Left = static_cast<float>(aTexLeft);
  mTexRect.Top = static_cast<float>(aTexTop);
  // A negative size reads the loaded texture, so SetTexture must come first, as AddFrame does. For
  // example, left 10 and width -1 on a 64-wide texture give Right 64, not 9; with no texture,
  // Right becomes 0.
  const int32_t w = fTexture ? fTexture->Width() : 0, h = fTexture ? fTexture->Height() : 0;
  mTexRect.Right = aTexWidth < 0 ? static_cast<float>(w) : mTexRect.Left + static_cast<float>(aTexWidth);
  mTexRect.Bottom = aTexHeight < 0 ? static_cast<float>(h) : mTexRect.Top + static_cast<float>(aTexHeight);
}

bool TzUI_Frame::Empty() const { return !fTexture || fTexture->Width() <= 0 || fTexture->Height() <= 0; }

// ---------------------------------------------------------------------------------------------
// TzUI_TextureSkin

void TzUI_TextureSkin::AddFrame(const TzString& aTextureName, int32_t aTexLeft, int32_t aTexTop, int32_t aTexWidth,
                                int32_t aTexHeight) {
  auto frame = std::make_unique<TzUI_Frame>();
  frame->SetTexture(aTextureName);
  frame->SetTexRect(aTexLeft, aTexTop, aTexWidth, aTexHeight);
  fFrames.push_back(std::move(frame));
}

void TzUI_TextureSkin::LoadFrame(const TzString& aTextureName, bool aRepeat) {
  ClearFrames();
  // Sizes of -1 make the frame cover the whole picture.
  AddFrame(aTextureName, 0, 0, -1, -1);
  fRepeat = aRepeat;
}

TzPoint2i TzUI_TextureSkin::GetSize(int32_t aFrameIndex) const {
  // An out-of-range index or a missing texture gives 0 x 0, and CreateSkin then cuts every piece
  // to zero size.
  if (aFrameIndex < 0 || aFrameIndex >= static_cast<int32_t>(fFrames.size())) return {};
  const TzTexture* t = fFrames[static_cast<size_t>(aFrameIndex)]->Texture();
  return t ? TzPoint2i{t->Width(), t->Height()} : TzPoint2i{};
}

void TzUI_TextureSkin::DrawFrame(const TzRect4f& aControlBounds, const TzColor4f& aColor, int32_t aFrameIndex) {
  // An unknown index or a missing renderer is ignored silently.
  if (!gRender || aFrameIndex < 0 || aFrameIndex >= static_cast<int32_t>(fFrames.size())) return;
  const TzUI_Frame& frame = *fFrames[static_cast<size_t>(aFrameIndex)];
  if (frame.Empty()) return;
  gRender->Setup(frame.Texture(), nullptr, mBlending, stDefault);
  auto& d = gRender->mTextureDrawRect;
  d.Dst = RenderRect(aControlBounds);
  // Tiled frames ignore mTexRect, and the source is measured in texels matching the control. For
  // example, a 100 x 40 control samples from (-50.5, -20.5) to (50.5, 20.5).
  if (fRepeat) {
    // Centred on (0, 0) so the picture tiles from the middle; the renderer samples half a
    // texel inside the source rectangle, so widen it by as much to keep one texel per pixel.
    const float w = aControlBounds.Right - aControlBounds.Left, h = aControlBounds.Bottom - aControlBounds.Top;
    d.Src = RenderRect({-w / 2 - 0.5f, -h / 2 - 0.5f, w / 2 + 0.5f, h / 2 + 0.5f});
  } else {
    d.Src = RenderRect(frame.mTexRect);
  }
  // Every field is written on each call because the draw record belongs to the renderer and is
  // reused by every caller.
  d.Angle = 0;
  d.Color = aColor;
  d.TextureRepeat = fRepeat;
  d.RepeatOffset = {0, 0};
  d.RepeatScale = {1, 1};
  d.Flipping = 0;
  gRender->DrawTexturedRect();
}

void TzUI_TextureSkin::DrawPlaceholder(const TzRect4f& aBounds, const TzColor4f& aColor) {
  // A temporary rectangle skin is built only to read its default look, so the placeholder matches
  // a fresh geometry rectangle skin.
  const TzUI_GeometryRectSkin defaults(fSkinManager);
  DrawGeometryRect(aBounds, aColor, defaults.Color(), defaults.BorderColor(), defaults.BorderWidth());
}

void TzUI_TextureSkin::DrawRect(const TzRect4f& aControlBounds, const TzColor4f& aColor) {
  if (!IsFinite(aControlBounds)) return;
  if (fFrames.size() != 1 && fFrames.size() != 10) return;
  // Frame 0 is the whole picture in both layouts, so its emptiness also decides the placeholder
  // for a nine-slice skin.
  if (fFrames[0]->Empty()) {
    // Controls stay visible before their art exists.
    DrawPlaceholder(aControlBounds, aColor);
    return;
  }
  if (fFrames.size() == 1)
    DrawFrame(aControlBounds, aColor, 0);
  else
    DrawNineSlice(aControlBounds, aColor);
}

void TzUI_TextureSkin::DrawNineSlice(const TzRect4f& aBounds, const TzColor4f& aColor) {
  const float l = aBounds.Left, t = aBounds.Top, r = aBounds.Right, b = aBounds.Bottom;
  const float L = fOffset.Left, T = fOffset.Top, R = fOffset.Right, B = fOffset.Bottom;
  // Example: bounds (0, 0)-(100, 40) with all borders 8 give x1 8, x2 92, y1 8 and y2 32. The
  // top-left corner is then (0, 0)-(8, 8) and the centre is (8, 8)-(92, 32).
  const float x1 = l + L, x2 = r - R, y1 = t + T, y2 = b - B;
  // Borders larger than the control give pieces of negative size: each is clamped at 0.
  auto piece = [&](int32_t aFrame, float aLeft, float aTop, float aRight, float aBottom) {
    const TzRect4f rect{aLeft, aTop, std::max(aRight, aLeft), std::max(aBottom, aTop)};
    if (rect.Right > rect.Left && rect.Bottom > rect.Top) DrawFrame(rect, aColor, aFrame);
  };
  // The frame numbers follow the AddFrame order in CreateSkin: 1 left, 2 right, 3 top, 4 bottom, 5
  // to 8 the corners, 9 the centre.
  if (L > 0) piece(1, l, y1, x1, y2);
  if (R > 0) piece(2, x2, y1, r, y2);
  if (T > 0) piece(3, x1, t, x2, y1);
  if (B > 0) piece(4, x1, y2, x2, b);
  // A corner is tried when either of its borders is positive. A corner that comes out zero-sized
  // is then dropped inside piece.
  if (L + T > 0) piece(5, l, t, x1, y1);
  if (L + B > 0) piece(6, l, y2, x1, b);
  if (R + T > 0) piece(7, x2, t, r, y1);
  if (R + B > 0) piece(8, x2, y2, r, b);
  // The centre is always tried and disappears only when the borders meet.
  piece(9, x1, y1, x2, y2);
}

// ---------------------------------------------------------------------------------------------
// Geometric skins

void TzUI_GeometryShapeSkin::DrawFrame(const TzRect4f& aControlBounds, const TzColor4f& aColor, int32_t aFrameIndex) {
  (void)aFrameIndex;
  DrawRect(aControlBounds, aColor);
}

void TzUI_GeometryRectSkin::DrawRect(const TzRect4f& aControlBounds, const TzColor4f& aColor) {
  if (!IsFinite(aControlBounds)) return;
  DrawGeometryRect(aControlBounds, aColor, fColor, fBorderColor, fBorderWidth);
}

void TzUI_GeometryEllipseSkin::DrawRect(const TzRect4f& aControlBounds, const TzColor4f& aColor) {
  if (!gRender || !IsFinite(aControlBounds)) return;
  gRender->Setup(nullptr, nullptr, bmAlpha, stDefault);
  auto& e = gRender->mRenderDrawEllipse;
  e.Color = aColor * fColor;
  // Example: bounds (10, 20)-(50, 40) give the centre (30, 30) and radii (20, 10).
  e.CenterPoint = {(aControlBounds.Left + aControlBounds.Right) / 2, (aControlBounds.Top + aControlBounds.Bottom) / 2};
  e.Radius = {(aControlBounds.Right - aControlBounds.Left) / 2, (aControlBounds.Bottom - aControlBounds.Top) / 2};
  e.Angle = 0;
  e.Options = 0;
  gRender->DrawEllipse();
}

// ---------------------------------------------------------------------------------------------
// TzUI_SkinManager

std::unique_ptr<TzUI_TextureSkin> TzUI_SkinManager::CreateImage(const TzString& aFileName, bool aRepeat) {
  auto skin = std::make_unique<TzUI_TextureSkin>(this);
  skin->LoadFrame(UIImageName(aFileName), aRepeat);
  return skin;
}

std::unique_ptr<TzUI_TextureSkin> TzUI_SkinManager::CreateSkin(const TzString& aFileName, int32_t aOffsetLeft,
                                                               int32_t aOffsetTop, int32_t aOffsetRight,
                                                               int32_t aOffsetBottom) {
  auto skin = std::make_unique<TzUI_TextureSkin>(this);
  const int32_t L = aOffsetLeft, T = aOffsetTop, R = aOffsetRight, B = aOffsetBottom;
  skin->SetOffset({static_cast<float>(L), static_cast<float>(T), static_cast<float>(R), static_cast<float>(B)});
  const TzString name = UIImageName(aFileName);
  skin->LoadFrame(name, false);
  // The picture's size is read from frame 0 after loading, and the pieces are cut in texels equal
  // to the border widths that DrawNineSlice uses in pixels.
  const TzPoint2i size = skin->GetSize(0);
  const int32_t W = size.X, H = size.Y;
  // Borders larger than the picture would give negative pieces (which mean "to the edge").
  auto len = [](int32_t aValue) { return std::max(aValue, 0); };
  // Example: a 32 x 32 picture with all borders 4 gives the left edge (0, 4) of size 4 x 24 here,
  // and the centre (4, 4) of size 24 x 24 at frame 9.
  skin->AddFrame(name, 0, T, len(L), len(H - B - T));
  skin->AddFrame(name, W - R, T, len(R), len(H - B - T));
  skin->AddFrame(name, L, 0, len(W - R - L), len(T));
  skin->AddFrame(name, L, H - B, len(W - R - L), len(B));
  skin->AddFrame(name, 0, 0, len(L), len(T));
  skin->AddFrame(name, 0, H - B, len(L), len(B));
  skin->AddFrame(name, W - R, 0, len(R), len(T));
  skin->AddFrame(name, W - R, H - B, len(R), len(B));
  skin->AddFrame(name, L, T, len(W - R - L), len(H - B - T));
  return skin;
}

std::unique_ptr<TzUI_Skin> TzUI_SkinManager::CreateCustom(const TzUI_SkinClass& aSkinClass) {
  // An empty class reference yields no skin.
  return aSkinClass ? aSkinClass(this) : nullptr;
}
