/*
 * Parses a sector's layout.txt into a TzMbLayout and rejects bad input with "file:line:" messages.
 * It then checks that each picture lies in the x range its layer can show and each spot lies in
 * the play area. Layer names and parallax factors come from one table indexed by the enum value.
 * VisibleHalfWidth combines CameraX at both camera extremes over every aspect in kMbAspects, and
 * MbReadLayout relies on it for its bounds check. MbCheckLayoutMembers runs later against a built
 * archive's members: it decodes each placed picture and the rain mask to compare their sizes and
 * alpha.
 */
#include "mbLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "Core/zStrings.h"
#include "mbEncode.h"

namespace fs = std::filesystem;

namespace {

// One row per layer: the enum value, the word used in layout.txt and in messages, and the parallax
// factor.
struct LayerInfo {
  TzMbLayer Layer;
  const char* Name;
  double Parallax;
};
// Rows must stay in enum order, because MbParallax and MbLayerName index this array by the enum's
// integer value.
constexpr LayerInfo kLayers[] = {
    {TzMbLayer::Far, "far", 0.92},
    {TzMbLayer::Middle, "middle", 0.96},
    {TzMbLayer::Near, "near", 1.0},
    {TzMbLayer::ForegroundFar, "fg_far", 1.0},
    {TzMbLayer::ForegroundNear, "fg_near", 1.1},
};

// Lowercases ASCII letters only; every other byte passes through unchanged, so name comparisons
// built on it ignore case only for A..Z.
std::string Lower(std::string aText) {
  for (char& c : aText)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return aText;
}

// Any text that does not parse, or that parses to infinity or NaN, throws with aWhere as its
// prefix, so every number read from a layout is finite.
double Number(const std::string& aText, const std::string& aWhere) {
  const auto v = TryStrToFloat(FromUtf8(aText));
  if (!v || !std::isfinite(*v)) throw std::runtime_error(aWhere + ": expected a number, got " + aText);
  return *v;
}

// Exact, case-sensitive match against the table's names, so "Far" is rejected.
TzMbLayer LayerOf(const std::string& aText, const std::string& aWhere) {
  for (const LayerInfo& l : kLayers)
    if (aText == l.Name) return l.Layer;
  throw std::runtime_error(aWhere + ": unknown layer " + aText + " (far, middle, near, fg_far, fg_near)");
}

// aCount includes the key token, so the message counts values without it: a "walls" line with no
// value reports "needs 1 values". MbReadLayout only calls this with a non-empty aTok, so aTok[0]
// exists.
void NeedArgs(const std::vector<std::string>& aTok, size_t aCount, const std::string& aWhere) {
  if (aTok.size() < aCount) throw std::runtime_error(aWhere + ": " + aTok[0] + " needs " + std::to_string(aCount - 1) + " values");
}

// Short numbers for messages: 18.8, not 18.800000000000004.
std::string Fmt(double aValue) {
  // "%.3f" always prints a point, so the trimming below stops there: 18.800000000000004 gives
  // "18.800", then "18.8"; 100 gives "100.000", then "100"; -0.0001 gives "-0.000", then "-0",
  // which is returned as "0".
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", aValue);
  std::string out = text;
  while (out.back() == '0') out.pop_back();
  if (out.back() == '.') out.pop_back();
  return out == "-0" ? "0" : out;
}

}  // namespace

double MbParallax(TzMbLayer aLayer) { return kLayers[static_cast<int>(aLayer)].Parallax; }
const char* MbLayerName(TzMbLayer aLayer) { return kLayers[static_cast<int>(aLayer)].Name; }

// Rotates the two top corners (local offsets ±Width/2, -Height/2) by Angle about (X, Y), then
// interpolates linearly between them. Example: X 0, Y 0, Width 4, Height 2, Angle 0 gives corners
// (-2, -1) and (2, -1), so aX 1 yields aY -1. The rx == lx test also keeps the division away from
// zero.
bool TzMbLayoutWall::TopAt(double aX, double& aY) const {
  const double a = Angle * 3.14159265358979323846 / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  // The top edge runs from the turned top-left corner to the turned top-right one.
  const double lx = X + (-Width / 2) * c - (-Height / 2) * s, ly = Y + (-Width / 2) * s + (-Height / 2) * c;
  const double rx = X + (Width / 2) * c - (-Height / 2) * s, ry = Y + (Width / 2) * s + (-Height / 2) * c;
  if (aX < std::min(lx, rx) || aX > std::max(lx, rx) || rx == lx) return false;
  aY = ly + (ry - ly) * (aX - lx) / (rx - lx);
  return true;
}

// Rotates the point by -Angle into the box's own axes and compares it with the half-sizes; the
// strict < puts points exactly on an edge outside.
bool TzMbLayoutWall::Contains(double aX, double aY) const {
  const double a = -Angle * 3.14159265358979323846 / 180.0;
  const double dx = aX - X, dy = aY - Y;
  const double u = dx * std::cos(a) - dy * std::sin(a), v = dx * std::sin(a) + dy * std::cos(a);
  return std::abs(u) < Width / 2 && std::abs(v) < Height / 2;
}

// Case-insensitive match that returns the first hit. MbReadLayout calls this before each
// push_back, so after reading no member appears twice.
const TzMbLayoutPicture* TzMbLayout::Picture(const std::string& aMember) const {
  for (const TzMbLayoutPicture& p : Pictures)
    if (Lower(p.Member) == Lower(aMember)) return &p;
  return nullptr;
}

std::vector<TzMbLayoutWall> TzMbLayout::ShadowSurfaces() const {
  std::vector<TzMbLayoutWall> out;
  // Without an own floor, a 40 by 1 unrotated box centred at (0, Floor) stands in for the default
  // floor and comes first. With OwnFloor set, the floor has to come from Walls.
  if (!OwnFloor) {
    TzMbLayoutWall floor;
    floor.Material = "fmGround";
    floor.AcceptsShadows = true;
    floor.Y = Floor;
    floor.Width = 40;
    floor.Height = 1;
    floor.Membrane = "fmmNone";
    out.push_back(floor);
  }
  for (const TzMbLayoutWall& w : Walls)
    if (w.AcceptsShadows) out.push_back(w);
  return out;
}

// Uses w = 5·aspect as the distance from the camera to the view's side edge and clamps the camera
// into [-WallsDist + w, WallsDist - w]. Example: WallsDist 10 at 16:9 gives w 8.889 and extremes
// ±1.111. Because max runs last, a view wider than 2·WallsDist puts both extremes at -WallsDist +
// w.
double TzMbLayout::CameraX(double aAspect, bool aRight) const {
  const double w = 5 * aAspect;
  double x = aRight ? 1e9 : -1e9;
  x = std::min(x, WallsDist - w);
  x = std::max(x, -WallsDist + w);  // narrower than the view: the lower bound wins
  return x;
}

// For each aspect the layer's edges are s·camera ∓ w at the two camera extremes, and the largest
// absolute value is kept. Example: WallsDist 10, Far (0.92), 16:9 gives |0.92·-1.111 - 8.889| =
// 9.911. At 21:9 both extremes are 1.667, which gives 13.2, and that is the result.
double TzMbLayout::VisibleHalfWidth(TzMbLayer aLayer) const {
  const double s = MbParallax(aLayer);
  double half = 0;
  for (double aspect : kMbAspects) {
    const double w = 5 * aspect;
    half = std::max({half, std::abs(s * CameraX(aspect, false) - w), std::abs(s * CameraX(aspect, true) + w)});
  }
  return half;
}

TzMbLayout MbReadLayout(const fs::path& aDir) {
  TzMbLayout layout;
  const fs::path file = aDir / "layout.txt";
  // Messages name the directory and the file, not the full path.
  layout.File = aDir.filename().string() + "/layout.txt";
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::string line;
  int lineNo = 0;
  bool groundGiven = false;
  while (std::getline(in, line)) {
    ++lineNo;
    const std::string where = layout.File + ":" + std::to_string(lineNo);
    // A comment starts only at a leading '#' or at " #", so a '#' inside a token, such as a
    // picture's "rock#L1", survives.
    const size_t hash = line.find(" #");
    if (!line.empty() && line[0] == '#') line.clear();
    else if (hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::vector<std::string> tok;
    for (std::string w; words >> w;) tok.push_back(w);
    if (tok.empty()) continue;
    const std::string& key = tok[0];
    // Callers check the token count with NeedArgs before calling num, so tok[i] exists.
    auto num = [&](size_t i) { return Number(tok[i], where); };
    if (key == "walls") {
      NeedArgs(tok, 2, where);
      layout.WallsDist = num(1);
      if (layout.WallsDist <= 0) throw std::runtime_error(where + ": walls must be positive");
    } else if (key == "floor") {
      NeedArgs(tok, 2, where);
      // "floor own" zeroes Floor; the level is then expected to supply its floor as a wall and to
      // give a ground line.
      if (tok[1] == "own") {
        layout.OwnFloor = true;
        layout.Floor = 0;
      } else {
        layout.Floor = num(1);
      }
    } else if (key == "ground") {
      NeedArgs(tok, 2, where);
      layout.Ground = num(1);
      groundGiven = true;
    } else if (key == "water") {
      NeedArgs(tok, 2, where);
      layout.WaterLevel = num(1);
    } else if (key == "sky") {
      NeedArgs(tok, 2, where);
      layout.SkyWidth = num(1);
    } else if (key == "testground") {
      NeedArgs(tok, 2, where);
      layout.ForegroundObjects = true;
      // Any testground line sets ForegroundObjects, including "none", which only leaves TestGround
      // at 0.
      layout.TestGround = tok[1] == "none" ? 0 : num(1);
    } else if (key == "mask") {
      NeedArgs(tok, 2, where);
      layout.Mask = tok[1];
      // Kept so that MbCheckLayoutMembers can report mask problems against this line.
      layout.MaskLine = lineNo;
    } else if (key == "picture") {
      NeedArgs(tok, 7, where);
      TzMbLayoutPicture p;
      p.Layer = LayerOf(tok[1], where);
      // Splits at the last '#': "rock#L1" gives Member "rock" and Flags "L1". Without a '#', rfind
      // returns npos, and substr(0, npos) keeps the whole token.
      const size_t flags = tok[2].rfind('#');
      p.Member = tok[2].substr(0, flags);
      p.Flags = flags == std::string::npos ? "" : tok[2].substr(flags + 1);
      p.X = num(3);
      p.Y = num(4);
      p.Width = num(5);
      p.Height = num(6);
      p.Line = lineNo;
      // Tokens after the six required values are options; a later stencil option overwrites an
      // earlier one.
      for (size_t i = 7; i < tok.size(); ++i) {
        if (tok[i] == "reflect") p.Reflect = true;
        else if (tok[i] == "stencil=1") p.Stencil = 1;
        else if (tok[i] == "stencil=2") p.Stencil = 2;
        else throw std::runtime_error(where + ": unknown picture option " + tok[i] + " (reflect, stencil=1, stencil=2)");
      }
      if (p.Width < 1 || p.Height < 1 || p.Width > 4096 || p.Height > 4096)
        throw std::runtime_error(where + ": " + p.Member + " is " + Fmt(p.Width) + "x" + Fmt(p.Height) + ", sides must be 1..4096");
      // Any '1' anywhere in Flags satisfies this; MbCheckLayoutMembers then requires such pictures
      // to have alpha of exactly 0 or 1.
      if (p.Stencil && p.Flags.find('1') == std::string::npos)
        throw std::runtime_error(where + ": " + p.Member + " writes the stencil, so it needs the flag 1 (#L1)");
      if (layout.Picture(p.Member)) throw std::runtime_error(where + ": " + p.Member + " is placed twice");
      layout.Pictures.push_back(p);
    } else if (key == "wall") {
      NeedArgs(tok, 9, where);
      TzMbLayoutWall w;
      w.Material = tok[1];
      if (tok[2] != "yes" && tok[2] != "no") throw std::runtime_error(where + ": accepts shadows must be yes or no, got " + tok[2]);
      w.AcceptsShadows = tok[2] == "yes";
      w.X = num(3);
      w.Y = num(4);
      w.Width = num(5);
      w.Height = num(6);
      w.Angle = num(7);
      w.Membrane = tok[8];
      w.Line = lineNo;
      layout.Walls.push_back(w);
    } else if (key == "spot") {
      NeedArgs(tok, 4, where);
      layout.Spots.push_back({tok[1], num(2), num(3), lineNo});
    } else if (key == "prop") {
      NeedArgs(tok, 7, where);
      TzMbLayoutProp p;
      p.Kind = tok[1];
      p.Layer = LayerOf(tok[2], where);
      p.X = num(3);
      p.Y = num(4);
      p.Width = num(5);
      p.Height = num(6);
      p.Line = lineNo;
      layout.Props.push_back(p);
    } else {
      throw std::runtime_error(where + ": unknown key " + key);
    }
  }
  // WallsDist can only still be 0 here if no walls line appeared, since a walls line with a
  // non-positive value has already thrown.
  if (layout.WallsDist <= 0) throw std::runtime_error(layout.File + ": no \"walls D\" line");
  if (layout.OwnFloor && !groundGiven) throw std::runtime_error(layout.File + ": an own floor needs a \"ground Y\" line");
  // Ground defaults to half a unit above the floor box's centre, the top of the 1-unit-tall
  // default floor: Floor 4.7 gives 4.2.
  if (!layout.OwnFloor && !groundGiven) layout.Ground = layout.Floor - 0.5;
  if (layout.SkyWidth <= 0) layout.SkyWidth = 2 * layout.WallsDist;
  // Pictures and spots stay where some window can show them: x within what their layer shows,
  // one unit to spare; y within the view, one unit to spare.
  for (const TzMbLayoutPicture& p : layout.Pictures) {
    const double half = layout.VisibleHalfWidth(p.Layer) + 1;
    if (p.Left() < -half || p.Right() > half || p.Top() < -6 || p.Bottom() > 6)
      throw std::runtime_error(layout.File + ":" + std::to_string(p.Line) + ": " + p.Member + " spans x " + Fmt(p.Left()) + ".." +
                               Fmt(p.Right()) + ", y " + Fmt(p.Top()) + ".." + Fmt(p.Bottom()) + "; its layer shows x " +
                               Fmt(-half) + ".." + Fmt(half) + ", y -6..6");
  }
  // Spots may lie half a unit beyond the walls; their y limit of ±5 is tighter than the ±6 used
  // for pictures.
  const double edge = layout.WallsDist + 0.5;
  for (const TzMbLayoutSpot& s : layout.Spots)
    if (std::abs(s.X) > edge || std::abs(s.Y) > 5)
      throw std::runtime_error(layout.File + ":" + std::to_string(s.Line) + ": spot " + s.Name + " at (" + Fmt(s.X) + ", " + Fmt(s.Y) +
                               ") lies outside the play area x " + Fmt(-edge) + ".." + Fmt(edge) + ", y -5..5");
  return layout;
}

void MbCheckLayoutMembers(const TzMbLayout& aLayout,
                          const std::vector<std::pair<std::string, const std::vector<uint8_t>*>>& aMembers) {
  // Member names match without regard to ASCII case, and the first matching entry wins.
  auto find = [&](const std::string& aName) -> const std::vector<uint8_t>* {
    for (const auto& [name, bytes] : aMembers)
      if (Lower(name) == Lower(aName)) return bytes;
    return nullptr;
  };
  for (const TzMbLayoutPicture& p : aLayout.Pictures) {
    const std::string where = aLayout.File + ":" + std::to_string(p.Line) + ": " + p.Member;
    const std::vector<uint8_t>* bytes = find(p.Member);
    if (!bytes) throw std::runtime_error(where + " is placed but no recipe line or file makes it");
    TzMbImage img;
    if (!MbDecodePicture(*bytes, img)) throw std::runtime_error(where + " is not a PNG or JPEG picture");
    // The layout's sizes are rounded to the nearest integer first, so a placed width of 99.6
    // matches a 100-pixel picture.
    if (img.Width != static_cast<int>(std::lround(p.Width)) || img.Height != static_cast<int>(std::lround(p.Height)))
      throw std::runtime_error(where + " is " + std::to_string(img.Width) + "x" + std::to_string(img.Height) + ", the layout places " +
                               Fmt(p.Width) + "x" + Fmt(p.Height));
    // Any picture whose flags contain '1' must have alpha of exactly 0.0 or 1.0; the first other
    // value is reported with its position and scaled to 0..255.
    if (p.Flags.find('1') != std::string::npos)
      for (int y = 0; y < img.Height; ++y)
        for (int x = 0; x < img.Width; ++x) {
          const float a = img.At(x, y)[3];
          if (a != 0.0f && a != 1.0f)
            throw std::runtime_error(where + " has alpha " + std::to_string(std::lround(a * 255)) + " at (" + std::to_string(x) + ", " +
                                     std::to_string(y) + "); a #" + p.Flags + " picture needs 0 or 255");
        }
  }
  if (!aLayout.Mask.empty()) {
    const std::string where = aLayout.File + ":" + std::to_string(aLayout.MaskLine) + ": " + aLayout.Mask;
    const std::vector<uint8_t>* bytes = find(aLayout.Mask);
    if (!bytes) throw std::runtime_error(where + " is named but no recipe line or file makes it");
    TzMbImage img;
    if (!MbDecodePicture(*bytes, img)) throw std::runtime_error(where + " is not a PNG picture");
    size_t emitting = 0;
    // Reads the fourth float of each pixel, as At(x, y)[3] does above, and counts those at 1.5/255
    // or more, so alpha 2 counts and alpha 1 does not.
    for (size_t i = 3; i < img.Pixels.size(); i += 4)
      if (img.Pixels[i] * 255 >= 1.5f) ++emitting;
    // An image without alpha is rejected even when its fourth channel would pass.
    if (!img.HasAlpha || emitting == 0)
      throw std::runtime_error(where + " has 0 pixels of alpha >= 2, needs at least 1 (rain would never find a place to splash)");
  }
}
