// The sectors' pictures: the shared sky, every layer picture a layout.txt places, and the rain
// masks. Painters work in world units (y down) so pieces of one layer meet without a seam and
// the shadow ground repaints exactly the ground of the street behind it. Far layers are lighter,
// bluer and softer; near ones darker and sharper; sodium light is painted warm against the
// cold night, since level pictures have no normal maps.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "mbCommon.h"
#include "mbLayout.h"
#include "mbPaint.h"

namespace {

constexpr double kPxPerUnit = 120.0;

// ---- the shared sky ----

int PowerOfTwo(const TzMbJob& aJob, const char* aKey, int aDefault) {
  const int v = aJob.Params.Int(aKey, aDefault);
  if (v & (v - 1)) throw std::runtime_error(std::string(aKey) + " must be a power of two (the sky tiles)");
  return v;
}

// A sky picture that tiles left-right: aColour(v, n) gives the colour from the height v (0 at
// the top, 1 at the bottom) and noise n that wraps every aPeriod lattice cells across.
template <typename TColour>
TzMbImage SkyLayer(const TzMbJob& aJob, int aHeight, bool aAlpha, int aPeriod, double aRowScale, TColour aColour) {
  const int w = PowerOfTwo(aJob, "width", 1024), h = PowerOfTwo(aJob, "height", aHeight);
  TzNoise noise(aJob.Seed);
  TzMbImage img(w, h, aAlpha);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double v = (y + 0.5) / h;
      const TzMbRgba c = aColour(v, noise.Fbm(x * aPeriod / static_cast<double>(w), y / aRowScale, 5, aPeriod));
      float* p = img.At(x, y);
      p[0] = static_cast<float>(c.R), p[1] = static_cast<float>(c.G), p[2] = static_cast<float>(c.B), p[3] = static_cast<float>(c.A);
    }
  return img;
}

// Far night sky: deep blue overhead, slow cloud banks, a dull warm haze of the burning city low.
TzMbImage SkySheet(const TzMbJob& aJob) {
  return SkyLayer(aJob, 512, false, 4, 90.0, [](double v, double n) {
    const double cloud = MbSmoothStep(-0.15, 0.45, n) * 0.55;
    return TzMbRgba{MbLerp(MbLerp(0.03, 0.16, v * v), 0.20 + 0.10 * v, cloud), MbLerp(MbLerp(0.05, 0.15, v * v), 0.22 + 0.08 * v, cloud),
                    MbLerp(MbLerp(0.12, 0.22, v), 0.30 + 0.02 * v, cloud), 1.0};
  });
}

// Drifting clouds with alpha, fading out at the top and bottom, their undersides darker.
TzMbImage CloudSheet(const TzMbJob& aJob) {
  return SkyLayer(aJob, 256, true, 6, 40.0, [](double v, double n) {
    const double fade = MbSmoothStep(0.0, 0.3, v) * MbSmoothStep(1.0, 0.6, v);
    const double lit = MbClamp(0.5 - (v - 0.5) * 0.8 + n * 0.3, 0.0, 1.0);
    return TzMbRgba{0.30 + 0.20 * lit, 0.33 + 0.20 * lit, 0.42 + 0.22 * lit, MbSmoothStep(-0.2, 0.35, n) * fade * 0.85};
  });
}

// ---- the layer painter ----

struct TzRgb {
  double R, G, B;
};

// Depth tone of a layer: far is light and blue, near dark.
TzRgb LayerTone(TzMbLayer aLayer) {
  switch (aLayer) {
    case TzMbLayer::Far: return {0.17, 0.20, 0.29};
    case TzMbLayer::Middle: return {0.10, 0.12, 0.18};
    case TzMbLayer::Near: return {0.075, 0.08, 0.10};
    case TzMbLayer::ForegroundFar: return {0.035, 0.035, 0.045};
    case TzMbLayer::ForegroundNear: return {0.02, 0.02, 0.028};
  }
  return {0, 0, 0};
}

// A facade of the automatic street row: x range and roof line.
struct TzFacade {
  double Left, Right, Top;
  int Teeth;
};

// The row of facades behind a near picture, from its member name only (the rain mask needs the
// same roofs as the picture).
std::vector<TzFacade> Facades(const TzMbLayout& aLayout, const TzMbLayoutPicture& aPic, double aLowest) {
  TzMbRandom r(MbHash("facades:" + aLayout.File + ":" + aPic.Member));
  std::vector<TzFacade> out;
  const double top = aPic.Top() + 0.15;
  double x = std::floor(aPic.Left() / 2.0) * 2.0 - r.Range(0, 2);
  while (x < aPic.Right()) {
    const double w = r.Range(1.6, 4.2);
    out.push_back({x, x + w, MbLerp(top, aLowest, r.Uniform()), 2 + r.Below(3)});
    x += w;
  }
  return out;
}

// The lowest a near facade's roof may come: low enough to vary, high enough to hide the sky's
// lower edge behind it.
double FacadeLowest(const TzMbLayout& aLayout, const TzMbLayoutPicture& aPic) {
  return std::min({aLayout.Ground - 2.2, aPic.Top() + (aPic.Bottom() - aPic.Top()) * 0.5, 1.6});
}

struct TzPainter {
  const TzMbLayout& Layout;
  const TzMbLayoutPicture& Pic;
  TzCairo Canvas;
  cairo_t* Cr;
  TzMbRandom Rnd;
  TzPainter(const TzMbLayout& aLayout, const TzMbLayoutPicture& aPic)
      : Layout(aLayout), Pic(aPic), Canvas(static_cast<int>(std::lround(aPic.Width)), static_cast<int>(std::lround(aPic.Height))),
        Cr(Canvas.Cr), Rnd(MbHash("paint:" + aLayout.File + ":" + aPic.Member)) {
    // World units, y down, the picture's box mapped onto its pixels.
    cairo_scale(Cr, kPxPerUnit, kPxPerUnit);
    cairo_translate(Cr, -aPic.Left(), -aPic.Top());
  }
  int Width() const { return cairo_image_surface_get_width(Canvas.Surface); }
  int Height() const { return cairo_image_surface_get_height(Canvas.Surface); }
  // World point of a pixel centre.
  double WorldX(int x) const { return Pic.Left() + (x + 0.5) / kPxPerUnit; }
  double WorldY(int y) const { return Pic.Top() + (y + 0.5) / kPxPerUnit; }
  void Rgb(const TzRgb& c, double a = 1.0) { cairo_set_source_rgba(Cr, c.R, c.G, c.B, a); }
};

TzRgb Mix(const TzRgb& a, const TzRgb& b, double t) { return {MbLerp(a.R, b.R, t), MbLerp(a.G, b.G, t), MbLerp(a.B, b.B, t)}; }
TzRgb Scale(const TzRgb& a, double k) { return {a.R * k, a.G * k, a.B * k}; }

const TzRgb kSodium = {1.0, 0.70, 0.32};
const TzRgb kCold = {0.55, 0.68, 1.0};

// Warm light of the lamps the layout names (props "glow"), at a world point, 0..1.
double LampLight(const TzMbLayout& aLayout, double x, double y) {
  double sum = 0;
  for (const TzMbLayoutProp& p : aLayout.Props)
    if (p.Kind == "glow") {
      const double dx = (x - p.X) / (p.Width / 2), dy = (y - p.Y) / (p.Height / 2);
      sum += std::pow(MbClamp(1.0 - std::sqrt(dx * dx + dy * dy), 0.0, 1.0), 1.6);
    }
  return MbClamp(sum, 0.0, 1.0);
}

// Wet asphalt at a world point: dark, with slow patches, puddle sheen and the lamps mirrored
// as long warm streaks. The street and its shadow ground both call it, so they match.
TzRgb WetGround(const TzMbLayout& aLayout, const TzNoise& aNoise, double x, double y) {
  const double depth = MbClamp((y - aLayout.Ground + 0.4) / 1.2, 0.0, 1.0);  // 0 at the back, 1 at the front
  const double n = aNoise.Fbm(x * 1.5, y * 6.0, 4);
  const double grit = aNoise.Value(x * 40.0, y * 40.0) * 0.5 + aNoise.Value(x * 90.0, y * 70.0) * 0.3;
  TzRgb c = {0.085 + 0.03 * n, 0.09 + 0.03 * n, 0.115 + 0.035 * n};
  c = Scale(c, 1.0 - 0.25 * depth + grit * 0.12);
  const double sheen = MbSmoothStep(0.15, 0.5, aNoise.Fbm(x * 0.6 + 7.0, y * 14.0, 3));
  c = Mix(c, {0.20, 0.24, 0.32}, sheen * 0.35);
  // Lamp streaks: the pools lie lower than their lamps, stretched down the wet street.
  double warm = 0;
  for (const TzMbLayoutProp& p : aLayout.Props)
    if (p.Kind == "glow") {
      const double dx = (x - p.X) / (p.Width * 0.35);
      warm += std::exp(-dx * dx) * (0.45 + 0.55 * sheen) * MbSmoothStep(aLayout.Ground - 0.5, aLayout.Ground + 0.5, y);
    }
  warm = MbClamp(warm, 0.0, 1.0) * (0.6 + 0.4 * aNoise.Value(x * 2.0, y * 30.0));
  return Mix(c, kSodium, warm * 0.45);
}

// ---- props ----

void Polygon(cairo_t* cr, const std::vector<std::pair<double, double>>& aPts) {
  cairo_new_path(cr);
  for (size_t i = 0; i < aPts.size(); ++i)
    if (i == 0) cairo_move_to(cr, aPts[i].first, aPts[i].second);
    else cairo_line_to(cr, aPts[i].first, aPts[i].second);
  cairo_close_path(cr);
}

// A cold rim along the top of the current path, as rain-wet edges catch the sky.
void Rim(TzPainter& P, double aWidth, double aAlpha) {
  cairo_set_source_rgba(P.Cr, kCold.R, kCold.G, kCold.B, aAlpha);
  cairo_set_line_width(P.Cr, aWidth);
  cairo_stroke(P.Cr);
}

void Windows(TzPainter& P, double x0, double x1, double top, double bottom, double aLitShare, double aSize) {
  const double cellW = aSize * 1.9, cellH = aSize * 2.6;
  for (double wy = top + cellH * 0.8; wy < bottom - cellH; wy += cellH)
    for (double wx = x0 + cellW * 0.5; wx < x1 - cellW; wx += cellW) {
      const double roll = P.Rnd.Uniform();
      cairo_rectangle(P.Cr, wx, wy, aSize, aSize * 1.5);
      if (roll < aLitShare) {
        cairo_set_source_rgba(P.Cr, kSodium.R, kSodium.G * 0.95, kSodium.B, 0.55 + 0.4 * P.Rnd.Uniform());
      } else if (roll < 0.55) {
        cairo_set_source_rgba(P.Cr, 0, 0, 0.01, 0.55);  // broken, dark
      } else {
        cairo_set_source_rgba(P.Cr, 0.25, 0.3, 0.42, 0.25);  // glass catching the sky
      }
      cairo_fill(P.Cr);
    }
}

// A building: broken roof line, windows, a wet rim; aTone by depth.
void Building(TzPainter& P, double x0, double x1, double top, double bottom, int aTeeth, const TzRgb& aTone, double aLit,
              double aWindow) {
  std::vector<std::pair<double, double>> pts = {{x0, bottom}, {x0, top}};
  for (int t = 1; t <= aTeeth; ++t) {
    const double tx = x0 + (x1 - x0) * t / aTeeth;
    pts.emplace_back(tx - (x1 - x0) / aTeeth * 0.5, top + P.Rnd.Range(0, 0.35) * (t % 2));
    pts.emplace_back(tx, top + P.Rnd.Range(0, 0.12));
  }
  pts.emplace_back(x1, bottom);
  Polygon(P.Cr, pts);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, top, 0, bottom);
  cairo_pattern_add_color_stop_rgb(g, 0, aTone.R * 1.25, aTone.G * 1.25, aTone.B * 1.3);
  cairo_pattern_add_color_stop_rgb(g, 1, aTone.R * 0.8, aTone.G * 0.8, aTone.B * 0.85);
  cairo_set_source(P.Cr, g);
  cairo_fill_preserve(P.Cr);
  cairo_pattern_destroy(g);
  cairo_save(P.Cr);
  cairo_clip_preserve(P.Cr);
  Rim(P, 0.05, 0.35);
  cairo_restore(P.Cr);
  cairo_new_path(P.Cr);
  if (aWindow > 0) Windows(P, x0, x1, top + 0.3, bottom, aLit, aWindow);
}

// A heap of junk: boards, tyres, twisted metal; the barricade and rubble.
void Heap(TzPainter& P, const TzMbLayoutProp& p, const TzRgb& aTone) {
  const double x0 = p.X - p.Width / 2, x1 = p.X + p.Width / 2, top = p.Y - p.Height / 2, bottom = p.Y + p.Height / 2;
  std::vector<std::pair<double, double>> pts = {{x0, bottom}};
  const int n = std::max(6, static_cast<int>(p.Width * 4));
  for (int i = 0; i <= n; ++i) {
    const double t = static_cast<double>(i) / n;
    const double hump = std::sin(t * kMbPi);
    pts.emplace_back(MbLerp(x0, x1, t), MbLerp(bottom, top, std::pow(hump, 0.6)) + P.Rnd.Range(-0.18, 0.18) * p.Height * 0.3);
  }
  pts.emplace_back(x1, bottom);
  Polygon(P.Cr, pts);
  P.Rgb(aTone);
  cairo_fill_preserve(P.Cr);
  Rim(P, 0.04, 0.3);
  // Boards and poles sticking out.
  cairo_set_line_cap(P.Cr, CAIRO_LINE_CAP_BUTT);
  for (int i = 0; i < n; ++i) {
    const double bx = P.Rnd.Range(x0 + 0.2, x1 - 0.2), by = P.Rnd.Range(top + p.Height * 0.2, bottom - 0.1);
    const double a = P.Rnd.Range(-1.2, 1.2), len = P.Rnd.Range(0.4, 1.4);
    cairo_move_to(P.Cr, bx, by);
    cairo_line_to(P.Cr, bx + std::sin(a) * len, by - std::cos(a) * len * 0.8);
    P.Rgb(Scale(aTone, 1.6 + P.Rnd.Uniform()));
    cairo_set_line_width(P.Cr, P.Rnd.Range(0.05, 0.14));
    cairo_stroke(P.Cr);
  }
  // Tyres.
  for (int i = 0; i < n / 3; ++i) {
    const double tx = P.Rnd.Range(x0 + 0.4, x1 - 0.4), ty = P.Rnd.Range(p.Y, bottom - 0.25);
    cairo_arc(P.Cr, tx, ty, 0.28, 0, 2 * kMbPi);
    cairo_set_source_rgb(P.Cr, 0.02, 0.02, 0.025);
    cairo_set_line_width(P.Cr, 0.12);
    cairo_stroke(P.Cr);
  }
}

// A wrecked car or truck: body, cab, dark windows, flat tyres. The roof's top is the box top.
void Vehicle(TzPainter& P, const TzMbLayoutProp& p, bool aTruck) {
  const double x0 = p.X - p.Width / 2, x1 = p.X + p.Width / 2, top = p.Y - p.Height / 2, bottom = p.Y + p.Height / 2;
  const TzRgb body = aTruck ? TzRgb{0.13, 0.12, 0.10} : TzRgb{0.16, 0.09, 0.08};
  const double belt = MbLerp(top, bottom, 0.45);
  if (aTruck) {  // cab on the right, open bed on the left
    const double cab = x1 - p.Width * 0.28;
    Polygon(P.Cr, {{x0, bottom - 0.2}, {x0, belt}, {cab, belt}, {cab, top}, {x1 - 0.25, top}, {x1, belt}, {x1, bottom - 0.2}});
  } else {
    Polygon(P.Cr, {{x0, bottom - 0.2}, {x0 + 0.03, belt}, {x0 + p.Width * 0.06, belt - 0.05}, {x0 + p.Width * 0.12, top},
                   {x1 - p.Width * 0.12, top}, {x1 - p.Width * 0.05, belt - 0.05}, {x1, belt + 0.05}, {x1, bottom - 0.2}});
  }
  cairo_pattern_t* g = cairo_pattern_create_linear(0, top, 0, bottom);
  cairo_pattern_add_color_stop_rgb(g, 0, body.R * 1.6, body.G * 1.6, body.B * 1.7);
  cairo_pattern_add_color_stop_rgb(g, 1, body.R * 0.5, body.G * 0.5, body.B * 0.5);
  cairo_set_source(P.Cr, g);
  cairo_fill_preserve(P.Cr);
  cairo_pattern_destroy(g);
  Rim(P, 0.035, 0.55);
  // Windows, one broken.
  const double wx0 = aTruck ? x1 - p.Width * 0.25 : x0 + p.Width * 0.16, wx1 = aTruck ? x1 - 0.3 : x1 - p.Width * 0.16;
  cairo_rectangle(P.Cr, wx0, top + 0.08, wx1 - wx0, belt - top - 0.15);
  cairo_set_source_rgba(P.Cr, 0.02, 0.03, 0.05, 0.95);
  cairo_fill(P.Cr);
  // Flat tyres.
  for (double tx : {x0 + p.Width * 0.18, x1 - p.Width * 0.18}) {
    cairo_save(P.Cr);
    cairo_translate(P.Cr, tx, bottom - 0.25);
    cairo_scale(P.Cr, 1.0, 0.8);
    cairo_arc(P.Cr, 0, 0, 0.3, 0, 2 * kMbPi);
    cairo_restore(P.Cr);
    cairo_set_source_rgb(P.Cr, 0.015, 0.015, 0.02);
    cairo_fill(P.Cr);
  }
  // Rust streaks.
  for (int i = 0; i < 12; ++i) {
    const double sx = P.Rnd.Range(x0 + 0.1, x1 - 0.1);
    cairo_rectangle(P.Cr, sx, belt, 0.03, P.Rnd.Range(0.1, 0.4));
    cairo_set_source_rgba(P.Cr, 0.35, 0.16, 0.07, 0.35);
    cairo_fill(P.Cr);
  }
}

// A street lamp: the box's (x, y) is the head, Width the arm (negative: arm to the left),
// Height the pole down to its foot.
void Lamp(TzPainter& P, const TzMbLayoutProp& p, const TzRgb& aTone) {
  const double poleX = p.X - p.Width, foot = p.Y + p.Height;
  cairo_set_line_cap(P.Cr, CAIRO_LINE_CAP_BUTT);
  P.Rgb(aTone);
  cairo_set_line_width(P.Cr, 0.16);
  cairo_move_to(P.Cr, poleX, foot);
  cairo_line_to(P.Cr, poleX, p.Y + 0.3);
  cairo_curve_to(P.Cr, poleX, p.Y - 0.02, poleX + p.Width * 0.3, p.Y - 0.06, p.X, p.Y - 0.04);
  cairo_stroke(P.Cr);
  cairo_rectangle(P.Cr, poleX - 0.16, foot - 0.35, 0.32, 0.35);  // foot
  cairo_fill(P.Cr);
  // Rim on the side towards the light.
  cairo_move_to(P.Cr, poleX + 0.07, foot - 0.35);
  cairo_line_to(P.Cr, poleX + 0.07, p.Y + 0.3);
  cairo_set_source_rgba(P.Cr, kSodium.R, kSodium.G, kSodium.B, 0.35);
  cairo_set_line_width(P.Cr, 0.03);
  cairo_stroke(P.Cr);
  // Head and its burning bulb.
  Polygon(P.Cr, {{p.X - 0.3, p.Y + 0.02}, {p.X + 0.3, p.Y + 0.02}, {p.X + 0.18, p.Y - 0.1}, {p.X - 0.18, p.Y - 0.1}});
  P.Rgb(aTone);
  cairo_fill(P.Cr);
  cairo_pattern_t* g = cairo_pattern_create_radial(p.X, p.Y + 0.06, 0, p.X, p.Y + 0.06, 0.22);
  cairo_pattern_add_color_stop_rgba(g, 0, 1.0, 0.93, 0.7, 1.0);
  cairo_pattern_add_color_stop_rgba(g, 0.15, kSodium.R, kSodium.G, kSodium.B, 0.7);
  cairo_pattern_add_color_stop_rgba(g, 1, kSodium.R, kSodium.G * 0.8, kSodium.B, 0.0);
  cairo_set_source(P.Cr, g);
  cairo_arc(P.Cr, p.X, p.Y + 0.06, 0.22, 0, 2 * kMbPi);
  cairo_fill(P.Cr);
  cairo_pattern_destroy(g);
}

// A slab: ledge, balcony, walkway or roof edge, turned by the optional angle.
void Slab(TzPainter& P, const TzMbLayoutProp& p, double aAngle, const TzRgb& aTone) {
  cairo_save(P.Cr);
  cairo_translate(P.Cr, p.X, p.Y);
  cairo_rotate(P.Cr, aAngle * kMbPi / 180.0);
  cairo_rectangle(P.Cr, -p.Width / 2, -p.Height / 2, p.Width, p.Height);
  P.Rgb(Scale(aTone, 1.5));
  cairo_fill(P.Cr);
  cairo_rectangle(P.Cr, -p.Width / 2, -p.Height / 2, p.Width, 0.03);
  cairo_set_source_rgba(P.Cr, kCold.R, kCold.G, kCold.B, 0.6);
  cairo_fill(P.Cr);
  // Brackets under it.
  for (double bx : {-p.Width / 2 + 0.15, p.Width / 2 - 0.15}) {
    Polygon(P.Cr, {{bx - 0.04, p.Height / 2}, {bx + 0.04, p.Height / 2}, {bx + 0.04, p.Height / 2 + 0.35}});
    P.Rgb(Scale(aTone, 1.2));
    cairo_fill(P.Cr);
  }
  cairo_restore(P.Cr);
}

// A box: crate, transformer, lock box, dumpster, metal box.
void Box(TzPainter& P, const TzMbLayoutProp& p, const TzRgb& aColour, bool aPanel) {
  const double x0 = p.X - p.Width / 2, top = p.Y - p.Height / 2;
  cairo_rectangle(P.Cr, x0, top, p.Width, p.Height);
  P.Rgb(aColour);
  cairo_fill_preserve(P.Cr);
  Rim(P, 0.03, 0.45);
  if (aPanel) {  // ribs and a warning plate (a shape, no words)
    for (double rx = x0 + 0.12; rx < x0 + p.Width - 0.05; rx += 0.16) {
      cairo_rectangle(P.Cr, rx, top + 0.1, 0.05, p.Height - 0.2);
      P.Rgb(Scale(aColour, 0.6));
      cairo_fill(P.Cr);
    }
    Polygon(P.Cr, {{p.X, top + 0.15}, {p.X + 0.15, top + 0.4}, {p.X - 0.15, top + 0.4}});
    cairo_set_source_rgba(P.Cr, 0.85, 0.65, 0.1, 0.8);
    cairo_fill(P.Cr);
  }
}

// Bars of a grating or a fence, with the frame around them.
void Bars(TzPainter& P, const TzMbLayoutProp& p, const TzRgb& aTone, double aGap) {
  const double x0 = p.X - p.Width / 2, x1 = p.X + p.Width / 2, top = p.Y - p.Height / 2, bottom = p.Y + p.Height / 2;
  P.Rgb(aTone);
  for (double bx = x0 + 0.05; bx <= x1; bx += aGap) cairo_rectangle(P.Cr, bx, top, 0.06, p.Height);
  cairo_rectangle(P.Cr, x0, top, p.Width, 0.1);
  cairo_rectangle(P.Cr, x0, MbLerp(top, bottom, 0.5), p.Width, 0.08);
  cairo_rectangle(P.Cr, x0, bottom - 0.1, p.Width, 0.1);
  cairo_fill(P.Cr);
  for (double bx = x0 + 0.05; bx <= x1; bx += aGap) {
    cairo_rectangle(P.Cr, bx, top, 0.02, p.Height);
    cairo_set_source_rgba(P.Cr, kCold.R, kCold.G, kCold.B, 0.25);
    cairo_fill(P.Cr);
  }
}

// A dark opening: doorway, alley mouth, hole, manhole (flat ellipse when wider than high).
void Hole(TzPainter& P, const TzMbLayoutProp& p) {
  cairo_save(P.Cr);
  cairo_translate(P.Cr, p.X, p.Y);
  if (p.Width > p.Height * 2) {
    cairo_scale(P.Cr, p.Width / 2, p.Height / 2);
    cairo_arc(P.Cr, 0, 0, 1, 0, 2 * kMbPi);
  } else {
    cairo_move_to(P.Cr, -p.Width / 2, p.Height / 2);
    cairo_line_to(P.Cr, -p.Width / 2, -p.Height / 2 + p.Width / 2);
    cairo_arc(P.Cr, 0, -p.Height / 2 + p.Width / 2, p.Width / 2, kMbPi, 2 * kMbPi);
    cairo_line_to(P.Cr, p.Width / 2, p.Height / 2);
    cairo_close_path(P.Cr);
  }
  cairo_restore(P.Cr);
  cairo_set_source_rgba(P.Cr, 0.008, 0.008, 0.012, 0.97);
  cairo_fill_preserve(P.Cr);
  cairo_set_source_rgba(P.Cr, 0.3, 0.33, 0.4, 0.5);
  cairo_set_line_width(P.Cr, 0.04);
  cairo_stroke(P.Cr);
}

// An old brick wall: courses of bricks, mortar lines, darker at the foot.
void Bricks(TzPainter& P, const TzMbLayoutProp& p) {
  const double x0 = p.X - p.Width / 2, top = p.Y - p.Height / 2;
  cairo_rectangle(P.Cr, x0, top, p.Width, p.Height);
  cairo_set_source_rgb(P.Cr, 0.05, 0.04, 0.04);
  cairo_fill(P.Cr);
  const double bh = 0.16, bw = 0.36;
  int row = 0;
  for (double by = top; by < top + p.Height - 0.01; by += bh, ++row)
    for (double bx = x0 - (row % 2) * bw / 2; bx < x0 + p.Width; bx += bw) {
      const double l = std::max(bx, x0) + 0.015, r = std::min(bx + bw, x0 + p.Width) - 0.015;
      if (r <= l) continue;
      const double k = P.Rnd.Range(0.7, 1.2);
      cairo_rectangle(P.Cr, l, by + 0.015, r - l, bh - 0.03);
      cairo_set_source_rgb(P.Cr, 0.24 * k, 0.11 * k, 0.08 * k);
      cairo_fill(P.Cr);
    }
}

// Stairs going down into the ground: steps as dark ledges.
void Stairs(TzPainter& P, const TzMbLayoutProp& p, const TzRgb& aTone) {
  Hole(P, {p.Kind, p.Layer, p.X, p.Y, p.Width, p.Height, p.Line});
  const int steps = 6;
  for (int i = 0; i < steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    cairo_rectangle(P.Cr, p.X - p.Width / 2 + t * p.Width * 0.4, p.Y - p.Height / 2 + t * p.Height + 0.1, p.Width * (1 - t * 0.4), 0.05);
    P.Rgb(Scale(aTone, 2.0 - t * 1.5));
    cairo_fill(P.Cr);
  }
}

// Sagging wires between two posts, or a single cable across the box.
void Wires(TzPainter& P, const TzMbLayoutProp& p) {
  const double x0 = p.X - p.Width / 2, x1 = p.X + p.Width / 2, top = p.Y - p.Height / 2;
  cairo_set_source_rgba(P.Cr, 0.01, 0.01, 0.015, 1.0);
  for (int i = 0; i < 3; ++i) {
    const double y0 = top + i * 0.12, sag = p.Height * P.Rnd.Range(0.5, 1.0);
    cairo_move_to(P.Cr, x0, y0);
    cairo_curve_to(P.Cr, MbLerp(x0, x1, 0.3), y0 + sag, MbLerp(x0, x1, 0.7), y0 + sag, x1, y0 + P.Rnd.Range(-0.1, 0.1));
    cairo_set_line_width(P.Cr, 0.035);
    cairo_stroke(P.Cr);
  }
}

// The Library: a wide classical front with columns and a pediment; dark, a few lit windows.
void Library(TzPainter& P, const TzMbLayoutProp& p, const TzRgb& aTone) {
  const double x0 = p.X - p.Width / 2, x1 = p.X + p.Width / 2, top = p.Y - p.Height / 2, bottom = p.Y + p.Height / 2;
  Polygon(P.Cr, {{x0, bottom}, {x0, top + 1.0}, {p.X, top}, {x1, top + 1.0}, {x1, bottom}});
  P.Rgb(Scale(aTone, 1.3));
  cairo_fill_preserve(P.Cr);
  Rim(P, 0.05, 0.4);
  const int columns = std::max(4, static_cast<int>(p.Width / 1.2));
  for (int i = 0; i <= columns; ++i) {
    const double cx = MbLerp(x0 + 0.4, x1 - 0.4, static_cast<double>(i) / columns);
    cairo_rectangle(P.Cr, cx - 0.14, top + 1.3, 0.28, bottom - top - 1.6);
    P.Rgb(Scale(aTone, 1.9));
    cairo_fill(P.Cr);
  }
  for (int i = 0; i < columns; ++i) {
    const double cx = MbLerp(x0 + 0.4, x1 - 0.4, (i + 0.5) / columns);
    cairo_rectangle(P.Cr, cx - 0.25, top + 1.7, 0.5, 0.9);
    if (P.Rnd.Uniform() < 0.3) cairo_set_source_rgba(P.Cr, kSodium.R, kSodium.G, kSodium.B, 0.6);
    else cairo_set_source_rgba(P.Cr, 0.01, 0.01, 0.02, 0.9);
    cairo_fill(P.Cr);
  }
  cairo_rectangle(P.Cr, x0 - 0.2, bottom - 0.3, p.Width + 0.4, 0.3);  // steps
  P.Rgb(Scale(aTone, 1.6));
  cairo_fill(P.Cr);
}

// Standing water in a basin: black, a pale rim where it meets the ground, rain rings on it.
void Pool(TzPainter& P, const TzMbLayoutProp& p) {
  const double x0 = p.X - p.Width / 2, top = p.Y - p.Height / 2;
  cairo_rectangle(P.Cr, x0, top, p.Width, p.Height);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, top, 0, top + p.Height);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.05, 0.07, 0.1);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.015, 0.02, 0.03);
  cairo_set_source(P.Cr, g);
  cairo_fill(P.Cr);
  cairo_pattern_destroy(g);
  cairo_rectangle(P.Cr, x0, top, p.Width, 0.03);
  cairo_set_source_rgba(P.Cr, kCold.R, kCold.G, kCold.B, 0.5);
  cairo_fill(P.Cr);
  for (int i = 0; i < static_cast<int>(p.Width * 3); ++i) {
    cairo_save(P.Cr);
    cairo_translate(P.Cr, P.Rnd.Range(x0 + 0.2, x0 + p.Width - 0.2), P.Rnd.Range(top + 0.08, top + p.Height - 0.05));
    cairo_scale(P.Cr, 1.0, 0.25);
    cairo_arc(P.Cr, 0, 0, P.Rnd.Range(0.05, 0.18), 0, 2 * kMbPi);
    cairo_restore(P.Cr);
    cairo_set_source_rgba(P.Cr, 0.5, 0.6, 0.75, 0.35);
    cairo_set_line_width(P.Cr, 0.012);
    cairo_stroke(P.Cr);
  }
}

// Bones on the ground, or a nest of twigs and rags.
void Litter(TzPainter& P, const TzMbLayoutProp& p, bool aNest) {
  const double x0 = p.X - p.Width / 2, bottom = p.Y + p.Height / 2;
  cairo_set_line_cap(P.Cr, CAIRO_LINE_CAP_ROUND);
  const int n = static_cast<int>(p.Width * (aNest ? 30 : 6));
  for (int i = 0; i < n; ++i) {
    const double bx = P.Rnd.Range(x0, x0 + p.Width), a = aNest ? P.Rnd.Range(-0.6, 0.6) : P.Rnd.Range(-0.3, 0.3);
    const double len = aNest ? P.Rnd.Range(0.2, 0.5) : P.Rnd.Range(0.15, 0.35);
    const double by = aNest ? bottom - std::sin((bx - x0) / p.Width * kMbPi) * p.Height * P.Rnd.Range(0.3, 1.0) : P.Rnd.Range(bottom - p.Height, bottom);
    cairo_move_to(P.Cr, bx - std::cos(a) * len / 2, by - std::sin(a) * len / 2);
    cairo_line_to(P.Cr, bx + std::cos(a) * len / 2, by + std::sin(a) * len / 2);
    if (aNest) cairo_set_source_rgb(P.Cr, 0.16 * P.Rnd.Range(0.6, 1.2), 0.12, 0.08);
    else cairo_set_source_rgb(P.Cr, 0.62, 0.6, 0.52);
    cairo_set_line_width(P.Cr, aNest ? 0.025 : 0.045);
    cairo_stroke(P.Cr);
  }
}

// A warm pool of lamp light over what is painted already (atop: it never adds shape).
void Glow(TzPainter& P, const TzMbLayoutProp& p) {
  cairo_save(P.Cr);
  cairo_translate(P.Cr, p.X, p.Y);
  cairo_scale(P.Cr, p.Width / 2, p.Height / 2);
  cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
  cairo_pattern_add_color_stop_rgba(g, 0, kSodium.R, kSodium.G, kSodium.B, 0.25);
  cairo_pattern_add_color_stop_rgba(g, 0.5, kSodium.R, kSodium.G * 0.9, kSodium.B, 0.1);
  cairo_pattern_add_color_stop_rgba(g, 1, kSodium.R, kSodium.G, kSodium.B, 0.0);
  cairo_set_source(P.Cr, g);
  cairo_set_operator(P.Cr, CAIRO_OPERATOR_ATOP);
  cairo_paint(P.Cr);
  cairo_set_operator(P.Cr, CAIRO_OPERATOR_OVER);
  cairo_pattern_destroy(g);
  cairo_restore(P.Cr);
}

void PaintProp(TzPainter& P, const TzMbLayoutProp& p) {
  const TzRgb tone = LayerTone(p.Layer);
  const std::string& k = p.Kind;
  if (k == "building") {
    Building(P, p.X - p.Width / 2, p.X + p.Width / 2, p.Y - p.Height / 2, p.Y + p.Height / 2, 3, Scale(tone, 1.2), 0.2, 0.22);
  } else if (k == "heap" || k == "barricade" || k == "rubble") {
    Heap(P, p, k == "rubble" ? TzRgb{0.12, 0.11, 0.11} : Scale(tone, 1.1));
  } else if (k == "car" || k == "truck") {
    Vehicle(P, p, k == "truck");
  } else if (k == "lamp") {
    Lamp(P, p, p.Layer >= TzMbLayer::ForegroundFar ? tone : Scale(tone, 0.6));
  } else if (k == "ledge" || k == "slab") {
    Slab(P, p, 0, tone);
  } else if (k.rfind("ledge", 0) == 0) {  // "ledge-7": turned by -7 degrees
    Slab(P, p, std::atof(k.c_str() + 5), tone);
  } else if (k == "crate") {
    Box(P, p, {0.22, 0.15, 0.09}, false);
  } else if (k == "box" || k == "transformer" || k == "lockbox" || k == "dumpster") {
    Box(P, p, k == "dumpster" ? TzRgb{0.08, 0.14, 0.10} : TzRgb{0.15, 0.16, 0.17}, k != "dumpster");
  } else if (k == "grating") {
    Bars(P, p, {0.12, 0.12, 0.14}, 0.22);
  } else if (k == "fence") {
    Bars(P, p, tone, 0.9);
  } else if (k == "hole" || k == "doorway" || k == "manhole" || k == "alley") {
    Hole(P, p);
  } else if (k == "bricks") {
    Bricks(P, p);
  } else if (k == "stairs") {
    Stairs(P, p, tone);
  } else if (k == "wires" || k == "cable") {
    Wires(P, p);
  } else if (k == "library") {
    Library(P, p, tone);
  } else if (k == "glow") {
    Glow(P, p);
  } else if (k == "pool") {
    Pool(P, p);
  } else if (k == "bones" || k == "nest") {
    Litter(P, p, k == "nest");
  } else if (k == "post") {
    cairo_rectangle(P.Cr, p.X - p.Width / 2, p.Y - p.Height / 2, p.Width, p.Height);
    P.Rgb(tone);
    cairo_fill_preserve(P.Cr);
    Rim(P, 0.02, 0.3);
  } else {
    throw std::runtime_error(P.Layout.File + ":" + std::to_string(p.Line) + ": unknown prop kind " + k);
  }
}

bool Overlaps(const TzMbLayoutPicture& aPic, const TzMbLayoutProp& p) {
  const double reach = std::max(p.Width, p.Height) * 0.5 + 1.0;
  return p.X + reach > aPic.Left() && p.X - reach < aPic.Right() && p.Y + reach > aPic.Top() && p.Y - reach < aPic.Bottom();
}

void PaintProps(TzPainter& P, TzMbLayer aLayer) {
  for (const TzMbLayoutProp& p : P.Layout.Props)
    if (p.Layer == aLayer && p.Kind != "glow" && Overlaps(P.Pic, p)) PaintProp(P, p);
  for (const TzMbLayoutProp& p : P.Layout.Props)
    if (p.Layer == aLayer && p.Kind == "glow" && Overlaps(P.Pic, p)) PaintProp(P, p);
}

// Skyline of a far or middle layer: a row of buildings, the far row soft and pale.
void Skyline(TzPainter& P, TzMbLayer aLayer) {
  const TzRgb tone = LayerTone(aLayer);
  const bool far = aLayer == TzMbLayer::Far;
  const double bottom = P.Pic.Bottom() + 0.1;
  for (int row = 0; row < (far ? 1 : 2); ++row) {
    double x = P.Pic.Left() - P.Rnd.Range(0, 1.5);
    while (x < P.Pic.Right()) {
      const double w = P.Rnd.Range(far ? 0.9 : 1.2, far ? 2.4 : 3.2);
      const double top = MbLerp(P.Pic.Top() + 0.1, MbLerp(P.Pic.Top(), P.Pic.Bottom(), far ? 0.6 : 0.45), P.Rnd.Uniform());
      Building(P, x, x + w, top + row * 0.5, bottom, 1 + P.Rnd.Below(3), Scale(tone, row ? 0.8 : 1.0), far ? 0.05 : 0.12,
               far ? 0.1 : 0.16);
      if (P.Rnd.Uniform() < 0.25) {  // antenna or broken chimney
        cairo_rectangle(P.Cr, x + w * 0.6, top - 0.5, 0.05, 0.55);
        P.Rgb(tone);
        cairo_fill(P.Cr);
      }
      x += w + P.Rnd.Range(-0.2, 0.3);
    }
  }
}

// Keeps the picture's painted pixels inside [0, 1] alpha and fades the sides that a window
// can show, so no piece ends in a cut edge.
void FadeVisibleEdges(TzMbImage& aImg, const TzMbLayoutPicture& aPic) {
  const double fade = 0.1;
  for (int y = 0; y < aImg.Height; ++y) {
    const double wy = aPic.Top() + (y + 0.5) / kPxPerUnit;
    double k = 1.0;
    if (aPic.Top() > -5) k *= MbSmoothStep(aPic.Top(), aPic.Top() + fade, wy);
    if (aPic.Bottom() < 5) k *= MbSmoothStep(aPic.Bottom(), aPic.Bottom() - fade, wy);
    for (int x = 0; x < aImg.Width; ++x) {
      const double wx = aPic.Left() + (x + 0.5) / kPxPerUnit;
      const double kx = MbSmoothStep(aPic.Left(), aPic.Left() + fade, wx) * MbSmoothStep(aPic.Right(), aPic.Right() - fade, wx);
      aImg.At(x, y)[3] *= static_cast<float>(k * kx);
    }
  }
}

// The ground strip from the back of the street down to the picture's bottom, per pixel.
void PaintGround(TzMbImage& aImg, const TzMbLayout& aLayout, const TzMbLayoutPicture& aPic, const TzNoise& aNoise, double aFrom) {
  for (int y = 0; y < aImg.Height; ++y) {
    const double wy = aPic.Top() + (y + 0.5) / kPxPerUnit;
    if (wy < aFrom) continue;
    for (int x = 0; x < aImg.Width; ++x) {
      const double wx = aPic.Left() + (x + 0.5) / kPxPerUnit;
      const TzRgb c = WetGround(aLayout, aNoise, wx, wy);
      float* p = aImg.At(x, y);
      p[0] = static_cast<float>(c.R);
      p[1] = static_cast<float>(c.G);
      p[2] = static_cast<float>(c.B);
      p[3] = 1.0f;
    }
  }
}

// Where the street meets the facades: the kerb line behind the characters' feet.
double StreetBack(const TzMbLayout& aLayout) { return aLayout.Ground - 0.3; }

// Lamp light and a little grain on everything painted, by world position.
void LightAndGrain(TzMbImage& aImg, const TzMbLayout& aLayout, const TzMbLayoutPicture& aPic, const TzNoise& aNoise, double aGrain) {
  for (int y = 0; y < aImg.Height; ++y) {
    const double wy = aPic.Top() + (y + 0.5) / kPxPerUnit;
    for (int x = 0; x < aImg.Width; ++x) {
      float* p = aImg.At(x, y);
      if (p[3] <= 0) continue;
      const double wx = aPic.Left() + (x + 0.5) / kPxPerUnit;
      const double light = LampLight(aLayout, wx, wy);
      const double g = 1.0 + aNoise.Value(wx * 45.0, wy * 45.0) * aGrain;
      const double warm[3] = {kSodium.R, kSodium.G, kSodium.B};
      for (int c = 0; c < 3; ++c) {
        const double lit = p[c] * (1.0 + light * 0.9) + light * 0.06 * warm[c];
        p[c] = static_cast<float>(MbClamp(lit * g, 0.0, 1.0));
      }
    }
  }
}

// The street of a near picture: a row of facades, the wet ground in front, the props standing
// in it, the lamps' pools over all.
TzMbImage PaintStreet(const TzMbLayout& aLayout, const TzMbLayoutPicture& aPic, const TzNoise& aNoise) {
  TzPainter facades(aLayout, aPic);
  for (const TzFacade& f : Facades(aLayout, aPic, FacadeLowest(aLayout, aPic)))
    // Each a little over its neighbour: two soft edges side by side would leave a seam of sky.
    Building(facades, f.Left, f.Right + 0.05, f.Top, aLayout.Ground, f.Teeth, LayerTone(TzMbLayer::Near), 0.1, 0.26);
  TzMbImage img = facades.Canvas.Take(true);
  PaintGround(img, aLayout, aPic, aNoise, StreetBack(aLayout));
  TzPainter props(aLayout, aPic);
  cairo_surface_t* base = MbSurfaceOf(img);
  cairo_save(props.Cr);
  cairo_identity_matrix(props.Cr);
  cairo_set_source_surface(props.Cr, base, 0, 0);
  cairo_paint(props.Cr);
  cairo_restore(props.Cr);
  cairo_surface_destroy(base);
  PaintProps(props, TzMbLayer::Near);
  img = props.Canvas.Take(true);
  LightAndGrain(img, aLayout, aPic, aNoise, 0.08);
  return img;
}

// Street pictures: near pictures that are neither water nor cut-outs.
bool IsStreet(const TzMbLayoutPicture& aPic) { return aPic.Layer == TzMbLayer::Near && !aPic.Reflect && aPic.Stencil == 0; }

// The shadow ground: the street pictures' own pixels, kept (1-bit) on the ground and on the top
// of every shadow-taking wall box, so the stencil marks exactly what the eye reads as ground.
TzMbImage ShadowGround(const TzMbLayout& aLayout, const TzMbLayoutPicture& aPic, const TzNoise& aNoise) {
  const int w = static_cast<int>(std::lround(aPic.Width)), h = static_cast<int>(std::lround(aPic.Height));
  TzMbImage img(w, h, true);
  const std::vector<TzMbLayoutWall> surfaces = aLayout.ShadowSurfaces();
  for (const TzMbLayoutPicture& street : aLayout.Pictures) {
    if (!IsStreet(street)) continue;
    const TzMbImage src = PaintStreet(aLayout, street, aNoise);
    const long dx = std::lround((aPic.X - aPic.Width / 2) - (street.X - street.Width / 2));
    const long dy = std::lround((aPic.Y - aPic.Height / 2) - (street.Y - street.Height / 2));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const long sx = x + dx, sy = y + dy;
        if (sx < 0 || sy < 0 || sx >= src.Width || sy >= src.Height) continue;
        const float* s = src.At(static_cast<int>(sx), static_cast<int>(sy));
        if (s[3] < 0.5f) continue;
        const double wx = aPic.Left() + (x + 0.5) / kPxPerUnit, wy = aPic.Top() + (y + 0.5) / kPxPerUnit;
        bool ground = false;
        for (const TzMbLayoutWall& wall : surfaces) {
          double top = 0;
          // Two pixels past a box's ends still count, so its whole top is marked.
          const bool over = wall.TopAt(wx, top) || wall.TopAt(wx - 2 / kPxPerUnit, top) || wall.TopAt(wx + 2 / kPxPerUnit, top);
          if (over && wy >= top - 0.04 && wy <= top + (wall.Height >= 1 ? 1.5 : 0.2)) ground = true;
        }
        if (!aLayout.OwnFloor && wy >= StreetBack(aLayout)) ground = true;
        if (!ground) continue;
        float* d = img.At(x, y);
        d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 1.0f;
      }
  }
  return img;
}

// One picture of a layout, painted by its style.
TzMbImage SectorPicture(const TzMbJob& aJob) {
  const TzMbLayout layout = MbReadLayout(aJob.Dir);
  const TzMbLayoutPicture* pic = layout.Picture(aJob.Member);
  if (!pic) throw std::runtime_error(aJob.Member + " is not placed in " + layout.File);
  const std::string style = aJob.Params.Str("style", "");
  TzNoise noise(MbHash("ground:" + layout.File));
  if (style == "near") {
    if (!IsStreet(*pic)) throw std::runtime_error(aJob.Member + ": a street picture lies in the near layer, without reflect or stencil");
    return PaintStreet(layout, *pic, noise);
  }
  if (style == "shadow") return ShadowGround(layout, *pic, noise);
  TzPainter P(layout, *pic);
  if (style == "far" || style == "middle") {
    Skyline(P, pic->Layer);
    PaintProps(P, pic->Layer);
    TzMbImage img = P.Canvas.Take(true);
    LightAndGrain(img, layout, *pic, noise, style == "far" ? 0.03 : 0.06);
    return img;
  }
  if (style == "water") {
    // Puddles along the street: the shape in alpha, a pale cold tint the reflection multiplies.
    TzMbImage img(P.Width(), P.Height(), true);
    for (int y = 0; y < img.Height; ++y)
      for (int x = 0; x < img.Width; ++x) {
        const double wx = P.WorldX(x), wy = P.WorldY(y);
        const double n = noise.Fbm(wx * 0.5 + 11.0, wy * 3.0, 4);
        const double band = MbSmoothStep(StreetBack(layout), StreetBack(layout) + 0.3, wy);
        float* p = img.At(x, y);
        p[0] = 0.72f, p[1] = 0.8f, p[2] = 0.95f;
        p[3] = static_cast<float>(MbSmoothStep(0.02, 0.12, n) * band * 0.85);
      }
    FadeVisibleEdges(img, *pic);
    return img;
  }
  if (style == "props" || style == "foreground" || style == "cutout") {
    PaintProps(P, pic->Layer);
    TzMbImage img = P.Canvas.Take(true);
    LightAndGrain(img, layout, *pic, noise, 0.05);
    if (style == "cutout")
      for (size_t i = 3; i < img.Pixels.size(); i += 4) img.Pixels[i] = img.Pixels[i] >= 0.5f ? 1.0f : 0.0f;
    else if (style == "foreground")
      FadeVisibleEdges(img, *pic);
    return img;
  }
  throw std::runtime_error("sector_picture: unknown style \"" + style + "\" (far, middle, near, water, shadow, props, foreground, cutout)");
}

// ---- props the scripts show as sprites ----

// The pictures of entities and script sprites, painted at 120 px per u like the levels: the
// grating and its shadow, the switch lever (off, on), lamp fittings, the old wall (intact,
// cracking, rubble), the scorch, the damper plank, the hatch (closed, open), the headlight.
TzMbImage SectorProp(const TzMbJob& aJob) {
  const std::string kind = aJob.Params.Str("kind", "");
  const int w = aJob.Params.Int("width", 120), h = aJob.Params.Int("height", 120);
  TzCairo c(w, h);
  cairo_t* cr = c.Cr;
  TzMbRandom r(aJob.Seed);
  const double u = kPxPerUnit;
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  auto frames = [&](int aCount, auto aDraw) {
    for (int f = 0; f < aCount; ++f) {
      cairo_save(cr);
      cairo_rectangle(cr, f * w / aCount + 2, 2, w / aCount - 4, h - 4);  // the game trims a border
      cairo_clip(cr);
      cairo_translate(cr, f * w / aCount, 0);
      aDraw(f, static_cast<double>(w / aCount));
      cairo_restore(cr);
    }
  };
  if (kind == "grating" || kind == "grating_shadow") {
    const bool shadow = kind == "grating_shadow";
    const double gap = 0.22 * u;
    cairo_set_source_rgba(cr, shadow ? 0 : 0.13, shadow ? 0 : 0.13, shadow ? 0 : 0.15, shadow ? 0.55 : 1.0);
    for (double x = 6; x < w - 4; x += gap) cairo_rectangle(cr, x, 4, 0.06 * u, h - 8);
    for (double y : {4.0, h * 0.5, h - 16.0}) cairo_rectangle(cr, 2, y, w - 4, 0.1 * u);
    cairo_fill(cr);
    if (!shadow) {  // wet rims and rust
      cairo_set_source_rgba(cr, kCold.R, kCold.G, kCold.B, 0.35);
      for (double x = 6; x < w - 4; x += gap) cairo_rectangle(cr, x, 4, 2, h - 8);
      cairo_fill(cr);
      for (int i = 0; i < 30; ++i) {
        cairo_rectangle(cr, r.Range(4, w - 8), r.Range(4, h - 8), 3, r.Range(4, 14));
        cairo_set_source_rgba(cr, 0.4, 0.18, 0.07, 0.5);
        cairo_fill(cr);
      }
    }
  } else if (kind == "lever") {
    frames(2, [&](int f, double cw) {
      MbRoundRect(cr, cw * 0.2, h * 0.15, cw * 0.6, h * 0.7, 6);
      MbFillStroke(cr, {0.2, 0.21, 0.22}, {kCold.R, kCold.G, kCold.B, 0.4}, 2);
      const double a = f == 0 ? 0.5 : -0.5;  // down: off, up: on
      cairo_move_to(cr, cw * 0.5, h * 0.5);
      cairo_line_to(cr, cw * 0.5 + std::sin(a) * h * 0.05, h * 0.5 + (f == 0 ? 1 : -1) * h * 0.32);
      cairo_set_source_rgb(cr, 0.08, 0.08, 0.08);
      cairo_set_line_width(cr, 6);
      cairo_stroke(cr);
      cairo_arc(cr, cw * 0.5, h * 0.5 + (f == 0 ? 1 : -1) * h * 0.32, 7, 0, 2 * kMbPi);
      cairo_set_source_rgb(cr, f == 0 ? 0.55 : 0.85, f == 0 ? 0.1 : 0.2, 0.05);
      cairo_fill(cr);
      cairo_arc(cr, cw * 0.5, h * 0.25, 4, 0, 2 * kMbPi);  // the pilot light
      cairo_set_source_rgb(cr, f == 0 ? 0.15 : 0.4, f == 0 ? 0.05 : 1.0, f == 0 ? 0.05 : 0.4);
      cairo_fill(cr);
    });
  } else if (kind == "lamp_fitting") {
    MbRoundRect(cr, w * 0.1, h * 0.1, w * 0.8, h * 0.45, 8);
    MbFillStroke(cr, {0.1, 0.1, 0.11}, {kCold.R, kCold.G, kCold.B, 0.4}, 2);
    cairo_pattern_t* g = cairo_pattern_create_radial(w * 0.5, h * 0.55, 2, w * 0.5, h * 0.55, h * 0.45);
    cairo_pattern_add_color_stop_rgba(g, 0, 1.0, 0.95, 0.75, 1.0);
    cairo_pattern_add_color_stop_rgba(g, 0.35, kSodium.R, kSodium.G, kSodium.B, 0.8);
    cairo_pattern_add_color_stop_rgba(g, 1, kSodium.R, kSodium.G, kSodium.B, 0.0);
    cairo_set_source(cr, g);
    cairo_arc(cr, w * 0.5, h * 0.55, h * 0.42, 0, 2 * kMbPi);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
  } else if (kind == "old_wall") {
    frames(3, [&](int f, double cw) {
      TzMbRandom bricks(aJob.Seed);  // the same bricks in every frame
      const double bh = 0.16 * u, bw = 0.36 * u;
      int row = 0;
      for (double by = h - bh - 2; by > 4; by -= bh, ++row)
        for (double bx = 2 - (row % 2) * bw / 2; bx < cw; bx += bw) {
          const double k = bricks.Range(0.7, 1.2), fall = bricks.Uniform();
          // Cracking: the upper courses tilt apart; rubble: only a low heap is left.
          if (f == 2 && by < h - 4 * bh * (1.0 + fall)) continue;
          const double lean = f == 1 ? (h - by) / h * (bx - cw / 2) / cw * 0.3 : 0.0;
          cairo_save(cr);
          cairo_translate(cr, bx + bw / 2, by + bh / 2);
          cairo_rotate(cr, lean + (f == 2 ? bricks.Signed() * 0.6 : 0.0));
          cairo_rectangle(cr, -bw / 2 + 1.5, -bh / 2 + 1.5, bw - 3, bh - 3);
          cairo_restore(cr);
          cairo_set_source_rgb(cr, 0.26 * k, 0.12 * k, 0.09 * k);
          cairo_fill(cr);
        }
      if (f == 1) {  // the crack
        cairo_move_to(cr, cw * 0.45, 6);
        for (double y = 6; y < h - 10; y += 14) cairo_line_to(cr, cw * 0.45 + r.Signed() * 10, y);
        cairo_set_source_rgb(cr, 0.01, 0.01, 0.01);
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
      }
    });
  } else if (kind == "scorch") {
    cairo_save(cr);
    cairo_translate(cr, w / 2.0, h / 2.0);
    cairo_scale(cr, w / 2.0, h / 2.0);
    cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.02, 0.015, 0.01, 0.95);
    cairo_pattern_add_color_stop_rgba(g, 0.6, 0.05, 0.04, 0.03, 0.6);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.05, 0.04, 0.03, 0.0);
    cairo_set_source(cr, g);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kMbPi);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
    for (int i = 0; i < 14; ++i) {  // burn streaks
      const double a = r.Range(0, 2 * kMbPi);
      cairo_move_to(cr, w / 2.0, h / 2.0);
      cairo_line_to(cr, w / 2.0 + std::cos(a) * w * 0.45, h / 2.0 + std::sin(a) * h * 0.45);
      cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.5);
      cairo_set_line_width(cr, r.Range(2, 5));
      cairo_stroke(cr);
    }
  } else if (kind == "plank") {
    cairo_rectangle(cr, 2, 3, w - 4, h - 6);
    MbFillStroke(cr, {0.3, 0.2, 0.11}, {0.08, 0.05, 0.03}, 2);
    for (int i = 0; i < 6; ++i) {  // grain
      const double y = r.Range(6, h - 6);
      cairo_move_to(cr, 4, y);
      cairo_line_to(cr, w - 4, y + r.Signed() * 2);
      cairo_set_source_rgba(cr, 0.12, 0.07, 0.03, 0.6);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
    }
  } else if (kind == "hatch") {
    frames(2, [&](int f, double cw) {
      if (f == 1) {  // open: the dark shaft, the lid stood up at the back
        cairo_save(cr);
        cairo_translate(cr, cw / 2, h * 0.65);
        cairo_scale(cr, cw * 0.42, h * 0.25);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kMbPi);
        cairo_restore(cr);
        cairo_set_source_rgb(cr, 0.01, 0.01, 0.015);
        cairo_fill(cr);
        cairo_rectangle(cr, cw * 0.1, 4, cw * 0.8, h * 0.35);
        MbFillStroke(cr, {0.2, 0.2, 0.21}, {kCold.R, kCold.G, kCold.B, 0.4}, 1.5);
      } else {
        cairo_save(cr);
        cairo_translate(cr, cw / 2, h * 0.65);
        cairo_scale(cr, cw * 0.45, h * 0.28);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kMbPi);
        cairo_restore(cr);
        MbFillStroke(cr, {0.18, 0.18, 0.19}, {kCold.R, kCold.G, kCold.B, 0.45}, 1.5);
        for (double x = cw * 0.25; x < cw * 0.8; x += cw * 0.12) {
          cairo_move_to(cr, x, h * 0.5);
          cairo_line_to(cr, x + cw * 0.05, h * 0.8);
        }
        cairo_set_source_rgba(cr, 0.05, 0.05, 0.05, 0.8);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
      }
    });
  } else if (kind == "headlight") {  // drawn added: a warm cone on black, brightest at the lamp
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_move_to(cr, 0, h * 0.5);
    cairo_line_to(cr, w, h * 0.05);
    cairo_line_to(cr, w, h * 0.95);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_radial(0, h * 0.5, 0, 0, h * 0.5, w);
    cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.92, 0.7);
    cairo_pattern_add_color_stop_rgb(g, 0.25, 0.55, 0.42, 0.22);
    cairo_pattern_add_color_stop_rgb(g, 1, 0, 0, 0);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    return c.Take(false);
  } else {
    throw std::runtime_error("sector_prop: unknown kind \"" + kind + "\"");
  }
  return c.Take(true);
}

// ---- rain masks ----

// The upper surfaces of the near art where rain splashes: the street's top, every wall box's
// top, the roofs of the near facades. Blue is the splash size: large in front, small on roofs.
TzMbImage RainMask(const TzMbJob& aJob) {
  const TzMbLayout layout = MbReadLayout(aJob.Dir);
  const double scale = aJob.Params.Num("scale", 60);  // pixels per unit
  double half = 0;
  std::vector<const TzMbLayoutPicture*> near;
  for (const TzMbLayoutPicture& p : layout.Pictures)
    if (IsStreet(p)) {
      near.push_back(&p);
      half = std::max({half, -p.Left(), p.Right()});
    }
  if (near.empty()) throw std::runtime_error("rain_mask: " + layout.File + " places no near picture");
  const int h = static_cast<int>(10 * scale), w = static_cast<int>(std::ceil(2 * half * scale));
  TzMbImage img(w, h, true);
  auto inNear = [&](double x, double y) {
    for (const TzMbLayoutPicture* p : near)
      if (x >= p->Left() && x < p->Right() && y >= p->Top() && y < p->Bottom()) return true;
    return false;
  };
  auto mark = [&](double x, double y, double aSize, const TzMbLayoutWall* aOwn) {
    if (!inNear(x, y)) return;
    for (const TzMbLayoutWall& wall : layout.Walls)  // a surface buried in another wall box gets no rain
      if (&wall != aOwn && wall.Contains(x, y)) return;
    const int px = static_cast<int>((x + half) * scale), py = static_cast<int>((y + 5) * scale);
    if (px < 0 || py < 0 || px >= w || py >= h) return;
    float* p = img.At(px, py);
    p[0] = p[1] = 1.0f;
    p[2] = std::max(p[2], static_cast<float>(aSize));
    p[3] = 1.0f;
  };
  for (int x = 0; x < w; ++x) {
    const double wx = (x + 0.5) / scale - half;
    // The street's top, a band the depth of the kerb.
    if (!layout.OwnFloor)
      for (double y = layout.Ground - 0.05; y < layout.Ground + 0.3; y += 0.5 / scale) mark(wx, y, 1.0, nullptr);
    for (const TzMbLayoutWall& wall : layout.Walls) {
      double top = 0;
      if (!wall.TopAt(wx, top)) continue;
      // An own floor splashes like the street; boxes and ledges along their top only.
      const bool ground = wall.Material == "fmGround" || wall.Material == "fmWater";
      for (double y = top + 0.01; y < top + (ground ? 0.3 : 0.06); y += 0.5 / scale) mark(wx, y, ground ? 1.0 : 0.75, &wall);
    }
  }
  for (const TzMbLayoutPicture* p : near) {
    for (const TzFacade& f : Facades(layout, *p, FacadeLowest(layout, *p)))
      for (double x = std::max(f.Left, p->Left()) + 0.1; x < std::min(f.Right, p->Right()) - 0.1; x += 1.0 / scale)
        for (double y = f.Top + 0.36; y < f.Top + 0.42; y += 0.5 / scale) mark(x, y, 0.45, nullptr);
  }
  return img;
}

}  // namespace

void RegisterSectorGenerators(TzMbRegistry& aRegistry) {
  aRegistry["sky_sheet"] = {SkySheet, nullptr, 2, {__FILE__, kMbPaintSource}};
  aRegistry["cloud_sheet"] = {CloudSheet, nullptr, 2, {__FILE__, kMbPaintSource}};
  aRegistry["sector_picture"] = {SectorPicture, nullptr, 4, {__FILE__, kMbPaintSource}};
  aRegistry["rain_mask"] = {RainMask, nullptr, 2, {__FILE__, kMbPaintSource}};
  aRegistry["sector_prop"] = {SectorProp, nullptr, 1, {__FILE__, kMbPaintSource}};
}
