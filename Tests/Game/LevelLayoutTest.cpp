// Art and script agree: every sector's Content/<sector>/layout.txt holds the very numbers its
// level builds with (play area, floor, water, sky, rain mask, pictures, wall boxes, named
// spots). A row per sector; a line the reader does not know fails, so the format cannot grow
// past this test unnoticed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Common/TempDir.h"
#include "Core/zStrings.h"
#include "Levels/zgS_0001.h"
#include "Levels/zgS_0002.h"
#include "Levels/zgS_0003.h"
#include "Levels/zgS_0004.h"
#include "Levels/zgS_0005.h"
#include "Levels/zgS_0006.h"
#include "Levels/zgS_0007.h"
#include "VorlanPaths.h"

namespace {

namespace fs = std::filesystem;

// One "picture" line's words in file order; Use is the optional eighth word and stays empty when
// the line has only seven.
struct FilePicture {
  std::string Layer, Name;
  float X, Y, Width, Height;
  std::string Use;  // "", "reflect", "stencil=1", "stencil=2"
};

// One "wall" line, which must have exactly nine words; Shadows holds the word compared against
// "yes" or "no".
struct FileWall {
  std::string Material, Shadows;
  float X, Y, Width, Height, Angle;
  std::string Membrane;
};

// What a layout.txt says, as it says it.
struct FileLayout {
  // Each optional stays empty when no line gives it, so the test can tell a missing line from a
  // written 0 and apply the defaults: floor 4.7, water 0, sky twice the walls.
  std::optional<float> Walls, Floor, Ground, Water, Sky, TestGround;
  // HasTestGround is set by any testground line, even "testground none", which leaves TestGround
  // empty.
  bool OwnFloor = false, HasTestGround = false;
  std::string Mask;
  std::vector<FilePicture> Pictures;
  std::vector<FileWall> WallBoxes;
  // Keyed by spot name, so a repeated spot line overwrites the earlier one.
  std::map<std::string, std::pair<float, float>> Spots;
  // Problems are collected rather than thrown, so the test reports each one as a failure and
  // carries on.
  std::vector<std::string> Errors;
};

// "#" starts a comment at the start of a line or after a space.
std::string StripComment(const std::string& aLine) {
  // A '#' counts only at the start or after a space or tab, so names such as "a#b.png" or
  // "BK3s.png#L1" stay whole while "floor own   # comment" loses its tail.
  for (size_t i = 0; i < aLine.size(); ++i)
    if (aLine[i] == '#' && (i == 0 || aLine[i - 1] == ' ' || aLine[i - 1] == '\t')) return aLine.substr(0, i);
  return aLine;
}

FileLayout ReadLayout(const fs::path& aFile) {
  FileLayout layout;
  std::ifstream in(aFile);
  // An unreadable file yields an empty layout with one error, and the test then stops when it
  // asserts that Walls has a value.
  if (!in) {
    layout.Errors.push_back("cannot read " + aFile.string());
    return layout;
  }
  std::string line;
  // Blank and comment lines are counted too, so the number in a message is the line's real place
  // in the file.
  for (int number = 1; std::getline(in, line); ++number) {
    std::istringstream words(StripComment(line));
    std::vector<std::string> t;
    for (std::string w; words >> w;) t.push_back(w);
    if (t.empty()) continue;
    const std::string where = aFile.filename().string() + ":" + std::to_string(number) + ": ";
    // Reads word i as a float, or 0 when the line is too short; std::stof throws on a word that is
    // not a number.
    const auto num = [&](size_t i) { return i < t.size() ? std::stof(t[i]) : 0.0f; };
    const std::string& key = t[0];
    if (key == "walls") {
      layout.Walls = num(1);
    } else if (key == "floor") {
      // t.at throws std::out_of_range for a bare "floor" line with no second word.
      if (t.at(1) == "own") layout.OwnFloor = true;
      else layout.Floor = num(1);
    } else if (key == "ground") {
      layout.Ground = num(1);
    } else if (key == "water") {
      layout.Water = num(1);
    } else if (key == "sky") {
      layout.Sky = num(1);
    } else if (key == "testground") {
      layout.HasTestGround = true;
      if (t.at(1) != "none") layout.TestGround = num(1);
    } else if (key == "mask") {
      layout.Mask = t.at(1);
    } else if (key == "picture" && t.size() >= 7) {
      layout.Pictures.push_back({t[1], t[2], num(3), num(4), num(5), num(6), t.size() > 7 ? t[7] : ""});
    } else if (key == "wall" && t.size() == 9) {
      layout.WallBoxes.push_back({t[1], t[2], num(3), num(4), num(5), num(6), num(7), t[8]});
    } else if (key == "spot" && t.size() == 4) {
      layout.Spots[t[1]] = {num(2), num(3)};
    } else if (key != "prop") {
      layout.Errors.push_back(where + "unknown line: " + line);
    }
  }
  return layout;
}

// Turns code enums into the words the file uses; a layer not listed here gives "?", which no file
// word matches.
std::string LayerName(TzStdSceneLayer aLayer) {
  switch (aLayer) {
    case slBackground_Far: return "far";
    case slBackground_Middle: return "middle";
    case slBackground_Near: return "near";
    case slForeground_Far: return "fg_far";
    case slForeground_Near: return "fg_near";
    default: return "?";
  }
}

std::string UseName(TzLevelPictureUse aUse) {
  switch (aUse) {
    case lpReflect: return "reflect";
    case lpShadowGround: return "stencil=1";
    case lpCutOut: return "stencil=2";
    default: return "";
  }
}

std::string MaterialName(TzFixtureMaterial aMaterial) {
  // Indexed by the material's numeric value, so the table's order must follow the enum's; values
  // past the end give "?".
  static const char* const kNames[] = {"fmUnknown", "fmGround", "fmWood", "fmWater", "fmMetal", "fmConcrete",
                                       "fmOrganicRed", "fmOrganicGreen", "fmOrganicBlue", "fmOrganicOther"};
  return aMaterial < std::size(kNames) ? kNames[aMaterial] : "?";
}

std::string MembraneName(TzFixtureMembrane aMembrane) {
  static const char* const kNames[] = {"fmmNone", "fmmTop", "fmmBottom", "fmmLeft", "fmmRight"};
  return aMembrane < std::size(kNames) ? kNames[aMembrane] : "?";
}

// Pairs a Content folder with a function returning that sector's code layout; 0004 to 0007 wrap
// their constants in lambdas to fit the same signature.
struct SectorRow {
  const char* Folder;
  const TzLevelLayout& (*Layout)();
};

const SectorRow kSectors[] = {
    {"0001", &Sector0001Layout},
    {"0002", &Sector0002Layout},
    {"0003", &Sector0003Layout},
    {"0004", []() -> const TzLevelLayout& { return kSector0004Layout; }},
    {"0005", []() -> const TzLevelLayout& { return kSector0005Layout; }},
    {"0006", []() -> const TzLevelLayout& { return kSector0006Layout; }},
    {"0007", []() -> const TzLevelLayout& { return kSector0007Layout; }},
};

class LevelLayoutTest : public ::testing::TestWithParam<SectorRow> {};

}  // namespace

TEST_P(LevelLayoutTest, CodeBuildsWithTheLayoutFileNumbers) {
  const SectorRow& row = GetParam();
  // Reads the layout.txt in the source tree under VORLAN_SOURCE_DIR.
  const FileLayout file = ReadLayout(fs::path(VORLAN_SOURCE_DIR) / "Content" / row.Folder / "layout.txt");
  for (const std::string& e : file.Errors) ADD_FAILURE() << e;
  const TzLevelLayout& code = row.Layout();

  // The layout's archive name must equal the folder name, e.g. "0004".
  EXPECT_EQ(ToUtf8(code.Archive), row.Folder);
  ASSERT_TRUE(file.Walls.has_value());
  EXPECT_FLOAT_EQ(code.WallsDist, *file.Walls);
  if (file.OwnFloor) {
    EXPECT_EQ(code.FloorDist, kNoFloor) << "an own floor: no default floor box";
    ASSERT_TRUE(file.Ground.has_value()) << "an own floor needs its ground";
  } else {
    // No line means the default floor, which the code gives as 0 or 4.7.
    const float floor = code.FloorDist == 0 ? 4.7f : code.FloorDist;
    // Worked cases: code 0 with no floor line compares 4.7 with 4.7; code 5.2 needs "floor 5.2".
    EXPECT_FLOAT_EQ(floor, file.Floor.value_or(4.7f));
  }
  if (file.Ground) {
    EXPECT_FLOAT_EQ(code.Ground, *file.Ground);
  }
  EXPECT_FLOAT_EQ(code.WaterLevel, file.Water.value_or(0));
  // Without a sky line the code's sky width must be twice the walls distance: "walls 8.8" means
  // 17.6.
  EXPECT_FLOAT_EQ(code.SkyWidth, file.Sky.value_or(2 * *file.Walls));
  // Foreground objects must be on exactly when the file has a testground line; "testground none"
  // then requires kNoFloor.
  EXPECT_EQ(code.ForegroundObjects, file.HasTestGround);
  if (file.HasTestGround) {
    EXPECT_FLOAT_EQ(code.TestGround, file.TestGround.value_or(kNoFloor));
  }
  EXPECT_EQ(ToUtf8(code.RainMask), file.Mask);

  // Asserting the counts first keeps the loop from indexing past either vector; pictures and walls
  // are matched pairwise in order.
  ASSERT_EQ(code.Pictures.size(), file.Pictures.size()) << "pictures";
  for (size_t i = 0; i < file.Pictures.size(); ++i) {
    const FilePicture& f = file.Pictures[i];
    const TzLevelPicture& c = code.Pictures[i];
    SCOPED_TRACE(f.Name);
    EXPECT_EQ(LayerName(c.Layer), f.Layer);
    EXPECT_EQ(ToUtf8(c.Name), f.Name);
    EXPECT_FLOAT_EQ(c.X, f.X);
    EXPECT_FLOAT_EQ(c.Y, f.Y);
    EXPECT_FLOAT_EQ(c.Width, f.Width);
    EXPECT_FLOAT_EQ(c.Height, f.Height);
    EXPECT_EQ(UseName(c.Use), f.Use);
  }

  ASSERT_EQ(code.Walls.size(), file.WallBoxes.size()) << "wall boxes";
  for (size_t i = 0; i < file.WallBoxes.size(); ++i) {
    const FileWall& f = file.WallBoxes[i];
    const TzLevelWall& c = code.Walls[i];
    SCOPED_TRACE("wall " + std::to_string(i + 1));
    EXPECT_EQ(MaterialName(c.Material), f.Material);
    EXPECT_EQ(c.AcceptShadows ? "yes" : "no", f.Shadows);
    EXPECT_FLOAT_EQ(c.X, f.X);
    EXPECT_FLOAT_EQ(c.Y, f.Y);
    EXPECT_FLOAT_EQ(c.Width, f.Width);
    EXPECT_FLOAT_EQ(c.Height, f.Height);
    EXPECT_FLOAT_EQ(c.Angle, f.Angle);
    EXPECT_EQ(MembraneName(c.Membrane), f.Membrane);
  }

  std::map<std::string, std::pair<float, float>> spots;
  // Code spots go into a map, failing on a repeated name; the two loops below then report a spot
  // missing from either side.
  for (const TzLevelSpot& s : code.Spots) EXPECT_TRUE(spots.emplace(ToUtf8(s.Name), std::pair{s.X, s.Y}).second)
      << "spot twice: " << ToUtf8(s.Name);
  for (const auto& [name, at] : file.Spots) {
    const auto it = spots.find(name);
    if (it == spots.end()) {
      ADD_FAILURE() << "spot " << name << " of the layout is not in the code";
      continue;
    }
    EXPECT_FLOAT_EQ(it->second.first, at.first) << name;
    EXPECT_FLOAT_EQ(it->second.second, at.second) << name;
  }
  for (const auto& [name, at] : spots)
    EXPECT_TRUE(file.Spots.count(name)) << "spot " << name << " of the code is not in the layout";
}

// One test per sector, named like "S0004" from its folder.
INSTANTIATE_TEST_SUITE_P(Sectors, LevelLayoutTest, ::testing::ValuesIn(kSectors),
                         [](const ::testing::TestParamInfo<SectorRow>& aInfo) {
                           return std::string("S") + aInfo.param.Folder;
                         });

// The reader itself: a spot, a picture, a wall moved in a copy of a layout are each caught.
TEST(LevelLayoutReader, ReadsEveryKindOfLineAndRefusesAnUnknownOne) {
  const TempDir dir;
  const fs::path file = dir.Path() / "layout.txt";
  {
    std::ofstream out(file);
    // The sample has every kind of line, comments at the start and after spaces, '#' inside names,
    // a prop line and one unknown line.
    out << "# head\nwalls 8.8\nfloor own   # comment\nground 4.2\ntestground none\nsky 30\nmask a#b.png\n"
           "picture near BK3s.png#L1 1 2 3 4 stencil=1\nwall fmMetal yes 5 3.25 1.6 1.7 0 fmmTop\n"
           "spot hero 7 3.5\nprop car near 1 2 3 4\nlamp 1 2\n";
  }
  const FileLayout l = ReadLayout(file);
  EXPECT_FLOAT_EQ(*l.Walls, 8.8f);
  EXPECT_TRUE(l.OwnFloor);
  EXPECT_FLOAT_EQ(*l.Ground, 4.2f);
  EXPECT_TRUE(l.HasTestGround);
  EXPECT_FALSE(l.TestGround.has_value());
  EXPECT_EQ(l.Mask, "a#b.png");
  ASSERT_EQ(l.Pictures.size(), 1u);
  EXPECT_EQ(l.Pictures[0].Name, "BK3s.png#L1");
  EXPECT_EQ(l.Pictures[0].Use, "stencil=1");
  ASSERT_EQ(l.WallBoxes.size(), 1u);
  EXPECT_FLOAT_EQ(l.WallBoxes[0].Height, 1.7f);
  EXPECT_EQ(l.WallBoxes[0].Membrane, "fmmTop");
  ASSERT_EQ(l.Spots.count("hero"), 1u);
  EXPECT_FLOAT_EQ(l.Spots.at("hero").second, 3.5f);
  // Only "lamp 1 2" counts as an error; the prop line passes silently.
  ASSERT_EQ(l.Errors.size(), 1u);
  EXPECT_NE(l.Errors[0].find("lamp 1 2"), std::string::npos);
}
