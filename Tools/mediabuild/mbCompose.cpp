// --compose: a sector's layers as the game's cameras show them, at every window shape the art
// is made for and at both ends of the camera's travel, plain and with the layout drawn over.
#include "mbCompose.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "mbArchive.h"
#include "mbEncode.h"
#include "mbLayout.h"
#include "mbPaint.h"

namespace fs = std::filesystem;

namespace {

constexpr double kScale = 60.0;  // frame pixels per unit: a 10-unit view is 600 pixels high
// The sky layer moves at 0.82 of the main camera's travel: with the camera at x 2 the sky shifts 2
// * 0.82 * 60 = 98.4 pixels, where the main layer shifts 120.
constexpr double kSkyParallax = 0.82;

// Name goes into the output file stems and the printed table. Ratio is width over height, so the
// frame width is 600 * Ratio.
struct TzAspect {
  const char* Name;
  double Ratio;
};
constexpr TzAspect kAspects[] = {{"5x4", kMbAspects[0]}, {"4x3", kMbAspects[1]}, {"16x9", kMbAspects[2]}, {"21x9", kMbAspects[3]}};

// Every picture of an archive folder, made as the build makes it.
std::map<std::string, TzMbImage> Pictures(const fs::path& aDir) {
  // Builds a full archive, so a bad recipe throws here. MbMakeMember reads a source or runs its
  // generator, as the build does.
  TzMbArchive archive(aDir);
  std::map<std::string, TzMbImage> out;
  for (const TzMbEntry& e : archive.Entries()) {
    const std::string ext = MbExtension(e.Member);
    // Only .png and .jpg members are kept. One that fails to decode is left out silently, so a
    // later lookup reports it as not made.
    if (ext != ".png" && ext != ".jpg") continue;
    TzMbImage img;
    if (MbDecodePicture(MbMakeMember(e), img)) out[e.Member] = std::move(img);
  }
  return out;
}

// Layout is a reference and Cr is borrowed, so a frame must not outlive the layout or the cairo
// context it was given.
struct TzFrame {
  const TzMbLayout& Layout;
  double CameraX;  // main layer
  int Width, Height;
  cairo_t* Cr;
  // Screen x of a world x in a layer of parallax aS.
  double Sx(double x, double aS) const { return (x - CameraX * aS) * kScale + Width / 2.0; }
  // Vertical position has no camera term. World y 0 is the frame's middle, and ±5 units are its
  // edges in a 600-pixel frame: y -5 gives 0.
  double Sy(double y) const { return y * kScale + Height / 2.0; }
};

// A picture stretched over a world box of a layer; aRepeat > 0 tiles it that many times across
// (a sprite with texture repetition), flipped as asked, at an alpha.
void DrawPicture(TzFrame& F, const TzMbImage& aImg, double aS, double aLeft, double aTop, double aWidth, double aHeight,
                 double aRepeat = 0, bool aFlipX = false, bool aFlipY = false, double aAlpha = 1) {
  // x0 and y0 are the box's top-left corner in frame pixels. w and h are its size in frame pixels.
  const double x0 = F.Sx(aLeft, aS), y0 = F.Sy(aTop), w = aWidth * kScale, h = aHeight * kScale;
  cairo_surface_t* surface = MbSurfaceOf(aImg);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
  // PAD repeats the picture's edge pixels outside it rather than leaving them transparent. REPEAT
  // tiles it.
  cairo_pattern_set_extend(pattern, aRepeat > 0 ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
  // The pattern matrix maps frame pixels to picture pixels, so these scales are picture pixels per
  // frame pixel. Example: a 1024-wide picture, aRepeat 1.5, box 1800 px gives sx ≈ 0.853, a tile
  // every 1200 px.
  const double sx = (aRepeat > 0 ? aRepeat : 1) * aImg.Width / w, sy = static_cast<double>(aImg.Height) / h;
  cairo_matrix_t m;
  // Unflipped, the picture's x is sx * (X - x0), so the box's left edge meets column 0. Flipped,
  // it is sx * (x0 + w - X), so the right edge meets column 0 and the picture runs backwards.
  cairo_matrix_init(&m, aFlipX ? -sx : sx, 0, 0, aFlipY ? -sy : sy, aFlipX ? (x0 + w) * sx : -x0 * sx, aFlipY ? (y0 + h) * sy : -y0 * sy);
  cairo_pattern_set_matrix(pattern, &m);
  // The clip keeps the padded or tiled pattern inside the box. restore drops the clip for the next
  // draw.
  cairo_save(F.Cr);
  cairo_rectangle(F.Cr, x0, y0, w, h);
  cairo_clip(F.Cr);
  cairo_set_source(F.Cr, pattern);
  cairo_paint_with_alpha(F.Cr, aAlpha);
  cairo_restore(F.Cr);
  cairo_pattern_destroy(pattern);
  cairo_surface_destroy(surface);
}

// The four sky sprites every sector lays (the drift's offset at its start, 0).
void DrawSky(TzFrame& F, const std::map<std::string, TzMbImage>& aSky) {
  const double w = F.Layout.SkyWidth;
  auto sky = [&](const char* aName) -> const TzMbImage& {
    auto it = aSky.find(aName);
    // MbCompose always passes the pictures of folder 0001 here, hence the name in the message.
    if (it == aSky.end()) throw std::runtime_error(std::string("--compose: 0001 makes no ") + aName);
    return it->second;
  };
  // Each top is written as centre minus half height: the 7-unit sky is centred at y -1.5 and tiled
  // one and a half times across the width.
  DrawPicture(F, sky("Sky00.jpg"), kSkyParallax, -w / 2, -1.5 - 3.5, w, 7, 1.5);
  const TzMbImage& clouds = sky("Sky01.png");
  // The one cloud picture is drawn three times, each with its own height, flips and alpha. Later
  // draws cover earlier ones.
  DrawPicture(F, clouds, kSkyParallax, -w / 2, -2 - 1.9, w, 3.8, 1, true, false, 0.2);
  DrawPicture(F, clouds, kSkyParallax, -w / 2, -0.5 - 1.9, w, 3.8, 1, false, false, 0.9);
  DrawPicture(F, clouds, kSkyParallax, -w / 2, -5.5 - 1.9, w, 3.8, 1, true, true, 0.4);
}

void DrawLayers(TzFrame& F, const std::map<std::string, TzMbImage>& aPictures) {
  // Layers paint from far to foreground, so nearer layers cover farther ones. Within a layer,
  // pictures keep the layout's order.
  for (TzMbLayer layer : {TzMbLayer::Far, TzMbLayer::Middle, TzMbLayer::Near, TzMbLayer::ForegroundFar, TzMbLayer::ForegroundNear})
    for (const TzMbLayoutPicture& p : F.Layout.Pictures) {
      if (p.Layer != layer) continue;
      auto it = aPictures.find(p.Member);
      if (it == aPictures.end()) throw std::runtime_error("--compose: " + F.Layout.File + " places " + p.Member + ", which is not made");
      DrawPicture(F, it->second, MbParallax(layer), p.Left(), p.Top(), p.Width / 120, p.Height / 120);
    }
}

// Walls (red; shadow-taking tops green), spots (yellow), the camera's bounds (cyan) and the
// rain mask's splash places (blue), all in the main layer's place.
void DrawOverlay(TzFrame& F, const TzMbImage* aMask) {
  cairo_t* cr = F.Cr;
  if (aMask) {
    // The tint starts fully transparent. Only mask pixels whose alpha is at least 1.5/255, that is
    // byte value 2 or more, turn blue.
    TzMbImage tint(aMask->Width, aMask->Height, true);
    for (int y = 0; y < aMask->Height; ++y)
      for (int x = 0; x < aMask->Width; ++x)
        if (aMask->At(x, y)[3] * 255 >= 1.5f) {
          float* p = tint.At(x, y);
          p[0] = 0.2f, p[1] = 0.55f, p[2] = 1.0f, p[3] = 0.9f;
        }
    // The mask is scaled to exactly 10 units high, the frame height, keeping its shape. A
    // 1920x1080 mask gives 17.78 units across, centred on x 0 in the main layer.
    const double unit = 10.0 / aMask->Height;
    DrawPicture(F, tint, 1.0, -aMask->Width * unit / 2, -5, aMask->Width * unit, 10);
  }
  // Shadow-taking walls come from ShadowSurfaces. The walls that take no shadow are appended from
  // Walls.
  std::vector<TzMbLayoutWall> walls = F.Layout.ShadowSurfaces();
  for (const TzMbLayoutWall& w : F.Layout.Walls)
    if (!w.AcceptsShadows) walls.push_back(w);
  // Two 1x30 boxes centred 0.5 beyond WallsDist, so their inner edges lie exactly on ±WallsDist.
  for (double side : {-1.0, 1.0}) {
    TzMbLayoutWall s;
    s.X = side * (F.Layout.WallsDist + 0.5);
    s.Width = 1;
    s.Height = 30;
    walls.push_back(s);
  }
  cairo_set_line_width(cr, 2);
  for (const TzMbLayoutWall& w : walls) {
    cairo_save(cr);
    // Translating to the wall's centre before rotating turns the rectangle about its centre. Angle
    // is in degrees.
    cairo_translate(cr, F.Sx(w.X, 1), F.Sy(w.Y));
    cairo_rotate(cr, w.Angle * kMbPi / 180);
    cairo_rectangle(cr, -w.Width / 2 * kScale, -w.Height / 2 * kScale, w.Width * kScale, w.Height * kScale);
    cairo_set_source_rgba(cr, 1, 0.2, 0.2, 0.9);
    cairo_stroke(cr);
    if (w.AcceptsShadows) {
      // In the rotated space this line is the box's top edge, drawn thicker in green.
      cairo_move_to(cr, -w.Width / 2 * kScale, -w.Height / 2 * kScale);
      cairo_line_to(cr, w.Width / 2 * kScale, -w.Height / 2 * kScale);
      cairo_set_source_rgba(cr, 0.2, 1, 0.3, 1);
      cairo_set_line_width(cr, 4);
      cairo_stroke(cr);
      // Puts the width back to 2 for the next wall's outline.
      cairo_set_line_width(cr, 2);
    }
    cairo_restore(cr);
  }
  // Both dashed bounds form one path, stroked once below in cyan.
  for (double side : {-1.0, 1.0}) {
    cairo_move_to(cr, F.Sx(side * F.Layout.WallsDist, 1), 0);
    cairo_line_to(cr, F.Sx(side * F.Layout.WallsDist, 1), F.Height);
  }
  cairo_set_source_rgba(cr, 0.2, 1, 1, 0.9);
  cairo_set_dash(cr, std::vector<double>{8, 6}.data(), 2, 0);
  cairo_stroke(cr);
  // Dashing is cleared so the spot crosses that follow are solid.
  cairo_set_dash(cr, nullptr, 0, 0);
  MbSetFont(cr, TzMbFont::Sans, 12);
  for (const TzMbLayoutSpot& s : F.Layout.Spots) {
    const double x = F.Sx(s.X, 1), y = F.Sy(s.Y);
    cairo_set_source_rgba(cr, 1, 0.9, 0.1, 1);
    cairo_move_to(cr, x - 6, y);
    cairo_line_to(cr, x + 6, y);
    cairo_move_to(cr, x, y - 6);
    cairo_line_to(cr, x, y + 6);
    cairo_stroke(cr);
    MbText(cr, s.Name, x + 8, y - 4);
  }
}

// Pixels a frame leaves not fully covered.
long Holes(cairo_surface_t* aSurface) {
  // Flushing makes cairo's pending drawing visible in the memory read below.
  cairo_surface_flush(aSurface);
  const int w = cairo_image_surface_get_width(aSurface), h = cairo_image_surface_get_height(aSurface);
  const int stride = cairo_image_surface_get_stride(aSurface);
  const unsigned char* data = cairo_image_surface_get_data(aSurface);
  long holes = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) holes += (reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride)[x] >> 24) != 255;
  return holes;
}

// Foreground pictures may not end in a cut a window can show: every side of theirs that lies
// inside some frame must be transparent. Returns a line per fault.
std::vector<std::string> CutEdges(const TzMbLayout& aLayout, const std::map<std::string, TzMbImage>& aPictures) {
  std::vector<std::string> out;
  for (const TzMbLayoutPicture& p : aLayout.Pictures) {
    if (p.Layer != TzMbLayer::ForegroundFar && p.Layer != TzMbLayer::ForegroundNear) continue;
    // MbCompose calls this after DrawLayers, which has already thrown for any placed member that
    // is not made, so at() finds each one.
    const TzMbImage& img = aPictures.at(p.Member);
    // A side counts as shown when it lies inside the view. Top above -5 or bottom below 5 is
    // inside the frame's height, and left or right within ±half is inside the layer's visible
    // width.
    const double half = aLayout.VisibleHalfWidth(p.Layer);
    struct Side {
      const char* Name;
      bool Shown;
      int X0, Y0, Dx, Dy, Count;
    };
    const Side sides[] = {
        {"top", p.Top() > -5, 0, 0, 1, 0, img.Width},
        {"bottom", p.Bottom() < 5, 0, img.Height - 1, 1, 0, img.Width},
        {"left", p.Left() > -half, 0, 0, 0, 1, img.Height},
        {"right", p.Right() < half, img.Width - 1, 0, 0, 1, img.Height},
    };
    for (const Side& s : sides) {
      if (!s.Shown) continue;
      float most = 0;
      // Walks one edge row or column by (Dx, Dy), keeping the highest alpha. Above 0.1 (about
      // 26/255) the edge is reported, rounded to 0..255.
      for (int i = 0; i < s.Count; ++i) most = std::max(most, img.At(s.X0 + s.Dx * i, s.Y0 + s.Dy * i)[3]);
      if (most > 0.1f)
        out.push_back(aLayout.File + ":" + std::to_string(p.Line) + ": " + p.Member + " is cut at its " + s.Name + " (alpha " +
                      std::to_string(std::lround(most * 255)) + ")");
    }
  }
  return out;
}

}  // namespace

int MbCompose(const fs::path& aOutDir, const fs::path& aSectorDir) {
  const TzMbArchive archive(aSectorDir);
  if (!archive.Layout()) throw std::runtime_error("--compose: " + aSectorDir.string() + " has no layout.txt");
  const TzMbLayout& layout = *archive.Layout();
  const std::map<std::string, TzMbImage> pictures = Pictures(aSectorDir);
  // Sector 0001 supplies the sky. Any other sector builds the pictures of its sibling folder 0001
  // as well.
  const std::map<std::string, TzMbImage> sky = archive.Name() == "0001" ? pictures : Pictures(aSectorDir.parent_path() / "0001");
  // The iterator stays at end when no mask is named or it was not made, and the overlay then
  // leaves out the blue splash layer.
  auto mask = layout.Mask.empty() ? pictures.end() : pictures.find(layout.Mask);
  fs::create_directories(aOutDir);
  int faults = 0;
  std::printf("%s: frames %d px per unit, no hole allowed\n", archive.Name().c_str(), static_cast<int>(kScale));
  for (const TzAspect& a : kAspects)
    for (bool right : {false, true}) {
      // Every frame is 600 px high. The width is rounded from the ratio, so a ratio of 1.5 would
      // give 900.
      const int h = static_cast<int>(10 * kScale), w = static_cast<int>(std::lround(h * a.Ratio));
      cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
      cairo_t* cr = cairo_create(surface);
      TzFrame frame{layout, layout.CameraX(a.Ratio, right), w, h, cr};
      DrawSky(frame, sky);
      DrawLayers(frame, pictures);
      // Holes are counted before the overlay is drawn. The plain PNG is written first, and then
      // the overlay is drawn on the same surface for the _layout PNG.
      const long holes = Holes(surface);
      const std::string stem = archive.Name() + "_" + a.Name + (right ? "_right" : "_left");
      MbWritePng(surface, aOutDir / (stem + ".png"));
      DrawOverlay(frame, mask == pictures.end() ? nullptr : &mask->second);
      MbWritePng(surface, aOutDir / (stem + "_layout.png"));
      cairo_destroy(cr);
      cairo_surface_destroy(surface);
      std::printf("  %-5s camera %-5s x %7.2f  holes %ld\n", a.Name, right ? "right" : "left", frame.CameraX, holes);
      // Each frame with any hole adds one fault, and so does each cut edge. Any fault makes the
      // result 1.
      faults += holes > 0;
    }
  for (const std::string& cut : CutEdges(layout, pictures)) {
    std::printf("  %s\n", cut.c_str());
    ++faults;
  }
  return faults == 0 ? 0 : 1;
}
