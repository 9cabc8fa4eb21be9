// Per-pixel lighting of sprites from their normal maps, spot cones and soft drop shadows.
#include <cmath>

#include "ShaderFixture.h"

namespace fxtest {
namespace {

constexpr float kDeg = 3.14159265f / 180.0f;

// A normal (x right, y up, z out of the picture) as a normal-map texel.
std::array<uint8_t, 4> NormalTexel(float aX, float aY, float aZ) {
  const float l = std::sqrt(aX * aX + aY * aY + aZ * aZ);
  auto enc = [&](float v) { return static_cast<uint8_t>(std::lround((v / l * 0.5f + 0.5f) * 255.0f)); };
  return {enc(aX), enc(aY), enc(aZ), 255};
}

class LightingTest : public ShaderTest {
 protected:
  void Start(bool aPostEffects = false, bool aCompression = false) {
    RenderOptions o;
    o.PostEffects = aPostEffects;
    o.Compression = aCompression;
    MakeRender(o);
    fRender->LoadShadersAndEffects();
    ASSERT_TRUE(fBoxes.empty()) << fBoxes.front();
    fWhite = SolidTexture("white#0LC", 255, 255, 255);
    auto& g = fRender->mLightningSettings.Global;
    g.MinimumLevel = 0.1f;
    g.Highlight = 1;
    g.LightDirection = {0, 0, 0};
    g.LightColor = {1, 1, 1};
    for (auto& l : fRender->mLightningSettings.LightSources) l = TzLightSource();
    fRender->mShadingSettings = TzRenderShadingSettings();
    fRender->mShadingSettings.GlobalObjectHightlight = 1;
  }
  TzLightSource& Light(int aIndex, float aX, float aY, float aFalloff) {
    TzLightSource& l = fRender->mLightningSettings.LightSources[aIndex];
    l.LightPosition = {aX, aY, 0};
    l.LightColor = {1, 1, 1, 1};
    l.FalloffDistance = aFalloff;
    l.Highlight = 0;
    return l;
  }
  // Draws the lit sprite over the whole window (or a box) and returns the pixel.
  void DrawLit(TzTexture* aNormals, TzFlipping aFlipping = 0, float aAngle = 0, TzTexture* aColor = nullptr) {
    ClearScreen();
    if (fRender->Effects()) Effects().BeginCapture();
    fRender->Setup(aColor ? aColor : fWhite, aNormals, bmNone, stEntityLight);
    DrawQuad(0, 0, 320, 240, {1, 1, 1, 1}, aFlipping, aAngle);
    if (fRender->Effects()) Effects().EndCapture();
  }
  TzTexture* Normals(const std::string& aName, float aX, float aY, float aZ) {
    return PatternTexture(aName + "#NLC", 8, [&](int, int) { return NormalTexel(aX, aY, aZ); });
  }
  TzTexture* fWhite = nullptr;
};

TEST_F(LightingTest, PointLightIsBrighterNearThanFarAndEndsAtItsReach) {
  for (bool postEffects : {false, true}) {
    SCOPED_TRACE(postEffects ? "captured" : "straight");
    Start(postEffects);
    if (postEffects) {
      auto& s = Effects().mSettings;
      s.Noise = s.Bloom = s.Accumulation = s.GeneralBlur = s.ChromaticAberration = 0;
    }
    TzTexture* flat = Normals("flat", 0, 0, 1);
    Light(0, 80, 120, 200);
    DrawLit(flat);
    const int near = Brightness(ReadPixel(90, 120)), middle = Brightness(ReadPixel(160, 120)),
              far = Brightness(ReadPixel(260, 120));
    EXPECT_GT(near, middle + 60);
    EXPECT_GT(middle, far + 60);
    // Beyond the fall-off distance only the minimum level is left: 0.1 of white.
    EXPECT_TRUE(Near(ReadPixel(300, 120), {26, 26, 26}, 2));
    EXPECT_TRUE(Near(ReadPixel(80, 5), ReadPixel(80, 235), 2)) << "the light stands at the window's y 120";
    // A light after the first dark record is not used.
    Light(2, 300, 120, 200);
    DrawLit(flat);
    EXPECT_TRUE(Near(ReadPixel(300, 120), {26, 26, 26}, 2));
    flat->Release();
  }
}

struct NormalCase {
  const char* What;
  float NX, NZ;
  TzFlipping Flipping;
  float Angle;
  int Expect;  // 1 facing the light, 0 as flat, -1 turned away
};

TEST_F(LightingTest, BrightnessFollowsTheNormalMapItsFlipAndRotation) {
  for (bool compression : {false, true}) {
    SCOPED_TRACE(compression ? "compression allowed" : "no compression");
    Start(false, compression);
    // The light is right of the measured pixel, as far away as it stands above the picture.
    Light(0, 160, 120, 200);
    TzTexture* flat = Normals("flat", 0, 0, 1);
    DrawLit(flat);
    const int asFlat = Brightness(ReadPixel(100, 120));
    const NormalCase cases[] = {
        {"towards", 1, 1, 0, 0, 1},
        {"away", -1, 1, 0, 0, -1},
        {"away, flipped", -1, 1, SetOf(fHorizontal), 0, 1},
        {"towards, flipped", 1, 1, SetOf(fHorizontal), 0, -1},
        {"towards, flipped upside down", 1, 1, SetOf(fVertical), 0, 1},
        {"towards, turned half round", 1, 1, 0, 180, -1},
        {"away, turned half round", -1, 1, 0, 180, 1},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.What);
      TzTexture* n = Normals(c.What, c.NX, 0, c.NZ);
      DrawLit(n, c.Flipping, c.Angle);
      const Pixel got = ReadPixel(100, 120);
      if (c.Expect > 0) {
        EXPECT_GT(Brightness(got), asFlat + 60);
      }
      if (c.Expect < 0) {
        EXPECT_LT(Brightness(got), asFlat - 60);
        EXPECT_TRUE(Near(got, {26, 26, 26}, 3)) << "facing away leaves the minimum level";
      }
      n->Release();
    }
    flat->Release();
  }
}

struct SpotCase {
  const char* What;
  TzPoint3f Direction;  // x right, y down
  int X, Y;
  int Expect;  // 1 lit fully, 0 partly, -1 dark
};

TEST_F(LightingTest, SpotLightLightsInsideItsConeOnly) {
  Start();
  TzTexture* flat = Normals("flat", 0, 0, 1);
  const Pixel dark{26, 26, 26};
  const SpotCase cases[] = {
      {"down, straight below", {0, 1, 0}, 160, 200, 1},
      {"down, 20 degrees off", {0, 1, 0}, 160 + 62, 190, 1},
      {"down, 34 degrees off", {0, 1, 0}, 40, 200, -1},
      {"down, 27 degrees off", {0, 1, 0}, 160 - 92, 200, 0},
      {"down, beside the light", {0, 1, 0}, 300, 20, -1},
      {"right, beside the light", {1, 0, 0}, 300, 20, 1},
      {"right, straight below", {1, 0, 0}, 160, 200, -1},
      {"up, straight below", {0, -1, 0}, 160, 200, -1},
      {"down-left at 135 degrees", {std::cos(135 * kDeg), std::sin(135 * kDeg), 0}, 40, 140, 1},
      {"down-left at 135 degrees, right side", {std::cos(135 * kDeg), std::sin(135 * kDeg), 0}, 280, 140, -1},
  };
  // Full light at the cone's axis, 200 pixels out.
  Light(0, 160, 20, 400);
  fRender->mLightningSettings.LightSources[0].UseSpot = false;
  DrawLit(flat);
  const Pixel open = ReadPixel(160, 200);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TzLightSource& l = Light(0, 160, 20, 400);
    l.UseSpot = true;
    l.SpotDirection = c.Direction;
    l.fSpotInnerAngle = 25;
    l.fSpotOuterAngle = 30;
    l.fSpotInnerAngleCos = std::cos(25 * kDeg);
    l.fSpotOuterAngleCos = std::cos(30 * kDeg);
    DrawLit(flat);
    const Pixel got = ReadPixel(c.X, c.Y);
    if (c.Expect < 0) {
      EXPECT_TRUE(Near(got, dark, 2));
    }
    if (c.Expect > 0) {
      EXPECT_GT(Brightness(got), Brightness(dark) + 90);
    }
    if (c.Y == 200 && c.X == 160 && c.Expect > 0) {
      EXPECT_TRUE(Near(got, open, 2));
    }
    if (c.Expect == 0) {
      EXPECT_GT(Brightness(got), Brightness(dark) + 15);
      // The same spot without its cone lights that pixel more.
      l.UseSpot = false;
      DrawLit(flat);
      EXPECT_GT(Brightness(ReadPixel(c.X, c.Y)), Brightness(got) + 15);
    }
  }
  flat->Release();
}

struct GlobalCase {
  const char* What;
  TzPoint3f Direction;  // as the layer hands it to the renderer (z negated)
  float NX;
  int Expect;
};

TEST_F(LightingTest, GlobalLightComesFromWhereItsDirectionPoints) {
  Start();
  fRender->mLightningSettings.Global.MinimumLevel = 0;
  const GlobalCase cases[] = {
      // Travelling right and into the picture: the light comes from the left and the front.
      {"from the left, normal left", {1, 0, -1}, -1, 1},
      {"from the left, normal right", {1, 0, -1}, 1, -1},
      {"from the right, normal right", {-1, 0, -1}, 1, 1},
      {"from above, normal up", {0, 1, -1}, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    fRender->mLightningSettings.Global.LightDirection = c.Direction;
    TzTexture* n = c.NX == 0 ? PatternTexture("up#NLC", 8, [](int, int) { return NormalTexel(0, 1, 1); })
                             : Normals(c.What, c.NX, 0, 1);
    DrawLit(n);
    const int got = Brightness(ReadPixel(160, 120));
    if (c.Expect > 0) {
      EXPECT_GT(got, 3 * 240);
    }
    if (c.Expect < 0) {
      EXPECT_LT(got, 6);
    }
    n->Release();
  }
  // The highlight scales the global light; without a direction it gives nothing.
  TzTexture* flat = Normals("flat", 0, 0, 1);
  fRender->mLightningSettings.Global.LightDirection = {0, 0, -1};
  fRender->mLightningSettings.Global.Highlight = 0.5f;
  DrawLit(flat);
  EXPECT_TRUE(Near(ReadPixel(160, 120), {128, 128, 128}, 2));
  fRender->mLightningSettings.Global.LightDirection = {0, 0, 0};
  DrawLit(flat);
  EXPECT_TRUE(Near(ReadPixel(160, 120), {0, 0, 0}, 1));
  flat->Release();
}

TEST_F(LightingTest, SaturationReductionAndObjectHighlight) {
  Start();
  fRender->mLightningSettings.Global.MinimumLevel = 0.5f;
  TzTexture* flat = Normals("flat", 0, 0, 1);
  TzTexture* red = SolidTexture("red#0LC", 255, 0, 0);
  struct Case {
    float Reduce, Highlight;
    Pixel Want;
  } cases[] = {
      {0, 1, {128, 0, 0}},
      {1, 1, {38, 38, 38}},
      {0.5f, 1, {83, 19, 19}},
      {0, 2, {255, 0, 0}},
      {1, 0, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    fRender->mShadingSettings.ReduceSaturation = c.Reduce;
    fRender->mShadingSettings.GlobalObjectHightlight = c.Highlight;
    DrawLit(flat, 0, 0, red);
    EXPECT_TRUE(Near(ReadPixel(160, 120), c.Want, 2)) << "reduce " << c.Reduce << " highlight " << c.Highlight;
  }
  red->Release();
  flat->Release();
}

TEST_F(LightingTest, ShadowEdgesAreSoft) {
  Start();
  // Alpha 1 in the left half of a 32-texel picture, 0 in the right; drawn 10 pixels a texel.
  TzTexture* half = PatternTexture("half#8LC", 32, [](int x, int) {
    return std::array<uint8_t, 4>{255, 255, 255, static_cast<uint8_t>(x < 16 ? 255 : 0)};
  });
  ClearScreen(1, 1, 1);
  fRender->Setup(half, nullptr, bmSub, stShadow);
  fRender->mStencilSettings = TzRenderStencilTestSettings();
  DrawQuad(0, 0, 320, 240, {1, 1, 1, 1});
  auto left = [&](int x) { return ReadPixel(x, 120).R; };
  EXPECT_LE(left(10), 3);          // deep inside: all subtracted
  EXPECT_GE(left(310), 252);       // far outside: nothing
  // Around the edge at 160 the shadow fades over several texels instead of a step.
  int previous = -1;
  for (int x : {130, 145, 160, 175, 190}) {
    EXPECT_GT(left(x), 12) << x;
    EXPECT_LT(left(x), 243) << x;
    EXPECT_GT(left(x), previous) << x;
    previous = left(x);
  }
  half->Release();
}

}  // namespace
}  // namespace fxtest
