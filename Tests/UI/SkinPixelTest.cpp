// Skins and the cursor drawn by the OpenGL renderer into a window and read back.
#include <memory>

#include "Render/RenderTestUtil.h"
#include "UI/zUI_DefTheme.h"
#include "UI/zUI_Object.h"
#include "UI/zUI_Skins.h"

using namespace rtest;

namespace {

const Rgba kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255}, kYellow{255, 255, 0},
    kBlack{0, 0, 0};

class SkinPixelTest : public GLRenderTest {
 protected:
  void SetUp() override {
    GLRenderTest::SetUp();
    Start();
    Clear();
    fApp = std::make_unique<TzUI_Application>();
  }
  void TearDown() override {
    fSkin.reset();
    fApp.reset();
    GLRenderTest::TearDown();
  }
  TzUI_SkinManager& Skins() { return *fApp->SkinManager(); }
  // A picture registered under the name a UI skin loads it by (the renderer frees it).
  void UIPicture(const TzString& aName, const TzGraphic& aGraphic) { Texture(UIImageName(aName), aGraphic); }
  // aSize x aSize: corners red, top and bottom edges green, left and right edges blue, centre
  // white, for side borders of aBorderX and top and bottom borders of aBorderY pixels.
  void NineSlicePicture(const TzString& aName, int aSize, int aBorderX, int aBorderY) {
    UIPicture(aName, MakeGraphic(aSize, aSize, false, [&](int x, int y) {
                const bool edgeX = x < aBorderX || x >= aSize - aBorderX;
                const bool edgeY = y < aBorderY || y >= aSize - aBorderY;
                if (edgeX && edgeY) return Byte4(255, 0, 0);
                if (edgeY) return Byte4(0, 255, 0);
                if (edgeX) return Byte4(0, 0, 255);
                return Byte4(255, 255, 255);
              }));
  }
  void Draw(const TzRect4f& aBounds, TzColor4f aColor = {1, 1, 1, 1}) {
    fSkin->DrawRect(aBounds, aColor);
    glFinish();
  }

  std::unique_ptr<TzUI_Application> fApp;
  std::unique_ptr<TzUI_Skin> fSkin;
};

TEST_F(SkinPixelTest, NineSliceKeepsCornersAndStretchesEdgesAndCentre) {
  NineSlicePicture(u"UI:Frame.png", 64, 8, 8);
  // 8-pixel borders into a 100 x 40 rectangle at (10, 20).
  fSkin = Skins().CreateSkin(u"UI:Frame.png", 8, 8, 8, 8);
  Draw({10, 20, 110, 60});
  struct Probe {
    int X, Y;
    Rgba Color;
    const char* What;
  } probes[] = {
      {10, 20, kRed, "top-left corner"},     {17, 27, kRed, "corner's inner pixel"}, {18, 20, kGreen, "top edge"},
      {101, 27, kGreen, "top edge end"},     {102, 20, kRed, "top-right corner"},    {109, 59, kRed, "bottom-right"},
      {10, 28, kBlue, "left edge"},          {17, 51, kBlue, "left edge end"},       {10, 52, kRed, "bottom-left"},
      {60, 52, kGreen, "bottom edge"},       {109, 40, kBlue, "right edge"},         {18, 28, kWhite, "centre"},
      {101, 51, kWhite, "centre corner"},    {9, 20, kBlack, "outside left"},        {110, 40, kBlack, "outside right"},
      {60, 60, kBlack, "outside bottom"},
  };
  for (const Probe& p : probes) EXPECT_TRUE(Near(At(p.X, p.Y), p.Color, 2)) << p.What << ": " << At(p.X, p.Y);
}

TEST_F(SkinPixelTest, NineSliceWithoutSideBordersStretchesTopAndBottomEdgesAcross) {
  NineSlicePicture(u"UI:Bar.png", 64, 0, 8);
  fSkin = Skins().CreateSkin(u"UI:Bar.png", 0, 8, 0, 8);
  Draw({10, 20, 110, 60});
  struct Probe {
    int X, Y;
    Rgba Color;
  } probes[] = {{10, 20, kGreen}, {10, 27, kGreen}, {109, 59, kGreen}, {10, 28, kWhite}, {109, 51, kWhite},
                {60, 40, kWhite}, {9, 40, kBlack}, {110, 40, kBlack}};
  for (const Probe& p : probes) EXPECT_TRUE(Near(At(p.X, p.Y), p.Color, 2)) << p.X << ", " << p.Y << ": " << At(p.X, p.Y);
}

TEST_F(SkinPixelTest, TiledImageIsOneTexelPerPixelCentredOnTheControl) {
  // 8 x 8 texels, each a distinct colour.
  auto texel = [](int x, int y) { return Byte4(x * 32, y * 32, (x + y) % 2 ? 255 : 0); };
  UIPicture(u"UI:Tile.png", MakeGraphic(8, 8, false, texel));
  fSkin = Skins().CreateImage(u"UI:Tile.png", true);
  const int left = 20, top = 16, width = 60, height = 44;
  Draw({static_cast<float>(left), static_cast<float>(top), static_cast<float>(left + width),
        static_cast<float>(top + height)});
  int wrong = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Texel 0 sits at the control's centre.
      const int tx = ((x - width / 2) % 8 + 8) % 8, ty = ((y - height / 2) % 8 + 8) % 8;
      const TzColor4b want = texel(tx, ty);
      const Rgba got = At(left + x, top + y);
      if (!Near(got, {want.R, want.G, want.B}, 3)) {
        if (++wrong <= 3) ADD_FAILURE() << "pixel " << x << ", " << y << ": " << got;
      }
    }
  EXPECT_EQ(wrong, 0);
}

TEST_F(SkinPixelTest, GeometryRectUnderAHalfTransparentOwner) {
  // The owner's draw colour carries its alpha 0.5: default fill alpha 0.5 gives 0.25, the
  // border's 1 gives 0.5.
  TzUI_Object* owner = TzUI_Object::Create<TzUI_Object>(fApp->MainModality());
  owner->SetColor({1, 1, 1, 0.5f});
  fSkin = Skins().CreateCustom(SkinClassOf<TzUI_GeometryRectSkin>());
  Draw({20.5f, 20.5f, 100.5f, 60.5f}, owner->GetDrawColor());
  EXPECT_TRUE(Near(At(60, 40), {64, 64, 64}, 2)) << At(60, 40);
  // The one-pixel border: 0.5 x 255 on black, or blended over the fill (+ 0.5 x 64) where
  // the fill reaches the edge pixel.
  for (const auto& [x, y] : {std::pair{20, 40}, {60, 20}, {100, 40}, {60, 60}}) {
    const Rgba edge = At(x, y);
    EXPECT_TRUE(edge.R >= 126 && edge.R <= 162 && Near(edge, {edge.R, edge.R, edge.R}, 0)) << x << ", " << y << ": " << edge;
  }
  EXPECT_TRUE(Near(At(10, 40), kBlack, 0)) << At(10, 40);
}

TEST_F(SkinPixelTest, GeometryEllipseFillsInsideTheBoundsWithoutBorder) {
  auto ellipse = Skins().CreateCustom(SkinClassOf<TzUI_GeometryEllipseSkin>());
  static_cast<TzUI_GeometryEllipseSkin&>(*ellipse).SetColor({1, 1, 0, 1});
  fSkin = std::move(ellipse);
  Draw({20, 20, 100, 60});
  EXPECT_TRUE(Near(At(60, 40), kYellow, 2)) << At(60, 40);
  EXPECT_TRUE(Near(At(22, 40), kYellow, 2)) << At(22, 40);
  EXPECT_TRUE(Near(At(22, 22), kBlack, 0)) << At(22, 22);  // outside the curve, inside the bounds
}

TEST_F(SkinPixelTest, AMissingPictureDrawsTheDefaultRectangleTimesTheTint) {
  fSkin = Skins().CreateImage(u"UI:NotThere.png", false);
  EXPECT_EQ(fMessages.size(), 1u);  // the renderer says the file was not found
  Draw({20.5f, 20.5f, 100.5f, 60.5f}, {1, 0, 0, 1});
  EXPECT_TRUE(Near(At(60, 40), {128, 0, 0}, 2)) << At(60, 40);
  EXPECT_TRUE(Near(At(20, 40), kRed, 2)) << At(20, 40);
  // An undecodable picture is the same.
  AddFile(u"UI:Broken.png", {1, 2, 3, 4});
  fSkin = Skins().CreateSkin(u"UI:Broken.png", 4, 4, 4, 4);
  Clear();
  Draw({20.5f, 20.5f, 100.5f, 60.5f}, {0, 1, 0, 1});
  EXPECT_TRUE(Near(At(60, 40), {0, 128, 0}, 2)) << At(60, 40);
}

TEST_F(SkinPixelTest, CursorHotSpotLandsOnTheMousePosition) {
  // One 32 x 38 cell, transparent but for a magenta pixel at (5, 9).
  TzTexture* sheet = Texture(u"Sheet#PCS", MakeGraphic(32, 38, true, [](int x, int y) {
                               return x == 5 && y == 9 ? Byte4(255, 0, 255) : Byte4(0, 0, 0, 0);
                             }));
  TzUI_AnimImageMouseCursor cursor(fApp.get());
  cursor.SetTexture(sheet, 32, 38, 0, true);
  cursor.mOffset = {5, 9};
  cursor.Draw({60, 70}, 0.1f);
  glFinish();
  EXPECT_TRUE(Near(At(60, 70), {255, 0, 255}, 2)) << At(60, 70);
  for (const auto& [x, y] : {std::pair{59, 70}, {61, 70}, {60, 69}, {60, 71}})
    EXPECT_TRUE(Near(At(x, y), kBlack, 0)) << x << ", " << y << ": " << At(x, y);
}

}  // namespace
