// Text layout with box glyphs of known metrics (see Common/FakeGlyphSource.h: row height 10,
// ascent 8; "A" advances 8 with ink 1..7, "i" 4 with ink 1..3, "W" 10 with ink 0..10, "j" 3
// with ink -1..2, " " 3 without ink): pen walk, alignment, breaking, clipping, measuring, caret
// positions, atlas layout and the sharing of containers.
#include <gtest/gtest.h>

#include <cmath>

#include "Common/FakeGlyphSource.h"
#include "UI/UIHarness.h"
#include "UI/zUI_Fonts.h"

namespace {

using uitest::DrawCall;

struct Box {
  float L, T, R, B;
};
bool operator==(const Box& a, const Box& b) { return a.L == b.L && a.T == b.T && a.R == b.R && a.B == b.B; }
std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "(" << b.L << ", " << b.T << ", " << b.R << ", " << b.B << ")";
}
Box BoxOf(const TzQuad& q) { return {q.V1.X, q.V1.Y, q.V3.X, q.V3.Y}; }
Box BoxOf(const TzRect4f& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }

class FontTables : public uitest::UIHarness {
 protected:
  void SetUp() override {
    UIHarness::SetUp();
    fManager = std::make_unique<TzUI_FontManager>(FakeGlyphSourceFactory(&fGlyphCalls));
    fFont = fManager->CreateFont(u"Tahoma", 8);
  }
  void TearDown() override {
    fFont.reset();
    fManager.reset();
    UIHarness::TearDown();
  }

  // Draws aText and answers the screen boxes of the glyph quads of the one font draw (none
  // when nothing reached the renderer).
  std::vector<Box> Draw(const TzString& aText, TzRect4f aRect, uint32_t aFlags, const TzRect4f* aClip = nullptr) {
    mRender->mCalls.clear();
    const TzColor4f white{1, 1, 1, 1};
    fFont->DrawText(aText, &white, aRect, aClip, aFlags);
    std::vector<Box> boxes;
    int fontDraws = 0;
    for (const DrawCall& c : mRender->mCalls) {
      if (c.Kind != DrawCall::kFont) continue;
      ++fontDraws;
      for (const TzQuad& q : c.Quads) boxes.push_back(BoxOf(q));
    }
    EXPECT_LE(fontDraws, 1) << "one draw call per text";
    return boxes;
  }
  const DrawCall* LastFontDraw() const {
    for (auto it = mRender->mCalls.rbegin(); it != mRender->mCalls.rend(); ++it)
      if (it->Kind == DrawCall::kFont) return &*it;
    return nullptr;
  }
  TzUI_FontContainer& Container() { return *fFont->Container(); }

  int fGlyphCalls = 0;
  std::unique_ptr<TzUI_FontManager> fManager;
  std::unique_ptr<TzUI_Font> fFont;
};

const TzRect4f kPage{0, 0, 100, 50};

TEST_F(FontTables, PenMovesByTheSumOfTheThreeWidths) {
  const std::vector<Box> boxes = Draw(u"AiWj", {10, 20, 200, 100}, 0);
  // A at pen 10 (ink from 11), i at 18 (ink from 19), W at 22, j at 32 with its ink 1 to the left.
  EXPECT_EQ(boxes, (std::vector<Box>{{11, 20, 17, 28}, {19, 20, 21, 28}, {22, 20, 32, 28}, {31, 20, 34, 30}}));
  const DrawCall* call = LastFontDraw();
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->Texture, u"TAHOMA_8__400_1_0#4PS");
}

TEST_F(FontTables, AlignmentFlagsPlaceTheBlock) {
  struct Case {
    const char16_t* text;
    TzRect4f rect;
    uint32_t flags;
    Box first;  // the first glyph's box
    size_t glyphs;
  };
  const Case cases[] = {
      {u"AA", kPage, 0, {1, 0, 7, 8}, 2},
      {u"AA", kPage, DT_CENTER, {43, 0, 49, 8}, 2},          // 0 + (100 - 16) / 2
      {u"AA", {0, 0, 101, 50}, DT_CENTER, {43, 0, 49, 8}, 2},  // 42.5 cut to 42
      {u"AA", kPage, DT_RIGHT, {85, 0, 91, 8}, 2},           // 100 - 16
      {u"AA", kPage, DT_VCENTER, {1, 20, 7, 28}, 2},         // (50 - 10) / 2
      {u"AA", {0, 0, 100, 45}, DT_VCENTER, {1, 17, 7, 25}, 2},  // 17.5 cut to 17
      {u"AA\nAA", kPage, DT_VCENTER, {1, 15, 7, 23}, 4},     // two rows: (50 - 20) / 2
      {u"AA", kPage, DT_BOTTOM, {1, 40, 7, 48}, 2},
      {u"AA\nAA", kPage, DT_BOTTOM, {1, 30, 7, 38}, 4},
      {u"AA\nAA", kPage, DT_SINGLELINE | DT_BOTTOM, {1, 40, 7, 48}, 4},
      {u"AA\nAA", kPage, DT_SINGLELINE | DT_VCENTER, {1, 20, 7, 28}, 4},
      {u"AA", kPage, DT_CENTER | DT_VCENTER, {43, 20, 49, 28}, 2},
      {u"AA", {-50, 0, 0, 50}, DT_CENTER, {-32, 0, -26, 8}, 2},  // -50 + 17 = -33 (towards zero)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(uitest::Utf8(c.text) + " flags " + std::to_string(c.flags));
    const std::vector<Box> boxes = Draw(c.text, c.rect, c.flags);
    ASSERT_EQ(boxes.size(), c.glyphs);
    EXPECT_EQ(boxes[0], c.first);
  }
  // Each line is centred on its own.
  const std::vector<Box> lines = Draw(u"AAAA\nAA", kPage, DT_CENTER);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].L, 35);  // (100 - 32) / 2 + 1
  EXPECT_EQ(lines[4].L, 43);  // (100 - 16) / 2 + 1
  EXPECT_EQ(lines[4].T, 10);
}

TEST_F(FontTables, LinesBreakAtTheLastSpaceAndLongWordsOverflow) {
  struct Case {
    const char16_t* text;
    float width;
    uint32_t flags;
    std::vector<float> lineTops;  // top of each glyph
    std::vector<float> lefts;
  };
  const Case cases[] = {
      // "AAA AAA" is 51 wide: the second word moves to the next row.
      {u"AAA AAA", 40, DT_WORDBREAK, {0, 0, 0, 10, 10, 10}, {1, 9, 17, 1, 9, 17}},
      // Several spaces at the break are skipped.
      {u"AA   AA A", 30, DT_WORDBREAK, {0, 0, 10, 10, 10}, {1, 9, 1, 9, 20}},
      // A space that reaches past the row is where it breaks.
      {u"A A A A A", 30, DT_WORDBREAK, {0, 0, 0, 10, 10}, {1, 12, 23, 1, 12}},
      // Without breaking the row just goes on.
      {u"AAA AAA", 40, 0, {0, 0, 0, 0, 0, 0}, {1, 9, 17, 28, 36, 44}},
      // Line feeds break rows (with or without CR); DT_SINGLELINE ignores them.
      {u"AA\nA", 100, 0, {0, 0, 10}, {1, 9, 1}},
      {u"AA\r\nA", 100, 0, {0, 0, 10}, {1, 9, 1}},
      {u"AA\n\nA", 100, 0, {0, 0, 20}, {1, 9, 1}},
      {u"AA\nA", 100, DT_SINGLELINE, {0, 0, 0}, {1, 9, 17}},
      // A word longer than the row is measured whole and stays on its row.
      {u"AAAAAAA", 40, DT_WORDBREAK | DT_CALCRECT, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(uitest::Utf8(c.text) + " width " + std::to_string(c.width));
    if (c.flags & DT_CALCRECT) continue;
    const std::vector<Box> boxes = Draw(c.text, {0, 0, c.width, 100}, c.flags);
    std::vector<float> tops, lefts;
    for (const Box& b : boxes) tops.push_back(b.T), lefts.push_back(b.L);
    EXPECT_EQ(tops, c.lineTops);
    EXPECT_EQ(lefts, c.lefts);
  }
  TzRect4f measured{0, 0, 40, 100};
  fFont->DrawText(u"AAAAAAA BB", nullptr, measured, nullptr, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_EQ(BoxOf(measured), (Box{1, 0, 55, 18}));  // the long word overflows to 55, "BB" on row 2
  // Drawn, the text rectangle clips the overflow.
  const std::vector<Box> drawn = Draw(u"AAAAAAA", {0, 0, 40, 100}, DT_WORDBREAK);
  ASSERT_EQ(drawn.size(), 5u);
  EXPECT_EQ(drawn.back(), (Box{33, 0, 39, 8}));
}

TEST_F(FontTables, MeasuringGivesTheInkedBoxAndDrawsNothing) {
  TzRect4f rect{5, 5, 300, 300};
  mRender->mCalls.clear();
  const TzColor4f white{1, 1, 1, 1};
  fFont->DrawText(u"AiW", &white, rect, nullptr, DT_CALCRECT);
  EXPECT_EQ(BoxOf(rect), (Box{6, 5, 27, 13}));
  EXPECT_EQ(LastFontDraw(), nullptr);

  struct Case {
    const char16_t* text;
    float w, h;
  };
  for (const Case& c : {Case{u"AAA", 23, 8}, Case{u"AAA\nAA", 23, 18}, Case{u"AA\nAAA", 23, 18},
                        Case{u"Aj", 10, 10}, Case{u"A ", 7, 8}, Case{u"", 0, 0}, Case{u"\n", 0, 0}}) {
    const TzPoint2f size = fFont->SizeOfText(c.text);
    EXPECT_EQ(size.X, c.w) << uitest::Utf8(c.text);
    EXPECT_EQ(size.Y, c.h) << uitest::Utf8(c.text);
  }
}

TEST_F(FontTables, CaretPositionsAndHits) {
  TzRect4f rect{0, 0, 200, 100};
  struct PosCase {
    const char16_t* text;
    int pos;
    float x, y;
  };
  for (const PosCase& c : {PosCase{u"AiW", 0, 1, 5}, PosCase{u"AiW", 1, 9, 5}, PosCase{u"AiW", 3, 22, 5},
                           PosCase{u"AiW", 10, 22, 5}, PosCase{u"AiW", -4, 1, 5}, PosCase{u"AA\nAA", 2, 15, 5},
                           PosCase{u"AA\nAA", 3, 1, 15}, PosCase{u"AA\nAA", 5, 15, 15}, PosCase{u"", 3, 0, 0}}) {
    const TzPoint2f p = fFont->PosOfChar(c.text, c.pos, rect, 0);
    EXPECT_EQ(p.X, c.x) << uitest::Utf8(c.text) << " at " << c.pos;
    EXPECT_EQ(p.Y, c.y) << uitest::Utf8(c.text) << " at " << c.pos;
  }
  struct HitCase {
    float x, y;
    int index;
  };
  // "AiW": A ink 1..7, i 9..11, W 12..22; rows 0..8 of ink.
  for (const HitCase& c : {HitCase{2, 4, 0}, HitCase{6, 4, 1}, HitCase{9.5f, 4, 1}, HitCase{10.5f, 4, 2},
                           HitCase{21, 1, 3}, HitCase{8, 4, -1}, HitCase{50, 4, -1}, HitCase{3, 20, -1}})
    EXPECT_EQ(fFont->CharOfPos(u"AiW", {c.x, c.y}, rect, 0), c.index) << c.x << ", " << c.y;
  EXPECT_EQ(fFont->CharOfPos(u"", {1, 1}, rect, 0), -1);
}

TEST_F(FontTables, ClippingCutsScreenAndTextureRectanglesAlike) {
  TzRect4f any{0, 0, 1, 1};
  fFont->DrawText(u"A", nullptr, any, nullptr, DT_CALCRECT);  // registers A
  const TCharDesc* a = Container().FindChar(u'A');
  ASSERT_NE(a, nullptr);
  const float tw = float(Container().TexSize().X), th = float(Container().TexSize().Y);
  const TzRect4f clip{3, 2, 6, 100};
  mRender->mCalls.clear();
  const TzColor4f white{1, 1, 1, 1};
  TzRect4f rect{0, 0, 100, 100};
  fFont->DrawText(u"A", &white, rect, &clip, 0);
  const DrawCall* call = LastFontDraw();
  ASSERT_NE(call, nullptr);
  ASSERT_EQ(call->Quads.size(), 1u);
  EXPECT_EQ(BoxOf(call->Quads[0]), (Box{3, 2, 6, 8}));  // ink (1, 0, 7, 8) cut by 2 left, 2 top, 1 right
  const Box tex = BoxOf(call->TexQuads[0]);
  EXPECT_FLOAT_EQ(tex.L, (a->texCoord.Left + 2) / tw);
  EXPECT_FLOAT_EQ(tex.T, (a->texCoord.Top + 2) / th);
  EXPECT_FLOAT_EQ(tex.R, (a->texCoord.Right - 1) / tw);
  EXPECT_FLOAT_EQ(tex.B, a->texCoord.Bottom / th);

  // Unclipped glyphs use their whole atlas rectangle.
  Draw(u"A", kPage, 0);
  EXPECT_FLOAT_EQ(BoxOf(LastFontDraw()->TexQuads[0]).L, a->texCoordInv.Left);

  // Rows stop at the clip's bottom, glyphs at its right edge; cut-away glyphs vanish.
  const TzRect4f low{0, 0, 100, 15};
  EXPECT_EQ(Draw(u"A\nA\nA", kPage, 0, &low), (std::vector<Box>{{1, 0, 7, 8}, {1, 10, 7, 15}}));
  const TzRect4f narrow{0, 0, 20, 100};
  EXPECT_EQ(Draw(u"AAAAA", kPage, 0, &narrow), (std::vector<Box>{{1, 0, 7, 8}, {9, 0, 15, 8}, {17, 0, 20, 8}}));
  const TzRect4f right{8, 0, 100, 100};
  EXPECT_EQ(Draw(u"AA", kPage, 0, &right), (std::vector<Box>{{9, 0, 15, 8}}));
}

TEST_F(FontTables, NothingIsDrawnForEmptyOrBrokenInput) {
  const float nan = std::nanf("");
  const TzRect4f offScreen{-500, -500, -400, -400};
  const TzRect4f emptyClip{10, 10, 10, 40};
  struct Case {
    const char* what;
    const char16_t* text;
    TzRect4f rect;
    uint32_t flags;
    const TzRect4f* clip;
  };
  for (const Case& c : {Case{"empty text", u"", kPage, 0, nullptr}, Case{"NaN rectangle", u"AA", {nan, 0, 10, 10}, 0, nullptr},
                        Case{"empty rectangle, breaking", u"AA", {10, 10, 10, 40}, DT_WORDBREAK, nullptr},
                        Case{"empty clip", u"AA", kPage, 0, &emptyClip},
                        Case{"clip off screen", u"AA", kPage, 0, &offScreen}}) {
    EXPECT_TRUE(Draw(c.text, c.rect, c.flags, c.clip).empty()) << c.what;
  }
}

TEST_F(FontTables, MissingCharactersDrawTheMissingBoxWithItsAdvance) {
  // \x01 and a lone surrogate: the 5 x 7 box (top 1), advance 6.
  EXPECT_EQ(Draw(u"A\x01" u"A", kPage, 0), (std::vector<Box>{{1, 0, 7, 8}, {8, 1, 13, 8}, {15, 0, 21, 8}}));
  const TzString surrogate(1, char16_t(0xD801));
  EXPECT_EQ(Draw(surrogate + u"A", kPage, 0), (std::vector<Box>{{0, 1, 5, 8}, {7, 0, 13, 8}}));
  EXPECT_TRUE(Container().FindChar(0xD801)->Missing);
  EXPECT_FALSE(Container().FindChar(u'A')->Missing);
}

TEST_F(FontTables, SimpleTextRegistersPrintableAsciiFirstAndFollowsLineBreaks) {
  mRender->mCalls.clear();
  fFont->DrawSimpleText(10, 20, u"A\nB", {1, 1, 1, 1});
  EXPECT_EQ(Container().Alphabet().size(), 95u);
  EXPECT_EQ(Container().AtlasBuilds(), 1);
  ASSERT_NE(LastFontDraw(), nullptr);
  // A line feed moves down only; the pen stays where the first row left it.
  std::vector<Box> boxes;
  for (const TzQuad& q : LastFontDraw()->Quads) boxes.push_back(BoxOf(q));
  EXPECT_EQ(boxes, (std::vector<Box>{{11, 20, 17, 28}, {19, 30, 25, 38}}));
  mRender->mCalls.clear();
  fFont->DrawSimpleText(10, 20, u"A\r\nЖ", {1, 1, 1, 1});
  boxes.clear();
  for (const TzQuad& q : LastFontDraw()->Quads) boxes.push_back(BoxOf(q));
  EXPECT_EQ(boxes, (std::vector<Box>{{11, 20, 17, 28}, {11, 30, 17, 38}}));
  EXPECT_EQ(Container().Alphabet().size(), 96u);  // later simple draws register only their text
}

TEST_F(FontTables, AtlasRowsGrowDownwardsFromTheLastRegisteredGlyph) {
  // 8-point atlas: 256 wide, 16 high. Default boxes are 6 x 8 with a gap of 2: 31 per row.
  TzString text;
  for (int k = 0; k < 40; k++) text += char16_t(0x410 + k);
  TzRect4f r{0, 0, 1, 1};
  fFont->DrawText(text, nullptr, r, nullptr, DT_CALCRECT);
  TzUI_FontContainer& c = Container();
  EXPECT_EQ(c.TexSize().X, 256);
  EXPECT_EQ(c.TexSize().Y, 32);  // the second row's bottom (12 + 8 + 2) outgrew 16
  const auto& alphabet = c.Alphabet();
  ASSERT_EQ(alphabet.size(), 40u);
  // Laid out from the last registered glyph to the first.
  EXPECT_EQ(alphabet[39].texPos.X, 2);
  EXPECT_EQ(alphabet[39].texPos.Y, 2);
  EXPECT_EQ(alphabet[38].texPos.X, 10);
  EXPECT_EQ(alphabet[9].texPos.X, 242);  // the 31st of the first row
  EXPECT_EQ(alphabet[9].texPos.Y, 2);
  EXPECT_EQ(alphabet[8].texPos.X, 2);  // a new row at the previous row's bottom
  EXPECT_EQ(alphabet[8].texPos.Y, 12);
  EXPECT_EQ(alphabet[0].texPos.Y, 12);
  EXPECT_EQ(alphabet[0].texCoord.Right - alphabet[0].texCoord.Left, 6);
  EXPECT_FLOAT_EQ(alphabet[0].texCoordInv.Bottom, 20.0f / 32.0f);
  // The atlas texture carries the key and the flags.
  EXPECT_NE(mRender->FindTexture(u"TAHOMA_8__400_1_0#4PS"), nullptr);
}

TEST_F(FontTables, AtlasStopsGrowingAtTheLargestTextureAndDropsWhatDoesNotFit) {
  fManager->mMaxTextureSize = 16;
  TzString text;
  for (int k = 0; k < 40; k++) text += char16_t(0x410 + k);
  const std::vector<Box> boxes = Draw(text, {0, 0, 1000, 100}, 0);
  EXPECT_EQ(Container().TexSize().Y, 16);
  EXPECT_EQ(boxes.size(), 31u);  // only the first row exists
  EXPECT_EQ(std::count_if(mLog.begin(), mLog.end(),
                          [](const TzString& l) { return l.find(u"TAHOMA_8__400_1_0#4PS is full") != TzString::npos; }),
            1);
}

TEST_F(FontTables, HeightsUpToZeroStillGetAUsableAtlas) {
  for (int height : {0, -3, 6}) {
    auto font = fManager->CreateFont(u"Tahoma", height);
    EXPECT_EQ(font->Container()->TexSize().X, 128) << height;  // 20 x 6 points
    EXPECT_EQ(font->Container()->TexSize().Y, 16) << height;
  }
}

TEST_F(FontTables, KeysNameTheDescription) {
  struct Case {
    const char16_t* name;
    int height;
    TFontStyles style;
    int weight;
    uint8_t charSet;
    TFontPitch pitch;
    const char16_t* key;
  };
  const TFontStyles all = SetOf(fsBold) | SetOf(fsItalic) | SetOf(fsUnderline) | SetOf(fsStrikeOut);
  for (const Case& c : {Case{u"Tahoma", 8, 0, 400, 1, fpDefault, u"TAHOMA_8__400_1_0"},
                        Case{u"JakobCTT", 18, 0, 400, 1, fpDefault, u"JAKOBCTT_18__400_1_0"},
                        Case{u"Cranberry Cyr", 24, SetOf(fsBold), 700, 204, fpVariable, u"CRANBERRY CYR_24_B_700_204_1"},
                        Case{u"tahoma", 12, all, 400, 0, fpFixed, u"TAHOMA_12_BIUS_400_0_2"},
                        Case{u"Tahoma", 10, SetOf(fsStrikeOut) | SetOf(fsItalic), 400, 1, fpDefault, u"TAHOMA_10_IS_400_1_0"}}) {
    auto font = fManager->CreateFont(c.name, c.height, c.style, c.weight, c.charSet, c.pitch);
    EXPECT_EQ(font->Key(), c.key);
    EXPECT_EQ(font->Container()->UniqueName(), c.key);
  }
  TzUI_FontDescription defaults;
  EXPECT_EQ(defaults.Key(), u"TAHOMA_8__400_1_0");
}

TEST_F(FontTables, FontsOfOneDescriptionShareAContainerUntilOneChanges) {
  auto second = fManager->CreateFont(u"TAHOMA", 8);  // keys ignore letter case
  TzUI_FontContainer* shared = fFont->Container();
  EXPECT_EQ(second->Container(), shared);
  EXPECT_EQ(shared->RefCount(), 2);
  EXPECT_EQ(fManager->ContainerCount(), 1u);
  Draw(u"AB", kPage, 0);
  EXPECT_NE(mRender->FindTexture(u"TAHOMA_8__400_1_0#4PS"), nullptr);

  second->SetHeight(16);  // releases its container; the next use builds another
  EXPECT_EQ(shared->RefCount(), 1);
  EXPECT_EQ(fManager->ContainerCount(), 1u);
  EXPECT_NE(second->Container(), shared);
  EXPECT_EQ(fManager->ContainerCount(), 2u);

  fFont->SetStyle(SetOf(fsBold));  // the last user leaves: the container and its atlas go
  EXPECT_EQ(fManager->FindContainer(u"TAHOMA_8__400_1_0"), nullptr);
  EXPECT_EQ(mRender->FindTexture(u"TAHOMA_8__400_1_0#4PS"), nullptr);
  second.reset();
  EXPECT_EQ(fManager->ContainerCount(), 0u);  // fFont acquires its bold one on its next use
}

TEST_F(FontTables, KnownCharactersAreNotRenderedAgain) {
  Draw(u"AB", kPage, 0);
  EXPECT_EQ(Container().AtlasBuilds(), 1);
  EXPECT_EQ(fGlyphCalls, 2);
  Draw(u"BA\nAB", kPage, 0);
  fFont->SizeOfText(u"ABBA");
  EXPECT_EQ(Container().AtlasBuilds(), 1);
  EXPECT_EQ(fGlyphCalls, 2);
  Draw(u"ABCDEF", kPage, 0);  // four new characters: one more build
  EXPECT_EQ(Container().AtlasBuilds(), 2);
  EXPECT_EQ(fGlyphCalls, 6);
}

TEST_F(FontTables, OverReleasingAContainerIsAnAssertionFailure) {
  auto font = fManager->CreateFont(u"Other", 8);
  TzUI_FontContainer* c = fManager->Acquire(*font);
  EXPECT_EQ(c->RefCount(), 2);
  fManager->Release(c);
  font.reset();  // the last release frees it
  EXPECT_EQ(fManager->FindContainer(u"OTHER_8__400_1_0"), nullptr);
  try {
    fManager->Release(c);
    ADD_FAILURE() << "no error";
  } catch (const EzError& e) {
    EXPECT_STREQ(e.what(), "Assertion failure");
  }
}

TEST_F(FontTables, WithoutAnyFaceTextMeasuresNothingAndDrawsNothing) {
  TzUI_FontManager noFaces([](const TzpFontRequest&) { return std::unique_ptr<TzpGlyphSource>(); });
  auto font = noFaces.CreateFont(u"Tahoma", 8);
  EXPECT_EQ(font->SizeOfText(u"AAA").X, 0);
  EXPECT_EQ(font->SizeOfText(u"AAA").Y, 0);
  EXPECT_EQ(font->RowHeight(), 0);
  mRender->mCalls.clear();
  const TzColor4f white{1, 1, 1, 1};
  TzRect4f rect = kPage;
  font->DrawText(u"AAA\nBB", &white, rect, nullptr, DT_WORDBREAK | DT_VCENTER);
  EXPECT_EQ(LastFontDraw(), nullptr);
}

TEST(GlyphAlphaRule, FullCoverageIsOpaque) {
  struct Case {
    uint8_t r, g, b, alpha;
  };
  for (const Case& c : {Case{255, 255, 255, 255}, Case{0, 0, 0, 0}, Case{128, 128, 128, 128}, Case{1, 1, 1, 1},
                        Case{255, 0, 0, 76}, Case{0, 255, 0, 149}, Case{0, 0, 255, 29}})
    EXPECT_EQ(GlyphAlpha(c.r, c.g, c.b), c.alpha) << int(c.r) << " " << int(c.g) << " " << int(c.b);
}

}  // namespace
