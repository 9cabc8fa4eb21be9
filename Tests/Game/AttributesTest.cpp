// The hero's story attributes: names kept once without regard to case, and their saved text.
#include <gtest/gtest.h>

#include "Actors/zgAttributes.h"

TEST(Attributes, NamesAreKeptOnceWithoutRegardToCase) {
  TzAttributes a;
  a.Add(u"0002-TransformatorDisabled");
  a.Add(u"0002-transformatordisabled");
  a.Add(u"Ключ-Найден");
  EXPECT_EQ(a.Count(), 2u);
  EXPECT_TRUE(a.Exists(u"0002-TRANSFORMATORDISABLED"));
  EXPECT_TRUE(a.Exists(u"ключ-найден"));
  EXPECT_FALSE(a.Exists(u"0002"));
  a.Del(u"0002-TransformatorDISABLED");
  a.Del(u"nothing");
  EXPECT_FALSE(a.Exists(u"0002-TransformatorDisabled"));
  EXPECT_EQ(a.Count(), 1u);
}

TEST(Attributes, TextIsSortedNamesEachEndedByCrLf) {
  TzAttributes a;
  EXPECT_EQ(a.Text(), u"");
  a.Add(u"0002-TransformatorDisabled");
  EXPECT_EQ(a.Text(), u"0002-TransformatorDisabled\r\n");
  EXPECT_EQ(a.Text().size(), 28u);
  a.Add(u"0001-Door");
  EXPECT_EQ(a.Text(), u"0001-Door\r\n0002-TransformatorDisabled\r\n");
}

TEST(Attributes, SetTextReplacesTheList) {
  struct Case {
    const char16_t* Text;
    const char16_t* Back;
  };
  const Case cases[] = {
      {u"B\r\nA\r\n", u"A\r\nB\r\n"},
      {u"A\nB", u"A\r\nB\r\n"},             // other line ends, no final one
      {u"A\r\n\r\n  B  \r\na\r\n", u"A\r\nB\r\n"},  // blank lines, spaces and repeats dropped
      {u"", u""},
  };
  for (const Case& c : cases) {
    TzAttributes a;
    a.Add(u"Old");
    a.SetText(c.Text);
    EXPECT_EQ(a.Text(), c.Back);
    EXPECT_FALSE(a.Exists(u"Old"));
  }
}
