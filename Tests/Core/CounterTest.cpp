/*
 * Drives the frame counter against a fake clock and a captured log. SetUp routes the performance
 * counter to fNowMs at 1000 ticks a second, so each tick is a millisecond. Pass moves that clock
 * and then calls Update once, like one game frame. The cases check that a stall clamps the step
 * but not the age, which second each pass is counted in, tenth and whole-second crossings, the
 * summary logged when a counter is destroyed, and float precision after days of play.
 */
#include <gtest/gtest.h>

#include "Core/zCounter.h"
#include "Core/zLog.h"
#include "Core/zStrings.h"
#include "Platform/zpTime.h"

namespace {
// A fake clock in milliseconds and a captured log.
class CounterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zpSetPerformanceCounterSource([this] { return fNowMs; }, 1000);
    SetLogSink([this](const TzString& aLine) { fLog.push_back(ToUtf8(aLine)); });
  }
  // Both hooks are reset so later tests get the real clock and no log sink.
  void TearDown() override {
    zpSetPerformanceCounterSource({});
    SetLogSink({});
  }
  void Pass(TzCounter& aCounter, int64_t aMs) {
    fNowMs += aMs;
    aCounter.Update();
  }
  int64_t fNowMs = 5000;
  std::vector<std::string> fLog;
};
}  // namespace

TEST_F(CounterTest, LongStallIsClampedForTheStepButNotForAge) {
  TzCounter counter;
  int seconds = 0;
  counter.SetOnSecondEvent([&] { ++seconds; });
  Pass(counter, 100);
  Pass(counter, 100);
  Pass(counter, 3000);
  EXPECT_FLOAT_EQ(counter.TimeDelta(), 0.2f);
  EXPECT_NEAR(counter.Age(), 3.2f, 1e-5);
  EXPECT_EQ(seconds, 1) << "one event, not three";
  // All three passes fell into the stretch that closed the first second, so FPS reports 3.
  EXPECT_EQ(counter.FPS(), 3u);
}

TEST_F(CounterTest, SecondCloserCountsAsFirstPassOfTheNext) {
  TzCounter counter;
  // 125 ms steps sum exactly: the eighth pass closes each second.
  for (int i = 0; i < 8; ++i) Pass(counter, 125);
  EXPECT_EQ(counter.FPS(), 8u);
  for (int i = 0; i < 8; ++i) Pass(counter, 125);
  // 9, not 8: the pass that closed the first second is also counted as the first pass of the
  // second.
  EXPECT_EQ(counter.FPS(), 9u);
}

TEST_F(CounterTest, RepeatPerSecondCrossesTenths) {
  TzCounter counter;
  Pass(counter, 120);  // age 0.12
  Pass(counter, 20);   // 0.14: same tenth
  EXPECT_FALSE(counter.RepeatPerSecond(10));
  Pass(counter, 20);  // 0.16
  EXPECT_FALSE(counter.RepeatPerSecond(10));
  Pass(counter, 50);  // 0.21: crosses 0.2
  EXPECT_TRUE(counter.RepeatPerSecond(10));
  // Age went from 0.16 to 0.21, which crosses no two-second boundary.
  EXPECT_FALSE(counter.RepeatPerSecond(0.5f)) << "once every two seconds";
}

TEST_F(CounterTest, SummaryLoggedOnlyForActiveSeconds) {
  bool active = false;
  {
    TzCounter counter([&] { return active; });
    for (int i = 0; i < 30; ++i) Pass(counter, 100);
  }
  EXPECT_TRUE(fLog.empty()) << "inactive the whole time: nothing logged";

  {
    TzCounter counter([&] { return active; });
    active = true;
    for (int i = 0; i < 10; ++i) Pass(counter, 100);  // 10 passes in the first second
    for (int i = 0; i < 20; ++i) Pass(counter, 50);   // 20 passes in the second one
  }
  // Destroying the active counter logs a rule of 64 dashes and two lines whose numbers start at
  // offset 16, the length of each prefix.
  ASSERT_EQ(fLog.size(), 3u);
  EXPECT_EQ(fLog[0], std::string(64, '-'));
  EXPECT_EQ(fLog[1].rfind("Average FPS is: ", 0), 0u);
  EXPECT_EQ(fLog[2].rfind("Maximum FPS is: ", 0), 0u);
  const int maxFps = std::stoi(fLog[2].substr(16));
  const int avgFps = std::stoi(fLog[1].substr(16));
  // The second active second held 20 passes of 50 ms.
  EXPECT_GE(maxFps, 20);
  EXPECT_LT(avgFps, maxFps);
}

TEST_F(CounterTest, NaNStepIsClamped) {
  zpSetPerformanceCounterSource([this] { return fNowMs; }, 0);  // a broken frequency gives inf/NaN
  TzCounter counter;
  Pass(counter, 0);
  EXPECT_FLOAT_EQ(counter.TimeDelta(), 0.2f);
}

TEST_F(CounterTest, AgeKeepsAdvancingByFrameStepsAfterDaysOfPlay) {
  // Whole 1/60 s ticks, so the only rounding is the counter's own.
  zpSetPerformanceCounterSource([this] { return fNowMs; }, 60);
  for (const int64_t days : {3, 10}) {
    TzCounter counter;
    Pass(counter, days * 86400 * 60);
    const float start = counter.Age();
    int wholeSeconds = 0;
    float previous = start;
    for (int i = 0; i < 60; ++i) {
      Pass(counter, 1);
      // The float it shows resolves a frame step until about five days.
      if (days < 5) {
        EXPECT_GT(counter.Age(), previous) << days << " days, step " << i;
      }
      previous = counter.Age();
      if (counter.RepeatPerSecond(1)) ++wholeSeconds;
    }
    // Sixty ticks of 1/60 s make one second. At 3 days (259,200 s, below 2^18) a float resolves
    // 1/64 s, but at 10 days (864,000 s, above 2^19) it resolves only 1/16 s, so only the total is
    // checked, within 0.13.
    EXPECT_NEAR(counter.Age() - start, 1.0f, 0.13f) << days << " days";
    EXPECT_EQ(wholeSeconds, 1) << days << " days";
  }
}
