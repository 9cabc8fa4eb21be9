#include "piGLText.h"

#include <epoxy/gl.h>

TpiGLText::TpiGLText(const TzString& aFontFile, int32_t aPixelHeight) : fFontFile(aFontFile), fPixelHeight(aPixelHeight) {}

TpiGLText::~TpiGLText() {
  for (auto& [c, g] : fGlyphs)
    if (g.Texture) glDeleteTextures(1, &g.Texture);
}

const TpiGLText::TpiGlyphTexture& TpiGLText::Glyph(char16_t aChar) { return fGlyphs[aChar]; }

int32_t TpiGLText::TextWidth(const TzString& aText) {
  int32_t width = 0;
  for (char16_t c : aText) width += Glyph(c).Advance;
  return width;
}

void TpiGLText::DrawLine(int32_t, int32_t, const TzString&, uint32_t) {}
