/*
 * Decodes BMP, PNG and JPEG bytes into the single RGBA buffer of TzTextureData and reshapes that
 * buffer for texture use. Load picks the decoder by upper-case extension and reads a memory stream
 * in place. Each decoder resets the object, checks the claimed size against kMaxTextureSide and
 * against how many pixels the input could carry, then allocates through SetSize and fills four
 * bytes per pixel. libjpeg leaves by longjmp, so JPEG decoding runs in a C-style frame and gets
 * its buffer through a callback. The mip and canvas steps swap in a new buffer and keep fCapacity
 * equal to fDataSize.
 */
#include "zTexData.h"

#include <png.h>
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "Core/zLog.h"
#include "Core/zStrings.h"
#include "Platform/zpSystem.h"

namespace {

// zlib cannot inflate more than 1032 bytes out of one byte; a PNG claiming more pixel rows
// than its size can carry is damaged, and is refused before anything is allocated for it.
constexpr uint64_t kMaxDeflateRatio = 1032;
// A sequential Huffman-coded JPEG spends at least 2 bits (DC and end-of-block codes) on every
// 8 x 8 block of its first component, a progressive one at least 1 bit in its DC scan.
constexpr uint64_t kMaxJpegPixelsPerByteSequential = 256;
constexpr uint64_t kMaxJpegPixelsPerByteProgressive = 512;
// Slack for headers and tiny pictures.
constexpr uint64_t kRatioSlack = 65536;
// Working memory libjpeg may take for whole-image buffers (progressive pictures).
constexpr long kJpegMaxMemory = 512L * 1024 * 1024;

// Little-endian reads from unaligned bytes, as BMP headers store their fields.
uint16_t U16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32At(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
// Reinterprets the bits, so 0xFFFFFFFF gives -1; BMP uses a negative height for top-down rows.
int32_t I32At(const uint8_t* p) { return static_cast<int32_t>(U32At(p)); }

// ---- JPEG: the library reports errors by longjmp, so the decoding runs in a plain C-style
// frame that holds no C++ object with a destructor; the jump never crosses C++ frames.

struct TzJpegError {
  // This must stay the first member, because JpegErrorExit casts the library's err pointer back to
  // the whole struct.
  jpeg_error_mgr Mgr;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

// Replaces the library's exit handler: it keeps the formatted message and jumps back to the setjmp
// in DecodeJpegFrame.
void JpegErrorExit(j_common_ptr aInfo) {
  auto* err = reinterpret_cast<TzJpegError*>(aInfo->err);
  aInfo->err->format_message(aInfo, err->Message);
  std::longjmp(err->Jump, 1);
}

// Every other message, other warnings included, is dropped.
void JpegEmitMessage(j_common_ptr aInfo, int aLevel) {
  // The library fills a truncated picture with grey; for us it is damaged.
  if (aLevel < 0 && aInfo->err->msg_code == JWRN_JPEG_EOF) JpegErrorExit(aInfo);
}

// Allocates the RGBA rows once the size is known; nullptr refuses (aMessage set).
using TzJpegAlloc = uint8_t* (*)(void* aContext, uint32_t aWidth, uint32_t aHeight, char* aMessage);

// Returns 1 with aAlloc's buffer filled, or 0 with aMessage holding the reason; aMessage must hold
// JMSG_LENGTH_MAX bytes.
int DecodeJpegFrame(const uint8_t* aBytes, size_t aSize, TzJpegAlloc aAlloc, void* aContext, char* aMessage) {
  jpeg_decompress_struct info;
  TzJpegError err;
  std::memset(&info, 0, sizeof info);
  info.err = jpeg_std_error(&err.Mgr);
  err.Mgr.error_exit = JpegErrorExit;
  err.Mgr.emit_message = JpegEmitMessage;
  err.Message[0] = 0;
  // setjmp returns nonzero when JpegErrorExit jumps back here; the struct is destroyed before
  // reporting.
  if (setjmp(err.Jump)) {
    jpeg_destroy_decompress(&info);
    std::memcpy(aMessage, err.Message, JMSG_LENGTH_MAX);
    return 0;
  }
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = kJpegMaxMemory;
  jpeg_mem_src(&info, aBytes, static_cast<unsigned long>(aSize));
  jpeg_read_header(&info, TRUE);
  const uint64_t pixels = static_cast<uint64_t>(info.image_width) * info.image_height;
  const uint64_t perByte = info.progressive_mode ? kMaxJpegPixelsPerByteProgressive : kMaxJpegPixelsPerByteSequential;
  // The bit minimum holds only for Huffman coding, so arithmetic-coded files are exempt. Example:
  // a 1000-byte sequential file may claim up to 256 * 1000 + 65536 = 321536 pixels, so 640 x 480 =
  // 307200 passes.
  if (!info.arith_code && pixels > perByte * aSize + kRatioSlack) {
    std::strcpy(aMessage, "picture size does not match its data");
    jpeg_destroy_decompress(&info);
    return 0;
  }
  if (info.image_width > static_cast<JDIMENSION>(kMaxTextureSide) ||
      info.image_height > static_cast<JDIMENSION>(kMaxTextureSide)) {
    std::strcpy(aMessage, "picture is too large");
    jpeg_destroy_decompress(&info);
    return 0;
  }
  // JCS_EXT_RGBA (libjpeg-turbo) writes four bytes per pixel with alpha 255, matching the buffer
  // layout.
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  // This is called after jpeg_start_decompress, so output_width and output_height are final.
  uint8_t* rows = aAlloc(aContext, info.output_width, info.output_height, aMessage);
  if (!rows) {
    jpeg_destroy_decompress(&info);
    return 0;
  }
  const size_t stride = static_cast<size_t>(info.output_width) * 4;
  // Each row is written at its own offset, so rows come out top to bottom.
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = rows + stride * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return 1;
}

// Being noexcept, it turns SetSize failures into a message and nullptr, so no C++ exception
// unwinds through libjpeg's frame.
uint8_t* JpegAlloc(void* aContext, uint32_t aWidth, uint32_t aHeight, char* aMessage) noexcept {
  try {
    auto* data = static_cast<TzTextureData*>(aContext);
    // JPEG carries no alpha here, so the picture is marked bpp24.
    data->SetSize(static_cast<int32_t>(aWidth), static_cast<int32_t>(aHeight), bpp24);
    return data->Data();
  } catch (const std::exception& e) {
    std::snprintf(aMessage, JMSG_LENGTH_MAX, "%s", e.what());
    return nullptr;
  }
}

}  // namespace

void TzTextureData::Clear() {
  fData.reset();
  fCapacity = 0;
}

void TzTextureData::Reset() {
  Clear();
  fWidth = fHeight = 0;
  fDataSize = 0;
  fBitsPerPixel = bpp24;
}

// The buffer is reused when it is large enough. Example: 300 x 200 needs 240000 bytes, so a
// 250000-byte buffer is kept while a 200000-byte one is replaced.
void TzTextureData::SetSize(int32_t aWidth, int32_t aHeight, TzBitsPerPixel aBitsPerPixel) {
  if (aWidth < 0 || aHeight < 0 || aWidth > kMaxTextureSide || aHeight > kMaxTextureSide)
    throw EzError("Picture size " + std::to_string(aWidth) + " x " + std::to_string(aHeight) + " is not supported");
  const uint64_t size = static_cast<uint64_t>(aWidth) * static_cast<uint64_t>(aHeight) * 4;
  if (size > UINT32_MAX) throw EzError("Picture is too large");
  // A freed buffer is allocated again even when the size fields still say it is big enough.
  if (!fData || fCapacity < size) {
    fData.reset();
    fCapacity = 0;
    // A picture with a zero side keeps no buffer, so Data() returns null.
    if (size > 0) {
      fData.reset(new uint8_t[size]);
      fCapacity = size;
    }
  }
  fWidth = aWidth;
  fHeight = aHeight;
  fBitsPerPixel = aBitsPerPixel;
  // fDataSize counts the bytes in use, which can be fewer than fCapacity.
  fDataSize = static_cast<uint32_t>(size);
}

bool TzTextureData::Load(TzStream& aStream, const TzString& aFileExt) {
  // The comparison is exact and case-sensitive, so callers pass the result of UpperFileExt.
  const bool bmp = aFileExt == u".BMP", png = aFileExt == u".PNG", jpg = aFileExt == u".JPG";
  if (!bmp && !png && !jpg) {
    Reset();
    zpShowMessageBox(u"Unknown file format!\r" + aFileExt);
    return false;
  }
  const uint8_t* bytes;
  size_t size;
  std::vector<uint8_t> copy;
  auto* memory = dynamic_cast<TzMemoryStream*>(&aStream);
  // A memory stream is decoded in place from its position; any other stream is read fully into
  // copy, which outlives the decode.
  if (memory && memory->Position() <= memory->Size()) {
    bytes = memory->Memory() + memory->Position();
    size = static_cast<size_t>(memory->Size() - memory->Position());
  } else {
    copy.resize(static_cast<size_t>(aStream.Remaining()));
    aStream.ReadBuffer(copy.data(), copy.size());
    bytes = copy.data();
    size = copy.size();
  }
  try {
    // Only Load_BMP can return false, for unsupported formats; PNG and JPEG failures throw.
    if (bmp) return Load_BMP(bytes, size);
    if (png)
      Load_PNG(bytes, size);
    else
      Load_JPG(bytes, size);
  } catch (...) {
    Reset();
    throw;
  }
  // Success is judged by whether a buffer exists.
  return fData != nullptr;
}

// The pixels are copied as they are, so they must already be RGBA and exactly Width * Height * 4
// bytes long.
bool TzTextureData::LoadGraphic(const TzGraphic& aGraphic) {
  Reset();
  if (aGraphic.Width <= 0 || aGraphic.Height <= 0 || aGraphic.Width > kMaxTextureSide ||
      aGraphic.Height > kMaxTextureSide ||
      aGraphic.Pixels.size() != static_cast<size_t>(aGraphic.Width) * static_cast<size_t>(aGraphic.Height) * 4)
    return false;
  SetSize(aGraphic.Width, aGraphic.Height, aGraphic.HasAlpha ? bpp32 : bpp24);
  std::memcpy(fData.get(), aGraphic.Pixels.data(), fDataSize);
  return true;
}

bool TzTextureData::Load_BMP(const uint8_t* aBytes, size_t aSize) {
  Reset();
  // The input must hold the 14-byte file header and at least a 40-byte info header.
  if (aSize < 14 + 40 || aBytes[0] != 'B' || aBytes[1] != 'M') throw EzError("Not a bitmap file");
  // offBits is where the pixel rows start; infoSize must fit within the bytes after the file
  // header.
  const uint32_t offBits = U32At(aBytes + 10);
  const uint32_t infoSize = U32At(aBytes + 14);
  if (infoSize < 40 || infoSize > aSize - 14) {
    LogAdd(u"Bitmap header of " + UIntToStr(infoSize) + u" bytes is not supported");
    return false;
  }
  const int32_t width = I32At(aBytes + 18);
  const int32_t rawHeight = I32At(aBytes + 22);
  const uint16_t bitCount = U16At(aBytes + 28);
  const uint32_t compression = U32At(aBytes + 30);
  // Palettes and RLE fail this test; they are logged and refused without throwing.
  bool supported = (bitCount == 24 && compression == 0) || (bitCount == 32 && compression == 0);
  if (bitCount == 32 && compression == 3) {
    // Bit fields are fine when they are the usual byte order.
    if (aSize < 14 + 40 + 12) throw EzError("Bitmap header is truncated");
    // The three masks follow the 40-byte info header and are read only after their 12 bytes are
    // known to exist.
    const uint8_t* masks = aBytes + 14 + 40;
    supported = U32At(masks) == 0x00FF0000 && U32At(masks + 4) == 0x0000FF00 && U32At(masks + 8) == 0x000000FF;
  }
  if (!supported) {
    LogAdd(u"Bitmap with " + UIntToStr(bitCount) + u" bits per pixel and compression " + UIntToStr(compression) +
           u" is not supported");
    return false;
  }
  // INT32_MIN is refused because std::abs of it overflows.
  if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN || width > kMaxTextureSide ||
      std::abs(rawHeight) > kMaxTextureSide)
    throw EzError("Bitmap size " + std::to_string(width) + " x " + std::to_string(rawHeight) + " is not supported");
  const int32_t height = std::abs(rawHeight);
  const bool topDown = rawHeight < 0;
  const size_t bytesPerPixel = bitCount / 8;
  // Rows are padded to 4 bytes. Example: width 5 at 24 bits is 15 bytes, padded to 16.
  const uint64_t rowSize = (static_cast<uint64_t>(width) * bytesPerPixel + 3) & ~uint64_t(3);
  // This is checked before SetSize, so a truncated file allocates nothing.
  if (static_cast<uint64_t>(offBits) + rowSize * static_cast<uint64_t>(height) > aSize)
    throw EzError("Bitmap data is truncated");
  SetSize(width, height, bitCount == 32 ? bpp32 : bpp24);
  uint8_t* out = fData.get();
  for (int32_t y = 0; y < height; ++y) {
    // Bottom-up files store the last row first, so unless topDown is set, row y is read from
    // height - 1 - y.
    const uint8_t* src = aBytes + offBits + rowSize * static_cast<uint64_t>(topDown ? y : height - 1 - y);
    if (bytesPerPixel == 3) {
      for (int32_t x = 0; x < width; ++x, src += 3, out += 4) {
        // BMP stores B, G, R; the bytes are swapped to R, G, B, and 24-bit pixels get opaque
        // alpha.
        out[0] = src[2];
        out[1] = src[1];
        out[2] = src[0];
        out[3] = 255;
      }
    } else {
      for (int32_t x = 0; x < width; ++x, src += 4, out += 4) {
        out[0] = src[2];
        out[1] = src[1];
        out[2] = src[0];
        // A 32-bit pixel keeps its fourth byte as alpha.
        out[3] = src[3];
      }
    }
  }
  return true;
}

void TzTextureData::Load_PNG(const uint8_t* aBytes, size_t aSize) {
  Reset();
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  // The simplified interface keeps libpng's error jumps inside the library.
  if (!png_image_begin_read_from_memory(&image, aBytes, aSize))
    throw EzError(std::string("PNG picture cannot be read: ") + image.message);
  const uint32_t w = image.width, h = image.height;
  const bool hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  // Smallest possible row data: one bit per pixel and a filter byte per row.
  const uint64_t minRaw = static_cast<uint64_t>(h) * (1 + (static_cast<uint64_t>(w) + 7) / 8);
  if (w > static_cast<uint32_t>(kMaxTextureSide) || h > static_cast<uint32_t>(kMaxTextureSide) ||
      minRaw > kMaxDeflateRatio * aSize + kRatioSlack) {
    png_image_free(&image);
    throw EzError("PNG picture size " + std::to_string(w) + " x " + std::to_string(h) + " is not supported");
  }
  // After begin_read succeeds, the image must be freed on every path, so a SetSize failure is
  // caught here.
  try {
    SetSize(static_cast<int32_t>(w), static_cast<int32_t>(h), hasAlpha ? bpp32 : bpp24);
  } catch (...) {
    png_image_free(&image);
    throw;
  }
  // Requesting RGBA makes libpng expand grey, palette and RGB images to four bytes; hasAlpha was
  // read from the stored format before this.
  image.format = PNG_FORMAT_RGBA;
  // The positive stride of w * 4 bytes gives top-down rows with no padding.
  if (!png_image_finish_read(&image, nullptr, fData.get(), static_cast<png_int_32>(w * 4), nullptr)) {
    const std::string why = image.message;
    png_image_free(&image);
    Reset();
    throw EzError("PNG picture cannot be decoded: " + why);
  }
  png_image_free(&image);
}

void TzTextureData::Load_JPG(const uint8_t* aBytes, size_t aSize) {
  Reset();
  char message[JMSG_LENGTH_MAX] = {};
  // JpegAlloc receives this object, so the buffer is set up through SetSize.
  if (!DecodeJpegFrame(aBytes, aSize, JpegAlloc, this, message)) {
    Reset();
    throw EzError(std::string("JPEG picture cannot be decoded: ") + message);
  }
}

// Example: 5 x 3 becomes 2 x 1, and each output byte is the sum of the matching bytes of pixels
// (0,0), (1,0), (0,1) and (1,1) shifted right by 2.
void TzTextureData::ResizeToMipLevel() {
  if (!fData || fWidth <= 0 || fHeight <= 0) return;
  const int32_t nw = fWidth == 1 ? 1 : fWidth / 2;
  const int32_t nh = fHeight == 1 ? 1 : fHeight / 2;
  std::unique_ptr<uint8_t[]> out(new uint8_t[static_cast<size_t>(nw) * nh * 4]);
  const size_t stride = static_cast<size_t>(fWidth) * 4;
  uint8_t* dst = out.get();
  for (int32_t y = 0; y < nh; ++y) {
    const uint8_t* row0 = fData.get() + stride * static_cast<size_t>(2 * y);
    // For a side of 1, the same row or column is used twice, so the one pixel averages with
    // itself.
    const uint8_t* row1 = fHeight == 1 ? row0 : row0 + stride;
    for (int32_t x = 0; x < nw; ++x) {
      const size_t c0 = static_cast<size_t>(2 * x) * 4;
      const size_t c1 = fWidth == 1 ? c0 : c0 + 4;
      for (int k = 0; k < 4; ++k)
        *dst++ = static_cast<uint8_t>((row0[c0 + k] + row0[c1 + k] + row1[c0 + k] + row1[c1 + k]) >> 2);
    }
  }
  fData = std::move(out);
  fWidth = nw;
  fHeight = nh;
  fDataSize = static_cast<uint32_t>(nw) * static_cast<uint32_t>(nh) * 4;
  fCapacity = fDataSize;
}

// Smaller requested sides are raised to the current ones; with no buffer or no growth, nothing
// changes.
void TzTextureData::SetCanvasSize(int32_t aWidth, int32_t aHeight) {
  aWidth = std::max(aWidth, fWidth);
  aHeight = std::max(aHeight, fHeight);
  if (!fData || (aWidth == fWidth && aHeight == fHeight)) return;
  if (aWidth > kMaxTextureSide || aHeight > kMaxTextureSide) throw EzError("Picture is too large");
  const size_t newStride = static_cast<size_t>(aWidth) * 4;
  const size_t oldStride = static_cast<size_t>(fWidth) * 4;
  // The () zero-fills the new buffer, which produces the zero margins.
  std::unique_ptr<uint8_t[]> out(new uint8_t[newStride * static_cast<size_t>(aHeight)]());
  for (int32_t y = 0; y < fHeight; ++y)
    std::memcpy(out.get() + newStride * static_cast<size_t>(y), fData.get() + oldStride * static_cast<size_t>(y), oldStride);
  fData = std::move(out);
  fWidth = aWidth;
  fHeight = aHeight;
  fDataSize = static_cast<uint32_t>(newStride * static_cast<size_t>(aHeight));
  fCapacity = fDataSize;
}

void TzTextureData::MakePow2Size() {
  // Returns the smallest power of two at or above v: 300 gives 512, and 0 gives 1.
  auto pow2 = [](int32_t v) {
    int32_t p = 1;
    while (p < v) p <<= 1;
    return p;
  };
  SetCanvasSize(pow2(fWidth), pow2(fHeight));
}

void TzTextureData::MakeAlignedSize(int32_t aAlignStep) {
  if (aAlignStep <= 0) return;
  // Rounds up to the step: with a step of 4, 13 becomes 16 and 12 stays 12.
  auto align = [aAlignStep](int32_t v) { return (v + aAlignStep - 1) / aAlignStep * aAlignStep; };
  SetCanvasSize(align(fWidth), align(fHeight));
}

// ".PNG" of "UI:Skin\button.png"; empty when the last path part has no dot.
TzString UpperFileExt(const TzString& aFileName) {
  // Backslash, slash and colon all count as separators; the result keeps its dot and is
  // upper-cased.
  const size_t sep = aFileName.find_last_of(u"\\/:");
  const size_t dot = aFileName.rfind(u'.');
  if (dot == TzString::npos || (sep != TzString::npos && dot < sep)) return TzString();
  return UpperCase(aFileName.substr(dot));
}
