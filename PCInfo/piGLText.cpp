/*
 * Caches one alpha texture per character, built the first time the character is met from the glyph
 * source's coverage image. Text is drawn as one textured quad per glyph, with the pen stepping by
 * each glyph's advance. TextWidth and DrawLine both go through Glyph, so even measuring a line
 * creates its textures and needs a current context.
 */
#include "piGLText.h"

#include <epoxy/gl.h>

#include "Platform/zpFonts.h"

TpiGLText::TpiGLText(const TzString& aFamily, int32_t aPoints)
    : fSource(zpCreateGlyphSource({aFamily, aPoints, false, false})) {
  // With no face, ascent and line height stay 0 and every glyph stays blank with no advance.
  if (!fSource) return;
  fAscent = fSource->Ascent();
  fLineHeight = fSource->Ascent() + fSource->Descent();
}

TpiGLText::~TpiGLText() {
  for (auto& entry : fGlyphs)
    if (entry.second.Texture) glDeleteTextures(1, &entry.second.Texture);
}

const TpiGLText::TpiGlyphTexture& TpiGLText::Glyph(char16_t aChar) {
  if (auto it = fGlyphs.find(aChar); it != fGlyphs.end()) return it->second;
  // The entry is inserted before anything can fail. A character that yields no texture is then
  // remembered as a blank and never asked for again.
  TpiGlyphTexture& glyph = fGlyphs[aChar];
  if (!fSource) return glyph;
  TzpGlyphMetrics metrics;
  TzpGlyphImage image;
  fSource->Glyph(aChar, metrics, &image);
  glyph.Advance = metrics.CellIncX;
  glyph.Left = metrics.OriginX;
  glyph.Top = metrics.OriginY;
  glyph.Width = image.Width;
  glyph.Height = image.Height;
  // An empty image, or a coverage buffer too short for its size, leaves a blank that still
  // advances the pen, as a space does.
  if (image.Width <= 0 || image.Height <= 0 || image.Coverage.size() < size_t(image.Width) * size_t(image.Height))
    return glyph;
  // The coverage is the alpha of a white glyph; the colour comes from the vertex colour.
  glGenTextures(1, &glyph.Texture);
  glBindTexture(GL_TEXTURE_2D, glyph.Texture);
  // Coverage rows are one byte per pixel and tightly packed; the default 4-byte alignment would
  // skew glyphs whose width is not a multiple of 4.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Nearest filtering keeps glyphs sharp, because they are drawn at whole-pixel positions and
  // their own size.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, image.Width, image.Height, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
               image.Coverage.data());
  return glyph;
}

int32_t TpiGLText::TextWidth(const TzString& aText) {
  int32_t width = 0;
  for (char16_t c : aText) width += Glyph(c).Advance;
  return width;
}

void TpiGLText::DrawLine(int32_t aX, int32_t aY, const TzString& aText, uint32_t aColorRGB) {
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Modulate multiplies the texel by the vertex colour, so the texture supplies the alpha and
  // glColor supplies the hue.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glColor3ub(static_cast<GLubyte>(aColorRGB >> 16), static_cast<GLubyte>(aColorRGB >> 8),
             static_cast<GLubyte>(aColorRGB));
  const int32_t baseline = aY + fAscent;
  int32_t pen = aX;
  for (char16_t c : aText) {
    const TpiGlyphTexture& glyph = Glyph(c);
    if (glyph.Texture) {
      // Glyph tops are measured upward from the baseline while y grows downward. For example, aY
      // 10 and ascent 15 put the baseline at 25; a Top of 12 draws the quad from y 13.
      const int32_t left = pen + glyph.Left, top = baseline - glyph.Top;
      glBindTexture(GL_TEXTURE_2D, glyph.Texture);
      glBegin(GL_QUADS);
      glTexCoord2i(0, 0);
      glVertex2i(left, top);
      glTexCoord2i(1, 0);
      glVertex2i(left + glyph.Width, top);
      glTexCoord2i(1, 1);
      glVertex2i(left + glyph.Width, top + glyph.Height);
      glTexCoord2i(0, 1);
      glVertex2i(left, top + glyph.Height);
      glEnd();
    }
    pen += glyph.Advance;
  }
  // Texturing and blending are left off again, so untextured fills drawn afterwards come out flat.
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
}
