// Painting helpers shared by the picture generators: noise, a cairo canvas, normal maps from
// height fields, the shipped fonts and the look's palette.
#pragma once

#include <cairo.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mbCommon.h"

// Tileable value noise: lattice values hashed from the seed, smooth interpolation.
class TzNoise {
 public:
  explicit TzNoise(uint64_t aSeed) : fSeed(aSeed) {}
  // aPeriod > 0 wraps the lattice so the noise tiles every aPeriod units.
  double Value(double x, double y, int aPeriod = 0) const;
  // Fractal sum in about -1..1.
  double Fbm(double x, double y, int aOctaves, int aPeriod = 0) const;

 private:
  double Lattice(int x, int y, int aPeriod) const;
  uint64_t fSeed;
};

// Cairo surface → straight-alpha image.
TzMbImage FromSurface(cairo_surface_t* aSurface, bool aHasAlpha);

// The rectangle aX, aY, aW x aH of a straight-alpha image as a premultiplied cairo surface (the
// caller destroys it); aSilhouette paints every covered pixel black.
cairo_surface_t* MbSurfaceOf(const TzMbImage& aImage, int aX, int aY, int aW, int aH, bool aSilhouette = false);
inline cairo_surface_t* MbSurfaceOf(const TzMbImage& aImage) { return MbSurfaceOf(aImage, 0, 0, aImage.Width, aImage.Height); }

struct TzCairo {
  cairo_surface_t* Surface;
  cairo_t* Cr;
  TzCairo(int w, int h);
  ~TzCairo();
  TzCairo(const TzCairo&) = delete;
  TzCairo& operator=(const TzCairo&) = delete;
  TzMbImage Take(bool aHasAlpha) { return FromSurface(Surface, aHasAlpha); }
};

// Normal map of a height field (0..1): RGB = normal × 0.5 + 0.5 with green pointing up the
// picture, alpha = aMask (or 1).
TzMbImage NormalFromHeight(const std::vector<float>& aHeight, int w, int h, double aStrength,
                           const std::vector<float>* aMask, bool aWrap = false);

// Normal map of a picture: its brightness (or its alpha) read as height, softened by aBlur box
// passes; the picture's alpha stays the mask, so sprite sheets keep their frames.
TzMbImage MbNormalOfPicture(const TzMbImage& aPicture, bool aAlphaIsHeight, double aStrength, int aBlur);

// The fonts shipped in Media/, loaded from their files (never through a system lookup).
enum class TzMbFont { Sans, SansBold, Title, TitleBold, Label };
// Sets aFont on aCr at aSize px; throws when the file is missing.
void MbSetFont(cairo_t* aCr, TzMbFont aFont, double aSize);
// Draws UTF-8 text with its left baseline (aAlign 0), centre (0.5) or right end (1) at x, y.
void MbText(cairo_t* aCr, const std::string& aText, double x, double y, double aAlign = 0.0);

struct TzMbRgba {
  double R, G, B, A = 1;
};
// Fills the current path in one colour, then outlines it in another with lines of aWidth.
void MbFillStroke(cairo_t* aCr, const TzMbRgba& aFill, const TzMbRgba& aLine, double aWidth);
// Fills the current path with aFill (which it destroys), then outlines it: lines of aWidth in
// the colour r, g, b, a.
void MbFillOutlined(cairo_t* aCr, cairo_pattern_t* aFill, double r, double g, double b, double a, double aWidth);

// Rounded rectangle path.
void MbRoundRect(cairo_t* aCr, double x, double y, double w, double h, double r);
// Adds painterly grain: noise of amplitude aAmount on the colour of every opaque pixel.
// Writes a proof picture; throws with the file name when it cannot.
void MbWritePng(cairo_surface_t* aSurface, const std::filesystem::path& aFile);

void MbGrain(cairo_surface_t* aSurface, uint64_t aSeed, double aAmount, double aScale = 3.0);

// This file's path, for the generators' dependency lists.
extern const char* const kMbPaintSource;
