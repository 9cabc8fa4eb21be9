// The standard scene: fades and brightness over time, locking, time events, subtitles, pause.
#include <string>
#include <vector>

#include "Platform/zpKeys.h"
#include "Platform/zpTime.h"
#include "SceneTestUtil.h"
#include "Scene/zStdScene.h"
#include "UI/zUI_Controls.h"
#include "UI/zUI_Fonts.h"

using namespace scenetest;

namespace {

class StdSceneTest : public SpriteTest {
 protected:
  void SetUp() override {
    SetGLEffectsClass([](TzRender* aRender) { return std::make_unique<rtest::FakeEffects>(aRender); });
    SpriteTest::SetUp();
    fScene = fScenes->New<TzStdScene>();
  }
  void TearDown() override {
    fScenes.reset();
    zpSetKeyStateSource({});
    zpSetTickCountSource({});
    SpriteTest::TearDown();
  }
  const TzColor3f& Mul() const { return fRender->Effects()->mSettings.MulColor; }
  const TzColor3f& Add() const { return fRender->Effects()->mSettings.AddColor; }

  std::unique_ptr<TzScenes> fScenes = std::make_unique<TzScenes>();
  TzStdScene* fScene = nullptr;
};

}  // namespace

TEST_F(StdSceneTest, FadesAreLinearAndBrightnessQuadraticInTime) {
  struct Case {
    const char* Name;
    std::function<void(TzStdScene&)> Start;
    std::vector<float> Mul, Add;  // after each step of 0.25 s
  } cases[] = {
      {"fade in", [](TzStdScene& s) { s.FadeIn(1); }, {0.25f, 0.5f, 0.75f, 1, 1}, {0, 0, 0, 0, 0}},
      {"fade out", [](TzStdScene& s) { s.FadeOut(1, false); }, {0.75f, 0.5f, 0.25f, 0, 1}, {0, 0, 0, 0, 0}},
      {"bright in", [](TzStdScene& s) { s.BrightIn(1); }, {1, 1, 1, 1, 1}, {0.5625f, 0.25f, 0.0625f, 0, 0}},
      {"bright out", [](TzStdScene& s) { s.BrightOut(1, false); }, {1, 1, 1, 1, 1}, {0.4375f, 0.75f, 0.9375f, 1, 0}},
      // An out-transition asked for during an in-transition waits for its end, then runs whole.
      {"in then out", [](TzStdScene& s) { s.FadeIn(0.5f); s.FadeOut(0.5f, false); }, {0.5f, 1, 0.5f, 0, 1}, {0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    c.Start(*fScene);
    for (size_t i = 0; i < c.Mul.size(); ++i) {
      fScene->Update(0.25f);
      EXPECT_NEAR(Mul().R, c.Mul[i], 1e-5f) << c.Name << " step " << i;
      EXPECT_NEAR(Mul().B, c.Mul[i], 1e-5f) << c.Name << " step " << i;
      EXPECT_NEAR(Add().G, c.Add[i], 1e-5f) << c.Name << " step " << i;
    }
  }
  // The resting values scale the resting colours.
  fScene->mNormalFadeValue = 0.5f;
  fScene->mNormalMulColor = {1, 0.5f, 1};
  fScene->mNormalBrightValue = 0.5f;
  fScene->mNormalAddColor = {0.2f, 0, 0};
  fScene->Update(0.25f);
  EXPECT_NEAR(Mul().G, 0.25f, 1e-6f);
  EXPECT_NEAR(Add().R, 0.1f, 1e-6f);
}

TEST_F(StdSceneTest, FadeOutToDeathLocksTheSceneAgainstInputAndOtherOutTransitions) {
  fScene->FadeOut(0.5f, true);
  EXPECT_TRUE(fScene->mLocked);
  fScene->BrightOut(0.1f, true);  // ignored: locked
  fScene->FadeOut(0.1f, false);   // ignored too
  fScene->Update(0.25f);
  EXPECT_NEAR(Mul().R, 0.5f, 1e-6f);
  EXPECT_NEAR(Add().R, 0, 1e-6f);
  EXPECT_FALSE(fScene->IsDead());
  fScene->Update(0.3f);
  EXPECT_TRUE(fScene->IsDead());
}

// Steps that add up to the fade's length exactly end it on that step.
TEST_F(StdSceneTest, OutTransitionLandingExactlyOnZeroEndsTheScene) {
  struct Case {
    const char* Name;
    void (TzStdScene::*Start)(float, bool);
  } cases[] = {{"fade out", &TzStdScene::FadeOut}, {"bright out", &TzStdScene::BrightOut}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TzStdScene* scene = fScenes->New<TzStdScene>();
    (scene->*c.Start)(1, true);
    for (int i = 0; i < 3; ++i) scene->Update(0.25f);
    EXPECT_FALSE(scene->IsDead());
    scene->Update(0.25f);
    EXPECT_TRUE(scene->IsDead());
  }
}

TEST_F(StdSceneTest, TimeEventsFireNewestFirstOnceTheirTimeHasPassed) {
  std::vector<std::string> fired;
  fScene->AddTimeEvent(0.3f, [&] { fired.push_back("first"); });
  fScene->AddTimeEvent(0.2f, [&] {
    fired.push_back("second");
    fScene->AddTimeEvent(0, [&] { fired.push_back("added"); });  // waits for the next frame
  });
  fScene->AddTimeEvent(1.0f, [&] { fired.push_back("late"); });
  fScene->Update(0.25f);
  EXPECT_EQ(fired, (std::vector<std::string>{"second"}));
  fScene->Update(0.1f);
  EXPECT_EQ(fired, (std::vector<std::string>{"second", "added", "first"}));
  EXPECT_EQ(fScene->TimeEventCount(), 1u);

  // Two that expire in one frame: the later-added one first.
  fired.clear();
  fScene->AddTimeEvent(0.1f, [&] { fired.push_back("a"); });
  fScene->AddTimeEvent(0.1f, [&] { fired.push_back("b"); });
  fScene->Update(0.2f);
  EXPECT_EQ(fired, (std::vector<std::string>{"b", "a"}));
}

// A callback that ends the scene empties the list under the walk; events below it are gone.
TEST_F(StdSceneTest, TimeEventThatEmptiesTheListEndsTheWalk) {
  std::vector<std::string> fired;
  fScene->AddTimeEvent(0.1f, [&] { fired.push_back("older"); });
  fScene->AddTimeEvent(0.1f, [&] { fired.push_back("old"); });
  fScene->AddTimeEvent(0.1f, [&] {
    fired.push_back("clears");
    fScene->Finalizate();
    fScene->Initializate();
  });
  fScene->Update(0.2f);
  EXPECT_EQ(fired, (std::vector<std::string>{"clears"}));
  EXPECT_EQ(fScene->TimeEventCount(), 0u);
}

TEST_F(StdSceneTest, ParallaxSpeedsBelongToTheWorldLayersOnly) {
  fScene->SetSpeed(slForeground_Near, 1.25f);
  EXPECT_EQ(fScene->Speed(slForeground_Near), 1.25f);
  EXPECT_EQ(fScene->Speed(slBackground_Sky), 0.82f);
  EXPECT_THROW(fScene->Speed(slScreen), EzError);
  EXPECT_THROW(fScene->SetSpeed(slScreen, 2), EzError);
  EXPECT_EQ(fScene->Speed(slForeground_Near), 1.25f);
}

TEST_F(StdSceneTest, SubtitleStaysUntilItsTimeOutOrAnotherText) {
  TzUI_Label* label = fScene->SubTitleLabel();
  EXPECT_FALSE(label->Visible());
  fScene->ShowSubTitle(u"Hello", 0.5f);
  EXPECT_TRUE(label->Visible());
  EXPECT_EQ(label->Text(), u"Hello");
  EXPECT_FLOAT_EQ(label->Bottom(), fScene->UI()->Size().Y);  // at the bottom edge
  fScene->Update(0.25f);
  EXPECT_TRUE(label->Visible());
  fScene->Update(0.25f);
  EXPECT_FALSE(label->Visible());
  EXPECT_TRUE(label->Text().empty());

  fScene->SetSubTitle(u"Stay");
  for (int i = 0; i < 5; ++i) fScene->Update(1);
  EXPECT_TRUE(label->Visible());
  fScene->SetSubTitle(u"Stay");
  EXPECT_EQ(label->Text(), u"Stay");
  fScene->SetSubTitle(u"");
  EXPECT_FALSE(label->Visible());
}

// A line wider than a small view wraps into a taller box that keeps to the view, at its bottom;
// a short line keeps the box of its own width.
TEST_F(StdSceneTest, LongSubtitleWrapsInsideASmallView) {
  fScene->UI()->SetSize({640, 480});
  TzUI_Label* label = fScene->SubTitleLabel();
  const TzString text =
      u"И все что нам оставалось – это вечные страдания в мире полном боли, в мире без света, в мире без надежды.";
  label->SetText(text);
  const TzPoint2f line = label->GetTextSize();
  ASSERT_GT(line.X, 640) << "the fixture needs a line wider than the view";
  fScene->ShowSubTitle(text, 5);
  EXPECT_GE(label->Left(), 0);
  EXPECT_LE(label->Right(), 640);
  EXPECT_FLOAT_EQ(label->Bottom(), 480);
  EXPECT_GT(label->Height(), 2 * line.Y + 20) << "two lines at least";
  // The label's own wrapping fits its box.
  TzRect4f box{0, 0, label->Width(), 1e10f};
  label->Font().DrawText(text, nullptr, box, nullptr, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_LE(box.Bottom, label->Height());
  EXPECT_LE(box.Right, label->Width());

  fScene->ShowSubTitle(u"Да.", 1);
  EXPECT_NEAR(label->Width(), label->GetTextSize().X + 50, 0.01f);
  EXPECT_NEAR(label->Left() + label->Right(), 640, 1) << "centred";
  EXPECT_FLOAT_EQ(label->Bottom(), 480);
}

TEST_F(StdSceneTest, PauseKeyTogglesAtMostOnceIn400Milliseconds) {
  uint32_t tick = 10000;
  bool held = false;
  zpSetTickCountSource([&] { return tick; });
  zpSetKeyStateSource([&](uint16_t aKey) { return held && aKey == VK_PAUSE; });
  held = true;
  struct Step {
    uint32_t Advance;
    bool Held, Paused;
  } steps[] = {
      {0, true, true},      // first press
      {100, true, true},    // held: no second toggle within 400 ms
      {300, true, true},    // 400 exactly: still not more than 400
      {1, true, false},     // 401: toggles again while held
      {1000, false, false}, // released
      {10, true, true},
  };
  for (const auto& s : steps) {
    tick += s.Advance;
    held = s.Held;
    fScene->Update(0.01f);
    EXPECT_EQ(fScene->Paused(), s.Paused) << "tick " << tick;
  }
  const size_t modalities = fScene->UI()->Modalities().size();
  EXPECT_EQ(modalities, 2u) << "the pause box's modality";
}
