// The standard scene: fades and brightness over time, locking, time events, subtitles, pause.
#include <string>
#include <vector>

#include "Platform/zpKeys.h"
#include "Platform/zpTime.h"
#include "SceneTestUtil.h"
#include "Scene/zStdScene.h"
#include "UI/zUI_Controls.h"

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
