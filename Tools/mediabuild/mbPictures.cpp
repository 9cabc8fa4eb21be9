// Pictures: particles and their normal maps, the rain sheets, the exit arrow, the discharge
// sheet, and the logo and menu night scenes. One look: a rainy city at night, warm street
// light against cold blue.
#include <cairo.h>

#include <algorithm>
#include <stdexcept>

#include "mbCommon.h"
#include "mbEncode.h"
#include "mbPaint.h"

namespace {

// When the job has a "shape" parameter the seed comes only from that value, so every job naming
// the same shape gets the same seed whatever its own seed is; otherwise the job's seed is used.
// Puff and NightScene read their seed here, so a lit and an unlit night scene with one shape share
// clouds and skyline.
uint64_t ShapeSeed(const TzMbJob& aJob) {
  // Colour picture and normal map of one puff share "shape" so they match.
  return aJob.Params.Has("shape") ? MbHash("shape" + aJob.Params.Str("shape", "")) : aJob.Seed;
}

// ---- particles ----

TzMbImage Blob(const TzMbJob& aJob) {
  // Soft round sprite: white colour with alpha (1 − r²)^softness, so the sprite's tint alone gives
  // its colour.
  const int size = aJob.Params.Int("size", 128);
  const double power = aJob.Params.Num("softness", 1.5);
  TzMbImage img(size, size, true);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Maps pixel centres to −1..1. With size 128, pixel 0 gives −0.992 and pixel 64 gives
      // 0.0078, so no pixel lies exactly on the centre or the edge.
      const double dx = (x + 0.5) / size * 2 - 1, dy = (y + 0.5) / size * 2 - 1;
      const double r2 = dx * dx + dy * dy;
      float* p = img.At(x, y);
      p[0] = p[1] = p[2] = 1.0f;
      // Alpha is 1 at the centre and 0 from r = 1 outward, so the corners are empty. With softness
      // 1.5 and r² = 0.5 it is 0.5^1.5 ≈ 0.354.
      p[3] = static_cast<float>(std::pow(MbClamp(1.0 - r2, 0.0, 1.0), power));
    }
  return img;
}

TzMbImage Arrow(const TzMbJob& aJob) {
  const int size = aJob.Params.Int("size", 128);
  TzCairo c(size, size);
  cairo_t* cr = c.Cr;
  // The arrow is laid out in a 128-unit box; the scale fits it to any size.
  cairo_scale(cr, size / 128.0, size / 128.0);
  auto path = [&]() {  // pointing down
    cairo_new_path(cr);
    cairo_move_to(cr, 46, 14);
    cairo_line_to(cr, 82, 14);
    cairo_line_to(cr, 82, 62);
    cairo_line_to(cr, 108, 62);
    cairo_line_to(cr, 64, 114);
    cairo_line_to(cr, 20, 62);
    cairo_line_to(cr, 46, 62);
    cairo_close_path(cr);
  };
  // Six strokes go from widest (18) to narrowest (3), each at alpha 0.06. Near the outline all six
  // overlap, giving about 1 − 0.94^6 ≈ 0.31, and the glow thins outward.
  for (int i = 6; i >= 1; --i) {  // warm glow
    path();
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgba(cr, 1.0, 0.62, 0.2, 0.06);
    cairo_set_line_width(cr, i * 3.0);
    cairo_stroke(cr);
  }
  // cairo_stroke cleared the path, so it is built again before the fill.
  path();
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 14, 0, 114);
  cairo_pattern_add_color_stop_rgba(g, 0, 1.0, 0.85, 0.45, 0.95);
  cairo_pattern_add_color_stop_rgba(g, 1, 0.95, 0.45, 0.1, 0.95);
  // MbFillOutlined destroys g, so it is not destroyed here.
  MbFillOutlined(cr, g, 0.25, 0.1, 0.02, 0.9, 3.0);
  return c.Take(true);
}

TzMbImage Helper(const TzMbJob& aJob) {
  const std::string kind = aJob.Params.Str("kind", "box");
  const int size = aJob.Params.Int("size", 64);
  TzCairo c(size, size);
  cairo_t* cr = c.Cr;
  // Draws a translucent fill, the diagonal strokes and a border, all at line width size/16.
  if (kind == "box") {  // tiles: diagonal hatching with a border
    cairo_set_source_rgba(cr, 0.3, 0.6, 1.0, 0.25);
    cairo_paint(cr);
    cairo_set_source_rgba(cr, 0.6, 0.85, 1.0, 0.7);
    cairo_set_line_width(cr, size / 16.0);
    for (int k = -1; k <= 1; ++k) {
      cairo_move_to(cr, k * size, size);
      cairo_line_to(cr, k * size + size, 0);
    }
    cairo_stroke(cr);
    // The border stroke is centred on the canvas edge, so only its inner half shows: 2 px at size
    // 64.
    cairo_rectangle(cr, 0, 0, size, size);
    cairo_stroke(cr);
  } else if (kind == "circle") {
    cairo_arc(cr, size / 2.0, size / 2.0, size / 2.0 - size / 32.0, 0, 2 * kMbPi);
    MbFillStroke(cr, {0.3, 0.6, 1.0, 0.25}, {0.6, 0.85, 1.0, 0.8}, size / 24.0);
  } else {
    throw std::runtime_error("helper: unknown kind " + kind);
  }
  return c.Take(true);
}

TzMbImage FlameSheet(const TzMbJob& aJob) {
  const std::string style = aJob.Params.Str("style", "fire");
  // Frames fill a cols × rows grid left to right, then top to bottom. Each frame is cell pixels
  // square.
  const int cols = aJob.Params.Int("cols", 4), rows = aJob.Params.Int("rows", 4);
  const int cell = aJob.Params.Int("cell", 128);
  const bool acid = style == "acid";
  if (!acid && style != "fire") throw std::runtime_error("flame_sheet: unknown style " + style);
  TzMbImage img(cols * cell, rows * cell, true);
  for (int f = 0; f < cols * rows; ++f) {
    // Each frame gets its own noise seed, spaced by 7919 per frame.
    TzNoise noise(aJob.Seed + f * 7919);
    // Frame f sits at column f % cols and row f / cols. With cols 4, frame 5 starts at (cell,
    // cell).
    const int ox = (f % cols) * cell, oy = (f / cols) * cell;
    for (int y = 0; y < cell; ++y)
      for (int x = 0; x < cell; ++x) {
        const double u = (x + 0.5) / cell * 2 - 1;  // -1..1
        const double v = (y + 0.5) / cell;          // 0 top .. 1 bottom
        double d;
        if (acid) {
          // Distance from the cell centre, with v remapped to −1..1 so the acid blob is round.
          const double r = std::sqrt(u * u + (v * 2 - 1) * (v * 2 - 1));
          d = (1.0 - r) * 1.4 + noise.Fbm(u * 3 + 10, v * 3, 4) * 0.9;
        } else {
          // Tongue: wide at the base, narrow and wavy at the top.
          const double width = 0.15 + 0.55 * std::pow(v, 0.8);
          // The sway is scaled by (1 − v), so the tongue's axis wanders most at the top and stays
          // centred at the bottom of the cell. The width grows from 0.15 at the top to 0.7 at the
          // bottom.
          const double sway = noise.Fbm(v * 2.5, 3.3, 3) * 0.35 * (1 - v);
          // Density falls linearly from 1 on the swaying axis to 0 at the half-width. The two
          // MbSmoothStep factors bound the tongue vertically: one rises over v 0..0.35, the other
          // is taken between v 1.0 and 0.8.
          d = (1.0 - std::fabs(u - sway) / width) * MbSmoothStep(0.0, 0.35, v) * MbSmoothStep(1.0, 0.8, v);
          // The −f·0.37 offset shifts the sample window per frame, on top of the per-frame seed.
          d += noise.Fbm(u * 4, v * 5 - f * 0.37, 4) * 0.6;
        }
        // The noise can push d outside 0..1, so it is clamped before the colour ramps.
        d = MbClamp(d, 0.0, 1.0);
        float* p = img.At(ox + x, oy + y);
        // Acid is near white (0.75..1), so the sprite tint colours it. Its alpha is d^1.3.
        if (acid) {
          p[0] = p[1] = p[2] = static_cast<float>(0.75 + 0.25 * d);
          p[3] = static_cast<float>(std::pow(d, 1.3));
        } else {
          // Black body: deep red → orange → pale yellow; drawn additively, so black is empty.
          p[0] = static_cast<float>(MbClamp(d * 2.2, 0, 1));
          // The channels switch on at rising thresholds: red is full from d 0.45, green starts
          // above 0.22, blue above 0.61 and reaches only 0.7 at d = 1. Example: d = 0.5 gives r 1,
          // g 0.45, b 0 and alpha 0.75, an orange.
          p[1] = static_cast<float>(MbClamp(d * 1.6 - 0.35, 0, 1));
          p[2] = static_cast<float>(MbClamp(d * 1.8 - 1.1, 0, 1));
          p[3] = static_cast<float>(MbClamp(d * 1.5, 0, 1));
        }
      }
  }
  return img;
}

// A ring wave as a height field, turned into a normal map with an edge-faded mask.
TzMbImage RippleNormal(const TzMbJob& aJob) {
  const int size = aJob.Params.Int("size", 256);
  std::vector<float> height(static_cast<size_t>(size) * size), mask(height.size());
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double dx = (x + 0.5) / size * 2 - 1, dy = (y + 0.5) / size * 2 - 1;
      const double r = std::sqrt(dx * dx + dy * dy);
      // A Gaussian envelope centred on radius 0.62. At r = 0.78 (one width out) it is e^−1 ≈ 0.37.
      const double env = std::exp(-std::pow((r - 0.62) / 0.16, 2));
      // Height stays around 0.5 and swings ±0.5·env. The sine runs at 30 rad per unit radius,
      // about one crest every 0.21.
      height[static_cast<size_t>(y) * size + x] = static_cast<float>(0.5 + 0.5 * env * std::sin((r - 0.62) * 30.0));
      mask[static_cast<size_t>(y) * size + x] = static_cast<float>(MbSmoothStep(1.0, 0.9, r));
    }
  // The strength grows with the picture size: 7.68 at the default 256.
  return NormalFromHeight(height, size, size, size * 0.03, &mask);
}

// Density of a soft cloud puff in 0..1.
std::vector<float> PuffDensity(int aSize, uint64_t aSeed, double aLumps) {
  // Density from a radial cone whose edge is bent and lumped by fractal noise.
  TzNoise noise(aSeed);
  std::vector<float> d(static_cast<size_t>(aSize) * aSize);
  for (int y = 0; y < aSize; ++y)
    for (int x = 0; x < aSize; ++x) {
      const double dx = (x + 0.5) / aSize * 2 - 1, dy = (y + 0.5) / aSize * 2 - 1;
      const double r = std::sqrt(dx * dx + dy * dy);
      const double n = noise.Fbm(dx * 2.5 + 5, dy * 2.5 + 5, 5);
      // With lumps 0 this is (1 − r)·1.3, which clamps to full density for r ≤ 0.23. Larger lumps
      // both warp the radius and add the noise directly.
      const double v = (1.0 - r * (1.0 + aLumps * 0.6 * n)) * 1.3 + n * aLumps;
      // The final MbSmoothStep factor fades the density out toward r = 1, so the border stays near
      // empty.
      d[static_cast<size_t>(y) * aSize + x] = static_cast<float>(MbClamp(v, 0.0, 1.0) * MbSmoothStep(1.0, 0.8, r));
    }
  return d;
}

TzMbImage Puff(const TzMbJob& aJob) {
  const int size = aJob.Params.Int("size", 128);
  const double lumps = aJob.Params.Num("lumps", 0.6);
  const bool normal = aJob.Params.Int("normal", 0) != 0;
  // The colour puff and the normal map read the same density when they share a seed through
  // ShapeSeed.
  const std::vector<float> d = PuffDensity(size, ShapeSeed(aJob), lumps);
  // The density is both the height and the mask, so the normal map's alpha is the raw density. The
  // colour picture uses density^1.2 instead.
  if (normal) return NormalFromHeight(d, size, size, size * 0.06, &d);
  TzMbImage img(size, size, true);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double v = d[static_cast<size_t>(y) * size + x];
      float* p = img.At(x, y);
      // Grey-white so the sprite colour tints it; denser cores a little darker.
      p[0] = p[1] = p[2] = static_cast<float>(0.95 - 0.2 * v);
      // Alpha v^1.2 makes the thin fringe fade faster than the core.
      p[3] = static_cast<float>(std::pow(v, 1.2));
    }
  return img;
}

TzMbImage Spark(const TzMbJob& aJob) {
  const int size = aJob.Params.Int("size", 64);
  TzMbImage img(size, size, true);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double dx = (x + 0.5) / size * 2 - 1, dy = (y + 0.5) / size * 2 - 1;
      const double r = std::sqrt(dx * dx + dy * dy);
      // A narrow core (e^−1 at r ≈ 0.17), a wider glow weighted 0.6 and faded out beyond r 0.7,
      // and rays along both axes. The rays are bright where |dx| or |dy| is near zero and decay
      // with exp(−2.5r), giving a plus-shaped star.
      const double core = std::exp(-r * r / 0.03);
      const double glow = std::exp(-r * r / 0.25) * 0.6 * MbSmoothStep(1.0, 0.7, r);
      const double rays = (std::exp(-std::fabs(dx) * 25) + std::exp(-std::fabs(dy) * 25)) * std::exp(-r * 2.5) * 0.7;
      // At the centre the core is 1, the glow 0.6 and the rays 1.4, so v clamps to 1.
      const double v = MbClamp(core + glow + rays, 0.0, 1.0);
      float* p = img.At(x, y);
      // Red is scaled 1.1 and blue 0.9 plus a core term, so the halo leans warm while the centre
      // stays white.
      p[0] = static_cast<float>(MbClamp(v * 1.1, 0, 1));
      p[1] = static_cast<float>(MbClamp(v * 1.0, 0, 1));
      p[2] = static_cast<float>(MbClamp(v * 0.9 + core * 0.2, 0, 1));
      p[3] = static_cast<float>(v);
    }
  return img;
}

TzMbImage DropNormal(const TzMbJob& aJob) {
  const std::string kind = aJob.Params.Str("kind", "drop");
  // The default size depends on the kind: 64 × 64 for "drop", 32 × 128 for any other. An unknown
  // kind only fails inside the loop.
  const int w = aJob.Params.Int("width", kind == "drop" ? 64 : 32);
  const int h = aJob.Params.Int("height", kind == "drop" ? 64 : 128);
  std::vector<float> height(static_cast<size_t>(w) * h), mask(height.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double u = (x + 0.5) / w * 2 - 1, v = (y + 0.5) / h * 2 - 1;
      double r;
      if (kind == "drop") {
        // A bead, slightly heavier at the bottom.
        const double vy = v < 0 ? v * 1.25 : v * 0.9;
        // Above the centre v is stretched by 1.25, so r reaches 1 at v = −0.8 and the top is
        // shorter. Below, v is shrunk by 0.9, so the bead runs to the bottom edge.
        r = std::sqrt(u * u + vy * vy);
      } else if (kind == "streak") {
        // Thin across, fading out along its length.
        const double taper = 0.35 + 0.65 * MbSmoothStep(-1.0, 0.6, v);
        // The taper narrows the streak from 1 at v ≥ 0.6 to 0.35 at the top. Taking the max with
        // the length fade makes r grow toward the ends wherever |v| exceeds 0.3.
        r = std::max(std::fabs(u) / taper, MbSmoothStep(0.3, 1.0, std::fabs(v)));
      } else {
        throw std::runtime_error("drop_normal: unknown kind " + kind);
      }
      // Hemisphere profile: r = 0.6 gives height 0.8, and r ≥ 1 gives 0.
      const double hgt = std::sqrt(MbClamp(1.0 - r * r, 0.0, 1.0));
      height[static_cast<size_t>(y) * w + x] = static_cast<float>(hgt);
      mask[static_cast<size_t>(y) * w + x] = static_cast<float>(MbSmoothStep(1.0, 0.85, r));
    }
  // Strength follows the shorter side: 16 for a 64 × 64 drop, 8 for a 32 × 128 streak.
  return NormalFromHeight(height, w, h, std::min(w, h) * 0.25, &mask);
}

// Seamless rain: slanted streaks, each drawn again one tile over so they wrap at the edges.
TzMbImage RainSheet(const TzMbJob& aJob) {
  const int size = aJob.Params.Int("size", 512);
  // For n > 0, n & (n − 1) is zero only when n is a power of two.
  if (size & (size - 1)) throw std::runtime_error("rain_sheet: size must be a power of two");
  const int count = aJob.Params.Int("streaks", 420);
  TzCairo c(size, size);
  cairo_t* cr = c.Cr;
  TzMbRandom r(aJob.Seed);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < count; ++i) {
    // All random values for a streak are drawn once, before the nine copies, so the copies are
    // identical.
    const double x = r.Range(0, size), y = r.Range(0, size);
    const double len = r.Range(size * 0.04, size * 0.12), slant = len * 0.12;
    const double a = r.Range(0.15, 0.55), wdt = r.Range(0.6, 1.6);
    // Each streak is drawn at every offset of ±size, so a part that leaves one edge comes back on
    // the opposite one. Example at size 512: y = 480 with len 50 ends at 530, and the oy = −1 copy
    // draws from −32 to 18, showing the last 18 px at the top.
    for (int ox = -1; ox <= 1; ++ox)
      for (int oy = -1; oy <= 1; ++oy) {
        const double x0 = x + ox * size, y0 = y + oy * size;
        // The gradient runs along the streak, from transparent at its head to alpha a at its lower
        // end.
        cairo_pattern_t* g = cairo_pattern_create_linear(x0, y0, x0 - slant, y0 + len);
        cairo_pattern_add_color_stop_rgba(g, 0, 0.75, 0.85, 1.0, 0.0);
        cairo_pattern_add_color_stop_rgba(g, 1, 0.85, 0.92, 1.0, a);
        cairo_set_source(cr, g);
        cairo_set_line_width(cr, wdt);
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x0 - slant, y0 + len);
        cairo_stroke(cr);
        // cairo_set_source holds its own reference, so dropping ours after the stroke is enough.
        cairo_pattern_destroy(g);
      }
  }
  return c.Take(true);
}

TzMbImage Splash(const TzMbJob& aJob) {
  const int size = aJob.Params.Int("size", 64);
  TzCairo c(size, size);
  cairo_t* cr = c.Cr;
  // The splash is laid out in a 64-unit box.
  cairo_scale(cr, size / 64.0, size / 64.0);
  TzMbRandom r(aJob.Seed);
  cairo_set_source_rgba(cr, 0.85, 0.92, 1.0, 0.7);
  // The ellipse is built under the squashed scale, but cairo keeps paths in device space. After
  // restore, the stroke uses an even width of 2. The ring is 18 × 5.4 units.
  cairo_save(cr);  // the ring on the ground
  cairo_translate(cr, 32, 52);
  cairo_scale(cr, 1.0, 0.3);
  cairo_arc(cr, 0, 0, 18, 0, 2 * kMbPi);
  cairo_restore(cr);
  cairo_set_line_width(cr, 2.0);
  cairo_stroke(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // Nine drops fan over angles 0.1π..0.9π. i = 0 puts x at 16.8, i = 4 at 32, i = 8 at 47.2.
  for (int i = 0; i < 9; ++i) {  // the crown
    const double a = kMbPi * (0.1 + 0.8 * i / 8.0);
    // The height is scaled by sin(a), so the middle drops rise highest.
    const double x = 32 - std::cos(a) * 16, top = 52 - std::sin(a) * r.Range(18, 30);
    cairo_set_line_width(cr, r.Range(1.2, 2.2));
    cairo_move_to(cr, 32 - std::cos(a) * 8, 50);
    cairo_curve_to(cr, x, 44, x, top + 6, x - std::cos(a) * 4, top);
    cairo_stroke(cr);
    // A small droplet floats above each tip.
    cairo_arc(cr, x - std::cos(a) * 6, top - r.Range(3, 7), r.Range(0.8, 1.6), 0, 2 * kMbPi);
    cairo_fill(cr);
  }
  return c.Take(true);
}

// Electric discharge: a bolt that flares and breaks up over the frames, on black.
void Bolt(cairo_t* cr, TzMbRandom& r, double x0, double y0, double x1, double y1, double aJag, int aDepth,
          std::vector<std::pair<double, double>>& aPts) {
  // Recursive midpoint displacement. Only end points are appended, so the caller must push the
  // start point first. Depth d appends 2^d points, first half before second, so they come out in
  // order along the bolt.
  if (aDepth == 0) {
    aPts.emplace_back(x1, y1);
    return;
  }
  // The midpoint is moved up to aJag vertically but only 0.3·aJag horizontally. aJag halves at
  // every level, so fine detail stays small.
  const double mx = (x0 + x1) / 2 + r.Signed() * aJag * 0.3, my = (y0 + y1) / 2 + r.Signed() * aJag;
  Bolt(cr, r, x0, y0, mx, my, aJag / 2, aDepth - 1, aPts);
  Bolt(cr, r, mx, my, x1, y1, aJag / 2, aDepth - 1, aPts);
}

// One row of cols frames, cw × ch each, on black.
TzMbImage DischargeSheet(const TzMbJob& aJob) {
  const int cols = aJob.Params.Int("cols", 5);
  const int cw = aJob.Params.Int("cell_width", 256), ch = aJob.Params.Int("cell_height", 128);
  TzCairo c(cols * cw, ch);
  cairo_t* cr = c.Cr;
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  TzMbRandom r(aJob.Seed);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int f = 0; f < cols; ++f) {
    // Brightness per frame: 0.6, 1.0, then 1 − (f − 1)·0.22, giving 0.78, 0.56 and 0.34 for frames
    // 2 to 4.
    const double power = f == 0 ? 0.6 : (f == 1 ? 1.0 : 1.0 - (f - 1) * 0.22);
    // Clipping to the cell keeps wide glow strokes out of the neighbouring frames. The translate
    // makes bolt coordinates local to the cell.
    cairo_save(cr);
    cairo_rectangle(cr, f * cw, 0, cw, ch);
    cairo_clip(cr);
    cairo_translate(cr, f * cw, 0);
    // The brightest frame, frame 1, gets a third bolt.
    const int bolts = f == 1 ? 3 : 2;
    for (int b = 0; b < bolts; ++b) {
      std::vector<std::pair<double, double>> pts;
      // The ends sit at 8 % and 92 % of the cell width, at random heights between 30 % and 70 %.
      const double xa = cw * 0.08, ya = ch * r.Range(0.3, 0.7), xb = cw * 0.92, yb = ch * r.Range(0.3, 0.7);
      pts.emplace_back(xa, ya);
      // Depth 6 appends 64 points, 65 with the start.
      Bolt(cr, r, xa, ya, xb, yb, ch * 0.45, 6, pts);
      for (int pass = 0; pass < 4; ++pass) {
        // Three wide glow passes (widths 10, 7, 4 at alphas 0.12, 0.22, 0.32), then a thin
        // near-white core. Every width is scaled by 0.6 for bolts after the first, and every alpha
        // by the frame's power.
        const double wdt = (pass == 3 ? 1.5 : 10.0 - pass * 3.0) * (b == 0 ? 1.0 : 0.6);
        const double a = (pass == 3 ? 1.0 : 0.12 + pass * 0.1) * power;
        cairo_set_source_rgba(cr, pass == 3 ? 0.95 : 0.55, pass == 3 ? 0.97 : 0.65, 1.0, a);
        cairo_set_line_width(cr, wdt);
        cairo_move_to(cr, pts[0].first, pts[0].second);
        // Late frames break the bolt into pieces.
        for (size_t i = 1; i < pts.size(); ++i) {
          // From frame 3 on, every (7 − f)-th point starts a new subpath: every 4th in frame 3,
          // every 3rd in frame 4. The bolt falls into more pieces as it fades.
          if (f >= 3 && (i % (7 - f)) == 0) cairo_move_to(cr, pts[i].first, pts[i].second);
          else cairo_line_to(cr, pts[i].first, pts[i].second);
        }
        cairo_stroke(cr);
      }
    }
    cairo_restore(cr);
  }
  // The sheet is taken without alpha; black reads as empty when it is drawn added.
  return c.Take(false);
}

// Lightning in the sky: a forked bolt from the top edge down, its glow, on black (drawn added).
TzMbImage SkyBolt(const TzMbJob& aJob) {
  const int w = aJob.Params.Int("width", 256), h = aJob.Params.Int("height", 512);
  TzCairo c(w, h);
  cairo_t* cr = c.Cr;
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  TzMbRandom r(aJob.Seed);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  std::vector<std::vector<std::pair<double, double>>> bolts;
  // The main bolt starts on the top edge at 40–60 % of the width. Depth 7 appends 128 points on
  // its way to 97 % of the height.
  std::vector<std::pair<double, double>> main = {{w * r.Range(0.4, 0.6), 0}};
  Bolt(cr, r, main[0].first, 0, w * r.Range(0.3, 0.7), h * 0.97, w * 0.12, 7, main);
  bolts.push_back(main);
  for (int b = 0; b < 3; ++b) {  // branches off the main stroke, thinner, ending in the air
    // Branches start at a point 15–60 % along the main bolt: indices 19 to 77 of its 129 points.
    const auto& from = main[static_cast<size_t>(r.Range(0.15, 0.6) * main.size())];
    std::vector<std::pair<double, double>> branch = {from};
    // The branch end is kept within 5–95 % of the width and falls 15–35 % of the height below its
    // start.
    const double ex = MbClamp(from.first + r.Signed() * w * 0.4, w * 0.05, w * 0.95);
    Bolt(cr, r, from.first, from.second, ex, from.second + h * r.Range(0.15, 0.35), w * 0.06, 5, branch);
    bolts.push_back(branch);
  }
  for (size_t b = 0; b < bolts.size(); ++b)
    for (int pass = 0; pass < 4; ++pass) {
      // Branches are drawn at 0.55 of the main bolt's alpha and width. Widths also scale with
      // w/256, so a wider picture keeps its proportions.
      const double k = b == 0 ? 1.0 : 0.55;
      cairo_set_source_rgba(cr, pass == 3 ? 0.97 : 0.6, pass == 3 ? 0.98 : 0.7, 1.0, (pass == 3 ? 1.0 : 0.12 + pass * 0.08) * k);
      cairo_set_line_width(cr, (pass == 3 ? 2.2 : 16.0 - pass * 5.0) * k * w / 256.0);
      cairo_move_to(cr, bolts[b][0].first, bolts[b][0].second);
      for (const auto& pt : bolts[b]) cairo_line_to(cr, pt.first, pt.second);
      cairo_stroke(cr);
    }
  return c.Take(false);
}

// ---- logo and menu ----

// Two rows of broken buildings on a horizon, the far row lighter, a few warm windows; aLit
// gives them the flash's cold rim.
void SkylineRows(cairo_t* cr, TzMbRandom& r, int w, int h, double horizon, bool lit) {
  // Row 0 sits on the horizon and is drawn first, so row 1, lower and darker, overlaps it. lit
  // changes only colours and adds strokes, never the random draws, so equal generator states build
  // the same buildings either way.
  for (int row = 0; row < 2; ++row) {
    // Starting at −20 and running past w + 20 leaves no gap at either edge.
    double x = -20;
    const double base = horizon + row * h * 0.05;
    while (x < w + 20) {
      const double bw = r.Range(60, 170) * (row ? 1.2 : 0.8);
      const double bh = r.Range(h * 0.15, h * 0.45) * (row ? 1.0 : 0.8);
      const double top = base - bh;
      cairo_new_path(cr);
      // Each outline drops to base + h, below the canvas, so a building covers everything beneath
      // its roof.
      cairo_move_to(cr, x, base + h);
      cairo_line_to(cr, x, top);
      // Broken roof line.
      const int teeth = 2 + r.Below(4);
      // Each roof tooth dips by a random amount, up to 18 % of the building's height.
      for (int t = 1; t <= teeth; ++t) cairo_line_to(cr, x + bw * t / teeth, top + r.Range(0, bh * 0.18));
      cairo_line_to(cr, x + bw, base + h);
      cairo_close_path(cr);
      const double shade = row == 0 ? 0.07 : 0.035;
      // The flash raises every channel by 0.12–0.2 over the unlit shade.
      if (lit) cairo_set_source_rgb(cr, shade + 0.12, shade + 0.13, shade + 0.2);
      else cairo_set_source_rgb(cr, shade, shade * 1.1, shade * 1.6);
      cairo_fill(cr);
      if (lit) {  // cold rim light from the flash
        cairo_set_source_rgba(cr, 0.7, 0.78, 1.0, 0.5);
        cairo_set_line_width(cr, 2.0);
        // The rim runs down the right edge of each building, from roof to base.
        cairo_move_to(cr, x + bw, top);
        cairo_line_to(cr, x + bw, base);
        cairo_stroke(cr);
      }
      // A few warm windows.
      for (double wy = top + 20; wy < base - 20; wy += 26)
        for (double wx = x + 10; wx < x + bw - 14; wx += 22)
          if (r.Uniform() < (row ? 0.07 : 0.04)) {
            // Windows sit on a 22 × 26 grid with 20 px margins. Each is lit with a 7 % chance in
            // row 1 and 4 % in row 0.
            cairo_rectangle(cr, wx, wy, 9, 13);
            cairo_set_source_rgba(cr, 1.0, 0.68, 0.3, row ? 0.85 : 0.5);
            cairo_fill(cr);
          }
      // The next building starts after a gap of −10 to 25, so neighbours may overlap.
      x += bw + r.Range(-10, 25);
    }
  }
}


// The night street: sky, clouds, a ruined skyline with a few warm windows, a street lamp and
// wet ground. aLit adds the lightning flash: a bolt, a bright sky and cold rim light.
TzMbImage NightScene(const TzMbJob& aJob) {
  const int w = aJob.Params.Int("width", 1280), h = aJob.Params.Int("height", 960);
  const bool lit = aJob.Params.Int("lit", 0) != 0;
  // Noise and random generator share the shape seed, so lit and unlit scenes match.
  const uint64_t seed = ShapeSeed(aJob);
  TzNoise noise(seed);
  TzMbRandom r(seed);
  TzCairo c(w, h);
  cairo_t* cr = c.Cr;
  // Sky and clouds span the top 66 %; the skyline stands on this line.
  const double horizon = h * 0.66;
  // Sky.
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, horizon);
  // The flash brightens the whole sky gradient.
  if (lit) {
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.30, 0.32, 0.50);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.62, 0.62, 0.78);
  } else {
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.02, 0.03, 0.07);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.08, 0.10, 0.18);
  }
  cairo_set_source(cr, sky);
  cairo_paint(cr);
  cairo_pattern_destroy(sky);
  // Clouds, painted as a soft noise layer.
  {
    // Clouds are written straight into an ARGB32 surface covering only the sky.
    cairo_surface_t* clouds = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, static_cast<int>(horizon));
    unsigned char* data = cairo_image_surface_get_data(clouds);
    const int stride = cairo_image_surface_get_stride(clouds);
    for (int y = 0; y < static_cast<int>(horizon); ++y)
      for (int x = 0; x < w; ++x) {
        const double n = noise.Fbm(x / 260.0, y / 120.0, 5);
        // No cloud where n ≤ −0.1, full cover from n ≈ 0.525. The cover is then capped at 0.6 lit
        // and 0.5 unlit.
        const double a = MbClamp((n + 0.1) * 1.6, 0.0, 1.0) * (lit ? 0.6 : 0.5);
        const double br = lit ? 0.85 : 0.16;
        // The colour bytes are alpha times brightness, matching cairo's premultiplied ARGB32. They
        // are packed as A, R, G, B from the high byte down.
        const uint8_t A = static_cast<uint8_t>(a * 255), C = static_cast<uint8_t>(a * br * 255);
        const uint8_t B = static_cast<uint8_t>(a * (br + 0.06) * 255 > 255 ? 255 : a * (br + 0.06) * 255);
        reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride)[x] =
            (static_cast<uint32_t>(A) << 24) | (static_cast<uint32_t>(C) << 16) | (static_cast<uint32_t>(C) << 8) | B;
      }
    // After writing pixel data directly, cairo must be told before it reads the surface.
    cairo_surface_mark_dirty(clouds);
    cairo_set_source_surface(cr, clouds, 0, 0);
    cairo_paint(cr);
    cairo_surface_destroy(clouds);
  }
  if (lit) {  // the bolt
    std::vector<std::pair<double, double>> pts;
    const double bx = w * 0.6;
    pts.emplace_back(bx, 0);
    // The bolt falls from 60 % of the width to 85 % of the horizon's height, drifting 6 % of the
    // width left.
    Bolt(cr, r, bx, 0, bx - w * 0.06, horizon * 0.85, w * 0.05, 7, pts);
    for (int pass = 0; pass < 4; ++pass) {
      cairo_set_source_rgba(cr, 0.85, 0.9, 1.0, pass == 3 ? 1.0 : 0.15);
      // Glow widths are 24, 17 and 10, then a 2.5 core.
      cairo_set_line_width(cr, pass == 3 ? 2.5 : 24.0 - pass * 7);
      cairo_move_to(cr, pts[0].first, pts[0].second);
      for (auto& pt : pts) cairo_line_to(cr, pt.first, pt.second);
      cairo_stroke(cr);
    }
  } else {
    TzMbRandom keep(seed);  // keep the random sequence of both pictures in step
    std::vector<std::pair<double, double>> pts;
    // A copy of the same-seeded generator runs the same depth-7 Bolt calls the lit branch makes.
    // Assigning it back leaves r in the lit scene's state, so the buildings, reflections and rain
    // land in the same places.
    Bolt(cr, keep, 0, 0, 1, 1, 1, 7, pts);
    r = keep;
  }
  // Drawn after the bolt, so the buildings hide its lower end.
  SkylineRows(cr, r, w, h, horizon, lit);
  // The corner of a near house fills the lower left, flat and dark, where the menu stands.
  cairo_move_to(cr, 0, h * 0.3);
  cairo_line_to(cr, w * 0.2, h * 0.33);
  cairo_line_to(cr, w * 0.22, h * 0.36);
  cairo_line_to(cr, w * 0.3, h * 0.37);
  cairo_line_to(cr, w * 0.3, h);
  cairo_line_to(cr, 0, h);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, lit ? 0.05 : 0.012, lit ? 0.055 : 0.014, lit ? 0.08 : 0.02);
  cairo_fill(cr);
  // A thin cold edge on the house's right side: brighter when lit.
  cairo_move_to(cr, w * 0.3, h * 0.37);
  cairo_line_to(cr, w * 0.3, h);
  cairo_set_source_rgba(cr, lit ? 0.7 : 0.55, lit ? 0.78 : 0.65, 1.0, lit ? 0.5 : 0.15);
  cairo_set_line_width(cr, 2.0);
  cairo_stroke(cr);
  // Street lamp with its pool of warm light.
  const double lx = w * 0.72, ly = h * 0.56;
  cairo_set_source_rgb(cr, 0.02, 0.02, 0.03);
  cairo_rectangle(cr, lx - 4, ly, 8, h - ly);
  cairo_fill(cr);
  cairo_move_to(cr, lx, ly);
  cairo_curve_to(cr, lx, ly - 30, lx + 50, ly - 30, lx + 60, ly - 10);
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);
  // The glow is centred at the end of the arm, at (lx + 60, ly), and spans 45 % of the height.
  cairo_pattern_t* glow = cairo_pattern_create_radial(lx + 60, ly, 0, lx + 60, ly, h * 0.45);
  // When lit, the lamp's centre is dimmer, since the flash already lights the scene.
  cairo_pattern_add_color_stop_rgba(glow, 0, 1.0, 0.75, 0.4, lit ? 0.5 : 0.85);
  cairo_pattern_add_color_stop_rgba(glow, 0.15, 1.0, 0.6, 0.25, 0.3);
  cairo_pattern_add_color_stop_rgba(glow, 1, 1.0, 0.5, 0.2, 0.0);
  cairo_set_source(cr, glow);
  // ADD brightens what lies beneath instead of covering it. OVER is restored right after, so later
  // fills do not add.
  cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
  cairo_paint(cr);
  cairo_pattern_destroy(glow);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  // Wet street: dark with streaky reflections of the lamp.
  const double street = h * 0.86;
  cairo_pattern_t* wet = cairo_pattern_create_linear(0, street, 0, h);
  cairo_pattern_add_color_stop_rgba(wet, 0, 0.03, 0.035, 0.06, 0.95);
  cairo_pattern_add_color_stop_rgba(wet, 1, 0.01, 0.01, 0.02, 1.0);
  cairo_set_source(cr, wet);
  cairo_rectangle(cr, 0, street, w, h - street);
  cairo_fill(cr);
  cairo_pattern_destroy(wet);
  for (int i = 0; i < 40; ++i) {
    // Forty thin warm bars scatter within ±40 px below the lamp's glow centre, as its reflection.
    const double rx = lx + 60 + r.Signed() * 40, ry = street + r.Range(5, h - street);
    cairo_set_source_rgba(cr, 1.0, 0.65, 0.3, r.Range(0.1, 0.35));
    cairo_rectangle(cr, rx, ry, r.Range(10, 50), 1.5);
    cairo_fill(cr);
  }
  // Rain over everything.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // Each rain line slants left by 0.15 of its length.
  for (int i = 0; i < 1500; ++i) {
    const double x = r.Range(0, w), y = r.Range(0, h), len = r.Range(12, 40);
    // The calm area matches the house corner's box, left of 32 % and below 30 %.
    const double calm = x < w * 0.32 && y > h * 0.3 ? 0.25 : 1.0;  // faint before the house corner
    cairo_set_source_rgba(cr, 0.7, 0.8, 1.0, r.Range(0.05, lit ? 0.35 : 0.2) * calm);
    cairo_set_line_width(cr, r.Range(0.6, 1.4));
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x - len * 0.15, y + len);
    cairo_stroke(cr);
  }
  return c.Take(false);
}

// Stroke letters of the wordmark, on a 1 × 1.4 cell, y down.
const std::vector<std::vector<std::pair<double, double>>>& Glyph(char aChar) {
  using P = std::vector<std::vector<std::pair<double, double>>>;
  // Each glyph is a list of polylines in a 1 × 1.4 cell. The map is built once. Characters not in
  // it get the empty list and leave a blank cell.
  static const std::map<char, P> kGlyphs = {
      {'V', {{{0, 0}, {0.5, 1.4}, {1, 0}}}},
      {'E', {{{1, 0}, {0, 0}, {0, 1.4}, {1, 1.4}}, {{0, 0.7}, {0.75, 0.7}}}},
      {'S', {{{1, 0.12}, {0.8, 0}, {0.2, 0}, {0, 0.2}, {0, 0.5}, {0.2, 0.7}, {0.8, 0.7}, {1, 0.9}, {1, 1.2}, {0.8, 1.4}, {0.2, 1.4}, {0, 1.28}}}},
      {'P', {{{0, 1.4}, {0, 0}, {0.8, 0}, {1, 0.2}, {1, 0.55}, {0.8, 0.75}, {0, 0.75}}}},
      {'R', {{{0, 1.4}, {0, 0}, {0.8, 0}, {1, 0.2}, {1, 0.55}, {0.8, 0.75}, {0, 0.75}}, {{0.45, 0.75}, {1, 1.4}}}},
      {'L', {{{0, 0}, {0, 1.4}, {1, 1.4}}}},
      {'A', {{{0, 1.4}, {0.5, 0}, {1, 1.4}}, {{0.22, 0.85}, {0.78, 0.85}}}},
      {'N', {{{0, 1.4}, {0, 0}, {1, 1.4}, {1, 0}}}},
      {'D', {{{0, 0}, {0, 1.4}, {0.65, 1.4}, {1, 1.05}, {1, 0.35}, {0.65, 0}, {0, 0}}}},
  };
  static const P kEmpty;
  auto it = kGlyphs.find(aChar);
  return it == kGlyphs.end() ? kEmpty : it->second;
}

TzMbImage Logo(const TzMbJob& aJob) {
  const int w = aJob.Params.Int("width", 1280), h = aJob.Params.Int("height", 640);
  const std::string text = aJob.Params.Str("text", "VESPERLAND");
  TzMbRandom r(aJob.Seed);
  TzCairo c(w, h);
  cairo_t* cr = c.Cr;
  // Dark radial background, faintly warm at the centre.
  cairo_pattern_t* bg = cairo_pattern_create_radial(w * 0.5, h * 0.45, 0, w * 0.5, h * 0.45, w * 0.7);
  cairo_pattern_add_color_stop_rgb(bg, 0, 0.10, 0.09, 0.12);
  cairo_pattern_add_color_stop_rgb(bg, 0.5, 0.03, 0.04, 0.08);
  cairo_pattern_add_color_stop_rgb(bg, 1, 0.0, 0.0, 0.01);
  cairo_set_source(cr, bg);
  cairo_paint(cr);
  cairo_pattern_destroy(bg);
  // At width 1280: cellW 79.4, cellH 111.1, gap 33.3. Ten letters span 1093.6, so x0 is 93.2.
  const double cellW = w * 0.062, cellH = cellW * 1.4, gap = cellW * 0.42;
  const double total = text.size() * cellW + (text.size() - 1) * gap;
  // The letters are centred on 42 % of the height; at height 640, y0 is 213.2.
  const double x0 = (w - total) / 2, y0 = h * 0.42 - cellH / 2;
  auto letters = [&]() {
    cairo_new_path(cr);
    for (size_t i = 0; i < text.size(); ++i) {
      const double lx = x0 + i * (cellW + gap);
      for (const auto& stroke : Glyph(text[i])) {
        for (size_t k = 0; k < stroke.size(); ++k) {
          // Both coordinates scale by cellW. Glyph y runs 0..1.4, so letters come out cellH tall.
          const double px = lx + stroke[k].first * cellW, py = y0 + stroke[k].second * cellW;
          if (k == 0) cairo_move_to(cr, px, py);
          else cairo_line_to(cr, px, py);
        }
      }
    }
  };
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
  // Eight passes shrink from 0.6·cellW to 0.18·cellW wide, each at alpha 0.045.
  for (int i = 8; i >= 1; --i) {  // lamp glow around the letters
    letters();
    cairo_set_source_rgba(cr, 1.0, 0.55, 0.18, 0.045);
    cairo_set_line_width(cr, cellW * 0.12 + i * cellW * 0.06);
    cairo_stroke(cr);
  }
  letters();
  cairo_set_source_rgb(cr, 1.0, 0.86, 0.6);
  cairo_set_line_width(cr, cellW * 0.14);
  cairo_stroke(cr);
  // The horizon lies below the picture, so the buildings rise from under the bottom edge. The
  // skyline's draws come before the rain's.
  SkylineRows(cr, r, w, h, h * 1.02, false);  // the ruined city under the name
  // A thin cold line under the name.
  cairo_set_source_rgba(cr, 0.55, 0.7, 1.0, 0.7);
  cairo_set_line_width(cr, 2.0);
  // Half a cell width under the letters, as wide as the text.
  cairo_move_to(cr, x0, y0 + cellH + cellW * 0.5);
  cairo_line_to(cr, x0 + total, y0 + cellH + cellW * 0.5);
  cairo_stroke(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // 900 faint rain lines, each slanting left by 0.15 of its length.
  for (int i = 0; i < 900; ++i) {
    const double x = r.Range(0, w), y = r.Range(0, h), len = r.Range(10, 36);
    cairo_set_source_rgba(cr, 0.7, 0.8, 1.0, r.Range(0.04, 0.18));
    cairo_set_line_width(cr, r.Range(0.6, 1.3));
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x - len * 0.15, y + len);
    cairo_stroke(cr);
  }
  return c.Take(false);
}

// Normal map of a picture of the folder (a sprite sheet, an item): its brightness, or its
// alpha, read as height. The picture's own alpha stays the mask, so frames keep their shapes.
TzMbImage HeightNormal(const TzMbJob& aJob) {
  // The source must name a picture in the job's folder.
  const std::string source = aJob.Params.Str("source", "");
  const std::string channel = aJob.Params.Str("channel", "luma");
  const double strength = aJob.Params.Num("strength", 2.0);
  const int blur = aJob.Params.Int("blur", 1);
  if (source.empty() || !MbIsSafeMember(source)) throw std::runtime_error("height_normal: bad source \"" + source + "\"");
  if (channel != "luma" && channel != "alpha") throw std::runtime_error("height_normal: unknown channel " + channel);
  // Blur is limited to 0..16 passes.
  if (blur < 0 || blur > 16) throw std::runtime_error("height_normal: blur out of range");
  std::string path = aJob.Dir + "/" + source;
  // Backslashes become forward slashes before the file is read.
  std::replace(path.begin(), path.end(), '\\', '/');
  const std::vector<uint8_t> bytes = MbReadFile(path);
  TzMbImage src;
  // Anything that does not decode fails the job with the file's name.
  if (!MbDecodePicture(bytes, src)) throw std::runtime_error("height_normal: " + source + " is not a PNG or JPEG picture");
  return MbNormalOfPicture(src, channel == "alpha", strength, blur);
}

}  // namespace

void RegisterPictureGenerators(TzMbRegistry& aRegistry) {
  // Each name maps to its generator and lists this file and kMbPaintSource among its dependencies.
  aRegistry["blob"] = {Blob, nullptr, 1, {__FILE__, kMbPaintSource}};
  aRegistry["arrow"] = {Arrow, nullptr, 1, {__FILE__, kMbPaintSource}};
  aRegistry["helper"] = {Helper, nullptr, 1, {__FILE__, kMbPaintSource}};
  aRegistry["flame_sheet"] = {FlameSheet, nullptr, 4, {__FILE__, kMbPaintSource}};
  aRegistry["ripple_normal"] = {RippleNormal, nullptr, 1, {__FILE__, kMbPaintSource}};
  aRegistry["puff"] = {Puff, nullptr, 1, {__FILE__, kMbPaintSource}};
  aRegistry["spark"] = {Spark, nullptr, 1, {__FILE__, kMbPaintSource}};
  aRegistry["drop_normal"] = {DropNormal, nullptr, 1, {__FILE__, kMbPaintSource}};
  aRegistry["rain_sheet"] = {RainSheet, nullptr, 2, {__FILE__, kMbPaintSource}};
  aRegistry["splash"] = {Splash, nullptr, 1, {__FILE__, kMbPaintSource}};
  aRegistry["discharge_sheet"] = {DischargeSheet, nullptr, 1, {__FILE__, kMbPaintSource}};
  aRegistry["sky_bolt"] = {SkyBolt, nullptr, 1, {__FILE__, kMbPaintSource}};
  aRegistry["night_scene"] = {NightScene, nullptr, 6, {__FILE__, kMbPaintSource}};
  aRegistry["logo"] = {Logo, nullptr, 3, {__FILE__, kMbPaintSource}};
  aRegistry["height_normal"] = {HeightNormal, nullptr, 2, {__FILE__, kMbPaintSource}};
}
