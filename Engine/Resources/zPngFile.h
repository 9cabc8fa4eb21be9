// Writing pictures to PNG files: screenshots, galleries and reports share one writer.
#pragma once

#include <cstdint>

#include "Core/zTypes.h"

struct TzPngPixels {
  const uint8_t* Data = nullptr;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Channels = 4;     // 3 (RGB) or 4 (RGBA) bytes a pixel, rows without padding
  bool BottomUp = false;    // rows as the card reads them back, the bottom one first
};

// Writes the picture as RGB, or RGBA when aKeepAlpha and the pixels have alpha. The file is
// replaced atomically: a failed write leaves the old one. False on a bad size or a write error.
bool WritePngFile(const TzString& aFileName, const TzPngPixels& aPixels, bool aKeepAlpha = false);
