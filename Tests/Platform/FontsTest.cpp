// Fonts registered for this process and family names served by our own faces.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "Core/zStrings.h"
#include "Platform/zpFonts.h"

namespace fs = std::filesystem;

namespace {

class Fonts : public ::testing::Test {
 protected:
  void SetUp() override {
    fDir = fs::temp_directory_path() / ("vorlan_fonts_" + std::to_string(getpid()));
    fs::create_directories(fDir);
    // Any installed face serves as the face "we ship"; its copy has a name of our own.
    const TzString system = zpFindFontFile(u"sans-serif");
    if (system.empty() || !fs::exists(ToUtf8(system))) GTEST_SKIP() << "no font installed";
    fShipped = fDir / "Shipped Face.ttf";
    fs::copy_file(ToUtf8(system), fShipped, fs::copy_options::overwrite_existing);
  }
  void TearDown() override {
    zpClearAppFonts();
    std::error_code ec;
    fs::remove_all(fDir, ec);
  }
  fs::path fDir, fShipped;
};

bool Contains(const std::vector<TzString>& aList, const TzString& aItem) {
  for (const auto& s : aList)
    if (s == aItem) return true;
  return false;
}

}  // namespace

TEST_F(Fonts, RegistersFontFilesOnly) {
  const TzString shipped = FromUtf8(fShipped.string());
  EXPECT_TRUE(zpAddFontFile(shipped));
  EXPECT_TRUE(Contains(zpAppFontFiles(), shipped));

  const fs::path text = fDir / "readme.ttf";
  std::ofstream(text) << "not a font";
  const fs::path empty = fDir / "empty.ttf";
  std::ofstream{empty};
  EXPECT_FALSE(zpAddFontFile(FromUtf8(text.string())));
  EXPECT_FALSE(zpAddFontFile(FromUtf8(empty.string())));
  EXPECT_FALSE(zpAddFontFile(FromUtf8((fDir / "missing.ttf").string())));
  EXPECT_FALSE(Contains(zpAppFontFiles(), FromUtf8(text.string())));

  zpClearAppFonts();
  EXPECT_FALSE(Contains(zpAppFontFiles(), shipped));
}

TEST_F(Fonts, AliasesAnswerForTheirFamilyInAnyLetterCase) {
  const TzString shipped = FromUtf8(fShipped.string());
  ASSERT_TRUE(zpAddFontFile(shipped));
  zpAddFontAlias(u"Tahoma", shipped);
  zpAddFontAlias(u"Cranberry Cyr", shipped);
  for (const char16_t* family : {u"Tahoma", u"TAHOMA", u"tahoma", u"cranberry cyr"}) {
    bool exact = false;
    EXPECT_EQ(zpFindFontFile(family, &exact), shipped) << ToUtf8(family);
    EXPECT_TRUE(exact);
  }
  // A family nobody has gets the system's best match, marked as not the family asked for.
  bool exact = true;
  const TzString fallback = zpFindFontFile(u"NoSuchFamily Vorlan", &exact);
  EXPECT_FALSE(exact);
  EXPECT_NE(fallback, shipped);

  zpClearAppFonts();
  EXPECT_NE(zpFindFontFile(u"Tahoma"), shipped);
}
