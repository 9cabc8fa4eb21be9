// World objects (crate, barrel, dumpster, metal box, the code lock, wind garbage) and the
// inventory items (slot icon, world picture, its normal map, the paper's zoom picture). Lit
// objects carry soft form shading from the upper left; "normal=1" makes the normal map of the
// very same picture.
#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>

#include "mbPaint.h"

namespace {

// Fills the current path lit from the upper left (the colour lifted by aLight at the pattern's
// start, darkened to aShadow at its end) and outlines it.
void FormFill(cairo_t* cr, cairo_pattern_t* p, double r, double g, double b, double aLight, double aShadow) {
  // The lit stop is capped at 1 per channel because aLight is above 1: a channel of 0.8 times 1.35
  // would give 1.08 and is drawn as 1.0. The shadow stop needs no cap, since aShadow is below 1.
  cairo_pattern_add_color_stop_rgb(p, 0, std::min(1.0, r * aLight), std::min(1.0, g * aLight), std::min(1.0, b * aLight));
  cairo_pattern_add_color_stop_rgb(p, 0.5, r, g, b);
  cairo_pattern_add_color_stop_rgb(p, 1, r * aShadow, g * aShadow, b * aShadow);
  // MbFillOutlined takes the pattern and destroys it, so each call here creates a new one. It
  // fills and then strokes, which uses up the current path: callers must build a fresh path before
  // every Shaded or Radial call.
  MbFillOutlined(cr, p, 0.04, 0.03, 0.03, 0.85, 1.4);
}

// The light runs along the line from (x0, y0) to (x1, y1), brightest at the first point. Callers
// pass the top-left and bottom-right of the shape's box, or two points on one axis when they want
// a single-direction gradient, as the dumpster ribs do.
void Shaded(cairo_t* cr, double x0, double y0, double x1, double y1, double r, double g, double b) {
  FormFill(cr, cairo_pattern_create_linear(x0, y0, x1, y1), r, g, b, 1.35, 0.5);
}

void Radial(cairo_t* cr, double cx, double cy, double rad, double r, double g, double b) {
  // The inner circle is small and moved up-left by 0.35 of the radius, and the outer circle is 10
  // % wider than the shape. The highlight therefore sits toward the upper left and the edge shades
  // to 0.45 of the colour.
  FormFill(cr, cairo_pattern_create_radial(cx - rad * 0.35, cy - rad * 0.35, rad * 0.05, cx, cy, rad * 1.1), r, g, b, 1.4, 0.45);
}

// A picture and its normal map are two members (two seeds): both draw from this one.
uint64_t PictureSeed(const TzMbJob& aJob) { return MbHash(aJob.Generator + "|" + aJob.Params.Str("item", "")); }

TzMbImage Finish(TzCairo& c, const TzMbJob& aJob, double aStrength = 1.5) {
  // The grain uses PictureSeed rather than aJob.Seed, so the picture and its normal map get the
  // same speckles and their heights line up.
  MbGrain(c.Surface, PictureSeed(aJob), 0.05, 2.0);
  TzMbImage img = c.Take(true);
  // The normal map is built from the grained picture's brightness times alpha, not from alpha
  // alone. aStrength is scaled by MbNormalOfPicture, so the default 1.5 becomes a slope factor of
  // 15.
  if (aJob.Params.Int("normal", 0) != 0) return MbNormalOfPicture(img, false, aStrength, 1);
  return img;
}

// ---- world objects ----

// One plank of the crate, centred at (x, y), turned by a.
void Plank(cairo_t* cr, double x, double y, double w, double h, double a) {
  // The save/restore pair keeps this plank's translate and rotate from leaking into the next plank
  // drawn on the same context.
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, a);
  cairo_rectangle(cr, -w / 2, -h / 2, w, h);
  Shaded(cr, -w / 2, -h / 2, w / 2, h / 2, 0.55, 0.4, 0.25);
  // A darker grain line a quarter of the height below the plank's top, rising 1 px across the
  // plank and kept 4 px in from each end.
  cairo_move_to(cr, -w / 2 + 4, -h / 4);
  cairo_line_to(cr, w / 2 - 4, -h / 4 + 1);
  cairo_set_source_rgba(cr, 0.2, 0.12, 0.06, 0.5);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Cell 436 x 299: frame 0 the whole crate (a 147.5 px square centred at (196.8, 100.1)), then
// it bursts and its boards fall to the floor row and lie there.
TzMbImage CrateSheet(const TzMbJob& aJob) {
  // The sheet is 4 x 3 = 12 cells, so 1744 x 897 px. Frame f sits in column f % 4 and row f / 4.
  const int cw = 436, ch = 299, cols = 4, rows = 3, frames = cols * rows;
  TzCairo c(cw * cols, ch * rows);
  cairo_t* cr = c.Cr;
  // The random stream is consumed in a fixed order: first the 8 pieces below, then 14 dust draws
  // of 4 numbers per frame from frame 1 on. Changing the piece count or the order shifts every
  // later random value.
  TzMbRandom r(PictureSeed(aJob));
  // X, Y is the centre at frame 0, W, H the size, A the angle, and Vx, Vy, Va the throw. Vx, Vy
  // and Va are scaled by t in the frame loop below.
  struct Piece {
    double X, Y, W, H, A, Vx, Vy, Va;
  };
  // floor is the cell's y where the boards come to rest. The crate box spans cx ± 73.75 and cy ±
  // 73.75.
  const double cx = 196.8, cy = 100.1, s = 147.5, floor = 173.9;
  std::vector<Piece> pieces;
  // There are five horizontal boards filling the box height less 14 px at top and bottom. Each is
  // (147.5 - 28) / 4 - 3 ≈ 26.9 px tall and 141.5 px long, and each is thrown up (negative Vy) and
  // sideways at random.
  for (int i = 0; i < 5; ++i) pieces.push_back({cx, cy - s / 2 + 14 + i * (s - 28) / 4, s - 6, (s - 28) / 4 - 3, 0, r.Range(-9, 9), r.Range(-9, -2), r.Signed() * 0.25});
  // The diagonal brace is 1.3 times the box side long, turned 45 degrees across the front.
  pieces.push_back({cx, cy, s * 1.3, 14, kMbPi / 4, r.Range(-6, 6), r.Range(-10, -4), r.Signed() * 0.3});
  // The two side posts are 14 px wide and the full box tall, 8 px in from each edge. side makes
  // each one fly outward from its own side.
  for (int side : {-1, 1}) pieces.push_back({cx + side * (s / 2 - 8), cy, 14, s, 0, side * r.Range(3, 8), r.Range(-6, -1), side * 0.2});
  for (int f = 0; f < frames; ++f) {
    // These are the top-left pixel coordinates of cell f. The clip keeps 2 px in from each cell
    // edge so that pieces thrown far never paint into a neighbouring cell.
    const int ox = (f % cols) * cw, oy = (f / cols) * ch;
    cairo_save(cr);
    cairo_rectangle(cr, ox + 2, oy + 2, cw - 4, ch - 4);
    cairo_clip(cr);
    cairo_translate(cr, ox, oy);
    if (f == 0) {
      cairo_rectangle(cr, cx - s / 2, cy - s / 2, s, s);  // dark inside between the boards
      cairo_set_source_rgb(cr, 0.12, 0.08, 0.05);
      cairo_fill(cr);
    }
    // t runs 0, 1/9, 2/9 … and reaches 1 at frame 9. Frames 9 to 11 therefore show the same
    // resting boards, and frame 0 is forced to t = 0, the whole crate.
    const double t = f == 0 ? 0.0 : std::min(1.0, f / (frames - 3.0));
    for (const Piece& p : pieces) {
      // Thrown out, then fallen flat on the floor.
      const double fx = p.X + p.Vx * 14 * t, fall = MbSmoothStep(0, 1, t);
      // restY puts a piece's unrotated bottom edge 1 px above the floor.
      const double restY = floor - p.H / 2 - 1;
      // Vy * 6 * t would carry the piece upward, while fall² pulls it toward restY. Squaring keeps
      // it in the air early on: at t = 0.5 the smooth step gives 0.5, so the pull is only a
      // quarter.
      const double y = f == 0 ? p.Y : MbLerp(p.Y + p.Vy * 6 * t, restY, fall * fall);
      // Each piece ends with its long side horizontal: long pieces turn to 0 and tall posts to 90
      // degrees, plus a small tilt of Va * 0.2.
      const double a = f == 0 ? p.A : MbLerp(p.A + p.Va * 6 * t, (p.W > p.H ? 0.0 : kMbPi / 2) + p.Va * 0.2, fall);
      // After frame 0 the long side of each piece shrinks to 70 %, whichever of W or H it is. A
      // board of 141.5 px is drawn 99 px long once it bursts.
      const double w = p.W > p.H ? p.W * (f == 0 ? 1.0 : 0.7) : p.W, h = p.W > p.H ? p.H : p.H * (f == 0 ? 1.0 : 0.7);
      // The final min keeps the piece's centre at least half its short side above the floor, so no
      // piece is drawn sinking below it.
      Plank(cr, fx, std::min(y, floor - std::min(w, h) / 2 - 1), w, h, a);
    }
    if (f > 0) {  // dust and splinters while it bursts
      // d fades the dust from full at t = 0 to nothing at t = 1. In the resting frames the puffs
      // still draw, with radius 1 and alpha 0.
      const double d = 1.0 - t;
      for (int k = 0; k < 14; ++k) {
        // The puffs spread sideways and downward as t grows (90·t and 40·t) on top of a fixed ±30
        // px scatter, around a point 40 px below the crate's centre.
        cairo_arc(cr, cx + r.Signed() * 90 * t + r.Signed() * 30, cy + 40 + r.Signed() * 40 * t, r.Range(4, 14) * d + 1, 0, 2 * kMbPi);
        cairo_set_source_rgba(cr, 0.6, 0.55, 0.5, 0.25 * d);
        cairo_fill(cr);
      }
    }
    cairo_restore(cr);
  }
  return Finish(c, aJob);
}

// Cell 146 x 178: the barrel lying, seen end on, turned through a full turn over 36 frames
// (frame 35 is the same pose as frame 0); its circle (r 68.4 px) is centred on the cell.
TzMbImage BarrelSheet(const TzMbJob& aJob) {
  // 6 x 6 cells give 36 frames and an 876 x 1068 px sheet. There is no random stream here, so only
  // Finish's grain varies with the job.
  const int cw = 146, ch = 178, cols = 6, rows = 6;
  TzCairo c(cw * cols, ch * rows);
  cairo_t* cr = c.Cr;
  for (int f = 0; f < cols * rows; ++f) {
    // The divisor is 35, not 36, so frame 35 turns a full 2π and matches frame 0. Each step is
    // 10.29 degrees.
    const double a = 2 * kMbPi * f / 35.0;
    const double x = (f % cols) * cw + cw / 2.0, y = (f / cols) * ch + ch / 2.0, rad = 68.4;
    // The fill path is 0.5 px inside the radius, so the 1.4 px outline from Radial lies almost
    // entirely within rad.
    cairo_arc(cr, x, y, rad - 0.5, 0, 2 * kMbPi);
    Radial(cr, x, y, rad, 0.55, 0.58, 0.6);
    cairo_arc(cr, x, y, rad * 0.86, 0, 2 * kMbPi);  // the rim
    cairo_set_source_rgba(cr, 0.1, 0.1, 0.1, 0.8);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, a);
    for (int k = 0; k < 3; ++k) {  // the lid's ribs and its bung turn with it
      cairo_save(cr);
      cairo_rotate(cr, k * kMbPi / 3);
      cairo_move_to(cr, -rad * 0.7, 0);
      cairo_line_to(cr, rad * 0.7, 0);
      cairo_set_source_rgba(cr, 0.2, 0.2, 0.22, 0.5);
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
      cairo_restore(cr);
    }
    // The bung sits halfway out on the turned x axis, so it circles the centre as the frames
    // advance.
    cairo_arc(cr, rad * 0.5, 0, 9, 0, 2 * kMbPi);
    Radial(cr, rad * 0.5, 0, 9, 0.7, 0.7, 0.7);
    cairo_move_to(cr, -rad * 0.62, -rad * 0.2);  // a painted hazard stripe, for the eye to follow
    cairo_line_to(cr, -rad * 0.2, -rad * 0.62);
    cairo_set_source_rgba(cr, 0.95, 0.75, 0.2, 0.8);
    cairo_set_line_width(cr, 7);
    cairo_stroke(cr);
    cairo_restore(cr);
    cairo_arc(cr, x, y, rad - 0.5, 0, 2 * kMbPi);  // rust around the edge
    cairo_set_source_rgba(cr, 0.45, 0.22, 0.08, 0.45);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
  }
  return Finish(c, aJob);
}

// Square picture: body 80.6 % wide from 7.1 % to 87.7 % of the height, lid at 9.1 %, wheels at
// 21.8 % and 78.2 % across on 87.7 %, their bottoms on 98.1 %.
TzMbImage Dumpster(const TzMbJob& aJob) {
  // Every other measure scales from size. At 240 the body spans x 23.3 to 216.7, and the wheels,
  // 25 px in radius, are centred at (52.3, 210.5) and (187.7, 210.5).
  const int size = aJob.Params.Int("size", 240);
  TzCairo c(size, size);
  cairo_t* cr = c.Cr;
  const double S = size, x0 = S * 0.097, x1 = S * 0.903, y0 = S * 0.091, y1 = S * 0.877;
  // The wheels are drawn first, so the body painted next covers their upper halves.
  for (double wx : {0.218, 0.782}) {
    cairo_arc(cr, S * wx, y1, S * 0.104 - 1, 0, 2 * kMbPi);
    Radial(cr, S * wx, y1, S * 0.104, 0.18, 0.18, 0.2);
    cairo_arc(cr, S * wx, y1, S * 0.04, 0, 2 * kMbPi);
    Radial(cr, S * wx, y1, S * 0.04, 0.5, 0.5, 0.52);
  }
  // The body is a trapezoid, inset 0.02·S at the top and 0.05·S at the bottom, so it narrows
  // toward the wheels.
  cairo_move_to(cr, x0 + S * 0.02, y0 + S * 0.05);
  cairo_line_to(cr, x1 - S * 0.02, y0 + S * 0.05);
  cairo_line_to(cr, x1 - S * 0.05, y1 - S * 0.04);
  cairo_line_to(cr, x0 + S * 0.05, y1 - S * 0.04);
  cairo_close_path(cr);
  Shaded(cr, x0, y0, x1, y1, 0.22, 0.36, 0.26);
  for (int k = 1; k < 5; ++k) {  // ribs
    // The four ribs sit at 1/5 to 4/5 of the span between the body's edges less 0.06·S. Each is 6
    // px wide and stops 0.08·S from the top and bottom of the box.
    const double x = MbLerp(x0 + S * 0.06, x1 - S * 0.06, k / 5.0);
    cairo_rectangle(cr, x - 3, y0 + S * 0.08, 6, y1 - y0 - S * 0.16);
    // Both gradient points have y = 0, so each rib shades only across its 6 px width.
    Shaded(cr, x - 3, 0, x + 3, 0, 0.26, 0.42, 0.3);
  }
  MbRoundRect(cr, x0, y0, x1 - x0, S * 0.06, 4);  // the lid
  Shaded(cr, x0, y0, x1, y0 + S * 0.06, 0.18, 0.3, 0.22);
  // This seed matches Finish's, so the picture and its normal map get the same 30 rust spots.
  TzMbRandom r(PictureSeed(aJob));
  for (int k = 0; k < 30; ++k) {  // rust
    cairo_arc(cr, r.Range(x0 + 10, x1 - 10), r.Range(y0 + 20, y1 - 10), r.Range(2, 9), 0, 2 * kMbPi);
    cairo_set_source_rgba(cr, 0.45, 0.22, 0.1, r.Range(0.2, 0.5));
    cairo_fill(cr);
  }
  return Finish(c, aJob);
}

// A small metal box on its floor line (87.5 % of the height).
TzMbImage MetalBox(const TzMbJob& aJob) {
  // floor and top scale with the height: at 119 px the body runs from y 23.8 to 104.1.
  const int w = aJob.Params.Int("width", 184), h = aJob.Params.Int("height", 119);
  TzCairo c(w, h);
  cairo_t* cr = c.Cr;
  // The lid reaches 0.08·h above top and is 0.04·w wider on each side than the body.
  const double floor = h * 0.875, top = h * 0.2;
  MbRoundRect(cr, w * 0.08, top, w * 0.84, floor - top, 5);
  Shaded(cr, 0, top, w, floor, 0.5, 0.52, 0.55);
  MbRoundRect(cr, w * 0.06, top - h * 0.08, w * 0.88, h * 0.14, 4);  // lid
  Shaded(cr, 0, top - h * 0.08, w, top + h * 0.06, 0.58, 0.6, 0.63);
  MbRoundRect(cr, w * 0.45, top + h * 0.1, w * 0.1, h * 0.14, 2);  // latch
  Shaded(cr, w * 0.45, top, w * 0.55, top + h * 0.24, 0.85, 0.7, 0.35);
  return Finish(c, aJob);
}

// Key places on the code-lock panel (left, top of 46 x 46 buttons).
const int kKeyPos[9][2] = {{106, 166}, {169, 166}, {232, 166}, {106, 233}, {169, 233}, {232, 233}, {106, 296}, {169, 296}, {232, 296}};

// Draws one key inside the 46 x 46 box at (x, y), with the cap inset 2 px. A lit key is amber with
// dark text, an unlit one grey with pale text. The digit is centred at x + 23 on the baseline y +
// 32.
void KeyCap(cairo_t* cr, double x, double y, int aDigit, bool aLit) {
  MbRoundRect(cr, x + 2, y + 2, 42, 42, 6);
  if (aLit) Shaded(cr, x, y, x + 46, y + 46, 0.95, 0.72, 0.35);
  else Shaded(cr, x, y, x + 46, y + 46, 0.32, 0.34, 0.38);
  cairo_set_source_rgb(cr, aLit ? 0.2 : 0.85, aLit ? 0.1 : 0.87, aLit ? 0.02 : 0.9);
  MbSetFont(cr, TzMbFont::SansBold, 24);
  MbText(cr, std::to_string(aDigit), x + 23, y + 32, 0.5);
}

TzMbImage LockPanel(const TzMbJob& aJob) {
  // The key places, the display and the text are fixed pixel values, so only the panel plate and
  // the corner screws follow width and height. At the defaults the last key row ends at y 342,
  // inside the plate's bottom at 380.
  const int w = aJob.Params.Int("width", 384), h = aJob.Params.Int("height", 400);
  TzCairo c(w, h);
  cairo_t* cr = c.Cr;
  MbRoundRect(cr, 40, 20, w - 80, h - 40, 18);
  Shaded(cr, 40, 20, w - 40, h - 20, 0.3, 0.32, 0.36);
  MbRoundRect(cr, 96, 48, 192, 90, 8);  // the display
  cairo_set_source_rgb(cr, 0.05, 0.12, 0.08);
  cairo_fill(cr);
  cairo_set_source_rgba(cr, 0.4, 1.0, 0.5, 0.5);
  MbSetFont(cr, TzMbFont::SansBold, 34);
  // Five placeholder slots are shown on the display.
  MbText(cr, "_ _ _ _ _", 192, 106, 0.5);
  // kKeyPos is row-major, so entry k carries digit k + 1: the top row reads 1 2 3 and the bottom
  // row 7 8 9.
  for (int k = 0; k < 9; ++k) KeyCap(cr, kKeyPos[k][0], kKeyPos[k][1], k + 1, false);
  for (auto [sx, sy] : {std::pair{58.0, 38.0}, {w - 58.0, 38.0}, {58.0, h - 38.0}, {w - 58.0, h - 38.0}}) {
    cairo_new_path(cr);  // the text left a current point
    cairo_arc(cr, sx, sy, 6, 0, 2 * kMbPi);
    Radial(cr, sx, sy, 6, 0.6, 0.6, 0.62);
  }
  // The grain here uses aJob.Seed, and the panel skips Finish, so the "normal" parameter has no
  // effect on it.
  MbGrain(c.Surface, aJob.Seed, 0.04, 2.0);
  return c.Take(true);
}

TzMbImage LockKey(const TzMbJob& aJob) {
  TzCairo c(46, 46);
  // Variant is drawn as the digit, lit, in a 46 x 46 picture that matches one key place on the
  // panel.
  KeyCap(c.Cr, 0, 0, aJob.Variant, true);
  return c.Take(true);
}

// Leaves and scraps of paper tumbling in the wind: light shapes (the game darkens them), a
// fluttering loop over the whole sheet.
TzMbImage GarbageSheet(const TzMbJob& aJob) {
  const std::string kind = aJob.Params.Str("kind", "leaf");
  // The sheet is one row of cells, so at the defaults it is 8 x 52 = 416 by 54 px.
  const int cw = aJob.Params.Int("cell_width", 52), ch = aJob.Params.Int("cell_height", 54), frames = aJob.Params.Int("frames", 8);
  // A frames value outside 2 to 32 throws before anything is drawn.
  if (frames < 2 || frames > 32) throw std::runtime_error("garbage_sheet: frames out of range 2..32");
  TzCairo c(cw * frames, ch);
  cairo_t* cr = c.Cr;
  const bool leaf = kind == "leaf";
  if (!leaf && kind != "paper") throw std::runtime_error("garbage_sheet: unknown kind " + kind);
  // crumple is drawn once, so every frame of one sheet shows the same paper shape.
  TzMbRandom r(aJob.Seed);
  const double crumple = r.Range(0.1, 0.4);
  for (int f = 0; f < frames; ++f) {
    // t covers one full turn over the sheet, so the frame after the last would equal frame 0 and
    // the loop plays without a jump.
    const double t = 2 * kMbPi * f / frames;
    cairo_save(cr);
    cairo_translate(cr, f * cw + cw / 2.0, ch / 2.0);
    cairo_rotate(cr, t);
    // The squash runs from 0.25 to 1. Since |cos| repeats every π and t / 2 moves by π over the
    // loop, the squash loops together with the turning.
    cairo_scale(cr, 1.0, 0.25 + 0.75 * std::fabs(std::cos(t * 0.5 + 0.4)));  // turning over as it flies
    // The shape's half-size is 42 % of the smaller cell side, 21.8 px at the defaults, so it stays
    // inside the cell while it turns.
    const double s = std::min(cw, ch) * 0.42;
    if (leaf) {
      cairo_move_to(cr, -s, 0);
      cairo_curve_to(cr, -s * 0.4, -s * 0.7, s * 0.5, -s * 0.6, s, 0);
      cairo_curve_to(cr, s * 0.5, s * 0.6, -s * 0.4, s * 0.7, -s, 0);
      Shaded(cr, -s, -s, s, s, 0.85, 0.75, 0.55);
      cairo_move_to(cr, -s, 0);
      cairo_line_to(cr, s * 0.9, 0);
      cairo_set_source_rgba(cr, 0.3, 0.25, 0.15, 0.7);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
    } else {
      // A four-cornered scrap. crumple pulls in the top-right corner and pushes out the
      // bottom-left, between 0.1 and 0.4 of s.
      cairo_move_to(cr, -s, -s * 0.75);
      cairo_line_to(cr, s * (0.9 - crumple * 0.3), -s * (0.8 - crumple));
      cairo_line_to(cr, s, s * 0.7);
      cairo_line_to(cr, -s * (0.8 + crumple * 0.2), s * 0.8);
      cairo_close_path(cr);
      Shaded(cr, -s, -s, s, s, 0.9, 0.88, 0.82);
      for (int k = 0; k < 4; ++k) {  // lines of print
        cairo_move_to(cr, -s * 0.7, -s * 0.4 + k * s * 0.3);
        cairo_line_to(cr, s * 0.6, -s * 0.4 + k * s * 0.3);
      }
      cairo_set_source_rgba(cr, 0.3, 0.3, 0.3, 0.5);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
    }
    cairo_restore(cr);
  }
  return c.Take(true);
}

// ---- items: one drawing per item in a 100 x 100 box, the item's middle at (50, 50) ----

void Bottle(cairo_t* cr, double r, double g, double b) {
  // The neck is 12 px wide from y 8 to 34. It widens through curves to a body from x 30 to 70 that
  // ends at y 92.
  cairo_move_to(cr, 44, 8); cairo_line_to(cr, 56, 8); cairo_line_to(cr, 57, 34);
  cairo_curve_to(cr, 68, 40, 70, 46, 70, 56); cairo_line_to(cr, 70, 92); cairo_line_to(cr, 30, 92); cairo_line_to(cr, 30, 56);
  cairo_curve_to(cr, 30, 46, 32, 40, 43, 34); cairo_close_path(cr);
  Shaded(cr, 30, 8, 70, 92, r, g, b);
  cairo_move_to(cr, 36, 50); cairo_line_to(cr, 36, 84);  // a glint
  cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
}

// k scales the rag's shape about (x, y). At k = 0.8 it spans about 24 by 26 px, small enough to
// sit in a bottle's neck.
void Rag(cairo_t* cr, double x, double y, double k) {
  cairo_move_to(cr, x - 14 * k, y); cairo_curve_to(cr, x - 6 * k, y - 14 * k, x + 6 * k, y - 10 * k, x + 12 * k, y - 20 * k);
  cairo_line_to(cr, x + 16 * k, y - 4 * k); cairo_curve_to(cr, x + 8 * k, y + 6 * k, x, y + 4 * k, x - 10 * k, y + 12 * k);
  cairo_close_path(cr);
  Shaded(cr, x - 14 * k, y - 20 * k, x + 16 * k, y + 12 * k, 0.6, 0.55, 0.45);
}

using TzItemPainter = std::function<void(cairo_t*)>;

// The map is built on the first call and kept for the rest of the run. C++ makes that first
// construction happen once, even under threads.
const std::map<std::string, TzItemPainter>& Items() {
  static const std::map<std::string, TzItemPainter> kItems = {
      {"brick_red", [](cairo_t* cr) {  // a red clay brick with three holes
         cairo_rectangle(cr, 12, 32, 76, 36); Shaded(cr, 12, 32, 88, 68, 0.62, 0.26, 0.16);
         for (int k = 0; k < 3; ++k) { cairo_arc(cr, 30 + k * 20, 50, 5, 0, 2 * kMbPi); cairo_set_source_rgb(cr, 0.18, 0.07, 0.05); cairo_fill(cr); }
       }},
      {"brick_grey", [](cairo_t* cr) {  // a pale sand-lime brick, chipped corner
         cairo_move_to(cr, 10, 36); cairo_line_to(cr, 78, 30); cairo_line_to(cr, 90, 40); cairo_line_to(cr, 88, 70); cairo_line_to(cr, 12, 70); cairo_close_path(cr);
         Shaded(cr, 10, 30, 90, 70, 0.78, 0.76, 0.7);
       }},
      {"bottle", [](cairo_t* cr) { Bottle(cr, 0.25, 0.45, 0.3); }},
      {"bone", [](cairo_t* cr) {
         cairo_move_to(cr, 22, 30); cairo_line_to(cr, 78, 70); cairo_set_line_width(cr, 14); cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
         cairo_set_source_rgb(cr, 0.85, 0.8, 0.68); cairo_stroke(cr);
         for (auto [x, y] : {std::pair{18.0, 24.0}, {26.0, 20.0}, {74.0, 78.0}, {84.0, 72.0}}) { cairo_arc(cr, x, y, 9, 0, 2 * kMbPi); Radial(cr, x, y, 9, 0.85, 0.8, 0.68); }
         cairo_arc(cr, 55, 52, 8, 0, 2 * kMbPi); cairo_set_source_rgba(cr, 0.55, 0.1, 0.1, 0.8); cairo_fill(cr);
       }},
      {"paper", [](cairo_t* cr) {
         cairo_move_to(cr, 20, 16); cairo_line_to(cr, 76, 12); cairo_line_to(cr, 82, 86); cairo_line_to(cr, 24, 88); cairo_close_path(cr);
         Shaded(cr, 20, 12, 82, 88, 0.9, 0.87, 0.76);
         cairo_set_source_rgb(cr, 0.15, 0.15, 0.2); MbSetFont(cr, TzMbFont::SansBold, 16); MbText(cr, "1 7 4", 51, 50, 0.5); MbText(cr, "9 2", 51, 70, 0.5);
       }},
      {"stone_granite", [](cairo_t* cr) {  // a squared granite chip, speckled
         cairo_move_to(cr, 18, 40); cairo_line_to(cr, 40, 26); cairo_line_to(cr, 80, 30); cairo_line_to(cr, 86, 64); cairo_line_to(cr, 30, 74); cairo_close_path(cr);
         Shaded(cr, 18, 26, 86, 74, 0.62, 0.58, 0.6);
         // The fixed seed 7 gives the same speckles on every run and on both the icon and the
         // world picture of this item.
         TzMbRandom r(7); for (int k = 0; k < 30; ++k) { cairo_arc(cr, r.Range(30, 76), r.Range(34, 66), 1.6, 0, 2 * kMbPi); cairo_set_source_rgba(cr, 0.1, 0.1, 0.1, 0.6); cairo_fill(cr); }
       }},
      {"stone_flint", [](cairo_t* cr) {  // a dark glossy flint nodule
         cairo_move_to(cr, 26, 64); cairo_curve_to(cr, 14, 40, 40, 22, 62, 30); cairo_curve_to(cr, 84, 36, 88, 60, 70, 70); cairo_close_path(cr);
         Radial(cr, 50, 50, 34, 0.35, 0.28, 0.2);
         cairo_move_to(cr, 40, 36); cairo_line_to(cr, 58, 34); cairo_set_source_rgba(cr, 1, 1, 1, 0.5); cairo_set_line_width(cr, 2); cairo_stroke(cr);
       }},
      {"book", [](cairo_t* cr) {
         cairo_rectangle(cr, 18, 24, 64, 52); Shaded(cr, 18, 24, 82, 76, 0.45, 0.2, 0.15);
         cairo_rectangle(cr, 22, 70, 60, 6); Shaded(cr, 22, 70, 82, 76, 0.85, 0.82, 0.7);
         cairo_rectangle(cr, 30, 34, 40, 8); cairo_set_source_rgba(cr, 0.9, 0.75, 0.3, 0.8); cairo_fill(cr);
       }},
      {"rag", [](cairo_t* cr) { Rag(cr, 50, 54, 2.2); }},
      {"board", [](cairo_t* cr) {
         cairo_move_to(cr, 8, 44); cairo_line_to(cr, 84, 38); cairo_line_to(cr, 92, 48); cairo_line_to(cr, 86, 58); cairo_line_to(cr, 10, 62); cairo_close_path(cr);
         Shaded(cr, 8, 38, 92, 62, 0.5, 0.38, 0.24);
       }},
      {"knife", [](cairo_t* cr) {
         MbRoundRect(cr, 12, 46, 38, 12, 5); Shaded(cr, 12, 46, 50, 58, 0.2, 0.2, 0.22);
         cairo_move_to(cr, 50, 46); cairo_line_to(cr, 90, 48); cairo_line_to(cr, 52, 58); cairo_close_path(cr); Shaded(cr, 50, 44, 90, 58, 0.8, 0.82, 0.85);
       }},
      {"pistol", [](cairo_t* cr) {
         cairo_move_to(cr, 14, 30); cairo_line_to(cr, 86, 30); cairo_line_to(cr, 86, 46); cairo_line_to(cr, 44, 46); cairo_line_to(cr, 40, 78);
         cairo_line_to(cr, 22, 78); cairo_line_to(cr, 26, 46); cairo_line_to(cr, 14, 46); cairo_close_path(cr);
         Shaded(cr, 14, 30, 86, 78, 0.24, 0.25, 0.28);
       }},
      {"magazine", [](cairo_t* cr) {
         cairo_move_to(cr, 38, 14); cairo_line_to(cr, 60, 14); cairo_line_to(cr, 66, 86); cairo_line_to(cr, 42, 86); cairo_close_path(cr);
         Shaded(cr, 38, 14, 66, 86, 0.3, 0.3, 0.32);
         cairo_arc(cr, 49, 14, 5, kMbPi, 2 * kMbPi); cairo_set_source_rgb(cr, 0.85, 0.65, 0.3); cairo_fill(cr);
       }},
      {"molotov", [](cairo_t* cr) { Bottle(cr, 0.7, 0.45, 0.15); Rag(cr, 50, 12, 0.8); cairo_arc(cr, 54, 4, 5, 0, 2 * kMbPi); cairo_set_source_rgba(cr, 1, 0.6, 0.2, 0.8); cairo_fill(cr); }},
      {"bottle_rag", [](cairo_t* cr) { Bottle(cr, 0.25, 0.45, 0.3); Rag(cr, 50, 12, 0.8); }},
      {"robot", [](cairo_t* cr) {  // the little robot of its sheets, folded up
         MbRoundRect(cr, 14, 34, 72, 38, 8); Shaded(cr, 14, 34, 86, 72, 0.52, 0.54, 0.48);
         cairo_move_to(cr, 18, 50); cairo_line_to(cr, 82, 50); cairo_set_source_rgb(cr, 0.9, 0.7, 0.15); cairo_set_line_width(cr, 4); cairo_stroke(cr);
         cairo_arc(cr, 66, 44, 10, 0, 2 * kMbPi); Radial(cr, 66, 44, 10, 0.15, 0.15, 0.17);
         cairo_arc(cr, 67, 44, 5, 0, 2 * kMbPi); cairo_set_source_rgb(cr, 1.0, 0.55, 0.2); cairo_fill(cr);
         for (double x : {24.0, 40.0, 60.0, 76.0}) { cairo_rectangle(cr, x - 4, 72, 8, 14); Shaded(cr, x - 4, 72, x + 4, 86, 0.2, 0.2, 0.22); }
       }},
      {"wrench", [](cairo_t* cr) {
         cairo_save(cr); cairo_translate(cr, 50, 50); cairo_rotate(cr, -0.6);
         MbRoundRect(cr, -40, -6, 62, 12, 5); Shaded(cr, -40, -6, 22, 6, 0.6, 0.62, 0.66);
         cairo_move_to(cr, 18, -16); cairo_line_to(cr, 42, -16); cairo_line_to(cr, 42, -4); cairo_line_to(cr, 30, -4); cairo_line_to(cr, 30, 4);
         cairo_line_to(cr, 42, 4); cairo_line_to(cr, 42, 16); cairo_line_to(cr, 18, 16); cairo_close_path(cr); Shaded(cr, 18, -16, 42, 16, 0.6, 0.62, 0.66);
         cairo_restore(cr);
       }},
      {"gasoline", [](cairo_t* cr) {  // a small can of lighter fuel
         MbRoundRect(cr, 28, 24, 44, 66, 6); Shaded(cr, 28, 24, 72, 90, 0.75, 0.2, 0.15);
         cairo_rectangle(cr, 44, 10, 8, 14); Shaded(cr, 44, 10, 52, 24, 0.7, 0.7, 0.72);
         cairo_rectangle(cr, 32, 44, 36, 22); cairo_set_source_rgb(cr, 0.95, 0.85, 0.4); cairo_fill(cr);
       }},
      {"lighter", [](cairo_t* cr) {
         MbRoundRect(cr, 34, 34, 32, 54, 6); Shaded(cr, 34, 34, 66, 88, 0.3, 0.45, 0.8);
         cairo_rectangle(cr, 36, 22, 26, 12); Shaded(cr, 36, 22, 62, 34, 0.75, 0.75, 0.78);
       }},
      {"medkit", [](cairo_t* cr) {
         MbRoundRect(cr, 14, 26, 72, 56, 8); Shaded(cr, 14, 26, 86, 82, 0.9, 0.9, 0.88);
         cairo_rectangle(cr, 44, 36, 12, 36); cairo_rectangle(cr, 32, 48, 36, 12); cairo_set_source_rgb(cr, 0.85, 0.15, 0.12); cairo_fill(cr);
         cairo_rectangle(cr, 40, 18, 20, 8); Shaded(cr, 40, 18, 60, 26, 0.3, 0.3, 0.3);
       }},
      {"bandage", [](cairo_t* cr) {
         cairo_arc(cr, 46, 52, 28, 0, 2 * kMbPi); Radial(cr, 46, 52, 28, 0.92, 0.9, 0.86);
         cairo_arc(cr, 46, 52, 9, 0, 2 * kMbPi); cairo_set_source_rgb(cr, 0.6, 0.58, 0.55); cairo_fill(cr);
         cairo_move_to(cr, 70, 62); cairo_line_to(cr, 92, 80); cairo_set_source_rgb(cr, 0.9, 0.88, 0.84); cairo_set_line_width(cr, 12); cairo_stroke(cr);
       }},
      {"vial_green", [](cairo_t* cr) {
         MbRoundRect(cr, 38, 20, 24, 66, 8); Shaded(cr, 38, 20, 62, 86, 0.8, 0.85, 0.85);
         cairo_rectangle(cr, 40, 46, 20, 38); cairo_set_source_rgba(cr, 0.3, 0.8, 0.3, 0.85); cairo_fill(cr);
         cairo_rectangle(cr, 38, 12, 24, 10); Shaded(cr, 38, 12, 62, 22, 0.3, 0.3, 0.35);
       }},
      {"ampoules", [](cairo_t* cr) {  // antibiotics: three ampoules in a row
         for (int k = 0; k < 3; ++k) {
           const double x = 26 + k * 24;
           MbRoundRect(cr, x - 7, 28, 14, 56, 6); Shaded(cr, x - 7, 28, x + 7, 84, 0.85, 0.88, 0.95);
           cairo_rectangle(cr, x - 5, 56, 10, 26); cairo_set_source_rgba(cr, 0.95, 0.9, 0.6, 0.8); cairo_fill(cr);
         }
       }},
      {"capsules", [](cairo_t* cr) {  // Rad-off: a blister of yellow capsules
         MbRoundRect(cr, 14, 24, 72, 52, 6); Shaded(cr, 14, 24, 86, 76, 0.75, 0.78, 0.8);
         // The blister holds 2 rows of 3 capsules, 22 px apart. The gradient runs only along y,
         // from 30 to 70, across all six.
         for (int k = 0; k < 6; ++k) { MbRoundRect(cr, 22 + (k % 3) * 22, 32 + (k / 3) * 22, 16, 14, 7); Shaded(cr, 0, 30, 0, 70, 0.95, 0.8, 0.2); }
       }},
      {"tube", [](cairo_t* cr) {  // Rescuer gel
         cairo_move_to(cr, 16, 36); cairo_line_to(cr, 70, 40); cairo_line_to(cr, 70, 60); cairo_line_to(cr, 16, 64); cairo_close_path(cr);
         Shaded(cr, 16, 36, 70, 64, 0.3, 0.6, 0.85);
         cairo_rectangle(cr, 70, 44, 16, 12); Shaded(cr, 70, 44, 86, 56, 0.9, 0.9, 0.9);
       }},
      {"syringe", [](cairo_t* cr) {  // epinephrine: a syringe of red liquid
         cairo_save(cr); cairo_translate(cr, 50, 50); cairo_rotate(cr, -0.5);
         MbRoundRect(cr, -30, -9, 52, 18, 3); Shaded(cr, -30, -9, 22, 9, 0.85, 0.88, 0.92);
         cairo_rectangle(cr, -12, -6, 32, 12); cairo_set_source_rgb(cr, 0.8, 0.05, 0.05); cairo_fill(cr);
         cairo_rectangle(cr, -44, -3, 14, 6); Shaded(cr, -44, -3, -30, 3, 0.6, 0.6, 0.62);
         cairo_rectangle(cr, -48, -10, 4, 20); Shaded(cr, -48, -10, -44, 10, 0.6, 0.6, 0.62);
         cairo_move_to(cr, 22, 0); cairo_line_to(cr, 46, 0); cairo_set_source_rgb(cr, 0.8, 0.8, 0.85); cairo_set_line_width(cr, 2); cairo_stroke(cr);
         cairo_restore(cr);
       }},
  };
  return kItems;
}

// An unknown name throws, and so does the empty default when a job sets no "item".
const TzItemPainter& ItemPainter(const std::string& aName) {
  auto it = Items().find(aName);
  if (it == Items().end()) throw std::runtime_error("item: unknown item " + aName);
  return it->second;
}

// The slot icon: the item inside the middle circle, the corners kept quiet for the count and
// status the game prints there.
TzMbImage ItemIcon(const TzMbJob& aJob) {
  const int size = aJob.Params.Int("size", 70);
  TzCairo c(size, size);
  cairo_t* cr = c.Cr;
  // The 100 x 100 drawing box is scaled to 72 % of the icon, with a 14 % margin on each side. At
  // size 70, k = 0.504 and the box spans 9.8 to 60.2 px.
  const double k = size * 0.72 / 100.0;
  cairo_translate(cr, size * 0.14, size * 0.14);
  cairo_scale(cr, k, k);
  ItemPainter(aJob.Params.Str("item", ""))(cr);
  return Finish(c, aJob);
}

// The item lying in the world: drawn apart first, then scaled to fit and set down with its
// lowest ink on the ground line at 60 % of the height.
TzMbImage ItemWorld(const TzMbJob& aJob) {
  const int size = aJob.Params.Int("size", 128);
  // The scratch surface gives the drawing 50 px of room on every side of its 100 x 100 box, so
  // strokes and outlines past the box are not cut off before they are measured.
  TzCairo apart(200, 200);
  cairo_translate(apart.Cr, 50, 50);
  ItemPainter(aJob.Params.Str("item", ""))(apart.Cr);
  cairo_surface_flush(apart.Surface);
  const unsigned char* data = cairo_image_surface_get_data(apart.Surface);
  const int stride = cairo_image_surface_get_stride(apart.Surface);
  // These start as an empty box. Any pixel with alpha above 128 in its top (alpha) byte widens it,
  // so faint antialiased edges do not count.
  int x0 = 200, y0 = 200, x1 = -1, y1 = -1;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x)
      if ((reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride)[x] >> 24) > 128) {
        x0 = std::min(x0, x); x1 = std::max(x1, x);
        y0 = std::min(y0, y); y1 = std::max(y1, y);
      }
  // x1 still being -1 means no pixel passed the alpha test.
  if (x1 < 0) throw std::runtime_error("item_world: the item draws nothing");
  // The item is scaled to fit 70 % of the width and 50 % of the height, whichever is tighter. A
  // box 100 px wide and 40 px tall at size 128 gives k = min(89.6/100, 64/40) = 0.896.
  const double k = std::min(size * 0.7 / (x1 - x0 + 1), size * 0.5 / (y1 - y0 + 1));
  TzCairo c(size, size);
  cairo_t* cr = c.Cr;
  // The box's centre goes to the middle of the picture and its bottom edge, y1 + 1, to 60 % of the
  // height.
  cairo_translate(cr, size / 2.0 - (x0 + x1 + 1) / 2.0 * k, size * 0.6 - (y1 + 1) * k);
  cairo_scale(cr, k, k);
  cairo_set_source_surface(cr, apart.Surface, 0, 0);
  cairo_paint(cr);
  // Grain is added only to the scaled picture. The normal strength is 1.2 here against Finish's
  // default of 1.5.
  return Finish(c, aJob, 1.2);
}

// The paper seen close: the lock's code in a shaky hand.
TzMbImage PaperZoom(const TzMbJob& aJob) {
  const int w = aJob.Params.Int("width", 480), h = aJob.Params.Int("height", 600);
  const std::string code = aJob.Params.Str("code", "");
  // An empty code, a 0, a letter or any length other than five throws here. Later code relies on
  // that: pop_back below needs a non-empty string.
  if (code.size() != 5 || code.find_first_not_of("123456789") != std::string::npos)
    throw std::runtime_error("paper_zoom: the code must be five digits 1-9, got \"" + code + "\"");
  TzCairo c(w, h);
  cairo_t* cr = c.Cr;
  cairo_move_to(cr, 20, 30); cairo_line_to(cr, w - 30, 16); cairo_line_to(cr, w - 14, h - 40);
  cairo_line_to(cr, w * 0.6, h - 28); cairo_line_to(cr, w * 0.55, h - 50); cairo_line_to(cr, 30, h - 20); cairo_close_path(cr);
  Shaded(cr, 0, 0, w, h, 0.88, 0.84, 0.72);
  // The stains come from aJob.Seed, and this picture skips Finish, so it has no grain and no
  // normal-map mode.
  TzMbRandom r(aJob.Seed);
  for (int k = 0; k < 12; ++k) {  // stains and creases
    cairo_arc(cr, r.Range(40, w - 40), r.Range(40, h - 60), r.Range(10, 50), 0, 2 * kMbPi);
    cairo_set_source_rgba(cr, 0.5, 0.4, 0.25, r.Range(0.05, 0.15));
    cairo_fill(cr);
  }
  cairo_set_source_rgb(cr, 0.12, 0.1, 0.2);
  MbSetFont(cr, TzMbFont::Label, 96);
  std::string spaced;
  // Each digit is followed by a space, giving "12345" → "1 2 3 4 5 ", and pop_back drops the
  // trailing space so the centring is not thrown off.
  for (char ch : code) (spaced += ch) += ' ';
  spaced.pop_back();
  cairo_save(cr);
  // The code is centred on the page's middle and turned by -0.06 rad about it. The next line is
  // placed without the turn, 80 px lower.
  cairo_translate(cr, w / 2.0, h * 0.5);
  cairo_rotate(cr, -0.06);
  MbText(cr, spaced, 0, 0, 0.5);
  cairo_restore(cr);
  MbSetFont(cr, TzMbFont::Label, 30);
  MbText(cr, "ворота", w / 2.0, h * 0.5 + 80, 0.5);
  return c.Take(true);
}

}  // namespace

void RegisterObjectGenerators(TzMbRegistry& aRegistry) {
  // Each key is a generator name. Each entry pairs the drawing function with __FILE__ and
  // kMbPaintSource, the paths of this file and of mbPaint.cpp.
  aRegistry["crate_sheet"] = {CrateSheet, nullptr, 4, {__FILE__, kMbPaintSource}};
  aRegistry["barrel_sheet"] = {BarrelSheet, nullptr, 3, {__FILE__, kMbPaintSource}};
  aRegistry["dumpster"] = {Dumpster, nullptr, 1, {__FILE__, kMbPaintSource}};
  aRegistry["metal_box"] = {MetalBox, nullptr, 1, {__FILE__, kMbPaintSource}};
  aRegistry["lock_panel"] = {LockPanel, nullptr, 1, {__FILE__, kMbPaintSource}};
  aRegistry["lock_key"] = {LockKey, nullptr, 1, {__FILE__, kMbPaintSource}};
  aRegistry["garbage_sheet"] = {GarbageSheet, nullptr, 1, {__FILE__, kMbPaintSource}};
  aRegistry["item_icon"] = {ItemIcon, nullptr, 1, {__FILE__, kMbPaintSource}};
  aRegistry["item_world"] = {ItemWorld, nullptr, 1, {__FILE__, kMbPaintSource}};
  aRegistry["paper_zoom"] = {PaperZoom, nullptr, 1, {__FILE__, kMbPaintSource}};
}
