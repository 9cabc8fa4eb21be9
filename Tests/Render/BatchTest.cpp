// Draws collected into one buffer: which state changes split a draw, the counters, broken
// quads left out, and the renderer's own program with its fallback.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>

#include "RenderTestUtil.h"

using namespace rtest;

namespace {

// The colours that pixel reads are compared against.
const Rgba kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlack{0, 0, 0};

// Starts the renderer on a cleared target and makes solid red and green textures. Red is bound
// with alpha blending and no stencil, and the frame is finished so that counting starts from an
// empty frame.
class Batch : public GLRenderTest {
 protected:
  void SetUp() override {
    GLRenderTest::SetUp();
    Start();
    Clear();
    fRed = Solid(u"batch_red#8CP", Byte4(255, 0, 0));
    fGreen = Solid(u"batch_green#8CP", Byte4(0, 255, 0));
    fRender->Setup(fRed, nullptr, bmAlpha, stNone);
    fRender->mStencilSettings = {};
    // Counting starts with an empty frame.
    fRender->FinishFrame();
  }
  // Sprite i of a 10 x 10 grid of 10-pixel squares, with the bound texture.
  void Sprite(int i) {
    // Sprite i goes to column i % 10 and row i / 10 % 10, with a 12-pixel step that leaves 2-pixel
    // gaps. For example, sprite 0 covers 0..10 and sprite 9 covers 108..118 in the top row. The
    // white colour leaves the texture's colour unchanged.
    auto& r = fRender->mTextureDrawRect;
    r = {};
    r.Dst = RectLTWH(static_cast<float>(i % 10 * 12), static_cast<float>(i / 10 % 10 * 12), 10, 10);
    r.Src = RectLTWH(0, 0, 4, 4);
    r.Color = Color(1, 1, 1);
    fRender->DrawTexturedRect();
  }
  // Closes the frame and returns the counters of the frame that just ended.
  TzRenderCounters Finish() {
    fRender->FinishFrame();
    return fRender->LastFrameCounters();
  }
  // Counts the log lines that start with aStart; rfind at position 0 works as a prefix test.
  int LogLines(const std::string& aStart) const {
    int n = 0;
    for (const auto& l : fLog)
      if (ToUtf8(l).rfind(aStart, 0) == 0) ++n;
    return n;
  }

  TzTexture* fRed = nullptr;
  TzTexture* fGreen = nullptr;
};

// Each case starts from the same state in a fresh frame. Repeating an identical setup does not
// split a draw. A texture change, a blend change, a stencil change or a pixel read-back each ends
// the current draw. The quad count always equals the number of sprites.
TEST_F(Batch, StateChangesSplitDrawsAndNothingElseDoes) {
  struct Case {
    const char* What;
    int Sprites;
    std::function<void(int)> Before;  // runs before sprite i
    uint32_t Draws;
  };
  const Case cases[] = {
      {"one texture", 1000, [](int) {}, 1},
      {"the same setup again before every sprite", 20,
       [this](int) { fRender->Setup(fRed, nullptr, bmAlpha, stNone); }, 1},
      {"two textures alternating", 10,
       [this](int i) { fRender->SetTexture0(i % 2 ? fGreen : fRed); }, 10},
      {"blend mode changed in the middle", 10,
       [this](int i) {
         if (i == 5) fRender->SetBlending(bmAdd);
       },
       2},
      {"stencil changed in the middle", 10,
       [this](int i) {
         if (i == 5) fRender->mStencilSettings = {1, 0xFF, 0xFF, stf_Always};
       },
       2},
      {"read-back in the middle", 10,
       [this](int i) {
         // Reading a pixel needs the pending quads drawn first, so sprites 0 to 4 become one draw
         // and 5 to 9 another.
         if (i == 5) At(0, 0);
       },
       2},
  };
  for (const Case& c : cases) {
    fRender->Setup(fRed, nullptr, bmAlpha, stNone);
    fRender->mStencilSettings = {};
    fRender->FinishFrame();
    for (int i = 0; i < c.Sprites; ++i) {
      c.Before(i);
      Sprite(i);
    }
    const TzRenderCounters n = Finish();
    EXPECT_EQ(n.Draws, c.Draws) << c.What;
    EXPECT_EQ(n.Quads, static_cast<uint32_t>(c.Sprites)) << c.What;
  }
}

// Light source 0 is white with a falloff of 100. Moving the light at sprite 5 ends the first draw,
// and the last LightPosition recorded must hold the new X of 50.
TEST_F(Batch, LitSpritesShareADrawUntilTheLightingChanges) {
  StartRecording();
  Clear();
  fRed = Solid(u"batch_red#8CP", Byte4(255, 0, 0));
  TzLightSource& light = fRender->mLightningSettings.LightSources[0];
  light.LightColor = Color(1, 1, 1);
  light.FalloffDistance = 100;
  fRender->Setup(fRed, nullptr, bmAlpha, stEntityLight);
  fRender->FinishFrame();
  for (int i = 0; i < 10; ++i) {
    if (i == 5) light.LightPosition.X = 50;
    Sprite(i);
  }
  TzRenderCounters n = Finish();
  EXPECT_EQ(n.Draws, 2u) << "the moved light splits once";
  EXPECT_EQ(n.Quads, 10u);
  ASSERT_FALSE(Param(u"LightPosition").empty());
  EXPECT_FLOAT_EQ(Param(u"LightPosition")[0], 50);
  // A mirrored sprite turns its normals: it needs its own uniforms.
  for (int i = 0; i < 3; ++i) {
    auto& r = fRender->mTextureDrawRect;
    r = {};
    r.Dst = RectLTWH(static_cast<float>(i * 12), 0, 10, 10);
    r.Src = RectLTWH(0, 0, 4, 4);
    r.Color = Color(1, 1, 1);
    // Only the middle sprite is mirrored, so the three sprites become three draws: plain,
    // mirrored, plain.
    r.Flipping = i == 1 ? SetOf(fHorizontal) : 0;
    fRender->DrawTexturedRect();
  }
  n = Finish();
  EXPECT_EQ(n.Draws, 3u);
}

// Each texture change is its own draw, and the fifth sprite (i = 4, red) must end up on top. This
// holds only if draws reach the target in the order they were made.
TEST_F(Batch, DrawOrderStaysAcrossBatches) {
  // Five sprites on one spot, red and green in turn: the last one drawn is on top.
  for (int i = 0; i < 5; ++i) {
    fRender->SetTexture0(i % 2 ? fGreen : fRed);
    Sprite(0);
  }
  EXPECT_TRUE(Near(At(5, 5), kRed)) << At(5, 5);
  // Within one draw as well: the green one over the red, half transparent.
  Clear();
  fRender->FinishFrame();
  fRender->SetTexture0(Solid(u"batch_white#8CP", Byte4(255, 255, 255)));
  // Worked example for the pixel at (5, 5): opaque white, then opaque red, then green at half
  // alpha gives 0.5·(255,0,0) + 0.5·(0,255,0) = (128,128,0). All three use one texture, so they
  // make one draw of three quads.
  auto& r = fRender->mTextureDrawRect;
  Sprite(0);
  r.Color = Color(1, 0, 0);
  fRender->DrawTexturedRect();
  r.Color = Color(0, 1, 0, 0.5f);
  fRender->DrawTexturedRect();
  EXPECT_TRUE(Near(At(5, 5), Rgba{128, 128, 0})) << At(5, 5);
  EXPECT_EQ(fRender->FrameCounters().Draws, 1u);
  EXPECT_EQ(fRender->FrameCounters().Quads, 3u);
}

// FrameCounters counts only what has been sent, so it reads zero until Flush. Finish returns the
// closed frame and starts the current counters again from zero.
TEST_F(Batch, CountersCloseWithTheFrameAndAreLoggedOnce) {
  for (int i = 0; i < 3; ++i) Sprite(i);
  EXPECT_EQ(fRender->FrameCounters().Draws, 0u) << "nothing sent before a flush";
  fRender->Flush();
  EXPECT_EQ(fRender->FrameCounters().Draws, 1u);
  EXPECT_EQ(fRender->FrameCounters().Quads, 3u);
  TzRenderCounters last = Finish();
  EXPECT_EQ(last.Draws, 1u);
  EXPECT_EQ(last.Quads, 3u);
  EXPECT_EQ(fRender->FrameCounters().Draws, 0u);
  fRender->SetTexture0(fGreen);
  Sprite(0);
  last = Finish();
  EXPECT_EQ(last.Draws, 1u);
  EXPECT_EQ(last.Quads, 1u);
  // Only one "first frame" line is logged, and it reports the first frame that had draws, not the
  // empty frame finished in SetUp.
  EXPECT_EQ(LogLines("Render: first frame "), 1);
  EXPECT_TRUE(Logged(u"Render: first frame 1 draws, 3 quads"));
}

// In each case, sprite 0 is red at the far left and sprite 9 is at 108..118. Between them, a 60 ×
// 60 quad at x 20 is broken one way. The broken quad must be left out, leaving black at (50, 30),
// while both sprites still draw in one draw of two quads.
TEST_F(Batch, BrokenQuadIsLeftOutAndTheRestDraws) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* What;
    std::function<void(TzTextureDrawRect&)> Break;
  };
  const Case cases[] = {
      {"centre NaN", [&](TzTextureDrawRect& r) { r.Dst.fX = nan; }},
      {"centre infinite", [&](TzTextureDrawRect& r) { r.Dst.fY = inf; }},
      {"size minus infinite", [&](TzTextureDrawRect& r) { r.Dst.fHalfWidth = -inf; }},
      {"angle NaN", [&](TzTextureDrawRect& r) { r.Angle = nan; }},
  };
  for (const Case& c : cases) {
    Clear();
    fRender->FinishFrame();
    Sprite(0);
    auto& r = fRender->mTextureDrawRect;
    r.Dst = RectLTWH(20, 0, 60, 60);
    c.Break(r);
    fRender->DrawTexturedRect();
    Sprite(9);
    EXPECT_TRUE(Near(At(5, 5), kRed)) << c.What << ": " << At(5, 5);
    EXPECT_TRUE(Near(At(113, 5), kRed)) << c.What << ": " << At(113, 5);
    EXPECT_TRUE(Near(At(50, 30), kBlack)) << c.What << ": " << At(50, 30);
    const TzRenderCounters n = Finish();
    EXPECT_EQ(n.Draws, 1u) << c.What;
    EXPECT_EQ(n.Quads, 2u) << c.What;
  }

  // Glyph quads alike.
  Clear();
  auto& f = fRender->mTextureDrawFont;
  f = {};
  f.Color = Color(1, 1, 1);
  const TzQuad unit{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // The middle glyph quad has a NaN corner and must be left out, while the outer two draw red from
  // the texture still bound.
  f.Dst = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{nan, 0}, {60, 0}, {60, 60}, {20, 60}}, {{110, 0}, {120, 0}, {120, 10}, {110, 10}}};
  f.Src = {unit, unit, unit};
  f.Count = f.Index = 3;
  fRender->DrawTexturedFont();
  EXPECT_TRUE(Near(At(5, 5), kRed)) << At(5, 5);
  EXPECT_TRUE(Near(At(115, 5), kRed)) << At(115, 5);
  EXPECT_TRUE(Near(At(50, 30), kBlack)) << At(50, 30);
  EXPECT_EQ(Finish().Quads, 2u);
}

// Unless VORLAN_FIXED_FUNCTION is "1", the built-in program is active after Check. The log line
// naming the path is written only once per renderer, even after a second Check.
TEST_F(Batch, PlainDrawsUseTheBuiltInProgramBuiltOnceAtTheCheck) {
  const char* forced = std::getenv("VORLAN_FIXED_FUNCTION");
  const bool fixedFunction = forced && std::strcmp(forced, "1") == 0;
  Start();
  fRender->Check();
  EXPECT_EQ(fRender->PlainProgramActive(), !fixedFunction);
  EXPECT_EQ(LogLines("Render: plain draws through the "), 1);
  Clear();
  fRed = Solid(u"batch_red#8CP", Byte4(255, 0, 0));
  fRender->Setup(fRed, nullptr, bmNone, stNone);
  Sprite(0);
  fRender->Check();
  EXPECT_TRUE(Near(At(5, 5), kRed)) << At(5, 5);
  EXPECT_EQ(LogLines("Render: plain draws through the "), 1) << "built once per renderer";
  EXPECT_TRUE(fMessages.empty());
}

// The program cannot be built: one log line with the driver's message, no message box, and
// the classic pipeline draws the same pictures.
class BrokenPlainProgram : public GLRenderTest {
 protected:
  // The sources are replaced before the test calls Start, so building the program at Check fails.
  // TearDown sets empty sources again before the base teardown.
  void SetUp() override {
    GLRenderTest::SetUp();
    SetGLPlainProgramSource("this is not a program", "nor is this");
  }
  void TearDown() override {
    SetGLPlainProgramSource("", "");
    GLRenderTest::TearDown();
  }
};

// The fallback log line must carry the driver's text after its prefix and must not show a message
// box. The line count is checked only when fixed-function drawing is not forced.
TEST_F(BrokenPlainProgram, FallsBackToTheClassicPipelineWithOneLogLine) {
  Start();
  Clear();
  fRender->Check();
  EXPECT_FALSE(fRender->PlainProgramActive());
  const std::string prefix = "Render: built-in program failed, plain draws through the fixed-function pipeline: ";
  int lines = 0;
  for (const auto& l : fLog)
    if (ToUtf8(l).rfind(prefix, 0) == 0) {
      ++lines;
      EXPECT_GT(ToUtf8(l).size(), prefix.size()) << "the driver's message follows";
    }
  const char* forced = std::getenv("VORLAN_FIXED_FUNCTION");
  if (!(forced && std::strcmp(forced, "1") == 0)) {
    EXPECT_EQ(lines, 1);
  }
  EXPECT_TRUE(fMessages.empty());

  // Tinted texture, an untextured rectangle and a one-bit alpha texture, as the program draws them.
  TzTexture* white = Solid(u"fallback_white#8CP", Byte4(255, 255, 255));
  // White tinted by (0.5, 1, 0) gives about (128, 255, 0), and the fill gives pure blue at x 40.
  fRender->SetBlending(bmNone);
  DrawTex(white, 0, 0, 20, 20, Color(0.5f, 1, 0));
  Fill(30, 0, 20, 20, Color(0, 0, 1));
  // A 2 × 1 texture with an opaque left texel and a fully transparent right one, stretched over x
  // 60..100. At x 65 the pixel is white, and at x 95 the cleared black stays.
  TzTexture* holes = Texture(u"fallback_holes#1CP", MakeGraphic(2, 1, true, [](int x, int) {
                               return x == 0 ? Byte4(255, 255, 255, 255) : Byte4(255, 255, 255, 0);
                             }));
  fRender->SetTexture0(holes);
  auto& r = fRender->mTextureDrawRect;
  r = {};
  r.Dst = RectLTWH(60, 0, 40, 20);
  r.Src = RectLTWH(0, 0, 2, 1);
  r.Color = Color(1, 1, 1);
  fRender->DrawTexturedRect();
  EXPECT_TRUE(Near(At(10, 10), Rgba{128, 255, 0})) << At(10, 10);
  EXPECT_TRUE(Near(At(40, 10), Rgba{0, 0, 255})) << At(40, 10);
  EXPECT_TRUE(Near(At(65, 10), Rgba{255, 255, 255})) << At(65, 10);
  EXPECT_TRUE(Near(At(95, 10), kBlack)) << At(95, 10);
}

}  // namespace
