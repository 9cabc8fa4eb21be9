// Skins: the drawable look of a UI element. A texture skin stretches or tiles one picture, or
// cuts it into nine pieces (corners keep their size, edges stretch along one axis, the centre
// both ways); geometric skins draw a bordered rectangle or a filled ellipse.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Core/zTypes.h"
#include "Render/zRender.h"

class TzUI_SkinManager;

class TzUI_Skin {
 public:
  explicit TzUI_Skin(TzUI_SkinManager* aSkinManager) : fSkinManager(aSkinManager) {}
  virtual ~TzUI_Skin() = default;
  TzUI_Skin(const TzUI_Skin&) = delete;
  TzUI_Skin& operator=(const TzUI_Skin&) = delete;

  // aControlBounds in window pixels; aColor the owner's draw colour.
  virtual void DrawRect(const TzRect4f& aControlBounds, const TzColor4f& aColor) = 0;
  virtual void DrawFrame(const TzRect4f& aControlBounds, const TzColor4f& aColor, int32_t aFrameIndex) = 0;

  TzUI_SkinManager* SkinManager() const { return fSkinManager; }

 protected:
  TzUI_SkinManager* fSkinManager;
};
using TzUI_SkinClass = std::function<std::unique_ptr<TzUI_Skin>(TzUI_SkinManager* aSkinManager)>;
template <class T>
TzUI_SkinClass SkinClassOf() {
  return [](TzUI_SkinManager* aSkinManager) -> std::unique_ptr<TzUI_Skin> { return std::make_unique<T>(aSkinManager); };
}

// One piece of a texture skin: a texture reference and a rectangle in texture pixels.
class TzUI_Frame {
 public:
  TzUI_Frame() = default;
  // Releases the texture.
  ~TzUI_Frame();
  TzUI_Frame(const TzUI_Frame&) = delete;
  TzUI_Frame& operator=(const TzUI_Frame&) = delete;

  // Releases the current texture and loads the named one through the renderer.
  void SetTexture(const TzString& aFileName);
  // A negative width (height) reaches to the texture's right (bottom) edge.
  void SetTexRect(int32_t aTexLeft, int32_t aTexTop, int32_t aTexWidth, int32_t aTexHeight);
  TzTexture* Texture() const { return fTexture; }
  // No texture, or one that holds no picture (missing or undecodable).
  bool Empty() const;

  TzRect4f mTexRect{0, 0, 1, 1};

 private:
  TzTexture* fTexture = nullptr;
};

class TzUI_TextureSkin : public TzUI_Skin {
 public:
  using TzUI_Skin::TzUI_Skin;

  // One frame: DrawFrame 0; ten frames: nine-slice; any other count: nothing. An empty
  // picture draws one geometry rectangle (default colours x tint) in its place.
  void DrawRect(const TzRect4f& aControlBounds, const TzColor4f& aColor) override;
  void DrawFrame(const TzRect4f& aControlBounds, const TzColor4f& aColor, int32_t aFrameIndex) override;

  void AddFrame(const TzString& aTextureName, int32_t aTexLeft, int32_t aTexTop, int32_t aTexWidth, int32_t aTexHeight);
  // Replaces all frames by one covering the whole picture.
  void LoadFrame(const TzString& aTextureName, bool aRepeat);
  void ClearFrames() { fFrames.clear(); }
  // The size of that frame's whole picture (0 x 0 for a missing frame).
  TzPoint2i GetSize(int32_t aFrameIndex) const;

  const std::vector<std::unique_ptr<TzUI_Frame>>& Frames() const { return fFrames; }
  const TzRect4f& Offset() const { return fOffset; }
  void SetOffset(const TzRect4f& aValue) { fOffset = aValue; }
  bool Repeat() const { return fRepeat; }
  void SetRepeat(bool aValue) { fRepeat = aValue; }

  TzBlendMode mBlending = bmAlpha;

 private:
  void DrawNineSlice(const TzRect4f& aBounds, const TzColor4f& aColor);
  void DrawPlaceholder(const TzRect4f& aBounds, const TzColor4f& aColor);

  std::vector<std::unique_ptr<TzUI_Frame>> fFrames;
  TzRect4f fOffset;  // nine-slice border widths: left, top, right, bottom
  bool fRepeat = false;
};

class TzUI_GeometryShapeSkin : public TzUI_Skin {
 public:
  using TzUI_Skin::TzUI_Skin;
  // The index means nothing to a shape.
  void DrawFrame(const TzRect4f& aControlBounds, const TzColor4f& aColor, int32_t aFrameIndex) override;

  const TzColor4f& BorderColor() const { return fBorderColor; }
  void SetBorderColor(const TzColor4f& aValue) { fBorderColor = aValue; }
  float BorderWidth() const { return fBorderWidth; }
  void SetBorderWidth(float aValue) { fBorderWidth = aValue; }
  const TzColor4f& Color() const { return fColor; }
  void SetColor(const TzColor4f& aValue) { fColor = aValue; }
  void SetLook(const TzColor4f& aColor, const TzColor4f& aBorderColor, float aBorderWidth) {
    fColor = aColor;
    fBorderColor = aBorderColor;
    fBorderWidth = aBorderWidth;
  }

 protected:
  TzColor4f fBorderColor{1, 1, 1, 1};
  float fBorderWidth = 1;
  TzColor4f fColor{1, 1, 1, 0.5f};
};

class TzUI_GeometryRectSkin : public TzUI_GeometryShapeSkin {
 public:
  using TzUI_GeometryShapeSkin::TzUI_GeometryShapeSkin;
  // Fill aColor x Color, border aColor x BorderColor.
  void DrawRect(const TzRect4f& aControlBounds, const TzColor4f& aColor) override;
};

class TzUI_GeometryEllipseSkin : public TzUI_GeometryShapeSkin {
 public:
  using TzUI_GeometryShapeSkin::TzUI_GeometryShapeSkin;
  // A filled ellipse of aColor x Color inside the bounds; no border.
  void DrawRect(const TzRect4f& aControlBounds, const TzColor4f& aColor) override;
};

// Creates skins; the caller owns them.
class TzUI_SkinManager {
 public:
  // One frame of the whole picture, tiled when aRepeat.
  std::unique_ptr<TzUI_TextureSkin> CreateImage(const TzString& aFileName, bool aRepeat);
  // The whole picture as frame 0 and the nine pieces as frames 1 to 9.
  std::unique_ptr<TzUI_TextureSkin> CreateSkin(const TzString& aFileName, int32_t aOffsetLeft, int32_t aOffsetTop,
                                               int32_t aOffsetRight, int32_t aOffsetBottom);
  std::unique_ptr<TzUI_Skin> CreateCustom(const TzUI_SkinClass& aSkinClass);
};

// The texture name a UI picture loads under: its flags without C, S and L, then "CSL"
// (never compressed, full size, linear filtering).
TzString UIImageName(const TzString& aFileName);
