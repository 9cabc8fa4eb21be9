// Interface pictures in one theme: dark rain-streaked steel panels lit from the upper left,
// warm sodium trim, recessed wells where the game puts slots and buttons. Pictures the game
// tints (symbols, bars, edit fields, buttons) are light and neutral.
#include "mbUI.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <stdexcept>

#include "mbArchive.h"
#include "mbEncode.h"
#include "mbPaint.h"

namespace fs = std::filesystem;

namespace {

// ---- the theme ----

void Panel(cairo_t* cr, double x, double y, double w, double h, double r, uint64_t aSeed) {
  // The cairo_save here and the cairo_restore at the end undo the clip, line cap, line width and
  // sources set below. The panel is filled with a slanted gradient, streaked inside its own
  // outline, then beveled.
  cairo_save(cr);
  MbRoundRect(cr, x, y, w, h, r);
  // The gradient runs from the top-left corner to a point only 0.3 × w to the right at the bottom.
  // The fill therefore darkens mostly downward, from blue-grey at the top to near black at the
  // bottom.
  cairo_pattern_t* g = cairo_pattern_create_linear(x, y, x + w * 0.3, y + h);
  cairo_pattern_add_color_stop_rgba(g, 0, 0.20, 0.23, 0.29, 0.97);
  cairo_pattern_add_color_stop_rgba(g, 1, 0.07, 0.08, 0.11, 0.97);
  cairo_set_source(cr, g);
  // cairo_fill_preserve keeps the rounded path so that cairo_clip_preserve can clip to the same
  // shape. Streaks then never spill past the rounded corners.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  cairo_clip_preserve(cr);
  // Rain runs down the steel: faint vertical streaks.
  TzMbRandom rnd(aSeed);
  // The streak count grows with the area at one per 900 square pixels. The settings window's 954 ×
  // 784 panel gets 831 streaks, and a 100 × 100 panel gets 11.
  const int streaks = static_cast<int>(w * h / 900);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < streaks; ++i) {
    // Each streak takes its x, y, length, alpha and width from the seeded generator in that order.
    // Reordering these calls changes which streaks a given seed produces.
    const double sx = x + rnd.Range(0, w), sy = y + rnd.Range(0, h), len = rnd.Range(8, 40);
    cairo_set_source_rgba(cr, 0.6, 0.7, 0.9, rnd.Range(0.02, 0.06));
    cairo_set_line_width(cr, rnd.Range(0.8, 1.8));
    cairo_move_to(cr, sx, sy);
    cairo_line_to(cr, sx, sy + len);
    cairo_stroke(cr);
  }
  // When streaks is 0 (w × h under 900), the rounded path left by cairo_clip_preserve would still
  // be current. Clearing it lets the bevel start from an empty path.
  cairo_new_path(cr);
  // cairo_reset_clip also drops any clip the caller had set. The closing cairo_restore brings that
  // clip back.
  cairo_reset_clip(cr);
  // Bevel: light from the upper left.
  MbRoundRect(cr, x + 1.5, y + 1.5, w - 3, h - 3, std::max(0.0, r - 1.5));
  // The diagonal gradient is pale blue at the upper-left corner, faint in the middle and black at
  // the lower right. This lights the upper-left edges and shades the lower-right ones.
  cairo_pattern_t* b = cairo_pattern_create_linear(x, y, x + w, y + h);
  cairo_pattern_add_color_stop_rgba(b, 0, 0.75, 0.82, 0.95, 0.55);
  cairo_pattern_add_color_stop_rgba(b, 0.5, 0.4, 0.45, 0.55, 0.15);
  cairo_pattern_add_color_stop_rgba(b, 1, 0.0, 0.0, 0.0, 0.6);
  cairo_set_source(cr, b);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  cairo_pattern_destroy(b);
  // The half-pixel offset puts the 1-wide dark outline exactly on the panel's outermost pixel
  // ring.
  MbRoundRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, r);
  cairo_set_source_rgba(cr, 0.01, 0.01, 0.02, 0.9);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Warm trim line inside a panel.
void Trim(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Trim saves no state, so the caller is left with this warm source and the 1.2 line width.
  MbRoundRect(cr, x, y, w, h, r);
  cairo_set_source_rgba(cr, 1.0, 0.66, 0.3, 0.45);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
}

// A recessed well: shadow on its upper-left inner edge, light on the lower right.
void Well(cairo_t* cr, double x, double y, double w, double h, double r, double aDepth = 1.0) {
  cairo_save(cr);
  MbRoundRect(cr, x, y, w, h, r);
  // Fill opacity rises with aDepth: 0.55 at depth 0, 0.73 at 0.6 and 0.85 at 1.0.
  cairo_set_source_rgba(cr, 0.02, 0.025, 0.04, 0.55 + 0.3 * aDepth);
  cairo_fill(cr);
  MbRoundRect(cr, x + 1, y + 1, w - 2, h - 2, std::max(0.0, r - 1));
  // This gradient runs the opposite way to Panel's bevel, dark at the upper left and light at the
  // lower right, which is what makes the shape read as sunk in. Only the two end stops scale with
  // aDepth.
  cairo_pattern_t* b = cairo_pattern_create_linear(x, y, x + w, y + h);
  cairo_pattern_add_color_stop_rgba(b, 0, 0, 0, 0, 0.8 * aDepth);
  cairo_pattern_add_color_stop_rgba(b, 0.5, 0.2, 0.22, 0.3, 0.1);
  cairo_pattern_add_color_stop_rgba(b, 1, 0.65, 0.72, 0.85, 0.45 * aDepth);
  cairo_set_source(cr, b);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  cairo_pattern_destroy(b);
  cairo_restore(cr);
}

// A light, neutral raised plate (tinted by the game).
void LightPlate(cairo_t* cr, double x, double y, double w, double h, double r, double aTop = 0.95, double aBottom = 0.7) {
  MbRoundRect(cr, x, y, w, h, r);
  // The vertical grey gradient runs from aTop to aBottom. Callers pass 0.85 to 0.5 for skin
  // buttons and 0.55 to 0.3 for page buttons; the defaults are 0.95 to 0.7.
  cairo_pattern_t* g = cairo_pattern_create_linear(x, y, x, y + h);
  cairo_pattern_add_color_stop_rgb(g, 0, aTop, aTop, aTop);
  cairo_pattern_add_color_stop_rgb(g, 1, aBottom, aBottom, aBottom);
  MbFillOutlined(cr, g, 0.25, 0.25, 0.25, 0.9, 1);
  // A 1-wide inner highlight, inset 1.5, runs from white at the upper left to grey at the lower
  // right.
  MbRoundRect(cr, x + 1.5, y + 1.5, w - 3, h - 3, std::max(0.0, r - 1.5));
  cairo_pattern_t* b = cairo_pattern_create_linear(x, y, x + w, y + h);
  cairo_pattern_add_color_stop_rgba(b, 0, 1, 1, 1, 0.9);
  cairo_pattern_add_color_stop_rgba(b, 1, 0.3, 0.3, 0.3, 0.6);
  cairo_set_source(cr, b);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_pattern_destroy(b);
}

// ---- window layouts ----

std::vector<TzMbLayoutRect> Repeat(const std::string& aKind, std::initializer_list<int> aXs, std::initializer_list<int> aYs, int w, int h) {
  // Rows are the outer loop and columns the inner one, so rectangles come out row by row. For
  // example, 5 xs and 4 ys give 20 rectangles, the first five sharing the first y.
  std::vector<TzMbLayoutRect> out;
  for (int y : aYs)
    for (int x : aXs) out.push_back({aKind, x, y, w, h});
  return out;
}

std::vector<TzMbWindowLayout> MakeLayouts() {
  // Every rectangle is in the window picture's own pixels. Window draws each one at its X, Y on a
  // surface exactly Width × Height.
  std::vector<TzMbWindowLayout> out;
  {
    TzMbWindowLayout l{"menu", 351, 449, {{"caption", 0, 10, 351, 36}}};
    // The nine 240 × 40 buttons at x = 0 match the shape Window draws as flat text buttons with a
    // rule under each.
    for (int top : {75, 105, 135, 165, 195, 225, 255, 285, 392}) l.Rects.push_back({"button", 0, top, 240, 40});
    out.push_back(l);
  }
  {
    // The page title: the theme moves the caption 100 right and 70 down, so it is centred over
    // x = 100 + 958 / 2 on the row from 70 down.
    TzMbWindowLayout l{"settings", 958, 788, {{"caption", 329, 63, 500, 30}, {"page", 280, 100, 640, 580}, {"button", 465, 706, 240, 40}}};
    // These six buttons at x = 0 get rules. The 465, 706 button from the initializer is not at x =
    // 0, so Window gives it a well instead.
    for (int top : {194, 268, 342, 414, 490, 560}) l.Rects.push_back({"button", 0, top, 240, 40});
    out.push_back(l);
  }
  // Window draws no well for these three buttons. It puts one shared well around all of them,
  // computed from 172 and 281 in Window.
  out.push_back({"dialog", 545, 431, {{"label", 60, 120, 425, 140}, {"button", 162, 281, 100, 30}, {"button", 222, 281, 100, 30}, {"button", 282, 281, 100, 30}}});
  {
    TzMbWindowLayout l{"backpack", 500, 623, {{"caption", 0, 4, 500, 30}}};  // moved 10 down: its text at 10 to 26
    // Six 22 × 22 buttons sit in one column at x = 17, 30 pixels apart.
    for (auto& r : Repeat("button", {17}, {71, 101, 131, 161, 191, 221}, 22, 22)) l.Rects.push_back(r);
    // This adds a 5 × 4 grid of 50 × 50 slots, 75 apart. Each Window slot well is 66 wide, so
    // neighbouring wells are 9 pixels apart (73 to 139, then 148).
    for (auto& r : Repeat("slot", {81, 156, 231, 306, 381}, {70, 145, 220, 295}, 50, 50)) l.Rects.push_back(r);
    // A second 5 × 2 grid on the same columns lies below the first, starting at y = 387.
    for (auto& r : Repeat("slot", {81, 156, 231, 306, 381}, {387, 462}, 50, 50)) l.Rects.push_back(r);
    l.Rects.push_back({"label", 85, 555, 140, 40});
    l.Rects.push_back({"label", 285, 555, 140, 40});
    out.push_back(l);
  }
  {
    TzMbWindowLayout l{"status", 403, 152, {}};
    // Ten 25 × 25 icons sit on the row y = 4. Window grows each icon's well by 1 pixel on every
    // side.
    for (auto& r : Repeat("icon", {38, 70, 102, 134, 166, 197, 229, 261, 293, 325}, {4}, 25, 25)) l.Rects.push_back(r);
    // Four 50 × 50 slots sit on one row, 96 apart. The bar below is 290 × 18.
    for (auto& r : Repeat("slot", {26, 122, 218, 314}, {50}, 50, 50)) l.Rects.push_back(r);
    l.Rects.push_back({"bar", 57, 123, 290, 18});
    out.push_back(l);
  }
  {
    // The 27-wide buttons at x = 84 and x = 602 stand within 1 pixel of the page's edges (112 and
    // 600). That closeness is what narrows the page's rim in Window.
    TzMbWindowLayout l{"pda", 725, 788, {{"caption", 100, 73, 500, 30}, {"page", 112, 114, 488, 542},
                                         {"button", 84, 350, 27, 83}, {"button", 602, 350, 27, 83}, {"label", 602, 630, 30, 28}}};
    // Six 80 × 24 buttons sit on the row y = 680, 90 apart.
    for (auto& r : Repeat("button", {90, 180, 270, 360, 450, 540}, {680}, 80, 24)) l.Rects.push_back(r);
    out.push_back(l);
  }
  return out;
}

// This is a linear search of the cached table. An unknown kind throws, including the empty string
// a job without a kind parameter yields.
const TzMbWindowLayout& LayoutOf(const std::string& aKind) {
  for (const TzMbWindowLayout& l : MbWindowLayouts())
    if (l.Kind == aKind) return l;
  throw std::runtime_error("ui_window: unknown kind " + aKind);
}

// ---- windows ----

// The frame of every window; the places of its layout are drawn as wells.
TzMbImage Window(const TzMbJob& aJob) {
  // The job's kind parameter picks the layout, and the picture takes the layout's width and
  // height.
  const TzMbWindowLayout& l = LayoutOf(aJob.Params.Str("kind", ""));
  TzCairo c(l.Width, l.Height);
  cairo_t* cr = c.Cr;
  const double W = l.Width, H = l.Height;
  // The panel is inset 2 pixels from the picture's edges and the trim 9, so the trim sits inside
  // the bevel.
  Panel(cr, 2, 2, W - 4, H - 4, 14, aJob.Seed);
  Trim(cr, 9, 9, W - 18, H - 18, 9);
  // Rectangles are drawn in layout order, so where wells overlap a later well paints over an
  // earlier one.
  for (const TzMbLayoutRect& r : l.Rects) {
    if (r.Kind == "slot") {
      // A slot's well extends 8 pixels beyond it on every side, so a 50 × 50 slot sits in a 66 ×
      // 66 well.
      Well(cr, r.X - 8, r.Y - 8, r.W + 16, r.H + 16, 6);
    } else if (r.Kind == "icon") {
      Well(cr, r.X - 1, r.Y - 1, r.W + 2, r.H + 2, 4, 0.6);
    } else if (r.Kind == "bar") {
      // The bar's well is lopsided: 4 pixels out on the left and 10 on the right. For the status
      // bar at 57, 123 (290 × 18), the well spans x 53 to 357 and y 120 to 144.
      Well(cr, r.X - 4, r.Y - 3, r.W + 14, r.H + 6, 5);
    } else if (r.Kind == "label") {
      Well(cr, r.X, r.Y, r.W, r.H, 5, 0.5);
    } else if (r.Kind == "page") {
      // A rim of 6, narrower where a neighbour (the PDA's page buttons) stands closer.
      double left = 6, right = 6;
      for (const TzMbLayoutRect& o : l.Rects) {
        // Only rectangles sharing some of the page's vertical extent can narrow its rim. The page
        // itself is skipped by comparing addresses.
        if (&o == &r || o.Y >= r.Y + r.H || o.Y + o.H <= r.Y) continue;
        // For the PDA, the left button ends at 84 + 27 = 111, so left = min(6, 112 − 111 − 1) = 0.
        // The right button starts at 602 against the page's right edge at 600, so right = 1. The
        // label at 602 gives 1 as well.
        if (o.X + o.W <= r.X + 1) left = std::min(left, r.X - (o.X + o.W) - 1.0);
        if (o.X >= r.X + r.W - 1) right = std::min(right, o.X - (r.X + r.W) - 1.0);
      }
      Well(cr, r.X - left, r.Y - 6, r.W + left + right, r.H + 12, 8, 0.8);
    } else if (r.Kind == "caption") {
      if (l.Kind == "settings") {  // black caption: a pale enamel plate behind it
        MbRoundRect(cr, r.X, r.Y, r.W, r.H, 6);
        cairo_set_source_rgba(cr, 0.82, 0.78, 0.7, 0.95);
        cairo_fill(cr);
      } else {
        // Other captions get a faint warm underline starting 30 pixels in from each end. The + 0.5
        // puts the 1-wide line on a single pixel row just below the caption.
        cairo_set_source_rgba(cr, 1.0, 0.66, 0.3, 0.35);
        cairo_set_line_width(cr, 1);
        cairo_move_to(cr, r.X + 30, r.Y + r.H + 0.5);
        cairo_line_to(cr, r.X + r.W - 30, r.Y + r.H + 0.5);
        cairo_stroke(cr);
      }
    } else if (r.Kind == "button") {
      if (l.Kind == "menu" || l.Kind == "settings") {  // flat text buttons: a thin rule under each
        // Only 40-high buttons at x = 0 get the rule. The settings window's 465, 706 button falls
        // through to a well 5 pixels larger on each side.
        if (r.H == 40 && r.X == 0) {
          cairo_set_source_rgba(cr, 0.7, 0.78, 0.95, 0.12);
          cairo_set_line_width(cr, 1);
          cairo_move_to(cr, r.X + 24, r.Y + r.H - 0.5);
          cairo_line_to(cr, r.X + r.W - 10, r.Y + r.H - 0.5);
          cairo_stroke(cr);
        } else {
          Well(cr, r.X - 5, r.Y - 5, r.W + 10, r.H + 10, 6, 0.6);
        }
      } else if (l.Kind == "dialog") {
        continue;  // the buttons draw their own plates
      } else {
        // Buttons in every other window kind get a shallow well 2 pixels larger than the button.
        Well(cr, r.X - 2, r.Y - 2, r.W + 4, r.H + 4, 4, 0.6);
      }
    }
  }
  // The dialog's buttons span x 162 to 382 and y 281 to 311. This single well spans 152 to 392 and
  // 271 to 321, a 10-pixel margin all round.
  if (l.Kind == "dialog") Well(cr, 172 - 20, 281 - 10, 200 + 40, 50, 8, 0.4);
  if (l.Kind == "menu") {  // a lamp glow in the corner where the caption sits
    // The radial glow is centred at 60, 30 and fades to nothing by radius 160. Under
    // CAIRO_OPERATOR_ATOP it lands only where the window is already opaque, so the clear corners
    // outside the rounded frame stay clear. The operator is reset to OVER afterwards for later
    // drawing.
    cairo_pattern_t* g = cairo_pattern_create_radial(60, 30, 0, 60, 30, 160);
    cairo_pattern_add_color_stop_rgba(g, 0, 1.0, 0.7, 0.35, 0.18);
    cairo_pattern_add_color_stop_rgba(g, 1, 1.0, 0.6, 0.3, 0.0);
    cairo_set_source(cr, g);
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_pattern_destroy(g);
  }
  if (l.Kind == "pda") {  // a device: screws and a speaker grille
    // Each screw sits 24 pixels in from a corner and is drawn as a disc with a dark diagonal slot.
    for (auto [sx, sy] : {std::pair{24.0, 24.0}, {W - 24, 24.0}, {24.0, H - 24}, {W - 24, H - 24}}) {
      cairo_arc(cr, sx, sy, 5, 0, 2 * kMbPi);
      cairo_set_source_rgba(cr, 0.5, 0.55, 0.62, 0.9);
      cairo_fill(cr);
      cairo_move_to(cr, sx - 3, sy + 3);
      cairo_line_to(cr, sx + 3, sy - 3);
      cairo_set_source_rgba(cr, 0.05, 0.05, 0.07, 0.9);
      cairo_set_line_width(cr, 1.2);
      cairo_stroke(cr);
    }
    for (int i = 0; i < 6; ++i) {
      // Six 14 × 4 grille slots are spaced 22 apart from W / 2 − 60. For the 725-wide PDA they run
      // from x = 302.5 to 426.5 at y = 738.
      MbRoundRect(cr, W / 2 - 60 + i * 22, 738, 14, 4, 2);
      cairo_set_source_rgba(cr, 0.02, 0.02, 0.03, 0.8);
      cairo_fill(cr);
    }
  }
  // Grain is applied after all drawing, so it covers the panel, the wells and the extras.
  MbGrain(c.Surface, aJob.Seed, 0.04);
  return c.Take(true);
}

// ---- control skins ----

TzMbImage Skin(const TzMbJob& aJob) {
  const std::string kind = aJob.Params.Str("kind", "");
  // Width and height default to 64 × 32. The kind parameter has no usable default, and an unknown
  // kind throws at the end.
  const int w = aJob.Params.Int("width", 64), h = aJob.Params.Int("height", 32);
  TzCairo c(w, h);
  cairo_t* cr = c.Cr;
  if (kind == "edit") {  // nine-slice 10: light frame around a darker field
    // The edit skin is built in two fills: a light rounded frame, then a mid-grey field inset 3. A
    // stroke inside the field then runs dark at the top to light at the bottom, so the field looks
    // recessed.
    MbRoundRect(cr, 0.5, 0.5, w - 1, h - 1, 6);
    cairo_set_source_rgba(cr, 0.9, 0.9, 0.9, 1);
    cairo_fill(cr);
    MbRoundRect(cr, 3, 3, w - 6, h - 6, 4);
    cairo_set_source_rgba(cr, 0.42, 0.42, 0.42, 0.95);
    cairo_fill(cr);
    MbRoundRect(cr, 3.5, 3.5, w - 7, h - 7, 4);
    cairo_pattern_t* b = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgba(b, 0, 0.1, 0.1, 0.1, 0.9);
    cairo_pattern_add_color_stop_rgba(b, 1, 1, 1, 1, 0.6);
    cairo_set_source(cr, b);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_pattern_destroy(b);
  } else if (kind == "arrow_down") {
    // The triangle spans the full width less 1 pixel on each side. It runs from 30 % of the height
    // down to a point 2 pixels above the bottom.
    cairo_move_to(cr, 1, h * 0.3);
    cairo_line_to(cr, w - 1, h * 0.3);
    cairo_line_to(cr, w / 2.0, h - 2);
    cairo_close_path(cr);
    MbFillStroke(cr, {0.95, 0.95, 0.95}, {0.2, 0.2, 0.2, 0.8}, 1);
  } else if (kind == "round_button") {  // small round cap
    // The radius is half the smaller side minus 1, which keeps the 1.2-wide outline inside the
    // picture. The highlight centre sits at 0.35 × w, 0.3 × h, toward the upper left.
    cairo_arc(cr, w / 2.0, h / 2.0, std::min(w, h) / 2.0 - 1, 0, 2 * kMbPi);
    cairo_pattern_t* g = cairo_pattern_create_radial(w * 0.35, h * 0.3, 1, w / 2.0, h / 2.0, std::min(w, h) / 2.0);
    cairo_pattern_add_color_stop_rgb(g, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.55, 0.55, 0.55);
    MbFillOutlined(cr, g, 0.15, 0.15, 0.15, 0.9, 1.2);
  } else if (kind == "gauge_back") {  // nine-slice 9, 0, 9, 0
    // A radius of h / 2 makes both ends of the gauge back semicircular.
    MbRoundRect(cr, 0.5, 0.5, w - 1, h - 1, h / 2.0);
    MbFillStroke(cr, {0.05, 0.06, 0.08, 0.9}, {0.7, 0.75, 0.85, 0.7}, 1);
  } else if (kind == "gauge_fill") {
    // The fill is inset 2 pixels on each side, with a radius of half its own height, so its ends
    // are round like the gauge back's.
    MbRoundRect(cr, 2, 2, w - 4, h - 4, (h - 4) / 2.0);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.9, 0.65);
    cairo_pattern_add_color_stop_rgb(g, 0.5, 1.0, 0.68, 0.3);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.75, 0.4, 0.12);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
  } else if (kind == "slider") {
    LightPlate(cr, 0.5, 0.5, w - 1, h - 1, 3);
    // Three grip lines are drawn at h / 2 − 4, h / 2 and h / 2 + 4, each offset 0.5 to land on one
    // pixel row. All three are stroked together afterwards.
    for (int i = -1; i <= 1; ++i) {
      cairo_move_to(cr, 3, h / 2.0 + i * 4 + 0.5);
      cairo_line_to(cr, w - 3, h / 2.0 + i * 4 + 0.5);
    }
    cairo_set_source_rgba(cr, 0.3, 0.3, 0.3, 0.7);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  } else if (kind == "hint") {  // nine-slice 10: dark glass with a warm edge
    MbRoundRect(cr, 0.5, 0.5, w - 1, h - 1, 8);
    MbFillStroke(cr, {0.05, 0.06, 0.09, 0.95}, {1.0, 0.7, 0.35, 0.8}, 1);
    // A second, faint blue stroke inset 2 more pixels gives the glass a double edge. It keeps the
    // 1-pixel width MbFillStroke was given.
    MbRoundRect(cr, 2.5, 2.5, w - 5, h - 5, 6);
    cairo_set_source_rgba(cr, 0.6, 0.7, 0.9, 0.18);
    cairo_stroke(cr);
  } else if (kind == "checkbox") {
    // The box is a full-depth well inset 3 horizontally and 2 vertically. A light 1.5-wide rim is
    // stroked half a pixel inside it.
    Well(cr, 3, 2, w - 6, h - 4, 4, 1.0);
    MbRoundRect(cr, 3.5, 2.5, w - 7, h - 5, 4);
    cairo_set_source_rgba(cr, 0.92, 0.92, 0.92, 0.9);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
  } else if (kind == "check") {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The tick is stroked twice along the same path: dark at width 5, then warm at width 3. That
    // leaves a 1-pixel dark edge on each side of the warm line.
    cairo_move_to(cr, w * 0.25, h * 0.5);
    cairo_line_to(cr, w * 0.43, h * 0.72);
    cairo_line_to(cr, w * 0.78, h * 0.24);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    cairo_set_line_width(cr, 5);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 1.0, 0.78, 0.45);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
  } else if (kind == "selection") {  // a soft warm glow behind a menu entry
    // Along the width the glow is transparent at both ends, peaks at 0.35 alpha 15 % of the way
    // across, and eases to 0.2 by 70 %. The pill is inset 6 pixels top and bottom, with a radius
    // of half its height.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, 0);
    cairo_pattern_add_color_stop_rgba(g, 0, 1.0, 0.7, 0.35, 0.0);
    cairo_pattern_add_color_stop_rgba(g, 0.15, 1.0, 0.7, 0.35, 0.35);
    cairo_pattern_add_color_stop_rgba(g, 0.7, 1.0, 0.7, 0.35, 0.2);
    cairo_pattern_add_color_stop_rgba(g, 1, 1.0, 0.7, 0.35, 0.0);
    MbRoundRect(cr, 0, 6, w, h - 12, (h - 12) / 2.0);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // A warm underline runs from 10 % to 90 % of the width, along the pill's bottom edge at h −
    // 6.5.
    cairo_move_to(cr, w * 0.1, h - 6.5);
    cairo_line_to(cr, w * 0.9, h - 6.5);
    cairo_set_source_rgba(cr, 1.0, 0.85, 0.6, 0.6);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  } else if (kind == "button") {  // stretched: light plate, edges soft enough to scale
    // The button plate is inset 1 pixel with radius 7, shaded darker (0.85 to 0.5) than
    // LightPlate's default.
    LightPlate(cr, 1, 1, w - 2, h - 2, 7, 0.85, 0.5);
  } else if (kind == "tab") {  // nine-slice 30, 0, 30, 0
    MbRoundRect(cr, 0.5, 0.5, w - 1, h - 1, 10);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    // The tab runs grey from 0.7 at the top to 0.3 at the bottom, with a near-white outline.
    cairo_pattern_add_color_stop_rgba(g, 0, 0.7, 0.72, 0.75, 0.9);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.3, 0.32, 0.36, 0.9);
    MbFillOutlined(cr, g, 0.95, 0.95, 0.95, 0.8, 1);
  } else {
    throw std::runtime_error("ui_skin: unknown kind " + kind);
  }
  return c.Take(true);
}

// ---- symbols: white on transparent, drawn in a 100 × 100 box ----

void Drop(cairo_t* cr, double x, double y, double s) {
  // The teardrop is centred on x, y. Its point is s above, its rounded bottom s below, and its
  // widest part 0.7 × s to each side. The left half mirrors the right half, and the caller fills
  // the path.
  cairo_move_to(cr, x, y - s);
  cairo_curve_to(cr, x + s * 0.2, y - s * 0.4, x + s * 0.7, y - s * 0.1, x + s * 0.7, y + s * 0.35);
  cairo_curve_to(cr, x + s * 0.7, y + s * 0.75, x + s * 0.35, y + s, x, y + s);
  cairo_curve_to(cr, x - s * 0.35, y + s, x - s * 0.7, y + s * 0.75, x - s * 0.7, y + s * 0.35);
  cairo_curve_to(cr, x - s * 0.7, y - s * 0.1, x - s * 0.2, y - s * 0.4, x, y - s);
  cairo_close_path(cr);
}

void Flame(cairo_t* cr) {
  // The flame works in the 100-unit box. It runs from the tip at 50, 6 down the right side to the
  // base at y = 94, up the left side, and into an inner notch at 48, 50 before closing at the tip.
  cairo_move_to(cr, 50, 6);
  cairo_curve_to(cr, 62, 30, 84, 44, 80, 68);
  cairo_curve_to(cr, 78, 86, 64, 94, 50, 94);
  cairo_curve_to(cr, 34, 94, 20, 84, 20, 66);
  cairo_curve_to(cr, 20, 52, 30, 44, 34, 30);
  cairo_curve_to(cr, 40, 42, 44, 46, 48, 50);
  cairo_curve_to(cr, 52, 36, 52, 22, 50, 6);
  cairo_close_path(cr);
}

void Symbol(cairo_t* cr, const std::string& aName) {
  // Every symbol starts with round caps and joins and a width of 10. Branches that need another
  // width set their own.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, 10);
  if (aName == "tired") {  // a moon and a "z"
    // The second circle runs the opposite way in the same path. Under cairo's default winding fill
    // its overlap with the first cancels out, leaving a crescent.
    cairo_arc(cr, 42, 56, 32, 0, 2 * kMbPi);
    cairo_arc_negative(cr, 56, 46, 28, 2 * kMbPi, 0);
    cairo_fill(cr);
    // The "z" is one open polyline stroked at width 7.
    cairo_move_to(cr, 68, 12); cairo_line_to(cr, 90, 12); cairo_line_to(cr, 68, 36); cairo_line_to(cr, 90, 36);
    cairo_set_line_width(cr, 7);
    cairo_stroke(cr);
  } else if (aName == "wound") {  // a bone broken in two
    // One half of the bone is drawn in a frame rotated 45°, then mirrored by scale(−1, 1) for the
    // second half. Each half is a shaft from 6 to 30 units from the centre plus two knuckles at
    // 36, so the halves are separated by a 12-unit gap.
    for (int side = 0; side < 2; ++side) {
      cairo_save(cr);
      cairo_translate(cr, 50, 50);
      cairo_rotate(cr, -kMbPi / 4);
      if (side) cairo_scale(cr, -1, 1);
      cairo_move_to(cr, -6, 0); cairo_line_to(cr, -30, 0);
      cairo_set_line_width(cr, 14);
      cairo_stroke(cr);
      cairo_arc(cr, -36, -8, 9, 0, 2 * kMbPi);
      cairo_arc(cr, -36, 8, 9, 0, 2 * kMbPi);
      cairo_fill(cr);
      cairo_restore(cr);
    }
  } else if (aName == "bleed") {
    // The large drop is centred at 40, 46 with size 36. The small one sits at 78, 70 with size 16.
    Drop(cr, 40, 46, 36);
    cairo_fill(cr);
    Drop(cr, 78, 70, 16);
    cairo_fill(cr);
  } else if (aName == "burn" || aName == "danger_flame") {
    // burn and danger_flame share the same flame shape.
    Flame(cr);
    cairo_fill(cr);
  } else if (aName == "chem") {  // a flask
    // The flask's outline is stroked at width 7. The liquid is a separately filled trapezoid from
    // y 64 to 86.
    cairo_move_to(cr, 40, 8); cairo_line_to(cr, 60, 8); cairo_line_to(cr, 60, 36); cairo_line_to(cr, 88, 86);
    cairo_curve_to(cr, 90, 92, 86, 94, 80, 94); cairo_line_to(cr, 20, 94);
    cairo_curve_to(cr, 14, 94, 10, 92, 12, 86); cairo_line_to(cr, 40, 36); cairo_close_path(cr);
    cairo_set_line_width(cr, 7);
    cairo_stroke(cr);
    cairo_move_to(cr, 27, 64); cairo_line_to(cr, 73, 64); cairo_line_to(cr, 84, 86); cairo_line_to(cr, 16, 86); cairo_close_path(cr);
    cairo_fill(cr);
  } else if (aName == "mind") {  // a spiral
    cairo_move_to(cr, 50, 50);
    // The spiral has 121 points. The angle grows 0.13 per step to 15.6 radians, about 2.5 turns,
    // and the radius grows from 3 to 46.2, so it stays within the box around 50, 50.
    for (int i = 0; i <= 120; ++i) {
      const double a = i * 0.13, r = 3 + i * 0.36;
      cairo_line_to(cr, 50 + std::cos(a) * r, 50 + std::sin(a) * r);
    }
    cairo_set_line_width(cr, 8);
    cairo_stroke(cr);
  } else if (aName == "radiation") {
    for (int k = 0; k < 3; ++k) {
      // Three blades sit 120° apart, the first pointing straight up. Each is a 1-radian annular
      // sector between radius 16 and 44, filled on its own.
      const double a = -kMbPi / 2 + k * 2 * kMbPi / 3;
      cairo_move_to(cr, 50 + std::cos(a - 0.5) * 16, 50 + std::sin(a - 0.5) * 16);
      cairo_arc(cr, 50, 50, 44, a - 0.5, a + 0.5);
      cairo_arc_negative(cr, 50, 50, 16, a + 0.5, a - 0.5);
      cairo_close_path(cr);
      cairo_fill(cr);
    }
    cairo_arc(cr, 50, 50, 9, 0, 2 * kMbPi);
    cairo_fill(cr);
  } else if (aName == "mutation") {  // a double helix
    cairo_set_line_width(cr, 7);
    for (int s = 0; s < 2; ++s) {
      for (int i = 0; i <= 40; ++i) {
        // The two strands are half a turn out of phase. Each makes 1.25 turns over y 6 to 94,
        // using 41 points.
        const double t = i / 40.0, y = 6 + t * 88, x = 50 + std::sin(t * 2 * kMbPi * 1.25 + s * kMbPi) * 28;
        if (i == 0) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
      }
      cairo_stroke(cr);
    }
    cairo_set_line_width(cr, 4);
    for (int i = 1; i < 10; ++i) {
      // There are nine rungs, at t = 0.1 to 0.9. Each uses strand 0's sine for dx; strand 1 sits
      // at 50 minus that same amount, so every rung ends on both strands.
      const double t = i / 10.0, y = 6 + t * 88, dx = std::sin(t * 2 * kMbPi * 1.25) * 28;
      cairo_move_to(cr, 50 - dx, y);
      cairo_line_to(cr, 50 + dx, y);
    }
    cairo_stroke(cr);
  } else if (aName == "bio") {  // three linked rings
    cairo_set_line_width(cr, 8);
    for (int k = 0; k < 3; ++k) {
      const double a = -kMbPi / 2 + k * 2 * kMbPi / 3;
      // cairo_new_sub_path starts each ring without a line from the previous ring's end. The three
      // radius-22 rings sit 20 units from 50, 52 and are stroked in one call.
      cairo_new_sub_path(cr);
      cairo_arc(cr, 50 + std::cos(a) * 20, 52 + std::sin(a) * 20, 22, 0, 2 * kMbPi);
    }
    cairo_stroke(cr);
    cairo_arc(cr, 50, 52, 8, 0, 2 * kMbPi);
    cairo_fill(cr);
  } else if (aName == "hunger") {  // a cup and a fork
    // The cup is a filled trapezoid. The fork's handle, three tines and crossbar are built as one
    // path and stroked at width 6.
    cairo_move_to(cr, 14, 30); cairo_line_to(cr, 56, 30); cairo_line_to(cr, 50, 90); cairo_line_to(cr, 20, 90); cairo_close_path(cr);
    cairo_fill(cr);
    cairo_set_line_width(cr, 6);
    cairo_move_to(cr, 80, 94); cairo_line_to(cr, 80, 40);
    for (int t = 0; t < 3; ++t) { cairo_move_to(cr, 70 + t * 10, 10); cairo_line_to(cr, 70 + t * 10, 34); }
    cairo_move_to(cr, 70, 34); cairo_line_to(cr, 90, 34);
    cairo_stroke(cr);
  } else if (aName == "tools") {  // a spanner
    cairo_save(cr);
    // The spanner is drawn in a frame rotated −45° about the centre: a handle, a round head 24
    // units along it, then a slot cleared from the head's tip to form the jaw.
    cairo_translate(cr, 50, 50);
    cairo_rotate(cr, -kMbPi / 4);
    MbRoundRect(cr, -8, -10, 16, 56, 6);
    cairo_fill(cr);
    cairo_arc(cr, 0, -24, 20, 0, 2 * kMbPi);
    cairo_fill(cr);
    // CAIRO_OPERATOR_CLEAR erases what lies under the slot. Inside SymbolPicture this only reaches
    // the current group, so the shadow and the picture below are untouched.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, -7, -50, 14, 28);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_restore(cr);
  } else if (aName == "medicine") {
    // Both rectangles go into one path and are filled at once. They run the same way, so their
    // overlap stays filled under the winding rule.
    cairo_rectangle(cr, 38, 10, 24, 80);
    cairo_rectangle(cr, 10, 38, 80, 24);
    cairo_fill(cr);
  } else if (aName == "weapons") {  // a knife
    // The knife is a filled four-sided handle, then a curved blade from 30, 62 to the point at 88,
    // 8.
    cairo_move_to(cr, 14, 86); cairo_line_to(cr, 30, 70); cairo_line_to(cr, 38, 78); cairo_line_to(cr, 22, 94); cairo_close_path(cr);
    cairo_fill(cr);
    cairo_move_to(cr, 30, 62); cairo_line_to(cr, 88, 8); cairo_curve_to(cr, 84, 36, 66, 64, 40, 74); cairo_close_path(cr);
    cairo_fill(cr);
  } else if (aName == "danger") {
    cairo_move_to(cr, 50, 6); cairo_line_to(cr, 96, 90); cairo_line_to(cr, 4, 90); cairo_close_path(cr);
    cairo_fill(cr);
    // The exclamation bar and dot are cut out of the filled triangle, leaving holes rather than
    // painting over it.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, 45, 34, 10, 30);
    cairo_arc(cr, 50, 76, 6, 0, 2 * kMbPi);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  } else if (aName == "heavy") {  // a kettlebell
    // The ball is a filled circle. The handle is the upper half of a radius-20 circle (π to 2π,
    // since y grows downward), stroked at width 10.
    cairo_arc(cr, 50, 62, 32, 0, 2 * kMbPi);
    cairo_fill(cr);
    cairo_arc(cr, 50, 30, 20, kMbPi, 2 * kMbPi);
    cairo_set_line_width(cr, 10);
    cairo_stroke(cr);
  } else if (aName == "other") {
    for (int k = 0; k < 3; ++k) {
      // Three dots of radius 10 sit at x = 20, 50 and 80 on the middle row.
      cairo_arc(cr, 20 + k * 30, 50, 10, 0, 2 * kMbPi);
      cairo_fill(cr);
    }
  } else {
    throw std::runtime_error("ui_symbol: unknown symbol " + aName);
  }
}

TzMbImage SymbolPicture(const TzMbJob& aJob) {
  // The job's Variant indexes these lists. The bounds checked below, 10 and 6, are their lengths.
  static const char* const kDamage[] = {"tired", "wound", "bleed", "burn", "chem", "mind", "radiation", "mutation", "bio", "hunger"};
  static const char* const kFilter[] = {"tools", "medicine", "weapons", "danger", "heavy", "other"};
  const std::string set = aJob.Params.Str("set", "damage");
  const int size = aJob.Params.Int("size", 25);
  std::string name;
  if (set == "damage" && aJob.Variant >= 0 && aJob.Variant < 10) name = kDamage[aJob.Variant];
  else if (set == "filter" && aJob.Variant >= 0 && aJob.Variant < 6) name = kFilter[aJob.Variant];
  else throw std::runtime_error("ui_symbol: no symbol " + std::to_string(aJob.Variant) + " in set " + set);
  TzCairo c(size, size);
  cairo_t* cr = c.Cr;
  // k maps the 100-unit box onto size − 3 pixels, leaving room for the offsets. For size 25, k =
  // 0.22: the white symbol spans pixels 1 to 23 and its shadow 2 to 24.
  const double k = (size - 3) / 100.0;
  // A dark drop shadow keeps the white symbol readable on any panel.
  for (int pass = 0; pass < 2; ++pass) {
    cairo_save(cr);
    cairo_translate(cr, pass == 0 ? 2.0 : 1.0, pass == 0 ? 2.0 : 1.0);
    cairo_scale(cr, k, k);
    // Each pass is drawn into its own group, so cut-outs affect only that pass. The group is then
    // painted once with alpha 0.55, which keeps overlapping strokes and fills from darkening
    // twice.
    cairo_push_group(cr);
    cairo_set_source_rgb(cr, pass == 0 ? 0.0 : 1.0, pass == 0 ? 0.0 : 1.0, pass == 0 ? 0.0 : 1.0);
    Symbol(cr, name);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, pass == 0 ? 0.55 : 1.0);
    cairo_restore(cr);
  }
  return c.Take(true);
}

// ---- cursors: sheets of 32 × 38 cells, the tip at the hot spot ----

void ArrowPath(cairo_t* cr) {
  // Tip a little outside the cell so the hot-spot pixel is fully covered.
  cairo_move_to(cr, -1.2, -1.2);
  // The arrow's points are in cell pixels. The outline ends at 18.5, 16.5 and closes back to the
  // tip.
  cairo_line_to(cr, 0.6, 24);
  cairo_line_to(cr, 6.5, 18.8);
  cairo_line_to(cr, 10.5, 28);
  cairo_line_to(cr, 14.8, 26);
  cairo_line_to(cr, 10.8, 17);
  cairo_line_to(cr, 18.5, 16.5);
  cairo_close_path(cr);
}

void FillCursor(cairo_t* cr, double aGlow) {
  // The gradient runs from pale cream at the tip to orange near 16, 28. aGlow from 0 to 1 lifts
  // the green and blue of the orange end; at 1 it becomes 0.95, 0.82, 0.48.
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 16, 28);
  cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.95, 0.82);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.95, 0.62 + 0.2 * aGlow, 0.28 + 0.2 * aGlow);
  MbFillOutlined(cr, g, 0.08, 0.05, 0.03, 1, 1.5);
}

TzMbImage Cursor(const TzMbJob& aJob) {
  // Frames sit side by side in one row, making the sheet 32 × frames wide and 38 high. The default
  // of 8 frames gives 256 × 38.
  const std::string kind = aJob.Params.Str("kind", "default");
  const int frames = aJob.Params.Int("frames", 8);
  if (frames < 1 || frames > 32) throw std::runtime_error("cursor: frames out of range 1..32");
  const int cw = 32, ch = 38;
  TzCairo c(cw * frames, ch);
  cairo_t* cr = c.Cr;
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (int f = 0; f < frames; ++f) {
    // t steps by 1 / frames and never reaches 1, so a looping animation does not repeat its first
    // frame. For 8 frames, t runs 0, 0.125 … 0.875.
    const double t = frames > 1 ? static_cast<double>(f) / frames : 0.0;
    cairo_save(cr);
    // Clipping to the cell before translating keeps a frame's drawing out of its neighbours. The
    // translate then lets each frame draw in local 0 to 32 coordinates.
    cairo_rectangle(cr, f * cw, 0, cw, ch);
    cairo_clip(cr);
    cairo_translate(cr, f * cw, 0);
    if (kind == "default" || kind == "button") {
      // pulse is 0.5 at t = 0, 1 at 0.25, 0.5 at 0.5 and 0 at 0.75.
      const double pulse = 0.5 + 0.5 * std::sin(t * 2 * kMbPi);
      if (kind == "button") {  // a warm ring pulses behind the arrow
        // The ring's radius runs from 7 to 11 with the pulse. It is most opaque when smallest: 0.6
        // at pulse 0 and 0.25 at pulse 1.
        cairo_arc(cr, 10, 12, 7 + 4 * pulse, 0, 2 * kMbPi);
        cairo_set_source_rgba(cr, 1.0, 0.7, 0.3, 0.25 + 0.35 * (1 - pulse));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
      }
      ArrowPath(cr);
      FillCursor(cr, kind == "button" ? pulse : 0.0);
      if (kind == "default") {  // a glint runs down the arrow
        // The arrow path is built again to clip the glint to the arrow. The clip lasts until this
        // frame's cairo_restore.
        ArrowPath(cr);
        cairo_clip(cr);
        // The band's brightest line passes through p, p and lies across the arrow's diagonal. For
        // 8 frames p moves from −10 to 33.75, carrying the glint from above the tip to past the
        // arrow's tail.
        const double p = -10 + t * 50;
        cairo_pattern_t* g = cairo_pattern_create_linear(p - 6, p - 6, p + 6, p + 6);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0);
        cairo_pattern_add_color_stop_rgba(g, 0.5, 1, 1, 1, 0.7);
        cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
      }
    } else if (kind == "drag") {  // the arrow with a four-way cross growing out of it
      ArrowPath(cr);
      FillCursor(cr, 0.0);
      // s grows evenly from 0.4 on the first frame to 1.0 on the last; dividing by frames − 1 lets
      // the last frame reach full size. A single-frame sheet gets 1.0.
      const double s = 0.4 + 0.6 * (frames > 1 ? static_cast<double>(f) / (frames - 1) : 1.0);
      cairo_save(cr);
      cairo_translate(cr, 21, 26);
      cairo_scale(cr, s, s);
      // Each arrowhead is built pointing up, then rotated in 90° steps. All four are in one path,
      // filled and outlined together after the loop.
      for (int k = 0; k < 4; ++k) {
        cairo_save(cr);
        cairo_rotate(cr, k * kMbPi / 2);
        cairo_move_to(cr, 0, -10);
        cairo_line_to(cr, 4, -5);
        cairo_line_to(cr, 1.5, -5);
        cairo_line_to(cr, 1.5, 0);
        cairo_line_to(cr, -1.5, 0);
        cairo_line_to(cr, -1.5, -5);
        cairo_line_to(cr, -4, -5);
        cairo_close_path(cr);
        cairo_restore(cr);
      }
      MbFillStroke(cr, {1.0, 0.78, 0.4}, {0.08, 0.05, 0.03, 1}, 1.2);
      cairo_restore(cr);
    } else if (kind == "edit") {  // a pen whose nib is the hot spot (0, 8)
      // wob runs 0 to 1 across the frames like the drag cross, and is 1 for a single frame.
      const double wob = (frames > 1 ? static_cast<double>(f) / (frames - 1) : 1.0);
      cairo_save(cr);
      cairo_translate(cr, 0, 8);
      // The pen tilts from −0.55 radians on the first frame to −0.65 on the last.
      cairo_rotate(cr, -0.65 + 0.1 * (1 - wob));
      cairo_move_to(cr, -1.2, 0);  // a slim nib, so nothing else reaches the left edge
      cairo_line_to(cr, 9, -2.2);
      cairo_line_to(cr, 9, -3.5);
      cairo_line_to(cr, 27, -3.5);
      cairo_line_to(cr, 27, 3.5);
      cairo_line_to(cr, 9, 3.5);
      cairo_line_to(cr, 9, 2.2);
      cairo_close_path(cr);
      cairo_pattern_t* g = cairo_pattern_create_linear(0, -4, 0, 4);
      cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.92, 0.75);
      cairo_pattern_add_color_stop_rgb(g, 1, 0.85, 0.5, 0.2);
      MbFillOutlined(cr, g, 0.08, 0.05, 0.03, 1, 1.3);
      // A line across the pen at x = 9 marks where the slim nib meets the body.
      cairo_move_to(cr, 9, -3.5);
      cairo_line_to(cr, 9, 3.5);
      cairo_stroke(cr);
      cairo_restore(cr);
      cairo_rectangle(cr, 0, 7, 2, 2);  // the nib itself, solid at the hot spot
      cairo_set_source_rgb(cr, 0.1, 0.06, 0.03);
      cairo_fill(cr);
      cairo_move_to(cr, 3, 30.5);  // the line it writes grows over the frames
      // The written line grows from 0 to 24 pixels. On frame 3 of 8, wob = 3 / 7 and the line is
      // about 10.3 pixels long.
      cairo_line_to(cr, 3 + 24 * wob, 30.5);
      cairo_set_source_rgba(cr, 1.0, 0.8, 0.5, 0.8);
      cairo_set_line_width(cr, 1.5);
      cairo_stroke(cr);
    } else {
      throw std::runtime_error("cursor: unknown kind " + kind);
    }
    // Restoring here undoes the frame's clip and translation before the next cell.
    cairo_restore(cr);
  }
  return c.Take(true);
}

// ---- status, dialogue and PDA pictures ----

TzMbImage Piece(const TzMbJob& aJob) {
  const std::string kind = aJob.Params.Str("kind", "");
  // Width and height default to 100 × 100.
  const int w = aJob.Params.Int("width", 100), h = aJob.Params.Int("height", 100);
  TzCairo c(w, h);
  cairo_t* cr = c.Cr;
  if (kind == "life_bar") {  // light, even along its length: it is stretched and tinted
    // The bar is shaded only from top to bottom, so stretching it along its length changes nothing
    // in its look.
    MbRoundRect(cr, 0.5, 0.5, w - 1, h - 1, h / 2.0);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(g, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(g, 0.45, 0.85, 0.85, 0.85);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.55, 0.55, 0.55);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
  } else if (kind == "slot_frame") {  // the highlighted slot's frame, 70 × 70
    MbRoundRect(cr, 2, 2, w - 4, h - 4, 8);
    // The frame is a faint warm fill with a 2-wide warm border. Bright dots of radius 3 sit 4
    // pixels in from each corner.
    MbFillStroke(cr, {1.0, 0.72, 0.35, 0.14}, {1.0, 0.75, 0.4, 0.9}, 2);
    for (auto [x, y] : {std::pair{4.0, 4.0}, {w - 4.0, 4.0}, {4.0, h - 4.0}, {w - 4.0, h - 4.0}}) {
      cairo_arc(cr, x, y, 3, 0, 2 * kMbPi);
      cairo_set_source_rgba(cr, 1.0, 0.9, 0.7, 1);
      cairo_fill(cr);
    }
  } else if (kind == "dialog_border") {
    Panel(cr, 1, 1, w - 2, h - 2, 12, aJob.Seed);
    // DEST_OUT with a 0.45-alpha source removes 45 % of the panel's opacity. This covers a rounded
    // area from x = 160 to 12 pixels short of the right edge, 6 pixels in from top and bottom.
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);  // the panel is see-through behind the text
    MbRoundRect(cr, 160, 6, w - 172, h - 12, 8);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    // The 128 × 128 well at 17, 7 and the trim are drawn after the operator is back to OVER, so
    // they are not cut away.
    Well(cr, 17, 7, 128, 128, 6);
    Trim(cr, 6, 4, w - 12, h - 8, 10);
  } else if (kind == "marker") {
    // The look parameter sets the colour and inner mark; it defaults to new.
    const std::string look = aJob.Params.Str("look", "new");
    const double cx = w / 2.0, cy = h / 2.0;
    double r = 1, g = 1, b = 1;
    if (look == "current") { r = 0.5; g = 1.0; b = 0.6; }
    else if (look == "target") { r = 1.0; g = 0.45; b = 0.2; }
    else if (look == "done") { r = 0.4; g = 0.85; b = 1.0; }
    else if (look == "new") { r = 0.75; g = 0.78; b = 0.8; }
    else throw std::runtime_error("ui_piece: unknown marker look " + look);
    // The glow fades from 0.35 alpha at the centre to 0 at half the width, painted over the whole
    // picture.
    cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 0, cx, cy, w / 2.0);
    cairo_pattern_add_color_stop_rgba(glow, 0, r, g, b, 0.35);
    cairo_pattern_add_color_stop_rgba(glow, 1, r, g, b, 0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
    cairo_set_source_rgba(cr, r, g, b, 0.95);
    cairo_set_line_width(cr, 4);
    // Only the new look gets a dashed ring. The dash is cleared straight after the stroke, so
    // later strokes are solid.
    if (look == "new") {
      const double dash[] = {8, 6};
      cairo_set_dash(cr, dash, 2, 0);
    }
    // The ring's radius is a fixed 26, whatever the width and height.
    cairo_arc(cr, cx, cy, 26, 0, 2 * kMbPi);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    if (look == "target") {  // cross hairs
      // The cross hairs run from 18 to 40 pixels out in four directions, crossing the ring. All
      // four are stroked together.
      for (int k = 0; k < 4; ++k) {
        const double a = k * kMbPi / 2;
        cairo_move_to(cr, cx + std::cos(a) * 18, cy + std::sin(a) * 18);
        cairo_line_to(cr, cx + std::cos(a) * 40, cy + std::sin(a) * 40);
      }
      cairo_stroke(cr);
      cairo_arc(cr, cx, cy, 6, 0, 2 * kMbPi);
      cairo_fill(cr);
    } else if (look == "done") {  // a tick
      cairo_move_to(cr, cx - 12, cy);
      cairo_line_to(cr, cx - 3, cy + 10);
      cairo_line_to(cr, cx + 14, cy - 12);
      cairo_set_line_width(cr, 6);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_stroke(cr);
    } else if (look == "current") {  // a figure standing in the ring
      cairo_arc(cr, cx, cy - 11, 6, 0, 2 * kMbPi);
      cairo_fill(cr);
      MbRoundRect(cr, cx - 7, cy - 3, 14, 20, 5);
      cairo_fill(cr);
    } else {
      // The new look gets just a small centre dot.
      cairo_arc(cr, cx, cy, 5, 0, 2 * kMbPi);
      cairo_fill(cr);
    }
  } else if (kind == "page_button") {
    // Any non-zero right flag flips the arrow to point right: its tip moves from 0.28 × w to 0.72
    // × w.
    const bool right = aJob.Params.Int("right", 0) != 0;
    LightPlate(cr, 1, 1, w - 2, h - 2, 6, 0.55, 0.3);
    cairo_move_to(cr, right ? w * 0.3 : w * 0.7, h * 0.38);
    cairo_line_to(cr, right ? w * 0.72 : w * 0.28, h * 0.5);
    cairo_line_to(cr, right ? w * 0.3 : w * 0.7, h * 0.62);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 1.0, 0.85, 0.6);
    cairo_fill(cr);
  } else if (kind == "page_number") {
    // The page number's picture is nothing but a full-size well.
    Well(cr, 0.5, 0.5, w - 1, h - 1, 5);
  } else if (kind == "log_panel") {
    MbRoundRect(cr, 0.5, 0.5, w - 1, h - 1, 8);
    // The log panel is a translucent blue-grey plate with a 74 × 74 well at 8, 8.
    MbFillStroke(cr, {0.12, 0.16, 0.2, 0.75}, {0.55, 0.7, 0.85, 0.35}, 1);
    Well(cr, 8, 8, 74, 74, 5);
  } else {
    throw std::runtime_error("ui_piece: unknown kind " + kind);
  }
  return c.Take(true);
}

// The PDA's map: drawn additively at half strength, so it is light lines on black. The seven
// places sit under their markers (a marker's top-left is the place's position).
TzMbImage PdaMap(const TzMbJob& aJob) {
  // The map defaults to 700 × 1000. Black is painted first, so every pixel starts opaque.
  const int w = aJob.Params.Int("width", 700), h = aJob.Params.Int("height", 1000);
  TzCairo c(w, h);
  cairo_t* cr = c.Cr;
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  // Both the generator and the noise take the job's seed. The generator is drawn from in a fixed
  // order: 260 blocks of 5 draws, then 5 blocks of 4 draws per place.
  TzMbRandom r(aJob.Seed);
  TzNoise noise(aJob.Seed);
  // Terrain shading: faint noise contours.
  cairo_surface_flush(c.Surface);
  {
    // Each pixel is written as one 32-bit word with alpha in the top byte, then red, green and
    // blue. Red gets half of g, so the terrain has a cyan tint.
    unsigned char* data = cairo_image_surface_get_data(c.Surface);
    const int stride = cairo_image_surface_get_stride(c.Surface);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double n = noise.Fbm(x / 140.0, y / 140.0, 4);
        // The fractional part of n × 8 + 8 is compared with 0.5. Values within 0.04 of it draw a
        // contour line, giving one line per 1/8 step of noise. For n = 0.3: 10.4 gives 0.4, band
        // 0.1, no line, v = 0.039, g = 9.
        const double band = std::fabs(std::fmod(n * 8 + 8, 1.0) - 0.5);
        const double v = (band < 0.04 ? 0.16 : 0.03) + 0.03 * n;
        const uint8_t g = static_cast<uint8_t>(MbClamp(v, 0, 1) * 255);
        reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride)[x] =
            0xFF000000u | (static_cast<uint32_t>(g / 2) << 16) | (static_cast<uint32_t>(g) << 8) | g;
      }
    cairo_surface_mark_dirty(c.Surface);
  }
  // A river winding down the map.
  cairo_set_source_rgba(cr, 0.2, 0.45, 0.7, 0.8);
  cairo_set_line_width(cr, 14);
  // The river starts on the top edge at 95 % of the width and ends on the bottom edge at 20 %.
  cairo_move_to(cr, w * 0.95, 0);
  cairo_curve_to(cr, w * 0.6, h * 0.25, w * 0.9, h * 0.5, w * 0.55, h * 0.7);
  cairo_curve_to(cr, w * 0.3, h * 0.85, w * 0.45, h * 0.95, w * 0.2, h);
  cairo_stroke(cr);
  // Ruined blocks.
  for (int i = 0; i < 260; ++i) {
    // There are 260 blocks, each 8 to 30 pixels on a side with alpha 0.15 to 0.4, spread over the
    // whole map.
    const double bx = r.Range(0, w), by = r.Range(0, h), bw = r.Range(8, 30), bh = r.Range(8, 30);
    cairo_rectangle(cr, bx, by, bw, bh);
    cairo_set_source_rgba(cr, 0.25, 0.35, 0.4, r.Range(0.15, 0.4));
    cairo_fill(cr);
  }
  // The road through the places, in order.
  const std::pair<double, double> places[] = {{320, 80}, {335, 215}, {170, 270}, {210, 570}, {340, 610}, {400, 855}, {550, 860}};
  cairo_set_source_rgba(cr, 0.9, 0.75, 0.5, 0.85);
  cairo_set_line_width(cr, 4);
  const double dash[] = {12, 7};
  cairo_set_dash(cr, dash, 2, 0);
  // The road links the seven places in list order, dashed 12 on and 7 off, and the dash is cleared
  // after the stroke.
  for (size_t i = 0; i < 7; ++i) {
    const double x = places[i].first + 50, y = places[i].second + 50;
    if (i == 0) cairo_move_to(cr, x, y);
    else cairo_line_to(cr, x, y);
  }
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
  MbSetFont(cr, TzMbFont::SansBold, 15);
  for (size_t i = 0; i < 7; ++i) {
    const double x = places[i].first + 50, y = places[i].second + 50;
    // Each place gets a radius-34 ring and five small blocks within 24 pixels of its centre. Its
    // label sits 56 pixels below.
    cairo_arc(cr, x, y, 34, 0, 2 * kMbPi);
    cairo_set_source_rgba(cr, 0.6, 0.85, 0.9, 0.5);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    for (int b = 0; b < 5; ++b) {  // the place's own blocks
      cairo_rectangle(cr, x - 24 + r.Range(0, 34), y - 24 + r.Range(0, 34), r.Range(6, 14), r.Range(6, 14));
      cairo_set_source_rgba(cr, 0.7, 0.85, 0.9, 0.6);
      cairo_fill(cr);
    }
    cairo_set_source_rgba(cr, 0.95, 0.9, 0.75, 0.9);
    // The places are labelled "0001" to "0007" in list order.
    MbText(cr, "000" + std::to_string(i + 1), x, y + 56, 0.5);
  }
  return c.Take(false);
}

// Painted head-and-shoulders portraits, lit from the upper left, warm lamp against cold rain.
TzMbImage Avatar(const TzMbJob& aJob) {
  const std::string who = aJob.Params.Str("who", "");
  // Everything is drawn in a 120-unit box scaled to size, so the default size of 120 draws one
  // unit per pixel.
  const int size = aJob.Params.Int("size", 120);
  TzCairo c(size, size);
  cairo_t* cr = c.Cr;
  cairo_scale(cr, size / 120.0, size / 120.0);
  cairo_pattern_t* bg = cairo_pattern_create_linear(0, 0, 120, 120);
  cairo_pattern_add_color_stop_rgb(bg, 0, 0.28, 0.2, 0.14);
  cairo_pattern_add_color_stop_rgb(bg, 1, 0.04, 0.06, 0.12);
  cairo_set_source(cr, bg);
  cairo_paint(cr);
  cairo_pattern_destroy(bg);
  // shade fills the current path with a gradient. It starts at x0, y0 with the colour brightened
  // (×1.35, ×1.3, ×1.2, each capped at 1) and ends at x1, y1 darkened (×0.45, blue ×0.55). Skin
  // 0.9, 0.68, 0.54 runs from 1.0, 0.884, 0.648 to 0.405, 0.306, 0.297.
  auto shade = [&](double x0, double y0, double x1, double y1, double r, double g, double b) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    cairo_pattern_add_color_stop_rgb(p, 0, std::min(1.0, r * 1.35), std::min(1.0, g * 1.3), std::min(1.0, b * 1.2));
    cairo_pattern_add_color_stop_rgb(p, 1, r * 0.45, g * 0.45, b * 0.55);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
  };
  if (who == "robot") {
    // The body runs to y = 128, past the 120-unit box, and the surface edge cuts it off.
    MbRoundRect(cr, 22, 78, 76, 50, 10);  // body
    shade(22, 78, 98, 128, 0.45, 0.48, 0.45);
    MbRoundRect(cr, 28, 26, 64, 48, 12);  // head
    shade(28, 26, 92, 74, 0.55, 0.58, 0.55);
    // A dark radius-15 disc under the radius-11 glowing lens leaves a 4-unit dark rim round it.
    cairo_arc(cr, 60, 50, 15, 0, 2 * kMbPi);  // the lens
    cairo_set_source_rgb(cr, 0.05, 0.05, 0.07);
    cairo_fill(cr);
    cairo_pattern_t* lens = cairo_pattern_create_radial(56, 46, 1, 60, 50, 12);
    cairo_pattern_add_color_stop_rgb(lens, 0, 1.0, 0.85, 0.5);
    cairo_pattern_add_color_stop_rgb(lens, 0.4, 0.9, 0.35, 0.1);
    cairo_pattern_add_color_stop_rgb(lens, 1, 0.15, 0.03, 0.0);
    cairo_arc(cr, 60, 50, 11, 0, 2 * kMbPi);
    cairo_set_source(cr, lens);
    cairo_fill(cr);
    cairo_pattern_destroy(lens);
    cairo_move_to(cr, 74, 26);  // antenna
    cairo_line_to(cr, 84, 8);
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_arc(cr, 84, 8, 4, 0, 2 * kMbPi);
    cairo_set_source_rgb(cr, 1.0, 0.3, 0.2);
    cairo_fill(cr);
  } else {
    const bool tilde = who == "tilde", pilot = who == "pilot";
    // who must be robot, tilde, pilot or brann. Anything else, including the empty default,
    // throws.
    if (!tilde && !pilot && who != "brann") throw std::runtime_error("ui_avatar: unknown speaker " + who);
    // Shoulders and coat.
    cairo_move_to(cr, 8, 120);
    cairo_curve_to(cr, 12, 92, 34, 84, 60, 84);
    cairo_curve_to(cr, 86, 84, 108, 92, 112, 120);
    cairo_close_path(cr);
    if (tilde) shade(10, 84, 110, 120, 0.32, 0.36, 0.42);
    else if (pilot) shade(10, 84, 110, 120, 0.3, 0.32, 0.22);  // olive flight jacket
    else shade(10, 84, 110, 120, 0.36, 0.28, 0.2);
    // Neck and face.
    cairo_rectangle(cr, 51, 70, 18, 18);
    shade(51, 70, 69, 88, 0.78, 0.58, 0.46);
    // The face circle is built under a translate and scale, then restored before shading. cairo
    // keeps the path's shape, so only the outline is squeezed while the gradient stays in plain
    // coordinates. Tilde's face is 0.88 as wide: about 42 × 48.
    cairo_save(cr);
    cairo_translate(cr, 60, 52);
    cairo_scale(cr, tilde ? 0.88 : 1.0, 1.0);
    cairo_arc(cr, 0, 0, 24, 0, 2 * kMbPi);
    cairo_restore(cr);
    shade(36, 28, 84, 78, 0.9, 0.68, 0.54);
    // Hair.
    cairo_save(cr);
    cairo_translate(cr, 60, 46);
    if (tilde) {
      cairo_move_to(cr, -25, 20);
      cairo_curve_to(cr, -30, -10, -18, -26, 0, -26);
      cairo_curve_to(cr, 20, -26, 30, -10, 26, 22);
      cairo_curve_to(cr, 20, 6, 16, -4, 8, -10);
      cairo_curve_to(cr, -4, -2, -14, 0, -18, 6);
      cairo_close_path(cr);
    } else {
      cairo_move_to(cr, -25, 4);
      cairo_curve_to(cr, -26, -16, -14, -24, 2, -24);
      cairo_curve_to(cr, 18, -24, 26, -14, 24, 2);
      cairo_curve_to(cr, 18, -8, 6, -12, -6, -10);
      cairo_curve_to(cr, -14, -10, -20, -4, -25, 4);
      cairo_close_path(cr);
    }
    cairo_restore(cr);
    if (tilde) shade(30, 20, 90, 70, 0.45, 0.22, 0.12);
    else shade(30, 20, 90, 60, 0.16, 0.13, 0.11);
    if (pilot) {  // a flight helmet over the hair, ear cups at its sides
      // The helmet is the upper half of a radius-28 circle about 60, 50, closed down to y = 58.
      // Ear cups follow at x = 31 and 80.
      cairo_arc(cr, 60, 50, 28, kMbPi * 1.0, kMbPi * 2.0);
      cairo_line_to(cr, 88, 58);
      cairo_line_to(cr, 32, 58);
      cairo_close_path(cr);
      shade(32, 20, 88, 58, 0.34, 0.36, 0.3);
      for (double ex : {31.0, 80.0}) {
        MbRoundRect(cr, ex, 46, 9, 20, 4);
        shade(ex, 46, ex + 9, 66, 0.2, 0.2, 0.2);
      }
      cairo_rectangle(cr, 36, 33, 48, 6);  // the raised visor's rim
      shade(36, 33, 84, 39, 0.5, 0.45, 0.3);
    }
    // Eyes, brows, mouth.
    cairo_set_source_rgb(cr, 0.12, 0.08, 0.06);
    // The eyes sit at x 51 and 69, y = 52, with brows 7 units above. Tilde's brows are thinner and
    // tilt up 1 unit toward the outside.
    for (double ex : {51.0, 69.0}) {
      cairo_arc(cr, ex, 52, 2.4, 0, 2 * kMbPi);
      cairo_fill(cr);
      cairo_move_to(cr, ex - 6, 45);
      cairo_line_to(cr, ex + 5, 45 - (tilde ? 1 : 0));
      cairo_set_line_width(cr, tilde ? 1.6 : 2.6);
      cairo_stroke(cr);
    }
    cairo_move_to(cr, 53, 66);
    cairo_curve_to(cr, 57, 68, 63, 68, 67, 66);
    cairo_set_line_width(cr, 1.8);
    cairo_set_source_rgb(cr, 0.45, 0.2, 0.16);
    cairo_stroke(cr);
    if (pilot) {  // a boom microphone before the mouth
      cairo_move_to(cr, 84, 62);
      cairo_curve_to(cr, 84, 72, 76, 70, 70, 68);
      cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
      cairo_set_line_width(cr, 2.5);
      cairo_stroke(cr);
      cairo_arc(cr, 69, 68, 3, 0, 2 * kMbPi);
      cairo_fill(cr);
    } else if (!tilde) {  // stubble and a scar
      // The stubble is the lower quarter of the face circle (45° to 135°), stroked 7 wide at low
      // alpha. A thin red scar line follows on the right cheek.
      cairo_save(cr);
      cairo_translate(cr, 60, 52);
      cairo_arc(cr, 0, 0, 24, 0.25 * kMbPi, 0.75 * kMbPi);
      cairo_restore(cr);
      cairo_set_source_rgba(cr, 0.15, 0.1, 0.08, 0.35);
      cairo_set_line_width(cr, 7);
      cairo_stroke(cr);
      cairo_move_to(cr, 72, 40);
      cairo_line_to(cr, 78, 58);
      cairo_set_source_rgba(cr, 0.55, 0.25, 0.2, 0.8);
      cairo_set_line_width(cr, 1.5);
      cairo_stroke(cr);
    } else {  // a radio headset
      // The headset band follows the top of the head at radius 29, just outside the face. An
      // earpiece sits on the left side, with a mic cord curving to the mouth.
      cairo_arc(cr, 60, 50, 29, kMbPi * 1.05, kMbPi * 1.95);
      cairo_set_source_rgb(cr, 0.12, 0.12, 0.14);
      cairo_set_line_width(cr, 4);
      cairo_stroke(cr);
      MbRoundRect(cr, 30, 44, 9, 18, 4);
      cairo_fill(cr);
      cairo_move_to(cr, 35, 60);
      cairo_curve_to(cr, 36, 72, 44, 74, 52, 72);
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
    }
  }
  // The lamp's warm light from the upper left, rain across the picture.
  cairo_pattern_t* lamp = cairo_pattern_create_radial(10, 10, 0, 10, 10, 110);
  cairo_pattern_add_color_stop_rgba(lamp, 0, 1.0, 0.7, 0.35, 0.3);
  cairo_pattern_add_color_stop_rgba(lamp, 1, 1.0, 0.6, 0.3, 0.0);
  cairo_set_source(cr, lamp);
  cairo_paint(cr);
  cairo_pattern_destroy(lamp);
  TzMbRandom r(aJob.Seed);
  // There are 60 rain streaks 5 to 14 units long, each slanting left by 0.15 of its length.
  for (int i = 0; i < 60; ++i) {
    const double x = r.Range(0, 120), y = r.Range(0, 120), len = r.Range(5, 14);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x - len * 0.15, y + len);
    cairo_set_source_rgba(cr, 0.7, 0.8, 1.0, r.Range(0.05, 0.2));
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
  }
  MbGrain(c.Surface, aJob.Seed, 0.05, 2.0);
  return c.Take(false);
}

}  // namespace

const std::vector<TzMbWindowLayout>& MbWindowLayouts() {
  // The table is built on the first call and kept for the program's life. LayoutOf and outside
  // callers share the same vectors.
  static const std::vector<TzMbWindowLayout> kLayouts = MakeLayouts();
  return kLayouts;
}

void MbLayoutOverlays(const fs::path& aUiDir, const fs::path& aOutDir) {
  // This works on every archive entry made by the ui_window generator without a source file. It
  // decodes the picture, sets it on a grey canvas with a 20-pixel margin, and outlines each layout
  // rectangle in its kind's colour.
  TzMbArchive archive(aUiDir);
  fs::create_directories(aOutDir);
  int written = 0;
  for (const TzMbEntry& e : archive.Entries()) {
    // Entries with a non-empty Source, and those from other generators, are skipped.
    if (!e.Source.empty() || e.Job.Generator != "ui_window") continue;
    const TzMbWindowLayout& l = LayoutOf(e.Job.Params.Str("kind", ""));
    TzMbImage img;
    // A picture that fails to decode throws and ends the whole run.
    if (!MbDecodePicture(MbMakeMember(e), img)) throw std::runtime_error("cannot decode " + e.Member);
    TzCairo c(img.Width + 40, img.Height + 40);
    cairo_t* cr = c.Cr;
    cairo_set_source_rgb(cr, 0.35, 0.35, 0.38);
    cairo_paint(cr);
    TzMbImage shown = img;
    // The surface made from the image is destroyed right after being painted, once it has been
    // used as a source.
    cairo_surface_t* pic = MbSurfaceOf(img);
    cairo_set_source_surface(cr, pic, 20, 20);
    cairo_paint(cr);
    cairo_surface_destroy(pic);
    static const std::map<std::string, std::array<double, 3>> kColours = {
        {"button", {0.2, 1.0, 0.3}}, {"slot", {0.2, 0.8, 1.0}}, {"label", {1.0, 1.0, 0.2}}, {"caption", {1.0, 0.3, 1.0}},
        {"page", {1.0, 0.5, 0.2}},   {"icon", {1.0, 0.2, 0.2}}, {"bar", {1.0, 1.0, 1.0}}};
    for (const TzMbLayoutRect& r : l.Rects) {
      // at() throws for a kind missing from the map. Every kind MakeLayouts uses is listed.
      const auto& col = kColours.at(r.Kind);
      // The half-pixel offset and one-pixel-smaller size put the 1-wide outline on the rectangle's
      // own outermost pixels.
      cairo_rectangle(cr, 20 + r.X + 0.5, 20 + r.Y + 0.5, r.W - 1, r.H - 1);
      cairo_set_source_rgba(cr, col[0], col[1], col[2], 0.9);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      if (r.Kind == "slot") {  // the 70 × 70 the slot's picture is drawn at
        // For a 50 × 50 slot the dashed outline covers pixels X − 10 through X + 59, a 70-pixel
        // square.
        cairo_rectangle(cr, 20 + r.X - 10 + 0.5, 20 + r.Y - 10 + 0.5, r.W + 19, r.H + 19);
        const double dash[] = {3, 3};
        cairo_set_dash(cr, dash, 2, 0);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
      }
    }
    // Backslashes in the member name become underscores, the text after the last dot is dropped,
    // and "_layout.png" is added. A name without a dot keeps all of it, since rfind returns npos.
    std::string leaf = e.Member;
    std::replace(leaf.begin(), leaf.end(), '\\', '_');
    const fs::path out = aOutDir / (leaf.substr(0, leaf.rfind('.')) + "_layout.png");
    if (cairo_surface_write_to_png(c.Surface, out.string().c_str()) != CAIRO_STATUS_SUCCESS)
      throw std::runtime_error("cannot write " + out.string());
    ++written;
  }
  // A folder with no window pictures is treated as an error rather than producing nothing.
  if (written == 0) throw std::runtime_error("no window pictures in " + aUiDir.string());
}

void RegisterUiGenerators(TzMbRegistry& aRegistry) {
  // Each generator is registered under the name jobs use, with __FILE__ and kMbPaintSource.
  // ui_window and pda_map get 2 in the third field, the others 1.
  aRegistry["ui_window"] = {Window, nullptr, 2, {__FILE__, kMbPaintSource}};
  aRegistry["ui_skin"] = {Skin, nullptr, 1, {__FILE__, kMbPaintSource}};
  aRegistry["ui_symbol"] = {SymbolPicture, nullptr, 1, {__FILE__, kMbPaintSource}};
  aRegistry["cursor"] = {Cursor, nullptr, 1, {__FILE__, kMbPaintSource}};
  aRegistry["ui_piece"] = {Piece, nullptr, 1, {__FILE__, kMbPaintSource}};
  aRegistry["pda_map"] = {PdaMap, nullptr, 2, {__FILE__, kMbPaintSource}};
  aRegistry["ui_avatar"] = {Avatar, nullptr, 1, {__FILE__, kMbPaintSource}};
}
