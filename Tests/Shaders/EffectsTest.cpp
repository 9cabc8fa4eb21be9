// The post-effect chain on the driver: capture, composition with the fade colours,
// displacement, the timed refresh of the previous frame and the blur, bloom inputs.
#include <limits>

#include "ShaderFixture.h"

namespace fxtest {
namespace {

// 8-bit value of a 0..1 colour component.
int Byte(float aValue) { return static_cast<int>(std::lround(std::clamp(aValue, 0.0f, 1.0f) * 255.0f)); }

class EffectsTest : public ShaderTest {
 protected:
  void Start(bool aPostEffects = true, TzEffectsQuality aQuality = eqHigh) {
    RenderOptions o;
    o.PostEffects = aPostEffects;
    o.Quality = aQuality;
    MakeRender(o);
    fRender->LoadShadersAndEffects();
    ASSERT_TRUE(fBoxes.empty()) << fBoxes.front();
    ASSERT_TRUE(Effects().CaptureComplete());
  }
  // Everything at rest: no noise, bloom, blur, trails or aberration; neutral fade colours.
  void Calm() {
    auto& s = Effects().mSettings;
    s.MulColor = {1, 1, 1};
    s.AddColor = {0, 0, 0};
    s.Noise = s.Bloom = s.Accumulation = s.GeneralBlur = s.ChromaticAberration = 0;
    s.BloomSceneGamma = s.BloomGlowGamma = s.BloomBackgroundReducing = 0;
    fRender->mShadingSettings = TzRenderShadingSettings();
  }
  // One frame: aScene draws into the capture, then the composition.
  void Frame(const std::function<void()>& aScene, float aTimeDelta = 0) {
    Effects().Update(aTimeDelta);
    Effects().BeginCapture();
    aScene();
    Effects().EndCapture();
  }
};

struct FadeCase {
  TzColor3f Mul, Add;
};

TEST_F(EffectsTest, CapturedSceneComesOutWithTheFadeColours) {
  Start();
  const TzColor4f scene{0.5f, 0.25f, 1.0f, 1.0f};
  const FadeCase cases[] = {
      {{1, 1, 1}, {0, 0, 0}},
      {{0.5f, 1.0f, 0.5f}, {0.1f, 0.2f, 0.0f}},
      {{0, 0, 0}, {0.3f, 0.6f, 0.9f}},
      {{1, 1, 1}, {1, 1, 1}},
  };
  for (const auto& c : cases) {
    Calm();
    Effects().mSettings.MulColor = c.Mul;
    Effects().mSettings.AddColor = c.Add;
    ClearScreen();
    Effects().Update(0);
    Effects().BeginCapture();
    FillRect(0, 0, 320, 240, scene);
    // Nothing reaches the screen before the composition.
    EXPECT_TRUE(Near(ReadPixel(160, 120), {0, 0, 0}, 0));
    Effects().EndCapture();
    const Pixel want{Byte(scene.R * c.Mul.R + c.Add.R), Byte(scene.G * c.Mul.G + c.Add.G),
                     Byte(scene.B * c.Mul.B + c.Add.B)};
    for (auto [x, y] : {std::pair{160, 120}, {0, 0}, {319, 239}, {5, 230}})
      EXPECT_TRUE(Near(ReadPixel(x, y), want, 2)) << "at " << x << ", " << y << " mul " << c.Mul.R << " add " << c.Add.R;
  }
}

TEST_F(EffectsTest, PictureIsNotFlippedOrShiftedOnTheWayThrough) {
  Start();
  Calm();
  ClearScreen();
  Frame([&] {
    FillRect(0, 0, 320, 240, {0, 0, 1, 1});
    FillRect(10, 20, 30, 40, {1, 0, 0, 1});
  });
  EXPECT_TRUE(Near(ReadPixel(10, 20), {255, 0, 0}, 2));
  EXPECT_TRUE(Near(ReadPixel(39, 59), {255, 0, 0}, 2));
  EXPECT_TRUE(Near(ReadPixel(9, 20), {0, 0, 255}, 2));
  EXPECT_TRUE(Near(ReadPixel(10, 60), {0, 0, 255}, 2));
  EXPECT_TRUE(Near(ReadPixel(10, 240 - 21), {0, 0, 255}, 2));
}

TEST_F(EffectsTest, WithoutPostEffectsDrawingGoesStraightToTheScreen) {
  Start(false);
  Calm();
  Effects().mSettings.MulColor = {0, 0, 0};
  ClearScreen();
  Effects().BeginCapture();
  EXPECT_FALSE(Effects().CaptureActive());
  FillRect(0, 0, 320, 240, {0.5f, 0.25f, 1.0f, 1.0f});
  EXPECT_TRUE(Near(ReadPixel(100, 100), {128, 64, 255}, 2));
  Effects().EndCapture();
  // No composition ran: the fade colour did not touch the picture.
  EXPECT_TRUE(Near(ReadPixel(100, 100), {128, 64, 255}, 2));
}

struct DisplacementCase {
  const char* What;
  uint8_t NormalR, NormalG;
  TzShaderType Shader;
  float Alpha;
  Pixel At150, At170;
};

TEST_F(EffectsTest, DisplacementFromANormalMapShiftsPixels) {
  Start();
  const Pixel red{255, 0, 0}, blue{0, 0, 255};
  // Left of x = 160 red, right blue; the normal map lies over x 100..220. A full tilt moves
  // what a pixel shows by 16 pixels: to the right shows from the right.
  const DisplacementCase cases[] = {
      {"flat", 128, 128, stDisp, 1, red, blue},
      {"tilted right", 255, 128, stDisp, 1, blue, blue},
      {"tilted left", 0, 128, stDisp, 1, red, red},
      {"tilted right, A", 255, 128, stDispA, 1, blue, blue},
      {"tilted right, A at no alpha", 255, 128, stDispA, 0.03f, red, blue},
      {"tilted up", 128, 255, stDisp, 1, red, blue},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Calm();
    TzTexture* normals = SolidTexture(std::string("n_") + c.What + "#NLC", c.NormalR, c.NormalG, 255);
    Frame([&] {
      FillRect(0, 0, 160, 240, {1, 0, 0, 1});
      FillRect(160, 0, 160, 240, {0, 0, 1, 1});
      fRender->Setup(normals, nullptr, bmAlpha, c.Shader);
      DrawQuad(100, 60, 120, 120, {1, 1, 1, c.Alpha});
    });
    EXPECT_TRUE(Near(ReadPixel(150, 120), c.At150, 3));
    EXPECT_TRUE(Near(ReadPixel(170, 120), c.At170, 3));
    // Outside the normal map nothing moves.
    EXPECT_TRUE(Near(ReadPixel(150, 20), red, 3));
    EXPECT_TRUE(Near(ReadPixel(170, 20), blue, 3));
    normals->Release();
  }
}

TEST_F(EffectsTest, DisplacementIsClearedEveryFrame) {
  Start();
  Calm();
  TzTexture* normals = SolidTexture("n_right#NLC", 255, 128, 255);
  auto halves = [&] {
    FillRect(0, 0, 160, 240, {1, 0, 0, 1});
    FillRect(160, 0, 160, 240, {0, 0, 1, 1});
  };
  // The halves are drawn with displacement locked, so only the clear resets the buffer.
  fRender->mShadingSettings.LockDisp = true;
  Frame([&] {
    halves();
    fRender->mShadingSettings.LockDisp = false;
    fRender->Setup(normals, nullptr, bmAlpha, stDisp);
    DrawQuad(100, 60, 120, 120);
    fRender->mShadingSettings.LockDisp = true;
  });
  EXPECT_TRUE(Near(ReadPixel(150, 120), {0, 0, 255}, 3));
  Frame(halves);
  EXPECT_TRUE(Near(ReadPixel(150, 120), {255, 0, 0}, 3));
  normals->Release();
}

struct IntervalCase {
  TzEffectsQuality Quality;
  uint32_t AtLeast, AtMost;
};

TEST_F(EffectsTest, RefreshRunsAtTheIntervalOfTheEffectsQuality) {
  // One simulated second at 200 frames per second.
  const IntervalCase cases[] = {{eqLow, 22, 25}, {eqMedium, 40, 50}, {eqHigh, 66, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Quality));
    Start(true, c.Quality);
    Calm();
    for (int i = 0; i < 200; ++i) Frame([&] { FillRect(0, 0, 320, 240, {0.2f, 0.2f, 0.2f, 1}); }, 0.005f);
    EXPECT_GE(Effects().RefreshCount(), c.AtLeast);
    EXPECT_LE(Effects().RefreshCount(), c.AtMost);
  }
}

TEST_F(EffectsTest, BrokenTimeStepsDoNotStopTheRefresh) {
  Start(true, eqLow);
  for (float step : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1.0f}) {
    Effects().Update(step);
    EXPECT_FALSE(Effects().NeedUpdateEffects()) << step;
  }
  Effects().Update(0.05f);
  EXPECT_TRUE(Effects().NeedUpdateEffects());
}

TEST_F(EffectsTest, RefreshKeepsThePreviousFrameForTrails) {
  Start(true, eqLow);
  Calm();
  // Frame 1 reaches the interval: its composed picture becomes the previous frame.
  Frame([&] { FillRect(0, 0, 320, 240, {1, 0, 0, 1}); }, 0.05f);
  EXPECT_TRUE(Near(ReadRectTexel(Effects().AccumulationTexture(), 320, 240, 100, 100), {255, 0, 0}, 2));
  // The quarter-size blur holds the same flat red.
  EXPECT_TRUE(Near(ReadRectTexel(Effects().BlurTexture(), 80, 60, 40, 30), {255, 0, 0}, 3));
  // Frame 2 does not reach it: the previous frame stays red and half of it shows.
  Effects().mSettings.Accumulation = 0.5f;
  Frame([&] { FillRect(0, 0, 320, 240, {0, 0, 1, 1}); }, 0.001f);
  EXPECT_TRUE(Near(ReadRectTexel(Effects().AccumulationTexture(), 320, 240, 100, 100), {255, 0, 0}, 2));
  EXPECT_TRUE(Near(ReadPixel(100, 100), {128, 0, 128}, 3));
  // Full accumulation shows only the previous frame.
  Effects().mSettings.Accumulation = 1.0f;
  Frame([&] { FillRect(0, 0, 320, 240, {0, 1, 0, 1}); }, 0.001f);
  EXPECT_TRUE(Near(ReadPixel(100, 100), {255, 0, 0}, 3));
}

TEST_F(EffectsTest, BloomBrightensAndToleratesMissingGammas) {
  Start(true, eqHigh);
  const float inf = std::numeric_limits<float>::infinity();
  auto grey = [&] { FillRect(0, 0, 320, 240, {0.4f, 0.4f, 0.4f, 1}); };
  // Gammas that were never set (0), tiny, infinite or negative count as 1; the result equals
  // the bloom with gammas of 1 and is brighter than the scene.
  Calm();
  Effects().mSettings.Bloom = 0.5f;
  Effects().mSettings.BloomSceneGamma = Effects().mSettings.BloomGlowGamma = 1;
  Frame(grey, 1);
  Frame(grey, 1);
  const Pixel reference = ReadPixel(160, 120);
  EXPECT_GT(reference.R, 102 + 15);
  EXPECT_LT(reference.R, 250);
  for (float gamma : {0.0f, 1e-9f, inf, -2.0f}) {
    Effects().mSettings.BloomSceneGamma = Effects().mSettings.BloomGlowGamma = gamma;
    Frame(grey, 1);
    EXPECT_TRUE(Near(ReadPixel(160, 120), reference, 2)) << "gamma " << gamma;
  }
  // A real scene gamma changes the picture: 1 / 0.5 darkens 0.4 to 0.16 before the glow.
  Effects().mSettings.BloomSceneGamma = 0.5f;
  Effects().mSettings.BloomGlowGamma = 1;
  Frame(grey, 1);
  EXPECT_LT(ReadPixel(160, 120).R, reference.R - 20);
}

TEST_F(EffectsTest, NoiseVariesThePictureAroundTheScene) {
  Start();
  Calm();
  Effects().mSettings.Noise = 0.1f;
  Frame([&] { FillRect(0, 0, 320, 240, {0.5f, 0.5f, 0.5f, 1}); });
  int lower = 0, higher = 0, sum = 0;
  for (int x = 0; x < 100; ++x) {
    const int v = ReadPixel(x * 3, 100).R;
    EXPECT_NEAR(v, 128, 26);
    lower += v < 126;
    higher += v > 130;
    sum += v;
  }
  EXPECT_GT(lower, 10);
  EXPECT_GT(higher, 10);
  EXPECT_NEAR(sum / 100, 128, 8);
}


struct ReflectionCase {
  float Scale;
  int Row;
  Pixel Want;
};

TEST_F(EffectsTest, WaterStripReflectsThePreviousFrameAboveItsLine) {
  Start();
  Calm();
  // Above the line at y 120: red with a blue stripe at 40..60; below it green.
  auto scene = [&] {
    FillRect(0, 0, 320, 120, {1, 0, 0, 1});
    FillRect(0, 40, 320, 20, {0, 0, 1, 1});
    FillRect(0, 120, 320, 120, {0, 1, 0, 1});
  };
  TzTexture* water = SolidTexture("water#0LC", 128, 255, 255);
  const ReflectionCase cases[] = {
      // Row y below the line mirrors row 239 - y; a scale of 2 reaches twice as far up.
      {1, 190, {0, 0, 255}}, {1, 150, {128, 0, 0}}, {1, 230, {128, 0, 0}},
      {2, 155, {0, 0, 255}}, {2, 165, {128, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.Scale << " row " << c.Row);
    Frame(scene, 1);  // refreshes: this picture is the previous frame of the next one
    Frame([&] {
      scene();
      auto& sh = fRender->mShadingSettings;
      sh.ReflectionGround = 120;
      sh.ReflectionScale = c.Scale;
      sh.NoiseValue = 0;
      sh.LockDisp = sh.LockBlur = true;
      fRender->Setup(water, nullptr, bmAlpha, stReflecTex);
      DrawQuad(0, 120, 320, 120);
      sh = TzRenderShadingSettings();
    });
    EXPECT_TRUE(Near(ReadPixel(100, c.Row), c.Want, 3));
    // Above the strip the scene is untouched.
    EXPECT_TRUE(Near(ReadPixel(100, 50), {0, 0, 255}, 3));
  }
  water->Release();
}

struct WaveCase {
  float Waves;
  bool LockRefraction;
  Pixel Want;
  bool Refracts;
};

TEST_F(EffectsTest, WavesSwayTheReflectionAndRefractUnlessLocked) {
  Start();
  Calm();
  // Above the line: red left of x 160, blue right of it.
  auto scene = [&] {
    FillRect(0, 0, 160, 120, {1, 0, 0, 1});
    FillRect(160, 0, 160, 120, {0, 0, 1, 1});
    FillRect(0, 120, 320, 120, {0, 1, 0, 1});
  };
  TzTexture* water = SolidTexture("white_water#0LC", 255, 255, 255);
  // Row 185 lies where the wave is at its crest: the reflection there moves 3 pixels right.
  const WaveCase cases[] = {
      {0, false, {255, 0, 0}, false},
      {1, false, {0, 0, 255}, true},
      {1, true, {0, 0, 255}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "waves " << c.Waves << " lock " << c.LockRefraction);
    Frame(scene, 1);
    Effects().BeginCapture();
    scene();
    auto& sh = fRender->mShadingSettings;
    sh.ReflectionGround = 120;
    sh.ReflectionScale = 1;
    sh.ReflectionWavesScale = c.Waves;
    sh.LockEntitiesRefraction = c.LockRefraction;
    sh.NoiseValue = 0;
    fRender->Setup(water, nullptr, bmAlpha, stReflecTexEx);
    DrawQuad(0, 120, 320, 120);
    sh = TzRenderShadingSettings();
    // The displacement buffer before the composition reads it (texture rows from the bottom).
    const Pixel d = ReadRectTexel(Effects().DisplacementTexture(), 320, 240, 100, 239 - 185);
    Effects().EndCapture();
    if (c.Refracts) {
      EXPECT_GT(d.R, 134);
    } else {
      EXPECT_EQ(d.R, 128);
    }
    EXPECT_EQ(d.G, 128);
    // Row 185 shows the reflection, itself moved by the refraction where it is written.
    const Pixel got = ReadPixel(158, 185);
    EXPECT_TRUE(Near(got, c.Want, 3));
  }
  water->Release();
}

struct WriterCase {
  TzShaderType Shader;
  bool NormalsInUnit0;  // the normal map is the only texture
  float Alpha;
  int WantR;            // displacement red (128 = none)
  bool WritesColour;
  bool WritesBlur = true;  // "DispNoise" gets no blur value and writes none
};

TEST_F(EffectsTest, CaptureProgramsWriteTheAgreedDisplacement) {
  Start();
  Calm();
  TzTexture* white = SolidTexture("white#0LC", 255, 255, 255);
  // Tilted right by 45 degrees: 0.71 of a full tilt, 11.4 of 32 pixels, red 173.
  TzTexture* normals = SolidTexture("n45#NLC", 218, 128, 218);
  fRender->mLightningSettings.Global.MinimumLevel = 1;
  fRender->mLightningSettings.LightSources[0].LightColor.A = 0;
  const WriterCase cases[] = {
      {stTexture, false, 1, 128, true},
      {stTexAndDisp, false, 1, 173, true},
      {stTexAndDisp, false, 0.5f, 150, true},   // half coverage over the neutral background
      {stTexAndDispA, false, 0.5f, 139, true},  // and half the strength
      {stEntityLight, false, 1, 128, true},
      {stEntityLightA, false, 1, 173, true},
      {stDisp, true, 1, 173, false},
      {stDispA, true, 1, 173, false},
      {stDispNoise, true, 1, 173, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "shader " << int(c.Shader) << " alpha " << c.Alpha);
    Effects().BeginCapture();
    FillRect(0, 0, 320, 240, {1, 0, 0, 1});
    fRender->mShadingSettings.BlurValue = 0.5f;
    fRender->mShadingSettings.NoiseValue = 0;
    fRender->mShadingSettings.GlobalObjectHightlight = 1;
    if (c.NormalsInUnit0)
      fRender->Setup(normals, nullptr, bmAlpha, c.Shader);
    else
      fRender->Setup(white, normals, bmAlpha, c.Shader);
    DrawQuad(40, 40, 240, 160, {1, 1, 1, c.Alpha});
    fRender->mShadingSettings = TzRenderShadingSettings();
    const Pixel d = ReadRectTexel(Effects().DisplacementTexture(), 320, 240, 160, 120);
    const Pixel colour = ReadRectTexel(Effects().ColorTexture(), 320, 240, 160, 120);
    const Pixel outside = ReadRectTexel(Effects().DisplacementTexture(), 320, 240, 10, 10);
    Effects().EndCapture();
    EXPECT_NEAR(d.R, c.WantR, 2);
    EXPECT_NEAR(d.G, 128, 1);
    // Blur 0.5 blended by the coverage over no blur.
    EXPECT_NEAR(d.B, c.WritesBlur ? static_cast<int>(std::lround(127.5f * c.Alpha)) : 0, 2);
    EXPECT_TRUE(Near(outside, {128, 128, 0}, 0));
    if (c.WritesColour) {
      EXPECT_GT(colour.G, 100) << colour;
    } else {
      EXPECT_TRUE(Near(colour, {255, 0, 0}, 0));
    }
  }
  // Untextured shapes: blur by "PEColorAlpha" (half of 1 over none), whatever the colour's alpha.
  fRender->mShadingSettings.BlurValue = 1;
  fRender->mShadingSettings.PostEffectsColorAlpha = 0.5f;
  Effects().BeginCapture();
  fRender->Setup(nullptr, nullptr, bmAlpha, stDefault);
  fRender->mRenderDrawRect = TzRenderDrawRect();
  fRender->mRenderDrawRect.Dst.SetRight(320);
  fRender->mRenderDrawRect.Dst.SetBottom(240);
  fRender->mRenderDrawRect.Color = {0, 0, 0, 0.2f};
  fRender->DrawRect();
  const Pixel d = ReadRectTexel(Effects().DisplacementTexture(), 320, 240, 160, 120);
  Effects().EndCapture();
  fRender->mShadingSettings = TzRenderShadingSettings();
  EXPECT_TRUE(Near(d, {128, 128, 128}, 1));

  // The noise of "DispNoise" jitters the refraction from pixel to pixel.
  Effects().BeginCapture();
  FillRect(0, 0, 320, 240, {1, 0, 0, 1});
  fRender->mShadingSettings.NoiseValue = 0.5f;
  TzTexture* flat = SolidTexture("nflat#NLC", 128, 128, 255);
  fRender->Setup(flat, nullptr, bmAlpha, stDispNoise);
  DrawQuad(0, 0, 320, 240);
  fRender->mShadingSettings = TzRenderShadingSettings();
  int differ = 0;
  for (int x = 0; x < 40; ++x) differ += ReadRectTexel(Effects().DisplacementTexture(), 320, 240, x * 7, 100).R != 128;
  Effects().EndCapture();
  EXPECT_GT(differ, 30);
  flat->Release();
  normals->Release();
  white->Release();
}

}  // namespace
}  // namespace fxtest
