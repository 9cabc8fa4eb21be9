// Scripted runs without a game: waits for a scene or a log line against a stand-in target, and
// the per-scene frame-time percentiles.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "Core/zFrameTimes.h"
#include "Core/zLog.h"
#include "Core/zScript.h"
#include "Core/zStrings.h"
#include "Core/zUtils.h"
#include "Platform/zpGamepad.h"
#include "Platform/zpTime.h"
#include "Platform/zpWindow.h"

namespace {

// Records what the script asks for; the top scene is whatever the test sets.
class FakeTarget : public TzScriptTarget {
 public:
  // Only the event kind is kept.
  void Deliver(const TzpEvent& aEvent) override { Events.push_back(aEvent.Kind); }
  // Always reports success, so a screenshot step never fails the run here.
  bool SaveScreenshot(const TzString& aFileName) override {
    Shots.push_back(aFileName);
    return true;
  }
  void Quit() override { ++Quits; }
  TzString TopSceneName() override { return Top; }
  // A press is recorded as 1 and a release as 0, so buttons and axes compare as one list of pairs.
  void PadButton(uint8_t aButton, bool aDown) override { Pad.push_back({aButton, aDown ? 1.0f : 0.0f}); }
  void PadAxis(uint8_t aAxis, float aValue) override { Pad.push_back({static_cast<uint8_t>(100 + aAxis), aValue}); }

  TzString Top;
  std::vector<TzpEventKind> Events;
  std::vector<TzString> Shots;
  std::vector<std::pair<uint8_t, float>> Pad;  // buttons as they are, axes from 100 on
  int Quits = 0;
};

// Log lines (the script's failures among them) for the test to read.
class CapturedLog {
 public:
  // Log lines go here until destruction; tests create it before the script so failures written
  // during the run are caught.
  CapturedLog() {
    SetLogSink([this](const TzString& aLine) { Lines.push_back(aLine); });
  }
  ~CapturedLog() { SetLogSink({}); }
  bool Has(const TzString& aLine) const { return std::find(Lines.begin(), Lines.end(), aLine) != Lines.end(); }
  std::vector<TzString> Lines;
};

// Parses with the file name run.txt, then installs; the clock test shows the script's clock
// replaces the machine's only while such a script lives.
std::unique_ptr<TzScript> Installed(const char16_t* aText) {
  auto script = TzScript::Parse(aText, u"run.txt", u"/tmp/");
  script->Install();
  return script;
}

// Frames until the target was told to quit (at most aLimit).
int FramesUntilQuit(TzScript& aScript, FakeTarget& aTarget, int aLimit) {
  // Frames count from 1; -1 means no quit within aLimit.
  for (int frame = 1; frame <= aLimit; ++frame) {
    aScript.AfterFrame(aTarget);
    if (aTarget.Quits > 0) return frame;
  }
  return -1;
}

}  // namespace

// Parse throws EzError whose message starts with the file name and the 1-based line of the bad
// command. A time needs its trailing s, expect accepts only log, stick axes take -1 to 1 and
// triggers take 0 to 1.
TEST(Script, BadWaitAndExpectLinesNameTheirLine) {
  const struct {
    const char16_t* Text;
    const char16_t* Expected;
  } cases[] = {
      {u"wait scene\n", u"run.txt:1: usage: wait scene NAME [SECONDSs]"},
      {u"wait 1\nwait scene TzsA 5\n", u"run.txt:2: bad time \"5\""},
      {u"wait scene TzsA 2s extra\n", u"run.txt:1: usage: wait scene NAME [SECONDSs]"},
      {u"expect log\n", u"run.txt:1: usage: expect log TEXT [SECONDSs]"},
      {u"expect scene TzsA\n", u"run.txt:1: usage: expect log TEXT [SECONDSs]"},
      {u"pad down Z\n", u"run.txt:1: unknown pad button \"Z\""},
      {u"pad down\n", u"run.txt:1: usage: pad down|up BUTTON, pad axis AXIS VALUE"},
      {u"pad press A\n", u"run.txt:1: usage: pad down|up BUTTON, pad axis AXIS VALUE"},
      {u"pad axis LeftZ 1\n", u"run.txt:1: unknown pad axis \"LeftZ\""},
      {u"pad axis LeftX 1.5\n", u"run.txt:1: an axis position is a number from -1 to 1, not \"1.5\""},
      {u"pad axis RightTrigger -0.5\n", u"run.txt:1: an axis position is a number from 0 to 1, not \"-0.5\""},
      {u"pad axis LeftX\n", u"run.txt:1: usage: pad axis AXIS VALUE"},
  };
  for (const auto& c : cases) {
    try {
      TzScript::Parse(c.Text, u"run.txt", u"");
      ADD_FAILURE() << ToUtf8(c.Text) << " was accepted";
    } catch (const EzError& e) {
      EXPECT_EQ(e.Message(), TzString(c.Expected)) << ToUtf8(c.Text);
    }
  }
}

TEST(Script, WaitAndExpectKeepTheirLimitAndText) {
  // step 30 sets 30 frames a second for the lines after it, so 2.5s becomes 75 frames and 10s 300;
  // the SCENE word is matched in any case.
  const auto script = TzScript::Parse(u"step 30\nwait scene TzsS_0001 2.5s\nwait SCENE TzsAuthors\n"
                                      u"expect log Sector 0001 started 10s\nexpect log Loading 2 items\n",
                                      u"run.txt", u"");
  const auto& c = script->Commands();
  ASSERT_EQ(c.size(), 5u);
  EXPECT_EQ(c[1].Kind, sckWaitScene);
  EXPECT_EQ(c[1].FileName, u"TzsS_0001");
  EXPECT_EQ(c[1].Value, 75u);  // at the step in force
  EXPECT_EQ(c[2].Value, static_cast<uint32_t>(30 * TzScript::kDefaultWaitLimitSeconds));
  EXPECT_EQ(c[3].Kind, sckExpectLog);
  EXPECT_EQ(c[3].FileName, u"Sector 0001 started");
  EXPECT_EQ(c[3].Value, 300u);
  EXPECT_EQ(c[4].FileName, u"Loading 2 items");  // a last word that is no time stays in the text
}

TEST(Script, WaitSceneGoesOnWhenTheSceneIsOnTop) {
  CapturedLog log;
  FakeTarget target;
  target.Top = u"TzsInit";
  auto script = Installed(u"wait scene tzsgamemenu 1s\nscreenshot menu.png\nquit\n");
  // The scene name matches in any case. At the default 60 frames a second, 1 s is 60 frames, so 40
  // frames without the scene stay within the limit.
  for (int frame = 0; frame < 40; ++frame) script->AfterFrame(target);
  EXPECT_TRUE(target.Shots.empty()) << "went on before the scene came";
  target.Top = u"TzsGameMenu";
  // In the frame the scene appears, the wait ends and the screenshot and quit after it also run.
  script->AfterFrame(target);
  ASSERT_EQ(target.Shots.size(), 1u);
  EXPECT_EQ(target.Quits, 1);
  EXPECT_EQ(script->ExitCode(), 0);
  // With no wait left open, ending the run keeps exit code 0.
  script->EndOfRun();
  EXPECT_EQ(script->ExitCode(), 0);
}

TEST(Script, WaitSceneStopsTheRunAtItsLimitWithExitCodeTwo) {
  CapturedLog log;
  FakeTarget target;
  target.Top = u"TzsInit";
  auto script = Installed(u"wait 10\n\nwait scene TzsGameMenu 0.5s\nscreenshot never.png\n");
  // The first frame runs "wait 10", ten frames pass, then the thirty frames of the limit.
  EXPECT_EQ(FramesUntilQuit(*script, target, 200), 41);
  EXPECT_TRUE(target.Shots.empty());
  EXPECT_EQ(script->ExitCode(), TzScript::kWaitFailedExitCode);
  EXPECT_TRUE(log.Has(u"run.txt:3: scene TzsGameMenu did not start within 0.5 s"));
  for (int frame = 0; frame < 10; ++frame) script->AfterFrame(target);
  EXPECT_EQ(target.Quits, 1) << "told to quit more than once";
}

TEST(Script, ExpectLogSpendsTheLinesItMatched) {
  CapturedLog log;
  FakeTarget target;
  auto script = Installed(u"expect log Sector saved 1s\nscreenshot a.png\nexpect log Sector saved 1s\nscreenshot b.png\n");
  LogAdd(u"Sector saved: 0001");  // logged before the script asked still counts
  script->AfterFrame(target);
  ASSERT_EQ(target.Shots.size(), 1u);
  // The first line was spent, so the second wait cannot reuse it and 20 frames pass without a
  // match.
  for (int frame = 0; frame < 20; ++frame) script->AfterFrame(target);
  EXPECT_EQ(target.Shots.size(), 1u) << "one line met two waits";
  LogAdd(u"Sector saved: 0002");
  script->AfterFrame(target);
  EXPECT_EQ(target.Shots.size(), 2u);
  EXPECT_EQ(script->ExitCode(), 0);
}

TEST(Script, ExpectLogThatNeverComesFailsAndSoDoesAWaitOpenAtTheEnd) {
  {
    CapturedLog log;
    FakeTarget target;
    auto script = Installed(u"expect log Correctly finished 0.1s\n");
    // 0.1 s is 6 frames at the default rate, so the quit comes on frame 7 with exit code 2.
    EXPECT_EQ(FramesUntilQuit(*script, target, 100), 7);
    EXPECT_EQ(script->ExitCode(), 2);
    EXPECT_TRUE(log.Has(u"run.txt:1: no log line with \"Correctly finished\" within 0.1 s"));
  }
  CapturedLog log;
  FakeTarget target;
  target.Top = u"TzsS_0001";
  auto script = Installed(u"wait scene TzsAuthors 100s\n");
  for (int frame = 0; frame < 5; ++frame) script->AfterFrame(target);
  EXPECT_EQ(script->ExitCode(), 0);
  script->EndOfRun();  // the game ended by itself first
  // A wait still open at EndOfRun fails with the same message and exit code as a timeout, quoting
  // the full limit.
  EXPECT_EQ(script->ExitCode(), 2);
  EXPECT_TRUE(log.Has(u"run.txt:1: scene TzsAuthors did not start within 100 s"));
}

TEST(Script, FramesAreTimedUnderTheSceneOnTop) {
  CapturedLog log;
  FakeTarget target;
  auto script = Installed(u"wait 100\n");
  target.Top = u"TzsInit";
  for (int frame = 0; frame < 4; ++frame) script->AfterFrame(target);
  target.Top = u"TzsGameMenu";
  for (int frame = 0; frame < 3; ++frame) script->AfterFrame(target);
  const auto summaries = script->FrameTimes().Summaries();
  // Scenes are listed in the order they first appeared, not by name.
  ASSERT_EQ(summaries.size(), 2u);
  EXPECT_EQ(summaries[0].Scene, u"TzsInit");
  EXPECT_EQ(summaries[0].Frames, 3u);  // the first frame has no start to measure from
  EXPECT_EQ(summaries[1].Scene, u"TzsGameMenu");
  // The frame after the switch is timed under the new scene, so all three of its frames count.
  EXPECT_EQ(summaries[1].Frames, 3u);
  script->ReportFrameTimes();
  ASSERT_FALSE(log.Lines.empty());
  // The last report line is the last scene's summary.
  EXPECT_TRUE(log.Lines.back().starts_with(u"TzsGameMenu: 3 frames, p50 ")) << ToUtf8(log.Lines.back());
}

TEST(Script, TheWallClockStartsOnOneFixedDayAndFollowsTheStep) {
  FakeTarget target;
  {
    auto script = Installed(u"step 10\nwait 100\n");
    const int64_t start = zpUnixTime();
    EXPECT_EQ(start, TzScript::kScriptEpoch + 1);  // the script's clock starts at one second
    // The step is read at the first frame: 10 frames a second from there on.
    for (int frame = 0; frame < 21; ++frame) script->AfterFrame(target);
    // After the first frame, 20 frames at 10 a second add 2 s.
    EXPECT_EQ(zpUnixTime(), start + 2);
  }
  // The script gone, the machine's clock is back.
  const int64_t real = static_cast<int64_t>(std::time(nullptr));
  // Back on the machine's clock, allowing two seconds between the reads.
  EXPECT_LE(std::llabs(zpUnixTime() - real), 2);
}

TEST(FrameTimes, PercentilesByNearestRankPerScene) {
  // 37 shares no factor with 100, so (i*37)%100+1 below visits each of 1..100 exactly once.
  TzFrameTimes times;
  // 1..100 ms shuffled, and one scene of a single frame.
  for (int i = 0; i < 100; ++i) times.Add(u"TzsS_0001", ((i * 37) % 100) + 1);
  times.Add(u"TzsAuthors", 7.2);
  const auto s = times.Summaries();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].Frames, 100u);
  // Nearest rank takes the value at rank ceil(p*N): 0.5*100 is rank 50, which holds 50 ms.
  EXPECT_DOUBLE_EQ(s[0].P50, 50);
  EXPECT_DOUBLE_EQ(s[0].P90, 90);
  EXPECT_DOUBLE_EQ(s[0].P99, 99);
  EXPECT_DOUBLE_EQ(s[0].Max, 100);
  EXPECT_DOUBLE_EQ(s[1].P50, 7.2);
  EXPECT_DOUBLE_EQ(s[1].P99, 7.2);
  const auto lines = times.ReportLines();
  // A first line, then one per scene in order of first appearance.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], u"TzsS_0001: 100 frames, p50 50.0 ms, p90 90.0 ms, p99 99.0 ms, max 100.0 ms");
  EXPECT_EQ(lines[2], u"TzsAuthors: 1 frames, p50 7.2 ms, p90 7.2 ms, p99 7.2 ms, max 7.2 ms");
  // With no frames there is no report at all, not even a first line.
  EXPECT_TRUE(TzFrameTimes().ReportLines().empty());
}

TEST(Script, PadCommandsReachTheTargetInOrder) {
  FakeTarget target;
  // Parsed but not installed; lower-case button and axis names are accepted.
  auto script = TzScript::Parse(u"pad down a\npad axis lefty -0.5\npad up DPadLeft\npad axis RightTrigger 1\n", u"run.txt", u"");
  // One frame runs all four pad commands, in file order.
  script->AfterFrame(target);
  const std::vector<std::pair<uint8_t, float>> expected = {
      {pbA, 1.0f}, {100 + paLeftY, -0.5f}, {pbDPadLeft, 0.0f}, {100 + paRightTrigger, 1.0f}};
  EXPECT_EQ(target.Pad, expected);
}
