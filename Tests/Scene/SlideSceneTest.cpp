// The slide scene: its wait time, Page Down, skipping to the skip target (also while locked and
// on a click the UI took), and the look every slide starts from.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Platform/zpKeys.h"
#include "SceneTestUtil.h"
#include "Scene/zSlideScene.h"
#include "UI/zUI_Controls.h"
#include "UI/zUI_Fonts.h"
#include "UI/zUI_SkinControls.h"

using namespace scenetest;

namespace {

// Log shared by the probe scenes and the probe sprite; tests clear it between steps and then
// compare it whole or count entries, so the order of pushes is what the assertions read.
std::vector<std::string> gEvents;

// Where a skip lands.
class TargetScene : public TzScene {
 public:
  // Logging on construction, not on update, lets a test see that a skip built this scene even in a
  // frame where it never updates.
  void Initializate() override { gEvents.push_back("target"); }
  void Update(float) override {}
};

// The slide after the one under test.
class FollowingScene : public TzScene {
 public:
  // Logs "following", which marks that the slide's own successor was built rather than the skip
  // target.
  void Initializate() override { gEvents.push_back("following"); }
  void Update(float) override {}
};

// A slide that notes its time-out and each draw of its main layer.
class ProbeSlide : public TzSlideScene {
 public:
  // The base set-up runs first and sSetUp last, so a test's wait time or skip setting lands on top
  // of the slide's defaults; the probe sprite logs "draw" on each draw of the main layer, which
  // shows whether a dying slide still draws its last frame.
  void Initializate() override {
    TzSlideScene::Initializate();
    Sprites_Main()->NewSprite<ProbeSprite>(&gEvents, "draw");
    if (sFollowing) SetNextScene(SceneClassOf<FollowingScene>());
    if (sSetUp) sSetUp(*this);
  }
  // "timeout" is logged before either branch, so it is counted even when a test hook replaces the
  // base time-out entirely, as the fade test does.
  void WaitTimeOut() override {
    gEvents.push_back("timeout");
    if (sOnTimeOut)
      sOnTimeOut(*this);
    else
      TzSlideScene::WaitTimeOut();
  }
  // Static hooks read during Initializate and WaitTimeOut; the fixture resets them in both SetUp
  // and TearDown so one test's settings never reach the next.
  static inline bool sFollowing = false;
  static inline std::function<void(ProbeSlide&)> sSetUp;
  static inline std::function<void(ProbeSlide&)> sOnTimeOut;
};

class SlideSceneTest : public SpriteTest {
 protected:
  // Every test starts with TargetScene as the skip target, so a slide that names no successor ends
  // there unless a case sets gSkipTarget to null.
  void SetUp() override {
    SetGLEffectsClass([](TzRender* aRender) { return std::make_unique<rtest::FakeEffects>(aRender); });
    SpriteTest::SetUp();
    gEvents.clear();
    gSkipTarget = SceneClassOf<TargetScene>();
    ProbeSlide::sFollowing = false;
    ProbeSlide::sSetUp = nullptr;
    ProbeSlide::sOnTimeOut = nullptr;
  }
  // The scene stack is freed before the base tear-down, and the hooks are cleared because they can
  // capture locals of the finished test by reference, such as the click counter.
  void TearDown() override {
    fScenes.reset();
    gSkipTarget = nullptr;
    ProbeSlide::sSetUp = nullptr;
    ProbeSlide::sOnTimeOut = nullptr;
    SpriteTest::TearDown();
  }
  // One 0.25 s update makes the slide initialise; the log is then cleared so a test sees only what
  // happens afterwards.
  ProbeSlide* Start() {
    auto* slide = fScenes->New<ProbeSlide>();
    fScenes->Update(0.25f);  // the first step is 0.001 s
    gEvents.clear();
    return slide;
  }
  // The scene on top of the stack after the frame's sweep.
  TzScene* Top() const { return fScenes->Count() ? fScenes->Items(fScenes->Count() - 1) : nullptr; }
  // Counts exact matches only, so "target" never matches "following".
  int Count(const std::string& aEvent) const { return static_cast<int>(std::count(gEvents.begin(), gEvents.end(), aEvent)); }

  // Created with each fixture and reset in TearDown; tests call Clear on it between loop cases.
  std::unique_ptr<TzScenes> fScenes = std::make_unique<TzScenes>();
};

}  // namespace

TEST_F(SlideSceneTest, DefaultSlideEndsAfterOneSecondIntoTheSkipTargetAfterDrawingThatFrame) {
  ProbeSlide* slide = Start();
  EXPECT_EQ(slide->NextScene(), gSkipTarget) << "a slide that names no successor leads to the skip target";
  // Default wait of 1 s minus the 0.001 s first step that Start's update counted.
  EXPECT_NEAR(slide->WaitTime(), 1 - 0.001f, 1e-6f);
  // 0.999 − 3 × 0.25 leaves 0.249, still above zero, so the slide has not timed out.
  for (int i = 0; i < 3; ++i) fScenes->Update(0.25f);
  EXPECT_EQ(Count("timeout"), 0);
  EXPECT_FALSE(slide->IsDead());
  gEvents.clear();
  // The fourth 0.25 s step takes the remaining 0.249 below zero.
  fScenes->Update(0.25f);
  // The time-out runs first, the successor starts, and the dying slide still draws its frame.
  EXPECT_EQ(gEvents, (std::vector<std::string>{"timeout", "target", "draw"}));
  // Only the target is left once the frame's sweep has removed the dead slide.
  EXPECT_EQ(fScenes->Count(), 1u);
  for (int i = 0; i < 8; ++i) fScenes->Update(0.25f);
  EXPECT_EQ(Count("timeout"), 1) << "a slide times out once";
}

TEST_F(SlideSceneTest, SlideWithoutWaitTimeNeverTimesOut) {
  // A wait of zero and a negative wait both disable the time-out; 40 steps are 10 s, far past any
  // wait.
  for (const float wait : {0.0f, -1.0f}) {
    gEvents.clear();
    ProbeSlide::sSetUp = [wait](ProbeSlide& s) { s.SetWaitTime(wait); };
    ProbeSlide* slide = Start();
    for (int i = 0; i < 40; ++i) fScenes->Update(0.25f);
    EXPECT_EQ(Count("timeout"), 0) << wait;
    EXPECT_FALSE(slide->IsDead()) << wait;
    // Each pass kills the slide, runs one frame to remove it and clears the stack, so the next
    // pass starts empty.
    slide->Die();
    fScenes->Update(0.25f);
    fScenes->Clear();
  }
}

TEST_F(SlideSceneTest, KeysAndClicksSkipOrAdvanceAsSkippingAllows) {
  // Each input goes in on release; Page Down, passed as key code 34, reaches "following" even with
  // skipping off, any other key or click reaches the target only when skipping is allowed and a
  // target exists, and a key press with no release builds nothing.
  struct Case {
    const char* Name;
    bool AllowSkip, HasTarget;
    std::function<void(TzScenes&)> Input;
    std::vector<std::string> Expected;  // the scenes constructed
  } cases[] = {
      {"Page Down advances", true, true, [](TzScenes& s) { s.DoKeyUp(34, 0); }, {"following"}},
      {"another key skips", true, true, [](TzScenes& s) { s.DoKeyUp(VK_SPACE, 0); }, {"target"}},
      {"a right click skips", true, true, [](TzScenes& s) { s.DoMouseUp(5, 5, mbRight, 0); }, {"target"}},
      {"Page Down, skipping off", false, true, [](TzScenes& s) { s.DoKeyUp(34, 0); }, {"following"}},
      {"a key, skipping off", false, true, [](TzScenes& s) { s.DoKeyUp(VK_ESCAPE, 0); }, {}},
      {"a click, skipping off", false, true, [](TzScenes& s) { s.DoMouseUp(5, 5, mbLeft, 0); }, {}},
      {"a key, no skip target", true, false, [](TzScenes& s) { s.DoKeyUp(VK_RETURN, 0); }, {}},
      {"a click, no skip target", true, false, [](TzScenes& s) { s.DoMouseUp(5, 5, mbMiddle, 0); }, {}},
      {"key down alone", true, true, [](TzScenes& s) { s.DoKeyDown(VK_SPACE, 0); }, {}},
  };
  for (const auto& c : cases) {
    // Set per case, before Start, because the slide reads it when deciding where a skip leads.
    gSkipTarget = c.HasTarget ? SceneClassOf<TargetScene>() : nullptr;
    ProbeSlide::sFollowing = true;
    // The wait of 100 s keeps a time-out out of the 0.25 s frames; capturing c by reference holds
    // because sSetUp runs inside Start in the same pass.
    ProbeSlide::sSetUp = [&c](ProbeSlide& s) {
      s.SetAllowSkip(c.AllowSkip);
      s.SetWaitTime(100);
    };
    ProbeSlide* slide = Start();
    c.Input(*fScenes);
    std::vector<std::string> built;
    // Draws are filtered out because the probe sprite logs them in the same list as the
    // constructions.
    for (const auto& e : gEvents)
      if (e != "draw") built.push_back(e);
    EXPECT_EQ(built, c.Expected) << c.Name;
    // The slide is dead exactly when some scene was built.
    EXPECT_EQ(slide->IsDead(), !c.Expected.empty()) << c.Name;
    fScenes->Update(0.25f);
    fScenes->Clear();
  }
}

TEST_F(SlideSceneTest, KeyDuringTheTimeOutFadeSkipsAtOnceAndAClickTheUITookStillSkips) {
  ProbeSlide::sSetUp = [](ProbeSlide& s) { s.SetWaitTime(0.5f); };
  // The hook replaces the base time-out with a 2 s fade, so the slide stays alive and locked
  // instead of ending at once.
  ProbeSlide::sOnTimeOut = [](ProbeSlide& s) { s.FadeOut(2, true); };
  ProbeSlide* slide = Start();
  // 0.499 s of wait remain after Start, so this step times the slide out and starts the fade.
  fScenes->Update(0.5f);
  EXPECT_TRUE(slide->mLocked);
  fScenes->Update(1.0f);  // the fade ran half a second in the time-out frame: half a second is left
  EXPECT_FALSE(slide->IsDead());
  // A key released while the fade has the slide locked still skips at once.
  fScenes->DoKeyUp(VK_SPACE, 0);
  EXPECT_TRUE(slide->IsDead()) << "the fade is cut short";
  EXPECT_EQ(Count("target"), 1);
  fScenes->Update(0.25f);
  // 1.25 s more would have ended the fade; the target count staying at 1 shows that end builds
  // nothing.
  fScenes->Update(1.0f);
  EXPECT_EQ(Count("target"), 1) << "the fade's own end builds no second successor";
  fScenes->Clear();

  // A button under the mouse takes the click; the slide skips all the same.
  int clicks = 0;
  // Cleared so the second slide uses the base time-out; its default 1 s wait never runs out here
  // anyway.
  ProbeSlide::sOnTimeOut = nullptr;
  ProbeSlide::sSetUp = [&clicks](ProbeSlide& s) {
    auto* button = TzUI_Object::Create<TzUI_Button>(s.UI()->MainModality());
    button->SetBounds(0, 0, 50, 50);
    button->SetOnClick([&clicks](void*) { ++clicks; });
  };
  slide = Start();
  // Both press and release are sent; the button counts the click and the slide still dies and
  // builds the target.
  fScenes->DoMouseDown(10, 10, mbLeft, 0);
  fScenes->DoMouseUp(10, 10, mbLeft, 0);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(slide->IsDead());
  EXPECT_EQ(Count("target"), 1);
}

TEST_F(SlideSceneTest, EverySlideStartsWithItsOwnLookWhateverThePreviousSceneUsed) {
  // A reference, so the reads after Start see the values the slide set, not a copy.
  TzPostEffectsSettings& settings = fRender->Effects()->mSettings;
  // Values far from a slide's defaults, so the checks prove Start overwrote them.
  settings.Noise = 0.7f;
  settings.Bloom = 3;
  settings.Accumulation = 0.9f;
  ProbeSlide* slide = Start();
  EXPECT_FLOAT_EQ(settings.Noise, 0.05f);
  EXPECT_FLOAT_EQ(settings.Bloom, 0);
  EXPECT_FLOAT_EQ(settings.Accumulation, 0);
  EXPECT_FALSE(slide->mUseEffectsForScreenLayer);
  EXPECT_TRUE(slide->mUseEffectsForUILayer);
  EXPECT_FALSE(slide->UI()->DrawCursor());
  EXPECT_EQ(slide->SubTitleLabel()->Font().Name(), u"JakobCTT");
  EXPECT_EQ(slide->SubTitleLabel()->Font().Height(), 18);
  EXPECT_TRUE(slide->AllowSkip());
}

TEST_F(SlideSceneTest, MainSpriteKeepsItsFirstBoxAndIsForgottenWhenItDies) {
  ProbeSlide* slide = Start();
  // Colour, centre x 1 and y 2, width 4, height 3, z-order 0: the box the slide keeps.
  auto* sprite = slide->Sprites_Main()->NewRect({1, 1, 1, 1}, 1, 2, 4, 3, 0);
  int diedBefore = 0;
  sprite->mOnDie = [&diedBefore](void*) { ++diedBefore; };
  slide->SetMainSprite(sprite);
  // The box is changed after SetMainSprite, yet the stored first box keeps the old values: half
  // height 1.5, left 1 − 2 = −1, bottom 2 + 1.5 = 3.5.
  sprite->mBounds = RectOfCentre(0, 0, 8, 6);
  const TzRect4f_& first = slide->InitialMainSpriteBounds();
  EXPECT_FLOAT_EQ(first.fX, 1);
  EXPECT_FLOAT_EQ(first.fY, 2);
  EXPECT_FLOAT_EQ(first.fWidth, 4);
  EXPECT_FLOAT_EQ(first.fHalfHeight, 1.5f);
  EXPECT_FLOAT_EQ(first.fLeft, -1);
  EXPECT_FLOAT_EQ(first.fBottom, 3.5f);
  // Dying clears the slide's main sprite at once, and the handler set before SetMainSprite still
  // runs once.
  sprite->Die();
  EXPECT_EQ(slide->MainSprite(), nullptr);
  EXPECT_EQ(diedBefore, 1) << "the sprite's own die event still runs";
  fScenes->Update(0.25f);  // the layer frees it
}
