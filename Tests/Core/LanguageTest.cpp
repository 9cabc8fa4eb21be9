/*
 * Checks the translation table: how a text's key is derived, and that Translate adds texts it has
 * not seen and returns table values for those it has. It also checks that files load with a UTF-8
 * mark or in the single-byte code page, and that saving codes line breaks as ¶§ so each entry
 * stays on one line.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "Core/zLangUtils.h"
#include "Core/zStrings.h"
#include "Core/zUtils.h"
#include "Common/TempDir.h"

namespace {
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}
}  // namespace

// Keys are MD5 over the first N bytes of the UTF-16LE text, N = number of code units.
// Expected digests computed independently (Python hashlib over the byte prefixes).
TEST(Language, KeyRule) {
  struct Case {
    TzString text;
    const char16_t* key;
  } cases[] = {
      {u"", u"00000000000000000000000000000000"},
      // "Hi" -> bytes 48 00 69 00, first 2: "H\0"
      {u"Hi", u"1A8E9B7EA00C8125B37DC3F231564C72"},
      // "Новая игра" -> first 10 of its 20 bytes
      {u"Новая игра", u"36A4CC00F6FCB10E531985938ABEA4D7"},
      // a text with a line break
      {u"Line one\r\nLine two", u"88175A78BC375E8FF7EA3F18C932B2DC"},
  };
  // Keys compare as exact strings, so the digest is written in upper-case hex.
  for (const auto& c : cases) EXPECT_EQ(TzLanguage::KeyOf(c.text), c.key) << ToUtf8(c.text);
}

TEST(Language, TextsDifferingOnlyInTheSecondHalfShareAKey) {
  // Eight code units hash only their first eight bytes, a\0b\0c\0d\0, so the X and Y halves never
  // reach the digest, while changing d to e does.
  EXPECT_EQ(TzLanguage::KeyOf(u"abcdXXXX"), TzLanguage::KeyOf(u"abcdYYYY"));
  EXPECT_NE(TzLanguage::KeyOf(u"abcdXXXX"), TzLanguage::KeyOf(u"abceXXXX"));
}

TEST(Language, TranslateLearnsUnknownTextsAndUsesTableValues) {
  TempDir dir;
  TzLanguage lang;
  EXPECT_EQ(lang.Translate(u"Новая игра"), u"Новая игра");
  // The unknown text became an entry.
  EXPECT_EQ(lang.Count(), 1u);
  {
    std::ofstream f(dir.Path() / "English.lng", std::ios::binary);
    f << "\xEF\xBB\xBF" << ToUtf8(TzLanguage::KeyOf(u"Новая игра")) << "=New game\r\n";
  }
  // The file's value for that key now takes over from the text.
  lang.LoadFromFile(dir.File("English.lng"));
  EXPECT_EQ(lang.Translate(u"Новая игра"), u"New game");
  lang.LoadFromFile(dir.File("Missing.lng"));
  EXPECT_EQ(lang.Translate(u"Новая игра"), u"New game") << "a missing file changes nothing";
}

TEST(Language, AnEmptiedValueKeepsTheTextsOwnWording) {
  TempDir dir;
  {
    std::ofstream f(dir.Path() / "English.lng", std::ios::binary);
    f << "\xEF\xBB\xBF" << ToUtf8(TzLanguage::KeyOf(u"Выход")) << "=\r\n";
  }
  TzLanguage lang;
  lang.LoadFromFile(dir.File("English.lng"));
  EXPECT_EQ(lang.Count(), 1u) << "the entry is read as it stands";
  // An empty value makes Translate fall back to the source text.
  EXPECT_EQ(lang.Translate(u"Выход"), u"Выход") << "never an empty text on screen";
}

TEST(Language, LineBreaksSurviveASaveAndLoad) {
  TempDir dir;
  TzLanguage lang;
  const TzString text = u"Первая строка\r\nВторая";
  lang.Translate(text);
  lang.Translate(u"Одна");
  lang.SaveToFile(dir.File("Russian.lng"));
  const std::string bytes = ReadAll(dir.Path() / "Russian.lng");
  EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(bytes.find(ToUtf8(u"строка¶§Вторая")), std::string::npos);
  // Two entries give two newlines, because the CRLF inside the first text was coded as ¶§.
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 2) << "one line per entry";

  TzLanguage loaded;
  loaded.LoadFromFile(dir.File("Russian.lng"));
  EXPECT_EQ(loaded.Count(), 2u);
  EXPECT_EQ(loaded.Translate(text), text);
}

TEST(Language, ReadsCp1251FilesAndLinesWithoutEquals) {
  TempDir dir;
  {
    std::ofstream f(dir.Path() / "Old.lng", std::ios::binary);
    // There is no byte-order mark, so the value is read in the code page, and its ¶§ is decoded
    // back to CRLF on load.
    f << ToUtf8(TzLanguage::KeyOf(u"Выход")) << "=" << ToCp1251(u"Выйти¶§!") << "\r\nno separator here\r\n";
  }
  TzLanguage lang;
  lang.LoadFromFile(dir.File("Old.lng"));
  EXPECT_EQ(lang.Translate(u"Выход"), u"Выйти\r\n!");
  EXPECT_EQ(lang.Count(), 2u) << "the line without '=' is an entry with an empty key";
}

TEST(Utils, LineBreakCodingAndReplaceChar) {
  EXPECT_EQ(EncodeLineBreaks(u"a\r\nb"), u"a¶§b");
  EXPECT_EQ(DecodeLineBreaks(u"a¶§b"), u"a\r\nb");
  // With false only the first match is replaced; with true every one is.
  EXPECT_EQ(ReplaceChar(u"a.b.c", u'.', u',', false), u"a,b.c");
  EXPECT_EQ(ReplaceChar(u"a.b.c", u'.', u',', true), u"a,b,c");
  EXPECT_FLOAT_EQ(ByteToFloat[255], 1.0f);
  // ByteToFloat maps a byte to its share of 255: 51 / 255 = 0.2.
  EXPECT_FLOAT_EQ(ByteToFloat[51], 0.2f);
}
