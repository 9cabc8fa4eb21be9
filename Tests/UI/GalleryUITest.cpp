// The gallery writes its UI screen beside the renderer screen.
#include <cstdlib>

#include "Render/RenderTestUtil.h"

using namespace rtest;

namespace {

TEST(GalleryUI, WritesTheUIScreenWithReAnchoredPanelsAndTheCursor) {
  TempDir dir;
  const std::string out = (dir.Path() / "shot.png").string();
  const std::string command = std::string("\"") + VORLAN_BIN_DIR + "/gallery\" \"" + out + "\" >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  TzMemoryStream file;
  ASSERT_TRUE(file.LoadFromFile(FromUtf8((dir.Path() / "shot_ui.png").string())));
  TzTextureData png;
  ASSERT_TRUE(png.Load(file, u".PNG"));
  ASSERT_EQ(png.Width(), 800);
  ASSERT_EQ(png.Height(), 600);
  auto at = [&](int x, int y) {
    const uint8_t* p = png.Data() + (static_cast<size_t>(y) * 800 + x) * 4;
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
