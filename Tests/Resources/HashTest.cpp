/*
 * These tests cover case-insensitive maps keyed by UTF-16 strings in three variants: TzHashP
 * holding raw pointers, TzHash holding values and TzHashO owning unique_ptr objects. Keys stay
 * sorted without regard to letter case, Cyrillic included, and a key given in another spelling
 * replaces or finds the existing entry. Add and Assign keep the first of equal names. In the
 * owning map, the Tracked counter shows each object destroyed on replace, remove, clear and map
 * destruction.
 */
#include <gtest/gtest.h>

#include "Resources/zHash.h"

namespace {

// Constructing a Tracked raises the shared counter and destroying one lowers it, so the counter
// equals the number of live objects.
struct Tracked {
  explicit Tracked(int& aAlive, int aTag) : fAlive(aAlive), mTag(aTag) { ++fAlive; }
  ~Tracked() { --fAlive; }
  int& fAlive;
  int mTag;
};

}  // namespace

TEST(Hash, KeysCompareWithoutLetterCaseAndStaySorted) {
  TzHashP h;
  int a = 1, b = 2, c = 3, d = 4;
  h.SetItems(u"beta", &b);
  h.SetItems(u"Alpha", &a);
  h.SetItems(u"Ёж", &d);
  h.SetItems(u"gamma", &c);
  ASSERT_EQ(h.Count(), 4);
  EXPECT_EQ(h.KeyByIndex(0), u"Alpha");
  EXPECT_EQ(h.KeyByIndex(1), u"beta");
  EXPECT_EQ(h.KeyByIndex(2), u"gamma");
  EXPECT_EQ(h.Items(u"ALPHA"), &a);
  // Case folding also covers Cyrillic letters, not only ASCII.
  EXPECT_EQ(h.Items(u"ёЖ"), &d);
  EXPECT_TRUE(h.KeyExists(u"GAMMA"));
  EXPECT_FALSE(h.KeyExists(u"gamm"));
  EXPECT_EQ(h.Items(u"delta"), nullptr);

  // Replacing under another spelling keeps one key.
  h.SetItems(u"BETA", &c);
  EXPECT_EQ(h.Count(), 4);
  EXPECT_EQ(h.Items(u"beta"), &c);

  EXPECT_TRUE(h.Remove(u"alpha"));
  EXPECT_FALSE(h.Remove(u"alpha"));
  EXPECT_EQ(h.Count(), 3);
  // With "Alpha" gone, index 0 is "beta", whose value was replaced by &c.
  EXPECT_EQ(h.ValueByIndex(0), &c);
  // Both index 3, which equals Count, and index −1 are out of range.
  EXPECT_THROW(h.ValueByIndex(3), EzError);
  EXPECT_THROW(h.ValueByIndex(-1), EzError);
}

TEST(Hash, AddKeepsTheFirstValueAndAssignKeepsTheFirstOfEqualNames) {
  TzHash<int> h;
  EXPECT_TRUE(h.Add(u"x", 1));
  EXPECT_FALSE(h.Add(u"X", 2));
  EXPECT_EQ(*h.Find(u"x"), 1);

  // "c" (1) wins over "C" (5) and "B" (2) over "b" (4), and the three survivors are stored in
  // sorted order.
  h.Assign({{u"c", 1}, {u"B", 2}, {u"a", 3}, {u"b", 4}, {u"C", 5}});
  ASSERT_EQ(h.Count(), 3);
  EXPECT_EQ(h.KeyByIndex(0), u"a");
  EXPECT_EQ(h.KeyByIndex(1), u"B");
  EXPECT_EQ(h.ValueByIndex(1), 2);
  EXPECT_EQ(h.KeyByIndex(2), u"c");
  EXPECT_EQ(h.ValueByIndex(2), 1);
}

TEST(Hash, OwningMapFreesRemovedReplacedAndClearedObjects) {
  int alive = 0;
  {
    TzHashO<Tracked> h;
    h.SetItems(u"a", std::make_unique<Tracked>(alive, 1));
    h.SetItems(u"b", std::make_unique<Tracked>(alive, 2));
    h.SetItems(u"c", std::make_unique<Tracked>(alive, 3));
    EXPECT_EQ(alive, 3);
    // Replacing the object under "b" destroys the old one, so the live count stays at 3.
    h.SetItems(u"B", std::make_unique<Tracked>(alive, 4));
    EXPECT_EQ(alive, 3);
    EXPECT_EQ(h.Items(u"b")->mTag, 4);
    // Index 0 is "a", the first key in sorted order.
    h.RemoveAt(0);
    EXPECT_EQ(alive, 2);
    EXPECT_EQ(h.ObjectByIndex(0)->mTag, 4);
    EXPECT_TRUE(h.Remove(u"C"));
    EXPECT_EQ(alive, 1);
    h.SetItems(u"d", std::make_unique<Tracked>(alive, 5));
    h.Clear();
    EXPECT_EQ(alive, 0);
    // This object is still in the map when the scope ends, so the map's destructor must free it
    // for the count to reach 0.
    h.SetItems(u"e", std::make_unique<Tracked>(alive, 6));
  }
  EXPECT_EQ(alive, 0);
}
