/*
 * Keeps the memo's scroll position inside the current sizes. SetExtent stores the sizes and
 * re-clamps the position. Every wheel or key input becomes a line or pixel step, which ScrollLines
 * or ScrollPixels clamps to its allowed range.
 */
#include "piMemo.h"

#include <algorithm>

#include "Platform/zpKeys.h"

namespace {
constexpr int32_t kWheelLines = 3;
constexpr int32_t kHorizontalStep = 24;
}  // namespace

void TpiMemo::SetExtent(int32_t aLineCount, int32_t aLineHeight, int32_t aTextWidth, int32_t aWidth,
                        int32_t aHeight) {
  fLineCount = std::max(aLineCount, 0);
  fLineHeight = std::max(aLineHeight, 1);
  fTextWidth = std::max(aTextWidth, 0);
  fWidth = std::max(aWidth, 0);
  fHeight = std::max(aHeight, 0);
  // Zero steps clamp the old position to the new sizes. For example, shrinking the text to 5 lines
  // pulls a top line of 40 back to 0.
  ScrollLines(0);
  ScrollPixels(0);
}

int32_t TpiMemo::VisibleLines() const { return std::max(fHeight / fLineHeight, 1); }

void TpiMemo::ScrollLines(int32_t aLines) {
  // Example: 100 lines of 16 px in a 160 px area show 10 lines, so the top line ranges 0..90. With
  // fewer lines than fit, it stays at 0.
  const int32_t last = std::max(fLineCount - VisibleLines(), 0);
  fTopLine = std::clamp(fTopLine + aLines, 0, last);
}

void TpiMemo::ScrollPixels(int32_t aPixels) {
  // The text can move left only as far as it is wider than the area: 500 px of text in 300 px
  // allows 0..200.
  fLeftPixel = std::clamp(fLeftPixel + aPixels, 0, std::max(fTextWidth - fWidth, 0));
}

// Integer division drops partial notches. A delta of 120 scrolls 3 lines up, -240 scrolls 6 lines
// down, and 60 scrolls nothing.
void TpiMemo::Wheel(int32_t aDelta) { ScrollLines(-aDelta / 120 * kWheelLines); }

bool TpiMemo::Key(uint16_t aVirtualKey) {
  switch (aVirtualKey) {
    case VK_UP: ScrollLines(-1); return true;
    case VK_DOWN: ScrollLines(1); return true;
    case VK_PRIOR: ScrollLines(-VisibleLines()); return true;
    case VK_NEXT: ScrollLines(VisibleLines()); return true;
    // A step of the whole line count always reaches an end, because the clamp stops it at 0 or at
    // the last top line.
    case VK_HOME: ScrollLines(-fLineCount); return true;
    case VK_END: ScrollLines(fLineCount); return true;
    case VK_LEFT: ScrollPixels(-kHorizontalStep); return true;
    case VK_RIGHT: ScrollPixels(kHorizontalStep); return true;
    default: return false;
  }
}
