// Textured rectangles read back from the framebuffer: blend equations, stencil functions,
// alpha test, repeat, flipping, rotation and sprite-sheet frames.
#include <algorithm>

#include "RenderTestUtil.h"

using namespace rtest;

namespace {

class TexturedDraw : public GLRenderTest {
 protected:
  void SetUp() override {
    GLRenderTest::SetUp();
    Start();
    Clear();
  }
  // Red texel 0, green texel 1, in a row (aVertical: in a column).
  TzTexture* TwoTexels(bool aVertical = false) {
    const int w = aVertical ? 1 : 2, h = aVertical ? 2 : 1;
    return Texture(aVertical ? u"two_v#0CP" : u"two_h#0CP", MakeGraphic(w, h, false, [](int x, int y) {
                     return (x + y) == 0 ? Byte4(255, 0, 0) : Byte4(0, 255, 0);
                   }));
  }
};

// Colours the tests read back. At and Near compare against these within a tolerance.
const Rgba kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kBlack{0, 0, 0};

struct BlendCase {
  TzBlendMode Mode;
  const char* Name;
};

// The colour equations of each mode on source s (texture x colour), its alpha a and destination d.
double Expected(TzBlendMode aMode, double s, double a, double d) {
  double v = 0;
  switch (aMode) {
    case bmNone: v = s; break;
    case bmAlpha:
    case bmAlphaForeground: v = s * a + d * (1 - a); break;
    case bmAdd: v = s * a + d; break;
    case bmSub: v = d - s * a; break;
    case bmShadow: v = d * (1 - a); break;
    case bmMul: v = s * d + d * (1 - a); break;
    case bmScreen: v = s + d * (1 - s); break;
    case bmSrc2Dst: v = s * s + d; break;
  }
  // The clamp copies how the framebuffer saturates. For bmSub on the red channel of the blend
  // test, 0.235 − 0.784 × 0.452 ≈ −0.12, which reads back as 0.
  return std::clamp(v, 0.0, 1.0);
}

// Nine blend modes are each drawn once over the same background colour and the sampled colour is
// compared with Expected. In the red channel, for example, s = 200/255 × 1 ≈ 0.784 and d = 60/255
// ≈ 0.235.
TEST_F(TexturedDraw, EveryBlendModeFollowsItsEquation) {
  const BlendCase cases[] = {{bmNone, "none"},     {bmAlpha, "alpha"},   {bmAdd, "add"},
                             {bmSub, "sub"},       {bmShadow, "shadow"}, {bmMul, "mul"},
                             {bmScreen, "screen"}, {bmSrc2Dst, "src2dst"}, {bmAlphaForeground, "alphaforeground"}};
  // tex is the RGBA texel in bytes, col is the per-channel draw colour that multiplies it, and dst
  // is the background RGB under the quad.
  const int tex[4] = {200, 100, 50, 128};
  const float col[4] = {1.0f, 0.5f, 0.8f, 0.9f};
  const int dst[3] = {60, 120, 180};
  TzTexture* t = Solid(u"blend#8CP", Byte4(tex[0], tex[1], tex[2], tex[3]));
  for (const auto& c : cases) {
    Clear();
    Fill(0, 0, kW, kH, Color(dst[0] / 255.0f, dst[1] / 255.0f, dst[2] / 255.0f));
    fRender->SetBlending(c.Mode);
    DrawTex(t, 16, 16, 32, 32, Color(col[0], col[1], col[2], col[3]));
    // Texel alpha and colour alpha multiply: 128/255 × 0.9 ≈ 0.452.
    const double a = tex[3] / 255.0 * col[3];
    Rgba want;
    // These pointers let a single loop fill R, G and B in turn.
    int* out[3] = {&want.R, &want.G, &want.B};
    for (int i = 0; i < 3; ++i)
      *out[i] = static_cast<int>(std::lround(255 * Expected(c.Mode, tex[i] / 255.0 * col[i], a, dst[i] / 255.0)));
    // (32, 32) is the centre of the quad, which spans 16..48.
    const Rgba got = At(32, 32);
    EXPECT_TRUE(Near(got, want)) << c.Name << ": got " << got << " want " << want;
    // Outside the quad the destination is untouched.
    EXPECT_TRUE(Near(At(80, 80), Rgba{dst[0], dst[1], dst[2]})) << c.Name;
  }
}

TEST_F(TexturedDraw, AlphaBelowTwoHundredthsDrawsNothingAndKeepsTheShadowFlag) {
  TzTexture* t = Solid(u"white#8CP", Byte4(255, 255, 255));
  fRender->SetBlending(bmNone);
  fRender->SetTexture0(t);
  // The draw rect is reset so that no field left from an earlier draw changes the result.
  fRender->mTextureDrawRect = {};
  fRender->mTextureDrawRect.Dst = RectLTWH(0, 0, 64, 64);
  fRender->mTextureDrawRect.Src = RectLTWH(0, 0, 4, 4);
  fRender->mTextureDrawRect.Color = Color(1, 1, 1, 0.01f);
  fRender->mTextureDrawRect.ForceDrawOnlyShadows = true;
  // At alpha 0.01 the call returns before drawing and, as the next check shows, before the shadow
  // flag is touched.
  fRender->DrawTexturedRect();
  EXPECT_TRUE(Near(At(32, 32), kBlack)) << At(32, 32);
  EXPECT_TRUE(fRender->mTextureDrawRect.ForceDrawOnlyShadows);

  // Only the shadows (none here): the sprite itself is not drawn and the flag is cleared.
  fRender->mTextureDrawRect.Color = Color(1, 1, 1, 1);
  fRender->DrawTexturedRect();
  EXPECT_TRUE(Near(At(32, 32), kBlack)) << At(32, 32);
  EXPECT_FALSE(fRender->mTextureDrawRect.ForceDrawOnlyShadows);

  // With the flag now clear, 0.02 is enough to draw. Under bmNone the pixel is full white whatever
  // the alpha is.
  fRender->mTextureDrawRect.Color = Color(1, 1, 1, 0.02f);
  fRender->DrawTexturedRect();
  EXPECT_TRUE(Near(At(32, 32), Rgba{255, 255, 255})) << At(32, 32);
}

TEST_F(TexturedDraw, OpaqueDrawOfOpaqueTextureSwitchesAlphaBlendingOff) {
  TzTexture* opaque = Solid(u"opaque#0CP", Byte4(255, 0, 0), false);
  TzTexture* half = Solid(u"half#8CP", Byte4(0, 0, 255, 255));
  fRender->SetBlending(bmAlpha);
  // The texture made with false and drawn at full colour alpha makes the renderer drop bmAlpha to
  // bmNone.
  DrawTex(opaque, 0, 0, 64, 64);
  EXPECT_EQ(fRender->BlendMode(), bmNone);
  EXPECT_TRUE(Near(At(32, 32), kRed));
  // The mode stays off until asked for again; then a half-transparent draw blends.
  fRender->SetBlending(bmAlpha);
  DrawTex(half, 0, 0, 64, 64, Color(1, 1, 1, 0.5f));
  // Blue at colour alpha 0.5 over red gives R = 255 × 0.5 ≈ 128 and B ≈ 127. The tolerance of 3
  // absorbs the rounding.
  EXPECT_TRUE(Near(At(32, 32), Rgba{128, 0, 127}, 3)) << At(32, 32);
  // A drawable with alpha does not switch the mode.
  EXPECT_EQ(fRender->BlendMode(), bmAlpha);
}

struct StencilCase {
  TzRenderStencilTestFunc Func;
  const char* Name;
  // Pass[i] tells whether the region holding that stored value is drawn over.
  bool Pass[3];  // stored 5, stored 3, stored 0; reference 3
};

// In this table stf_Greater passes where the stored value exceeds the reference (5 > 3) and
// stf_Less where it is below (0 < 3), so each function reads as stored value against reference.
TEST_F(TexturedDraw, StencilFunctionsCompareStoredValueWithReference) {
  const StencilCase cases[] = {
      {stf_Always, "always", {true, true, true}},         {stf_Greater, "greater", {true, false, false}},
      {stf_Less, "less", {false, false, true}},           {stf_GreaterOrEqual, "gequal", {true, true, false}},
      {stf_LessOrEqual, "lequal", {false, true, true}},   {stf_Equal, "equal", {false, true, false}},
      {stf_NotEqual, "notequal", {true, false, true}},    {stf_Never, "never", {false, false, false}}};
  TzTexture* t = Solid(u"stencil#8CP", Byte4(255, 255, 255));
  for (const auto& c : cases) {
    Clear();
    auto& r = *fRender;
    // Columns 0..39 hold 5, 40..79 hold 3, the rest 0; writing the values draws red.
    const int stored[2] = {5, 3};
    for (int i = 0; i < 2; ++i) {
      r.SetBlending(bmNone);
      // The fields are value, read mask, write mask and function (see the write-mask test). With
      // stf_Always and write mask 0xFF, the value is stored in every pixel the rect covers.
      r.mStencilSettings = {stored[i], 0xFF, 0xFF, stf_Always};
      r.mRenderDrawRect = {};
      r.mRenderDrawRect.Dst = RectLTWH(static_cast<float>(40 * i), 0, 40, kH);
      r.mRenderDrawRect.Color = Color(1, 0, 0);
      r.DrawRect();
    }
    // A write mask of 0 keeps the textured draw from changing the stored values it is being tested
    // against.
    r.mStencilSettings = {3, 0xFF, 0, c.Func};
    r.SetBlending(bmNone);
    DrawTex(t, 0, 0, kW, kH);
    const int xs[3] = {20, 60, 100};
    for (int i = 0; i < 3; ++i) {
      const Rgba got = At(xs[i], 64);
      // A failed test leaves what was there before: the red rects in the first two regions and the
      // cleared black in the third.
      const Rgba want = c.Pass[i] ? Rgba{255, 255, 255} : (i < 2 ? kRed : kBlack);
      EXPECT_TRUE(Near(got, want)) << c.Name << " region " << i << ": " << got;
    }
    r.mStencilSettings = {};
  }
}

TEST_F(TexturedDraw, StencilWriteMaskLimitsWhatIsWritten) {
  auto& r = *fRender;
  TzTexture* t = Solid(u"mask#8CP", Byte4(255, 255, 255));
  r.SetBlending(bmNone);
  // Writes 0xFF under mask 0x0F: 0x0F is stored.
  r.mStencilSettings = {0xFF, 0xFF, 0x0F, stf_Always};
  DrawTex(t, 0, 0, 64, 64, Color(0, 0, 1));
  // The equal test against 0x0F passes only inside that square, so the full-screen green draw
  // shows only there.
  r.mStencilSettings = {0x0F, 0xFF, 0, stf_Equal};
  DrawTex(t, 0, 0, kW, kH, Color(0, 1, 0));
  EXPECT_TRUE(Near(At(32, 32), kGreen)) << At(32, 32);
  EXPECT_TRUE(Near(At(100, 100), kBlack)) << At(100, 100);
  // Without a write mask nothing is written: a later equal test finds only the old values.
  r.mStencilSettings = {7, 0xFF, 0, stf_Always};
  DrawTex(t, 64, 64, 64, 64, Color(0, 0, 1));
  // No pixel holds 7, so the red draw fails everywhere and the blue square drawn at (64, 64)
  // remains.
  r.mStencilSettings = {7, 0xFF, 0, stf_Equal};
  DrawTex(t, 0, 0, kW, kH, Color(1, 0, 0));
  EXPECT_TRUE(Near(At(100, 100), kBlue)) << At(100, 100);
}

TEST_F(TexturedDraw, OneBitAlphaTextureIsAlphaTested) {
  // Left half alpha 0.3, right half 0.9, drawn without blending over blue.
  const auto g = MakeGraphic(4, 4, true, [](int x, int) { return x < 2 ? Byte4(255, 0, 0, 77) : Byte4(255, 0, 0, 230); });
  TzTexture* a1 = Texture(u"cut#1CP", g);
  TzTexture* a8 = Texture(u"cut#8CP", g);
  // The checks below only make sense for a one-bit-alpha texture, so the test stops here if the
  // loader made another kind.
  ASSERT_EQ(a1->Kind(), tkRGB_A1);
  const float alphas[] = {1.0f, 0.5f};
  for (float alpha : alphas) {
    Clear({0, 0, 255, 255});
    fRender->SetBlending(bmNone);
    // The cut falls the same way at colour alpha 1 and at 0.5: the left half leaves the blue
    // background and the right half draws red.
    DrawTex(a1, 0, 0, 64, 64, Color(1, 1, 1, alpha));
    EXPECT_TRUE(Near(At(16, 32), kBlue)) << "alpha " << alpha << ": " << At(16, 32);
    EXPECT_TRUE(Near(At(48, 32), kRed)) << "alpha " << alpha << ": " << At(48, 32);
  }
  // The same pixels as an 8-bit alpha texture are not tested: both halves are drawn.
  Clear({0, 0, 255, 255});
  DrawTex(a8, 0, 0, 64, 64);
  EXPECT_TRUE(Near(At(16, 32), kRed)) << At(16, 32);
  // The flag starts at GL_TRUE so that a query that writes nothing cannot make the check pass.
  GLboolean alphaTest = GL_TRUE;
  glGetBooleanv(GL_ALPHA_TEST, &alphaTest);
  EXPECT_FALSE(alphaTest);
}

TEST_F(TexturedDraw, RepeatWrapsAndIsSwitchedOffAfterTheDraw) {
  TzTexture* t = TwoTexels();
  fRender->SetBlending(bmNone);
  // Two texels stretched over 40 pixels: pixels 0..19 are red and 20..39 are green.
  DrawTex(t, 0, 0, 40, 10);
  EXPECT_TRUE(Near(At(10, 5), kRed)) << At(10, 5);
  EXPECT_TRUE(Near(At(30, 5), kGreen)) << At(30, 5);

  // Coordinates scaled by 2: the right half runs past the edge and wraps to texel 0.
  auto& d = fRender->mTextureDrawRect;
  d.Dst = RectLTWH(0, 20, 40, 10);
  d.TextureRepeat = true;
  d.RepeatScale = {2, 1};
  d.RepeatOffset = {0, 0};
  fRender->DrawTexturedRect();
  EXPECT_TRUE(Near(At(10, 25), kGreen)) << At(10, 25);
  EXPECT_TRUE(Near(At(30, 25), kRed)) << At(30, 25);

  // An offset of a whole texture width changes nothing when wrapping.
  d.Dst = RectLTWH(0, 40, 40, 10);
  d.RepeatScale = {1, 1};
  d.RepeatOffset = {1, 0};
  fRender->DrawTexturedRect();
  EXPECT_TRUE(Near(At(10, 45), kRed)) << At(10, 45);
  EXPECT_TRUE(Near(At(30, 45), kGreen)) << At(30, 45);

  // The wrap mode of the texture on unit 0, the unit the draws used, shows whether repeat was
  // turned off after the last draw.
  glActiveTexture(GL_TEXTURE0);
  GLint wrapS = 0, wrapT = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
  EXPECT_EQ(wrapS, GL_CLAMP_TO_EDGE);
  EXPECT_EQ(wrapT, GL_CLAMP_TO_EDGE);
}

TEST_F(TexturedDraw, FlippingSwapsTextureCoordinates) {
  fRender->SetBlending(bmNone);
  TzTexture* h = TwoTexels(false);
  fRender->SetTexture0(h);
  auto& d = fRender->mTextureDrawRect;
  // The draw rect is reset so that repeat settings from other draws do not carry into the flipping
  // draws.
  d = {};
  d.Dst = RectLTWH(0, 0, 40, 10);
  d.Src = RectLTWH(0, 0, 2, 1);
  d.Color = Color(1, 1, 1);
  d.Flipping = SetOf(fHorizontal);
  fRender->DrawTexturedRect();
  EXPECT_TRUE(Near(At(10, 5), kGreen)) << At(10, 5);
  EXPECT_TRUE(Near(At(30, 5), kRed)) << At(30, 5);
  // Vertical flipping leaves a one-row texture as it is.
  d.Dst = RectLTWH(0, 20, 40, 10);
  d.Flipping = SetOf(fVertical);
  fRender->DrawTexturedRect();
  EXPECT_TRUE(Near(At(10, 25), kRed)) << At(10, 25);

  // This texture is a column, red on top and green below. A vertical flip puts green on top.
  TzTexture* v = TwoTexels(true);
  fRender->SetTexture0(v);
  d.Src = RectLTWH(0, 0, 1, 2);
  d.Dst = RectLTWH(60, 0, 10, 40);
  d.Flipping = SetOf(fVertical);
  fRender->DrawTexturedRect();
  EXPECT_TRUE(Near(At(65, 10), kGreen)) << At(65, 10);
  EXPECT_TRUE(Near(At(65, 30), kRed)) << At(65, 30);
  d.Dst = RectLTWH(80, 0, 10, 40);
  // A horizontal flip of a one-column texture changes nothing, so adding it to the vertical flip
  // still puts green on top.
  d.Flipping = SetOf(fVertical) | SetOf(fHorizontal);
  fRender->DrawTexturedRect();
  EXPECT_TRUE(Near(At(85, 10), kGreen)) << At(85, 10);
}

struct RotationCase {
  float Angle;
  // The sample points are 14 pixels either side of the centre along the axes.
  int RedX, RedY, GreenX, GreenY;  // points on the red (left) and green (right) ends
  int EmptyX, EmptyY;
};

// The bar spans x 44..83 and y 59..68, so its centre is (64, 64). At 90 degrees the left (red)
// end, 14 pixels left of the centre, moves 14 pixels up to (64, 50). That is clockwise on a screen
// whose y axis points down.
TEST_F(TexturedDraw, RotationTurnsClockwiseAroundTheCentre) {
  // A 40 x 10 bar at (64, 64): red left half, green right half.
  const RotationCase cases[] = {{0, 50, 64, 78, 64, 64, 50},
                                {90, 64, 50, 64, 78, 50, 64},
                                {180, 78, 64, 50, 64, 64, 50},
                                {-90, 64, 78, 64, 50, 50, 64}};
  TzTexture* t = TwoTexels();
  for (const auto& c : cases) {
    Clear();
    fRender->SetBlending(bmNone);
    fRender->SetTexture0(t);
    auto& d = fRender->mTextureDrawRect;
    d = {};
    d.Dst = RectLTWH(44, 59, 40, 10);
    d.Src = RectLTWH(0, 0, 2, 1);
    d.Color = Color(1, 1, 1);
    d.Angle = c.Angle;
    fRender->DrawTexturedRect();
    EXPECT_TRUE(Near(At(c.RedX, c.RedY), kRed)) << c.Angle << ": " << At(c.RedX, c.RedY);
    EXPECT_TRUE(Near(At(c.GreenX, c.GreenY), kGreen)) << c.Angle << ": " << At(c.GreenX, c.GreenY);
    // The empty point lies beside the bar at each angle: above it when the bar is horizontal, and
    // left of it when the bar is vertical (x 59..68).
    EXPECT_TRUE(Near(At(c.EmptyX, c.EmptyY), kBlack)) << c.Angle << ": " << At(c.EmptyX, c.EmptyY);
  }
}

TEST_F(TexturedDraw, TexturedRectFrameOfASpriteSheet) {
  fRender->SetTexture0(Solid(u"sheet", Byte4(1, 1, 1)));
  // 256 x 128 sheet of 64 x 64 frames.
  TzTexture* sheet = Texture(u"sheet256#8CP", MakeGraphic(256, 128, true, [](int, int) { return Byte4(0, 0, 0); }));
  fRender->SetTexture0(sheet);
  // A 256-pixel-wide sheet holds 4 columns, so frame 5 is column 1, row 1. Its left edge is 64 + 1
  // border = 65, its right edge 128 − 1 = 127, its width 62 and its centre 96.
  const TzRect4f_ f5 = fRender->GetTexturedRectFrame(5, 64, 64, 1);
  EXPECT_FLOAT_EQ(f5.fLeft, 65);
  EXPECT_FLOAT_EQ(f5.fTop, 65);
  EXPECT_FLOAT_EQ(f5.fRight, 127);
  EXPECT_FLOAT_EQ(f5.fBottom, 127);
  EXPECT_FLOAT_EQ(f5.fWidth, 62);
  EXPECT_FLOAT_EQ(f5.fHalfHeight, 31);
  EXPECT_FLOAT_EQ(f5.fX, 96);
  EXPECT_FLOAT_EQ(f5.fY, 96);
  const TzRect4f_ f0 = fRender->GetTexturedRectFrame(0, 64, 64, 0);
  EXPECT_FLOAT_EQ(f0.fRight, 64);
  EXPECT_FLOAT_EQ(f0.fBottom, 64);
  auto allZero = [](const TzRect4f_& r) {
    const float v[] = {r.fLeft, r.fTop, r.fRight, r.fBottom, r.fWidth, r.fHeight, r.fHalfWidth, r.fHalfHeight, r.fX, r.fY};
    return std::all_of(std::begin(v), std::end(v), [](float x) { return x == 0; });
  };
  // 4 × 2 frames give indices 0..7, so index 8 yields a zeroed rect, as do a zero frame size and a
  // missing texture below.
  EXPECT_TRUE(allZero(fRender->GetTexturedRectFrame(8, 64, 64, 1)));
  EXPECT_TRUE(allZero(fRender->GetTexturedRectFrame(0, 0, 64, 0)));
  EXPECT_TRUE(allZero(fRender->GetTexturedRectFrame(0, 64, 0, 0)));
  fRender->SetTexture0(nullptr);
  EXPECT_TRUE(allZero(fRender->GetTexturedRectFrame(0, 64, 64, 0)));

  // 2 x 2 frames of 2 x 2 pixels: red, green / blue, white. Frame 2 is the blue one.
  TzTexture* quads = Texture(u"quads#0CP", MakeGraphic(4, 4, false, [](int x, int y) {
                               // Frames are numbered row by row: i = 2 × (y / 2) + x / 2, so frame
                               // 2 is the bottom-left, blue block.
                               const int i = (y / 2) * 2 + x / 2;
                               return i == 0 ? Byte4(255, 0, 0) : i == 1 ? Byte4(0, 255, 0) : i == 2 ? Byte4(0, 0, 255)
                                                                                                      : Byte4(255, 255, 255);
                             }));
  fRender->SetBlending(bmNone);
  fRender->SetTexture0(quads);
  fRender->mTextureDrawRect = {};
  fRender->mTextureDrawRect.Dst = RectLTWH(0, 0, 32, 32);
  fRender->mTextureDrawRect.Color = Color(1, 1, 1);
  fRender->mTextureDrawRect.TextureRepeat = true;
  // The fields are frame index, frame width, frame height and border.
  fRender->mTextureDrawRectFrame = {2, 2, 2, 0};
  fRender->DrawTexturedRectFrame();
  // DrawTexturedRectFrame switches off the TextureRepeat that was set before the call.
  EXPECT_FALSE(fRender->mTextureDrawRect.TextureRepeat);
  EXPECT_TRUE(Near(At(4, 4), kBlue)) << At(4, 4);
  EXPECT_TRUE(Near(At(28, 28), kBlue)) << At(28, 28);
  fRender->mTextureDrawRectFrame = {1, 2, 2, 0};
  fRender->DrawTexturedRectFrame();
  EXPECT_TRUE(Near(At(16, 16), kGreen)) << At(16, 16);
}

TEST_F(TexturedDraw, FrameOutsideTheSheetDrawsNothing) {
  // A 4 x 4 sheet: 2 x 2 frames of 2 x 2 pixels, all white.
  TzTexture* sheet = Solid(u"white_sheet#0CP", Byte4(255, 255, 255), false);
  struct Case {
    TzTextureDrawRectFrame Frame;
    const char* What;
  };
  // Frame 4 lies past the 2 × 2 grid, 8 × 8 does not fit a 4 × 4 sheet, and a border of 1 on each
  // side leaves a 2-pixel frame no width.
  const Case cases[] = {{{4, 2, 2, 0}, "frame past the grid"},
                        {{0, 8, 8, 0}, "frame larger than the sheet"},
                        {{0, 2, 2, 1}, "border that eats the frame"}};
  fRender->SetBlending(bmNone);
  fRender->SetTexture0(sheet);
  for (const Case& c : cases) {
    Clear();
    fRender->mTextureDrawRect = {};
    fRender->mTextureDrawRect.Dst = RectLTWH(0, 0, 32, 32);
    fRender->mTextureDrawRect.Color = Color(1, 1, 1);
    fRender->mTextureDrawRectFrame = c.Frame;
    fRender->DrawTexturedRectFrame();
    EXPECT_TRUE(Near(At(16, 16), kBlack)) << c.What << ": " << At(16, 16);
  }
  // The last frame of the grid still draws.
  fRender->mTextureDrawRectFrame = {3, 2, 2, 0};
  fRender->DrawTexturedRectFrame();
  EXPECT_TRUE(Near(At(16, 16), Rgba{255, 255, 255})) << At(16, 16);
}

TEST_F(TexturedDraw, ScreenRegionLockClipsDrawing) {
  TzTexture* t = Solid(u"clip#8CP", Byte4(255, 255, 255));
  fRender->SetBlending(bmNone);
  // Box in window pixels with the origin at the bottom-left: the top-left 32 x 32 on screen.
  fRender->LockScreenRegion(0, kH - 32, 32, 32);
  DrawTex(t, 0, 0, kW, kH);
  fRender->UnLockScreenRegion();
  EXPECT_TRUE(Near(At(16, 16), Rgba{255, 255, 255}));
  EXPECT_TRUE(Near(At(48, 16), kBlack));
  EXPECT_TRUE(Near(At(16, 48), kBlack));
  // After UnLockScreenRegion a full-screen draw reaches every pixel again.
  DrawTex(t, 0, 0, kW, kH);
  EXPECT_TRUE(Near(At(100, 100), Rgba{255, 255, 255}));
}

}  // namespace
