// Lines of text drawn with plain OpenGL in the current context: one texture per glyph, made
// from the platform's glyph images when a character is first met.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "Core/zTypes.h"

class TzpGlyphSource;

class TpiGLText {
 public:
  // The family's face (the system's nearest when it has none of that name) at aPoints points.
  // Without any face the text measures 0 and draws nothing.
  TpiGLText(const TzString& aFamily, int32_t aPoints);
  // Frees the textures: the context they were made in must be current.
  ~TpiGLText();
  TpiGLText(const TpiGLText&) = delete;
  TpiGLText& operator=(const TpiGLText&) = delete;

  int32_t LineHeight() const { return fLineHeight; }
  int32_t TextWidth(const TzString& aText);
  // Draws aText with its line's top-left corner at (aX, aY) in a pixel projection (y down).
  void DrawLine(int32_t aX, int32_t aY, const TzString& aText, uint32_t aColorRGB);

 private:
  struct TpiGlyphTexture {
    uint32_t Texture = 0;  // 0 for blanks
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;  // the image against the pen on the baseline, y up
    int32_t Advance = 0;
  };
  const TpiGlyphTexture& Glyph(char16_t aChar);

  std::unique_ptr<TzpGlyphSource> fSource;
  int32_t fLineHeight = 0, fAscent = 0;
  std::map<char16_t, TpiGlyphTexture> fGlyphs;
};
