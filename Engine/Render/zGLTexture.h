// The OpenGL texture: name flags, downscaling, padding, driver compression, mipmaps, and the
// texture cache record.
#pragma once

#include "zRender.h"

// What the flag letters after the last "#" of a texture name ask for.
struct TzTextureFlags {
  bool HasKind = false;  // false: the kind follows the decoded image's alpha channel
  TzTextureKind Kind = tkRGB_A0;
  TzTextureFilter Filter = tfMipmap;  // before the setting's limit
  bool NoCompression = false;         // "C"
  bool KeepSize = false;              // "S"
};
TzTextureFlags ParseTextureFlags(const TzString& aTextureName);
// The filter after the setting's limit: tfPoint forces points, tfLinear turns mipmaps linear.
TzTextureFilter LimitTextureFilter(TzTextureFilter aWanted, TzTextureFilter aSetting);
float TextureSizeScale(TzTextureSizePercent aSize);
// Index of the last mipmap level of a aWidth x aHeight texture (512 x 256 -> 9).
uint32_t MipLevelsOf(int32_t aWidth, int32_t aHeight);

class TzGLTexture : public TzTexture {
 public:
  TzGLTexture(TzRender* aRender, const TzString& aFileName);
  ~TzGLTexture() override;

  void Upload(TzTextureData& aData) override;
  bool LoadFromCache(TzStream& aStream) override;
  void SaveToCache(TzMemoryStream& aStream) override;

  // Binds to the active unit and enables texturing there / disables texturing there.
  void Activate();
  void DeActivate();

  uint32_t Handle() const { return fHandle; }
  uint32_t MipLevels() const { return fMipLevels; }
  // The internal format of level 0 as the driver reports it (0 while empty).
  int32_t InternalFormat() const;

 private:
  void SetFiltering();
  // Back to an empty texture after a record that did not read back.
  void Reset();

  uint32_t fHandle = 0;
  uint32_t fMipLevels = 0;
};
