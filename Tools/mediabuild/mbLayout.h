// A sector's layout.txt: its play area, where each picture lies (1/120 u), the wall boxes the
// level adds and its named spots. The painters draw from it, the build checks the pictures
// against it and --compose shows it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Sprite layers a level picture may lie in, back to front, with their parallax factors.
enum class TzMbLayer { Far, Middle, Near, ForegroundFar, ForegroundNear };
double MbParallax(TzMbLayer aLayer);
const char* MbLayerName(TzMbLayer aLayer);

struct TzMbLayoutPicture {
  TzMbLayer Layer = TzMbLayer::Near;
  std::string Member;  // without flags
  std::string Flags;   // after "#", "" when none
  double X = 0, Y = 0, Width = 0, Height = 0;  // centre and size, 1/120 u
  int Stencil = 0;     // 1: shadow ground, 2: foreground cut-out
  bool Reflect = false;
  int Line = 0;
  double Left() const { return (X - Width / 2) / 120; }
  double Right() const { return (X + Width / 2) / 120; }
  double Top() const { return (Y - Height / 2) / 120; }
  double Bottom() const { return (Y + Height / 2) / 120; }
};

struct TzMbLayoutWall {
  std::string Material;
  bool AcceptsShadows = false;
  double X = 0, Y = 0, Width = 0, Height = 0, Angle = 0;  // u, degrees
  std::string Membrane;
  int Line = 0;
  // y of the top edge at x (the box turned by Angle about its centre); false outside it.
  bool TopAt(double aX, double& aY) const;
  bool Contains(double aX, double aY) const;
};

struct TzMbLayoutSpot {
  std::string Name;
  double X = 0, Y = 0;
  int Line = 0;
};

// Painted props: what the painters draw where (u); free keys per kind.
struct TzMbLayoutProp {
  std::string Kind;
  TzMbLayer Layer = TzMbLayer::Near;
  double X = 0, Y = 0, Width = 0, Height = 0;
  int Line = 0;
};

struct TzMbLayout {
  std::string File;           // for messages
  double WallsDist = 0;       // D
  double Floor = 4.7;         // centre of the default floor box; Floor == 0 with OwnFloor
  bool OwnFloor = false;
  double Ground = 4.2;        // where characters stand on the default floor (or the level's own)
  double WaterLevel = 0;
  double SkyWidth = 0;
  double TestGround = 0;      // foreground objects' test line, 0 when the level has none
  bool ForegroundObjects = false;
  std::string Mask;           // rain mask member, "" for none
  int MaskLine = 0;
  std::vector<TzMbLayoutPicture> Pictures;
  std::vector<TzMbLayoutWall> Walls;
  std::vector<TzMbLayoutSpot> Spots;
  std::vector<TzMbLayoutProp> Props;

  const TzMbLayoutPicture* Picture(const std::string& aMember) const;
  // Every surface that takes drawn shadows, with the floor first (own floors are walls).
  std::vector<TzMbLayoutWall> ShadowSurfaces() const;
  // Half of the x range a layer shows, over every window shape from 5:4 to 21:9 and both
  // camera extremes.
  double VisibleHalfWidth(TzMbLayer aLayer) const;
  // The camera's x at the left (aRight false) or right extreme for a window of aAspect.
  double CameraX(double aAspect, bool aRight) const;
};

// The window shapes the art is made for, narrowest to widest.
constexpr double kMbAspects[] = {5.0 / 4.0, 4.0 / 3.0, 16.0 / 9.0, 21.0 / 9.0};

// Reads and checks <aDir>/layout.txt; throws std::runtime_error "file:line: ..." on a bad line,
// a picture outside what its layer can show, a spot outside the play area, or a missing D.
TzMbLayout MbReadLayout(const std::filesystem::path& aDir);
// The pictures of a built archive against its layout: every layout picture made, at its size;
// a #L1 picture with alpha only 0 or 255; a mask with pixels to emit from. aMembers: every
// member's name and bytes.
void MbCheckLayoutMembers(const TzMbLayout& aLayout,
                          const std::vector<std::pair<std::string, const std::vector<uint8_t>*>>& aMembers);
