/*
 * Answers font requests through fontconfig and renders them through FreeType. A family name
 * resolves first through a process-wide, case-insensitive alias map, then through fontconfig's
 * best match, which also sees the files registered with zpAddFontFile. zpCreateGlyphSource opens
 * the resolved file and swaps in a bold or italic sibling file when the request asks for a style
 * the face lacks. It wraps the face in TzpFreeTypeGlyphSource, which synthesises any style still
 * missing, scales metrics to whole pixels with zpMulDiv and turns each rendered bitmap into 0..255
 * coverage. All sources share one FreeType library.
 */
#include "zpFonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <map>
#include <set>

#include "../Core/zLog.h"
#include "../Core/zStrings.h"

namespace {

// Built on first use; its comparator ignores letter case, so "tahoma" and "Tahoma" are one key,
// and a later zpAddFontAlias replaces the earlier file.
std::map<TzString, TzString, TzCaseInsensitiveLess>& Aliases() {
  static std::map<TzString, TzString, TzCaseInsensitiveLess> aliases;
  return aliases;
}

// The pointer is valid only as long as aText.
const FcChar8* Fc(const std::string& aText) { return reinterpret_cast<const FcChar8*>(aText.c_str()); }

// Whether one of a matched pattern's family names is aFamily (letter case ignored).
bool HasFamily(FcPattern* aMatch, const TzString& aFamily) {
  FcChar8* value = nullptr;
  // A match may carry several family names; index i walks them until fontconfig reports no more.
  for (int i = 0; FcPatternGetString(aMatch, FC_FAMILY, i, &value) == FcResultMatch; i++)
    if (value && SameText(FromUtf8(reinterpret_cast<const char*>(value)), aFamily)) return true;
  return false;
}

}  // namespace

bool zpAddFontFile(const TzString& aPath) {
  const std::string path = ToUtf8(aPath);
  FcConfig* config = FcConfigGetCurrent();
  if (!config) return false;
  // Only a file that holds at least one face counts as registered.
  FcFontSet* faces = FcFontSetCreate();
  // The scan fills a throwaway set whose nfont counts the faces found; a file with none is never
  // added to the configuration.
  const bool isFont = faces && FcFileScan(faces, nullptr, nullptr, nullptr, Fc(path), FcTrue) && faces->nfont > 0;
  if (faces) FcFontSetDestroy(faces);
  return isFont && FcConfigAppFontAddFile(config, Fc(path)) == FcTrue;
}

void zpAddFontAlias(const TzString& aFamily, const TzString& aFile) { Aliases()[aFamily] = aFile; }

TzString zpFindFontFile(const TzString& aFamily, bool* aExactFamily) {
  if (aExactFamily) *aExactFamily = false;
  // An alias wins and counts as exact without asking fontconfig or checking that its file exists.
  if (auto it = Aliases().find(aFamily); it != Aliases().end()) {
    if (aExactFamily) *aExactFamily = true;
    return it->second;
  }
  FcConfig* config = FcConfigGetCurrent();
  FcPattern* pattern = FcPatternCreate();
  if (!config || !pattern) return {};
  FcPatternAddString(pattern, FC_FAMILY, Fc(ToUtf8(aFamily)));
  // fontconfig needs both substitutions before FcFontMatch, which then returns its best match even
  // when no font has the family.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return {};
  TzString file;
  FcChar8* value = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch && value)
    file = FromUtf8(reinterpret_cast<const char*>(value));
  // Exact only when one of the match's family names is the one asked for.
  if (aExactFamily) *aExactFamily = HasFamily(match, aFamily);
  FcPatternDestroy(match);
  return file;
}

std::vector<TzString> zpAppFontFiles() {
  std::vector<TzString> files;
  FcConfig* config = FcConfigGetCurrent();
  FcFontSet* set = config ? FcConfigGetFonts(config, FcSetApplication) : nullptr;
  if (!set) return files;
  for (int i = 0; i < set->nfont; i++) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &value) == FcResultMatch && value) {
      TzString file = FromUtf8(reinterpret_cast<const char*>(value));
      bool known = false;
      // fontconfig keeps one pattern per face, so a file with several faces appears several times;
      // the linear search keeps each file once, in first-seen order.
      for (const auto& f : files) known = known || f == file;
      if (!known) files.push_back(std::move(file));
    }
  }
  return files;
}

void zpClearAppFonts() {
  if (FcConfig* config = FcConfigGetCurrent()) FcConfigAppFontClear(config);
  Aliases().clear();
}

void zpAliasShippedFaces(const TzString& aMediaDir) {
  zpAddFontAlias(u"Tahoma", aMediaDir + u"DejaVuSans.ttf");
  zpAddFontAlias(u"JakobCTT", aMediaDir + u"Comfortaa-Regular.ttf");
  zpAddFontAlias(u"Cranberry Cyr", aMediaDir + u"OldStandard-Italic.ttf");
}

// ---- Glyph source ---------------------------------------------------------------------------

int32_t zpMulDiv(int32_t a, int32_t b, int32_t c) {
  const int64_t product = static_cast<int64_t>(a) * b;
  const int64_t half = c / 2;
  // Rounds half away from zero: zpMulDiv(8, 96, 72) is (768 + 36) / 72 = 11 and zpMulDiv(-8, 96,
  // 72) is (-768 - 36) / 72 = -11. The 64-bit product keeps a * b from overflowing.
  return static_cast<int32_t>(product >= 0 ? (product + half) / c : (product - half) / c);
}

namespace {

constexpr int32_t kMinPoints = 6;
constexpr int32_t kMaxPoints = 400;

// One FreeType library for the process; every face keeps it alive.
std::shared_ptr<FT_LibraryRec_> Library() {
  // Initialised once; when FT_Init_FreeType fails the pointer stays null and zpCreateGlyphSource
  // finds no face.
  static std::shared_ptr<FT_LibraryRec_> library = [] {
    FT_Library raw = nullptr;
    if (FT_Init_FreeType(&raw) != 0) return std::shared_ptr<FT_LibraryRec_>();
    return std::shared_ptr<FT_LibraryRec_>(raw, FT_Done_FreeType);
  }();
  return library;
}

void LogOnce(const TzString& aKey, const TzString& aText) {
  static std::set<TzString, TzCaseInsensitiveLess> logged;
  // Keys compare without letter case, and each is logged once for the life of the process.
  if (logged.insert(aKey).second) LogAdd(aText);
}

void FaceStyle(FT_Face aFace, bool& aBold, bool& aItalic) {
  aBold = (aFace->style_flags & FT_STYLE_FLAG_BOLD) != 0;
  aItalic = (aFace->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
}

// The file of the face of aFaceFamily with the wanted weight and slant, found by fontconfig;
// empty when the family has none that gives both.
TzString StyledSibling(const std::string& aFaceFamily, bool aBold, bool aItalic) {
  FcConfig* config = FcConfigGetCurrent();
  FcPattern* pattern = FcPatternCreate();
  if (!config || !pattern) return {};
  FcPatternAddString(pattern, FC_FAMILY, Fc(aFaceFamily));
  FcPatternAddInteger(pattern, FC_WEIGHT, aBold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, aItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return {};
  const bool sameFamily = HasFamily(match, FromUtf8(aFaceFamily));
  FcChar8* value = nullptr;
  int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
  FcPatternGetInteger(match, FC_SLANT, 0, &slant);
  TzString file;
  // The match counts only when it is the same family and supplies the asked style. Bold needs a
  // weight of at least bold; italic accepts any slant but roman, so an oblique face is taken too.
  // Otherwise the result is empty.
  if (sameFamily && (!aBold || weight >= FC_WEIGHT_BOLD) && (!aItalic || slant != FC_SLANT_ROMAN) &&
      FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch && value)
    file = FromUtf8(reinterpret_cast<const char*>(value));
  FcPatternDestroy(match);
  return file;
}

class TzpFreeTypeGlyphSource : public TzpGlyphSource {
 public:
  TzpFreeTypeGlyphSource(std::shared_ptr<FT_LibraryRec_> aLibrary, FT_Face aFace, int32_t aPixelSize,
                         bool aSynthBold, bool aSynthItalic)
      : fLibrary(std::move(aLibrary)), fFace(aFace), fPixelSize(aPixelSize), fSynthBold(aSynthBold),
        fSynthItalic(aSynthItalic) {
    // Scales the face to aPixelSize pixels per em before any glyph is loaded.
    FT_Set_Pixel_Sizes(fFace, 0, static_cast<FT_UInt>(aPixelSize));
    // FreeType's descender is negative, so it is negated to match the positive Windows descent.
    int32_t ascent = fFace->ascender, descent = -fFace->descender;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(fFace, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
      ascent = os2->usWinAscent;
      descent = os2->usWinDescent;
    }
    // A face reporting 0 units per em is scaled as if it had 1000.
    const int32_t unitsPerEm = fFace->units_per_EM > 0 ? fFace->units_per_EM : 1000;
    // A win ascent of 2189 in a 2048-unit em at 11 px gives (24079 + 1024) / 2048 = 12.
    fAscent = zpMulDiv(ascent, aPixelSize, unitsPerEm);
    fDescent = zpMulDiv(descent, aPixelSize, unitsPerEm);
  }
  // The body runs before the members are destroyed, so the face is released while fLibrary still
  // holds the library.
  ~TzpFreeTypeGlyphSource() override { FT_Done_Face(fFace); }

  int32_t PixelSize() const override { return fPixelSize; }
  int32_t Ascent() const override { return fAscent; }
  int32_t Descent() const override { return fDescent; }

  bool Glyph(char16_t aChar, TzpGlyphMetrics& aMetrics, TzpGlyphImage* aImage) override {
    aMetrics = {};
    if (aImage) *aImage = {};
    const bool surrogate = aChar >= 0xD800 && aChar <= 0xDFFF;
    // A lone surrogate half cannot name a character, so it goes straight to glyph 0, the
    // missing-glyph box.
    const FT_UInt index = surrogate ? 0 : FT_Get_Char_Index(fFace, aChar);
    // If the character's glyph cannot be loaded, glyph 0 is tried; only when that fails too is
    // there nothing to report.
    if (!Load(index) && (index == 0 || !Load(0))) return false;
    const FT_GlyphSlot slot = fFace->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // The advance is 26.6 fixed point; adding 32 before the shift rounds to the nearest pixel: 470
    // (7.34 px) gives 7, 480 (7.5 px) gives 8.
    const int32_t advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
    aMetrics.CellIncX = advance;
    // A blank such as the space renders an empty bitmap: its box and origin stay 0 and only the
    // advance is set.
    if (bitmap.width > 0 && bitmap.rows > 0) {
      aMetrics.BlackBoxX = static_cast<int32_t>(bitmap.width);
      aMetrics.BlackBoxY = static_cast<int32_t>(bitmap.rows);
      aMetrics.OriginX = slot->bitmap_left;
      aMetrics.OriginY = slot->bitmap_top;
    }
    aMetrics.A = aMetrics.OriginX;
    aMetrics.B = aMetrics.BlackBoxX;
    // C is what remains of the advance after A and B, negative when the ink overhangs the advance.
    aMetrics.C = advance - aMetrics.A - aMetrics.B;
    if (aImage && aMetrics.BlackBoxX > 0) CopyCoverage(bitmap, *aImage);
    return index != 0;
  }

 private:
  bool Load(FT_UInt aIndex) {
    // Bitmaps embedded in the face are skipped so the glyph is an outline; emboldening and
    // slanting change that outline before it is rendered.
    if (FT_Load_Glyph(fFace, aIndex, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) != 0) return false;
    if (fSynthBold) FT_GlyphSlot_Embolden(fFace->glyph);
    if (fSynthItalic) FT_GlyphSlot_Oblique(fFace->glyph);
    return FT_Render_Glyph(fFace->glyph, FT_RENDER_MODE_NORMAL) == 0;
  }

  static void CopyCoverage(const FT_Bitmap& aBitmap, TzpGlyphImage& aImage) {
    aImage.Width = static_cast<int32_t>(aBitmap.width);
    aImage.Height = static_cast<int32_t>(aBitmap.rows);
    aImage.Coverage.assign(static_cast<size_t>(aImage.Width) * aImage.Height, 0);
    for (int32_t y = 0; y < aImage.Height; y++) {
      // pitch is signed and may exceed the width, so row y starts y * pitch bytes from the buffer.
      const unsigned char* row = aBitmap.buffer + static_cast<ptrdiff_t>(y) * aBitmap.pitch;
      uint8_t* out = aImage.Coverage.data() + static_cast<size_t>(y) * aImage.Width;
      for (int32_t x = 0; x < aImage.Width; x++) {
        if (aBitmap.pixel_mode == FT_PIXEL_MODE_MONO)
          out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        else if (aBitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
          out[x] = static_cast<uint8_t>(aBitmap.num_grays == 256 ? row[x] : row[x] * 255 / std::max(1, aBitmap.num_grays - 1));
      }
    }
  }

  std::shared_ptr<FT_LibraryRec_> fLibrary;
  FT_Face fFace;
  int32_t fPixelSize, fAscent = 0, fDescent = 0;
  bool fSynthBold, fSynthItalic;
};

FT_Face OpenFace(FT_Library aLibrary, const TzString& aPath) {
  FT_Face face = nullptr;
  if (FT_New_Face(aLibrary, ToUtf8(aPath).c_str(), 0, &face) != 0) return nullptr;
  // Only outline faces are kept, since glyphs are rendered at any pixel size and the synthetic
  // styles work on outlines.
  if (!FT_IS_SCALABLE(face)) {
    FT_Done_Face(face);
    return nullptr;
  }
  return face;
}

}  // namespace

std::unique_ptr<TzpGlyphSource> zpCreateGlyphSource(const TzpFontRequest& aRequest) {
  auto library = Library();
  bool exact = false;
  // Without a library no file is looked up, so the no-face path is taken.
  const TzString path = library ? zpFindFontFile(aRequest.Family, &exact) : TzString();
  FT_Face face = path.empty() ? nullptr : OpenFace(library.get(), path);
  if (!face) {
    LogOnce(u"\x01no face", u"No font face found: UI text is not drawn (asked for \"" + aRequest.Family + u"\")");
    return nullptr;
  }
  if (!exact)
    LogOnce(aRequest.Family, u"Font \"" + aRequest.Family + u"\" not found, using " + path);
  if (aRequest.Height > kMaxPoints)
    LogOnce(u"\x01height", u"Font heights above " + IntToStr(kMaxPoints) + u" points are drawn at " +
                              IntToStr(kMaxPoints) + u" (asked for " + IntToStr(aRequest.Height) + u")");

  bool bold = false, italic = false;
  FaceStyle(face, bold, italic);
  // The style the face already has is asked for too, so a bold face asked for italic looks for the
  // family's bold italic file.
  if ((aRequest.Bold && !bold) || (aRequest.Italic && !italic)) {
    const TzString sibling = face->family_name
        ? StyledSibling(face->family_name, aRequest.Bold || bold, aRequest.Italic || italic) : TzString();
    if (FT_Face styled = sibling.empty() ? nullptr : OpenFace(library.get(), sibling)) {
      FT_Done_Face(face);
      face = styled;
      // The flags are read again from the new face, so the synthesis below covers only what it
      // still lacks.
      FaceStyle(face, bold, italic);
    }
  }
  // Heights outside 6..400 points are clamped: 8 points give zpMulDiv(8, 96, 72) = 11 pixels, and
  // 3 points are drawn as 6, that is 8 pixels.
  const int32_t points = std::clamp(aRequest.Height, kMinPoints, kMaxPoints);
  // Synthetic bold or slant is asked for only where a requested style is missing from the final
  // face.
  return std::make_unique<TzpFreeTypeGlyphSource>(library, face, zpMulDiv(points, 96, 72),
                                                  aRequest.Bold && !bold, aRequest.Italic && !italic);
}
