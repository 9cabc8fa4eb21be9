/*
 * Provides the shared painting layer for the generators: seeded value noise, conversion between
 * cairo's premultiplied ARGB32 surfaces and TzMbImage's straight-alpha float pixels, normal maps
 * built from heights or from a picture's brightness, cached FreeType font faces, and small drawing
 * helpers. A generator typically draws on a TzCairo, grains its surface with MbGrain, and converts
 * it to a TzMbImage before an optional MbNormalOfPicture. MbFillOutlined takes ownership of the
 * pattern it is given. The font cache is guarded by a mutex and its faces are kept for the life of
 * the program.
 */
#include "mbPaint.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <map>
#include <mutex>
#include <stdexcept>

// This is value noise. Lattice values at the four surrounding integer corners are blended with
// smoothstep weights 3t² − 2t³, which flatten the slope at each corner. At x = 2.5 both weights
// are 0.5, an even mix. The result stays within the lattice range, -1 to just under 1.
double TzNoise::Value(double x, double y, int aPeriod) const {
  const double fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const double tx = x - fx, ty = y - fy;
  const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const double a = Lattice(ix, iy, aPeriod), b = Lattice(ix + 1, iy, aPeriod);
  const double c = Lattice(ix, iy + 1, aPeriod), d = Lattice(ix + 1, iy + 1, aPeriod);
  return MbLerp(MbLerp(a, b, sx), MbLerp(c, d, sx), sy);
}

// Each octave doubles the frequency and halves the weight, and dividing by the summed weights
// keeps the result in the range of one octave. Doubling the period with the frequency keeps every
// octave tiling on the same repeat. aOctaves must be at least 1, since norm is the divisor.
double TzNoise::Fbm(double x, double y, int aOctaves, int aPeriod) const {
  double sum = 0.0, amp = 0.5, norm = 0.0;
  for (int o = 0; o < aOctaves; ++o) {
    sum += amp * Value(x, y, aPeriod);
    norm += amp;
    x *= 2.0;
    y *= 2.0;
    if (aPeriod > 0) aPeriod *= 2;
    amp *= 0.5;
  }
  return sum / norm;
}

double TzNoise::Lattice(int x, int y, int aPeriod) const {
  if (aPeriod > 0) {
    // This wraps correctly for negative values too: x = -1 with period 4 gives ((−1 % 4) + 4) % 4
    // = 3.
    x = ((x % aPeriod) + aPeriod) % aPeriod;
    y = ((y % aPeriod) + aPeriod) % aPeriod;
  }
  uint64_t h = fSeed ^ (static_cast<uint64_t>(static_cast<uint32_t>(x)) * 0x9E3779B97F4A7C15ull) ^
               (static_cast<uint64_t>(static_cast<uint32_t>(y)) * 0xC2B2AE3D27D4EB4Full);
  h = (h ^ (h >> 31)) * 0xBF58476D1CE4E5B9ull;
  h ^= h >> 29;
  // The top 53 bits of the mixed hash are scaled to a value from -1 up to just under 1.
  return static_cast<double>(h >> 11) * (2.0 / 9007199254740992.0) - 1.0;
}

TzMbImage FromSurface(cairo_surface_t* aSurface, bool aHasAlpha) {
  cairo_surface_flush(aSurface);
  const int w = cairo_image_surface_get_width(aSurface), h = cairo_image_surface_get_height(aSurface);
  const int stride = cairo_image_surface_get_stride(aSurface);
  const unsigned char* data = cairo_image_surface_get_data(aSurface);
  TzMbImage img(w, h, aHasAlpha);
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      const uint32_t px = row[x];
      const float a = ((px >> 24) & 0xFF) / 255.0f;
      float* p = img.At(x, y);
      // Cairo stores colour already multiplied by alpha, so each channel is divided by alpha·255:
      // alpha 128 with red 64 gives a ≈ 0.502 and red 0.5. Fully transparent pixels get black.
      const float inv = a > 0 ? 1.0f / (a * 255.0f) : 0.0f;
      p[0] = ((px >> 16) & 0xFF) * inv;
      p[1] = ((px >> 8) & 0xFF) * inv;
      p[2] = (px & 0xFF) * inv;
      p[3] = a;
      // Without alpha the colour is multiplied back and alpha set to 1, which flattens the picture
      // over black.
      if (!aHasAlpha) {
        p[0] *= a; p[1] *= a; p[2] *= a; p[3] = 1.0f;
      }
    }
  }
  return img;
}

cairo_surface_t* MbSurfaceOf(const TzMbImage& aImage, int aX, int aY, int aW, int aH, bool aSilhouette) {
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, aW, aH);
  unsigned char* data = cairo_image_surface_get_data(out);
  const int stride = cairo_image_surface_get_stride(out);
  for (int y = 0; y < aH; ++y)
    for (int x = 0; x < aW; ++x) {
      const float* p = aImage.At(aX + x, aY + y);
      // Colours are multiplied by alpha back into cairo's premultiplied form. A silhouette keeps
      // the alpha and zeroes the colour, giving a black shape. The caller owns the new surface and
      // releases it with cairo_surface_destroy.
      auto ch = [&](float v) { return aSilhouette ? 0u : static_cast<uint32_t>(MbClamp(v * p[3], 0, 1) * 255 + 0.5); };
      reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride)[x] =
          (static_cast<uint32_t>(p[3] * 255 + 0.5) << 24) | (ch(p[0]) << 16) | (ch(p[1]) << 8) | ch(p[2]);
    }
  cairo_surface_mark_dirty(out);
  return out;
}

TzCairo::TzCairo(int w, int h) {
  Surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  Cr = cairo_create(Surface);
  cairo_set_antialias(Cr, CAIRO_ANTIALIAS_GOOD);
}

TzCairo::~TzCairo() {
  // The context is destroyed before the surface it draws on.
  cairo_destroy(Cr);
  cairo_surface_destroy(Surface);
}

TzMbImage NormalFromHeight(const std::vector<float>& aHeight, int w, int h, double aStrength,
                           const std::vector<float>* aMask, bool aWrap) {
  TzMbImage img(w, h, true);
  auto H = [&](int x, int y) {
    // With wrap, neighbours come from the opposite edge, so a tiling height map gives a tiling
    // normal map. Otherwise the edge pixel repeats, which gives a slope of zero across the border.
    if (aWrap) {
      x = (x + w) % w;
      y = (y + h) % h;
    } else {
      x = std::clamp(x, 0, w - 1);
      y = std::clamp(y, 0, h - 1);
    }
    return static_cast<double>(aHeight[static_cast<size_t>(y) * w + x]);
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // These are central differences over two pixels, halved. A flat area gives (0.5, 0.5, 1.0)
      // after the mapping from −1..1 to 0..1 below.
      const double dx = (H(x + 1, y) - H(x - 1, y)) * 0.5 * aStrength;
      const double dy = (H(x, y + 1) - H(x, y - 1)) * 0.5 * aStrength;
      double nx = -dx, ny = dy, nz = 1.0;  // image y runs down, normal y up
      const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
      nx /= len; ny /= len; nz /= len;
      float* p = img.At(x, y);
      p[0] = static_cast<float>(nx * 0.5 + 0.5);
      p[1] = static_cast<float>(ny * 0.5 + 0.5);
      p[2] = static_cast<float>(nz * 0.5 + 0.5);
      p[3] = aMask ? (*aMask)[static_cast<size_t>(y) * w + x] : 1.0f;
    }
  return img;
}

TzMbImage MbNormalOfPicture(const TzMbImage& aPicture, bool aAlphaIsHeight, double aStrength, int aBlur) {
  const int w = aPicture.Width, h = aPicture.Height;
  std::vector<float> height(static_cast<size_t>(w) * h), mask(height.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float* p = aPicture.At(x, y);
      const size_t i = static_cast<size_t>(y) * w + x;
      // Brightness is weighted by the usual luminance factors and multiplied by alpha. Transparent
      // parts therefore sit at height 0 and a shape's edge becomes a slope.
      height[i] = aAlphaIsHeight ? p[3] : static_cast<float>((0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]) * p[3]);
      mask[i] = p[3];
    }
  // A small box blur: pixel noise would otherwise become speckled lighting.
  for (int pass = 0; pass < aBlur; ++pass) {
    std::vector<float> tmp(height.size());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        double sum = 0;
        int n = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int xx = x + dx, yy = y + dy;
            // Neighbours outside the picture are skipped, so a corner averages 4 values and an
            // edge 6, not 9.
            if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
            sum += height[static_cast<size_t>(yy) * w + xx];
            ++n;
          }
        tmp[static_cast<size_t>(y) * w + x] = static_cast<float>(sum / n);
      }
    height.swap(tmp);
  }
  // The mask carries the picture's alpha into the normal map, so transparent areas stay
  // transparent.
  return NormalFromHeight(height, w, h, aStrength * 10.0, &mask);
}

namespace {

const char* FontFile(TzMbFont aFont) {
  switch (aFont) {
    case TzMbFont::Sans: return VORLAN_FONT_SANS;
    case TzMbFont::SansBold: return VORLAN_FONT_SANS_BOLD;
    case TzMbFont::Title: return VORLAN_FONT_TITLE;
    case TzMbFont::TitleBold: return VORLAN_FONT_TITLE_BOLD;
    case TzMbFont::Label: return VORLAN_FONT_LABEL;
  }
  // This is reached only if aFont holds a value outside the enum. FT_New_Face then fails on the
  // empty name and FontFace throws.
  return "";
}

// Faces live as long as the program: cairo keeps its own references to them.
cairo_font_face_t* FontFace(TzMbFont aFont) {
  static std::mutex lock;
  static FT_Library library = nullptr;
  static std::map<TzMbFont, cairo_font_face_t*> faces;
  std::lock_guard<std::mutex> guard(lock);
  auto it = faces.find(aFont);
  if (it != faces.end()) return it->second;
  if (!library && FT_Init_FreeType(&library) != 0) throw std::runtime_error("cannot start FreeType");
  FT_Face face = nullptr;
  const char* file = FontFile(aFont);
  if (FT_New_Face(library, file, 0, &face) != 0)
    throw std::runtime_error(std::string("cannot read the font ") + file + " (run scripts/install-deps.sh)");
  cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, 0);
  faces[aFont] = cf;
  return cf;
}

}  // namespace

void MbSetFont(cairo_t* aCr, TzMbFont aFont, double aSize) {
  // The font face is looked up or loaded on first use for each font. A missing font file throws
  // from here.
  cairo_set_font_face(aCr, FontFace(aFont));
  cairo_set_font_size(aCr, aSize);
}

void MbText(cairo_t* aCr, const std::string& aText, double x, double y, double aAlign) {
  cairo_text_extents_t ext;
  cairo_text_extents(aCr, aText.c_str(), &ext);
  // The x_advance width positions the text: aAlign 0 starts it at x, 0.5 centres it and 1 ends it
  // there, with y as the baseline. Cairo's show_text leaves the current point after the text.
  cairo_move_to(aCr, x - ext.x_advance * aAlign, y);
  cairo_show_text(aCr, aText.c_str());
}

void MbFillStroke(cairo_t* aCr, const TzMbRgba& aFill, const TzMbRgba& aLine, double aWidth) {
  cairo_set_source_rgba(aCr, aFill.R, aFill.G, aFill.B, aFill.A);
  // fill_preserve keeps the path for the stroke, and the stroke then clears it.
  cairo_fill_preserve(aCr);
  cairo_set_source_rgba(aCr, aLine.R, aLine.G, aLine.B, aLine.A);
  cairo_set_line_width(aCr, aWidth);
  cairo_stroke(aCr);
}

void MbFillOutlined(cairo_t* aCr, cairo_pattern_t* aFill, double r, double g, double b, double a, double aWidth) {
  cairo_set_source(aCr, aFill);
  cairo_fill_preserve(aCr);
  // The pattern is released after the fill, so the caller must not use it again.
  cairo_pattern_destroy(aFill);
  cairo_set_source_rgba(aCr, r, g, b, a);
  cairo_set_line_width(aCr, aWidth);
  cairo_stroke(aCr);
}

void MbRoundRect(cairo_t* aCr, double x, double y, double w, double h, double r) {
  // The radius is capped at half the shorter side: a 16 x 14 box with radius 7 gets semicircular
  // ends.
  r = std::min({r, w / 2, h / 2});
  // A new sub-path keeps the first arc from being joined by a line to any current point.
  cairo_new_sub_path(aCr);
  cairo_arc(aCr, x + w - r, y + r, r, -kMbPi / 2, 0);
  cairo_arc(aCr, x + w - r, y + h - r, r, 0, kMbPi / 2);
  cairo_arc(aCr, x + r, y + h - r, r, kMbPi / 2, kMbPi);
  cairo_arc(aCr, x + r, y + r, r, kMbPi, 1.5 * kMbPi);
  cairo_close_path(aCr);
}

void MbGrain(cairo_surface_t* aSurface, uint64_t aSeed, double aAmount, double aScale) {
  cairo_surface_flush(aSurface);
  TzNoise noise(aSeed);
  const int w = cairo_image_surface_get_width(aSurface), h = cairo_image_surface_get_height(aSurface);
  const int stride = cairo_image_surface_get_stride(aSurface);
  unsigned char* data = cairo_image_surface_get_data(aSurface);
  for (int y = 0; y < h; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      const uint32_t px = row[x];
      const int a = static_cast<int>(px >> 24);
      if (a == 0) continue;
      // The noise is scaled by alpha so that the change fits the premultiplied values. With amount
      // 0.05, an opaque pixel moves by at most about ±13 levels.
      const double n = noise.Fbm(x / aScale, y / aScale, 2) * aAmount * a;
      auto ch = [&](int shift) {
        const int v = static_cast<int>((px >> shift) & 0xFF) + static_cast<int>(std::lround(n));
        // Clamping each channel to 0..a keeps every colour within its alpha, as premultiplied
        // ARGB32 requires.
        return static_cast<uint32_t>(std::clamp(v, 0, a)) << shift;
      };
      row[x] = (px & 0xFF000000u) | ch(16) | ch(8) | ch(0);
    }
  }
  cairo_surface_mark_dirty(aSurface);
}

const char* const kMbPaintSource = __FILE__;

void MbWritePng(cairo_surface_t* aSurface, const std::filesystem::path& aFile) {
  // A failed write throws with the file's path.
  if (cairo_surface_write_to_png(aSurface, aFile.string().c_str()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot write " + aFile.string());
}
