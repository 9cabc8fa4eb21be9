// Lines of text drawn with plain OpenGL in the current context: one texture per glyph, made
// from the platform's glyph images when a character is first drawn.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Core/zTypes.h"

class TpiGLText {
 public:
  // The face in aFontFile at aPixelHeight pixels (the em). A face that cannot be loaded
  // measures 0 and draws nothing.
  TpiGLText(const TzString& aFontFile, int32_t aPixelHeight);
  ~TpiGLText();
  TpiGLText(const TpiGLText&) = delete;
  TpiGLText& operator=(const TpiGLText&) = delete;

  bool Loaded() const { return fLoaded; }
  int32_t LineHeight() const { return fLineHeight; }
  int32_t TextWidth(const TzString& aText);
  // Draws aText with its line's top-left corner at (aX, aY) in the current pixel projection.
  void DrawLine(int32_t aX, int32_t aY, const TzString& aText, uint32_t aColorRGB);

 private:
  struct TpiGlyphTexture {
    uint32_t Texture = 0;
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;  // image placement against the pen on the baseline
    int32_t Advance = 0;
  };
  const TpiGlyphTexture& Glyph(char16_t aChar);

  TzString fFontFile;
  int32_t fPixelHeight = 0;
  bool fLoaded = false;
  int32_t fLineHeight = 0, fAscent = 0;
  std::map<char16_t, TpiGlyphTexture> fGlyphs;
};
