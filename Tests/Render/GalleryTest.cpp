// The gallery tool renders its screen and writes it as a PNG file.
#include "Common/GalleryRun.h"

#include "RenderTestUtil.h"

using namespace rtest;

namespace {

TEST(Gallery, WritesTheScreenAsPng) {
  TempDir dir;
  ASSERT_TRUE(gallery::Run(dir.Path()));
  TzTextureData png;
  ASSERT_TRUE(gallery::LoadScreen(dir.Path(), "", png));
  auto at = [&](int x, int y) {
    const uint8_t* p = gallery::Pixel(png, x, y);
    return Rgba{p[0], p[1], p[2]};
  };
  const Rgba dark{40, 50, 70}, light{200, 190, 150}, orange{230, 120, 40}, green{77, 230, 102};
  // Tiles are 80 x 80 at (8 + 88 column, 8 + 96 row).
  auto tile = [&](int column, int row, int dx, int dy) { return at(8 + 88 * column + dx, 8 + 96 * row + dy); };

  const Rgba bg = at(2, 2);
  EXPECT_TRUE(Near(bg, dark, 0) || Near(bg, light, 0)) << bg;
  // Blend modes: none ignores the disc's alpha; alpha leaves the transparent corner alone.
  EXPECT_TRUE(Near(tile(0, 0, 40, 40), orange, 1)) << tile(0, 0, 40, 40);
  EXPECT_TRUE(Near(tile(0, 0, 2, 2), orange, 1)) << tile(0, 0, 2, 2);
  EXPECT_TRUE(Near(tile(1, 0, 40, 40), orange, 3)) << tile(1, 0, 40, 40);
  const Rgba corner = tile(1, 0, 2, 2);
  EXPECT_TRUE(Near(corner, dark, 0) || Near(corner, light, 0)) << corner;
  // Stencil functions with reference 4 over stripes 5, 4, 3 (left to right).
  EXPECT_TRUE(Near(tile(0, 1, 40, 40), green, 1)) << "always";
  EXPECT_FALSE(Near(tile(7, 1, 40, 40), green, 30)) << "never";
  EXPECT_TRUE(Near(tile(5, 1, 40, 40), green, 1)) << "equal, middle stripe";
  EXPECT_FALSE(Near(tile(5, 1, 10, 40), green, 30)) << "equal, left stripe";
  EXPECT_TRUE(Near(tile(1, 1, 10, 40), green, 1)) << "greater: 5 > 4";
  EXPECT_FALSE(Near(tile(1, 1, 70, 40), green, 30)) << "greater: 3 < 4";
  // A rectangle's fill.
  EXPECT_TRUE(Near(tile(0, 3, 40, 40), Rgba{51, 102, 230}, 1)) << tile(0, 3, 40, 40);
}

}  // namespace
