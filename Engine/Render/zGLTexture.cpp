/*
 * Creates, fills and caches one 2D OpenGL texture. Upload reads the flags after the '#' in the
 * file name and combines them with the render settings to pick kind, filter and size reduction. It
 * then reshapes the pixel data (shrinks it, pads it to a power of two, aligns it), chooses a
 * compressed or plain internal format and sends every mip level. SaveToCache writes the descriptor
 * fields and then each level as the driver holds it. LoadFromCache reads the same layout back and
 * checks every field, and Reset clears the sizes when a record is rejected. Activate binds the
 * handle and leaves it bound; the constructor, InternalFormat, Upload and both cache methods bind
 * through TzBindGuard.
 */
#include "zGLTexture.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <vector>

#include "Core/zLog.h"
#include "Core/zStreams.h"
#include "Resources/zTexData.h"

namespace {

constexpr uint32_t kMaxMipLevels = 14;  // index of the last level of a 16384 side

// Keeps the renderer's binding of the active unit across our own bind.
class TzBindGuard {
 public:
  // Remembers the 2D binding of the active unit and restores it on destruction, including early
  // returns and the exception path in LoadFromCache.
  explicit TzBindGuard(GLuint aHandle) {
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &fOld);
    glBindTexture(GL_TEXTURE_2D, aHandle);
  }
  ~TzBindGuard() { glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(fOld)); }

 private:
  GLint fOld = 0;
};

// LoadFromCache accepts a compressed level only in one of these formats, which include every
// compressed format Upload can request.
bool IsCompressedFormat(int32_t aFormat) {
  switch (aFormat) {
    case GL_COMPRESSED_RGB_S3TC_DXT1_EXT:
    case GL_COMPRESSED_RGBA_S3TC_DXT1_EXT:
    case GL_COMPRESSED_RGBA_S3TC_DXT3_EXT:
    case GL_COMPRESSED_RGBA_S3TC_DXT5_EXT:
    case GL_COMPRESSED_RED_RGTC1:
    case GL_COMPRESSED_RG_RGTC2: return true;
    default: return false;
  }
}

// Uncompressed levels are accepted in either the sized or the unsized RGBA enum.
bool IsPlainFormat(int32_t aFormat) { return aFormat == GL_RGBA8 || aFormat == GL_RGBA; }

// Largest block size a compressed level of that size can take (16 bytes per 4 x 4 block).
uint64_t MaxCompressedSize(int32_t aWidth, int32_t aHeight) {
  // Partial blocks round up: 10 x 6 pixels is 3 x 2 blocks, or 96 bytes at most.
  return static_cast<uint64_t>((aWidth + 3) / 4) * static_cast<uint64_t>((aHeight + 3) / 4) * 16;
}

}  // namespace

// Only the text after the last '#' counts. For example, "rock#8P" gives tkRGB_A8 with tfPoint. The
// kind letters are tried in the order 0, 1, 4, 8, N, so "#80" gives tkRGB_A0. Matching is exact,
// so 'p' is not 'P'. Without '#', or without P or L, the filter keeps its default.
TzTextureFlags ParseTextureFlags(const TzString& aTextureName) {
  TzTextureFlags f;
  const size_t p = aTextureName.rfind(u'#');
  if (p == TzString::npos) return f;
  const std::u16string_view flags = std::u16string_view(aTextureName).substr(p + 1);
  auto has = [&](char16_t c) { return flags.find(c) != std::u16string_view::npos; };
  f.HasKind = true;
  if (has(u'0'))
    f.Kind = tkRGB_A0;
  else if (has(u'1'))
    f.Kind = tkRGB_A1;
  else if (has(u'4'))
    f.Kind = tkRGB_A4;
  else if (has(u'8'))
    f.Kind = tkRGB_A8;
  else if (has(u'N'))
    f.Kind = tkNormalMap;
  else
    f.HasKind = false;
  if (has(u'P'))
    f.Filter = tfPoint;
  else if (has(u'L'))
    f.Filter = tfLinear;
  f.NoCompression = has(u'C');
  f.KeepSize = has(u'S');
  return f;
}

// The setting caps the wanted filter. A point setting forces tfPoint, and a linear setting turns a
// wanted tfMipmap into tfLinear. Any other combination keeps what the name asked for.
TzTextureFilter LimitTextureFilter(TzTextureFilter aWanted, TzTextureFilter aSetting) {
  if (aSetting == tfPoint) return tfPoint;
  if (aSetting == tfLinear && aWanted == tfMipmap) return tfLinear;
  return aWanted;
}

float TextureSizeScale(TzTextureSizePercent aSize) {
  switch (aSize) {
    case ts50: return 0.5f;
    case ts25: return 0.25f;
    default: return 1.0f;
  }
}

// Returns the index of the last mip level, the floor of log2 of the longer side: 300 x 100 halves
// 8 times to reach 1, giving 8. A 1 x 1 or non-positive size gives 0.
uint32_t MipLevelsOf(int32_t aWidth, int32_t aHeight) {
  uint32_t m = static_cast<uint32_t>(std::max({aWidth, aHeight, 1}));
  uint32_t level = 0;
  while (m > 1) {
    m >>= 1;
    ++level;
  }
  return level;
}

// Clamp-to-edge on both axes keeps filtering at an edge from sampling the opposite edge.
TzGLTexture::TzGLTexture(TzRender* aRender, const TzString& aFileName) : TzTexture(aRender, aFileName) {
  glGenTextures(1, &fHandle);
  // Binding stays as the renderer set it; parameters are object state.
  TzBindGuard bind(fHandle);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

TzGLTexture::~TzGLTexture() {
  // Leave the registry and the units first (base part), then the object.
  Detach();
  glDeleteTextures(1, &fHandle);
}

// Enables fixed-pipeline texturing on the active unit. DeActivate only disables it and leaves the
// binding in place.
void TzGLTexture::Activate() {
  glBindTexture(GL_TEXTURE_2D, fHandle);
  glEnable(GL_TEXTURE_2D);
}

void TzGLTexture::DeActivate() { glDisable(GL_TEXTURE_2D); }

// Returns 0 while no real size is set, for example after Reset.
int32_t TzGLTexture::InternalFormat() const {
  if (fRealWidth <= 0) return 0;
  TzBindGuard bind(fHandle);
  GLint format = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
  return format;
}

// Needs the texture bound, with fFilter and fMipLevels already set. MAX_LEVEL tells the driver
// which levels make the texture complete: levels 0..fMipLevels for mipmapping, and only level 0
// otherwise.
void TzGLTexture::SetFiltering() {
  switch (fFilter) {
    case tfPoint:
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      break;
    case tfLinear:
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      break;
    default:
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      break;
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(fFilter == tfMipmap ? fMipLevels : 0));
}

void TzGLTexture::Upload(TzTextureData& aData) {
  // Missing or empty data leaves the texture as it was.
  if (!aData.Data() || aData.Width() <= 0 || aData.Height() <= 0) return;
  // Collected draws that sample this texture see the old picture.
  fRender->Flush();
  const TzRenderSettings& settings = fRender->mSettings;
  const TzTextureFlags flags = ParseTextureFlags(fFileName);
  // Without a kind flag, 32-bit data counts as having alpha and anything else as opaque.
  fKind = flags.HasKind ? flags.Kind : (aData.BitsPerPixel() == bpp32 ? tkRGB_A8 : tkRGB_A0);
  fFilter = LimitTextureFilter(flags.Filter, settings.TextureFilter);
  // fWidth and fHeight are set before any shrinking or padding, so they keep the source size,
  // while fRealWidth and fRealHeight below get the size actually uploaded.
  fTexSize = flags.KeepSize ? ts100 : settings.TextureSize;
  fWidth = aData.Width();
  fHeight = aData.Height();

  // ts50 halves the data once; for ts25 both lines run, halving it twice.
  if (fTexSize == ts50 || fTexSize == ts25) aData.ResizeToMipLevel();
  if (fTexSize == ts25) aData.ResizeToMipLevel();
  if (!epoxy_has_gl_extension("GL_ARB_texture_non_power_of_two") || fFilter == tfMipmap) aData.MakePow2Size();

  GLint format = GL_RGBA8;
  fCompression = false;
  const bool mayCompress = !flags.NoCompression && settings.AllowTextureCompression;
  switch (fKind) {
    case tkRGB_A0:
    case tkRGB_A1:
    case tkRGB_A4:
    case tkRGB_A8:
      // Opaque data uses DXT1 when that extension exists and DXT5 otherwise. A8 uses DXT5, and A1
      // and A4 use DXT3. The driver compresses from the RGBA data sent below.
      if (mayCompress && epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc")) {
        fCompression = true;
        if (fKind == tkRGB_A0)
          format = epoxy_has_gl_extension("GL_EXT_texture_compression_dxt1") ? GL_COMPRESSED_RGB_S3TC_DXT1_EXT
                                                                             : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
        else if (fKind == tkRGB_A8)
          format = GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
        else
          format = GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
      }
      break;
    case tkNormalMap:
      if (mayCompress && (epoxy_has_gl_extension("GL_ARB_texture_compression_rgtc") ||
                          epoxy_has_gl_extension("GL_EXT_texture_compression_rgtc"))) {
        fCompression = true;
        format = GL_COMPRESSED_RG_RGTC2;
      }
      break;
    // Returns before the real size is set or any level is sent.
    default: LogAdd(u"Unsupported texture format!"); return;
  }
  // On that vendor, compressed data has its sides aligned to multiples of 4.
  if (fCompression && fRender->GPUVendor() == gvATI) aData.MakeAlignedSize(4);

  fRealWidth = aData.Width();
  fRealHeight = aData.Height();
  const float scale = TextureSizeScale(fTexSize);
  // This maps source pixels to texture coordinates: a 256-pixel side at ts50 is shrunk to 128, and
  // 0.5 / 128 = 1/256, so source x = 256 maps to 1.
  fToTexCoordsX = scale / static_cast<float>(fRealWidth);
  fToTexCoordsY = scale / static_cast<float>(fRealHeight);
  fMipLevels = fFilter == tfMipmap ? MipLevelsOf(fRealWidth, fRealHeight) : 0;

  TzBindGuard bind(fHandle);
  SetFiltering();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Each level after 0 halves the data in place before it is sent, and every level uses the same
  // internal format.
  for (uint32_t level = 0; level <= fMipLevels; ++level) {
    if (level > 0) aData.ResizeToMipLevel();
    glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), format, aData.Width(), aData.Height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, aData.Data());
  }
}

// The handle, kind and filter are kept; only sizes, scales, mip count and the compression flag are
// cleared.
void TzGLTexture::Reset() {
  fWidth = fHeight = fRealWidth = fRealHeight = 0;
  fToTexCoordsX = fToTexCoordsY = 0;
  fMipLevels = 0;
  fCompression = false;
}

// Layout: four sizes, then texSize, kind, filter, the compression flag and the mip count. After
// that, each level is written as width, height, format, a compressed byte, a byte count and the
// bytes.
void TzGLTexture::SaveToCache(TzMemoryStream& aStream) {
  aStream.Clear();
  aStream.WriteI32(fWidth);
  aStream.WriteI32(fHeight);
  aStream.WriteI32(fRealWidth);
  aStream.WriteI32(fRealHeight);
  aStream.WriteU8(fTexSize);
  aStream.WriteU8(fKind);
  aStream.WriteU8(fFilter);
  aStream.WriteU8(fCompression ? 1 : 0);
  aStream.WriteU32(fMipLevels);
  TzBindGuard bind(fHandle);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<uint8_t> buffer;
  for (uint32_t level = 0; level <= fMipLevels; ++level) {
    GLint w = 0, h = 0, format = 0, compressed = 0, size = 0;
    const GLint l = static_cast<GLint>(level);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, l, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, l, GL_TEXTURE_HEIGHT, &h);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, l, GL_TEXTURE_INTERNAL_FORMAT, &format);
    // What the driver actually holds decides, not only what was asked for.
    if (fCompression) glGetTexLevelParameteriv(GL_TEXTURE_2D, l, GL_TEXTURE_COMPRESSED, &compressed);
    if (compressed)
      glGetTexLevelParameteriv(GL_TEXTURE_2D, l, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &size);
    else
      size = w * h * 4;
    buffer.assign(static_cast<size_t>(std::max(size, 0)), 0);
    if (compressed)
      glGetCompressedTexImage(GL_TEXTURE_2D, l, buffer.data());
    else
      glGetTexImage(GL_TEXTURE_2D, l, GL_RGBA, GL_UNSIGNED_BYTE, buffer.data());
    aStream.WriteI32(w);
    aStream.WriteI32(h);
    aStream.WriteI32(format);
    aStream.WriteU8(compressed ? 1 : 0);
    aStream.WriteU32(static_cast<uint32_t>(buffer.size()));
    aStream.WriteBuffer(buffer.data(), buffer.size());
  }
  // The stream is rewound so the caller can read or store it from the start.
  aStream.SetPosition(0);
}

bool TzGLTexture::LoadFromCache(TzStream& aStream) {
  fRender->Flush();
  // Every field is checked before use: a damaged record is a miss, never a huge allocation.
  try {
    const int32_t width = aStream.ReadI32(), height = aStream.ReadI32();
    const int32_t realWidth = aStream.ReadI32(), realHeight = aStream.ReadI32();
    const uint8_t texSize = aStream.ReadU8(), kind = aStream.ReadU8(), filter = aStream.ReadU8();
    const uint8_t compression = aStream.ReadU8();
    const uint32_t mipLevels = aStream.ReadU32();
    // The header is checked before any field is assigned, so this early return leaves the texture
    // untouched.
    auto side = [](int32_t v) { return v > 0 && v <= kMaxTextureSide; };
    if (!side(width) || !side(height) || !side(realWidth) || !side(realHeight) || texSize > ts25 ||
        kind > tkNormalMap || filter > tfMipmap || compression > 1 || mipLevels > kMaxMipLevels)
      return false;
    fWidth = width;
    fHeight = height;
    fRealWidth = realWidth;
    fRealHeight = realHeight;
    fTexSize = static_cast<TzTextureSizePercent>(texSize);
    fKind = static_cast<TzTextureKind>(kind);
    fFilter = static_cast<TzTextureFilter>(filter);
    fCompression = compression != 0;
    const float scale = TextureSizeScale(fTexSize);
    fToTexCoordsX = scale / static_cast<float>(fRealWidth);
    fToTexCoordsY = scale / static_cast<float>(fRealHeight);
    // Recorded levels beyond 0 are honoured only for a mipmap filter. The loop below still reads
    // all of them, so the stream is fully consumed.
    fMipLevels = fFilter == tfMipmap ? mipLevels : 0;

    TzBindGuard bind(fHandle);
    SetFiltering();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<uint8_t> buffer;
    for (uint32_t level = 0; level <= mipLevels; ++level) {
      const int32_t w = aStream.ReadI32(), h = aStream.ReadI32(), format = aStream.ReadI32();
      const uint8_t levelCompressed = aStream.ReadU8();
      const uint32_t size = aStream.ReadU32();
      // The size is checked against the bytes left before the buffer is resized. From here on some
      // fields are already assigned, so a failure resets them.
      if (!side(w) || !side(h) || w > realWidth || h > realHeight || levelCompressed > 1 || size > aStream.Remaining())
        return Reset(), false;
      if (levelCompressed ? (!IsCompressedFormat(format) || size == 0 || size > MaxCompressedSize(w, h))
                          : (!IsPlainFormat(format) || size != static_cast<uint64_t>(w) * h * 4))
        return Reset(), false;
      // The compressed flag of each level, which is what the driver held when the record was
      // saved, overrides the header's flag.
      fCompression = levelCompressed != 0;
      buffer.resize(size);
      aStream.ReadBuffer(buffer.data(), size);
      // Levels past fMipLevels are read but not uploaded.
      if (level > fMipLevels) continue;
      if (fCompression)
        glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLenum>(format), w, h, 0,
                               static_cast<GLsizei>(size), buffer.data());
      else
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), format, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     buffer.data());
    }
    return true;
  } catch (const EzError&) {
    Reset();
    return false;
  }
}
