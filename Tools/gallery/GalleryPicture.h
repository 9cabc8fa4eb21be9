// Pictures the gallery screens generate in memory, one colour per pixel.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Core/zTypes.h"
#include "Resources/zTexData.h"

inline uint8_t GalleryByte(float aValue) {
  return static_cast<uint8_t>(std::lround(std::clamp(aValue, 0.0f, 1.0f) * 255.0f));
}

// An RGBA picture of aWidth x aHeight whose pixels come from aPixel(x, y) as colours 0..1.
template <typename F>
TzGraphic GalleryPicture(int aWidth, int aHeight, F aPixel) {
  TzGraphic g;
  g.Width = aWidth;
  g.Height = aHeight;
  g.HasAlpha = true;
  g.Pixels.resize(static_cast<size_t>(aWidth) * aHeight * 4);
  for (int y = 0; y < aHeight; ++y)
    for (int x = 0; x < aWidth; ++x) {
      const TzColor4f c = aPixel(x, y);
      uint8_t* p = &g.Pixels[(static_cast<size_t>(y) * aWidth + x) * 4];
      p[0] = GalleryByte(c.R), p[1] = GalleryByte(c.G), p[2] = GalleryByte(c.B), p[3] = GalleryByte(c.A);
    }
  return g;
}
