// Skins as the recording renderer sees them: image names, nine-slice frames and pieces, frame
// counts, geometry colours, the missing-picture rectangle and texture references.
#include <cmath>

#include "UIHarness.h"

namespace uitest {
namespace {

// Test fixture on UIHarness, whose recording renderer collects each draw as a DrawCall in
// mRender->mCalls, so tests check geometry and colours without reading pixels.
class SkinTest : public UIHarness {
 protected:
  // A plain picture of aWidth x aHeight registered under the UI name of aName.
  TzTexture* Picture(const TzString& aName, int aWidth, int aHeight) {
    TzGraphic g;
    g.Width = aWidth;
    g.Height = aHeight;
    // Four bytes per pixel, each set to 200. The size_t cast makes the multiplication happen in
    // size_t rather than int.
    g.Pixels.assign(static_cast<size_t>(aWidth) * aHeight * 4, 200);
    return mRender->CreateTexture(UIImageName(aName), g, false);
  }
  TzUI_SkinManager& Skins() { return *mApp->SkinManager(); }
  // Both overloads pack left, top, width and height into a TzRect4f, so Right and Bottom hold
  // width and height. ExpectRect's "(width)" and "(height)" labels rely on this.
  static TzRect4f LTWH(const TzRect4f_& r) { return {r.fLeft, r.fTop, r.fWidth, r.fHeight}; }
  static TzRect4f LTWH(const TzRect4f& r) { return {r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top}; }
};

// Compares all four fields with float tolerance and names the rectangle in any failure message.
void ExpectRect(const TzRect4f& aGot, const TzRect4f& aWant, const std::string& aWhat) {
  EXPECT_FLOAT_EQ(aGot.Left, aWant.Left) << aWhat;
  EXPECT_FLOAT_EQ(aGot.Top, aWant.Top) << aWhat;
  EXPECT_FLOAT_EQ(aGot.Right, aWant.Right) << aWhat << " (width)";
  EXPECT_FLOAT_EQ(aGot.Bottom, aWant.Bottom) << aWhat << " (height)";
}

// The cases show that CSL is appended when there are no flags. Only text after the last '#' counts
// as flags, so "a#b.png" keeps its inner '#'. Upper-case flags and digits are kept, lower-case
// ones are dropped, and a bare '#' gets CSL.
TEST(UIImageName, ForcesCSLAndKeepsTheOtherFlags) {
  struct Case {
    TzString In, Out;
  } cases[] = {{u"UI:Button.png", u"UI:Button.png#CSL"},
               {u"UI:Button.png#NC", u"UI:Button.png#NCSL"},
               {u"UI:Back.jpg#ls0c", u"UI:Back.jpg#0CSL"},
               {u"UI:a#b.png#Ps", u"UI:a#b.png#PCSL"},
               {u"UI:Empty.png#", u"UI:Empty.png#CSL"}};
  for (const Case& c : cases) EXPECT_EQ(Utf8(UIImageName(c.In)), Utf8(c.Out));
}

// With borders L=8, T=6, R=10, B=4 on 64 x 48, frame 0 is the whole picture. Frames 1 to 4 are the
// left, right, top and bottom edges. Frames 5 to 8 are the top-left, bottom-left, top-right and
// bottom-right corners, and frame 9 is the centre. For example, the right edge starts at x = 64 -
// 10 = 54 and is 48 - 4 - 6 = 38 high.
TEST_F(SkinTest, CreateSkinCutsTheNineSlicePieces) {
  Picture(u"UI:Frame.png", 64, 48);
  auto skin = Skins().CreateSkin(u"UI:Frame.png", 8, 6, 10, 4);
  ASSERT_EQ(skin->Frames().size(), 10u);
  const float W = 64, H = 48, L = 8, T = 6, R = 10, B = 4;
  const TzRect4f want[10] = {
      {0, 0, W, H},                  {0, T, L, H - B - T},     {W - R, T, R, H - B - T}, {L, 0, W - R - L, T},
      {L, H - B, W - R - L, B},      {0, 0, L, T},             {0, H - B, L, B},         {W - R, 0, R, T},
      {W - R, H - B, R, B},          {L, T, W - R - L, H - B - T}};
  for (size_t i = 0; i < 10; ++i) {
    ExpectRect(LTWH(skin->Frames()[i]->mTexRect), want[i], "frame " + std::to_string(i));
    EXPECT_EQ(skin->Frames()[i]->Texture()->FileName(), u"UI:Frame.png#CSL");
  }
  // GetSize(4) gives the full 64 x 48 picture, while GetSize(10) gives zero width.
  EXPECT_EQ(skin->GetSize(4).X, 64);
  EXPECT_EQ(skin->GetSize(4).Y, 48);
  EXPECT_EQ(skin->GetSize(10).X, 0);
  EXPECT_FALSE(skin->Repeat());
}

// The nine draws keep the corners at 8 x 8 and stretch the rest. The left edge sits at (100, 58)
// and is 40 - 16 = 24 high. The centre is 200 - 16 = 184 wide.
TEST_F(SkinTest, NineSliceIntoA200By40Rectangle) {
  Picture(u"UI:Frame.png", 64, 64);
  auto skin = Skins().CreateSkin(u"UI:Frame.png", 8, 8, 8, 8);
  skin->DrawRect({100, 50, 300, 90}, {1, 1, 1, 1});
  // Edges, corners, centre: frames 1..9 in that order, stretched.
  const TzRect4f want[] = {{100, 58, 8, 24}, {292, 58, 8, 24}, {108, 50, 184, 8}, {108, 82, 184, 8},
                           {100, 50, 8, 8},  {100, 82, 8, 8},  {292, 50, 8, 8},   {292, 82, 8, 8},
                           {108, 58, 184, 24}};
  ASSERT_EQ(mRender->mCalls.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    const DrawCall& c = mRender->mCalls[i];
    ExpectRect(LTWH(c.Dst), want[i], "piece " + std::to_string(i + 1));
    EXPECT_FALSE(c.Repeat);
    EXPECT_EQ(c.Blend, bmAlpha);
  }
  // The corner's source is its own 8 x 8 of the picture.
  ExpectRect(LTWH(mRender->mCalls[6].Src), {56, 0, 8, 8}, "top-right source");
}

// With zero side borders, the side edges and all four corners have zero width and are not drawn.
// The top and bottom edges span the full 200 pixels.
TEST_F(SkinTest, NineSliceWithoutSideBordersDrawsNoSideEdges) {
  Picture(u"UI:Bar.png", 64, 64);
  auto skin = Skins().CreateSkin(u"UI:Bar.png", 0, 8, 0, 8);
  skin->DrawRect({0, 0, 200, 40}, {1, 1, 1, 1});
  // Top, bottom, centre; the corners are as wide as the side borders: nothing.
  ASSERT_EQ(mRender->mCalls.size(), 3u);
  ExpectRect(LTWH(mRender->mCalls[0].Dst), {0, 0, 200, 8}, "top");
  ExpectRect(LTWH(mRender->mCalls[1].Dst), {0, 32, 200, 8}, "bottom");
  ExpectRect(LTWH(mRender->mCalls[2].Dst), {0, 8, 200, 24}, "centre");
}

// The borders here exceed the 16-pixel picture, the control, or both. Texture rectangles must
// never invert, and every draw that is issued must have a finite, positive size.
TEST_F(SkinTest, BordersLargerThanPictureOrControlGiveNoNegativeOrNaNPieces) {
  struct Case {
    const char* What;
    int Border;
    TzRect4f Bounds;
  } cases[] = {{"larger than the picture", 40, {0, 0, 200, 200}},
               {"larger than the control", 12, {10, 10, 30, 30}},
               {"both", 100, {0, 0, 20, 20}}};
  Picture(u"UI:Small.png", 16, 16);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    auto skin = Skins().CreateSkin(u"UI:Small.png", c.Border, c.Border, c.Border, c.Border);
    for (const auto& frame : skin->Frames()) {
      EXPECT_GE(frame->mTexRect.Right, frame->mTexRect.Left);
      EXPECT_GE(frame->mTexRect.Bottom, frame->mTexRect.Top);
    }
    // Cleared so that only this skin's draws are checked; the calls accumulate across loop
    // iterations.
    mRender->mCalls.clear();
    skin->DrawRect(c.Bounds, {1, 1, 1, 1});
    for (const DrawCall& d : mRender->mCalls) {
      EXPECT_TRUE(std::isfinite(d.Dst.fWidth) && std::isfinite(d.Dst.fHeight));
      EXPECT_GT(d.Dst.fWidth, 0);
      EXPECT_GT(d.Dst.fHeight, 0);
    }
  }
}

// Of the counts tried, only a single frame draws anything; zero, two and nine frames issue no
// draw.
TEST_F(SkinTest, FrameCountDecidesWhatDrawRectDraws) {
  Picture(u"UI:Pic.png", 32, 32);
  struct Case {
    int Frames;
    size_t Draws;
  } cases[] = {{0, 0}, {1, 1}, {2, 0}, {9, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Frames);
    TzUI_TextureSkin skin(&Skins());
    for (int i = 0; i < c.Frames; ++i) skin.AddFrame(UIImageName(u"UI:Pic.png"), 0, 0, -1, -1);
    mRender->mCalls.clear();
    skin.DrawRect({0, 0, 10, 10}, {1, 1, 1, 1});
    EXPECT_EQ(mRender->mCalls.size(), c.Draws);
  }
}

// The stretched image samples the whole 32 x 16 picture and passes the tint through unchanged.
TEST_F(SkinTest, StretchedAndTiledImages) {
  Picture(u"UI:Pic.png", 32, 16);
  auto stretched = Skins().CreateImage(u"UI:Pic.png", false);
  stretched->DrawRect({10, 10, 110, 60}, {0.5f, 1, 1, 0.75f});
  auto tiled = Skins().CreateImage(u"UI:Pic.png", true);
  tiled->DrawRect({10, 10, 110, 60}, {1, 1, 1, 1});
  ASSERT_EQ(mRender->mCalls.size(), 2u);
  ExpectRect(LTWH(mRender->mCalls[0].Src), {0, 0, 32, 16}, "stretched source");
  EXPECT_FLOAT_EQ(mRender->mCalls[0].Color.R, 0.5f);
  EXPECT_FLOAT_EQ(mRender->mCalls[0].Color.A, 0.75f);
  EXPECT_FALSE(mRender->mCalls[0].Repeat);
  // Tiled: a source as large as the control, centred on the picture's origin (widened by the
  // half texel the renderer samples inside).
  const DrawCall& t = mRender->mCalls[1];
  EXPECT_TRUE(t.Repeat);
  EXPECT_FLOAT_EQ(t.Src.fX, 0);
  EXPECT_FLOAT_EQ(t.Src.fY, 0);
  // The control is 100 x 50. The half texel on each side adds one, giving 101 x 51.
  EXPECT_FLOAT_EQ(t.Src.fWidth, 101);
  EXPECT_FLOAT_EQ(t.Src.fHeight, 51);
}

TEST_F(SkinTest, AnEmptyPictureDrawsTheDefaultRectangleTimesTheTint) {
  // A truncated PNG header that fails to decode.
  AddFile(u"UI:Broken.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
  struct Case {
    const char* What;
    std::unique_ptr<TzUI_TextureSkin> Skin;
  } cases[] = {{"missing image", Skins().CreateImage(u"UI:Missing.png", false)},
               {"missing nine-slice", Skins().CreateSkin(u"UI:Missing2.png", 4, 4, 4, 4)},
               {"undecodable", Skins().CreateImage(u"UI:Broken.png", true)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    mRender->mCalls.clear();
    // Whether the picture is missing or undecodable, one rectangle covers the bounds. Its fill is
    // the tint with alpha 0.4, and its one-pixel border is the tint itself.
    c.Skin->DrawRect({10, 20, 60, 40}, {1, 0.5f, 0.25f, 0.8f});
    ASSERT_EQ(mRender->mCalls.size(), 1u);
    const DrawCall& d = mRender->mCalls[0];
    EXPECT_EQ(d.Kind, DrawCall::kRect);
    ExpectRect(LTWH(d.Dst), {10, 20, 50, 20}, "placeholder");
    EXPECT_FLOAT_EQ(d.Color.G, 0.5f);
    EXPECT_FLOAT_EQ(d.Color.A, 0.4f);  // 0.5 x 0.8
    EXPECT_FLOAT_EQ(d.BorderColor.B, 0.25f);
    EXPECT_FLOAT_EQ(d.BorderColor.A, 0.8f);
    EXPECT_FLOAT_EQ(d.BorderWidth, 1);
  }
}

TEST_F(SkinTest, GeometrySkinsMultiplyTheOwnersColour) {
  auto rect = Skins().CreateCustom(SkinClassOf<TzUI_GeometryRectSkin>());
  auto ellipse = Skins().CreateCustom(SkinClassOf<TzUI_GeometryEllipseSkin>());
  // Default colours under a half-transparent owner: fill at 0.25, border at 0.5.
  rect->DrawFrame({0, 0, 100, 50}, {1, 1, 1, 0.5f}, 7);
  ellipse->DrawRect({0, 0, 100, 50}, {0.5f, 1, 1, 0.5f});
  ASSERT_EQ(mRender->mCalls.size(), 2u);
  EXPECT_FLOAT_EQ(mRender->mCalls[0].Color.A, 0.25f);
  EXPECT_FLOAT_EQ(mRender->mCalls[0].BorderColor.A, 0.5f);
  EXPECT_FLOAT_EQ(mRender->mCalls[0].BorderWidth, 1);
  const DrawCall& e = mRender->mCalls[1];
  EXPECT_EQ(e.Kind, DrawCall::kEllipse);
  EXPECT_FLOAT_EQ(e.Color.R, 0.5f);
  EXPECT_FLOAT_EQ(e.Color.A, 0.25f);
  // The ellipse's centre and radii come from the 100 x 50 bounds, so the centre is (50, 25) and
  // the radii are 50 and 25.
  EXPECT_FLOAT_EQ(e.Center.X, 50);
  EXPECT_FLOAT_EQ(e.Center.Y, 25);
  EXPECT_FLOAT_EQ(e.Radius.X, 50);
  EXPECT_FLOAT_EQ(e.Radius.Y, 25);
}

// Registering the picture holds one reference, and each of the ten nine-slice frames adds one,
// giving 11. LoadFrame with true leaves the skin holding a single reference, and destroying the
// skin releases it.
TEST_F(SkinTest, EachFrameHoldsOneTextureReference) {
  TzTexture* t = Picture(u"UI:Frame.png", 64, 64);
  EXPECT_EQ(t->RefCount(), 1);
  {
    auto skin = Skins().CreateSkin(u"UI:Frame.png", 8, 8, 8, 8);
    EXPECT_EQ(t->RefCount(), 11);
    skin->LoadFrame(UIImageName(u"UI:Frame.png"), true);
    EXPECT_EQ(t->RefCount(), 2);
  }
  EXPECT_EQ(t->RefCount(), 1);
}

}  // namespace
}  // namespace uitest
