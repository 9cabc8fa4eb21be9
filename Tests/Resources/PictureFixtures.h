// Small pictures encoded at test time with the reference encoders.
#pragma once

#include <jpeglib.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace restest {

// RGBA or RGB rows top to bottom.
inline std::vector<uint8_t> EncodePng(int aWidth, int aHeight, bool aAlpha, const std::vector<uint8_t>& aPixels) {
  png_image image;
  // The simplified libpng API expects a zeroed png_image, including its opaque field.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(aWidth);
  image.height = static_cast<png_uint_32>(aHeight);
  image.format = aAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // With a null buffer this first call only reports the size the encoded PNG needs.
  png_image_write_to_memory(&image, nullptr, &size, 0, aPixels.data(), 0, nullptr);
  std::vector<uint8_t> out(size);
  // This second call encodes and sets size to the number of bytes actually written, which the
  // resize then keeps.
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, aPixels.data(), 0, nullptr)) out.clear();
  out.resize(size);
  return out;
}

// Rows top to bottom, RGB (one byte per pixel for JCS_GRAYSCALE, four for JCS_CMYK).
inline std::vector<uint8_t> EncodeJpeg(int aWidth, int aHeight, const std::vector<uint8_t>& aRgb, int aQuality = 100,
                                       bool aProgressive = false, J_COLOR_SPACE aSpace = JCS_RGB) {
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the output buffer and sets mem and size. The buffer is released with free
  // after the bytes are copied out.
  jpeg_mem_dest(&info, &mem, &size);
  info.image_width = static_cast<JDIMENSION>(aWidth);
  info.image_height = static_cast<JDIMENSION>(aHeight);
  // Bytes per input pixel: 1 for grayscale, 4 for CMYK, otherwise 3.
  info.input_components = aSpace == JCS_GRAYSCALE ? 1 : aSpace == JCS_CMYK ? 4 : 3;
  info.in_color_space = aSpace;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, aQuality, TRUE);
  if (aProgressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // The row offset is the scanline times width times components. The const_cast is there because
    // libjpeg takes non-const row pointers.
    JSAMPROW row = const_cast<uint8_t*>(aRgb.data()) +
                   static_cast<size_t>(info.next_scanline) * aWidth * static_cast<size_t>(info.input_components);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  std::vector<uint8_t> out(mem, mem + size);
  jpeg_destroy_compress(&info);
  std::free(mem);
  return out;
}

// A BMP with BITMAPINFOHEADER; aPixels are RGBA rows top to bottom, written as 24 or 32 bits.
inline std::vector<uint8_t> EncodeBmp(int aWidth, int aHeight, int aBits, const std::vector<uint8_t>& aPixels,
                                      bool aTopDown = false, uint32_t aCompression = 0) {
  const int bpp = aBits / 8;
  // BMP rows are padded to a multiple of 4 bytes. A 3-pixel row at 24 bits is 9 bytes and is
  // stored as 12.
  const int rowSize = (aWidth * bpp + 3) & ~3;
  const bool masks = aCompression == 3;
  // The 14-byte file header plus the 40-byte BITMAPINFOHEADER, then 12 bytes of R, G and B masks
  // when compression is 3 (bitfields).
  const uint32_t off = 14 + 40 + (masks ? 12 : 0);
  std::vector<uint8_t> out(off + static_cast<size_t>(rowSize) * aHeight, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, static_cast<uint32_t>(out.size()));
  put32(10, off);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(aWidth));
  // A negative height marks the rows as stored top-down.
  put32(22, static_cast<uint32_t>(aTopDown ? -aHeight : aHeight));
  out[26] = 1;
  out[28] = static_cast<uint8_t>(aBits);
  put32(30, aCompression);
  if (masks) {
    put32(54, 0x00FF0000);
    put32(58, 0x0000FF00);
    put32(62, 0x000000FF);
  }
  for (int y = 0; y < aHeight; ++y) {
    // By default the last picture row is written first, as bottom-up BMPs store it.
    const int fileRow = aTopDown ? y : aHeight - 1 - y;
    for (int x = 0; x < aWidth; ++x) {
      // Input is always 4 bytes per pixel, even when 24-bit output drops the alpha.
      const uint8_t* p = &aPixels[(static_cast<size_t>(y) * aWidth + x) * 4];
      uint8_t* d = &out[off + static_cast<size_t>(fileRow) * rowSize + static_cast<size_t>(x) * bpp];
      // The file stores pixels as B, G, R and then alpha.
      d[0] = p[2];
      d[1] = p[1];
      d[2] = p[0];
      if (bpp == 4) d[3] = p[3];
    }
  }
  return out;
}

}  // namespace restest
