// Untextured shapes read back from the framebuffer: rectangles, lines, ellipses, arcs and points
// with their shadow, bevel, border and wireframe options.
#include "RenderTestUtil.h"

using namespace rtest;

namespace {

const Rgba kWhite{255, 255, 255}, kBlue{0, 0, 255}, kRed{255, 0, 0};

class Shapes : public GLRenderTest {
 protected:
  void SetUp() override {
    GLRenderTest::SetUp();
    Start();
    Clear(kWhite);
    fRender->SetBlending(bmAlpha);
  }
  void Rect(float aLeft, float aTop, float aWidth, float aHeight, TzColor4f aColor, TzRenderDrawOptions aOptions = 0,
            float aBorder = 0, TzColor4f aBorderColor = {}) {
    auto& r = fRender->mRenderDrawRect;
    r = {};
    r.Dst = RectLTWH(aLeft, aTop, aWidth, aHeight);
    r.Color = aColor;
    r.Options = aOptions;
    r.BorderWidth = aBorder;
    r.BorderColor = aBorderColor;
    fRender->DrawRect();
  }
  void Ellipse(float aX, float aY, float aRx, float aRy, TzColor4f aColor, TzRenderDrawOptions aOptions = 0,
               float aAngle = 0) {
    auto& e = fRender->mRenderDrawEllipse;
    e = {};
    e.CenterPoint = {aX, aY};
    e.Radius = {aRx, aRy};
    e.Color = aColor;
    e.Options = aOptions;
    e.Angle = aAngle;
    fRender->DrawEllipse();
  }
  void Arc(float aFrom, float aTo, float aInner, float aOuter, float aOffset = 0, TzRenderDrawOptions aOptions = 0,
           TzColor4f aColor = {0, 0, 1, 1}) {
    auto& a = fRender->mRenderDrawArcSegment;
    a = {};
    a.CenterPoint = {64, 64};
    a.FromAngle = aFrom;
    a.ToAngle = aTo;
    a.InnerRadius = aInner;
    a.OuterRadius = aOuter;
    a.ArcOffset = aOffset;
    a.Options = aOptions;
    a.Color = aColor;
    fRender->DrawArcSegment();
  }
  // The pixel at angle aDegrees (counter-clockwise on screen) and radius aRadius from (64, 64).
  Rgba Polar(float aDegrees, float aRadius) {
    const float a = aDegrees * 3.14159265f / 180;
    return At(static_cast<int>(64 + aRadius * std::cos(a)), static_cast<int>(64 - aRadius * std::sin(a)));
  }
};

TEST_F(Shapes, RectangleFillBorderAndAlpha) {
  Rect(20, 20, 40, 30, Color(0, 0, 1));
  EXPECT_TRUE(Near(At(40, 35), kBlue));
  EXPECT_TRUE(Near(At(20, 35), kBlue)) << "no border with width 0: " << At(20, 35);
  EXPECT_TRUE(Near(At(18, 35), kWhite));
  // An opaque fill under alpha blending keeps the mode and the blending on.
  EXPECT_EQ(fRender->BlendMode(), bmAlpha);
  GLboolean blend = GL_FALSE;
  glGetBooleanv(GL_BLEND, &blend);
  EXPECT_TRUE(blend);

  Rect(70, 20, 40, 30, Color(0, 0, 1), 0, 2, Color(1, 0, 0));
  EXPECT_TRUE(Near(At(70, 35), kRed, 40)) << At(70, 35);
  EXPECT_TRUE(Near(At(90, 35), kBlue)) << At(90, 35);

  Rect(20, 70, 40, 30, Color(0, 0, 1, 0.5f));
  EXPECT_TRUE(Near(At(40, 85), Rgba{127, 127, 255}, 3)) << At(40, 85);
  Rect(70, 70, 40, 30, Color(0, 0, 0, 0.019f));
  EXPECT_TRUE(Near(At(90, 85), kWhite)) << At(90, 85);
}

TEST_F(Shapes, RotatedRectangle) {
  auto& r = fRender->mRenderDrawRect;
  r = {};
  r.Dst = RectLTWH(24, 59, 80, 10);
  r.Color = Color(0, 0, 1);
  r.Angle = 90;
  fRender->DrawRect();
  EXPECT_TRUE(Near(At(64, 64), kBlue));
  EXPECT_TRUE(Near(At(64, 30), kBlue)) << At(64, 30);
  EXPECT_TRUE(Near(At(30, 64), kWhite)) << At(30, 64);
}

TEST_F(Shapes, RectangleShadowDarkensDownAndRight) {
  Rect(20, 20, 40, 30, Color(0, 0, 1), SetOf(rdoShadow));
  // Three of the four copies (alpha 0.125 each) reach x = 62: 255 x 0.875^3.
  EXPECT_TRUE(Near(At(62, 40), Rgba{171, 171, 171}, 3)) << At(62, 40);
  EXPECT_TRUE(Near(At(40, 52), Rgba{171, 171, 171}, 3)) << At(40, 52);
  EXPECT_TRUE(Near(At(40, 18), kWhite)) << At(40, 18);
  EXPECT_TRUE(Near(At(18, 40), kWhite)) << At(18, 40);
  EXPECT_TRUE(Near(At(40, 35), kBlue));
  EXPECT_EQ(fRender->BlendMode(), bmAlpha);
  // The shadow records style it.
  fRender->mRenderShadow.Offset = 10;
  Rect(70, 70, 20, 20, Color(0, 0, 1), SetOf(rdoShadow));
  // All four copies (offsets 9 to 12) reach (98, 98): 255 x 0.875^4.
  EXPECT_TRUE(Near(At(98, 98), Rgba{150, 150, 150}, 3)) << At(98, 98);
  EXPECT_TRUE(Near(At(102, 80), kWhite)) << At(102, 80);
}

TEST_F(Shapes, RectangleBevelDrawsDarkAndBrightEdges) {
  Rect(20, 20, 40, 30, Color(0.4f, 0.4f, 0.4f));
  const Rgba plainBottom = At(40, 50), plainTop = At(40, 19);
  EXPECT_TRUE(Near(plainBottom, kWhite));
  Clear(kWhite);
  Rect(20, 20, 40, 30, Color(0.4f, 0.4f, 0.4f), SetOf(rdoBevel));
  // Below the fill only the bright edge (0.4 x 0.7); above it the dark edge (0.4 x 1.5) shows.
  EXPECT_TRUE(Near(At(40, 50), Rgba{71, 71, 71}, 20)) << At(40, 50);
  const Rgba top = At(40, 19);
  EXPECT_LT(top.R, plainTop.R);
  EXPECT_GT(top.R, 71 + 20) << "top edge is the darker colour factor: " << top;
  EXPECT_TRUE(Near(At(40, 35), Rgba{102, 102, 102}));
}

TEST_F(Shapes, LineColoursRunFromEndToEnd) {
  auto& l = fRender->mRenderDrawLine;
  l = {};
  l.PointA = {10, 40.5f};
  l.PointB = {118, 40.5f};
  l.ColorA = Color(1, 0, 0);
  l.ColorB = Color(0, 0, 1);
  l.LineWidth = 3;
  fRender->DrawLine();
  const Rgba a = At(12, 40), m = At(64, 40), b = At(116, 40);
  EXPECT_GT(a.R, 230);
  EXPECT_LT(a.B, 30);
  EXPECT_GT(b.B, 230);
  EXPECT_LT(b.R, 30);
  EXPECT_NEAR(m.R, 128, 12);
  EXPECT_NEAR(m.B, 128, 12);
  EXPECT_TRUE(Near(At(64, 45), kWhite));
  // Invisible at both ends: nothing; one visible end is enough to draw.
  l.PointA = {10, 80.5f};
  l.PointB = {118, 80.5f};
  l.ColorA.A = 0.01f;
  l.ColorB.A = 0.01f;
  fRender->DrawLine();
  EXPECT_TRUE(Near(At(64, 80), kWhite)) << At(64, 80);
  l.ColorB.A = 1;
  fRender->DrawLine();
  EXPECT_FALSE(Near(At(110, 80), kWhite)) << At(110, 80);
}

TEST_F(Shapes, EllipseFillRotationAndWireframe) {
  Ellipse(40, 40, 30, 10, Color(0, 0, 1));
  EXPECT_TRUE(Near(At(40, 40), kBlue));
  EXPECT_TRUE(Near(At(65, 40), kBlue)) << At(65, 40);
  EXPECT_TRUE(Near(At(40, 56), kWhite)) << At(40, 56);
  // Turned by π/2 the long axis is vertical.
  Clear(kWhite);
  Ellipse(64, 64, 30, 10, Color(0, 0, 1), 0, 3.14159265f / 2);
  EXPECT_TRUE(Near(At(64, 90), kBlue)) << At(64, 90);
  EXPECT_TRUE(Near(At(90, 64), kWhite)) << At(90, 64);

  // Wireframe: white spokes of the fan over the fill; the first runs straight up.
  Clear(kWhite);
  Ellipse(64, 64, 30, 30, Color(0, 0, 1), SetOf(rdoWireframe));
  const Rgba l = At(63, 50), r = At(64, 50);
  EXPECT_GT(std::max(l.R, r.R), 150) << l << " " << r;
  // Between two spokes.
  EXPECT_TRUE(Near(At(78, 69), kBlue)) << At(78, 69);
  EXPECT_EQ(fRender->BlendMode(), bmAlpha);
  GLint mode[2] = {};
  glGetIntegerv(GL_POLYGON_MODE, mode);
  EXPECT_EQ(mode[0], GL_FILL);
  Clear(kWhite);
  Ellipse(64, 64, 30, 30, Color(0, 0, 1));
  EXPECT_TRUE(Near(At(63, 50), kBlue));
  EXPECT_TRUE(Near(At(64, 50), kBlue));
}

TEST_F(Shapes, EllipseShadowAndTinyEllipses) {
  Ellipse(40, 40, 20, 20, Color(0, 0, 1), SetOf(rdoShadow));
  // Below the bottom, three copies (offsets 3, 3, 4 down) overlap: 255 x 0.875^3.
  EXPECT_TRUE(Near(At(40, 61), Rgba{171, 171, 171}, 6)) << At(40, 61);
  EXPECT_TRUE(Near(At(18, 40), kWhite));
  // Radii summing under 1.39 pixels have no outline points; a single point has no step.
  Clear(kWhite);
  for (float rad : {0.5f, 1.0f, 2.0f}) Ellipse(64, 64, rad, rad, Color(0, 0, 0), SetOf(rdoBevel) | SetOf(rdoWireframe));
  EXPECT_TRUE(Near(At(64, 64), kWhite)) << At(64, 64);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Shapes, ArcSegmentRingAndTrim) {
  Arc(0, 90, 20, 40);
  EXPECT_TRUE(Near(Polar(45, 30), kBlue)) << Polar(45, 30);
  EXPECT_TRUE(Near(Polar(5, 30), kBlue)) << Polar(5, 30);
  EXPECT_TRUE(Near(Polar(45, 10), kWhite)) << "inside the hole";
  EXPECT_TRUE(Near(Polar(135, 30), kWhite)) << "outside the angles";
  EXPECT_TRUE(Near(Polar(-20, 30), kWhite)) << "below the start";
  // Trimmed by 10 pixels of arc length at each end.
  Clear(kWhite);
  Arc(0, 90, 20, 40, 10);
  EXPECT_TRUE(Near(Polar(5, 38), kWhite)) << Polar(5, 38);
  EXPECT_TRUE(Near(Polar(85, 38), kWhite)) << Polar(85, 38);
  EXPECT_TRUE(Near(Polar(45, 30), kBlue));
}

TEST_F(Shapes, ArcWithoutHoleAndTooFewPoints) {
  // No inner radius: no inner trim, a pie slice instead of nothing.
  Arc(0, 90, 0, 40, 5);
  EXPECT_TRUE(Near(Polar(45, 20), kBlue)) << Polar(45, 20);
  EXPECT_TRUE(Near(Polar(45, 5), kBlue)) << Polar(45, 5);
  // An angle range giving one point per edge draws nothing.
  Clear(kWhite);
  Arc(0, 5, 20, 40);
  EXPECT_TRUE(Near(Polar(2, 30), kWhite)) << Polar(2, 30);
  Arc(0, 90, 20, 40, 0, 0, Color(0, 0, 1, 0.01f));
  EXPECT_TRUE(Near(Polar(45, 30), kWhite));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Shapes, ArcShadowAndBevel) {
  Arc(0, 90, 20, 40, 0, SetOf(rdoShadow));
  // Two of the three copies (alpha 0.1666 each) reach 2 pixels below the ring's lower end:
  // 255 x 0.8334^2; the third is offset by 1 only.
  EXPECT_TRUE(Near(At(90, 66), Rgba{177, 177, 177}, 3)) << At(90, 66);
  EXPECT_TRUE(Near(At(90, 61), kBlue));
  Clear(kWhite);
  Arc(0, 90, 20, 40, 0, SetOf(rdoBevel), Color(0.4f, 0.4f, 0.4f));
  EXPECT_FALSE(Near(At(90, 64), kWhite)) << "bright edge under the ring: " << At(90, 64);
}

TEST_F(Shapes, ShapesUnbindTexturesAndFollowTheStencil) {
  TzTexture* t = Solid(u"tex#8CP", Byte4(255, 0, 0));
  fRender->SetTexture0(t);
  fRender->SetTexture1(t);
  Rect(0, 0, 10, 10, Color(0, 0, 1));
  EXPECT_EQ(fRender->Texture0(), nullptr);
  EXPECT_EQ(fRender->Texture1(), nullptr);
  // Stencil 1 in the left half only; an ellipse tested for equality shows only there.
  fRender->mStencilSettings = {1, 0xFF, 0xFF, stf_Always};
  Rect(0, 0, 64, kH, Color(1, 1, 1));
  fRender->mStencilSettings = {1, 0xFF, 0, stf_Equal};
  Ellipse(64, 64, 30, 30, Color(0, 0, 1));
  fRender->mStencilSettings = {};
  EXPECT_TRUE(Near(At(50, 64), kBlue));
  EXPECT_TRUE(Near(At(80, 64), kWhite));
}

TEST_F(Shapes, PointIsWhiteAndKeepsTexturing) {
  Clear({0, 0, 0, 255});
  fRender->DrawPoint(30.5f, 30.5f, 5);
  EXPECT_TRUE(Near(At(30, 30), kWhite));
  EXPECT_TRUE(Near(At(32, 32), kWhite));
  EXPECT_TRUE(Near(At(36, 30), Rgba{0, 0, 0}));
  GLboolean enabled = GL_TRUE;
  glGetBooleanv(GL_TEXTURE_2D, &enabled);
  EXPECT_FALSE(enabled) << "no texture bound: texturing stays off";
  TzTexture* t = Solid(u"tex#8CP", Byte4(255, 0, 0));
  fRender->SetTexture0(t);
  fRender->DrawPoint(60.5f, 60.5f, 3);
  EXPECT_TRUE(Near(At(60, 60), kWhite));
  glGetBooleanv(GL_TEXTURE_2D, &enabled);
  EXPECT_TRUE(enabled);
  EXPECT_EQ(fRender->Texture0(), t);
}

}  // namespace
