// Decoded pictures for textures: one RGBA buffer (R, G, B, A bytes, rows top to bottom, no
// padding) and the resampling steps textures need.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Core/zStreams.h"
#include "Core/zTypes.h"

enum TzBitsPerPixel : uint8_t { bpp24, bpp32 };

// Pictures larger than this on a side are refused.
constexpr int32_t kMaxTextureSide = 16384;

// An already decoded picture held in memory by other code (glyph atlases, generated images).
struct TzGraphic {
  int32_t Width = 0;
  int32_t Height = 0;
  bool HasAlpha = false;
  std::vector<uint8_t> Pixels;  // Width * Height * 4 bytes, RGBA
};

// ".PNG" of "UI:Skin\\button.png": the key TzTextureData::Load decodes by; empty when the
// last path part has no dot.
TzString UpperFileExt(const TzString& aFileName);

class TzTextureData {
 public:
  TzTextureData() = default;
  TzTextureData(const TzTextureData&) = delete;
  TzTextureData& operator=(const TzTextureData&) = delete;

  // Frees the buffer; the size fields stay (the next SetSize allocates again).
  void Clear();
  // Decodes the rest of aStream by aFileExt (upper case, with its dot: ".BMP", ".PNG",
  // ".JPG"). True when a picture was decoded. An unknown extension shows the message box
  // "Unknown file format!" and a bitmap of another depth is logged; both leave 0 x 0 data
  // with no buffer and return false. Damaged or oversized pictures leave 0 x 0 data with no
  // buffer and raise EzError saying why.
  bool Load(TzStream& aStream, const TzString& aFileExt);
  // Takes a decoded picture; false (and 0 x 0) when its size or pixel count is wrong.
  bool LoadGraphic(const TzGraphic& aGraphic);
  bool Load_BMP(const uint8_t* aBytes, size_t aSize);
  void Load_PNG(const uint8_t* aBytes, size_t aSize);
  void Load_JPG(const uint8_t* aBytes, size_t aSize);

  // Halves each side (a side of 1 stays 1): each pixel the truncated average of a 2 x 2 block.
  void ResizeToMipLevel();
  // Grows the canvas to the next powers of two (image top-left, margins zero).
  void MakePow2Size();
  // Grows the canvas to multiples of aAlignStep.
  void MakeAlignedSize(int32_t aAlignStep);
  // Grows the canvas to aWidth x aHeight (never shrinks); added margins are zero bytes.
  void SetCanvasSize(int32_t aWidth, int32_t aHeight);

  uint8_t* Data() const { return fData.get(); }
  uint32_t DataSize() const { return fDataSize; }
  int32_t Width() const { return fWidth; }
  int32_t Height() const { return fHeight; }
  TzBitsPerPixel BitsPerPixel() const { return fBitsPerPixel; }

  // Sets the size and makes sure a buffer of that size exists (contents undefined).
  // EzError for sides outside 0..kMaxTextureSide.
  void SetSize(int32_t aWidth, int32_t aHeight, TzBitsPerPixel aBitsPerPixel);
  // 0 x 0 with no buffer.
  void Reset();

 private:
  std::unique_ptr<uint8_t[]> fData;
  size_t fCapacity = 0;  // bytes allocated for fData
  uint32_t fDataSize = 0;
  int32_t fWidth = 0;
  int32_t fHeight = 0;
  TzBitsPerPixel fBitsPerPixel = bpp24;
};
