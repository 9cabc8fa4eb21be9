// The gallery writes its controls screen: states, gauges and text are where the layout puts
// them.
#include "Common/GalleryRun.h"
#include "Common/TempDir.h"

namespace {

struct Rgb {
  int R, G, B;
  int Sum() const { return R + G + B; }
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << "(" << c.R << ", " << c.G << ", " << c.B << ")"; }

TEST(GalleryControls, WritesEveryStateGaugesAndText) {
  TempDir dir;
  ASSERT_TRUE(gallery::Run(dir.Path()));
  TzTextureData png;
  ASSERT_TRUE(gallery::LoadScreen(dir.Path(), "_controls", png));
  auto at = [&](int x, int y) {
    const uint8_t* p = gallery::Pixel(png, x, y);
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
