// The read-only memo's scroll position: which line is at the top and how far the text is
// moved left. Lines never wrap. Knows nothing of drawing; the window tells it its sizes.
#pragma once

#include <cstdint>

class TpiMemo {
 public:
  // aLineCount lines of aLineHeight pixels, the widest aTextWidth pixels wide, shown in a
  // client area of aWidth x aHeight pixels.
  void SetExtent(int32_t aLineCount, int32_t aLineHeight, int32_t aTextWidth, int32_t aWidth, int32_t aHeight);

  // Wheel in multiples of 120, positive away from the user (up): three lines per notch.
  void Wheel(int32_t aDelta);
  // Up, Down, Left, Right, Page Up, Page Down, Home, End. False for other keys.
  bool Key(uint16_t aVirtualKey);

  int32_t TopLine() const { return fTopLine; }
  int32_t LeftPixel() const { return fLeftPixel; }
  // Lines that fit whole in the client area (at least one).
  int32_t VisibleLines() const;

 private:
  void ScrollLines(int32_t aLines);
  void ScrollPixels(int32_t aPixels);

  int32_t fLineCount = 0, fLineHeight = 1, fTextWidth = 0, fWidth = 0, fHeight = 0;
  int32_t fTopLine = 0, fLeftPixel = 0;
};
