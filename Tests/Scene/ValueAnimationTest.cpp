// Value animation: interpolation, looping, random key lengths, stopping, refused keys and keys
// of no length.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "Core/zUtils.h"
#include "Platform/zpSystem.h"
#include "Scene/zAnimation.h"

namespace {

void Advance(TzAnimation& aAnimation, float aSeconds, float aStep) {
  for (float t = 0; t + aStep / 2 < aSeconds; t += aStep) aAnimation.Update(aStep);
}

}  // namespace

TEST(ValueAnimationTest, InterpolatesAndLoopsBack) {
  struct Case {
    float Seconds, Step, Value;
  } cases[] = {
      {0.25f, 0.25f, 0.25f}, {1.5f, 0.25f, 0.5f},  // on the way back from key 1 to key 0
      {1.5f, 1.5f, 0.5f},                           // one long frame passes a key
      {2.75f, 0.25f, 0.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Seconds);
    TzAnimation a;
    a.AddState({0}, 1, true);
    a.AddState({1}, 1, false);
    Advance(a, c.Seconds, c.Step);
    ASSERT_EQ(a.mValues.size(), 1u);
    EXPECT_NEAR(a.mValues[0], c.Value, 1e-5f);
    EXPECT_TRUE(a.mActive);
  }
}

TEST(ValueAnimationTest, AZeroLengthLoopStartCountsOnlyAsTheRampStart) {
  TzAnimation a;  // the menu flicker's shape
  a.AddState({0, 10}, 0, true);
  a.AddState({1, 20}, 1, false);
  a.Update(0.5f);
  EXPECT_NEAR(a.mValues[0], 0.5f, 1e-5f);
  EXPECT_NEAR(a.mValues[1], 15.0f, 1e-4f);
  a.Update(1.0f);  // past key 1, key 0 passed at once, half way up again
  EXPECT_NEAR(a.mValues[0], 0.5f, 1e-5f);
  EXPECT_EQ(a.PrevState(), 0);
  EXPECT_EQ(a.CurrState(), 1);
}

TEST(ValueAnimationTest, RandomLengthsAreDrawnAnewEachTimeTheKeyIsReached) {
  RandSeed(4);
  TzAnimation a;
  a.AddState({0}, 0.1f, true);
  TzAnimationState* randomKey = a.AddState({1}, 0.2f, 0.1f, false);
  ASSERT_NE(randomKey, nullptr);
  std::set<float> lengths;
  for (int i = 0; i < 400; ++i) {
    a.Update(0.05f);
    EXPECT_GE(randomKey->mDuration, 0.2f);
    EXPECT_LT(randomKey->mDuration, 0.3f);
    lengths.insert(randomKey->mDuration);
  }
  EXPECT_GT(lengths.size(), 5u);
}

TEST(ValueAnimationTest, ANonLoopingAnimationStopsWithTheLastValuesAndRestartsFromKeyZero) {
  TzAnimation a;
  a.mLoop = false;
  a.AddState({0}, 1, false);
  a.AddState({1}, 1, false);
  a.AddState({2}, 1, false);
  Advance(a, 1.9f, 0.1f);
  EXPECT_NEAR(a.mValues[0], 1.9f, 1e-4f);
  a.Update(0.3f);  // past the last key
  EXPECT_FALSE(a.mActive);
  EXPECT_NEAR(a.mValues[0], 1.9f, 1e-4f);
  EXPECT_EQ(a.CurrState(), 1);
  EXPECT_EQ(a.PrevState(), 0);
  EXPECT_NEAR(a.StateAge(), 0.2f, 1e-4f);  // the leftover age is kept
  a.Update(0.5f);  // inactive: nothing moves
  EXPECT_NEAR(a.mValues[0], 1.9f, 1e-4f);
  a.mActive = true;
  a.Update(0.1f);
  EXPECT_NEAR(a.mValues[0], 0.3f, 1e-4f);
}

TEST(ValueAnimationTest, AKeyWithAnotherValueCountIsRefused) {
  std::vector<TzString> messages;
  zpSetMessageBoxHandler([&](const TzString& aText, const TzString&) { messages.push_back(aText); });
  TzAnimation a;
  a.AddState({0, 0}, 1, false);
  EXPECT_EQ(a.AddState({1}, 1, false), nullptr);
  EXPECT_EQ(a.AddState({1, 2, 3}, 0.5f, 0.5f, true), nullptr);
  zpSetMessageBoxHandler({});
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], u"Different values count in states of animation!");
  EXPECT_EQ(a.StatesCount(), 1u);
  EXPECT_EQ(a.mLoopStartState, 0);
  a.Update(0.3f);
  EXPECT_EQ(a.mValues, (TzAnimationValues{0, 0}));
}

TEST(ValueAnimationTest, KeysOfNoLengthAndBadStepsEndTheStep) {
  TzAnimation none;
  none.Update(1);  // no keys: nothing happens
  EXPECT_TRUE(none.mValues.empty());

  TzAnimation single;
  single.AddState({4, 5}, 1, false);
  single.Update(0.2f);
  EXPECT_EQ(single.mValues, (TzAnimationValues{4, 5}));

  TzAnimation zeroLoop;  // every key in the loop has no length: one cycle, then the step ends
  zeroLoop.AddState({3}, 0, true);
  zeroLoop.AddState({8}, 0, false);
  zeroLoop.Update(1);
  ASSERT_EQ(zeroLoop.mValues.size(), 1u);
  EXPECT_TRUE(zeroLoop.mValues[0] == 3 || zeroLoop.mValues[0] == 8) << zeroLoop.mValues[0];
  zeroLoop.Update(1);
  EXPECT_TRUE(zeroLoop.mValues[0] == 3 || zeroLoop.mValues[0] == 8) << zeroLoop.mValues[0];

  TzAnimation ageZero;  // age 0 on a key of no length: the key's own values
  ageZero.AddState({1}, 1, false);
  ageZero.AddState({7}, 0, false);
  ageZero.Update(0);
  EXPECT_EQ(ageZero.mValues[0], 7.0f);

  TzAnimation nan;
  nan.AddState({0}, 1, true);
  nan.AddState({1}, 1, false);
  nan.Update(0.5f);
  nan.Update(std::numeric_limits<float>::quiet_NaN());
  nan.Update(-3);
  EXPECT_NEAR(nan.mValues[0], 0.5f, 1e-5f);
}
