// Character sheets from a rig: painted parts on a 2D skeleton, key poses per sheet in a text
// file of the archive (Content/<Archive>/<name>.rig). Every frame is drawn twice from the same
// shapes: once in colour (form shading from the upper left) and once as a height pass that
// becomes the normal map, so the two always match.
//
// Rig coordinates are pixels of the cell with x ahead (the way the art faces) and y up from the
// floor row; "@a,u" gives a point in world units ahead of and above the character's origin.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <condition_variable>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>

#include "Core/zStrings.h"
#include "mbPaint.h"
#include "mbRig.h"

namespace {

// Every parse and render failure is thrown as this type, with a message that starts with where it
// came from: "file:line" for a rig line, or the sheet's own line for a sheet that fails later.
struct TzRigError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The mid grey default matches what Col returns for a colour name the rig never sets.
struct TzColour {
  double R = 0.5, G = 0.5, B = 0.5;
};

// A pose: named numbers (angles, lengths) and named points.
struct TzPose {
  // Angles are in degrees. Switches such as "flip", "gun" or "robe" are plain numbers that the
  // drawing code treats as on above 0.5.
  std::map<std::string, double> Nums;
  // Points are rig pixels; "@" points have already been converted by PointOf when they are read.
  std::map<std::string, std::pair<double, double>> Points;
};

// Frame is a double, so a key may sit between whole frames; PoseAt compares it with each rendered
// frame number.
struct TzKey {
  double Frame = 0;
  // Holds the whole pose at this key, not only the words on its line, because ParseRig starts each
  // key from a copy of the one before.
  TzPose Pose;
};

struct TzSheet {
  std::string Name;
  // ParseRig bounds the cell to 8..2048 px a side and frames to 1..200; all three are truncated to
  // int when read.
  int CellW = 0, CellH = 0, Frames = 0;
  // OriginX and Floor are the cell column and row where rig point (0,0) lands, through the toCell
  // mapping in RenderSheet.
  double OriginX = 0, Floor = 0;
  // Loop makes PoseAt blend the last key back into the first. Whole forbids padding the frame
  // count to find a grid. Mirror negates rig x inside the cell.
  bool Loop = false, Whole = false, Mirror = false;
  std::vector<TzKey> Keys;
  // The "file:line" of the sheet line, kept for errors raised after parsing is over.
  std::string Where;
};

struct TzRig {
  std::string Kind;  // "humanoid" or "quadruped"
  // Scale is world units per rig pixel. Radius is the origin's height above the floor in world
  // units. Both only affect "@" points and the lineup's scale.
  double Scale = 0.007, Radius = 0.25;
  std::map<std::string, TzColour> Colours;
  // Names are checked against the kind's list on reading; the draw functions fall back to built-in
  // sizes for any size not given.
  std::map<std::string, double> Dims;  // part sizes
  std::map<std::string, TzPose> Poses;
  // The nodes of a std::map stay put on insertion, so the sheet pointer ParseRig holds stays valid
  // while later sheets are added.
  std::map<std::string, TzSheet> Sheets;
  std::string File;
};

// ---- parsing ----

const std::set<std::string> kHumanoidPoints = {"hip", "footF", "footB", "handF", "handB", "item"};
// These lists decide which "name=value" words ReadPoseWords takes as numbers or as points for each
// kind; a name in neither list is an error.
const std::set<std::string> kHumanoidNums = {"lean", "head", "toeF", "toeB", "gun", "flash", "flip", "robe", "spin", "crouch", "tilt"};
const std::set<std::string> kQuadPoints = {"hip", "shoulder", "head", "footFF", "footFB", "footHF", "footHB"};
const std::set<std::string> kQuadNums = {"jaw", "tail", "ears", "flip", "lens", "arm", "curl", "tilt", "look"};
// These are the allowed "part" names per kind. ParseRig rejects any other, and each draw function
// reads them through Dim with its own default.
const std::set<std::string> kHumanoidDims = {"torso", "torso_w", "hip_w", "neck", "head_r", "upper_arm", "forearm", "arm_w", "hand_r",
                                             "thigh", "shin", "leg_w", "foot", "hunch", "coat", "hair", "cap", "hood", "bag", "staff", "belly"};
const std::set<std::string> kQuadDims = {"body_w", "hind_w", "chest_w", "neck_w", "head_r", "snout", "upper_leg", "lower_leg", "leg_w",
                                         "tail", "ear", "robot", "mane"};

// Parses one word as a number and throws with the place for text that does not parse and for inf
// or nan, so only finite values reach the geometry.
double Number(const std::string& aText, const std::string& aWhere) {
  const auto v = TryStrToFloat(FromUtf8(aText));
  if (!v || !std::isfinite(*v)) throw TzRigError(aWhere + ": not a number: " + aText);
  return *v;
}

// Splits at the first comma. Plain "x,y" is taken as rig pixels. "@a,u" is converted from world
// units: with Scale 0.007 and Radius 0.25, "@0.35,0" gives x 50 and y about 35.7, which is origin
// height above the floor row.
std::pair<double, double> PointOf(const std::string& aText, const TzRig& aRig, const std::string& aWhere) {
  const bool world = !aText.empty() && aText[0] == '@';
  const std::string body = world ? aText.substr(1) : aText;
  const size_t comma = body.find(',');
  if (comma == std::string::npos) throw TzRigError(aWhere + ": expected x,y, got " + aText);
  double x = Number(body.substr(0, comma), aWhere), y = Number(body.substr(comma + 1), aWhere);
  if (world) {  // world units from the origin (r above the floor) to rig pixels
    x /= aRig.Scale;
    y = (y + aRig.Radius) / aRig.Scale;
  }
  return {x, y};
}

// "name=value" words into a pose, checked against the rig kind's names.
void ReadPoseWords(const std::vector<std::string>& aWords, size_t aFrom, TzPose& aPose, const TzRig& aRig, const std::string& aWhere) {
  // Words apply left to right, so later words win: "walk lean=10" takes all of pose walk and then
  // sets lean, while "lean=10 walk" loses that lean if walk sets one. A pose name is looked up
  // among the poses read so far, so it must be defined on an earlier line.
  const bool human = aRig.Kind == "humanoid";
  const std::set<std::string>& points = human ? kHumanoidPoints : kQuadPoints;
  const std::set<std::string>& nums = human ? kHumanoidNums : kQuadNums;
  for (size_t i = aFrom; i < aWords.size(); ++i) {
    const size_t eq = aWords[i].find('=');
    if (eq == std::string::npos) {  // a pose name: start from it
      auto it = aRig.Poses.find(aWords[i]);
      if (it == aRig.Poses.end()) throw TzRigError(aWhere + ": unknown pose " + aWords[i]);
      // Only the names the pose holds are copied; values already in aPose that the pose does not
      // name stay as they were.
      for (const auto& [k, v] : it->second.Nums) aPose.Nums[k] = v;
      for (const auto& [k, v] : it->second.Points) aPose.Points[k] = v;
      continue;
    }
    const std::string key = aWords[i].substr(0, eq), value = aWords[i].substr(eq + 1);
    if (points.count(key)) aPose.Points[key] = PointOf(value, aRig, aWhere);
    else if (nums.count(key)) aPose.Nums[key] = Number(value, aWhere);
    else throw TzRigError(aWhere + ": unknown part " + key);
  }
}

// Reads the rig line by line and throws on the first line it cannot use, so a rig is either
// complete or not built at all. A command is chosen by its first word and its exact word count; a
// known command with the wrong count falls through to "cannot read". Order matters: kind first,
// poses before the lines that name them, a sheet before its keys, and a source sheet before any
// sheet copying it with "keys=".
TzRig ParseRig(const std::string& aPath) {
  std::ifstream in(aPath, std::ios::binary);
  if (!in) throw TzRigError("cannot read the rig " + aPath);
  TzRig rig;
  rig.File = aPath;
  TzSheet* sheet = nullptr;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    const std::string where = aPath + ":" + std::to_string(lineNo);
    const size_t hash = line.find('#');
    // Everything from '#' on is dropped, even a '#' inside a word.
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string t; words >> t;) w.push_back(t);
    if (w.empty()) continue;
    const std::string& cmd = w[0];
    // "kind" is the only command accepted before the kind is known, because every name check below
    // depends on it.
    if (cmd == "kind" && w.size() == 2) {
      if (w[1] != "humanoid" && w[1] != "quadruped") throw TzRigError(where + ": unknown kind " + w[1]);
      rig.Kind = w[1];
    } else if (rig.Kind.empty()) {
      throw TzRigError(where + ": the rig must start with its kind");
    } else if (cmd == "scale" && w.size() == 3) {
      rig.Scale = Number(w[1], where);
      rig.Radius = Number(w[2], where);
      // Scale must be positive because PointOf divides by it; Radius may be any finite number.
      if (rig.Scale <= 0) throw TzRigError(where + ": scale must be positive");
    } else if (cmd == "colour" && w.size() == 5) {
      // Components are kept as written; AddStops later caps the shaded values at 1.
      rig.Colours[w[1]] = {Number(w[2], where), Number(w[3], where), Number(w[4], where)};
    } else if (cmd == "part" && w.size() == 3) {
      // A part name outside the kind's list is rejected here, so a misspelt size is an error
      // rather than a silent default.
      if (!(rig.Kind == "humanoid" ? kHumanoidDims : kQuadDims).count(w[1])) throw TzRigError(where + ": unknown part " + w[1]);
      rig.Dims[w[1]] = Number(w[2], where);
    } else if (cmd == "pose" && w.size() >= 2) {
      // A named pose sets every angle and switch, so a key naming it resets what an earlier
      // key turned (a toe pointed down, a gun drawn).
      TzPose pose;
      // Names missing from these lists (humanoid "robe", "spin", "crouch"; quadruped "tail",
      // "lens") and all points are not reset. A key that names a pose therefore keeps earlier
      // values for them unless the pose sets them itself.
      static const std::vector<std::string> kHumanZero = {"lean", "head", "toeF", "toeB", "gun", "flash", "flip", "tilt"};
      static const std::vector<std::string> kQuadZero = {"jaw", "ears", "flip", "arm", "curl", "tilt", "look"};
      for (const std::string& n : rig.Kind == "humanoid" ? kHumanZero : kQuadZero) pose.Nums[n] = 0;
      // The words after the pose's name may themselves name earlier poses to build on.
      ReadPoseWords(w, 2, pose, rig, where);
      // A later pose with the same name replaces this one for the lines after it; keys already
      // read keep the values they copied.
      rig.Poses[w[1]] = pose;
    } else if (cmd == "sheet" && w.size() >= 2) {
      TzSheet s;
      s.Name = w[1];
      s.Where = where;
      for (size_t i = 2; i < w.size(); ++i) {
        const size_t eq = w[i].find('=');
        // A setting without '=' gets an empty value. That is enough for the three flags, but it
        // makes each numeric setting throw.
        const std::string key = w[i].substr(0, eq), value = eq == std::string::npos ? "" : w[i].substr(eq + 1);
        if (key == "loop") s.Loop = true;
        else if (key == "whole") s.Whole = true;
        else if (key == "mirror") s.Mirror = true;
        else if (key == "cell") {
          // cell=WxH is split at the first 'x'.
          const size_t x = value.find('x');
          if (x == std::string::npos) throw TzRigError(where + ": expected cell=WxH");
          s.CellW = static_cast<int>(Number(value.substr(0, x), where));
          s.CellH = static_cast<int>(Number(value.substr(x + 1), where));
        } else if (key == "frames") s.Frames = static_cast<int>(Number(value, where));
        else if (key == "origin") s.OriginX = Number(value, where);
        else if (key == "floor") s.Floor = Number(value, where);
        else if (key == "keys") {  // the same motion as an earlier sheet (a left and right pair)
          auto it = rig.Sheets.find(value);
          if (it == rig.Sheets.end()) throw TzRigError(where + ": unknown sheet " + value);
          // Copies the source sheet's keys as they are now. Key lines under this sheet then
          // continue from the last copied key and must come after its frame.
          s.Keys = it->second.Keys;
        } else throw TzRigError(where + ": unknown sheet setting " + key);
      }
      // The check runs after all settings, so they may come in any order; a missing cell or frames
      // setting leaves 0 and fails here.
      if (s.CellW < 8 || s.CellH < 8 || s.CellW > 2048 || s.CellH > 2048 || s.Frames < 1 || s.Frames > 200)
        throw TzRigError(where + ": sheet " + s.Name + " needs cell=WxH and frames=N");
      if (rig.Sheets.count(s.Name)) throw TzRigError(where + ": sheet " + s.Name + " is defined twice");
      // Later "key" lines append to the sheet through this pointer until the next sheet line
      // replaces it.
      sheet = &(rig.Sheets[s.Name] = s);
    } else if (cmd == "key" && w.size() >= 2) {
      if (!sheet) throw TzRigError(where + ": a key outside a sheet");
      TzKey key;
      // A frame need not be whole or inside the sheet; PoseAt holds or loops past the last key.
      key.Frame = Number(w[1], where);
      if (!sheet->Keys.empty()) {
        // So a key line lists only what changes. The first key of a sheet starts from an empty
        // pose, which leaves the draw functions' defaults for anything it does not name.
        key.Pose = sheet->Keys.back().Pose;  // a key changes what it names
        // Frames must strictly increase, equal ones included, so PoseAt's intervals never overlap.
        if (key.Frame <= sheet->Keys.back().Frame) throw TzRigError(where + ": keys must go forward in time");
      }
      ReadPoseWords(w, 2, key.Pose, rig, where);
      sheet->Keys.push_back(key);
    } else {
      throw TzRigError(where + ": cannot read \"" + line + "\"");
    }
  }
  // This is checked at the end because keys come after the sheet line, and a "keys=" copy can also
  // supply them.
  for (const auto& [name, s] : rig.Sheets)
    if (s.Keys.empty()) throw TzRigError(s.Where + ": sheet " + name + " has no keys");
  return rig;
}

// ---- posing ----

double Ease(double t) { return t * t * (3 - 2 * t); }

// The pose at frame aFrame: keys eased into each other; a loop runs from the last key back to
// the first one at frame Frames.
TzPose PoseAt(const TzSheet& aSheet, double aFrame) {
  // Example with keys at 0 and 4 on a looping 8-frame sheet. Frame 2 blends key 0 into key 4 at t
  // 0.5. Frame 6 is past the last key, so a stays the last key, b becomes the first, and the span
  // is 4 to 8, again t 0.5. Without Loop, frame 6 returns key 4's pose unchanged.
  const std::vector<TzKey>& k = aSheet.Keys;
  // One key, or a frame at or before the first key, returns that key's pose as it is; nothing is
  // blended before the first key.
  if (k.size() == 1 || aFrame <= k.front().Frame) return k.front().Pose;
  const TzKey* a = &k.back();
  const TzKey* b = nullptr;
  // These defaults describe the wrap from the last key to frame Frames. They are used only when no
  // interval below contains aFrame.
  double fa = a->Frame, fb = aSheet.Frames;
  for (size_t i = 0; i + 1 < k.size(); ++i)
    if (aFrame >= k[i].Frame && aFrame < k[i + 1].Frame) {
      a = &k[i];
      b = &k[i + 1];
      fa = a->Frame;
      fb = b->Frame;
    }
  if (!b) {
    if (!aSheet.Loop) return k.back().Pose;
    b = &k.front();
  }
  // If the last key sits at or past Frames, the wrap span is empty and t is 1, so the pose jumps
  // straight to the first key. Otherwise the clamp keeps t within 0..1.
  const double t = fb > fa ? MbClamp((aFrame - fa) / (fb - fa), 0, 1) : 1.0;
  // Planted feet and moving bodies keep a constant speed between keys ("lin" is not eased).
  const double e = Ease(t);
  // The result starts from a's values and blends only the names that b also has; a name held by
  // only one key is not blended.
  TzPose out = a->Pose;
  for (auto& [name, v] : out.Nums) {
    auto it = b->Pose.Nums.find(name);
    if (it != b->Pose.Nums.end()) v = MbLerp(v, it->second, e);
  }
  for (auto& [name, p] : out.Points) {
    auto it = b->Pose.Points.find(name);
    if (it == b->Pose.Points.end()) continue;
    const bool linear = name.rfind("foot", 0) == 0 || name == "hip" || name == "shoulder";
    const double f = linear ? t : e;
    p.first = MbLerp(p.first, it->second.first, f);
    p.second = MbLerp(p.second, it->second.second, f);
  }
  // A name only b has is used at b's value for the whole span, since there is nothing to blend it
  // from.
  for (const auto& [name, v] : b->Pose.Nums)
    if (!out.Nums.count(name)) out.Nums[name] = v;
  for (const auto& [name, p] : b->Pose.Points)
    if (!out.Points.count(name)) out.Points[name] = p;
  return out;
}

struct TzPt {
  double X, Y;
};
TzPt operator+(TzPt a, TzPt b) { return {a.X + b.X, a.Y + b.Y}; }
TzPt operator-(TzPt a, TzPt b) { return {a.X - b.X, a.Y - b.Y}; }
TzPt operator*(TzPt a, double k) { return {a.X * k, a.Y * k}; }
double Len(TzPt a) { return std::sqrt(a.X * a.X + a.Y * a.Y); }

// Two-bone reach from aRoot towards aTarget; aBend +1 puts the joint ahead (+x) of a limb that
// hangs down, -1 behind it.
TzPt Joint(TzPt aRoot, TzPt aTarget, double aL1, double aL2, double aBend, TzPt* aEnd) {
  // Solves two bones with the law of cosines. Example: both bones 50 and the target 60 straight
  // below. The cosine is (2500 + 3600 − 2500) / (2·50·60) = 0.6 and acos is about 53°. For bend +1
  // the first bone leaves at −90° + 53° = −37°, so the joint lands near (40, −30) from the root.
  TzPt d = aTarget - aRoot;
  double dist = Len(d);
  // A target beyond 99.9% of the full length is pulled in along the same direction, which keeps
  // the limb just short of straight.
  const double reach = (aL1 + aL2) * 0.999;
  if (dist > reach) {
    d = d * (reach / dist);
    dist = reach;
  }
  // A target on the root leaves no direction, so a tiny downward step makes the limb fold straight
  // down instead of dividing by zero.
  if (dist < 1e-6) {
    d = {0, -1e-3};
    dist = 1e-3;
  }
  *aEnd = aRoot + d;
  // Clamped because rounding can push the cosine just outside −1..1, where acos returns nan.
  const double a = MbClamp((aL1 * aL1 + dist * dist - aL2 * aL2) / (2 * aL1 * dist), -1, 1);
  const double angle = std::atan2(d.Y, d.X) + aBend * std::acos(a);
  return {aRoot.X + std::cos(angle) * aL1, aRoot.Y + std::sin(angle) * aL1};
}

// ---- painting: every shape twice, colour and height ----

class TzPainter {
 public:
  // Each public draw call writes the same path into both contexts, so a shape drawn later covers
  // earlier ones in colour and height alike; callers draw far parts first. Shade and Depth keep
  // their values until changed, so callers set both before each part.
  TzPainter(cairo_t* aColour, cairo_t* aHeight) : fC(aColour), fH(aHeight) {}
  // Shade multiplies the colour (far limbs are darker); Depth lifts the height pass.
  double Shade = 1.0, Depth = 0.5;

  // A tapered limb from a to b.
  void Limb(TzPt a, TzPt b, double wa, double wb, const TzColour& aColour) {
    const TzPt d = b - a;
    // The length is kept above zero so a zero-length limb still has a normal to divide by.
    const double len = std::max(Len(d), 1e-3);
    const TzPt n = {-d.Y / len, d.X / len};
    // The outline is a half circle around b and a half circle back around a, which cairo joins
    // with straight lines into a tapered capsule.
    auto path = [&](cairo_t* cr) {
      cairo_new_path(cr);
      const double ang = std::atan2(d.Y, d.X);
      cairo_arc(cr, b.X, b.Y, wb / 2, ang - kMbPi / 2, ang + kMbPi / 2);
      cairo_arc(cr, a.X, a.Y, wa / 2, ang + kMbPi / 2, ang + 3 * kMbPi / 2);
      cairo_close_path(cr);
    };
    // The gradient runs across the limb at its midpoint along the normal n, spanning the wider end
    // so both ends are covered.
    const double w = std::max(wa, wb);
    const TzPt mid = (a + b) * 0.5;
    Fill(path, mid - n * (w / 2), mid + n * (w / 2), aColour);
  }

  void Ellipse(TzPt c, double rx, double ry, double aAngle, const TzColour& aColour) {
    auto path = [&](cairo_t* cr) {
      cairo_new_path(cr);
      cairo_save(cr);
      cairo_translate(cr, c.X, c.Y);
      cairo_rotate(cr, aAngle);
      cairo_scale(cr, rx, ry);
      cairo_arc(cr, 0, 0, 1, 0, 2 * kMbPi);
      cairo_restore(cr);
    };
    // A round shape gets a radial shade centred on c and sized by the larger radius.
    FillRound(path, c, std::max(rx, ry), aColour);
  }

  // Any closed polygon, shaded across its bounding box from the upper left.
  void Polygon(const std::vector<TzPt>& aPts, const TzColour& aColour, double aRadius) {
    // Fewer than three points draw nothing in either pass.
    if (aPts.size() < 3) return;
    auto path = [&](cairo_t* cr) {
      cairo_new_path(cr);
      cairo_move_to(cr, aPts[0].X, aPts[0].Y);
      for (size_t i = 1; i < aPts.size(); ++i) cairo_line_to(cr, aPts[i].X, aPts[i].Y);
      cairo_close_path(cr);
    };
    // The centre of the radial shade is the average of the vertices, and aRadius sets its size.
    TzPt c{0, 0};
    for (const TzPt& p : aPts) c = c + p;
    c = c * (1.0 / aPts.size());
    FillRound(path, c, aRadius, aColour);
  }

  // A flat detail (eye, stripe, lens): colour only, the height pass does not see it.
  void Detail(const std::function<void(cairo_t*)>& aPath, const TzColour& aColour, double aAlpha = 1.0) {
    // The height pass gets nothing here, so these marks leave the normal map unchanged, and they
    // get no outline.
    aPath(fC);
    cairo_set_source_rgba(fC, aColour.R, aColour.G, aColour.B, aAlpha);
    cairo_fill(fC);
  }

 private:
  // Light from the upper left: the side of the shape facing it is lighter.
  void Fill(const std::function<void(cairo_t*)>& aPath, TzPt aSide0, TzPt aSide1, const TzColour& aColour) {
    // Screen y runs down; the light comes from (-1, -1) on screen.
    const TzPt toLight = {-0.7071, -0.7071};
    // After this swap aSide0 is the end lying further toward the light, and the gradient's first
    // and brightest stop starts there.
    if ((aSide0 - aSide1).X * toLight.X + (aSide0 - aSide1).Y * toLight.Y < 0) std::swap(aSide0, aSide1);
    cairo_pattern_t* g = cairo_pattern_create_linear(aSide0.X, aSide0.Y, aSide1.X, aSide1.Y);
    AddStops(g, aColour);
    Paint(aPath, g, aSide0, aSide1, false, 0);
  }
  void FillRound(const std::function<void(cairo_t*)>& aPath, TzPt c, double r, const TzColour& aColour) {
    // The highlight is a small circle offset 0.35 r up and to the left, fading out to a circle of
    // 1.15 r around the centre, so the upper left of a round shape is brightest.
    cairo_pattern_t* g = cairo_pattern_create_radial(c.X - r * 0.35, c.Y - r * 0.35, r * 0.1, c.X, c.Y, r * 1.15);
    AddStops(g, aColour);
    Paint(aPath, g, c, c, true, r);
  }
  // Three stops run from 1.3 times the colour to 0.55 times, each multiplied by Shade and capped
  // at 1. A colour of 0.6 at Shade 1 gives 0.78, 0.6 and 0.33; at Shade 0.68 the middle stop is
  // about 0.41.
  void AddStops(cairo_pattern_t* g, const TzColour& aColour) {
    auto stop = [&](double at, double k) {
      cairo_pattern_add_color_stop_rgb(g, at, std::min(1.0, aColour.R * k * Shade), std::min(1.0, aColour.G * k * Shade),
                                       std::min(1.0, aColour.B * k * Shade));
    };
    stop(0, 1.3);
    stop(0.45, 1.0);
    stop(1, 0.55);
  }
  // The colour pass is filled, then the same path is stroked as a near-black outline 1.6 px wide.
  // Cairo keeps its own reference to the source, so the pattern can be released once it is set.
  void Paint(const std::function<void(cairo_t*)>& aPath, cairo_pattern_t* aColour, TzPt a, TzPt b, bool aRound, double r) {
    aPath(fC);
    cairo_set_source(fC, aColour);
    cairo_fill_preserve(fC);
    cairo_pattern_destroy(aColour);
    cairo_set_source_rgba(fC, 0.03, 0.025, 0.03, 0.9);
    cairo_set_line_width(fC, 1.6);
    cairo_stroke(fC);
    // Height: a dome across the shape, raised by the shape's depth.
    aPath(fH);
    cairo_pattern_t* h = aRound ? cairo_pattern_create_radial(a.X, a.Y, 0, a.X, a.Y, r * 1.05)
                                : cairo_pattern_create_linear(a.X, a.Y, b.X, b.Y);
    // Depth sets a grey band: Depth 0.5 gives edges at 0.25 and a top at 0.75, and Depth 0 gives 0
    // to 0.5. Each fill replaces what is under it, so the height map holds the last shape drawn at
    // each pixel.
    const double lo = Depth * 0.5, hi = 0.5 + Depth * 0.5;
    // A round shape peaks at its centre. An elongated shape peaks along the middle of the gradient
    // between its two sides, like a cylinder.
    if (aRound) {
      cairo_pattern_add_color_stop_rgb(h, 0, hi, hi, hi);
      cairo_pattern_add_color_stop_rgb(h, 1, lo, lo, lo);
    } else {
      cairo_pattern_add_color_stop_rgb(h, 0, lo, lo, lo);
      cairo_pattern_add_color_stop_rgb(h, 0.5, hi, hi, hi);
      cairo_pattern_add_color_stop_rgb(h, 1, lo, lo, lo);
    }
    cairo_set_source(fH, h);
    cairo_fill(fH);
    cairo_pattern_destroy(h);
  }
  // The painter only draws into these two contexts and never destroys them.
  cairo_t* fC;
  cairo_t* fH;
};

// A missing size gives the caller's default, so a rig lists only the sizes it changes.
double Dim(const TzRig& aRig, const std::string& aName, double aDefault) {
  auto it = aRig.Dims.find(aName);
  return it == aRig.Dims.end() ? aDefault : it->second;
}

TzColour Col(const TzRig& aRig, const std::string& aName) {
  auto it = aRig.Colours.find(aName);
  if (it != aRig.Colours.end()) return it->second;
  return {0.5, 0.5, 0.5};
}

// The default of 0 means an unnamed angle stays unturned and an unnamed switch stays off.
double Num(const TzPose& aPose, const std::string& aName, double aDefault = 0) {
  auto it = aPose.Nums.find(aName);
  return it == aPose.Nums.end() ? aDefault : it->second;
}

TzPt Pt(const TzPose& aPose, const std::string& aName, TzPt aDefault) {
  auto it = aPose.Points.find(aName);
  return it == aPose.Points.end() ? aDefault : TzPt{it->second.first, it->second.second};
}

double Rad(double aDegrees) { return aDegrees * kMbPi / 180.0; }

// Draws one humanoid frame in rig coordinates mapped by aToCell.
void DrawHumanoid(const TzRig& rig, const TzPose& pose, TzPainter& p, const std::function<TzPt(TzPt)>& aToCell) {
  // Sizes are rig pixels, with x ahead and y up from the floor. The figure is built from the hip:
  // the torso runs along "lean", the head sits above it, and the legs and arms are solved with
  // Joint toward their pose points. Parts are painted back to front: staff, far arm and leg, bag,
  // torso, robe, near leg, head and headwear, eye, near arm, pistol, item.
  const double torso = Dim(rig, "torso", 110), torsoW = Dim(rig, "torso_w", 56), hipW = Dim(rig, "hip_w", 44);
  const double thigh = Dim(rig, "thigh", 88), shin = Dim(rig, "shin", 84), legW = Dim(rig, "leg_w", 26);
  const double upper = Dim(rig, "upper_arm", 62), fore = Dim(rig, "forearm", 58), armW = Dim(rig, "arm_w", 20);
  const double headR = Dim(rig, "head_r", 24), neck = Dim(rig, "neck", 12), foot = Dim(rig, "foot", 34);
  // The ankle sits this far above the sole, so a foot point gives the sole's row and the shin
  // stops above it.
  const double ankle = legW * 0.45;
  const double flip = Num(pose, "flip", 0);  // 1: seen from behind the other way (turns, spins)
  // For example, hunch 8 with flip set becomes −8, so the head is pushed the other way.
  const double hunch = Dim(rig, "hunch", 0) * (flip > 0.5 ? -1 : 1);  // the head leans the way it looks
  const double lean = Rad(Num(pose, "lean", 0));
  // The default hip height stands the figure on straight legs with its feet on the floor row.
  const TzPt hip = Pt(pose, "hip", {0, thigh + shin + ankle});
  // up is the torso's direction: lean 0 points straight up, and a positive lean tilts it ahead
  // (+x).
  const TzPt up = {std::sin(lean), std::cos(lean)};
  const TzPt chest = hip + up * torso;
  // The head moves ahead by hunch and drops by 0.6 of it; hunch 10 shifts it 10 px ahead and 6 px
  // down.
  const TzPt headC = chest + up * (neck + headR) + TzPt{hunch, -std::fabs(hunch) * 0.6};
  // C maps each rig point to cell pixels, and every painter call below takes mapped points.
  auto C = [&](TzPt a) { return aToCell(a); };
  auto W = [&](double x) { return x; };
  (void)W;
  // Any colour the rig does not name falls back to mid grey.
  const TzColour skin = Col(rig, "skin"), coat = Col(rig, "coat"), legs = Col(rig, "legs"), boots = Col(rig, "boots"), hair = Col(rig, "hair");

  auto leg = [&](const std::string& side, double aShade, double aDepth) {
    // A foot missing from the pose stands at the origin on the floor row.
    const TzPt target = Pt(pose, "foot" + side, {0, 0});
    const TzPt ankleTarget = target + TzPt{0, ankle};
    TzPt end;
    // flip reverses the bend, so knees still point the way the body faces.
    const TzPt knee = Joint(hip, ankleTarget, thigh, shin, flip > 0.5 ? -1 : 1, &end);  // knees bend ahead
    p.Shade = aShade;
    p.Depth = aDepth;
    const double toe = Rad(Num(pose, "toe" + side, 0));
    const TzPt sole = end - TzPt{0, ankle};
    const double dir = flip > 0.5 ? -1 : 1;
    p.Limb(C(hip), C(knee), legW * 1.1, legW, legs);
    p.Limb(C(knee), C(end), legW, legW * 0.75, legs);
    // Boot: heel under the ankle, toe ahead, sole on the target's row.
    const TzPt toePt = sole + TzPt{std::cos(toe) * foot * dir, std::sin(toe) * foot};
    p.Polygon({C(end + TzPt{-ankle * dir, ankle * 0.6}), C(end + TzPt{ankle * 0.8 * dir, ankle * 0.4}),
               C(toePt + TzPt{0, ankle * 0.9}), C(toePt), C(sole - TzPt{ankle * 0.9 * dir, 0})},
              boots, foot * 0.6);
  };
  auto arm = [&](const std::string& side, double aShade, double aDepth) {
    const TzPt shoulder = chest - up * (armW * 0.5) + TzPt{hunch * 0.5, 0};
    // A hand missing from the pose hangs straight down at full arm length, which Joint then clamps
    // just short of.
    const TzPt target = Pt(pose, "hand" + side, shoulder - TzPt{0, upper + fore});
    TzPt end;
    // Elbows take the bend opposite to the knees, so they point behind the body.
    const TzPt elbow = Joint(shoulder, target, upper, fore, flip > 0.5 ? 1 : -1, &end);  // elbows behind
    p.Shade = aShade;
    p.Depth = aDepth;
    p.Limb(C(shoulder), C(elbow), armW * 1.15, armW, coat);
    p.Limb(C(elbow), C(end), armW, armW * 0.8, coat);
    // The hand is drawn at the solved wrist, which falls short of the target when the reach was
    // clamped.
    p.Ellipse(C(end), Dim(rig, "hand_r", 10), Dim(rig, "hand_r", 10), 0, skin);
    return end;
  };

  const double staff = Dim(rig, "staff", 0);
  if (staff > 0) {  // held in the far hand, drawn behind everything; "tilt" leans its top ahead
    // The staff hangs from the pose's far hand point, or from the hip when the pose has none.
    const TzPt hand = Pt(pose, "handB", hip);
    const double dir = flip > 0.5 ? -1 : 1, tilt = Rad(Num(pose, "tilt", 0));
    // at(ahead, up) rotates an offset from the hand by tilt and mirrors it with dir. With tilt 0
    // the staff runs from 8 px behind and 0.3 staff above the hand to 6 px ahead and 0.7 staff
    // below it.
    auto at = [&](double aAhead, double aUp) {
      return hand + TzPt{(aAhead * std::cos(tilt) + aUp * std::sin(tilt)) * dir, aUp * std::cos(tilt) - aAhead * std::sin(tilt)};
    };
    p.Shade = 0.8;
    p.Depth = 0.1;
    p.Limb(C(at(-8, staff * 0.3)), C(at(6, -staff * 0.7)), 9, 8, Col(rig, "wood"));
  }
  // Far limbs are darker and low in the height map, so the torso and near limbs stand over them.
  arm("B", 0.68, 0.15);
  leg("B", 0.68, 0.1);
  const double bag = Dim(rig, "bag", 0);
  if (bag > 0) {  // a satchel on the far hip
    p.Shade = 0.8;
    p.Depth = 0.3;
    // The satchel sits a quarter of the torso above the hip, set 0.45 torso widths toward the
    // back.
    p.Ellipse(C(hip + up * (torso * 0.25) - TzPt{torsoW * 0.45 * (flip > 0.5 ? -1 : 1), 0}), bag * 0.6, bag * 0.5, 0, Col(rig, "bag"));
  }
  // Torso: a tapered block from the hips to the shoulders, a coat tail below when asked.
  p.Shade = 1.0;
  p.Depth = 0.5;
  // side is up turned a quarter toward the front: (1, 0) at lean 0, so +side is the way the figure
  // faces.
  const TzPt side = {up.Y, -up.X};
  const double coatLen = Dim(rig, "coat", 0);
  // The belly and the hunched front shoulder are on the side the figure faces.
  const bool back = flip > 0.5;
  // flip moves the belly bulge to the other edge of the torso.
  const double bellyF = back ? 0 : Dim(rig, "belly", 0), bellyB = back ? Dim(rig, "belly", 0) : 0;
  const TzPt front = {hunch, 0}, hump = {hunch * 0.4, std::fabs(hunch) * 0.3};
  // Six corners run from the hips up the front to the shoulders and back down. The two hip corners
  // are lowered by the coat length to make a coat tail.
  std::vector<TzPt> body = {C(hip - side * (hipW / 2 + bellyB * 0.3) - up * coatLen), C(hip + side * (hipW / 2 + bellyF * 0.3) - up * coatLen),
                            C(hip + side * (hipW / 2 + bellyF) + up * (torso * 0.45)), C(chest + side * (torsoW / 2) + (back ? hump : front)),
                            C(chest - side * (torsoW / 2) + (back ? front : hump)), C(hip - side * (torsoW / 2 + bellyB) + up * (torso * 0.5))};
  p.Polygon(body, coat, torso * 0.6);
  // A "robe" value in the pose wins; without one, a coat longer than 60 px turns the robe on.
  const double robe = Num(pose, "robe", Dim(rig, "coat", 0) > 60 ? 1 : 0);
  if (robe > 0.5) {  // a robe hangs from the hips between the knees, over the legs
    const TzPt kF = Pt(pose, "footF", {0, 0}), kB = Pt(pose, "footB", {0, 0});
    // The robe spans the feet's x range plus 18 px on each side. Its hem sits 0.35 shin above the
    // lower foot, but never below row 20.
    const double lo = std::min(kF.X, kB.X) - 18, hi = std::max(kF.X, kB.X) + 18;
    const double hem = std::max(20.0, std::min(kF.Y, kB.Y) + shin * 0.35);
    p.Polygon({C(hip - side * (hipW / 2) + up * 10), C(hip + side * (hipW / 2) + up * 10), C({hi, hem}), C({(lo + hi) / 2, hem - 8}), C({lo, hem})},
              coat, thigh);
  }
  // The near leg is drawn after the torso and robe so it covers them.
  leg("F", 1.0, 0.35);
  // Neck and head.
  p.Shade = 1.0;
  p.Depth = 0.6;
  // The neck is a short limb from the chest to the head centre, drawn first so the head covers its
  // top.
  p.Limb(C(chest), C(headC), headR * 0.7, headR * 0.6, skin);
  const double headTilt = Rad(Num(pose, "head", 0));
  const double dir = flip > 0.5 ? -1 : 1;
  // The head ellipse turns by the pose's "head" angle; the hood, hair and cap below do not follow
  // that angle.
  p.Ellipse(C(headC), headR * 0.95, headR * 1.1, headTilt, skin);
  const double hood = Dim(rig, "hood", 0), cap = Dim(rig, "cap", 0), hairLen = Dim(rig, "hair", 0);
  // A hood replaces hair, and a cap can go over either.
  if (hood > 0) {  // a pointed hood over the head, open at the face
    p.Depth = 0.7;
    p.Polygon({C(headC + TzPt{-headR * 1.2 * dir, -headR * 1.0}), C(headC + TzPt{-headR * 1.5 * dir, headR * 0.6}),
               C(headC + TzPt{-headR * 0.2 * dir, headR * 1.3 + hood}), C(headC + TzPt{headR * 0.8 * dir, headR * 0.9}),
               C(headC + TzPt{headR * 0.5 * dir, -headR * 0.2})},
              coat, headR * 1.4);
  } else if (hairLen > 0) {
    p.Depth = 0.75;
    p.Polygon({C(headC + TzPt{-headR * 1.0 * dir, -headR * 0.2}), C(headC + TzPt{-headR * 0.8 * dir, headR * 0.95}),
               C(headC + TzPt{headR * 0.3 * dir, headR * 1.2}), C(headC + TzPt{headR * 0.95 * dir, headR * 0.55}),
               C(headC + TzPt{headR * 0.2 * dir, headR * 0.6}), C(headC + TzPt{-headR * 0.3 * dir, headR * 0.3 - hairLen})},
              hair, headR);
  }
  if (cap > 0) {  // a peaked cap
    p.Depth = 0.8;
    p.Polygon({C(headC + TzPt{-headR * 1.0 * dir, headR * 0.5}), C(headC + TzPt{-headR * 0.8 * dir, headR * 1.25}),
               C(headC + TzPt{headR * 0.8 * dir, headR * 1.25}), C(headC + TzPt{headR * 1.0 * dir, headR * 0.6}),
               C(headC + TzPt{headR * 1.7 * dir, headR * 0.45}), C(headC + TzPt{headR * 1.0 * dir, headR * 0.35})},
              Col(rig, "cap"), headR);
  }
  // A flipped figure shows its back and hides the eye, unless a hood frames the face.
  if (flip < 0.5 || hood > 0) {  // the eye, looking ahead
    const TzPt eye = C(headC + TzPt{headR * 0.55 * dir, headR * 0.2});
    p.Detail([&](cairo_t* cr) { cairo_new_path(cr); cairo_arc(cr, eye.X, eye.Y, std::max(1.5, headR * 0.1), 0, 2 * kMbPi); },
             Col(rig, "eye"));
  }
  // The near arm comes after the head, so a raised hand crosses the face.
  arm("F", 1.0, 0.45);
  if (Num(pose, "gun", 0) > 0.5) {  // the pistol in the near hand, pointing along the forearm
    // The pistol is placed from the pose's handF point, or from the hip when the pose has none,
    // not from the solved wrist.
    const TzPt hand = Pt(pose, "handF", hip);
    p.Shade = 0.9;
    p.Depth = 0.9;
    p.Polygon({C(hand + TzPt{-4 * dir, 6}), C(hand + TzPt{30 * dir, 6}), C(hand + TzPt{30 * dir, -4}), C(hand + TzPt{4 * dir, -4}),
               C(hand + TzPt{2 * dir, -14}), C(hand + TzPt{-6 * dir, -14})},
              {0.2, 0.2, 0.22}, 12);
    // The flash shows only while "gun" is on. It is drawn 40 px ahead of the hand, in colour only.
    if (Num(pose, "flash", 0) > 0.5) {
      const TzPt muzzle = C(hand + TzPt{40 * dir, 1});
      p.Detail([&](cairo_t* cr) { cairo_new_path(cr); cairo_arc(cr, muzzle.X, muzzle.Y, 9, 0, 2 * kMbPi); }, {1.0, 0.85, 0.45}, 0.9);
    }
  }
  // Drawn only when the pose has an item point. Because each key copies the one before, an item
  // set in one key stays for the rest of the sheet.
  if (pose.Points.count("item")) {  // something carried or thrown
    const TzPt item = Pt(pose, "item", hip);
    p.Shade = 1.0;
    p.Depth = 0.9;
    p.Ellipse(C(item), 11, 8, 0.4, Col(rig, "item"));
  }
}

// Draws one four-legged frame (the dog, the robot).
void DrawQuadruped(const TzRig& rig, const TzPose& pose, TzPainter& p, const std::function<TzPt(TzPt)>& aToCell) {
  // The body is built from a hip point and a shoulder point: legs are solved from each, and the
  // head has its own frame. Far legs come first, then tail, body and head, and the near legs last
  // so they cover the body.
  const double upperL = Dim(rig, "upper_leg", 50), lowerL = Dim(rig, "lower_leg", 50), legW = Dim(rig, "leg_w", 16);
  const double bodyW = Dim(rig, "body_w", 50), chestW = Dim(rig, "chest_w", 60), hindW = Dim(rig, "hind_w", 50);
  const double headR = Dim(rig, "head_r", 24), snout = Dim(rig, "snout", 30), tail = Dim(rig, "tail", 50);
  const bool robot = Dim(rig, "robot", 0) > 0;
  // The default stance puts the hip 60 px behind the origin and the shoulder 60 px ahead, both at
  // straight-leg height.
  const TzPt hip = Pt(pose, "hip", {-60, upperL + lowerL}), shoulder = Pt(pose, "shoulder", {60, upperL + lowerL});
  const TzPt head = Pt(pose, "head", shoulder + TzPt{40, 30});
  // dir is +1 when facing ahead and −1 when flipped; it mirrors every offset measured ahead of a
  // part.
  const double flip = Num(pose, "flip", 0), dir = flip > 0.5 ? -1 : 1;
  auto C = [&](TzPt a) { return aToCell(a); };
  const TzColour fur = Col(rig, "fur"), dark = Col(rig, "dark");
  auto leg = [&](const std::string& name, TzPt root, double bend, double aShade, double aDepth) {
    // A foot missing from the pose stands straight under its root.
    const TzPt target = Pt(pose, name, root - TzPt{0, upperL + lowerL});
    // The shin ends above the paw, so only the paw stands on the floor whatever the leg's angle.
    const TzPt ankle = target + TzPt{0, legW * 0.75};
    TzPt end;
    TzPt knee = Joint(root, ankle, upperL, lowerL, bend, &end);
    if (knee.Y < legW * 0.5) {  // a folded leg (sitting, lying) bends the other way, not through the floor
      const TzPt other = Joint(root, ankle, upperL, lowerL, -bend, &end);
      // Of the two bends, the one with the higher knee is kept.
      if (other.Y > knee.Y) knee = other;
    }
    p.Shade = aShade;
    p.Depth = aDepth;
    p.Limb(C(root), C(knee), legW * 1.5, legW, robot ? dark : fur);
    p.Limb(C(knee), C(end), legW, legW * 0.7, robot ? dark : fur);
    // The paw is a flat ellipse set a little ahead of and below the shin's end.
    p.Ellipse(C(end + TzPt{legW * 0.35 * dir, -legW * 0.4}), legW * 0.7, legW * 0.4, 0, dark);
  };
  // Hocks point back, wrists ahead (+1 puts a joint ahead of the line from root to foot).
  const double hindBend = flip > 0.5 ? 1 : -1, foreBend = -hindBend;
  leg("footHB", hip, hindBend, 0.65, 0.1);
  leg("footFB", shoulder, foreBend, 0.65, 0.1);
  if (!robot && tail > 0) {  // the tail from the hip, angled by "tail" degrees
    // The tail angle is in degrees, default 20. The first segment takes 0.55 of the tail length,
    // and the tip droops by 0.15 of it.
    const double a = Rad(Num(pose, "tail", 20));
    const TzPt base = hip - TzPt{hindW * 0.3 * dir, -hindW * 0.1};
    const TzPt mid = base + TzPt{-std::cos(a) * tail * 0.55 * dir, std::sin(a) * tail * 0.55};
    const TzPt tip = mid + TzPt{-std::cos(a * 0.5) * tail * 0.5 * dir, std::sin(a * 0.5) * tail * 0.3 - tail * 0.15};
    p.Shade = 0.9;
    p.Depth = 0.3;
    p.Limb(C(base), C(mid), 12, 9, fur);
    p.Limb(C(mid), C(tip), 9, 4, fur);
  }
  // Body: hindquarters, belly and chest as one shape, curled when asked (sleeping).
  p.Shade = 1.0;
  p.Depth = 0.5;
  // u runs from hip to shoulder and n is u turned a quarter. nUp is whichever normal points up, so
  // the back stays on top even when the shoulder is behind the hip. For hip (−60, 100) and
  // shoulder (60, 100), u is (1, 0) and n is (0, 1).
  const TzPt along = shoulder - hip;
  // The length is kept at least 1 so a hip and shoulder on the same point do not divide by zero.
  const double len = std::max(Len(along), 1.0);
  const TzPt u = along * (1.0 / len), n = {-u.Y, u.X};  // n points up the back when facing right
  const TzPt nUp = n.Y > 0 ? n : n * -1.0;
  if (robot) {
    const TzPt c = (hip + shoulder) * 0.5;
    // The robot's hull is a quad from under the hip to over the shoulder, bodyW high.
    p.Polygon({C(hip - u * 14 - nUp * 12), C(shoulder + u * 14 - nUp * 12), C(shoulder + u * 18 + nUp * bodyW), C(hip - u * 10 + nUp * bodyW)},
              fur, len * 0.6);
    const TzPt lens = c + u * (len * 0.35) + nUp * (bodyW * 0.55);
    p.Depth = 0.8;
    p.Ellipse(C(lens), headR, headR, 0, dark);
    const TzPt glow = C(lens + TzPt{headR * 0.2 * dir, 0});
    // lens 1, the default, lights the glow at (1, 0.7, 0.15), fully opaque; lens 0 dims it to (1,
    // 0.4, 0.15) at 0.6 alpha.
    const double lit = Num(pose, "lens", 1.0);
    p.Detail([&](cairo_t* cr) { cairo_new_path(cr); cairo_arc(cr, glow.X, glow.Y, headR * 0.55, 0, 2 * kMbPi); },
             {1.0, 0.4 + 0.3 * lit, 0.15}, 0.6 + 0.4 * lit);
    p.Detail([&](cairo_t* cr) {  // hazard stripe along the hull
      cairo_new_path(cr);
      const TzPt a = C(hip - u * 8 + nUp * 4), b = C(shoulder + u * 8 + nUp * 4);
      cairo_move_to(cr, a.X, a.Y);
      cairo_line_to(cr, b.X, b.Y);
      cairo_set_line_width(cr, 4);
      cairo_stroke_preserve(cr);
    }, Col(rig, "stripe"));
    // Antenna and the probing arm.
    p.Depth = 0.6;
    const TzPt mast = hip + nUp * bodyW;
    p.Limb(C(mast), C(mast + TzPt{-10 * dir, 34}), 4, 3, dark);
    // arm scales both the reach and the downward angle: arm 1 gives 40 px at −30°, about 35 px
    // ahead and 20 px down, and arm 0.5 gives 20 px at −15°.
    const double arm = Num(pose, "arm", 0);
    if (arm > 0.01) {
      const TzPt root = shoulder + nUp * (bodyW * 0.3) + u * 10;
      // Reaching ahead and down to the ground it probes, not through it.
      const TzPt tip = root + TzPt{std::cos(Rad(-30 * arm)) * 40 * arm * dir, std::sin(Rad(-30 * arm)) * 40 * arm};
      p.Limb(C(root), C(tip), 8, 6, dark);
      p.Ellipse(C(tip), 6, 6, 0, Col(rig, "stripe"));
    }
  } else {
    // curl pulls the belly point in, from 0.4 bodyW at 0 to 0.2 bodyW at 1.
    const double curl = Num(pose, "curl", 0);
    p.Polygon({C(hip - u * (hindW * 0.6) - nUp * (hindW * 0.3)), C(hip - nUp * (hindW * 0.55)),
               C((hip + shoulder) * 0.5 - nUp * (bodyW * (0.4 - curl * 0.2))), C(shoulder - nUp * (chestW * 0.55)),
               C(shoulder + u * (chestW * 0.5) - nUp * (chestW * 0.1)), C(shoulder + u * (chestW * 0.2) + nUp * (chestW * 0.45)),
               C((hip + shoulder) * 0.5 + nUp * (bodyW * 0.42 + Dim(rig, "mane", 0))), C(hip + nUp * (hindW * 0.5)),
               C(hip - u * (hindW * 0.6) + nUp * (hindW * 0.2))},
              fur, len * 0.55);
    // Ribs showing through the mangy fur.
    for (int r = 0; r < 4; ++r) {
      // Four strokes behind the shoulder, each 10% of the body length further back than the last,
      // and each slanting back as it goes down.
      const TzPt a = C(shoulder - u * (len * (0.15 + r * 0.1)) + nUp * (bodyW * 0.2)), b = C(shoulder - u * (len * (0.2 + r * 0.1)) - nUp * (bodyW * 0.3));
      p.Detail([&](cairo_t* cr) {
        cairo_new_path(cr);
        cairo_move_to(cr, a.X, a.Y);
        cairo_line_to(cr, b.X, b.Y);
        cairo_set_line_width(cr, 2);
        cairo_stroke_preserve(cr);
      }, dark, 0.35);
    }
    // Neck and head with an opening jaw. The head has its own frame: "tilt" raises the snout
    // (degrees), "look" turns the head to face back over the shoulder.
    p.Depth = 0.55;
    // The neck runs from just above and ahead of the shoulder to the head point.
    const TzPt neckBase = shoulder + u * (chestW * 0.2) + nUp * (chestW * 0.2);
    p.Limb(C(neckBase), C(head), Dim(rig, "neck_w", 36), headR * 1.3, fur);
    // hd is the way the head faces, reversed by "look". The tilt is multiplied by hd so that a
    // positive tilt raises the snout whichever way the head faces.
    const double hd = Num(pose, "look", 0) > 0.5 ? -dir : dir, tilt = Rad(Num(pose, "tilt", 0)) * hd;
    // H maps a head-relative (ahead, up) offset to rig pixels: ahead is mirrored by hd, then the
    // pair is rotated by tilt about the head point.
    auto H = [&](double aAhead, double aUp) {
      const double x = aAhead * hd;
      return head + TzPt{x * std::cos(tilt) - aUp * std::sin(tilt), x * std::sin(tilt) + aUp * std::cos(tilt)};
    };
    const TzPt headAxis = C(H(1, 0)) - C(head);  // the skull's long axis on the cell
    p.Depth = 0.7;
    // The atan of the axis slope gives the ellipse's angle. A vertical axis uses a tiny x instead
    // of dividing by zero, and since an ellipse looks the same turned half a turn, the lost half
    // turn does not matter.
    p.Ellipse(C(head), headR * 1.1, headR * 0.9, std::atan(headAxis.Y / (std::fabs(headAxis.X) < 1e-9 ? 1e-9 : headAxis.X)), fur);
    // The jaw angle is in degrees, default 5; it opens the lower jaw below the snout's fixed
    // downward slope of 0.25 radian.
    const double jaw = Rad(Num(pose, "jaw", 5));
    const TzPt snoutDir = {std::cos(-0.25), std::sin(-0.25)}, jawDir = {std::cos(-0.25 - jaw), std::sin(-0.25 - jaw)};
    const TzPt nose = H(snoutDir.X * snout, snoutDir.Y * snout);
    p.Limb(C(head), C(nose), headR * 1.3, headR * 0.7, fur);
    const TzPt jawTip = H(jawDir.X * snout * 0.95, jawDir.Y * snout * 0.95 - headR * 0.35);
    p.Shade = 0.8;
    p.Limb(C(H(0, -headR * 0.35)), C(jawTip), headR * 0.7, headR * 0.35, fur);
    p.Shade = 1.0;
    // jaw is in radians here, so the mouth shows only when the jaw opens more than about 8.6°.
    if (jaw > 0.15) {  // teeth and a red mouth
      const TzPt m0 = C(H(snoutDir.X * snout, snoutDir.Y * snout - headR * 0.2));
      const TzPt m1 = C(H(jawDir.X * snout * 0.95, jawDir.Y * snout * 0.95 - headR * 0.2));
      const TzPt m2 = C(H(snoutDir.X * snout * 0.4, snoutDir.Y * snout * 0.4 - headR * 0.1));
      p.Detail([&](cairo_t* cr) {
        cairo_new_path(cr);
        cairo_move_to(cr, m0.X, m0.Y);
        cairo_line_to(cr, m1.X, m1.Y);
        cairo_line_to(cr, m2.X, m2.Y);
        cairo_close_path(cr);
      }, {0.45, 0.05, 0.05});
    }
    const TzPt nosePt = C(H(snoutDir.X * snout + 2, snoutDir.Y * snout + 2));
    p.Detail([&](cairo_t* cr) { cairo_new_path(cr); cairo_arc(cr, nosePt.X, nosePt.Y, 4, 0, 2 * kMbPi); }, dark);
    // The ears angle is in degrees and tilts the ear's tip; at 0 the ear stands straight up.
    const double ear = Dim(rig, "ear", 20), ears = Rad(Num(pose, "ears", 0));
    p.Depth = 0.8;
    p.Polygon({C(H(-headR * 0.5, headR * 0.6)), C(H(-headR * 0.5 + std::sin(ears) * ear - 8, headR * 0.6 + std::cos(ears) * ear)),
               C(H(-headR * 0.5 + 10, headR * 0.6 + 2))},
              fur, ear);
    const TzPt eye = C(H(headR * 0.35, headR * 0.3));
    p.Detail([&](cairo_t* cr) { cairo_new_path(cr); cairo_arc(cr, eye.X, eye.Y, 3.2, 0, 2 * kMbPi); }, Col(rig, "eye"));
  }
  // The near legs are drawn last with full shade and a higher depth, over the body.
  leg("footHF", hip, hindBend, 1.0, 0.35);
  leg("footFF", shoulder, foreBend, 1.0, 0.35);
}

// ---- sheets ----

// Columns for aCount cells: whole rows, at most 4096 px a side, as little power-of-two padding
// as can be.
int Columns(const TzSheet& s, int aCount) {
  // Tries every column count that divides aCount and skips grids over 4096 px on a side. It keeps
  // the grid whose size, rounded up to powers of two, has the least area; on a tie it keeps the
  // fewest columns. It returns −1 when no grid fits: 13 cells of 400 px make a column 5200 px high
  // or a row 5200 px wide.
  int best = -1;
  double bestArea = 0;
  auto pow2 = [](int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
  };
  for (int cols = 1; cols <= aCount; ++cols) {
    if (aCount % cols) continue;
    const int rows = aCount / cols, w = cols * s.CellW, h = rows * s.CellH;
    if (w > 4096 || h > 4096) continue;
    const double area = static_cast<double>(pow2(w)) * pow2(h);
    if (best < 0 || area < bestArea) {
      best = cols;
      bestArea = area;
    }
  }
  return best;
}

struct TzSheetImages {
  TzMbImage Colour, Normals;
};

TzSheetImages RenderSheet(const TzRig& rig, const TzSheet& s) {
  // A whole grid: the frame count itself, or (when it has no fitting grid) the next count that
  // has one, the extra cells holding the cycle's next frames or the last pose.
  int count = s.Frames, cols = Columns(s, count);
  while (cols < 0 && !s.Whole && count < s.Frames * 2) cols = Columns(s, ++count);
  if (cols < 0)
    throw TzRigError(s.Where + ": " + std::to_string(s.Frames) + " cells of " + std::to_string(s.CellW) + "x" + std::to_string(s.CellH) +
                     " make no whole grid within 4096 px");
  const int rows = count / cols, W = cols * s.CellW, H = rows * s.CellH;
  // Both images cover the full grid. The height pass starts black, the lowest height, behind every
  // shape.
  TzCairo colour(W, H), height(W, H);
  cairo_set_source_rgb(height.Cr, 0, 0, 0);
  cairo_paint(height.Cr);
  for (int f = 0; f < count; ++f) {
    // Extra cells continue the cycle on a looping sheet (f mod Frames) and repeat the last frame
    // otherwise; 14 cells of a 13-frame loop end with frame 0 again.
    const double t = f < s.Frames ? f : (s.Loop ? f % s.Frames : s.Frames - 1);
    const TzPose pose = PoseAt(s, t);
    const int cx = (f % cols) * s.CellW, cy = (f / cols) * s.CellH;
    const bool mirror = s.Mirror;
    // Maps a rig point to a cell pixel: x is measured from the origin column and negated when
    // mirrored, and y is flipped because rig y goes up. With OriginX 64 and Floor 120, rig point
    // (10, 30) in the first cell lands at (74, 90), or at (54, 90) when mirrored.
    auto toCell = [&](TzPt a) { return TzPt{cx + s.OriginX + (mirror ? -a.X : a.X), cy + s.Floor - a.Y}; };
    for (cairo_t* cr : {colour.Cr, height.Cr}) {
      // The clip and line join are set inside a save, so the restore after drawing drops the clip
      // before the next cell.
      cairo_save(cr);
      // The ring the frame border cuts, and one pixel more, stays empty.
      cairo_rectangle(cr, cx + 2, cy + 2, s.CellW - 4, s.CellH - 4);
      cairo_clip(cr);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    }
    // A new painter for each frame starts again at Shade 1 and Depth 0.5.
    TzPainter painter(colour.Cr, height.Cr);
    if (rig.Kind == "humanoid") DrawHumanoid(rig, pose, painter, toCell);
    else DrawQuadruped(rig, pose, painter, toCell);
    cairo_restore(colour.Cr);
    cairo_restore(height.Cr);
  }
  TzSheetImages out;
  out.Colour = colour.Take(true);
  TzMbImage h = height.Take(true);
  std::vector<float> hf(static_cast<size_t>(W) * H), mask(hf.size());
  for (size_t i = 0; i < hf.size(); ++i) {
    // The height image is grey, so the first channel of each pixel gives its height. The colour
    // pass's alpha goes along as the mask.
    hf[i] = h.Pixels[i * 4];
    mask[i] = out.Colour.Pixels[i * 4 + 3];
  }
  out.Normals = NormalFromHeight(hf, W, H, 6.0, &mask);
  return out;
}

// The colour sheet and the normal map of one sheet are two members made by two jobs: the first
// job renders both, the second takes its half from here.
class TzSheetCache {
 public:
  // The first call for a key becomes the maker and renders outside every lock; other calls for
  // that key wait on the slot until it is ready. Each call moves out one half, so one colour
  // request and one normals request are expected per key. The second take removes the slot, and a
  // later request for the same key renders again. A failure is stored and rethrown to each caller.
  TzMbImage Take(const std::string& aKey, bool aNormals, const std::function<TzSheetImages()>& aMake) {
    std::shared_ptr<Slot> slot;
    bool maker = false;
    {
      std::lock_guard<std::mutex> lock(fLock);
      auto& s = fSlots[aKey];
      // Looking the key up inserts an empty pointer the first time, and that empty pointer marks
      // this caller as the maker.
      if (!s) {
        s = std::make_shared<Slot>();
        maker = true;
      }
      // The shared_ptr keeps the slot alive for this call even after another thread erases it from
      // the map.
      slot = s;
    }
    if (maker) {
      try {
        TzSheetImages made = aMake();
        std::lock_guard<std::mutex> lock(slot->Lock);
        slot->Images = std::move(made);
        slot->Ready = true;
      } catch (...) {
        std::lock_guard<std::mutex> lock(slot->Lock);
        slot->Error = std::current_exception();
        slot->Ready = true;
      }
      // Waiters check Ready under the slot lock, so a notify sent before a waiter starts waiting
      // is not lost.
      slot->Done.notify_all();
    }
    std::unique_lock<std::mutex> lock(slot->Lock);
    slot->Done.wait(lock, [&] { return slot->Ready; });
    if (slot->Error) std::rethrow_exception(slot->Error);
    TzMbImage out = aNormals ? std::move(slot->Images.Normals) : std::move(slot->Images.Colour);
    if (++slot->Taken == 2) {
      // The slot lock is released before fLock is taken. No thread holds a slot lock while waiting
      // for fLock, and the maker takes the two locks one after the other, never together.
      lock.unlock();
      std::lock_guard<std::mutex> guard(fLock);
      fSlots.erase(aKey);
    }
    return out;
  }

 private:
  struct Slot {
    std::mutex Lock;
    std::condition_variable Done;
    bool Ready = false;
    // Counts the halves handed out; the second take removes the slot.
    int Taken = 0;
    std::exception_ptr Error;
    TzSheetImages Images;
  };
  std::mutex fLock;
  std::map<std::string, std::shared_ptr<Slot>> fSlots;
};

TzMbImage RigSheet(const TzMbJob& aJob) {
  // One cache serves the whole process, so the colour job and the normals job of a sheet meet in
  // it whichever thread runs them.
  static TzSheetCache cache;
  const std::string rigFile = aJob.Params.Str("rig", ""), sheetName = aJob.Params.Str("sheet", "");
  const bool normals = aJob.Params.Int("normal", 0) != 0;
  // The rig file name must pass MbIsSafeMember and contain no backslash before it is joined to the
  // job's directory.
  if (rigFile.empty() || !MbIsSafeMember(rigFile) || rigFile.find('\\') != std::string::npos)
    throw std::runtime_error("rig_sheet: bad rig \"" + rigFile + "\"");
  const std::string path = aJob.Dir + "/" + rigFile;
  // The key joins the rig path and the sheet name, so each sheet is cached on its own and the rig
  // file is parsed once for each sheet rendered.
  return cache.Take(path + "|" + sheetName, normals, [&] {
    const TzRig rig = ParseRig(path);
    auto it = rig.Sheets.find(sheetName);
    if (it == rig.Sheets.end()) throw TzRigError(path + ": no sheet " + sheetName);
    return RenderSheet(rig, it->second);
  });
}

}  // namespace

// Registers RigSheet as the "rig_sheet" generator.
void RegisterRigGenerators(TzMbRegistry& aRegistry) {
  aRegistry["rig_sheet"] = {RigSheet, nullptr, 20, {__FILE__, kMbPaintSource}};
}

namespace {

namespace fs = std::filesystem;

// Collects only regular files with the .rig extension directly in aDir, sorted so that results
// follow file name order.
std::vector<fs::path> RigFiles(const fs::path& aDir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(aDir))
    if (e.is_regular_file() && e.path().extension() == ".rig") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

// The colour frame aFrame of a rendered sheet as a cairo surface.
cairo_surface_t* FrameSurface(const TzMbImage& aSheet, const TzSheet& s, int aFrame, bool aSilhouette) {
  // The column count comes back from the sheet's width, which RenderSheet makes exactly cols cells
  // wide.
  const int cols = aSheet.Width / s.CellW;
  return MbSurfaceOf(aSheet, (aFrame % cols) * s.CellW, (aFrame / cols) * s.CellH, s.CellW, s.CellH, aSilhouette);
}

}  // namespace

// Writes one PNG per sheet of every rig in the archive folder. Each PNG shows every grid cell side
// by side in a single row, with a 22 px label strip below and guide lines for each cell's floor
// row and origin column. It throws if no sheet was written; parse errors from any rig pass
// straight out.
void MbRigStrips(const fs::path& aArchiveDir, const fs::path& aOutDir) {
  fs::create_directories(aOutDir);
  int written = 0;
  for (const fs::path& file : RigFiles(aArchiveDir)) {
    const TzRig rig = ParseRig(file.string());
    for (const auto& [name, s] : rig.Sheets) {
      const TzMbImage sheet = RenderSheet(rig, s).Colour;
      // The count comes from the rendered grid, so padding cells added by RenderSheet are shown
      // too.
      const int count = (sheet.Width / s.CellW) * (sheet.Height / s.CellH), label = 22;
      TzCairo c(count * s.CellW, s.CellH + label);
      cairo_t* cr = c.Cr;
      cairo_set_source_rgb(cr, 0.45, 0.47, 0.5);
      cairo_paint(cr);
      std::set<int> keys;
      // Key frames are truncated to whole cells, so a key at 3.5 marks cell 3.
      for (const TzKey& k : s.Keys) keys.insert(static_cast<int>(k.Frame));
      for (int f = 0; f < count; ++f) {
        const double x0 = f * s.CellW;
        if (keys.count(f)) {  // key frames on a warmer ground
          cairo_rectangle(cr, x0, 0, s.CellW, s.CellH);
          cairo_set_source_rgb(cr, 0.55, 0.5, 0.42);
          cairo_fill(cr);
        }
        cairo_surface_t* frame = FrameSurface(sheet, s, f, false);
        cairo_set_source_surface(cr, frame, x0, 0);
        cairo_paint(cr);
        cairo_surface_destroy(frame);
        cairo_set_line_width(cr, 1);
        cairo_set_source_rgba(cr, 1, 0.2, 0.2, 0.9);  // floor row
        // The half-pixel offset puts each 1 px line on pixel centres so it stays sharp.
        cairo_move_to(cr, x0, s.Floor + 0.5);
        cairo_line_to(cr, x0 + s.CellW, s.Floor + 0.5);
        cairo_stroke(cr);
        cairo_set_source_rgba(cr, 0.2, 0.9, 1, 0.9);  // origin column
        const double ox = x0 + s.OriginX;
        cairo_move_to(cr, ox + 0.5, 0);
        cairo_line_to(cr, ox + 0.5, s.CellH);
        cairo_stroke(cr);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.6);  // cell border
        cairo_rectangle(cr, x0 + 0.5, 0.5, s.CellW - 1, s.CellH - 1);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, keys.count(f) ? 1.0 : 0.9, keys.count(f) ? 0.85 : 0.9, keys.count(f) ? 0.3 : 0.9);
        MbSetFont(cr, TzMbFont::SansBold, 14);
        MbText(cr, std::to_string(f) + (keys.count(f) ? " key" : ""), x0 + 4, s.CellH + 16);
      }
      // The file is named from the rig file's stem and the sheet's name: sheet idle in dog.rig
      // becomes dog_idle.png.
      MbWritePng(c.Surface, aOutDir / (fs::path(file).stem().string() + "_" + name + ".png"));
      ++written;
    }
  }
  if (written == 0) throw std::runtime_error("no rig in " + aArchiveDir.string());
}

// Lays out frame 0 of each character's standing sheet side by side on one floor line at y 330.
// Each figure is scaled by its rig's Scale, so the figures show at sizes proportional to their
// world sizes. Labels are folder names, and folders and files are sorted so the order is stable.
void MbRigLineup(const fs::path& aContentDir, const fs::path& aOutFile) {
  struct Figure {
    std::string Name;
    cairo_surface_t* Frame;
    double Scale;  // screen px per cell px
    // A copy, because the rig and its sheets go out of scope at the end of each file's loop.
    TzSheet Sheet;
  };
  std::vector<Figure> figures;
  std::vector<fs::path> dirs;
  for (const auto& e : fs::directory_iterator(aContentDir))
    if (e.is_directory()) dirs.push_back(e.path());
  std::sort(dirs.begin(), dirs.end());
  for (const fs::path& dir : dirs)
    for (const fs::path& file : RigFiles(dir)) {
      const TzRig rig = ParseRig(file.string());
      // The standing sheet: "idle", or the right-facing one of a pair.
      const TzSheet* s = nullptr;
      // "idle" is checked first. A rig with neither sheet is left out of the lineup.
      for (const char* name : {"idle", "R_idle"})
        if (!s && rig.Sheets.count(name)) s = &rig.Sheets.at(name);
      if (!s) continue;
      const TzMbImage sheet = RenderSheet(rig, *s).Colour;
      // A Scale of 0.007 gives 0.756 screen px per cell px.
      figures.push_back({dir.filename().string(), FrameSurface(sheet, *s, 0, true), rig.Scale * 108.0, *s});
    }
  if (figures.empty()) throw std::runtime_error("no characters in " + aContentDir.string());
  const double floorY = 330, gap = 30;
  double width = gap;
  // The width is one gap before each figure's scaled cell, plus one more gap after the last
  // figure.
  for (const Figure& f : figures) width += f.Sheet.CellW * f.Scale + gap;
  TzCairo c(static_cast<int>(width), 380);
  cairo_t* cr = c.Cr;
  cairo_set_source_rgb(cr, 0.82, 0.84, 0.88);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.5, 0.5, 0.55);
  cairo_rectangle(cr, 0, floorY, width, 2);
  cairo_fill(cr);
  double x = gap;
  for (Figure& f : figures) {
    cairo_save(cr);
    // Shifting up by the floor row times the scale puts each sheet's floor row on the drawn floor
    // line.
    cairo_translate(cr, x, floorY - f.Sheet.Floor * f.Scale);
    cairo_scale(cr, f.Scale, f.Scale);
    cairo_set_source_surface(cr, f.Frame, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    // Each frame surface is released once it is painted.
    cairo_surface_destroy(f.Frame);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.12);
    MbSetFont(cr, TzMbFont::Sans, 14);
    // x plus half the scaled cell width is the figure's middle, and the name is drawn there below
    // the floor line.
    MbText(cr, f.Name, x + f.Sheet.CellW * f.Scale / 2, floorY + 30, 0.5);
    x += f.Sheet.CellW * f.Scale + gap;
  }
  MbWritePng(c.Surface, aOutFile);
}
