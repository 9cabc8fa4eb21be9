// The gallery writes its UI screen beside the renderer screen.
#include "Common/GalleryRun.h"

#include "Render/RenderTestUtil.h"

using namespace rtest;

namespace {

TEST(GalleryUI, WritesTheUIScreenWithReAnchoredPanelsAndTheCursor) {
  TempDir dir;
  ASSERT_TRUE(gallery::Run(dir.Path()));
  TzTextureData png;
  ASSERT_TRUE(gallery::LoadScreen(dir.Path(), "_ui", png));
  auto at = [&](int x, int y) {
    const uint8_t* p = gallery::Pixel(png, x, y);
    return Rgba{p[0], p[1], p[2]};
  };
  // The bottom-right panel, laid out at 640 x 480 and anchored right and bottom, moved with the
  // corner to 800 x 600: its lamp-lit rim runs along its new top edge (dimmed by the delimiter).
  const Rgba rim = at(682, 502);
  EXPECT_TRUE(rim.R > 110 && rim.R > rim.G && rim.G > rim.B) << rim;
  // The arrow cursor at the mouse (440, 320): pale inside, dark outline just below the tip.
  const Rgba arrow = at(443, 332);
  EXPECT_TRUE(arrow.R > 180 && arrow.G > 180 && arrow.B > 230) << arrow;
  const Rgba tip = at(440, 321);
  EXPECT_TRUE(tip.R < 40 && tip.G < 40 && tip.B < 50) << tip;
}

}  // namespace
