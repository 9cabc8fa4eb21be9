// The translation source: parsing, its checks and the tables built from it.
#include <gtest/gtest.h>

#include "Common/TempDir.h"
#include "Core/zLangUtils.h"
#include "Core/zStrings.h"
#include "lbSource.h"

namespace {

// Fixing the file name to "English.txt" is what makes every expected message below begin with
// "English.txt:".
TzLangSource Parse(const std::string& aText) { return ParseLangSource(aText, "English.txt"); }

// Parse errors come first and check errors after them, so errors[0] is a parse error whenever
// parsing failed and a check error only when it did not; the cases below rely on that order.
std::vector<std::string> AllErrors(const std::string& aText) {
  TzLangSource source = Parse(aText);
  std::vector<std::string> errors = source.Errors;
  for (const std::string& e : CheckLangSource(source)) errors.push_back(e);
  return errors;
}

}  // namespace

TEST(LangSource, ReadsEntriesWithContinuationsEscapesAndComments) {
  // The text starts with a UTF-8 byte order mark and mixes CR LF with bare LF line ends; a quoted
  // piece on a line without a tag continues the ru or en above it, even across a comment line.
  const TzLangSource source = Parse(
      "\xEF\xBB\xBF# a comment\r\n"
      "ru \"Новая игра\"\r\n"
      "en \"New game\"\r\n"
      "\n"
      "  ru \"Первая строка\\r\\n\"\n"
      "     \"вторая \\\"строка\\\"\"\n"
      "  # comments may stand between the pieces\n"
      "  en \"First line\\r\\n\"\n"
      "     \"second \\\"line\\\"\"\n"
      "ru \"Создание слайдов \"\n"
      "en \"\"\n");
  ASSERT_TRUE(source.Errors.empty()) << source.Errors.front();
  ASSERT_EQ(source.Entries.size(), 3u);
  EXPECT_EQ(source.Entries[0].Russian, u"Новая игра");
  EXPECT_EQ(source.Entries[0].English, u"New game");
  EXPECT_EQ(source.Entries[0].Line, 2);
  // Pieces are joined with nothing between them, and \r\n and \" are decoded, so the two pieces
  // become one text with a real CR LF and real quotes.
  EXPECT_EQ(source.Entries[1].Russian, u"Первая строка\r\nвторая \"строка\"");
  EXPECT_EQ(source.Entries[1].English, u"First line\r\nsecond \"line\"");
  EXPECT_EQ(source.Entries[2].Russian, u"Создание слайдов ") << "a trailing space is kept";
  // An en with an empty quote is accepted and gives an entry whose English is empty, not an error.
  EXPECT_TRUE(source.Entries[2].English.empty()) << "not translated yet";
}

TEST(LangSource, MistakesAreNamedWithTheirLine) {
  struct Case {
    const char* what;
    std::string text;
    std::string error;  // the start of the first message
  } cases[] = {
      {"an en without its ru", "en \"Exit\"\n", "English.txt:1: an \"en\" line without"},
      {"a ru without its en", "ru \"Выход\"\nru \"Меню\"\nen \"Menu\"\n", "English.txt:1: no \"en\" line"},
      {"the last ru without its en", "ru \"Выход\"\n", "English.txt:1: no \"en\" line"},
      {"two en lines", "ru \"Выход\"\nen \"Exit\"\nen \"Quit\"\n", "English.txt:3: an \"en\" line without"},
      {"an unclosed quote", "ru \"Выход\nen \"Exit\"\n", "English.txt:1: the quoted text is not closed"},
      {"text after the quote", "ru \"Выход\" x\nen \"Exit\"\n", "English.txt:1: text after the closing quote"},
      {"a bad escape", "ru \"Выход\"\nen \"Ex\\qit\"\n", "English.txt:2: an unknown escape"},
      {"an unknown tag", "ru \"Выход\"\nde \"Ausgang\"\nen \"Exit\"\n", "English.txt:2: a line must start"},
      {"a stray continuation", "\"Выход\"\n", "English.txt:1: a continuation without"},
      {"a text listed twice", "ru \"Выход\"\nen \"Exit\"\nru \"Выход\"\nen \"Exit\"\n",
       "English.txt:3: \"Выход\" is listed twice"},
      {"Cyrillic left in English", "ru \"Выход\"\nen \"Выход\"\n", "English.txt:1: the English of \"Выход\" holds Cyrillic"},
      {"a lost key placeholder", "ru \"Рюкзак - кнопка \\\"%s\\\"\"\nen \"Backpack\"\n",
       "English.txt:1: the English of \"Рюкзак - кнопка \\\"%s\\\"\" must keep its %s"},
      {"two texts on one key with different English",
       "ru \"Настройки графики\"\nen \"Graphics settings\"\nru \"Настройки дисплея\"\nen \"Display settings\"\n",
       "English.txt:3: \"Настройки дисплея\" shares its key with line 1"},
  };
  for (const auto& c : cases) {
    const auto errors = AllErrors(c.text);
    ASSERT_FALSE(errors.empty()) << c.what;
    EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << c.what << ": " << errors[0];
  }
  // The same key with the same English passes both parsing and the checks; only differing English
  // on one key is refused, as the last case above shows.
  EXPECT_TRUE(AllErrors("ru \"Настройки графики\"\nen \"Picture settings\"\n"
                        "ru \"Настройки дисплея\"\nen \"Picture settings\"\n")
                  .empty())
      << "texts sharing a key may share their English";
}

TEST(LangSource, MissingEnglishNamesEachUntranslatedTextAndItsPlace) {
  // The second entry has an empty English, and the third found text is not in the source at all.
  const TzLangSource source = Parse("ru \"Новая игра\"\nen \"New game\"\nru \"Выход\"\nen \"\"\n");
  const std::vector<TzFoundText> found = {{u"Новая игра", "Game/Menu.cpp", 3},
                                          {u"Выход", "Game/Menu.cpp", 4},
                                          {u"Пауза\r\n", "Engine/Scene.cpp", 7}};
  const auto missing = MissingEnglish(found, source);
  ASSERT_EQ(missing.size(), 2u);
  // Messages follow the order of the found texts and give their file and line; the translated text
  // is left out, and CR LF is written back as escapes.
  EXPECT_EQ(missing[0], "Game/Menu.cpp:4: no English for \"Выход\"") << "an empty English is no translation";
  EXPECT_EQ(missing[1], "Engine/Scene.cpp:7: no English for \"Пауза\\r\\n\"");
}

TEST(LangSource, TablesTranslateByTheGamesKeysAndSkipUntranslatedTexts) {
  const TzLangSource source =
      Parse("ru \"Новая игра\"\nen \"New game\"\nru \"Две\\r\\nстроки\"\nen \"Two\\r\\nlines\"\nru \"Выход\"\nen \"\"\n");
  TzLanguage english, original;
  // english receives only the entries that have English, original every entry keyed to itself;
  // saving and reloading checks them as the game's own loader reads them.
  FillTables(source, english, original);
  TempDir dir;
  english.SaveToFile(dir.File("English.lng"));
  original.SaveToFile(dir.File("Russian.lng"));

  TzLanguage game;
  game.LoadFromFile(dir.File("English.lng"));
  EXPECT_EQ(game.Count(), 2u) << "the untranslated text is not written";
  EXPECT_EQ(game.Translate(u"Новая игра"), u"New game");
  EXPECT_EQ(game.Translate(u"Две\r\nстроки"), u"Two\r\nlines");
  EXPECT_EQ(game.Translate(u"Выход"), u"Выход");
  // Reloading the same object with the Russian table replaces the English entries rather than
  // adding to them.
  game.LoadFromFile(dir.File("Russian.lng"));
  EXPECT_EQ(game.Count(), 3u) << "the original table lists every text";
  EXPECT_EQ(game.Translate(u"Новая игра"), u"Новая игра") << "switching back replaces the English";
}

TEST(LangSource, TextsSharingAKeyStayOutOfTheOriginalTable) {
  // The first two texts share a key and an English; an english.Count of 2 shows they make one
  // entry beside Звук, and original keeps only Звук.
  const TzLangSource source = Parse("ru \"Настройки графики\"\nen \"Picture settings\"\n"
                                    "ru \"Настройки дисплея\"\nen \"Picture settings\"\nru \"Звук\"\nen \"Sound\"\n");
  TzLanguage english, original;
  FillTables(source, english, original);
  EXPECT_EQ(english.Count(), 2u);
  EXPECT_EQ(english.Translate(u"Настройки дисплея"), u"Picture settings");
  EXPECT_EQ(original.Count(), 1u) << "one key cannot give both wordings";
  EXPECT_EQ(original.Translate(u"Звук"), u"Звук");
}
