// Fonts for this process only: the media folder's font files are registered at start, and the
// family names the game asks for can be served by faces we ship.
#pragma once

#include <memory>
#include <vector>

#include "../Core/zTypes.h"

// Registers the font file for this process. False when the file cannot be read as a font.
bool zpAddFontFile(const TzString& aPath);
// Asks for family aFamily (letter case ignored) are answered with the font file aFile.
void zpAddFontAlias(const TzString& aFamily, const TzString& aFile);
// The font file for aFamily: an alias first, then the system's best match (which may be
// another family when none has that name; aExactFamily tells). Empty when there is no font.
TzString zpFindFontFile(const TzString& aFamily, bool* aExactFamily = nullptr);
// The files registered with zpAddFontFile that are in use.
std::vector<TzString> zpAppFontFiles();
// Forgets the registered files and the aliases.
void zpClearAppFonts();
// Aliases the families the game asks for to the faces shipped in aMediaDir (with its trailing
// separator): "Tahoma", "JakobCTT" and "Cranberry Cyr".
void zpAliasShippedFaces(const TzString& aMediaDir);

// ---- Glyph source ---------------------------------------------------------------------------
// One face at one size as the UI text needs it: metrics in whole pixels at 96 DPI, y up from the
// baseline, and a grey coverage image per glyph. Typical use:
//   auto source = zpCreateGlyphSource({u"Tahoma", 8, false, false});   // null: no face at all
//   TzpGlyphMetrics m; TzpGlyphImage img;
//   source->Glyph(u'A', m, &img);   // img.Coverage[y * img.Width + x], 0 (none) .. 255 (full)
//   pen x += m.A + m.B + m.C;       // the glyph's ink starts at pen x + m.A, its top row lies
//                                   // m.OriginY pixels above the baseline (Ascent() below a line's top)

struct TzpFontRequest {
  TzString Family = u"Tahoma";  // aliases first (zpAddFontAlias), then the system's nearest face
  int32_t Height = 8;           // points; rasterised at max(Height, 6) and at most 400
  bool Bold = false;            // the family's bold file, else synthetic emboldening
  bool Italic = false;          // the family's italic file, else a synthetic slant
};

struct TzpGlyphMetrics {
  int32_t BlackBoxX = 0, BlackBoxY = 0;  // size of the inked box (0 x 0 for blanks)
  int32_t OriginX = 0, OriginY = 0;      // the box's top-left from the pen on the baseline, y up
  int32_t CellIncX = 0, CellIncY = 0;    // pen movement (the hinted advance, 0)
  int32_t A = 0, B = 0, C = 0;           // A = OriginX, B = BlackBoxX, A + B + C = CellIncX
};

struct TzpGlyphImage {
  int32_t Width = 0, Height = 0;   // the black box
  std::vector<uint8_t> Coverage;   // Width * Height bytes, rows top to bottom
};

class TzpGlyphSource {
 public:
  virtual ~TzpGlyphSource() = default;
  // Pixel size of the em: MulDiv(max(points, 6), 96, 72).
  virtual int32_t PixelSize() const = 0;
  // The face's Windows ascent and descent scaled to the pixel size, whole pixels; a line is
  // Ascent() + Descent() high.
  virtual int32_t Ascent() const = 0;
  virtual int32_t Descent() const = 0;
  // Metrics (and, when aImage is given, the coverage) of aChar. A character the face lacks
  // (control characters, lone surrogate halves) answers with the face's missing-glyph box and
  // returns false.
  virtual bool Glyph(char16_t aChar, TzpGlyphMetrics& aMetrics, TzpGlyphImage* aImage) = 0;
};

// The glyph source for aRequest, or null when there is no face at all (logged once). An
// unknown family gets the system's nearest face (logged once per name).
std::unique_ptr<TzpGlyphSource> zpCreateGlyphSource(const TzpFontRequest& aRequest);
// Windows' MulDiv rounding of a * b / c (c > 0), as font sizes use it.
int32_t zpMulDiv(int32_t a, int32_t b, int32_t c);
