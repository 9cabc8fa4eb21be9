// The gallery writes its controls screen: states, gauges and text are where the layout puts
// them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Common/TempDir.h"
#include "Core/zStreams.h"
#include "Core/zStrings.h"
#include "Resources/zTexData.h"

namespace {

struct Rgb {
  int R, G, B;
  int Sum() const { return R + G + B; }
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << "(" << c.R << ", " << c.G << ", " << c.B << ")"; }

TEST(GalleryControls, WritesEveryStateGaugesAndText) {
  TempDir dir;
  const std::string out = (dir.Path() / "gallery.png").string();
  const std::string command = std::string("\"") + VORLAN_BIN_DIR + "/gallery\" \"" + out + "\" >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  TzMemoryStream file;
  ASSERT_TRUE(file.LoadFromFile(FromUtf8((dir.Path() / "gallery_controls.png").string())));
  TzTextureData png;
  ASSERT_TRUE(png.Load(file, u".PNG"));
  ASSERT_EQ(png.Width(), 800);
  ASSERT_EQ(png.Height(), 600);
  auto at = [&](int x, int y) {
    const uint8_t* p = png.Data() + (static_cast<size_t>(y) * 800 + x) * 4;
    return Rgb{p[0], p[1], p[2]};
  };
  // The four states of the first button row (cells at x = 130 + 150 column, y = 26), sampled
  // inside their fill away from the caption: four different shades.
  std::vector<Rgb> states;
  for (int column = 0; column < 4; column++) states.push_back(at(130 + 150 * column + 8, 26 + 17));
  for (size_t i = 0; i < states.size(); i++)
    for (size_t j = i + 1; j < states.size(); j++)
      EXPECT_GT(std::abs(states[i].Sum() - states[j].Sum()) + std::abs(states[i].B - states[j].B), 6)
          << "states " << i << " and " << j << ": " << states[i] << " " << states[j];
  EXPECT_GT(states[1].B, states[0].B) << "Active is lighter than Normal";

  // The gauge at 37.5 %: bar (warm) over its first 52 of 140 pixels, background beyond.
  const Rgb bar = at(560 + 20, 304 + 8), beyond = at(560 + 130, 304 + 8);
  EXPECT_GT(bar.R, 180) << bar;
  EXPECT_GT(bar.R, bar.B + 80) << bar;
  EXPECT_LT(beyond.R, 80) << beyond;

  // Text: the 24-point line has white ink; the clipped line stops inside its box.
  int ink = 0;
  for (int y = 390; y < 425; y++)
    for (int x = 400; x < 600; x++) ink += at(x, y).Sum() > 600;
  EXPECT_GT(ink, 300);
  int beyondClip = 0;
  for (int y = 550; y < 590; y++)
    for (int x = 389; x < 398; x++) beyondClip += at(x, y).Sum() > 600;
  EXPECT_EQ(beyondClip, 0);
}

}  // namespace
