/*
 * Turns font descriptions into shared glyph containers, each with a texture atlas of rendered
 * glyphs, and lays out, measures and draws text with them. TzUI_Font holds a description and asks
 * its manager for a container on first use. The manager keys containers by Key() and counts
 * references, so equal descriptions share one atlas and the last Release frees it. A container
 * learns characters on demand: RegisterAlphabet records new glyphs, then LayOutAtlas and
 * RenderAtlas rebuild the atlas. DrawText splits text with MeasureLine and passes each glyph to
 * PlaceChar, which adds a quad to the renderer's batch or, when measuring, only reports boxes to
 * the callbacks that SizeOfText, PosOfChar and CharOfPos use.
 */
#include "UI/zUI_Fonts.h"

#include <algorithm>
#include <cmath>

#include "Core/zLog.h"
#include "Render/zRender.h"
#include "Resources/zTexData.h"

namespace {

constexpr char16_t kLF = 10, kCR = 13;
// Pixels kept free between glyphs and along the atlas edges.
constexpr int32_t kAtlasGap = 2;
constexpr int32_t kMaxAtlasWidth = 2048;
// MeasureLine only compares the limit when DT_WORDBREAK is set, so without word breaking this
// value is passed in but never reached.
constexpr float kNoWrapLimit = 10000;

// Smallest power of two at or above aValue; 1 for values of 1 or less, and 120 gives 128. The
// result is capped at 2^30 so it fits an int32_t.
int32_t NextPowerOfTwo(int64_t aValue) {
  int64_t p = 1;
  while (p < aValue) p <<= 1;
  return static_cast<int32_t>(std::min<int64_t>(p, INT32_MAX / 2 + 1));
}

// Glyphs with an empty black box, such as a space, count as blanks.
bool Inked(const TCharDesc& aDesc) { return aDesc.Metrics.BlackBoxX > 0 && aDesc.Metrics.BlackBoxY > 0; }

}  // namespace

// Luma-weighted grey level. The weights add up to 1000, so white (255, 255, 255) maps to 255 and a
// grey pixel maps to its own level.
uint8_t GlyphAlpha(uint8_t aR, uint8_t aG, uint8_t aB) {
  return static_cast<uint8_t>((299u * aR + 587u * aG + 114u * aB) / 1000u);
}

// ---- Description ----------------------------------------------------------------------------

void TzUI_FontDescription::SetHeight(int32_t aValue) {
  // Each setter calls Changed only on a real change, so assigning the current value keeps the
  // font's container.
  if (fHeight == aValue) return;
  fHeight = aValue;
  Changed();
}
void TzUI_FontDescription::SetWeight(int32_t aValue) {
  if (fWeight == aValue) return;
  fWeight = aValue;
  Changed();
}
void TzUI_FontDescription::SetCharSet(uint8_t aValue) {
  if (fCharSet == aValue) return;
  fCharSet = aValue;
  Changed();
}
void TzUI_FontDescription::SetPitch(TFontPitch aValue) {
  if (fPitch == aValue) return;
  fPitch = aValue;
  Changed();
}
void TzUI_FontDescription::SetStyle(TFontStyles aValue) {
  if (fStyle == aValue) return;
  fStyle = aValue;
  Changed();
}
void TzUI_FontDescription::SetName(const TzString& aValue) {
  if (fName == aValue) return;
  fName = aValue;
  Changed();
}

void TzUI_FontDescription::AssignDescription(const TzUI_FontDescription& aSource) {
  // Comparing before copying makes Changed run at most once, and only when some field differs.
  const bool same = fPitch == aSource.fPitch && fCharSet == aSource.fCharSet && fWeight == aSource.fWeight &&
                    fStyle == aSource.fStyle && fHeight == aSource.fHeight && fName == aSource.fName;
  fPitch = aSource.fPitch;
  fCharSet = aSource.fCharSet;
  fWeight = aSource.fWeight;
  fStyle = aSource.fStyle;
  fHeight = aSource.fHeight;
  fName = aSource.fName;
  if (!same) Changed();
}

TzString TzUI_FontDescription::Key() const {
  TzString styles;
  const char16_t letters[] = {u'B', u'I', u'U', u'S'};
  // Style bits from fsBold to fsStrikeOut map in order to B, I, U and S. Arial at height 12, bold,
  // weight 700, charset 0, pitch 0 gives "ARIAL_12_B_700_0_0". Names differing only in case give
  // the same key.
  for (int i = fsBold; i <= fsStrikeOut; i++)
    if (fStyle & (1u << i)) styles += letters[i];
  return UpperCase(fName) + u"_" + IntToStr(fHeight) + u"_" + styles + u"_" + IntToStr(fWeight) + u"_" +
         IntToStr(fCharSet) + u"_" + IntToStr(fPitch);
}

// ---- Container ------------------------------------------------------------------------------

TzUI_FontContainer::TzUI_FontContainer(TzUI_FontManager* aManager, const TzUI_FontDescription& aDescription)
    : fManager(aManager) {
  AssignDescription(aDescription);
  fUniqueName = Key();
  // Underline and strike-out keep their key letters but are not drawn.
  fSource = fManager->CreateGlyphSource(
      {fName, fHeight, (fStyle & (1u << fsBold)) != 0, (fStyle & (1u << fsItalic)) != 0});
  if (fSource) {
    fAscent = fSource->Ascent();
    // Without a glyph source, ascent and row height keep their defaults.
    fRowHeight = static_cast<float>(fSource->Ascent() + fSource->Descent());
  }
  // Heights below 6 are treated as 6. Height 12 starts the atlas at NextPowerOfTwo(240) = 256 by
  // NextPowerOfTwo(24) = 32. The width stops at 2048, which is reached from height 52 upward.
  const int64_t points = std::max(fHeight, 6);
  fTexSize.X = std::min(NextPowerOfTwo(20 * points), kMaxAtlasWidth);
  fTexSize.Y = NextPowerOfTwo(2 * points);
}

TzUI_FontContainer::~TzUI_FontContainer() {
  if (fTexture) fTexture->Release();
}

const TCharDesc* TzUI_FontContainer::FindChar(char16_t aChar) const {
  auto it = fIndex.find(aChar);
  // The pointer refers to an element of fAlphabet, so it stays valid only until RegisterAlphabet
  // adds a character, because push_back may reallocate the vector.
  return it == fIndex.end() ? nullptr : &fAlphabet[it->second];
}

float TzUI_FontContainer::Advance(char16_t aChar) const {
  const TCharDesc* d = FindChar(aChar);
  // Advance is the sum of metrics A, B and C. Unknown characters advance by 0.
  return d ? static_cast<float>(d->Metrics.A + d->Metrics.B + d->Metrics.C) : 0.0f;
}

void TzUI_FontContainer::RegisterAlphabet(const TzString& aStr) {
  bool added = false;
  for (char16_t ch : aStr) {
    // CR and LF get no entry, so they measure 0 and FindChar returns null for them. A repeat
    // within aStr is skipped because its first occurrence is already in fIndex.
    if (ch == kCR || ch == kLF || fIndex.count(ch)) continue;
    TCharDesc d;
    d.ch = ch;
    // Without a face every glyph stays empty: the text measures 0 and draws nothing.
    d.Missing = !fSource || !fSource->Glyph(ch, d.Metrics, &d.Image);
    // The black box top is measured from the row top. With ascent 10 and OriginY 8, the ink starts
    // 2 pixels below the row top.
    const float top = static_cast<float>(fAscent - d.Metrics.OriginY);
    d.blackbox = {0, top, static_cast<float>(d.Metrics.BlackBoxX), top + static_cast<float>(d.Metrics.BlackBoxY)};
    fIndex.emplace(ch, fAlphabet.size());
    fAlphabet.push_back(std::move(d));
    added = true;
  }
  // When no new character was added, the current atlas is kept.
  if (!added) return;
  if (fTexture) {
    fTexture->Release();
    fTexture = nullptr;
  }
  // Any new character rebuilds the whole atlas from scratch; fAtlasBuilds counts these rebuilds.
  LayOutAtlas();
  RenderAtlas();
  ++fAtlasBuilds;
}

void TzUI_FontContainer::LayOutAtlas() {
  // The manager's maximum texture size caps the atlas height, with 1 as a floor.
  const int32_t maxHeight = std::max(fManager->mMaxTextureSize, 1);
  int32_t x = kAtlasGap, top = kAtlasGap, bottom = kAtlasGap;
  int32_t dropped = 0;
  // Glyphs are placed from the newest entry back to the oldest.
  for (size_t i = fAlphabet.size(); i-- > 0;) {
    TCharDesc& d = fAlphabet[i];
    // Clearing the old placement first means a glyph dropped this time keeps no coordinates from
    // an earlier layout.
    d.texPos = {};
    d.texCoord = d.texCoordInv = {};
    const int32_t w = d.Metrics.BlackBoxX, h = d.Metrics.BlackBoxY;
    // Shelf packing: when the glyph and its gap reach the width, a new shelf starts at the lowest
    // glyph bottom so far. The x > kAtlasGap guard stops an empty shelf from being skipped when
    // one glyph alone is too wide.
    if (x + w + kAtlasGap >= fTexSize.X && x > kAtlasGap) {
      x = kAtlasGap;
      top = bottom;
    }
    // The height grows to the next power of two above top + h, capped at maxHeight. With top 30, h
    // 12 and height 32, it becomes NextPowerOfTwo(43) = 64. fTexSize is not shrunk, so the height
    // carries over between rebuilds.
    if (top + h + kAtlasGap >= fTexSize.Y) {
      const int32_t grown = NextPowerOfTwo(int64_t(top) + h + 1);
      fTexSize.Y = std::min(grown, maxHeight);
    }
    // What does not fit the widest or tallest atlas is not drawn.
    if (x + w > fTexSize.X || top + h > fTexSize.Y) {
      dropped++;
      continue;
    }
    d.texPos = {x, top};
    d.texCoord = {float(x), float(top), float(x + w), float(top + h)};
    // bottom tracks the lowest glyph edge on the current shelf plus the gap, and becomes the next
    // shelf's top.
    bottom = std::max(bottom, top + h + kAtlasGap);
    x += w + kAtlasGap;
  }
  if (dropped > 0)
    LogAdd(u"Font atlas " + TextureName() + u" is full: " + IntToStr(dropped) + u" glyphs are not drawn");
}

void TzUI_FontContainer::RenderAtlas() {
  TzGraphic atlas;
  atlas.Width = fTexSize.X;
  atlas.Height = fTexSize.Y;
  atlas.HasAlpha = true;
  atlas.Pixels.assign(size_t(atlas.Width) * atlas.Height * 4, 0);
  // White glyphs on black, copied clipped to the atlas.
  for (TCharDesc& d : fAlphabet) {
    // Only glyphs that LayOutAtlas gave a place are copied.
    if (!d.Placed()) continue;
    // The copy is clipped so that an image larger than the room left from its position does not
    // write past the atlas edge.
    const int32_t w = std::min(d.Image.Width, atlas.Width - d.texPos.X);
    const int32_t h = std::min(d.Image.Height, atlas.Height - d.texPos.Y);
    for (int32_t y = 0; y < h; y++)
      for (int32_t x = 0; x < w; x++) {
        // Coverage holds one byte per pixel, stored row by row with a stride of Image.Width.
        const uint8_t c = d.Image.Coverage[size_t(y) * d.Image.Width + x];
        uint8_t* p = &atlas.Pixels[(size_t(d.texPos.Y + y) * atlas.Width + d.texPos.X + x) * 4];
        p[0] = p[1] = p[2] = c;
      }
    // Texture coordinates are normalized by the atlas size actually built.
    d.texCoordInv = {d.texCoord.Left / float(atlas.Width), d.texCoord.Top / float(atlas.Height),
                     d.texCoord.Right / float(atlas.Width), d.texCoord.Bottom / float(atlas.Height)};
  }
  // Grey level becomes alpha and the colour is set to white, so the draw colour tints the glyphs.
  // Coverage 128 becomes (255, 255, 255, 128), and empty pixels become transparent white.
  for (size_t i = 0; i < atlas.Pixels.size(); i += 4) {
    uint8_t* p = &atlas.Pixels[i];
    p[3] = GlyphAlpha(p[0], p[1], p[2]);
    p[0] = p[1] = p[2] = 255;
  }
  // Without a renderer fTexture stays null, since the old texture was already released.
  if (gRender) fTexture = gRender->CreateTexture(TextureName(), atlas, false);
}

// Returns how many characters the line draws (Count), how many the caller moves past (Consumed,
// which includes a line feed, break space and skipped trailing blanks), and the drawn Width in
// pixels.
TzUI_FontContainer::Line TzUI_FontContainer::MeasureLine(const TzString& aStr, int32_t aFrom, uint32_t aFlags,
                                                         float aLimit) const {
  const bool singleLine = aFlags & DT_SINGLELINE, wordBreak = aFlags & DT_WORDBREAK;
  const int32_t len = static_cast<int32_t>(aStr.size());
  Line line;
  float pen = 0, penAtSpace = 0;
  int32_t lastSpace = -1, i = aFrom;
  bool ended = false;
  for (; i < len; i++) {
    const char16_t ch = aStr[i];
    // With DT_SINGLELINE a line feed is an ordinary character; it has no entry, so it advances by
    // 0.
    if (ch == kLF && !singleLine) {
      line = {i - aFrom, i + 1 - aFrom, pen};
      ended = true;
      break;
    }
    const float advance = Advance(ch);
    // A space that reaches past the row is itself the last space of the line.
    if (ch == u' ') {
      lastSpace = i;
      penAtSpace = pen;
    }
    // The i > aFrom test lets the first character of a line through even when it alone exceeds the
    // limit.
    if (wordBreak && i > aFrom && pen + advance > aLimit) {
      if (lastSpace >= 0) {
        // Breaks at the last space. With 10-pixel advances and limit 35, "ab cd" breaks when 'c'
        // would reach 40, giving Count 2, Consumed 3 and Width 20.
        line = {lastSpace - aFrom, lastSpace + 1 - aFrom, penAtSpace};
      } else {
        // One word longer than the line: it stays whole and overflows.
        int32_t j = i;
        while (j < len && aStr[j] != u' ' && !(aStr[j] == kLF && !singleLine)) j++;
        // The overflowing word reports aLimit as its width rather than its real width, so centring
        // and right alignment treat the line as exactly full. A line feed right after the word is
        // consumed with it.
        line = {j - aFrom, j - aFrom + ((j < len && aStr[j] == kLF) ? 1 : 0), aLimit};
      }
      ended = true;
      break;
    }
    pen += advance;
  }
  // Without a break, the rest of the string forms the last line.
  if (!ended) line = {len - aFrom, len - aFrom, pen};
  // Spaces and control characters other than line feeds after the line are skipped.
  int32_t next = aFrom + line.Consumed;
  while (next < len && (aStr[next] == u' ' || (aStr[next] < 32 && aStr[next] != kLF))) next++;
  line.Consumed = next - aFrom;
  return line;
}

// Prepares the renderer's font batch for at most aCapacity quads. The buffers only grow, and Count
// sets the limit that PlaceChar checks.
void TzUI_FontContainer::BeginQuads(const TzColor4f& aColor, size_t aCapacity) {
  gRender->Setup(fTexture, nullptr, bmAlpha, stDefault);
  auto& f = gRender->mTextureDrawFont;
  f.Color = aColor;
  if (f.Dst.size() < aCapacity) f.Dst.resize(aCapacity);
  if (f.Src.size() < aCapacity) f.Src.resize(aCapacity);
  f.Count = static_cast<int32_t>(aCapacity);
  f.Index = 0;
}

float TzUI_FontContainer::PlaceChar(const TCharDesc& aDesc, int32_t aIndex, float aX, float aY, const TzRect4f* aClip,
                                    bool aMeasure, TzRect4f& aBounds, bool& aHasBounds,
                                    const TOnPlaceTextChar& aOnPlace) {
  // g is where the black box starts (pen + A), and next is the pen position after the character
  // (pen + A + B + C).
  const float g = aX + static_cast<float>(aDesc.Metrics.A);
  const float next = g + static_cast<float>(aDesc.Metrics.B + aDesc.Metrics.C);
  if (!Inked(aDesc)) {
    // A blank: no ink, no quad; its cell is what a caret can hit.
    if (aOnPlace) aOnPlace(this, aDesc, aIndex, {aX, aY, next, aY + fRowHeight}, aX, aY);
    return next;
  }
  TzRect4f r{g + aDesc.blackbox.Left, aY + aDesc.blackbox.Top, g + aDesc.blackbox.Right, aY + aDesc.blackbox.Bottom};
  TzRect4f tex = aDesc.texCoordInv;
  // Clipping applies only when drawing; measuring uses the full black box.
  if (aClip && !aMeasure) {
    // Texture cuts mirror the screen cuts pixel for pixel, because each quad is the black box at
    // 1:1 scale. A glyph spanning 100..110 against a clip right edge of 106 loses 4 pixels on
    // screen and 4 texels on the right.
    const float cutL = std::max(0.0f, aClip->Left - r.Left), cutT = std::max(0.0f, aClip->Top - r.Top);
    const float cutR = std::max(0.0f, r.Right - aClip->Right), cutB = std::max(0.0f, r.Bottom - aClip->Bottom);
    if (cutL > 0 || cutT > 0 || cutR > 0 || cutB > 0) {
      r = {r.Left + cutL, r.Top + cutT, r.Right - cutR, r.Bottom - cutB};
      // A glyph clipped away entirely adds no quad, no bounds and no callback.
      if (r.Right <= r.Left || r.Bottom <= r.Top) return next;
      const TzRect4f& c = aDesc.texCoord;
      const float tw = float(fTexSize.X), th = float(fTexSize.Y);
      tex = {(c.Left + cutL) / tw, (c.Top + cutT) / th, (c.Right - cutR) / tw, (c.Bottom - cutB) / th};
    }
  }
  if (!aHasBounds) {
    aBounds = r;
    aHasBounds = true;
  } else {
    aBounds = {std::min(aBounds.Left, r.Left), std::min(aBounds.Top, r.Top), std::max(aBounds.Right, r.Right),
               std::max(aBounds.Bottom, r.Bottom)};
  }
  // A quad is added only while the batch has room; extra glyphs are not drawn.
  if (!aMeasure && gRender && aDesc.Placed()) {
    auto& f = gRender->mTextureDrawFont;
    if (f.Index < f.Count && static_cast<size_t>(f.Index) < f.Dst.size()) {
      // Corners run top-left, top-right, bottom-right, bottom-left, and the texture corners follow
      // the same order.
      f.Dst[f.Index] = {{r.Left, r.Top}, {r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}};
      f.Src[f.Index] = {{tex.Left, tex.Top}, {tex.Right, tex.Top}, {tex.Right, tex.Bottom}, {tex.Left, tex.Bottom}};
      f.Index++;
    }
  }
  // Inked glyphs report their visible box, possibly clipped, together with the pen position.
  if (aOnPlace) aOnPlace(this, aDesc, aIndex, r, aX, aY);
  return next;
}

void TzUI_FontContainer::DrawText(const TzString& aStr, const TzColor4f* aColor, TzRect4f& aTextRect,
                                  const TzRect4f* aClipRect, uint32_t aFlags, const TOnPlaceTextChar& aOnPlaceTextChar) {
  const bool measure = aFlags & DT_CALCRECT;
  const TzRect4f textRect = aTextRect;
  // When measuring, the result starts as an empty rectangle at the top-left corner and is replaced
  // by the ink bounds if any glyph had ink. A non-finite input rectangle gives an all-zero result.
  if (measure) aTextRect = IsFinite(textRect) ? TzRect4f{textRect.Left, textRect.Top, textRect.Left, textRect.Top}
                                                : TzRect4f{};
  if (aStr.empty() || !IsFinite(textRect)) return;
  // Characters are registered before any FindChar call below, so the pointers taken later are
  // current.
  RegisterAlphabet(aStr);
  // A null colour runs layout and callbacks without drawing anything.
  const bool draw = aColor && !measure && gRender;

  // Clip: the one passed in, narrowed to the text rectangle when word-breaking.
  TzRect4f clip{};
  bool clipping = false;
  if (!measure) {
    if (aClipRect) {
      clip = *aClipRect;
      clipping = true;
    }
    if (aFlags & DT_WORDBREAK) {
      // The clip becomes the intersection of the given clip and the text rectangle, or just the
      // text rectangle when no clip was given.
      clip = clipping ? TzRect4f{std::max(clip.Left, textRect.Left), std::max(clip.Top, textRect.Top),
                                 std::min(clip.Right, textRect.Right), std::min(clip.Bottom, textRect.Bottom)}
                      : textRect;
      clipping = true;
    }
    // An empty or non-finite clip draws nothing and runs no callbacks.
    if (clipping && (!IsFinite(clip) || clip.Right - clip.Left <= 0 || clip.Bottom - clip.Top <= 0)) return;
  }
  // At most one quad is needed per character.
  if (draw) BeginQuads(*aColor, aStr.size());

  const int32_t len = static_cast<int32_t>(aStr.size());
  const float limit = (aFlags & DT_WORDBREAK) ? textRect.Right - textRect.Left : kNoWrapLimit;
  float top = textRect.Top;
  if (aFlags & (DT_VCENTER | DT_BOTTOM)) {
    int32_t lines = 0;
    if (aFlags & DT_SINGLELINE) {
      lines = 1;
    } else {
      // Lines are counted with the same MeasureLine calls the drawing loop makes, so the block
      // height matches what is drawn.
      for (int32_t pos = 0; pos < len; lines++) pos += MeasureLine(aStr, pos, aFlags, limit).Consumed;
    }
    const float block = float(lines) * fRowHeight;
    // DT_VCENTER wins over DT_BOTTOM. A 50-pixel rectangle with two 16-pixel rows gives trunc(18 /
    // 2) = 9, so text starts 9 pixels down. A block taller than the rectangle starts above its
    // top.
    top = (aFlags & DT_VCENTER) ? std::trunc((textRect.Bottom - textRect.Top - block) / 2) + textRect.Top
                                : textRect.Bottom - block;
  }

  TzRect4f bounds{};
  bool hasBounds = false;
  for (int32_t pos = 0; pos < len;) {
    const Line line = MeasureLine(aStr, pos, aFlags, limit);
    float x = textRect.Left;
    // Each line is aligned by its own MeasureLine width, and DT_CENTER is checked before DT_RIGHT.
    if (aFlags & DT_CENTER)
      x = std::trunc(textRect.Left + ((textRect.Right - textRect.Left) - line.Width) / 2);
    else if (aFlags & DT_RIGHT)
      x = textRect.Right - line.Width;
    for (int32_t i = pos; i < pos + line.Count; i++) {
      // Once the pen passes the clip's right edge, the rest of the line is skipped.
      if (clipping && x >= clip.Right) break;
      if (const TCharDesc* d = FindChar(aStr[i]))
        x = PlaceChar(*d, i + 1, x, top, clipping ? &clip : nullptr, measure, bounds, hasBounds, aOnPlaceTextChar);
    }
    top += fRowHeight;
    // std::max keeps the loop moving even if a line consumes nothing.
    pos += std::max(line.Consumed, 1);
    // Drawing stops once the next row would start at or below the clip's bottom.
    if (clipping && top >= clip.Bottom) break;
  }
  if (draw && gRender->mTextureDrawFont.Index > 0) gRender->DrawTexturedFont();
  // The measured result is the ink bounds, so blanks such as trailing spaces do not widen it.
  if (measure && hasBounds) aTextRect = bounds;
}

// On the first call, printable ASCII (32–126) is registered together with the string, so common
// characters enter the atlas in one rebuild rather than one rebuild per new character.
void TzUI_FontContainer::DrawSimpleText(const TzString& aStr, float aX, float aY, const TzColor4f& aColor) {
  if (fIsNew) {
    TzString ascii;
    for (char16_t ch = 32; ch <= 126; ch++) ascii += ch;
    RegisterAlphabet(ascii + aStr);
    fIsNew = false;
  } else {
    RegisterAlphabet(aStr);
  }
  // Characters are registered even when nothing is drawn.
  if (aStr.empty() || !gRender || !std::isfinite(aX) || !std::isfinite(aY)) return;
  BeginQuads(aColor, aStr.size());
  TzRect4f bounds{};
  bool hasBounds = false;
  float x = aX, y = aY;
  for (size_t i = 0; i < aStr.size(); i++) {
    const char16_t ch = aStr[i];
    // A line feed moves down without returning to aX, and a carriage return goes back to aX.
    // "\r\n" starts a new line at the left, while a lone "\n" continues from the current x.
    if (ch == kLF) {
      y += fRowHeight;
    } else if (ch == kCR) {
      x = aX;
    } else if (const TCharDesc* d = FindChar(ch)) {
      // No clipping or wrapping applies here, and the bounds are not used.
      x = PlaceChar(*d, static_cast<int32_t>(i) + 1, x, y, nullptr, false, bounds, hasBounds, {});
    }
  }
  if (gRender->mTextureDrawFont.Index > 0) gRender->DrawTexturedFont();
}

// ---- Font -----------------------------------------------------------------------------------

TzUI_Font::~TzUI_Font() { ReleaseContainer(); }

// The pointer is cleared before Release, which can free the container, so the font does not keep a
// pointer to a freed container.
void TzUI_Font::ReleaseContainer() {
  if (!fFontOwner) return;
  TzUI_FontContainer* owner = fFontOwner;
  fFontOwner = nullptr;
  owner->Manager()->Release(owner);
}

// Any description change drops the container, and the next Container() call acquires one keyed on
// the new description.
void TzUI_Font::Changed() { ReleaseContainer(); }

// A container is returned to the manager it came from before the new manager is stored.
void TzUI_Font::SetManager(TzUI_FontManager* aManager) {
  if (fManager == aManager) return;
  ReleaseContainer();
  fManager = aManager;
}

TzUI_FontContainer* TzUI_Font::Container() {
  // Without a manager this returns null, and the draw and measure calls below then do nothing or
  // return zeros.
  if (!fFontOwner && fManager) fManager->CreateFont(*this);
  return fFontOwner;
}

void TzUI_Font::DrawText(const TzString& aStr, const TzColor4f* aColor, TzRect4f& aTextRect,
                         const TzRect4f* aClipRect, uint32_t aFlags) {
  if (TzUI_FontContainer* c = Container()) c->DrawText(aStr, aColor, aTextRect, aClipRect, aFlags);
}

void TzUI_Font::DrawSimpleText(float aX, float aY, const TzString& aStr, const TzColor4f& aColor) {
  if (TzUI_FontContainer* c = Container()) c->DrawSimpleText(aStr, aX, aY, aColor);
}

// The size is the largest right and bottom of any ink box, measured from (0, 0), so any left
// bearing is included. Line feeds still start new rows. A string of only blanks gives {0, 0}.
TzPoint2f TzUI_Font::SizeOfText(const TzString& aStr) {
  TzUI_FontContainer* c = Container();
  if (!c || aStr.empty()) return {};
  TzRect4f rect{0, 0, 1e10f, 1e10f};
  bool any = false;
  TzPoint2f size;
  c->DrawText(aStr, nullptr, rect, nullptr, DT_CALCRECT,
              [&](TzUI_FontContainer*, const TCharDesc& aDesc, int32_t, const TzRect4f& aRect, float, float) {
                if (aDesc.Metrics.BlackBoxX <= 0 || aDesc.Metrics.BlackBoxY <= 0) return;
                size = any ? TzPoint2f{std::max(size.X, aRect.Right), std::max(size.Y, aRect.Bottom)}
                           : TzPoint2f{aRect.Right, aRect.Bottom};
                any = true;
              });
  return size;
}

// Returns the caret point in front of character aPos: its left edge at mid-row height. A negative
// aPos counts as 0. A position at or past the end gives the right edge of the last reported
// character, or {0, 0} if nothing was reported.
TzPoint2f TzUI_Font::PosOfChar(const TzString& aStr, int32_t aPos, TzRect4f& aRect, uint32_t aFlags) {
  TzUI_FontContainer* c = Container();
  if (!c || aStr.empty()) return {};
  const int32_t target = std::max(aPos, 0) + 1;
  const bool atEnd = aPos >= static_cast<int32_t>(aStr.size());
  const float half = c->RowHeight() / 2;
  TzPoint2f result, before;
  bool found = false, haveBefore = false;
  TzRect4f rect = aRect;
  c->DrawText(aStr, nullptr, rect, nullptr, aFlags | DT_CALCRECT,
              [&](TzUI_FontContainer*, const TCharDesc&, int32_t aIndex, const TzRect4f& aVisual, float, float aY) {
                if (found) return;
                if (!atEnd && aIndex >= target) {
                  // The character itself, or (it was a line break) the first one after it.
                  result = aIndex == target || !haveBefore ? TzPoint2f{aVisual.Left, aY + half} : before;
                  found = true;
                  return;
                }
                before = {aVisual.Right, aY + half};
                haveBefore = true;
              });
  if (found) return result;
  return haveBefore ? before : TzPoint2f{};
}

// Returns the caret index nearest aCoord within the first box containing it: the left half gives
// the position before the character, the right half the position after. A box spanning 20..30 hit
// at x = 24 returns aIndex - 1. Inked characters are hit only on their black box, blanks on their
// whole cell, and a miss returns -1.
int32_t TzUI_Font::CharOfPos(const TzString& aStr, const TzPoint2f& aCoord, TzRect4f& aRect, uint32_t aFlags) {
  TzUI_FontContainer* c = Container();
  if (!c || aStr.empty()) return -1;
  int32_t result = -1;
  TzRect4f rect = aRect;
  c->DrawText(aStr, nullptr, rect, nullptr, aFlags | DT_CALCRECT,
              [&](TzUI_FontContainer*, const TCharDesc&, int32_t aIndex, const TzRect4f& aVisual, float, float) {
                if (result >= 0 || aCoord.X < aVisual.Left || aCoord.X > aVisual.Right || aCoord.Y < aVisual.Top ||
                    aCoord.Y > aVisual.Bottom)
                  return;
                result = aCoord.X < (aVisual.Left + aVisual.Right) / 2 ? aIndex - 1 : aIndex;
              });
  return result;
}

float TzUI_Font::RowHeight() {
  TzUI_FontContainer* c = Container();
  return c ? c->RowHeight() : 0;
}

// ---- Manager --------------------------------------------------------------------------------

TzUI_FontManager::TzUI_FontManager(TzGlyphSourceFactory aGlyphSources) : fGlyphSources(std::move(aGlyphSources)) {}

// Containers still in the map are logged with their reference counts; the map's unique_ptrs then
// free them.
TzUI_FontManager::~TzUI_FontManager() {
  for (const auto& [key, container] : fFontOwners)
    LogAdd(u"Assertion failure: font " + key + u" freed while " + IntToStr(container->RefCount()) +
           u" fonts use it");
}

std::unique_ptr<TzpGlyphSource> TzUI_FontManager::CreateGlyphSource(const TzpFontRequest& aRequest) const {
  // An injected factory takes precedence over the default glyph source.
  return fGlyphSources ? fGlyphSources(aRequest) : zpCreateGlyphSource(aRequest);
}

std::unique_ptr<TzUI_Font> TzUI_FontManager::CreateFont(const TzString& aName, int32_t aHeight, TFontStyles aStyle,
                                                        int32_t aWeight, uint8_t aCharSet, TFontPitch aPitch) {
  auto font = std::make_unique<TzUI_Font>(this);
  font->SetName(aName);
  font->SetHeight(aHeight);
  font->SetStyle(aStyle);
  font->SetWeight(aWeight);
  font->SetCharSet(aCharSet);
  font->SetPitch(aPitch);
  // The setters ran before any container existed, so their Changed calls released nothing. A
  // single container is acquired here for the final description.
  CreateFont(*font);
  return font;
}

std::unique_ptr<TzUI_Font> TzUI_FontManager::CreateFont(const TzUI_FontDescription& aDesc) {
  auto font = std::make_unique<TzUI_Font>(this);
  font->AssignDescription(aDesc);
  CreateFont(*font);
  return font;
}

void TzUI_FontManager::CreateFont(TzUI_Font& aFont) {
  // SetManager releases a container held from another manager. With the same manager an existing
  // container is kept and not acquired again.
  aFont.SetManager(this);
  if (!aFont.fFontOwner) aFont.fFontOwner = Acquire(aFont);
}

// Get-or-create by Key(), then one more reference. Descriptions with equal keys share a single
// container.
TzUI_FontContainer* TzUI_FontManager::Acquire(const TzUI_FontDescription& aDesc) {
  const TzString key = aDesc.Key();
  auto it = fFontOwners.find(key);
  if (it == fFontOwners.end())
    it = fFontOwners.emplace(key, std::make_unique<TzUI_FontContainer>(this, aDesc)).first;
  it->second->fRefCount++;
  return it->second.get();
}

void TzUI_FontManager::Release(TzUI_FontContainer* aContainer) {
  // Looked up by address: a container already freed is not touched again.
  auto it = std::find_if(fFontOwners.begin(), fFontOwners.end(),
                         [&](const auto& aEntry) { return aEntry.second.get() == aContainer; });
  // Releasing an unknown container, or one with no references left, throws EzError.
  if (it == fFontOwners.end() || it->second->fRefCount <= 0) throw EzError(std::string("Assertion failure"));
  // Erasing the last reference destroys the container, which releases its texture.
  if (--it->second->fRefCount == 0) fFontOwners.erase(it);
}

// A lookup only; the reference count is not changed.
TzUI_FontContainer* TzUI_FontManager::FindContainer(const TzString& aKey) const {
  auto it = fFontOwners.find(aKey);
  return it == fFontOwners.end() ? nullptr : it->second.get();
}
