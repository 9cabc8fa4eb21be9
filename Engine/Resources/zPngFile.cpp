/*
 * Writes a picture held in memory to a PNG file through libpng's simplified API. Each row is first
 * copied into a top-down buffer with 3 or 4 bytes a pixel, which is the layout libpng expects.
 * libpng then encodes the buffer into memory in two calls, and the bytes go to the file in one
 * atomic write.
 */
#include "zPngFile.h"

#include <png.h>

#include <exception>
#include <vector>

#include "Platform/zpFiles.h"

bool WritePngFile(const TzString& aFileName, const TzPngPixels& aPixels, bool aKeepAlpha) {
  const int32_t w = aPixels.Width, h = aPixels.Height, in = aPixels.Channels;
  if (!aPixels.Data || w <= 0 || h <= 0 || (in != 3 && in != 4)) return false;
  // RGBA input without aKeepAlpha gives out 3, so the copy takes the first 3 bytes of each 4-byte
  // pixel and drops alpha.
  const int32_t out = aKeepAlpha && in == 4 ? 4 : 3;
  // Turned top-down and, where the alpha goes, packed to RGB in one pass.
  std::vector<uint8_t> rows(static_cast<size_t>(w) * h * out);
  for (int32_t y = 0; y < h; ++y) {
    // With BottomUp, output row 0 reads source row h-1, so the stored picture comes out top-down.
    const uint8_t* from = aPixels.Data + static_cast<size_t>(aPixels.BottomUp ? h - 1 - y : y) * w * in;
    uint8_t* to = rows.data() + static_cast<size_t>(y) * w * out;
    for (int32_t x = 0; x < w; ++x)
      for (int32_t c = 0; c < out; ++c) to[x * out + c] = from[x * in + c];
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = out == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // With a null buffer libpng only sets size to the encoded length, and the second call fills a
  // vector of exactly that size.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rows.data(), 0, nullptr)) return false;
  std::vector<uint8_t> bytes(size);
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rows.data(), 0, nullptr)) return false;
  // An exception from the file write becomes false, so callers only ever see the return value.
  try {
    zpWriteFileAtomic(aFileName, bytes.data(), size);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}
