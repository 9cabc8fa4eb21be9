/*
 * Tests the picture decoder that turns BMP, PNG and JPEG bytes into RGBA rows stored top-down,
 * with the format picked by an exact upper-case extension. It also tests how the decoder reshapes
 * pictures in place for mip levels and padded canvases. BitsPerPixel reports the source depth, but
 * the data always has four bytes per pixel, with alpha 255 for sources that have none. An
 * unsupported format returns false and leaves no data. Damaged or oversized input throws EzError
 * and also leaves the object empty, even after an earlier good load. A side of 16385 is rejected.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <numeric>

#include "PictureFixtures.h"
#include "Platform/zpSystem.h"
#include "ResTestUtil.h"
#include "Resources/zTexData.h"

using namespace restest;

namespace {

// 3 x 2 RGBA picture with distinct values, including alpha.
const std::vector<uint8_t> kPixels3x2 = {
    10, 20, 30, 40,  50, 60, 70, 80,  90, 100, 110, 120,
    130, 140, 150, 160, 170, 180, 190, 200, 210, 220, 230, 0,
};

std::vector<uint8_t> WithOpaqueAlpha(std::vector<uint8_t> aPixels) {
  // Every fourth byte from index 3, the alpha slot, becomes 255, as a decoder gives for a source
  // without alpha.
  for (size_t i = 3; i < aPixels.size(); i += 4) aPixels[i] = 255;
  return aPixels;
}

std::vector<uint8_t> Rgb(const std::vector<uint8_t>& aRgba) {
  std::vector<uint8_t> out;
  // Keeps the first three bytes of each four-byte pixel, giving the RGB input for an alpha-less
  // PNG.
  for (size_t i = 0; i < aRgba.size(); i += 4) out.insert(out.end(), aRgba.begin() + i, aRgba.begin() + i + 3);
  return out;
}

std::vector<uint8_t> Pixels(const TzTextureData& aData) {
  return std::vector<uint8_t>(aData.Data(), aData.Data() + aData.DataSize());
}

bool LoadBytes(TzTextureData& aData, const std::vector<uint8_t>& aBytes, const TzString& aExt) {
  TzMemoryStream m(aBytes);
  return aData.Load(m, aExt);
}

void ExpectEmpty(const TzTextureData& aData) {
  EXPECT_EQ(aData.Width(), 0);
  EXPECT_EQ(aData.Height(), 0);
  EXPECT_EQ(aData.DataSize(), 0u);
  EXPECT_EQ(aData.Data(), nullptr);
}

// aPixels must hold no more than aWidth * aHeight * 4 bytes. The object is returned so a reshaping
// call can follow.
TzTextureData& Filled(TzTextureData& aData, int32_t aWidth, int32_t aHeight, const std::vector<uint8_t>& aPixels) {
  aData.SetSize(aWidth, aHeight, bpp32);
  std::copy(aPixels.begin(), aPixels.end(), aData.Data());
  return aData;
}

}  // namespace

TEST(TexData, BitmapsOf24And32BitsDecodeToRgbaRowsTopDown) {
  const struct {
    const char* what;
    int bits;
    bool topDown;
    uint32_t compression;
    TzBitsPerPixel bpp;
    std::vector<uint8_t> expected;
  } cases[] = {
      {"24-bit bottom-up", 24, false, 0, bpp24, WithOpaqueAlpha(kPixels3x2)},
      {"24-bit top-down", 24, true, 0, bpp24, WithOpaqueAlpha(kPixels3x2)},
      {"32-bit", 32, false, 0, bpp32, kPixels3x2},
      {"32-bit bit fields", 32, true, 3, bpp32, kPixels3x2},
  };
  for (const auto& c : cases) {
    TzTextureData d;
    // Every case gives 3 * 2 * 4 = 24 bytes in the same order, whether the rows were stored
    // bottom-up or top-down. Compression 3 is the BMP bit-field form.
    ASSERT_TRUE(LoadBytes(d, EncodeBmp(3, 2, c.bits, kPixels3x2, c.topDown, c.compression), u".BMP")) << c.what;
    EXPECT_EQ(d.Width(), 3) << c.what;
    EXPECT_EQ(d.Height(), 2) << c.what;
    EXPECT_EQ(d.DataSize(), 24u) << c.what;
    EXPECT_EQ(d.BitsPerPixel(), c.bpp) << c.what;
    EXPECT_EQ(Pixels(d), c.expected) << c.what;
  }
}

TEST(TexData, OtherBitmapsStayEmptyAndDamagedOnesRaise) {
  TzTextureData d;
  std::vector<uint8_t> eightBit = EncodeBmp(3, 2, 24, kPixels3x2);
  // Byte 28 of a BMP holds the bits per pixel. An 8-bit picture is refused with false, not an
  // exception.
  eightBit[28] = 8;
  EXPECT_FALSE(LoadBytes(d, eightBit, u".BMP"));
  ExpectEmpty(d);
  std::vector<uint8_t> rle = EncodeBmp(3, 2, 24, kPixels3x2);
  // Byte 30 starts the compression field, and 1 marks run-length coding, which is refused in the
  // same way.
  rle[30] = 1;
  EXPECT_FALSE(LoadBytes(d, rle, u".BMP"));
  ExpectEmpty(d);

  const std::vector<uint8_t> good = EncodeBmp(3, 2, 24, kPixels3x2);
  // Writes aValue little-endian at aAt. Offsets 10, 18 and 22 are the BMP data offset, width and
  // height.
  auto patched = [&](size_t aAt, uint32_t aValue) {
    std::vector<uint8_t> b = good;
    for (int i = 0; i < 4; ++i) b[aAt + i] = static_cast<uint8_t>(aValue >> (8 * i));
    return b;
  };
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } damaged[] = {
      {"truncated pixel rows", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"not a bitmap", std::vector<uint8_t>(60, 'x')},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
      {"data offset past the end", patched(10, 0xFFFFFFF0)},
      {"zero width", patched(18, 0)},
      {"negative width", patched(18, static_cast<uint32_t>(-3))},
      {"width above the limit", patched(18, 16385)},
      {"height of INT_MIN", patched(22, 0x80000000u)},
      {"height above the limit with data claimed", patched(22, 100000)},
  };
  for (const auto& c : damaged) {
    TzTextureData e;
    // Loading a good picture first shows that a throwing load also clears the earlier data.
    ASSERT_TRUE(LoadBytes(e, good, u".BMP"));
    EXPECT_THROW(LoadBytes(e, c.bytes, u".BMP"), EzError) << c.what;
    ExpectEmpty(e);
  }
}

TEST(TexData, PngWithAndWithoutAlpha) {
  TzTextureData d;
  ASSERT_TRUE(LoadBytes(d, EncodePng(3, 2, true, kPixels3x2), u".PNG"));
  EXPECT_EQ(d.BitsPerPixel(), bpp32);
  EXPECT_EQ(d.Width(), 3);
  EXPECT_EQ(d.Height(), 2);
  EXPECT_EQ(Pixels(d), kPixels3x2);

  ASSERT_TRUE(LoadBytes(d, EncodePng(3, 2, false, Rgb(kPixels3x2)), u".PNG"));
  EXPECT_EQ(d.BitsPerPixel(), bpp24);
  EXPECT_EQ(Pixels(d), WithOpaqueAlpha(kPixels3x2));
}

TEST(TexData, DamagedOrOversizedPngRaisesAndLeavesNoData) {
  const std::vector<uint8_t> good = EncodePng(3, 2, true, kPixels3x2);
  // IHDR width/height live at bytes 16..23, big-endian, followed by the chunk CRC.
  auto withSize = [&](uint32_t aWidth, uint32_t aHeight) {
    std::vector<uint8_t> b = good;
    for (int i = 0; i < 4; ++i) {
      b[16 + i] = static_cast<uint8_t>(aWidth >> (24 - 8 * i));
      b[20 + i] = static_cast<uint8_t>(aHeight >> (24 - 8 * i));
    }
    // The checksum covers the chunk type at bytes 12 to 15 and the 13 header bytes, 17 in all, and
    // is stored at 29 to 32. A resized picture therefore keeps a valid header and can fail only on
    // its size.
    const uLong crc = crc32(crc32(0, nullptr, 0), b.data() + 12, 17);
    for (int i = 0; i < 4; ++i) b[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    return b;
  };
  std::vector<uint8_t> badCrc = good;
  // Byte 30 lies inside the header checksum, so only that check can fail.
  badCrc[30] ^= 0xFF;
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)},
      {"bad header checksum", badCrc},
      {"garbage", std::vector<uint8_t>(100, 0x42)},
      {"empty", {}},
      {"side above the limit", withSize(16385, 2)},
      {"pixel rows the data cannot hold", withSize(16000, 16000)},
      {"fewer rows in the data than claimed", withSize(3, 200)},
  };
  // 16000 x 16000 stays under the side limit, so it fails on the pixel data; 3 x 200 claims rows
  // the data lacks.
  for (const auto& c : cases) {
    TzTextureData d;
    ASSERT_TRUE(LoadBytes(d, good, u".PNG"));
    EXPECT_THROW(LoadBytes(d, c.bytes, u".PNG"), EzError) << c.what;
    ExpectEmpty(d);
  }
}

TEST(TexData, JpegDecodesOpaqueRgb) {
  // Flat colour blocks survive JPEG almost unchanged away from their common edge, where the
  // halved colour resolution blends them.
  std::vector<uint8_t> rgb;
  // The left 8 columns are (200, 40, 30) and the right 8 are (20, 120, 220).
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool left = x < 8;
      rgb.push_back(left ? 200 : 20);
      rgb.push_back(left ? 40 : 120);
      rgb.push_back(left ? 30 : 220);
    }
  for (bool progressive : {false, true}) {
    TzTextureData d;
    ASSERT_TRUE(LoadBytes(d, EncodeJpeg(16, 8, rgb, 100, progressive), u".JPG"));
    EXPECT_EQ(d.Width(), 16);
    EXPECT_EQ(d.Height(), 8);
    EXPECT_EQ(d.BitsPerPixel(), bpp24);
    for (size_t i = 0; i < 16 * 8; ++i) {
      const size_t x = i % 16;
      // Columns 6 to 9 straddle the edge at column 8 and are skipped. Elsewhere each channel must
      // lie within 6 of the source, and alpha is always 255.
      if (x < 6 || x > 9) {
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(d.Data()[i * 4 + k], rgb[i * 3 + k], 6) << "pixel " << i;
      }
      EXPECT_EQ(d.Data()[i * 4 + 3], 255);
    }
  }
}

TEST(TexData, GrayJpegBecomesGreyRgb) {
  std::vector<uint8_t> gray(16 * 16);
  // The first 128 values, the top 8 rows, are 40; the rest are 210.
  for (size_t i = 0; i < gray.size(); ++i) gray[i] = static_cast<uint8_t>(i < 128 ? 40 : 210);
  TzTextureData d;
  ASSERT_TRUE(LoadBytes(d, EncodeJpeg(16, 16, gray, 100, false, JCS_GRAYSCALE), u".JPG"));
  EXPECT_EQ(d.BitsPerPixel(), bpp24);
  // The samples lie in rows 0, 3, 12 and 15, away from the change between rows 7 and 8. Each must
  // come back with equal red, green and blue, within 3 of the source.
  for (size_t i : {size_t(0), size_t(16 * 3 + 5), size_t(16 * 12 + 9), size_t(255)}) {
    EXPECT_NEAR(d.Data()[i * 4], gray[i], 3) << i;
    EXPECT_EQ(d.Data()[i * 4], d.Data()[i * 4 + 1]) << i;
    EXPECT_EQ(d.Data()[i * 4], d.Data()[i * 4 + 2]) << i;
    EXPECT_EQ(d.Data()[i * 4 + 3], 255) << i;
  }
}

TEST(TexData, DamagedJpegRaisesWithoutEscapingThroughCppFrames) {
  std::vector<uint8_t> rgb(64 * 64 * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 7);
  const std::vector<uint8_t> good = EncodeJpeg(64, 64, rgb, 90);
  // The frame header (SOF0) holds height and width big-endian after its length and precision.
  auto withSize = [&](uint16_t aWidth, uint16_t aHeight) {
    std::vector<uint8_t> b = good;
    // After the marker, bytes +2 and +3 hold the length and +4 the precision. The bound i + 8 <
    // size keeps all four writes inside the buffer, and without a match the bytes stay unchanged.
    for (size_t i = 0; i + 8 < b.size(); ++i)
      if (b[i] == 0xFF && b[i + 1] == 0xC0) {
        b[i + 5] = static_cast<uint8_t>(aHeight >> 8);
        b[i + 6] = static_cast<uint8_t>(aHeight);
        b[i + 7] = static_cast<uint8_t>(aWidth >> 8);
        b[i + 8] = static_cast<uint8_t>(aWidth);
        break;
      }
    return b;
  };
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"truncated after the header", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)},
      {"garbage", std::vector<uint8_t>(300, 0x17)},
      {"empty", {}},
      {"only the start marker", {0xFF, 0xD8}},
      {"size the data cannot hold", withSize(16000, 16000)},
      {"side above the limit", withSize(20000, 8)},
  };
  for (const auto& c : cases) {
    TzTextureData d;
    ASSERT_TRUE(LoadBytes(d, good, u".JPG"));
    EXPECT_THROW(LoadBytes(d, c.bytes, u".JPG"), EzError) << c.what;
    ExpectEmpty(d);
  }
  // The decoder is still usable afterwards.
  TzTextureData d;
  EXPECT_TRUE(LoadBytes(d, good, u".JPG"));
  EXPECT_EQ(d.Width(), 64);
}

TEST(TexData, UnknownExtensionShowsTheMessageAndLeavesNoData) {
  std::vector<TzString> shown;
  // The handler stands in for the message box, so each text can be checked. The caption must be
  // empty.
  zpSetMessageBoxHandler([&](const TzString& aText, const TzString& aCaption) {
    shown.push_back(aText);
    EXPECT_TRUE(aCaption.empty());
  });
  TzTextureData d;
  ASSERT_TRUE(LoadBytes(d, EncodeBmp(3, 2, 24, kPixels3x2), u".BMP"));
  EXPECT_FALSE(LoadBytes(d, EncodeBmp(3, 2, 24, kPixels3x2), u".GIF"));
  EXPECT_FALSE(LoadBytes(d, EncodeBmp(3, 2, 24, kPixels3x2), u".bmp"));  // callers pass upper case
  // Resetting comes before the ASSERT below, which would return early and leave the handler bound
  // to the local vector.
  zpSetMessageBoxHandler({});
  ASSERT_EQ(shown.size(), 2u);
  // The box breaks the line at the CR the message carries.
  EXPECT_EQ(shown[0], u"Unknown file format!\n.GIF");
  EXPECT_EQ(shown[1], u"Unknown file format!\n.bmp");
  // The failed loads also drop the BMP loaded first.
  ExpectEmpty(d);
}

TEST(TexData, ClearedScratchDecoderAllocatesAgain) {
  TzTextureData d;
  ASSERT_TRUE(LoadBytes(d, EncodePng(3, 2, true, kPixels3x2), u".PNG"));
  // Clear frees the pixel buffer, while width and height keep their values.
  d.Clear();
  EXPECT_EQ(d.Data(), nullptr);
  EXPECT_EQ(d.Width(), 3);  // the size fields stay
  // A smaller picture after Clear must get a new buffer, not the freed one.
  const std::vector<uint8_t> one = {1, 2, 3, 4};
  ASSERT_TRUE(LoadBytes(d, EncodePng(1, 1, true, one), u".PNG"));
  ASSERT_NE(d.Data(), nullptr);
  EXPECT_EQ(Pixels(d), one);
  d.Clear();
  // SetSize after Clear allocates again. Widths of 16385 and -1 throw.
  d.SetSize(1, 1, bpp24);
  EXPECT_NE(d.Data(), nullptr);
  EXPECT_THROW(d.SetSize(16385, 1, bpp24), EzError);
  EXPECT_THROW(d.SetSize(-1, 1, bpp24), EzError);
}

TEST(TexData, LoadGraphicCopiesADecodedPicture) {
  TzTextureData d;
  TzGraphic g{3, 2, true, kPixels3x2};
  ASSERT_TRUE(d.LoadGraphic(g));
  EXPECT_EQ(d.BitsPerPixel(), bpp32);
  EXPECT_EQ(Pixels(d), kPixels3x2);
  // One byte short of 3 * 2 * 4, the pixels no longer fit the size, so LoadGraphic refuses and
  // clears the data.
  g.Pixels.pop_back();
  EXPECT_FALSE(d.LoadGraphic(g));
  ExpectEmpty(d);
}

TEST(TexData, MipHalvingAveragesTwoByTwoBlocksTruncating) {
  TzTextureData d;
  // 1 x 1 stays with the same pixel.
  Filled(d, 1, 1, {9, 8, 7, 6}).ResizeToMipLevel();
  EXPECT_EQ(d.Width(), 1);
  EXPECT_EQ(d.Height(), 1);
  EXPECT_EQ(Pixels(d), (std::vector<uint8_t>{9, 8, 7, 6}));
  // 3 x 1: the average of the first two pixels (the single row repeats), third dropped.
  Filled(d, 3, 1, {10, 0, 255, 1, 13, 3, 254, 2, 200, 200, 200, 200}).ResizeToMipLevel();
  EXPECT_EQ(d.Width(), 1);
  EXPECT_EQ(d.Height(), 1);
  EXPECT_EQ(Pixels(d), (std::vector<uint8_t>{11, 1, 254, 1}));
  // 1 x 4 halves to 1 x 2, the single column repeating.
  Filled(d, 1, 4, {0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 9, 9, 9, 9}).ResizeToMipLevel();
  EXPECT_EQ(d.Width(), 1);
  EXPECT_EQ(d.Height(), 2);
  EXPECT_EQ(Pixels(d), (std::vector<uint8_t>{2, 2, 2, 2, 8, 8, 8, 8}));
  // 3 x 3: one pixel from the top-left block; the odd column and row are dropped.
  std::vector<uint8_t> p(36, 0);
  const uint8_t block[4] = {1, 2, 2, 2};  // sum 7 -> 1 (truncating)
  // A row is 12 bytes, so bytes 0, 4, 12 and 16 are the red of pixels (0,0), (1,0), (0,1) and
  // (1,1). Bytes 8 and 32 are the red of (2,0) and (2,2), which are dropped, so their 255 must not
  // show.
  p[0] = block[0];
  p[4] = block[1];
  p[12] = block[2];
  p[16] = block[3];
  p[8] = p[32] = 255;
  Filled(d, 3, 3, p).ResizeToMipLevel();
  EXPECT_EQ(d.Width(), 1);
  EXPECT_EQ(d.Height(), 1);
  EXPECT_EQ(d.Data()[0], 1);
  EXPECT_EQ(d.DataSize(), 4u);
}

TEST(TexData, Pow2AndAlignedCanvasesKeepTheImageTopLeftAndZeroTheMargins) {
  TzTextureData d;
  std::vector<uint8_t> img(300 * 200 * 4);
  // Values run from 1 to 250 and are never 0, so no image byte can pass for a zeroed margin.
  for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<uint8_t>(1 + i % 250);
  // 300 and 200 go up to the next powers of two, 512 and 256.
  Filled(d, 300, 200, img).MakePow2Size();
  ASSERT_EQ(d.Width(), 512);
  ASSERT_EQ(d.Height(), 256);
  EXPECT_EQ(d.DataSize(), 512u * 256 * 4);
  uint64_t marginSum = 0;
  bool imageKept = true;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 512; ++x)
      for (int k = 0; k < 4; ++k) {
        const uint8_t v = d.Data()[(static_cast<size_t>(y) * 512 + x) * 4 + k];
        if (x < 300 && y < 200)
          imageKept = imageKept && v == img[(static_cast<size_t>(y) * 300 + x) * 4 + k];
        else
          marginSum += v;
      }
  EXPECT_TRUE(imageKept);
  EXPECT_EQ(marginSum, 0u);

  std::vector<uint8_t> square(256 * 256 * 4, 7);
  Filled(d, 256, 256, square);
  const uint8_t* before = d.Data();
  d.MakePow2Size();
  EXPECT_EQ(d.Width(), 256);
  EXPECT_EQ(d.Height(), 256);
  // A picture that is already square with power-of-two sides keeps its buffer, not just its
  // contents.
  EXPECT_EQ(d.Data(), before);
  EXPECT_EQ(Pixels(d), square);

  std::vector<uint8_t> small(10 * 7 * 4, 9);
  // 10 x 7 rounds up to multiples of 4, giving 12 x 8. Pixel (9,6) is the last image pixel, and
  // (10,6) and (11,7) are margin.
  Filled(d, 10, 7, small).MakeAlignedSize(4);
  EXPECT_EQ(d.Width(), 12);
  EXPECT_EQ(d.Height(), 8);
  EXPECT_EQ(d.Data()[(7 * 12 + 11) * 4], 0);
  EXPECT_EQ(d.Data()[(6 * 12 + 9) * 4], 9);
  EXPECT_EQ(d.Data()[(6 * 12 + 10) * 4], 0);
  // Sizes that are already multiples of 4 stay as they are.
  Filled(d, 12, 8, std::vector<uint8_t>(12 * 8 * 4, 1)).MakeAlignedSize(4);
  EXPECT_EQ(d.Width(), 12);
  EXPECT_EQ(d.Height(), 8);
}
