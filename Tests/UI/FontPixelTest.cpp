// UI text drawn by the OpenGL renderer with the shipped faces, read back from the window.
#include <gtest/gtest.h>

#include "Common/ShippedFonts.h"
#include "Render/RenderTestUtil.h"
#include "UI/zUI_Controls.h"
#include "UI/zUI_Fonts.h"

namespace {

using rtest::Rgba;

// Each test registers the shipped faces, starts the GL renderer and gets its own font manager,
// which TearDown frees first.
class FontPixels : public rtest::GLRenderTest {
 protected:
  void SetUp() override {
    GLRenderTest::SetUp();
    ASSERT_TRUE(shipped::RegisterFonts()) << "shipped faces missing: run scripts/install-deps.sh";
    Start();
    fManager = std::make_unique<TzUI_FontManager>();
  }
  void TearDown() override {
    fManager.reset();  // atlases go before the renderer
    zpClearAppFonts();
    GLRenderTest::TearDown();
  }
  // Text is drawn white over a cleared window, so a red channel above 40 is enough to mark ink.
  bool Ink(int aX, int aY) { return At(aX, aY).R > 40; }
  // Ink pixels of the window outside aRect (edges included in the rectangle).
  int InkOutside(const TzRect4f& aRect) {
    int n = 0;
    for (int y = 0; y < kH; y++)
      for (int x = 0; x < kW; x++)
        if (Ink(x, y) && (x < aRect.Left || x >= aRect.Right || y < aRect.Top || y >= aRect.Bottom)) n++;
    return n;
  }
  // The rectangle is clamped to the window. Left and top are cut with int() and right and bottom
  // rounded up with ceil, so partly covered pixels count. For example, 10.5..12.2 scans x = 10,
  // 11, 12.
  int InkInside(const TzRect4f& aRect) {
    int n = 0;
    for (int y = std::max(0, int(aRect.Top)); y < std::min(kH, int(std::ceil(aRect.Bottom))); y++)
      for (int x = std::max(0, int(aRect.Left)); x < std::min(kW, int(std::ceil(aRect.Right))); x++)
        if (Ink(x, y)) n++;
    return n;
  }
  std::unique_ptr<TzUI_FontManager> fManager;
  const TzColor4f kWhite{1, 1, 1, 1};
};

TEST_F(FontPixels, ALatinLineInksInsideItsMeasuredBox) {
  auto font = fManager->CreateFont(u"Tahoma", 8);
  TzRect4f box{10, 20, 128, 128};
  // DT_CALCRECT with no colour rewrites box to the measured box and draws nothing.
  font->DrawText(u"Vesperland, Hxg!", nullptr, box, nullptr, DT_CALCRECT);
  ASSERT_GT(box.Right - box.Left, 40);
  Clear();
  TzRect4f rect{10, 20, 128, 128};
  font->DrawText(u"Vesperland, Hxg!", &kWhite, rect, nullptr, 0);
  EXPECT_EQ(InkOutside(box), 0);
  EXPECT_GT(InkInside(box), 60);
  // The box is tight: ink reaches its first and last columns and rows.
  auto column = [&](int x) { return InkInside({float(x), box.Top, float(x + 1), box.Bottom}); };
  auto row = [&](int y) { return InkInside({box.Left, float(y), box.Right, float(y + 1)}); };
  // The last column inside is int(Right) - 1, since Right is exclusive.
  EXPECT_GT(column(int(box.Left)), 0);
  EXPECT_GT(column(int(box.Right) - 1), 0);
  EXPECT_GT(row(int(box.Top)), 0);
  EXPECT_GT(row(int(box.Bottom) - 1), 0);
}

TEST_F(FontPixels, FullCoverageDrawsOpaqueWhite) {
  auto font = fManager->CreateFont(u"Tahoma", 24);
  Clear();
  TzRect4f rect{10, 10, 128, 128};
  // The block is drawn first and measured afterwards into a fresh box, whose centre pixel is then
  // read.
  font->DrawText(u"\u2588", &kWhite, rect, nullptr, 0);  // a full block
  TzRect4f box{10, 10, 128, 128};
  font->DrawText(u"\u2588", nullptr, box, nullptr, DT_CALCRECT);
  const int cx = int((box.Left + box.Right) / 2), cy = int((box.Top + box.Bottom) / 2);
  const Rgba centre = At(cx, cy);
  // Full coverage must come out exactly 255, not blended down.
  EXPECT_EQ(centre.R, 255);
  EXPECT_EQ(centre.G, 255);
  EXPECT_EQ(centre.B, 255);
}

TEST_F(FontPixels, WrappedRowsStepOneRowHeightAndStayInTheirWidth) {
  auto font = fManager->CreateFont(u"Tahoma", 8);
  TzUI_FontContainer* c = font->Container();
  const TzString text = u"Rain falls on the dark city, and the street lights burn warm";
  std::vector<float> tops;
  float widest = 0;
  TzRect4f rect{4, 4, 124, 124};
  Clear();
  c->DrawText(text, &kWhite, rect, nullptr, DT_WORDBREAK,
              [&](TzUI_FontContainer*, const TCharDesc&, int32_t, const TzRect4f& aRect, float, float aY) {
                // Glyphs arrive row by row, so a y that differs from the last one starts a new
                // row.
                if (tops.empty() || tops.back() != aY) tops.push_back(aY);
                widest = std::max(widest, aRect.Right);
              });
  ASSERT_GE(tops.size(), 3u);
  // Rows step exactly one RowHeight, whatever the words.
  for (size_t i = 1; i < tops.size(); i++) EXPECT_EQ(tops[i] - tops[i - 1], c->RowHeight());
  EXPECT_LE(widest, 124);
  EXPECT_EQ(InkOutside({4, 4, 124, 124}), 0);
  // Every row has ink.
  for (float top : tops) EXPECT_GT(InkInside({4, top, 124, top + c->RowHeight()}), 10) << top;
}

TEST_F(FontPixels, NoInkOutsideTheClip) {
  auto font = fManager->CreateFont(u"Tahoma", 16);
  const TzRect4f clip{30, 30, 90, 60};
  Clear();
  TzRect4f rect{0, 0, 128, 128};
  font->DrawText(u"Ночь. Улица.\nФонарь. Аптека.\nWWWWWWWWW", &kWhite, rect, &clip, 0);
  EXPECT_EQ(InkOutside(clip), 0);
  EXPECT_GT(InkInside(clip), 100);
}

TEST_F(FontPixels, PauseTextInksEveryGlyphFromItsOwnAtlas) {
  auto font = fManager->CreateFont(u"Tahoma", 24);
  TzUI_FontContainer* c = font->Container();
  const TzString text = u"... Пауза ...";
  // The line is wider than the window: draw it in slices and check the glyphs each shows whole.
  std::vector<bool> checked(text.size(), false);
  // Shifts of 2, -98, -198 and -298 slide the line left in four slices.
  for (float shift = 2; shift > -400; shift -= 100) {
    Clear();
    std::vector<std::pair<int32_t, TzRect4f>> glyphs;
    TzRect4f rect{shift, 40, 1000, 128};
    c->DrawText(text, &kWhite, rect, nullptr, 0,
                [&](TzUI_FontContainer*, const TCharDesc& aDesc, int32_t aIndex, const TzRect4f& aRect, float, float) {
                  // Only inked glyphs are recorded, so spaces are never checked.
                  if (aDesc.Metrics.BlackBoxX > 0) glyphs.push_back({aIndex, aRect});
                });
    for (const auto& [index, r] : glyphs)
      if (r.Left >= 0 && r.Right <= kW) {
        EXPECT_GT(InkInside(r), 3) << "glyph " << index;
        // The callback's index is one past the character's position in text, as index - 1 assumes.
        checked[index - 1] = true;
      }
  }
  for (size_t i = 0; i < text.size(); i++) {
    const TCharDesc* d = c->FindChar(text[i]);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->Missing) << i;
    if (text[i] != u' ') {
      EXPECT_TRUE(checked[i]) << "glyph " << i + 1 << " never seen whole";
    }
  }
  // The atlas texture is named by the font key plus "#4PS" and is registered with the renderer
  // under that name.
  EXPECT_EQ(c->TextureName(), u"TAHOMA_24__400_1_0#4PS");
  EXPECT_EQ(fRender->FindTexture(u"TAHOMA_24__400_1_0#4PS"), c->Texture());
  EXPECT_NE(c->Texture(), nullptr);
}

TEST_F(FontPixels, ADisabledLabelDrawsAtHalfAlpha) {
  TzUI_Application app;
  app.SetSize({float(kW), float(kH)});
  app.SetDrawCursor(false);
  auto* label = TzUI_Object::Create<TzUI_Label>(app.MainModality());
  label->SetBounds(10, 10, 100, 60);
  label->Font().SetHeight(24);
  label->SetText(u"\u2588\u2588");  // solid blocks: full coverage
  struct Case {
    bool enabled;
    float alpha;
    int grey;  // over black
  };
  // The expected grey is over black. Disabling halves the alpha: 255 becomes about 128, and alpha
  // 0.5 gives about 64.
  for (const Case& c : {Case{true, 1, 255}, Case{false, 1, 128}, Case{false, 0.5f, 64}, Case{false, 0.02f, 0}}) {
    label->SetEnabled(c.enabled);
    label->SetColor({1, 1, 1, c.alpha});
    Clear();
    app.Update(0);
    // Flush sends the queued draws before At() reads the pixels.
    fRender->Flush();
    const TzPoint2f size = label->GetTextSize();
    // The point read is the middle of the text's width, 40 down, halfway through the 60-high
    // label.
    const Rgba centre = At(10 + int(size.X / 2), 10 + 30);
    EXPECT_NEAR(centre.R, c.grey, 2) << c.enabled << " " << c.alpha;
    EXPECT_NEAR(centre.G, c.grey, 2) << c.enabled << " " << c.alpha;
  }
}

}  // namespace
