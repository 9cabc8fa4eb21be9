// The scanner that finds the game's Russian texts in its sources.
#include <gtest/gtest.h>

#include "Core/zStrings.h"
#include "lbScan.h"

namespace {

// With no error vector given, any scan error fails the test; with one, the errors are handed back
// for the test to check. Every scan names its file "a.cpp".
std::vector<TzFoundText> Scan(const std::string& aSource, std::vector<std::string>* aErrors = nullptr) {
  std::vector<std::string> errors;
  auto found = ScanSource(aSource, "a.cpp", errors);
  if (aErrors) {
    *aErrors = errors;
  } else {
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
  }
  return found;
}

// Keeps only the texts, in the scanner's order, so cases compare them without file and line.
std::vector<TzString> Texts(const std::vector<TzFoundText>& aFound) {
  std::vector<TzString> texts;
  for (const auto& f : aFound) texts.push_back(f.Text);
  return texts;
}

}  // namespace

// Pieces that touch only through whitespace, newlines or comments join into one text, while a +, a
// name or a character between them splits it. A text with no Cyrillic is left out unless a Latin
// piece joins a Cyrillic one; narrow, u8, u and raw literals all come back decoded.
TEST(LiteralScan, FindsTheTextsAsTheProgramHoldsThem) {
  struct Case {
    const char* what;
    std::string source;
    std::vector<TzString> texts;
  } cases[] = {
      {"a plain literal", R"(f(u"Новая игра");)", {u"Новая игра"}},
      {"Latin texts are not Russian", R"(f(u"Tilde", u"Brann");)", {}},
      {"adjacent pieces are one text", "x = u\"Раз \"\n    u\"два\\r\\n\" /* c */ u\"три\";", {u"Раз два\r\nтри"}},
      {"a runtime join is two texts", R"(x = ResStr(u"Вес") + u": " + ResStr(u"кг");)", {u"Вес", u"кг"}},
      {"a Latin piece joined to a Russian one", R"(x = u"Счёт: " u"%s";)", {u"Счёт: %s"}},
      {"escapes", R"(x = u"\"РАШ-7\" \\ \x41\u0436\t";)", {u"\"РАШ-7\" \\ Aж\t"}},
      {"comments are skipped", "// u\"Комментарий\"\n/* \"Блок\" */ x = 1;", {}},
      {"quotes in characters and comments do not start texts", "c = '\"'; d = '\\''; // \"\ne = u\"Текст\";", {u"Текст"}},
      {"digit separators are not characters", "n = 1'000'000; s = u\"Миллион\";", {u"Миллион"}},
      {"raw literals", "s = R\"x(Сырой \"текст\")x\";", {u"Сырой \"текст\""}},
      {"narrow and u8 literals", R"(a = "Узкий"; b = u8"Восемь";)", {u"Узкий", u"Восемь"}},
      {"an identifier between pieces ends the text", R"(x = {u"Один", u"Два"}; y = u"Три" NAME u"Четыре";)",
       {u"Один", u"Два", u"Три", u"Четыре"}},
      {"a character between pieces ends the text", R"(x = u"Один" '+' u"Два";)", {u"Один", u"Два"}},
      {"identifiers that look like prefixes", R"(int u = 2; auto v = u"Жди";)", {u"Жди"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Texts(Scan(c.source)), c.texts) << c.what;
}

TEST(LiteralScan, NamesTheLineOfTheFirstPiece) {
  const auto found = Scan("/* one\n two */\nint a;\nx = u\"Первая\"\n  u\"вторая\";\ny = R\"(\n\n)\"; z = u\"Ещё\";");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].Line, 4);
  EXPECT_EQ(found[0].File, "a.cpp");
  EXPECT_EQ(found[1].Line, 8) << "lines inside raw literals and comments are counted";
}

TEST(LiteralScan, UnreadableLiteralsAreReported) {
  struct Case {
    const char* what;
    std::string source;
  } cases[] = {
      {"unterminated", "x = u\"Нет конца;\ny = 1;"},
      {"bad escape", R"(x = u"Плохо \q";)"},
      {"unterminated raw", "x = R\"(Сырой"},
      {"malformed UTF-8", "x = u\"\xD0\";"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> errors;
    Scan(c.source, &errors);
    ASSERT_EQ(errors.size(), 1u) << c.what;
    EXPECT_EQ(errors[0].rfind("a.cpp:1: ", 0), 0u) << c.what << ": " << errors[0];
  }
}
