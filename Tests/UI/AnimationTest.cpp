// UI animations: colour, bounds and state interpolation, the repeating timer, blinking, the
// repeating call, show and hide through the theme, and the animated cursor.
#include <cmath>
#include <numbers>

#include "UI/zUI_Animation.h"
#include "UI/zUI_DefTheme.h"
#include "UI/zUI_ObjAnim.h"
#include "UIHarness.h"

namespace uitest {
namespace {

using AnimationTest = UIHarness;

// The colour starts at its start value at once, holds it through the 0.5 delay, then moves
// linearly over 1.0: at time 1.0 red is 0.5 and alpha is 0.5, at 1.25 they are 0.75 and 0.25, and
// at 1.5 it lands on the finish and calls back once.
TEST_F(AnimationTest, DelayedColourAnimationHoldsThenMovesLinearlyAndFinishesExactly) {
  ProbeObject* p = Probe(Main(), u"P", 0, 0, 10, 10);
  int finished = 0;
  const TzColor4f start{0, 0, 0, 1}, finish{1, 0.5f, 0.25f, 0};
  ASSERT_NE(AnimateColor(p, start, finish, 1.0f, 0.5f, [&] { ++finished; }), nullptr);
  EXPECT_FLOAT_EQ(p->Color().A, 1);  // the start colour at once
  struct Checkpoint {
    float Time, R, A;
    int Finished;
  } checkpoints[] = {{0.25f, 0, 1, 0}, {0.5f, 0, 1, 0}, {1.0f, 0.5f, 0.5f, 0}, {1.25f, 0.75f, 0.25f, 0}, {1.5f, 1, 0, 1}};
  float now = 0;
  for (const Checkpoint& c : checkpoints) {
    SCOPED_TRACE(c.Time);
    Step(c.Time - now);
    now = c.Time;
    EXPECT_NEAR(p->Color().R, c.R, 1e-5);
    EXPECT_NEAR(p->Color().A, c.A, 1e-5);
    EXPECT_EQ(finished, c.Finished);
  }
  EXPECT_FLOAT_EQ(p->Color().G, 0.5f);
  EXPECT_FLOAT_EQ(p->Color().B, 0.25f);
  // Time after the finish changes nothing and calls back no more.
  Run(1.0f);
  EXPECT_EQ(finished, 1);
}

TEST_F(AnimationTest, ZeroNaNOrNegativeTimeCreatesNothingAndNeverCallsBack) {
  ProbeObject* p = Probe(Main(), u"P", 0, 0, 10, 10);
  int called = 0;
  // Zero, negative, NaN and infinite durations are all refused before an animation is made.
  for (float time : {0.0f, -1.0f, NAN, INFINITY}) {
    SCOPED_TRACE(time);
    EXPECT_EQ(AnimateColor(p, {}, {1, 1, 1, 1}, time, 0, [&] { ++called; }), nullptr);
    EXPECT_EQ(AnimateBounds(p, {}, {0, 0, 5, 5}, time, 0, [&] { ++called; }), nullptr);
  }
  // A blinking rate of 0 is refused too.
  EXPECT_EQ(AnimateBlinking(p, 0), nullptr);
  Run(1.0f);
  EXPECT_EQ(called, 0);
  EXPECT_FLOAT_EQ(p->Color().A, 1);
}

TEST_F(AnimationTest, ABadStepCountsAsZero) {
  ProbeObject* p = Probe(Main(), u"P", 0, 0, 10, 10);
  // A NaN delay counts as no delay, so the fade starts on the first real step.
  AnimateColor(p, {0, 0, 0, 0}, {1, 1, 1, 1}, 1.0f, NAN, nullptr);  // a NaN delay is no delay
  // Each bad step counts as zero time, so alpha stays at its start of 0; a following 0.5 step
  // brings it halfway.
  for (float dt : {NAN, -5.0f, -INFINITY}) Step(dt);
  EXPECT_FLOAT_EQ(p->Color().A, 0);
  Step(0.5f);
  EXPECT_NEAR(p->Color().A, 0.5f, 1e-6);
}

TEST_F(AnimationTest, BoundsAnimationMovesThroughSetBoundsAndLandsOnTheFinish) {
  ProbeObject* p = Probe(Main(), u"P", 0, 0, 10, 10);
  // The start bounds are set at once, so Right is already 100.
  AnimateBounds(p, {0, 0, 100, 50}, {100, 20, 300, 70}, 1.0f, 0, nullptr);
  EXPECT_FLOAT_EQ(p->Right(), 100);
  p->mResizes = 0;
  // Halfway through, left goes 0 to 50 and right 100 to 200, with one resize for the step.
  Step(0.5f);
  EXPECT_FLOAT_EQ(p->Left(), 50);
  EXPECT_FLOAT_EQ(p->Right(), 200);
  EXPECT_EQ(p->mResizes, 1);
  // The step overshoots the end by 0.25 and the bounds land exactly on the finish.
  Step(0.75f);
  EXPECT_FLOAT_EQ(p->Left(), 100);
  EXPECT_FLOAT_EQ(p->Bottom(), 70);
}

TEST_F(AnimationTest, WaitTimerDropsItsOvershootAndResetTimeWaitsAFullPeriod) {
  auto* timer = mApp->AnimationManager()->Create<TzUI_WaitAnimation>();
  timer->SetWaitTime(0.5f);
  int fired = 0;
  timer->SetOnTimeExpired([&] { ++fired; });
  // Steps of 0.2: the first frame at or after 0.5 is 0.6; the next period starts there.
  std::vector<int> firedAfterStep;
  for (int i = 0; i < 6; ++i) {
    Step(0.2f);
    firedAfterStep.push_back(fired);
  }
  // Wait time 0.5 with steps of 0.2: fires at 0.6, drops the 0.1 overshoot, so the next period
  // ends at 1.1 and fires on the step reaching 1.2.
  EXPECT_EQ(firedAfterStep, (std::vector<int>{0, 0, 1, 1, 1, 2}));
  Step(0.4f);
  // 0.4 has passed since the last firing; without the reset the next 0.4 step would fire, with it
  // a full 0.5 must pass first.
  timer->ResetTime();
  Step(0.4f);
  EXPECT_EQ(fired, 2);
  Step(0.1f);
  EXPECT_EQ(fired, 3);
}

TEST_F(AnimationTest, BlinkingFollowsTheSineOfTimeTimesRate) {
  ProbeObject* p = Probe(Main(), u"P", 0, 0, 10, 10);
  p->SetColor({0.2f, 0.3f, 0.4f, 1});
  // Rate 5 makes alpha follow sin(5t): 0 at t = 0, 1 at t = pi/10 and 0 again at t = pi/5.
  ASSERT_NE(AnimateBlinking(p, 5), nullptr);
  const float period = std::numbers::pi_v<float> / 5;
  Step(0);
  EXPECT_NEAR(p->Color().A, 0, 1e-6);
  Step(period / 2);
  EXPECT_NEAR(p->Color().A, 1, 1e-5);
  Step(period / 2);
  EXPECT_NEAR(p->Color().A, 0, 1e-5);
  EXPECT_FLOAT_EQ(p->Color().R, 0.2f);  // only the alpha blinks
  // Finishing leaves the alpha where it was.
  Step(period / 4);
  const float alpha = p->Color().A;
  // Finishing stops the blinking at the current alpha instead of setting a final value.
  FinishControlAnimations(p);
  Step(period / 4);
  EXPECT_FLOAT_EQ(p->Color().A, alpha);
}

TEST_F(AnimationTest, RepeatingCallComesOnlyAfterAWholePeriod) {
  ProbeObject* p = Probe(Main(), u"P", 0, 0, 10, 10);
  auto* repeat = mApp->AnimationManager()->Create<TzUI_RepeatableCallMethodAnimation>(p);
  // Eight calls per second is a period of 0.125; with half-period steps the calls come after the
  // third and fifth steps.
  repeat->SetCallsPerSecond(8);
  int calls = 0;
  repeat->SetMethod([&] { ++calls; });
  std::vector<int> callsAfterStep;
  for (int i = 0; i < 5; ++i) {
    Step(0.0625f);  // half a period each
    callsAfterStep.push_back(calls);
  }
  EXPECT_EQ(callsAfterStep, (std::vector<int>{0, 0, 1, 1, 2}));
  // After finishing, a further whole second brings no more calls.
  repeat->Finish();
  Step(1);
  EXPECT_EQ(calls, 2);
  // An endless rate does not hang the frame.
  auto* wild = mApp->AnimationManager()->Create<TzUI_RepeatableCallMethodAnimation>(p);
  // An infinite rate must still let the step return.
  wild->SetCallsPerSecond(INFINITY);
  Step(0.1f);
}

TEST_F(AnimationTest, AnimationsCreatedDuringAPassRunFromTheNextPass) {
  ProbeObject* p = Probe(Main(), u"P", 0, 0, 10, 10);
  auto* timer = mApp->AnimationManager()->Create<TzUI_WaitAnimation>();
  timer->SetWaitTime(0.1f);
  TzUI_ColorControlAnimation* created = nullptr;
  // The timer fires during the 0.5 step and creates a colour animation inside that pass.
  timer->SetOnTimeExpired([&] {
    if (!created) created = AnimateColor(p, {0, 0, 0, 0}, {1, 1, 1, 1}, 1.0f, 0, nullptr);
  });
  Step(0.5f);
  ASSERT_NE(created, nullptr);
  // The new animation has applied its start colour but is not advanced in the pass that created
  // it; the next 0.5 step takes it halfway.
  EXPECT_FLOAT_EQ(p->Color().A, 0);  // prepared, not yet advanced
  Step(0.5f);
  EXPECT_NEAR(p->Color().A, 0.5f, 1e-6);
}

TEST_F(AnimationTest, FinishControlAnimationsCanSelectOneClass) {
  ProbeObject* p = Probe(Main(), u"P", 0, 0, 10, 10);
  ProbeObject* other = Probe(Main(), u"Other", 0, 0, 10, 10);
  int colour = 0, bounds = 0, others = 0;
  AnimateColor(p, {0, 0, 0, 0}, {1, 1, 1, 1}, 1, 0, [&] { ++colour; });
  AnimateBounds(p, {0, 0, 1, 1}, {0, 0, 9, 9}, 1, 0, [&] { ++bounds; });
  AnimateColor(other, {0, 0, 0, 0}, {1, 1, 1, 1}, 1, 0, [&] { ++others; });
  // Only the bounds animation is finished: its callback runs and the bounds jump to the finish,
  // while the colour animation keeps running.
  FinishControlAnimations(p, &typeid(TzUI_BoundsControlAnimation));
  EXPECT_EQ(bounds, 1);
  EXPECT_EQ(colour, 0);
  EXPECT_FLOAT_EQ(p->Right(), 9);
  // Without a class every animation of p is finished, the already finished one not twice, and the
  // other object's fade is untouched.
  FinishControlAnimations(p);
  EXPECT_EQ(colour, 1);
  EXPECT_EQ(bounds, 1);  // finished once only
  EXPECT_EQ(others, 0);
  EXPECT_FLOAT_EQ(p->Color().A, 1);
}

TEST_F(AnimationTest, ShowingAndHidingGoThroughTheTheme) {
  int done = 0;
  ProbeObject* plain = Probe(Main(), u"Plain", 0, 0, 10, 10);
  // Without a theme, hiding completes and calls back immediately.
  AnimateHiding(plain, [&] { ++done; });  // no theme: at once
  EXPECT_EQ(done, 1);

  mApp->SetTheme(ThemeClassOf<TzUI_DefTheme>());
  // Under the default theme a new window starts transparent; after 0.1 alpha is 1/3, so the show
  // takes 0.3.
  ProbeObject* window = Probe(Main(), u"Window", 0, 0, 10, 10);
  EXPECT_FLOAT_EQ(window->Color().A, 0);  // fading in
  Step(0.1f);
  EXPECT_NEAR(window->Color().A, 1.0f / 3, 1e-5);
  // Closing during the show finishes the show first; the hide starts from full colour.
  AnimateHiding(window, [&] { ++done; });
  EXPECT_FLOAT_EQ(window->Color().A, 1);
  EXPECT_EQ(done, 1);
  Step(0.15f);
  EXPECT_NEAR(window->Color().A, 0.5f, 1e-5);
  Step(0.15f);
  EXPECT_EQ(done, 2);
  // Children of a window fade with it, not by themselves; a window that closes its modality
  // opens and closes at once.
  ProbeObject* child = Probe(window, u"Child", 0, 0, 5, 5);
  EXPECT_FLOAT_EQ(child->Color().A, 1);
  TzUI_Modality* dialog = mApp->OpenModality(false, true);
  // An object that closes its modality on destroy shows at full alpha and hides with no animation,
  // calling back at once.
  ProbeObject* message = Probe(dialog, u"Message", 0, 0, 10, 10, SetOf16({ofCloseModalityOnDestroy}));
  EXPECT_FLOAT_EQ(message->Color().A, 1);
  AnimateHiding(message, [&] { ++done; });
  EXPECT_EQ(done, 3);
}

TEST_F(AnimationTest, StateAnimationDrivesTheObjectsBlendPosition) {
  struct Skinned : ProbeObject {
    void SetStateAnimationPos(float aValue) override { mPos = aValue; }
    float mPos = -1;
  };
  auto* s = TzUI_Object::Create<Skinned>(Main());
  auto* state = mApp->AnimationManager()->Create<TzUI_StateControlAnimation>(s);
  state->SetAnimationTime(0.5f);
  // Prepare sets the blend position to 0 before any step; with time 0.5, each 0.25 step adds 0.5.
  state->Prepare();
  EXPECT_FLOAT_EQ(s->mPos, 0);
  Step(0.25f);
  EXPECT_FLOAT_EQ(s->mPos, 0.5f);
  Step(0.25f);
  EXPECT_FLOAT_EQ(s->mPos, 1);
}

TEST_F(AnimationTest, AFreedObjectsAnimationsEndBeforeItAndNeverTouchItAfterwards) {
  ProbeObject* p = Probe(Main(), u"P", 0, 0, 10, 10);
  int finished = 0;
  AnimateColor(p, {0, 0, 0, 0}, {1, 1, 1, 1}, 1, 0, [&] { ++finished; });
  AnimateBlinking(p, 3);
  // Freeing p ends its animations first, so the colour callback runs before p is destroyed.
  p->Free();
  Step(0.1f);
  EXPECT_EQ(Destroyed(u"P"), 1);
  EXPECT_EQ(finished, 1);
  Run(0.5f);  // the blinking animation would write into freed memory
  EXPECT_EQ(mApp->AnimationManager()->Animations().size(), 1u);  // the hint timer
}

// An 8-frame sheet of 4 x 2 cells of 32 x 38 pixels.
class CursorTest : public UIHarness {
 protected:
  // The 128 x 76 RGBA sheet of opaque white pixels holds 4 x 2 cells of 32 x 38, which gives the 8
  // frames; the app takes ownership of the cursor and the raw pointer returned stays valid while
  // the app lives.
  TzUI_AnimImageMouseCursor* MakeCursor(float aSpeed, bool aLooped) {
    TzGraphic sheet;
    sheet.Width = 128;
    sheet.Height = 76;
    sheet.HasAlpha = true;
    sheet.Pixels.assign(128 * 76 * 4, 255);
    auto cursor = std::make_unique<TzUI_AnimImageMouseCursor>(mApp.get());
    cursor->SetTexture(mRender->CreateTexture(u"Sheet", sheet, false), 32, 38, aSpeed, aLooped);
    TzUI_AnimImageMouseCursor* result = cursor.get();
    mApp->AddCursor(u"Sheet", std::move(cursor));
    return result;
  }
  // The sheet cell of the last draw.
  TzPoint2f LastCell() const {
    // The source rectangle of the last draw call gives the top-left corner of the cell that was
    // drawn.
    const DrawCall& c = mRender->mCalls.back();
    return {c.Src.fLeft, c.Src.fTop};
  }
};

TEST_F(CursorTest, ANonLoopingCursorStaysOnItsLastFrameAndRestartsOnReset) {
  TzUI_AnimImageMouseCursor* cursor = MakeCursor(10, false);
  EXPECT_EQ(cursor->FramesCount(), 8);
  // At speed 10, each 0.1 draw moves one frame; eight draws would pass the end, so the non-looping
  // cursor stops on frame 7.
  for (int i = 0; i < 8; ++i) cursor->Draw({100, 100}, 0.1f);
  EXPECT_FLOAT_EQ(cursor->Frame(), 7);
  // Frame 7 is the fourth column of the second row: x = 3 x 32 = 96, y = 38.
  EXPECT_FLOAT_EQ(LastCell().X, 96);
  EXPECT_FLOAT_EQ(LastCell().Y, 38);
  cursor->Draw({100, 100}, 0.5f);
  EXPECT_FLOAT_EQ(cursor->Frame(), 7);
  // Reset sends a non-looping cursor back to frame 0, the top-left cell.
  cursor->Reset();
  cursor->Draw({100, 100}, 0);
  EXPECT_FLOAT_EQ(LastCell().X, 0);
  EXPECT_FLOAT_EQ(LastCell().Y, 0);
}

TEST_F(CursorTest, ALoopingCursorWrapsAndKeepsItsFrameOnReset) {
  TzUI_AnimImageMouseCursor* cursor = MakeCursor(10, true);
  // After five draws the looping cursor is on frame 5, and Reset leaves it there.
  for (int i = 0; i < 5; ++i) cursor->Draw({0, 0}, 0.1f);
  cursor->Reset();
  EXPECT_NEAR(cursor->Frame(), 5, 1e-5);
  // Three more frames reach 8, which wraps to 0.
  for (int i = 0; i < 3; ++i) cursor->Draw({0, 0}, 0.1f);
  EXPECT_FLOAT_EQ(cursor->Frame(), 0);
}

TEST_F(CursorTest, TheHotSpotMovesTheDrawnCell) {
  TzUI_AnimImageMouseCursor* cursor = MakeCursor(0, true);
  cursor->mOffset = {0, 8};
  // The cell is drawn at the cursor position minus the offset: 150 - 8 = 142 for the top, 200 for
  // the left.
  cursor->Draw({200, 150}, 0.1f);
  const DrawCall& c = mRender->mCalls.back();
  EXPECT_FLOAT_EQ(c.Dst.fLeft, 200);
  EXPECT_FLOAT_EQ(c.Dst.fTop, 142);
  EXPECT_FLOAT_EQ(c.Dst.fWidth, 32);
  EXPECT_FLOAT_EQ(c.Dst.fHeight, 38);
  EXPECT_EQ(c.Blend, bmAlpha);
}

TEST_F(CursorTest, AMissingSheetOrBadFrameSizeDrawsNothingAndLogsOnce) {
  struct Case {
    const char* What;
    TzString Image;
    int32_t W, H;
  } cases[] = {{"missing sheet", u"UI:Cursor\\None.png", 32, 38},
               {"zero width", u"Sheet#PCS", 0, 38},
               {"negative height", u"Sheet#PCS", 32, -1},
               {"frame larger than sheet", u"Sheet#PCS", 500, 38}};
  TzGraphic sheet;
  sheet.Width = 64;
  sheet.Height = 38;
  sheet.Pixels.assign(64 * 38 * 4, 255);
  mRender->CreateTexture(u"Sheet#PCS", sheet, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TzUI_AnimImageMouseCursor cursor(mApp.get());
    mLog.clear();
    mRender->mCalls.clear();
    cursor.SetImage(c.Image, c.W, c.H, 10, true);
    // Two draws per case show a bad cursor stays silent on every draw and is reported only once.
    cursor.Draw({10, 10}, 0.1f);
    cursor.Draw({10, 10}, 0.1f);
    EXPECT_TRUE(mRender->mCalls.empty());
    size_t cursorLines = 0;
    for (const TzString& line : mLog) cursorLines += line.starts_with(u"Cursor") ? 1 : 0;
    EXPECT_EQ(cursorLines, 1u);
  }
}

TEST_F(CursorTest, SetImageLoadsWithPointFilterNoCompressionAndFullSize) {
  TzGraphic sheet;
  sheet.Width = 32;
  sheet.Height = 38;
  sheet.Pixels.assign(32 * 38 * 4, 255);
  mRender->CreateTexture(u"UI:Arrow.png#NPCS", sheet, false);
  TzUI_AnimImageMouseCursor cursor(mApp.get());
  // The flags given here resolve to the name the sheet was registered under, and one 32 x 38 cell
  // of a 32 x 38 sheet gives a single frame.
  cursor.SetImage(u"UI:Arrow.png#pNc", 32, 38, 10, true);
  ASSERT_NE(cursor.Texture(), nullptr);
  EXPECT_EQ(cursor.Texture()->FileName(), u"UI:Arrow.png#NPCS");
  EXPECT_EQ(cursor.FramesCount(), 1);
}

}  // namespace
}  // namespace uitest
