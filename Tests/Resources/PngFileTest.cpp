/*
 * Writes small pixel buffers with WritePngFile and decodes them again through TzTextureData to
 * check row order, alpha handling and the refusal of bad input. Each case writes to one shared
 * temp file, reads it back through a memory stream and compares the decoded bit depth and RGBA
 * bytes. The second test checks that failed writes leave an earlier good file whole.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Common/TempDir.h"
#include "Core/zStreams.h"
#include "Resources/zPngFile.h"
#include "Resources/zTexData.h"

namespace {

// 2 x 2 RGBA, rows bottom-up as the card reads them back: bottom row first.
const std::vector<uint8_t> kBottomUp = {
    1, 2, 3, 4,      5, 6, 7, 8,       // bottom row
    9, 10, 11, 12,   13, 14, 15, 16,   // top row
};

void Read(const std::string& aFile, TzTextureData& aData) {
  std::ifstream in(aFile, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  TzMemoryStream m(bytes);
  EXPECT_TRUE(aData.Load(m, u".PNG")) << aFile;
}

struct PngCase {
  const char* Name;
  int32_t Channels;
  bool BottomUp;
  bool KeepAlpha;
  TzBitsPerPixel Bits;
  std::vector<uint8_t> Expected;  // RGBA as decoded, rows top to bottom
};

TEST(PngFile, WritesRowsTopDownAndKeepsAlphaOnlyWhenAsked) {
  const std::vector<uint8_t> rgbTopDown = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // First case: kBottomUp holds the bottom row 1..8 first, so the decoded first row is 9,10,11
  // then 13,14,15. Without KeepAlpha the source alpha (12, 16) is dropped and decodes as 255. The
  // 3-channel case also gets 255 and 24 bits even though alpha is asked for.
  const PngCase cases[] = {
      {"readback as RGB", 4, true, false, bpp24, {9, 10, 11, 255, 13, 14, 15, 255, 1, 2, 3, 255, 5, 6, 7, 255}},
      {"readback with alpha", 4, true, true, bpp32, {9, 10, 11, 12, 13, 14, 15, 16, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"top-down RGBA", 4, false, false, bpp24, {1, 2, 3, 255, 5, 6, 7, 255, 9, 10, 11, 255, 13, 14, 15, 255}},
      {"RGB cannot keep alpha", 3, false, true, bpp24, {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}},
  };
  TempDir dir;
  for (const PngCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = (dir.Path() / "shot.png").string();
    const std::vector<uint8_t>& pixels = c.Channels == 4 ? kBottomUp : rgbTopDown;
    // The braced pixels are data, width 2, height 2, channel count and bottom-up flag, the same
    // order the refusal cases below vary.
    ASSERT_TRUE(WritePngFile(FromUtf8(file), {pixels.data(), 2, 2, c.Channels, c.BottomUp}, c.KeepAlpha));
    TzTextureData data;
    Read(file, data);
    EXPECT_EQ(data.BitsPerPixel(), c.Bits);
    EXPECT_EQ(std::vector<uint8_t>(data.Data(), data.Data() + data.DataSize()), c.Expected);
  }
}

TEST(PngFile, RefusesBadPicturesAndUnwritablePlacesLeavingTheOldFile) {
  TempDir dir;
  const TzString file = dir.File("old.png");
  ASSERT_TRUE(WritePngFile(file, {kBottomUp.data(), 2, 2, 4, false}));
  const struct {
    const char* Name;
    TzPngPixels Pixels;
  } bad[] = {
      {"no data", {nullptr, 2, 2, 4, false}},
      {"zero width", {kBottomUp.data(), 0, 2, 4, false}},
      {"negative height", {kBottomUp.data(), 2, -1, 4, false}},
      {"two channels", {kBottomUp.data(), 2, 2, 2, false}},
  };
  for (const auto& b : bad) EXPECT_FALSE(WritePngFile(file, b.Pixels)) << b.Name;
  // The missing parent folder makes the path unwritable, so this write must fail too.
  EXPECT_FALSE(WritePngFile(dir.File("missing/folder.png"), {kBottomUp.data(), 2, 2, 4, false}));
  // The good file is still whole.
  TzTextureData data;
  Read(ToUtf8(file), data);
  EXPECT_EQ(data.Width(), 2);
}

}  // namespace
