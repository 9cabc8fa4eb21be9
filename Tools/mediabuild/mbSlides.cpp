// The comic's slides and the help page. Slides are 4:3 paintings whose subject sits inside the
// middle 16:9 band (wide windows cut the rest) with a calm bottom fifth for the subtitles.
#include <algorithm>
#include <array>
#include <tuple>
#include <functional>
#include <map>
#include <stdexcept>

#include "mbPaint.h"

namespace {

struct TzSlide {
  TzCairo Canvas;
  cairo_t* Cr;
  int W, H;
  TzMbRandom Rnd;
  TzNoise Noise;
  TzSlide(int w, int h, uint64_t aSeed) : Canvas(w, h), Cr(Canvas.Cr), W(w), H(h), Rnd(aSeed), Noise(aSeed) {}
};

// Paints the whole surface with a vertical linear gradient running from y0 to y1; each stop is
// {offset, red, green, blue}. Outside y0..y1 cairo's default pad extend repeats the end colours,
// so FormerWorld, which ends its sky at 0.75H, gets the last stop's colour below that line.
void Gradient(TzSlide& s, std::initializer_list<std::array<double, 4>> aStops, double y0, double y1) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
  for (const auto& st : aStops) cairo_pattern_add_color_stop_rgb(g, st[0], st[1], st[2], st[3]);
  cairo_set_source(s.Cr, g);
  cairo_paint(s.Cr);
  cairo_pattern_destroy(g);
}

// Radial falloff from the centre out to r: alpha a at the centre, 0.4a at 35% of the radius and 0
// at the edge. With aAdd the ADD operator lets overlapping glows sum and brighten instead of
// covering what lies below. The operator is always reset to OVER afterwards, so any operator a
// caller set beforehand is replaced.
void Glow(cairo_t* cr, double x, double y, double r, double red, double green, double blue, double a, bool aAdd = true) {
  cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 0, x, y, r);
  cairo_pattern_add_color_stop_rgba(g, 0, red, green, blue, a);
  cairo_pattern_add_color_stop_rgba(g, 0.35, red, green, blue, a * 0.4);
  cairo_pattern_add_color_stop_rgba(g, 1, red, green, blue, 0);
  cairo_set_source(cr, g);
  if (aAdd) cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_pattern_destroy(g);
}

// Soft noise clouds of one colour over the band y0..y1, computed at a quarter of the size (they
// are soft anyway) and scaled up.
void Clouds(TzSlide& s, double y0, double y1, double r, double g, double b, double aAlpha, double aScale) {
  // Four times smaller each way means a sixteenth of the pixels to compute.
  constexpr int kDown = 4;
  // For W 1600 and Title's band 0..720 the layer is 1600/4+1 = 401 by 720/4+1 = 181 pixels; the +1
  // keeps the scaled-up layer from falling short of the band's edges.
  const int w = s.W / kDown + 1, h = static_cast<int>(y1 - y0) / kDown + 1;
  cairo_surface_t* layer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  unsigned char* data = cairo_image_surface_get_data(layer);
  const int stride = cairo_image_surface_get_stride(layer);
  // 40 canvas pixels expressed in layer pixels (10): the depth of the fade at the band's top and
  // bottom, so the clouds never end on a hard line.
  const double edge = 40.0 / kDown;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Noise is sampled in canvas coordinates: x*kDown maps back to canvas x, and adding y0 gives
      // bands at different heights different patterns. The vertical scale is 0.45 of aScale, so
      // features change faster vertically and come out stretched sideways.
      const double n = s.Noise.Fbm(x * kDown / aScale, (y * kDown + y0) / (aScale * 0.45), 5);
      // Coverage is the noise lifted by 0.05 and scaled by 1.8, clamped to 0..1, then times aAlpha
      // and both edge fades. For example n = 0.2 gives 0.45 before the fades, and n at or below
      // -0.05 gives none.
      const double a = MbClamp((n + 0.05) * 1.8, 0.0, 1.0) * aAlpha * MbSmoothStep(0, edge, y) * MbSmoothStep(h, h - edge, y);
      // Each channel is multiplied by the coverage because cairo's ARGB32 format stores
      // premultiplied colour.
      auto ch = [&](double v) { return static_cast<uint32_t>(MbClamp(v * a, 0, 1) * 255); };
      // Writes the pixel as one native-endian 32-bit word with alpha in the top byte, which is the
      // ARGB32 layout. Rows are found through stride, which can be wider than 4*w.
      reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride)[x] =
          (static_cast<uint32_t>(a * 255) << 24) | (ch(r) << 16) | (ch(g) << 8) | ch(b);
    }
  // Cairo has to be told after its pixel memory has been written directly, before the surface is
  // used as a source.
  cairo_surface_mark_dirty(layer);
  cairo_save(s.Cr);
  // Translate and then scale by kDown: layer pixel (x, y) lands at canvas (4x, y0 + 4y), and the
  // bilinear filter smooths the enlargement. The save/restore pair keeps this transform from
  // leaking into later drawing.
  cairo_translate(s.Cr, 0, y0);
  cairo_scale(s.Cr, kDown, kDown);
  cairo_set_source_surface(s.Cr, layer, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(s.Cr), CAIRO_FILTER_BILINEAR);
  cairo_paint(s.Cr);
  cairo_restore(s.Cr);
  cairo_surface_destroy(layer);
}

// A broken skyline from x0 to x1 standing on aBase; aWindows lit windows per building.
void Skyline(TzSlide& s, double aBase, double aMinH, double aMaxH, double r, double g, double b, double aWindows,
             bool aBroken = true) {
  cairo_t* cr = s.Cr;
  // Buildings are laid left to right from 30 px off the left edge until one starts past W+30, so
  // the row always covers both sides. Every size draws from s.Rnd, so any added or removed draw
  // here changes all the random values the slide uses afterwards.
  double x = -30;
  while (x < s.W + 30) {
    const double bw = s.Rnd.Range(50, 150), bh = s.Rnd.Range(aMinH, aMaxH), top = aBase - bh;
    cairo_new_path(cr);
    // Each building is filled down to the canvas bottom, not just to aBase; the slides follow up
    // with Ground at the same y to cover the part below the base.
    cairo_move_to(cr, x, s.H);
    cairo_line_to(cr, x, top);
    // A broken roof is split into at least two segments, each ending at a random drop of up to a
    // fifth of the building's height; an unbroken roof is one flat segment at top.
    const int teeth = aBroken ? 2 + s.Rnd.Below(4) : 1;
    for (int t = 1; t <= teeth; ++t) cairo_line_to(cr, x + bw * t / teeth, top + (aBroken ? s.Rnd.Range(0, bh * 0.2) : 0));
    cairo_line_to(cr, x + bw, s.H);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_fill(cr);
    // Windows sit on a grid 18 px across and 22 px down, starting 18 px under the roof and
    // stopping 14 px above the base. Each cell is lit only when a draw falls under aWindows.
    for (double wy = top + 18; wy < aBase - 14; wy += 22)
      for (double wx = x + 8; wx < x + bw - 12; wx += 18)
        if (s.Rnd.Uniform() < aWindows) {
          cairo_rectangle(cr, wx, wy, 7, 11);
          cairo_set_source_rgba(cr, 1.0, 0.7, 0.32, s.Rnd.Range(0.5, 0.95));
          cairo_fill(cr);
        }
    // The next building starts at this one's right edge plus an offset from Range(-8, 20); a
    // negative offset lets neighbours overlap.
    x += bw + s.Rnd.Range(-8, 20);
  }
}

// A standing person's silhouette, feet at (x, y), aHeight tall; aLean tilts it.
void Person(cairo_t* cr, double x, double y, double aHeight, double aLean = 0.0, bool aArmsUp = false) {
  // The figure is drawn in a 180-unit-tall frame with the feet at the origin and up along negative
  // y, then scaled by k to aHeight. The rotation comes before the scale, so aLean turns the figure
  // about its feet in radians. Both the fill and the arm strokes use whatever source the caller
  // set, which is why every caller sets a colour first. Raised arms reach y -210, above the head.
  const double k = aHeight / 180.0;
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, aLean);
  cairo_scale(cr, k, k);
  cairo_arc(cr, 0, -166, 13, 0, 2 * kMbPi);
  cairo_fill(cr);
  cairo_move_to(cr, -20, -148);
  cairo_line_to(cr, 20, -148);
  cairo_line_to(cr, 16, -80);
  cairo_line_to(cr, 14, 0);
  cairo_line_to(cr, 3, 0);
  cairo_line_to(cr, 0, -70);
  cairo_line_to(cr, -3, 0);
  cairo_line_to(cr, -14, 0);
  cairo_line_to(cr, -16, -80);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 9);
  for (int side : {-1, 1}) {
    cairo_move_to(cr, side * 18, -144);
    if (aArmsUp) cairo_line_to(cr, side * 46, -210);
    else cairo_line_to(cr, side * 24, -84);
  }
  cairo_stroke(cr);
  cairo_restore(cr);
}

// A hunched creature with glowing eyes, feet at (x, y).
void Creature(TzSlide& s, double x, double y, double aSize, double aFace) {
  cairo_t* cr = s.Cr;
  // The body is drawn in a 150-unit-tall frame with the feet at the origin. An aFace of -1 mirrors
  // the x scale, so the creature faces the other way.
  const double k = aSize / 150.0;
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, k * aFace, k);
  cairo_move_to(cr, -30, 0);
  cairo_curve_to(cr, -40, -60, -50, -110, -10, -140);
  cairo_curve_to(cr, 20, -160, 60, -140, 62, -112);
  cairo_curve_to(cr, 70, -96, 58, -84, 44, -90);
  cairo_curve_to(cr, 40, -60, 50, -30, 40, 0);
  cairo_line_to(cr, 26, 0);
  cairo_line_to(cr, 18, -50);
  cairo_line_to(cr, -8, -50);
  cairo_line_to(cr, -16, 0);
  cairo_close_path(cr);
  // Unlike Person, the creature sets its own near-black fill, so callers give it no colour.
  cairo_set_source_rgb(cr, 0.02, 0.02, 0.03);
  cairo_fill(cr);
  cairo_set_line_width(cr, 8);  // long arms
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, 30, -110);
  cairo_curve_to(cr, 70, -80, 76, -40, 84, -14);
  cairo_stroke(cr);
  cairo_restore(cr);
  // The eyes are painted after restore, in canvas coordinates, so their frame offsets are
  // multiplied by k and aFace by hand. The +3 on the radius keeps small creatures' eyes visible.
  // At aSize 150 and aFace 1 they sit 40 and 54 px right of x and 118 px up.
  for (double ex : {40.0, 54.0}) Glow(cr, x + ex * k * aFace, y - 118 * k, 7 * k + 3, 1.0, 0.25, 0.1, 0.9);
}

void Rain(TzSlide& s, int aCount, double aAlpha) {
  cairo_t* cr = s.Cr;
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < aCount; ++i) {
    // Each streak runs down its length and slants left by 0.15 of it. Its alpha is drawn from 0.03
    // up to aAlpha.
    const double x = s.Rnd.Range(0, s.W), y = s.Rnd.Range(0, s.H), len = s.Rnd.Range(15, 50);
    cairo_set_source_rgba(cr, 0.7, 0.8, 1.0, s.Rnd.Range(0.03, aAlpha));
    cairo_set_line_width(cr, s.Rnd.Range(0.6, 1.5));
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x - len * 0.15, y + len);
    cairo_stroke(cr);
  }
}

// Darkens the bottom fifth evenly so subtitles read on it.
void CalmBottom(TzSlide& s, double aStrength = 0.75) {
  // The gradient spans 0.74H to the bottom: clear at the top, 0.8 of aStrength at 30% of the span,
  // and aStrength at the bottom. With H 1200 and the default 0.75 this means clear at row 888, 0.6
  // at about row 982 and 0.75 at the foot. The slides paint it last so nothing covers it.
  cairo_pattern_t* g = cairo_pattern_create_linear(0, s.H * 0.74, 0, s.H);
  cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0, 0);
  cairo_pattern_add_color_stop_rgba(g, 0.3, 0, 0, 0, aStrength * 0.8);
  cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, aStrength);
  cairo_set_source(s.Cr, g);
  cairo_paint(s.Cr);
  cairo_pattern_destroy(g);
}

void Vignette(TzSlide& s) {
  // Clear inside a circle of 0.35H around the centre, rising to 0.65 black at 0.75W. Pad extend
  // keeps the corners beyond that radius at 0.65.
  cairo_pattern_t* g = cairo_pattern_create_radial(s.W / 2.0, s.H / 2.0, s.H * 0.35, s.W / 2.0, s.H / 2.0, s.W * 0.75);
  cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0, 0);
  cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, 0.65);
  cairo_set_source(s.Cr, g);
  cairo_paint(s.Cr);
  cairo_pattern_destroy(g);
}

void Ground(TzSlide& s, double y, double r, double g, double b) {
  cairo_rectangle(s.Cr, 0, y, s.W, s.H - y);
  cairo_set_source_rgb(s.Cr, r, g, b);
  cairo_fill(s.Cr);
}

// The sun of the desert slide; its glare overlay uses the same place.
constexpr double kSunX = 0.62, kSunY = 0.3;

// ---- the slides ----

void Desert(TzSlide& s) {
  Gradient(s, {{0, 0.95, 0.75, 0.45}, {0.45, 1.0, 0.62, 0.3}, {1, 0.55, 0.3, 0.15}}, 0, s.H);
  Glow(s.Cr, s.W * kSunX, s.H * kSunY, s.H * 0.5, 1.0, 0.9, 0.6, 0.8);
  cairo_arc(s.Cr, s.W * kSunX, s.H * kSunY, 70, 0, 2 * kMbPi);
  cairo_set_source_rgb(s.Cr, 1.0, 0.98, 0.88);
  cairo_fill(s.Cr);
  for (int d = 0; d < 4; ++d) {  // dunes, far to near
    // The four dunes step down by 0.09H each and darken with k = 0.85, 0.70, 0.55, 0.40. They are
    // painted far to near so each nearer dune covers the one behind. The d*3.1 noise row gives
    // each dune its own profile.
    const double base = s.H * (0.55 + d * 0.09);
    cairo_move_to(s.Cr, 0, s.H);
    for (int x = 0; x <= s.W; x += 20) cairo_line_to(s.Cr, x, base + s.Noise.Fbm(x / 400.0, d * 3.1, 3) * 90);
    cairo_line_to(s.Cr, s.W, s.H);
    cairo_close_path(s.Cr);
    const double k = 0.85 - d * 0.15;
    cairo_set_source_rgb(s.Cr, 0.9 * k, 0.6 * k, 0.32 * k);
    cairo_fill(s.Cr);
  }
  cairo_set_source_rgb(s.Cr, 0.18, 0.1, 0.05);  // the lone walker, small against the sand
  // The walker is drawn before the haze so the haze lies over him.
  Person(s.Cr, s.W * 0.4, s.H * 0.7, 120, 0.08);
  Clouds(s, s.H * 0.66, s.H * 0.8, 1.0, 0.85, 0.6, 0.25, 300);  // heat haze
  CalmBottom(s, 0.45);
}

void Title(TzSlide& s) {
  Gradient(s, {{0, 0.02, 0.03, 0.07}, {0.6, 0.1, 0.08, 0.12}, {1, 0.02, 0.02, 0.03}}, 0, s.H);
  Clouds(s, 0, s.H * 0.6, 0.25, 0.22, 0.3, 0.5, 350);
  Glow(s.Cr, s.W * 0.5, s.H * 0.72, s.W * 0.45, 1.0, 0.55, 0.2, 0.25);
  // The skyline's base and the ground share 0.8H, so the ground hides the building parts drawn
  // below the base.
  Skyline(s, s.H * 0.8, 80, 260, 0.04, 0.04, 0.06, 0.03);
  Ground(s, s.H * 0.8, 0.02, 0.02, 0.03);
  Rain(s, 1200, 0.15);
  // The centre stays dark and even for the title.
  cairo_pattern_t* g = cairo_pattern_create_radial(s.W / 2.0, s.H / 2.0, 0, s.W / 2.0, s.H / 2.0, s.H * 0.3);
  cairo_pattern_add_color_stop_rgba(g, 0, 0.02, 0.02, 0.04, 0.6);
  cairo_pattern_add_color_stop_rgba(g, 1, 0.02, 0.02, 0.04, 0);
  cairo_set_source(s.Cr, g);
  cairo_paint(s.Cr);
  cairo_pattern_destroy(g);
  CalmBottom(s);
}

void FormerWorld(TzSlide& s) {
  // The sky gradient ends at 0.75H; the ground from 0.74H covers the padded colour below it.
  Gradient(s, {{0, 0.25, 0.35, 0.6}, {0.6, 0.95, 0.6, 0.4}, {1, 0.4, 0.25, 0.2}}, 0, s.H * 0.75);
  Clouds(s, s.H * 0.1, s.H * 0.45, 1.0, 0.75, 0.6, 0.4, 300);
  Skyline(s, s.H * 0.74, 150, 420, 0.2, 0.17, 0.22, 0.25, false);
  Ground(s, s.H * 0.74, 0.2, 0.18, 0.17);
  for (int i = 0; i < 14; ++i) {  // people in the evening street
    cairo_set_source_rgb(s.Cr, 0.08, 0.06, 0.07);
    // Feet land between 5 and 60 px below the ground line, so the people stand in the street in
    // front of the flat-roofed skyline.
    Person(s.Cr, s.W * (0.2 + 0.6 * s.Rnd.Uniform()), s.H * 0.74 + s.Rnd.Range(5, 60), s.Rnd.Range(70, 100));
  }
  for (int i = 0; i < 6; ++i) {  // street lamps
    // Six posts at 0.1W, 0.26W and so on up to 0.9W, each with an additive glow at its top.
    const double x = s.W * (0.1 + i * 0.16);
    cairo_rectangle(s.Cr, x, s.H * 0.55, 5, s.H * 0.2);
    cairo_set_source_rgb(s.Cr, 0.05, 0.05, 0.06);
    cairo_fill(s.Cr);
    Glow(s.Cr, x + 2, s.H * 0.55, 90, 1.0, 0.8, 0.5, 0.6);
  }
  CalmBottom(s, 0.6);
}

void Missiles(TzSlide& s) {
  Gradient(s, {{0, 0.01, 0.01, 0.04}, {1, 0.08, 0.06, 0.12}}, 0, s.H);
  Skyline(s, s.H * 0.8, 60, 200, 0.03, 0.03, 0.05, 0.05);
  Ground(s, s.H * 0.8, 0.02, 0.02, 0.03);
  cairo_set_line_cap(s.Cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 9; ++i) {  // rising trails, bending over
    const double x0 = s.W * (0.1 + 0.8 * s.Rnd.Uniform()), y0 = s.H * 0.8;
    const double x1 = x0 + s.Rnd.Range(-300, 300), y1 = s.H * s.Rnd.Range(0.15, 0.35);
    // Three strokes per trail: two wide faint ones (18 and 12 px at alpha 0.15) and then a 3 px
    // core at 0.9. The colour warms toward white with each pass, so the core sits on a soft halo.
    for (int pass = 0; pass < 3; ++pass) {
      cairo_move_to(s.Cr, x0, y0);
      cairo_curve_to(s.Cr, x0, y0 - 300, x1, y1 + 200, x1, y1);
      cairo_set_source_rgba(s.Cr, 1.0, 0.6 + pass * 0.15, 0.3 + pass * 0.2, pass == 2 ? 0.9 : 0.15);
      cairo_set_line_width(s.Cr, pass == 2 ? 3 : 18 - pass * 6);
      cairo_stroke(s.Cr);
    }
    Glow(s.Cr, x1, y1, 60, 1.0, 0.85, 0.6, 0.9);
  }
  Glow(s.Cr, s.W * 0.5, s.H * 0.85, s.W * 0.6, 1.0, 0.35, 0.1, 0.35);  // the horizon burns
  CalmBottom(s);
}

void Storm(TzSlide& s) {
  Gradient(s, {{0, 0.15, 0.06, 0.04}, {0.6, 0.6, 0.25, 0.08}, {1, 0.1, 0.04, 0.02}}, 0, s.H);
  const double cx = s.W * 0.5;
  // The mushroom: stem and cap of lit cloud.
  cairo_move_to(s.Cr, cx - 70, s.H * 0.78);
  cairo_curve_to(s.Cr, cx - 40, s.H * 0.55, cx - 60, s.H * 0.45, cx - 50, s.H * 0.38);
  cairo_line_to(s.Cr, cx + 50, s.H * 0.38);
  cairo_curve_to(s.Cr, cx + 60, s.H * 0.45, cx + 40, s.H * 0.55, cx + 70, s.H * 0.78);
  cairo_close_path(s.Cr);
  cairo_set_source_rgba(s.Cr, 0.9, 0.5, 0.2, 0.85);
  cairo_fill(s.Cr);
  for (int i = 0; i < 40; ++i) {
    const double a = s.Rnd.Range(0, kMbPi), r = s.Rnd.Range(60, 240);
    const double x = cx + std::cos(a) * r * 1.4, y = s.H * 0.3 - std::sin(a) * r * 0.5;
    Glow(s.Cr, x, y, s.Rnd.Range(80, 150), 1.0, s.Rnd.Range(0.45, 0.8), 0.3, 0.35, false);
  }
  Glow(s.Cr, cx, s.H * 0.32, 260, 1.0, 0.95, 0.8, 0.6);
  Skyline(s, s.H * 0.82, 40, 160, 0.03, 0.02, 0.02, 0.0);
  Ground(s, s.H * 0.82, 0.03, 0.02, 0.02);
  CalmBottom(s);
}

void Night(TzSlide& s) {
  Gradient(s, {{0, 0.01, 0.01, 0.02}, {1, 0.05, 0.05, 0.07}}, 0, s.H);
  Clouds(s, 0, s.H * 0.6, 0.12, 0.12, 0.14, 0.6, 250);
  Skyline(s, s.H * 0.78, 100, 380, 0.02, 0.02, 0.03, 0.0);
  Ground(s, s.H * 0.78, 0.015, 0.015, 0.02);
  for (int i = 0; i < 1500; ++i) {  // ash
    cairo_arc(s.Cr, s.Rnd.Range(0, s.W), s.Rnd.Range(0, s.H), s.Rnd.Range(0.6, 2.2), 0, 2 * kMbPi);
    cairo_set_source_rgba(s.Cr, 0.7, 0.7, 0.72, s.Rnd.Range(0.05, 0.3));
    cairo_fill(s.Cr);
  }
  Glow(s.Cr, s.W * 0.7, s.H * 0.2, 180, 0.5, 0.55, 0.7, 0.12);  // a dim, sick moon
  CalmBottom(s);
}

void TheyCame(TzSlide& s) {
  Gradient(s, {{0, 0.02, 0.03, 0.06}, {1, 0.06, 0.07, 0.1}}, 0, s.H);
  Skyline(s, s.H * 0.7, 150, 400, 0.03, 0.035, 0.05, 0.01);
  Ground(s, s.H * 0.7, 0.03, 0.03, 0.04);
  Glow(s.Cr, s.W * 0.5, s.H * 0.72, s.W * 0.3, 0.3, 0.45, 0.7, 0.2);  // fog in the street
  // Seven creatures spread from about 0.22W to 0.76W. Their feet drop by 0, 20 and 40 px in turn
  // and they alternate which way they face.
  for (int i = 0; i < 7; ++i)
    Creature(s, s.W * (0.22 + i * 0.09) + s.Rnd.Range(-20, 20), s.H * 0.72 + i % 3 * 20, s.Rnd.Range(170, 260), i % 2 ? 1 : -1);
  Rain(s, 900, 0.18);
  CalmBottom(s);
}

void Turning(TzSlide& s) {
  Gradient(s, {{0, 0.06, 0.02, 0.02}, {1, 0.02, 0.01, 0.02}}, 0, s.H);
  Glow(s.Cr, s.W * 0.5, s.H * 0.5, s.W * 0.45, 0.6, 0.1, 0.05, 0.4);
  // Left to right: a person, bending, twisting into a creature.
  for (int i = 0; i < 4; ++i) {
    // x runs 0.24W, 0.41W, 0.58W, 0.75W. The two people stand 330 and 300 tall and lean 0 and 0.25
    // rad; the two creatures are 260 and 300.
    const double x = s.W * (0.24 + i * 0.17), y = s.H * 0.78;
    if (i < 2) {
      cairo_set_source_rgb(s.Cr, 0.02, 0.01, 0.01);
      Person(s.Cr, x, y, 330 - i * 30, i * 0.25);
    } else {
      Creature(s, x, y, 260 + (i - 2) * 40, 1);
    }
  }
  CalmBottom(s);
}

void Overwhelmed(TzSlide& s) {
  Gradient(s, {{0, 0.03, 0.02, 0.02}, {1, 0.01, 0.01, 0.01}}, 0, s.H);
  for (int i = 0; i < 22; ++i)
    Creature(s, s.W * s.Rnd.Range(0.15, 0.85), s.H * s.Rnd.Range(0.35, 0.9), s.Rnd.Range(200, 420), s.Rnd.Uniform() < 0.5 ? -1 : 1);
  // The hand is stroked after all the creatures so it lies on top of them.
  cairo_set_source_rgb(s.Cr, 0.55, 0.4, 0.32);  // a hand reaching out from under them
  cairo_move_to(s.Cr, s.W * 0.5, s.H * 0.72);
  cairo_line_to(s.Cr, s.W * 0.56, s.H * 0.5);
  cairo_set_line_width(s.Cr, 26);
  cairo_stroke(s.Cr);
  Vignette(s);
  CalmBottom(s);
}

void Rage(TzSlide& s) {
  Gradient(s, {{0, 0.04, 0.02, 0.02}, {1, 0.02, 0.01, 0.01}}, 0, s.H);
  const double cx = s.W * 0.5, cy = s.H * 0.55;
  cairo_set_line_cap(s.Cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 60; ++i) {  // the burst
    const double a = s.Rnd.Range(0, 2 * kMbPi), r0 = s.Rnd.Range(60, 120), r1 = s.Rnd.Range(300, 700);
    cairo_move_to(s.Cr, cx + std::cos(a) * r0, cy + std::sin(a) * r0);
    cairo_line_to(s.Cr, cx + std::cos(a) * r1, cy + std::sin(a) * r1);
    cairo_set_source_rgba(s.Cr, 1.0, 0.5, 0.2, s.Rnd.Range(0.1, 0.4));
    cairo_set_line_width(s.Cr, s.Rnd.Range(2, 8));
    cairo_stroke(s.Cr);
  }
  Glow(s.Cr, cx, cy, 400, 1.0, 0.45, 0.15, 0.8);
  for (int i = 0; i < 8; ++i) {  // creatures thrown back
    // Eight creatures on an ellipse 520 by 330 px, centred 120 px below cy. Those on the right
    // (cosine positive) get -1 and those on the left 1, so each faces the centre.
    const double a = i * 2 * kMbPi / 8 + 0.3;
    Creature(s, cx + std::cos(a) * 520, cy + std::sin(a) * 330 + 120, 200, std::cos(a) > 0 ? -1 : 1);
  }
  cairo_set_source_rgb(s.Cr, 0.03, 0.01, 0.0);
  Person(s.Cr, cx, cy + 170, 340, 0, true);
  CalmBottom(s);
}

void Light(TzSlide& s) {
  Gradient(s, {{0, 0.5, 0.5, 0.55}, {1, 0.2, 0.2, 0.25}}, 0, s.H);
  const double cx = s.W * 0.5, cy = s.H * 0.5;
  Glow(s.Cr, cx, cy, s.W * 0.7, 1.0, 1.0, 0.95, 1.0);
  Glow(s.Cr, cx, cy, 300, 1.0, 1.0, 1.0, 1.0);
  cairo_set_source_rgba(s.Cr, 0.3, 0.3, 0.35, 0.8);
  // The figure is grey at 0.8 alpha over the glows, and a further additive glow then washes its
  // middle out.
  Person(s.Cr, cx, cy + 200, 380, 0, true);
  Glow(s.Cr, cx, cy, 200, 1.0, 1.0, 1.0, 0.8);
  CalmBottom(s, 0.5);
}

void Rescue(TzSlide& s) {
  Gradient(s, {{0, 0.01, 0.015, 0.03}, {1, 0.03, 0.04, 0.06}}, 0, s.H);
  Clouds(s, 0, s.H * 0.5, 0.15, 0.17, 0.22, 0.5, 250);
  Ground(s, s.H * 0.74, 0.03, 0.03, 0.04);
  for (int i = 0; i < 30; ++i) {  // rubble
    const double x = s.Rnd.Range(0, s.W), y = s.H * s.Rnd.Range(0.7, 0.78);
    cairo_move_to(s.Cr, x, y);
    cairo_line_to(s.Cr, x + s.Rnd.Range(30, 90), y - s.Rnd.Range(10, 50));
    cairo_line_to(s.Cr, x + s.Rnd.Range(60, 160), y);
    cairo_set_source_rgb(s.Cr, 0.05, 0.05, 0.06);
    cairo_fill(s.Cr);
  }
  // The searchlight from above onto the one lying in the rubble.
  const double tx = s.W * 0.55, ty = s.H * 0.72;
  // The beam is a quad from 0.62W..0.72W on the top edge down to a 320 px-wide foot 20 px below
  // the target. Its fill fades from 0.35 alpha at the top to 0.12 at ty.
  cairo_move_to(s.Cr, s.W * 0.62, 0);
  cairo_line_to(s.Cr, s.W * 0.72, 0);
  cairo_line_to(s.Cr, tx + 160, ty + 20);
  cairo_line_to(s.Cr, tx - 160, ty + 20);
  cairo_close_path(s.Cr);
  cairo_pattern_t* beam = cairo_pattern_create_linear(0, 0, 0, ty);
  cairo_pattern_add_color_stop_rgba(beam, 0, 0.8, 0.9, 1.0, 0.35);
  cairo_pattern_add_color_stop_rgba(beam, 1, 0.8, 0.9, 1.0, 0.12);
  cairo_set_source(s.Cr, beam);
  cairo_fill(s.Cr);
  cairo_pattern_destroy(beam);
  Glow(s.Cr, tx, ty, 220, 0.85, 0.92, 1.0, 0.5);
  cairo_set_source_rgb(s.Cr, 0.06, 0.05, 0.05);
  // Turned by -pi/2 about the feet, the figure lies on its side. At height 180 (k = 1) the head
  // lands 166 px to the left of the feet.
  Person(s.Cr, tx - 90, ty + 5, 180, -kMbPi / 2);
  Rain(s, 1400, 0.25);
  CalmBottom(s);
}

using TzSlidePainter = std::function<void(TzSlide&)>;

// The map is a function-local static, built on the first call and shared afterwards. Its keys are
// the values the "scene" parameter must take.
const std::map<std::string, TzSlidePainter>& Painters() {
  static const std::map<std::string, TzSlidePainter> kPainters = {
      {"desert", Desert}, {"title", Title},         {"former_world", FormerWorld}, {"missiles", Missiles},
      {"storm", Storm},   {"night", Night},         {"they_came", TheyCame},       {"turning", Turning},
      {"overwhelmed", Overwhelmed}, {"rage", Rage}, {"light", Light},              {"rescue", Rescue}};
  return kPainters;
}

TzMbImage SlidePicture(const TzMbJob& aJob) {
  const std::string scene = aJob.Params.Str("scene", "");
  const int w = aJob.Params.Int("width", 1600), h = aJob.Params.Int("height", 1200);
  auto it = Painters().find(scene);
  // An unknown or missing scene throws before any canvas is made.
  if (it == Painters().end()) throw std::runtime_error("slide: unknown scene " + scene);
  TzSlide s(w, h, aJob.Seed);
  it->second(s);
  // Grain is added after painting and uses the same seed as the painting.
  MbGrain(s.Canvas.Surface, aJob.Seed, 0.035, 2.5);
  return s.Canvas.Take(false);
}

// Light on black for the screen blend: the desert sun's glare and a few lens ghosts.
TzMbImage SunGlare(const TzMbJob& aJob) {
  const int w = aJob.Params.Int("width", 1600), h = aJob.Params.Int("height", 1200);
  TzCairo c(w, h);
  // The canvas starts black; in a screen blend black leaves the image below unchanged, so only the
  // light shows.
  cairo_set_source_rgb(c.Cr, 0, 0, 0);
  cairo_paint(c.Cr);
  const double sx = w * kSunX, sy = h * kSunY;
  Glow(c.Cr, sx, sy, h * 0.6, 1.0, 0.75, 0.4, 0.55);
  Glow(c.Cr, sx, sy, 160, 1.0, 0.95, 0.8, 0.9);
  for (int i = 1; i <= 4; ++i) {  // ghosts along the line through the centre
    const double t = i * 0.45;
    // Ghost i sits at 0.9i of the vector from the sun to the centre. With the sun at (0.62W,
    // 0.3H), the first lands at (0.512W, 0.48H), just short of the centre, and the fourth at
    // (0.188W, 1.02H), just past the bottom edge. Radii grow from 58 to 112.
    Glow(c.Cr, sx + (w / 2.0 - sx) * t * 2, sy + (h / 2.0 - sy) * t * 2, 40 + i * 18, 0.6, 0.7, 1.0, 0.25);
  }
  return c.Take(false);
}

// The help page: a keyboard with the game's keys marked and named, in Russian or, with
// language=English, in English.
TzMbImage HelpPage(const TzMbJob& aJob) {
  const int w = aJob.Params.Int("width", 1600), h = aJob.Params.Int("height", 1200);
  const std::string language = aJob.Params.Str("language", "Russian");
  // Any language other than exactly "Russian" or "English" throws before drawing.
  if (language != "Russian" && language != "English") throw std::runtime_error("help_page: unknown language " + language);
  const bool english = language == "English";
  TzSlide s(w, h, aJob.Seed);
  cairo_t* cr = s.Cr;
  Gradient(s, {{0, 0.05, 0.06, 0.09}, {1, 0.02, 0.02, 0.03}}, 0, h);
  Glow(cr, w * 0.15, h * 0.1, w * 0.6, 1.0, 0.6, 0.3, 0.12);
  cairo_set_source_rgb(cr, 1.0, 0.85, 0.6);
  MbSetFont(cr, TzMbFont::TitleBold, 56);
  MbText(cr, english ? "Controls" : "Управление", w / 2.0, 190, 0.5);
  struct Key {
    const char* Cap;
    double Col, Row, Width;  // in key units
    const char* Label;       // what it does, empty: not used by the game
    const char* LabelEn;     // the same in English
  };
  const Key keys[] = {
      {"Esc", 0, 0, 1, "Меню", "Menu"},
      {"Q", 1.5, 1, 1, "", ""}, {"W", 2.5, 1, 1, "Вверх", "Up"}, {"E", 3.5, 1, 1, "", ""}, {"R", 4.5, 1, 1, "", ""},
      {"T", 5.5, 1, 1, "", ""}, {"Y", 6.5, 1, 1, "", ""}, {"U", 7.5, 1, 1, "Слот 1", "Slot 1"},
      {"I", 8.5, 1, 1, "Слот 2", "Slot 2"}, {"O", 9.5, 1, 1, "Слот 3", "Slot 3"}, {"P", 10.5, 1, 1, "Слот 4", "Slot 4"},
      {"A", 1.75, 2, 1, "Влево", "Left"}, {"S", 2.75, 2, 1, "Вниз", "Down"}, {"D", 3.75, 2, 1, "Вправо", "Right"},
      {"F", 4.75, 2, 1, "", ""}, {"G", 5.75, 2, 1, "", ""}, {"H", 6.75, 2, 1, "КПК", "PDA"},
      {"J", 7.75, 2, 1, "Атака", "Attack"}, {"K", 8.75, 2, 1, "Действие", "Action"}, {"L", 9.75, 2, 1, "Рюкзак", "Backpack"},
      {"Shift", 0, 3, 2.25, "Подсветка предметов", "Highlight items"}, {"Z", 2.25, 3, 1, "", ""}, {"X", 3.25, 3, 1, "", ""},
      {"C", 4.25, 3, 1, "", ""}, {"V", 5.25, 3, 1, "", ""}, {"B", 6.25, 3, 1, "", ""}, {"N", 7.25, 3, 1, "", ""},
      {"M", 8.25, 3, 1, "Блок", "Block"},
      {english ? "Space" : "Пробел", 3.0, 4, 6.0, "Прыжок", "Jump"},
      {"Pause", 13.2, 0, 1.2, "Пауза", "Pause"}, {"PgDn", 13.2, 1, 1.2, "Следующий слайд", "Next slide"},
      {"Num +", 15.2, 1, 1.2, "Громче", "Louder"}, {"Num −", 15.2, 2, 1.2, "Тише", "Quieter"},
      {"Num *", 15.2, 3, 1.2, "Без звука", "Mute"},
  };
  const double unit = 78, gap = 8, x0 = 130, y0 = 300;
  std::vector<std::tuple<double, double, const char*>> callouts;
  for (const Key& k : keys) {
    // Keys are placed in 78 px units, with rows 108 px apart from (130, 300). The 8 px gap is
    // taken off each key's width and height. Space at column 3, row 4, width 6 lands at (364, 732)
    // and is 460 px wide.
    const double x = x0 + k.Col * unit, y = y0 + k.Row * (unit + 30), kw = k.Width * unit - gap, kh = unit - gap;
    // A key counts as used only when its Russian label is non-empty, and this decides the English
    // page too.
    const bool used = k.Label[0] != 0;
    MbRoundRect(cr, x, y, kw, kh, 9);
    cairo_pattern_t* g = cairo_pattern_create_linear(x, y, x + kw * 0.3, y + kh);
    if (used) {
      cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.78, 0.45);
      cairo_pattern_add_color_stop_rgb(g, 1, 0.7, 0.42, 0.16);
    } else {
      cairo_pattern_add_color_stop_rgb(g, 0, 0.3, 0.33, 0.4);
      cairo_pattern_add_color_stop_rgb(g, 1, 0.13, 0.14, 0.18);
    }
    MbFillOutlined(cr, g, 0, 0, 0, 0.8, 1.5);
    cairo_set_source_rgb(cr, used ? 0.1 : 0.75, used ? 0.06 : 0.78, used ? 0.03 : 0.85);
    // Keys wider than 1.1 units, such as Shift, Space and the right-hand block, get the smaller 20
    // px caption.
    MbSetFont(cr, TzMbFont::SansBold, k.Width > 1.1 ? 20 : 28);
    MbText(cr, k.Cap, x + kw / 2, y + kh / 2 + 9, 0.5);
    if (used) {
      cairo_set_source_rgb(cr, 0.95, 0.92, 0.85);
      MbSetFont(cr, TzMbFont::Sans, 15);
      MbText(cr, english ? k.LabelEn : k.Label, x + kw / 2, y + kh + 20, 0.5);
    }
  }
  cairo_set_source_rgb(cr, 0.7, 0.75, 0.85);
  MbSetFont(cr, TzMbFont::Sans, 22);
  MbText(cr, english ? "The keys can be changed in the settings" : "Клавиши можно изменить в настройках", w / 2.0,
         h * 0.8, 0.5);
  return s.Canvas.Take(false);
}

}  // namespace

void RegisterSlideGenerators(TzMbRegistry& aRegistry) {
  // The painter goes in the first slot and the second is left null; every entry here lists this
  // file and kMbPaintSource as its sources.
  aRegistry["slide"] = {SlidePicture, nullptr, 6, {__FILE__, kMbPaintSource}};
  aRegistry["sun_glare"] = {SunGlare, nullptr, 3, {__FILE__, kMbPaintSource}};
  aRegistry["help_page"] = {HelpPage, nullptr, 2, {__FILE__, kMbPaintSource}};
}
