// The game's theme drawn by the OpenGL renderer and read back: the darkened backdrop behind a
// query, the blinking caret, the edit's borders reaching past the field, and the rectangle in
// place of a missing picture.
#include <cmath>
#include <numbers>

#include "Common/ShippedFonts.h"
#include "Theme/zgTheme.h"
#include "Render/RenderTestUtil.h"
#include "UI/zUI_ObjAnim.h"
#include "UI/zUI_SkinEdit.h"

using namespace rtest;

namespace {

const Rgba kBlack{0, 0, 0};

class ThemePixelTest : public GLRenderTest {
 protected:
  void SetUp() override {
    GLRenderTest::SetUp();
    ASSERT_TRUE(shipped::RegisterFonts()) << "shipped faces missing";
    Start();
    fApp = std::make_unique<TzUI_Application>();
    fApp->SetSize({float(kW), float(kH)});
    fApp->SetTheme(ThemeClassOf<TzgTheme>());
    fApp->SetDrawCursor(false);
  }
  void TearDown() override {
    fApp.reset();
    zpClearAppFonts();
    GLRenderTest::TearDown();
  }
  // One frame over a cleared window after aTimeDelta seconds.
  void Frame(float aTimeDelta, Rgba aBackground = kBlack) {
    Clear(aBackground);
    fApp->Update(aTimeDelta);
    fRender->Flush();
    glFinish();
  }
  // A UI picture made in memory, under the name a skin loads it by.
  void UIPicture(const TzString& aName, int aSize, int aBorder) {
    Texture(UIImageName(aName), MakeGraphic(aSize, aSize, false, [&](int x, int y) {
              const bool edgeX = x < aBorder || x >= aSize - aBorder, edgeY = y < aBorder || y >= aSize - aBorder;
              if (edgeX && edgeY) return Byte4(255, 0, 0);
              if (edgeX || edgeY) return Byte4(0, 255, 0);
              return Byte4(255, 255, 255);
            }));
  }
  TzUI_Modality* Main() const { return fApp->MainModality(); }

  std::unique_ptr<TzUI_Application> fApp;
};

TEST_F(ThemePixelTest, QueryDarkensWhatLiesBehindByThreeTenths) {
  const Rgba background{200, 100, 50};
  Frame(0, background);
  EXPECT_TRUE(Near(At(10, 10), background)) << At(10, 10);
  fApp->ShowQuery(u"?", {}, {});
  TzUI_Modality* modality = fApp->CurrentModality();
  FinishControlAnimations(modality);
  Frame(0, background);
  // The window has no picture; below its answer buttons only the backdrop lies.
  for (const auto& [x, y] : {std::pair{10, 100}, {120, 120}, {3, 70}})
    EXPECT_TRUE(Near(At(x, y), {140, 70, 35})) << x << ", " << y << ": " << At(x, y);
  // Half-way through its fade the modality darkens half as much; at alpha 0 not at all.
  modality->SetColor({1, 1, 1, 0.5f});
  Frame(0, background);
  EXPECT_TRUE(Near(At(10, 100), {170, 85, 43})) << At(10, 100);
  modality->SetColor({1, 1, 1, 0});
  Frame(0, background);
  EXPECT_TRUE(Near(At(10, 100), background)) << At(10, 100);
}

TEST_F(ThemePixelTest, CaretIsTwoByTwentyAtTheTextEndAndBlinks) {
  Solid(UIImageName(u"UI:Edit.png"), {0, 0, 0, 255}, false);
  auto* edit = TzUI_Object::Create<TzUI_Edit>(Main());
  edit->SetBounds(10, 40, 100, 30);
  const TzString text = u"Дождь ";
  edit->SetText(text);
  edit->SetFocus();
  ASSERT_EQ(edit->CaretPos(), 6);
  TzUI_Label* label = edit->EditText();
  TzRect4f rect{0, 0, label->Width(), label->Height()};
  const float centre = 10 + label->Left() + label->Font().PosOfChar(text, 6, rect, label->TextFlags()).X;
  const int x = static_cast<int>(std::floor(centre));
  const int top = 40 + 5;  // 20 high, centred in the 30-pixel field
  auto lit = [&](int aX, int aY) { return At(aX, aY).R > 60; };
  auto column = [&] {
    int n = 0;
    for (int y = 30; y < 80; ++y) n += lit(x, y);
    return n;
  };
  auto row = [&] {
    int n = 0;
    for (int dx = -5; dx <= 5; ++dx) n += lit(x + dx, top + 10);
    return n;
  };

  // |sin(5 t)|: full at t = pi / 10, gone at pi / 5, full again at 3 pi / 10.
  const float quarter = std::numbers::pi_v<float> / 10;
  Frame(quarter);
  EXPECT_EQ(column(), 20);
  EXPECT_EQ(row(), 2);
  EXPECT_TRUE(lit(x, top) && lit(x, top + 19) && !lit(x, top - 1) && !lit(x, top + 20));
  EXPECT_NEAR(At(x, top + 10).R, 128, 4) << "white at half strength";
  Frame(quarter);
  EXPECT_EQ(column(), 0) << "off";
  Frame(quarter);
  EXPECT_EQ(column(), 20) << "on again";
  // Without the focus there is no caret at all.
  Main()->SetFocusedObject(nullptr);
  Frame(0);
  Frame(quarter * 2);
  EXPECT_EQ(column(), 0);
}

TEST_F(ThemePixelTest, EditBordersReachTwoPixelsPastTheField) {
  UIPicture(u"UI:Edit.png", 48, 10);
  auto* edit = TzUI_Object::Create<TzUI_Edit>(Main());
  edit->SetBounds(20, 20, 80, 30);
  Main()->SetFocusedObject(nullptr);
  FinishControlAnimations(edit);
  ASSERT_EQ(edit->CurrentState(), edit->NormalState());
  Frame(0);
  // Normal: tinted half grey; the picture covers (18, 18) to (102, 52).
  const Rgba red{128, 0, 0}, green{0, 128, 0}, white{128, 128, 128};
  struct Probe {
    int X, Y;
    Rgba Color;
    const char* What;
  } probes[] = {
      {18, 18, red, "top-left corner, 2 pixels out"}, {27, 27, red, "corner's inner pixel"},
      {28, 18, green, "top edge"},                    {101, 51, red, "bottom-right corner"},
      {18, 35, green, "left edge"},                   {60, 35, white, "centre"},
      {17, 17, kBlack, "outside"},                    {102, 35, kBlack, "outside right"},
      {60, 52, kBlack, "outside bottom"},
  };
  for (const Probe& p : probes) EXPECT_TRUE(Near(At(p.X, p.Y), p.Color, 3)) << p.What << ": " << At(p.X, p.Y);
}

TEST_F(ThemePixelTest, AMissingButtonPictureDrawsTheRectangleWhereItWouldBe) {
  auto* button = TzUI_Object::Create<TzUI_Button>(Main());
  button->SetBounds(20, 20, 80, 30);
  Main()->SetFocusedObject(nullptr);
  FinishControlAnimations(button);
  Frame(0);
  // The picture's place, 5 pixels out on every side, (15, 15) to (105, 55): a half-white fill
  // with a brighter border line along its edges.
  for (const auto& [x, y] : {std::pair{60, 25}, {16, 30}, {103, 30}, {60, 17}, {60, 53}})
    EXPECT_TRUE(Near(At(x, y), {128, 128, 128}, 3)) << "fill " << x << ", " << y << ": " << At(x, y);
  for (const auto& [x, y] : {std::pair{15, 30}, {104, 30}, {60, 15}, {60, 54}})
    EXPECT_GT(At(x, y).R, 180) << "border " << x << ", " << y << ": " << At(x, y);
  for (const auto& [x, y] : {std::pair{13, 30}, {106, 30}, {60, 13}, {60, 56}})
    EXPECT_TRUE(Near(At(x, y), kBlack)) << "outside " << x << ", " << y << ": " << At(x, y);
  int reports = 0;
  for (const TzString& m : fMessages) reports += m.find(u"UI:Button_01.png") != TzString::npos;
  EXPECT_EQ(reports, 1);
}

}  // namespace
