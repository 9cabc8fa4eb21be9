// Scrolling the report's memo with the wheel and the keys.
#include <gtest/gtest.h>

#include "Platform/zpKeys.h"
#include "piMemo.h"

TEST(PCInfoMemo, KeysAndWheelScrollWithinTheText) {
  TpiMemo memo;
  // 40 lines of 20 pixels, 10 whole lines visible (210 pixels); the widest line 700 pixels in 600.
  memo.SetExtent(40, 20, 700, 600, 210);
  ASSERT_EQ(memo.VisibleLines(), 10);
  struct Step {
    uint16_t key;
    int32_t wheel;
    int32_t top, left;
  } steps[] = {
      {VK_UP, 0, 0, 0},       // already at the top
      {VK_DOWN, 0, 1, 0},     {VK_NEXT, 0, 11, 0},   {0, -120, 14, 0},  // a notch towards the user: 3 lines
      {VK_END, 0, 30, 0},     // the last line at the bottom
      {VK_DOWN, 0, 30, 0},    {0, -240, 30, 0},      {0, 120, 27, 0},   {VK_PRIOR, 0, 17, 0},
      {VK_HOME, 0, 0, 0},     {VK_RIGHT, 0, 0, 24},  {VK_RIGHT, 0, 0, 48}, {VK_RIGHT, 0, 0, 72},
      {VK_RIGHT, 0, 0, 96},   {VK_RIGHT, 0, 0, 100}, // stops where the widest line ends
      {VK_LEFT, 0, 0, 76},
  };
  for (const auto& s : steps) {
    if (s.key)
      EXPECT_TRUE(memo.Key(s.key));
    else
      memo.Wheel(s.wheel);
    EXPECT_EQ(memo.TopLine(), s.top) << s.key << " " << s.wheel;
    EXPECT_EQ(memo.LeftPixel(), s.left) << s.key << " " << s.wheel;
  }
  EXPECT_FALSE(memo.Key('A'));
}

TEST(PCInfoMemo, ShortTextDoesNotScroll) {
  TpiMemo memo;
  memo.SetExtent(5, 20, 100, 600, 300);
  for (uint16_t key : {VK_DOWN, VK_END, VK_NEXT, VK_RIGHT}) memo.Key(key);
  memo.Wheel(-360);
  EXPECT_EQ(memo.TopLine(), 0);
  EXPECT_EQ(memo.LeftPixel(), 0);
  // A shrinking text pulls the position back inside it.
  memo.SetExtent(40, 20, 700, 600, 210);
  memo.Key(VK_END);
  memo.SetExtent(12, 20, 700, 600, 210);
  EXPECT_EQ(memo.TopLine(), 2);
  // Nothing to show at all.
  memo.SetExtent(0, 0, 0, 0, 0);
  memo.Key(VK_DOWN);
  EXPECT_EQ(memo.TopLine(), 0);
  EXPECT_EQ(memo.VisibleLines(), 1);
}
