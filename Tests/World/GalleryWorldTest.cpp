// The world gallery runs its scripted character through the sector-like scene: the path it
// reports matches the script, and its frames show a shadow under the character's feet.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "Common/TempDir.h"
#include "Core/zStreams.h"
#include "Core/zStrings.h"
#include "Resources/zTexData.h"
#include "VorlanPaths.h"

namespace {

struct Frame {
  int Index = 0;
  float T = 0, X = 0, Y = 0, Dist = 0;
  int State = 0, Standing = 0, FootX = 0, FootY = 0;
  std::string Png;
};

std::vector<Frame> RunGallery(const std::string& aDir) {
  const std::string command = std::string("\"") + VORLAN_BIN_DIR + "/gallery\" --world \"" + aDir + "\"";
  std::vector<Frame> frames;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return frames;
  char line[1024];
  while (std::fgets(line, sizeof line, p)) {
    Frame f;
    char png[512] = {};
    if (std::sscanf(line, "frame %d t=%f x=%f y=%f state=%d dist=%f standing=%d foot=%d,%d png=%511s", &f.Index, &f.T,
                    &f.X, &f.Y, &f.State, &f.Dist, &f.Standing, &f.FootX, &f.FootY, png) == 10) {
      f.Png = png;
      frames.push_back(f);
    }
  }
  EXPECT_EQ(pclose(p), 0) << command;
  return frames;
}

int Luminance(const TzTextureData& aPicture, int aX, int aY) {
  const uint8_t* p = aPicture.Data() + (static_cast<size_t>(aY) * aPicture.Width() + aX) * 4;
  return (p[0] * 3 + p[1] * 6 + p[2]) / 10;
}

}  // namespace

TEST(GalleryWorld, ScriptedCharacterPathAndShadow) {
  TempDir dir;
  const std::vector<Frame> frames = RunGallery(dir.Path().string());
  ASSERT_EQ(frames.size(), 5u);
  constexpr float kFloor = 4.2f - 0.25f, kLedge = 2.6f - 0.25f;
  constexpr int kGround = 1, kWood = 2;  // fmGround, fmWood
  // Walking along the street.
  EXPECT_NEAR(frames[0].Y, kFloor, 0.05f);
  EXPECT_GT(frames[0].X, -1.0f);
  EXPECT_EQ(frames[0].Standing, kGround);
  // Jumped through the ledge from below.
  EXPECT_LT(frames[1].Y, kFloor - 0.5f);
  // Ducking on the ledge (state 7), standing on wood.
  EXPECT_NEAR(frames[2].Y, kLedge, 0.05f);
  EXPECT_EQ(frames[2].State, 7);
  EXPECT_EQ(frames[2].Standing, kWood);
  EXPECT_GT(frames[2].X, 1.0f);
  EXPECT_LT(frames[2].X, 4.0f);
  // Walked off its end and fell back to the street, further right.
  EXPECT_GT(frames[3].X, frames[2].X);
  EXPECT_NEAR(frames[4].Y, kFloor, 0.05f);
  EXPECT_GT(frames[4].X, 4.0f);
  EXPECT_EQ(frames[4].Standing, kGround);

  // The blob shadow darkens the street right under the feet, not beside them.
  for (int i : {0, 4}) {
    TzMemoryStream file;
    ASSERT_TRUE(file.LoadFromFile(FromUtf8(frames[i].Png)));
    TzTextureData png;
    ASSERT_TRUE(png.Load(file, u".PNG"));
    ASSERT_EQ(png.Width(), 800);
    ASSERT_EQ(png.Height(), 600);
    const int x = frames[i].FootX, y = frames[i].FootY + 5;
    ASSERT_GT(x, 130);
    ASSERT_LT(y, 590);
    const int under = Luminance(png, x + 3, y), beside = Luminance(png, x - 120, y);
    EXPECT_LT(under + 8, beside) << "frame " << i + 1 << " under " << under << " beside " << beside;
  }
}
