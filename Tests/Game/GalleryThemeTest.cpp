// The gallery writes the theme screen: the query darkens what lies behind it, the cursors and the
// hint are drawn with the UI archive's pictures.
#include "Common/GalleryRun.h"
#include "Common/TempDir.h"

namespace {

struct Rgb {
  int R, G, B;
  int Sum() const { return R + G + B; }
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << "(" << c.R << ", " << c.G << ", " << c.B << ")"; }

TEST(GalleryTheme, QueryDarkensTheScreenBehindItCursorsAndHintAreDrawn) {
  TempDir dir;
  ASSERT_TRUE(gallery::Run(dir.Path()));
  TzTextureData png;
  ASSERT_TRUE(gallery::LoadScreen(dir.Path(), "_theme", png));
  auto at = [&](int x, int y) {
    const uint8_t* p = gallery::Pixel(png, x, y);
    return Rgb{p[0], p[1], p[2]};
  };
  auto bright = [&](int aLeft, int aTop, int aRight, int aBottom, int aLevel) {
    int n = 0;
    for (int y = aTop; y < aBottom; ++y)
      for (int x = aLeft; x < aRight; ++x) n += at(x, y).Sum() > aLevel;
    return n;
  };

  // The same button picture in the same (Active) state: in the grid behind the query (drawn
  // over 217..341 x 21..59) and as the query's focused OK button (485..595 x 445..485), each
  // sampled an eighth of the way in at mid-height, away from the caption.
  Rgb behind{0, 0, 0}, front{0, 0, 0};
  for (int dy = -2; dy <= 2; ++dy) {
    const Rgb b = at(217 + 15, 40 + dy), f = at(485 + 14, 465 + dy);
    behind = {behind.R + b.R, behind.G + b.G, behind.B + b.B};
    front = {front.R + f.R, front.G + f.G, front.B + f.B};
  }
  ASSERT_GT(front.Sum(), 5 * 150) << front << ": the query's button is not drawn";
  const double ratio = double(behind.Sum()) / front.Sum();
  EXPECT_GT(ratio, 0.6) << behind << " " << front;
  EXPECT_LT(ratio, 0.8) << behind << " " << front << ": the backdrop darkens by 0.3";

  // The four cursors at the right, drawn last (the edit cursor's hot spot is 8 pixels down).
  const int tops[] = {30, 74, 118, 162 - 8};
  for (int top : tops) EXPECT_GT(bright(770, top, 802 - 2, top + 38, 400), 20) << "cursor at " << top;

  // The three-part hint: its bold first line in white.
  EXPECT_GT(bright(600, 292, 700, 312, 500), 15);
}

}  // namespace
