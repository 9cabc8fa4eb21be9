// Emission through a picture mask: only opaque pixels, centred on the sprite, blue byte to size,
// and masks that offer no point at all.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Core/zLog.h"
#include "Core/zStreams.h"
#include "Core/zUtils.h"
#include "Scene/zPartMask.h"
#include "Scene/zParticles.h"
#include "Scene/zSprites.h"
#include "../Resources/PictureFixtures.h"

namespace {

// RGBA pixels; aOpaque(x, y) gives the alpha, aBlue the blue byte.
template <class F>
TzMemoryStream Png(int aW, int aH, F aPixel) {
  // aPixel is called for each pixel in row order, and its R, G, B and A bytes are packed into a
  // PNG with alpha, wrapped in a stream.
  std::vector<uint8_t> rgba;
  for (int y = 0; y < aH; ++y)
    for (int x = 0; x < aW; ++x) {
      const TzColor4b c = aPixel(x, y);
      rgba.insert(rgba.end(), {c.R, c.G, c.B, c.A});
    }
  return TzMemoryStream(restest::EncodePng(aW, aH, true, rgba));
}

// A pool with one key of scale 1.
std::unique_ptr<TzParticles> KeyedParticles(int32_t aCount) {
  // The pool holds up to aCount particles, and the single key gives each one a base scale of 1.
  auto ps = std::make_unique<TzParticles>(aCount);
  TzParticleState k;
  k.Scale = {1, 1};
  ps->AddState(k);
  return ps;
}

class PartMaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed seed makes the random choice among mask pixels repeat from run to run.
    RandSeed(5);
    SetLogSink([this](const TzString& aText) { fLog.push_back(aText); });
  }
  // Removing the sink keeps later logging away from this fixture's vector once it is gone.
  void TearDown() override { SetLogSink({}); }
  std::vector<TzString> fLog;
};

}  // namespace

TEST_F(PartMaskTest, EmitsOnlyOverOpaquePixelsCentredOnTheSprite) {
  // 8 x 4: only column 6 is opaque, rows 1 and 3, blue 255 and 0.
  TzMemoryStream png = Png(8, 4, [](int x, int y) {
    // Alpha 1 counts as not opaque here, while 2 does.
    const bool opaque = x == 6 && (y == 1 || y == 3);
    return TzColor4b{0, 0, static_cast<uint8_t>(y == 1 ? 255 : 0), static_cast<uint8_t>(opaque ? 2 : 1)};
  });
  TzParticlesAreaMask mask(u"Test:rain.png", &png);
  ASSERT_TRUE(mask.HasEmissionPoint());
  // A position is (pixel - half size) * scale: x = (6 - 4) * 0.5 = 1, and y = (1 - 2) * 2 = -2 or
  // (3 - 2) * 2 = 2.
  mask.mMaskScale = {0.5f, 2};
  const auto owner = KeyedParticles(100);
  TzParticles& ps = *owner;
  EmitParticlesByMask(ps, 100, mask, 90, 0, 3);
  ASSERT_EQ(ps.ActiveCount(), 100);
  int upper = 0;
  for (PzParticle p = ps.ActiveParticles(); p; p = p->Next) {
    EXPECT_FLOAT_EQ(p->Position.X, (6 - 4) * 0.5f);
    ASSERT_TRUE(p->Position.Y == (1 - 2) * 2.0f || p->Position.Y == (3 - 2) * 2.0f) << p->Position.Y;
    // ScaleMul is the square root of blue / 255.
    const bool top = p->Position.Y < 0;
    upper += top;
    // Blue 255 gives 1; blue 0 counts as 30.
    EXPECT_FLOAT_EQ(p->ScaleMul, top ? 1.0f : std::sqrt(30.0f / 255.0f));
    EXPECT_NEAR(p->Speed.X, 0, 1e-5f);
    EXPECT_NEAR(p->Speed.Y, 3, 1e-5f);
  }
  // Picking at random between two points puts about half of the 100 on the upper one; the range
  // from 20 to 80 allows for chance.
  EXPECT_GT(upper, 20);
  EXPECT_LT(upper, 80);
}

TEST_F(PartMaskTest, AOneColumnMaskEmitsAtItsCentre) {
  // A width of 1 and a height of 5 centre at (0.5, 2.5), so x is -0.5 and y runs from -2.5 to 1.5
  // at scale 1.
  TzMemoryStream png = Png(1, 5, [](int, int) { return TzColor4b{0, 0, 128, 255}; });
  TzParticlesAreaMask mask(u"Test:column.png", &png);
  const auto owner = KeyedParticles(20);
  TzParticles& ps = *owner;
  EmitParticlesByMask(ps, 50, mask, 0, 0, 1);  // stops when the pool is full
  EXPECT_EQ(ps.ActiveCount(), 20);
  for (PzParticle p = ps.ActiveParticles(); p; p = p->Next) {
    EXPECT_FLOAT_EQ(p->Position.X, -0.5f);
    EXPECT_GE(p->Position.Y, -2.5f);
    EXPECT_LE(p->Position.Y, 1.5f);
  }
}

TEST_F(PartMaskTest, MasksWithoutAnOpaquePixelEmitNothingAndSaySoOnce) {
  TzMemoryStream faint = Png(4, 4, [](int, int) { return TzColor4b{255, 255, 255, 1}; });
  // It begins like a PNG signature but breaks off, so decoding fails.
  TzMemoryStream broken(std::vector<uint8_t>{0x89, 'P', 'N', 'G', 1, 2, 3});
  struct Case {
    const char16_t* Name;
    TzStream* Stream;
  } cases[] = {{u"Test:faint.png", &faint}, {u"Test:missing.png", nullptr}, {u"Test:broken.png", &broken}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Name));
    fLog.clear();
    TzParticlesAreaMask mask(c.Name, c.Stream);
    EXPECT_FALSE(mask.HasEmissionPoint());
    const auto owner = KeyedParticles(10);
    TzParticles& ps = *owner;
    EmitParticlesByMask(ps, 10, mask, 0, 0, 1);  // returns: no endless pixel search
    EXPECT_EQ(ps.ActiveCount(), 0);
    int named = 0;
    // Exactly one log line may name the mask, so emitting adds no further line.
    for (const TzString& line : fLog) named += line.find(c.Name) != TzString::npos;
    EXPECT_EQ(named, 1);
    // A faint picture still loads and can be sampled. A missing or broken one leaves no picture,
    // so GetMaskPoint returns null.
    EXPECT_EQ(mask.GetMaskPoint(0, 0) == nullptr, c.Stream != &faint);
  }
}

TEST_F(PartMaskTest, MaskPointsAreRoundedAndClampedIntoThePicture) {
  TzMemoryStream png = Png(3, 2, [](int x, int y) { return TzColor4b{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0, 255}; });
  TzParticlesAreaMask mask(u"Test:grid.png", &png);
  struct Case {
    float X, Y;
    uint8_t R, G;
  } cases[] = {{0, 0, 0, 0}, {1.6f, 0.4f, 2, 0}, {-5, 9, 0, 1}, {99, -1, 2, 0}};
  // Coordinates round to the nearest pixel and clamp into the 3 x 2 picture: 1.6 gives 2, 0.4
  // gives 0, -5 and -1 give 0, 9 gives 1, and 99 gives 2. Red holds x and green holds y.
  for (const Case& c : cases) {
    const TzColor4b* p = mask.GetMaskPoint(c.X, c.Y);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->R, c.R) << c.X;
    EXPECT_EQ(p->G, c.G) << c.Y;
  }
}

TEST_F(PartMaskTest, LayerStretchesTheMaskOverAWorldSize) {
  TzMemoryStream png = Png(8, 4, [](int, int) { return TzColor4b{0, 0, 0, 255}; });
  TzParticlesAreaMask mask(u"Test:rain.png", &png);
  TzSpriteLayer layer;
  struct Case {
    float Width, Height, X, Y;
  } cases[] = {{16, 2, 2, 0.5f}, {-99999, 2, 0.5f, 0.5f}, {4, 8, 0.5f, 2}};
  // The scale is world size over picture size: 16 / 8 = 2, 2 / 4 = 0.5, 4 / 8 = 0.5 and 8 / 4 = 2.
  // With a width of -99999, x takes the height's 0.5.
  for (const Case& c : cases) {
    layer.UpdateParticlesMaskScale(mask, c.Width, c.Height);
    EXPECT_FLOAT_EQ(mask.mMaskScale.X, c.X) << c.Width;
    EXPECT_FLOAT_EQ(mask.mMaskScale.Y, c.Y) << c.Width;
  }
  // Without a picture there is nothing to stretch.
  TzParticlesAreaMask empty(u"Test:missing.png", nullptr);
  empty.mMaskScale = {3, 3};
  // With no picture, the scale is left as set.
  layer.UpdateParticlesMaskScale(empty, 10, 10);
  EXPECT_FLOAT_EQ(empty.mMaskScale.X, 3);
  EXPECT_FLOAT_EQ(empty.mMaskScale.Y, 3);
}
