// The English table: every Russian text of the game has its English, and the table built into
// the game's folder gives it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "Common/TempDir.h"
#include "Core/zLangUtils.h"
#include "Core/zStrings.h"
#include "lbEscapes.h"
#include "lbSource.h"
#include "VorlanPaths.h"

namespace {

namespace fs = std::filesystem;

const fs::path kRepo = VORLAN_SOURCE_DIR;
const fs::path kEnglishSource = kRepo / "Content" / "Lang" / "English.txt";

}  // namespace

// A new Russian text in the code without its English fails here, naming the text and its place;
// add it to Content/Lang/English.txt.
TEST(EnglishTable, EveryRussianTextOfTheGameHasItsEnglish) {
  const TzLangSource source = LoadLangSource(kEnglishSource);
  for (const std::string& e : source.Errors) ADD_FAILURE() << e;
  for (const std::string& e : CheckLangSource(source)) ADD_FAILURE() << e;
  std::vector<std::string> scanErrors;
  const std::vector<TzFoundText> texts = ScanTree(kRepo, GameTextFolders(), scanErrors);
  for (const std::string& e : scanErrors) ADD_FAILURE() << e;
  ASSERT_GT(texts.size(), 100u) << "the scan found too few texts to be looking at the game's sources";
  for (const std::string& m : MissingEnglish(texts, source)) ADD_FAILURE() << m;
}

TEST(EnglishTable, TheBuiltTableGivesEveryEnglishText) {
  const TzLangSource source = LoadLangSource(kEnglishSource);
  ASSERT_TRUE(source.Errors.empty());
  TzLanguage english;
  english.LoadFromFile(FromUtf8(VORLAN_BIN_DIR "/Lang/English.lng"));
  ASSERT_GT(english.Count(), 0u) << "bin/Lang/English.lng is missing: build the target lang";
  for (const TzLangEntry& entry : source.Entries) {
    if (entry.English.empty()) continue;
    EXPECT_EQ(ToUtf8(english.Translate(entry.Russian)), ToUtf8(entry.English)) << EscapedUtf8(entry.Russian);
  }

  TzLanguage russian;
  russian.LoadFromFile(FromUtf8(VORLAN_BIN_DIR "/Lang/Russian.lng"));
  std::map<TzString, int> textsOfKey;
  for (const TzLangEntry& entry : source.Entries) ++textsOfKey[TzLanguage::KeyOf(entry.Russian)];
  size_t unique = 0;
  for (const TzLangEntry& entry : source.Entries) {
    if (textsOfKey[TzLanguage::KeyOf(entry.Russian)] > 1) continue;
    ++unique;
    EXPECT_EQ(ToUtf8(russian.Translate(entry.Russian)), ToUtf8(entry.Russian));
  }
  EXPECT_EQ(russian.Count(), unique) << "the Russian table lists every text with a key of its own as itself";
}

// A table with lines lost, emptied or garbled gives Russian for those texts and never an empty
// text; the lines that are intact still translate.
TEST(EnglishTable, ABrokenTableFallsBackPerTextToRussian) {
  const TzString kept = u"Новая игра", lost = u"Выход", emptied = u"Настройки", garbled = u"Справка";
  TempDir dir;
  {
    std::ofstream f(dir.Path() / "English.lng", std::ios::binary);
    f << "\xEF\xBB\xBF" << ToUtf8(TzLanguage::KeyOf(kept)) << "=New game\r\n"
      << ToUtf8(TzLanguage::KeyOf(emptied)) << "=\r\n"
      << "=\r\n"
      << ToUtf8(TzLanguage::KeyOf(garbled)).substr(0, 20) << "=Help\r\n"
      << "no separator at all\r\n"
      << ToUtf8(TzLanguage::KeyOf(u"Меню")).substr(0, 10);  // cut off mid-line
  }
  TzLanguage english;
  english.LoadFromFile(dir.File("English.lng"));
  EXPECT_EQ(english.Translate(kept), u"New game");
  for (const TzString& text : {lost, emptied, garbled, TzString(u"Меню")})
    EXPECT_EQ(english.Translate(text), text) << ToUtf8(text);
}
