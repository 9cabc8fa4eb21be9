// The glyph source over the shipped faces: sizes, line metrics, per-glyph boxes and advances,
// coverage images, styles from files or synthesised, and the bad-input paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Common/FakeGlyphSource.h"
#include "Common/ShippedFonts.h"
#include "Core/zLog.h"
#include "Core/zStrings.h"
#include "Platform/zpFonts.h"

namespace {

// Each test registers the shipped faces and captures log lines so that messages can be counted.
// TearDown removes the sink and the registered fonts so that neither carries over into the next
// test.
class GlyphSource : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(shipped::RegisterFonts()) << "shipped faces missing: run scripts/install-deps.sh";
    SetLogSink([this](const TzString& aLine) { fLog.push_back(aLine); });
  }
  void TearDown() override {
    SetLogSink(nullptr);
    zpClearAppFonts();
  }
  // Counts the captured log lines that contain aText anywhere.
  int LogLinesWith(const TzString& aText) const {
    return static_cast<int>(std::count_if(fLog.begin(), fLog.end(),
                                          [&](const TzString& l) { return l.find(aText) != TzString::npos; }));
  }
  std::vector<TzString> fLog;
};

// The fields are passed in the order family, height, bold, italic.
std::unique_ptr<TzpGlyphSource> Source(const TzString& aFamily, int aHeight, bool aBold = false, bool aItalic = false) {
  return zpCreateGlyphSource({aFamily, aHeight, aBold, aItalic});
}

// Gives 0 for a blank glyph's empty image, because max_element cannot be dereferenced on an empty
// range.
int MaxCoverage(const TzpGlyphImage& aImage) {
  return aImage.Coverage.empty() ? 0 : *std::max_element(aImage.Coverage.begin(), aImage.Coverage.end());
}

// What every source promises of an inked glyph: A/B/C sum to the advance, the image is the box.
void ExpectInkedGlyph(TzpGlyphSource& aSource, char16_t aChar, const std::string& aWhat) {
  // Labels each failure with the source and the numeric character code.
  SCOPED_TRACE(aWhat + " char " + std::to_string(int(aChar)));
  TzpGlyphMetrics m;
  TzpGlyphImage image;
  EXPECT_TRUE(aSource.Glyph(aChar, m, &image));
  EXPECT_EQ(m.A + m.B + m.C, m.CellIncX);
  EXPECT_EQ(m.A, m.OriginX);
  EXPECT_EQ(m.B, m.BlackBoxX);
  EXPECT_GT(m.CellIncX, 0);
  // The advance is purely horizontal.
  EXPECT_EQ(m.CellIncY, 0);
  EXPECT_GT(m.BlackBoxX, 0);
  EXPECT_GT(m.BlackBoxY, 0);
  EXPECT_EQ(image.Width, m.BlackBoxX);
  EXPECT_EQ(image.Height, m.BlackBoxY);
  // The width is widened to size_t before the multiplication, so the product is computed in size_t
  // rather than int.
  ASSERT_EQ(image.Coverage.size(), size_t(m.BlackBoxX) * m.BlackBoxY);
  // At least one pixel must be nearly fully inked, which rules out an image that is present but
  // faint or blank.
  EXPECT_GT(MaxCoverage(image), 200);
}

}  // namespace

// The result is a*b/c rounded to the nearest integer: 8*96/72 = 10.67 gives 11, 3/2 = 1.5 gives 2,
// -3/2 gives -2, 1901*11/2048 = 10.21 gives 10, and 483*11/2048 = 2.59 gives 3.
TEST(GlyphSourceMath, MulDivRoundsHalvesAwayFromZero) {
  struct Case { int a, b, c, expected; };
  for (const Case& c : {Case{8, 96, 72, 11}, Case{6, 96, 72, 8}, Case{24, 96, 72, 32}, Case{3, 1, 2, 2},
                        Case{-3, 1, 2, -2}, Case{1901, 11, 2048, 10}, Case{483, 11, 2048, 3}})
    EXPECT_EQ(zpMulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

// Pixels are points*96/72 rounded: 16 gives 21.33, so 21. Anything below 8 pixels is raised to 8,
// as with 2, 0 and -5 points. Anything above 533 is capped, so 1000 points gives 533. Only the
// 1000-point request exceeds 400 points, hence exactly one log line.
TEST_F(GlyphSource, PixelSizeFollowsPointsWithFloorAndCeiling) {
  struct Case { int points, pixels; };
  for (const Case& c : {Case{8, 11}, Case{16, 21}, Case{24, 32}, Case{2, 8}, Case{0, 8}, Case{-5, 8},
                        Case{400, 533}, Case{1000, 533}}) {
    auto source = Source(u"Tahoma", c.points);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->PixelSize(), c.pixels) << c.points << " points";
  }
  EXPECT_EQ(LogLinesWith(u"above 400 points"), 1);
}

TEST_F(GlyphSource, LineMetricsAreTheFacesWindowsAscentAndDescent) {
  // The shipped sans face: 2048 units per em, Windows ascent 1901 and descent 483.
  for (int points : {8, 16, 24}) {
    auto source = Source(u"Tahoma", points);
    ASSERT_TRUE(source);
    const int px = source->PixelSize();
    // At 8 points px is 11, so the expected ascent is 10 and the descent is 3, matching the MulDiv
    // cases.
    EXPECT_EQ(source->Ascent(), zpMulDiv(1901, px, 2048)) << points;
    EXPECT_EQ(source->Descent(), zpMulDiv(483, px, 2048)) << points;
  }
}

TEST_F(GlyphSource, GlyphBoxesAdvancesAndCoverageAgree) {
  for (const TzString& family : {TzString(u"Tahoma"), TzString(u"JakobCTT"), TzString(u"Cranberry Cyr")}) {
    auto source = Source(family, 16);
    ASSERT_TRUE(source);
    // The sample covers wide and narrow Latin capitals, descenders, a dotted i, Cyrillic letters
    // with and without marks, and a small period.
    for (char16_t ch : std::u16string(u"AWgjiЙжЁ.")) ExpectInkedGlyph(*source, ch, ToUtf8(family));
    // The descender reaches below the baseline, the capital's top stays near the ascent.
    TzpGlyphMetrics g, capital;
    source->Glyph(u'g', g, nullptr);
    source->Glyph(u'A', capital, nullptr);
    // OriginY minus the box height is the bottom edge of the ink, so a negative value means it
    // reaches below the baseline.
    EXPECT_LT(g.OriginY - g.BlackBoxY, 0);
    EXPECT_LE(capital.OriginY, source->Ascent());
    EXPECT_GT(capital.OriginY, source->Ascent() / 2);
  }
}

// The fake must keep the same contract as the real sources, so tests built on it rely on the same
// invariants.
TEST(FakeGlyphSourceContract, KeepsTheSourcesPromises) {
  FakeGlyphSource fake;
  for (char16_t ch : std::u16string(u"AWij")) ExpectInkedGlyph(fake, ch, "fake");
  TzpGlyphMetrics m;
  // A lone surrogate is reported as missing, but the metrics must still be filled in consistently
  // with a non-empty box.
  EXPECT_FALSE(fake.Glyph(char16_t(0xD800), m, nullptr));
  EXPECT_EQ(m.A + m.B + m.C, m.CellIncX);
  EXPECT_GT(m.BlackBoxX, 0);
}

// A space is found and advances the pen, yet it has no box and no coverage.
TEST_F(GlyphSource, BlanksAdvanceWithoutInk) {
  auto source = Source(u"Tahoma", 8);
  ASSERT_TRUE(source);
  TzpGlyphMetrics m;
  TzpGlyphImage image;
  EXPECT_TRUE(source->Glyph(u' ', m, &image));
  EXPECT_EQ(m.BlackBoxX, 0);
  EXPECT_EQ(m.BlackBoxY, 0);
  EXPECT_EQ(m.A + m.B + m.C, m.CellIncX);
  EXPECT_GT(m.CellIncX, 0);
  EXPECT_TRUE(image.Coverage.empty());
}

// A control character yields false but still fills in the face's missing-glyph box and image.
// Every other unmappable code unit must give that identical box, advance and bitmap.
TEST_F(GlyphSource, MissingCharactersGetTheFacesMissingGlyphBox) {
  auto source = Source(u"Tahoma", 16);
  ASSERT_TRUE(source);
  TzpGlyphMetrics reference;
  TzpGlyphImage referenceImage;
  EXPECT_FALSE(source->Glyph(char16_t(0x01), reference, &referenceImage));
  EXPECT_GT(reference.BlackBoxX, 0);
  EXPECT_GT(reference.CellIncX, 0);
  EXPECT_GT(MaxCoverage(referenceImage), 200);
  for (char16_t ch : {char16_t(0x1F), char16_t(0xD800), char16_t(0xDC00), char16_t(0xFFFF)}) {
    TzpGlyphMetrics m;
    TzpGlyphImage image;
    EXPECT_FALSE(source->Glyph(ch, m, &image)) << int(ch);
    EXPECT_EQ(m.BlackBoxX, reference.BlackBoxX) << int(ch);
    EXPECT_EQ(m.BlackBoxY, reference.BlackBoxY) << int(ch);
    EXPECT_EQ(m.CellIncX, reference.CellIncX) << int(ch);
    EXPECT_EQ(image.Coverage, referenceImage.Coverage) << int(ch);
  }
}

TEST_F(GlyphSource, StylesComeFromTheFamilysFilesWhenItHasThem) {
  // The sans family ships a bold file: bold "Tahoma" is that file, not a thickened regular.
  zpAddFontAlias(u"Bold File", FromUtf8(shipped::FontPath("DejaVuSans-Bold.ttf")));
  auto bold = Source(u"Tahoma", 16, true);
  auto boldFile = Source(u"Bold File", 16);
  auto regular = Source(u"Tahoma", 16);
  ASSERT_TRUE(bold && boldFile && regular);
  for (char16_t ch : std::u16string(u"aWЖ")) {
    TzpGlyphMetrics b, f, r;
    TzpGlyphImage bi, fi;
    bold->Glyph(ch, b, &bi);
    boldFile->Glyph(ch, f, &fi);
    regular->Glyph(ch, r, nullptr);
    // An identical advance and bitmap show that the bold file itself was used, and a wider advance
    // than regular shows it is a different file from regular.
    EXPECT_EQ(b.CellIncX, f.CellIncX) << int(ch);
    EXPECT_EQ(bi.Coverage, fi.Coverage) << int(ch);
    EXPECT_GT(b.CellIncX, r.CellIncX) << int(ch);
  }
}

TEST_F(GlyphSource, MissingStylesAreSynthesised) {
  // The rounded face has no italic file: its italic is the regular slanted, same advance, a
  // wider box; the serif italic face has no bold italic file: bold thickens it.
  auto regular = Source(u"JakobCTT", 24);
  auto italic = Source(u"JakobCTT", 24, false, true);
  ASSERT_TRUE(regular && italic);
  TzpGlyphMetrics r, i;
  TzpGlyphImage ri, ii;
  regular->Glyph(u'I', r, &ri);  // a plain stem: slanted, its box widens by about a fifth of its height
  italic->Glyph(u'I', i, &ii);
  EXPECT_EQ(i.CellIncX, r.CellIncX);
  // "About a fifth" is checked loosely as at least a sixth of the stem height: an 18-pixel stem
  // must widen by at least 3 pixels.
  EXPECT_GE(i.BlackBoxX, r.BlackBoxX + r.BlackBoxY / 6);
  EXPECT_NE(ii.Coverage, ri.Coverage);

  auto serif = Source(u"Cranberry Cyr", 24);
  auto serifBold = Source(u"Cranberry Cyr", 24, true, true);
  ASSERT_TRUE(serif && serifBold);
  TzpGlyphMetrics s, sb;
  serif->Glyph(u'm', s, nullptr);
  serifBold->Glyph(u'm', sb, nullptr);
  EXPECT_GT(sb.CellIncX, s.CellIncX);
  EXPECT_GT(sb.BlackBoxX, s.BlackBoxX);
}

// An unknown family still gives a working source that inks 'A'. Each missing name is logged once,
// even when it is requested at two sizes.
TEST_F(GlyphSource, UnknownFamilyTakesTheNearestFaceAndIsLoggedOncePerName) {
  auto first = Source(u"No Such Family Vorlan", 8);
  auto again = Source(u"No Such Family Vorlan", 16);
  auto other = Source(u"Another Missing Family", 8);
  ASSERT_TRUE(first && again && other);
  TzpGlyphMetrics m;
  EXPECT_TRUE(first->Glyph(u'A', m, nullptr));
  EXPECT_GT(m.CellIncX, 0);
  EXPECT_EQ(LogLinesWith(u"No Such Family Vorlan"), 1);
  EXPECT_EQ(LogLinesWith(u"Another Missing Family"), 1);
}

TEST_F(GlyphSource, NoFaceAtAllGivesNoSourceAndOneLogLine) {
  // An alias to a file that does not exist leaves no face at all. Both requests return null, and
  // only a single log line is written.
  zpAddFontAlias(u"Broken Face", u"/nonexistent/vorlan/broken.ttf");
  EXPECT_EQ(Source(u"Broken Face", 8), nullptr);
  EXPECT_EQ(Source(u"Broken Face", 16), nullptr);
  EXPECT_EQ(LogLinesWith(u"No font face found"), 1);
}
