// A glyph source of box glyphs with known metrics, for exact text layout tests.
// Line: ascent 8, descent 2 (row height 10). Glyphs (A, B, C; box B x height, top at OriginY
// above the baseline), fully inked:
//   default  1, 6, 1   6 x 8, top 8       (advance 8)
//   'i'      1, 2, 1   2 x 8, top 8       (advance 4)
//   'W'      0, 10, 0  10 x 8, top 8      (advance 10)
//   'j'     -1, 3, 1   3 x 10, top 8      (advance 3, reaches 2 below the baseline)
//   ' '      0, 0, 3   no ink             (advance 3)
//   control characters and surrogates: the missing box 0, 5, 1  5 x 7, top 7 (advance 6)
#pragma once

#include <map>
#include <memory>

#include "Platform/zpFonts.h"

class FakeGlyphSource : public TzpGlyphSource {
 public:
  struct Box {
    int32_t A, B, C, Height, OriginY;
  };
  static constexpr Box kDefault{1, 6, 1, 8, 8};
  static constexpr Box kMissing{0, 5, 1, 7, 7};

  explicit FakeGlyphSource(int* aGlyphCalls = nullptr) : fGlyphCalls(aGlyphCalls) {
    fBoxes[u'i'] = {1, 2, 1, 8, 8};
    fBoxes[u'W'] = {0, 10, 0, 8, 8};
    fBoxes[u'j'] = {-1, 3, 1, 10, 8};
    fBoxes[u' '] = {0, 0, 3, 0, 0};
  }

  // The box of aChar as the source reports it.
  static Box BoxOf(char16_t aChar) { return FakeGlyphSource().Lookup(aChar); }

  int32_t PixelSize() const override { return 10; }
  int32_t Ascent() const override { return 8; }
  int32_t Descent() const override { return 2; }

  bool Glyph(char16_t aChar, TzpGlyphMetrics& aMetrics, TzpGlyphImage* aImage) override {
    if (fGlyphCalls) ++*fGlyphCalls;
    const Box box = Lookup(aChar);
    aMetrics = {};
    aMetrics.BlackBoxX = box.B;
    aMetrics.BlackBoxY = box.Height;
    aMetrics.OriginX = box.A;
    aMetrics.OriginY = box.OriginY;
    aMetrics.CellIncX = box.A + box.B + box.C;
    aMetrics.A = box.A;
    aMetrics.B = box.B;
    aMetrics.C = box.C;
    if (aImage) {
      aImage->Width = box.B;
      aImage->Height = box.Height;
      aImage->Coverage.assign(static_cast<size_t>(box.B) * box.Height, 255);
    }
    return !Missing(aChar);
  }

 private:
  static bool Missing(char16_t aChar) { return aChar < 32 || (aChar >= 0xD800 && aChar <= 0xDFFF); }
  Box Lookup(char16_t aChar) const {
    if (Missing(aChar)) return kMissing;
    auto it = fBoxes.find(aChar);
    return it == fBoxes.end() ? kDefault : it->second;
  }

  std::map<char16_t, Box> fBoxes;
  int* fGlyphCalls;
};

// A factory for the font manager that hands out fake sources and counts glyph queries.
inline auto FakeGlyphSourceFactory(int* aGlyphCalls = nullptr) {
  return [aGlyphCalls](const TzpFontRequest&) -> std::unique_ptr<TzpGlyphSource> {
    return std::make_unique<FakeGlyphSource>(aGlyphCalls);
  };
}
