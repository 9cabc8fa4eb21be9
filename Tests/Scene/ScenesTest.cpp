// The scene stack: update pass, sweep, activation, input walk, dying into successors, shut-down.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SceneTestUtil.h"
#include "Scene/zScenes.h"

namespace {

// What the recording scenes did, in order: "<name>.<event>".
std::vector<std::string> gEvents;
// Steps each scene's Update received.
std::vector<float> gSteps;

// Recorder<N> is a scene named sN that logs every lifecycle, update and input callback into
// gEvents. N only serves to make distinct classes for successors and the registry.
template <int N>
class Recorder : public TzScene {
 public:
  static std::string Name() { return "s" + std::to_string(N); }
  void Activate() override { Log("activate"); }
  void Deactivate() override { Log("deactivate"); }
  void Initializate() override { Log("init"); }
  void AfterInitializate() override { Log("after"); }
  void BeforeDie() override { Log("beforedie"); }
  void Finalizate() override { Log("final"); }
  // Update logs before and after the optional hook, so any events the hook causes, such as dying
  // or pushing a scene, appear between the two entries.
  void Update(float aTimeDelta) override {
    Log("update");
    gSteps.push_back(aTimeDelta);
    if (mOnUpdate) mOnUpdate(*this);
    Log("update-end");
  }
  void KeyDown(uint16_t aKey, TzShiftState) override { Log("key" + std::to_string(aKey)); }
  // The button is logged as its integer value, so mbRight shows as 1 in the input test.
  void MouseDown(uint16_t aX, uint16_t aY, TzMouseButton aButton, TzShiftState) override {
    Log("down" + std::to_string(aX) + "," + std::to_string(aY) + "," + std::to_string(aButton));
  }
  void KeyChar(char16_t aChar) override { Log("char" + std::to_string(aChar)); }

  std::function<void(TzScene&)> mOnUpdate;

 private:
  void Log(const std::string& aWhat) { gEvents.push_back(Name() + "." + aWhat); }
};

class ScenesTest : public ::testing::Test {
 protected:
  // The recorders write to these globals, so each test starts with both lists empty.
  void SetUp() override {
    gEvents.clear();
    gSteps.clear();
  }
  // Returns the events since the last call and leaves gEvents empty, so each check sees only one
  // phase.
  std::vector<std::string> Take() {
    std::vector<std::string> events;
    events.swap(gEvents);
    return events;
  }
  TzScenes fScenes;
};

using Strings = std::vector<std::string>;

}  // namespace

TEST_F(ScenesTest, CreationRunsTheStartSequenceOnTop) {
  auto* a = fScenes.New<Recorder<1>>();
  // Creation runs init, after-init and activation at once, before any Update.
  EXPECT_EQ(Take(), (Strings{"s1.init", "s1.after", "s1.activate"}));
  EXPECT_EQ(fScenes.Count(), 1u);
  EXPECT_EQ(a->Scenes(), &fScenes);
  EXPECT_TRUE(a->Active());
  EXPECT_TRUE(a->AllowUpdate());
  EXPECT_TRUE(a->AllowInput());
  EXPECT_EQ(a->ModalEffect(), meLockUpdate);
}

TEST_F(ScenesTest, FirstStepIsAThousandthThenTheFrameStep) {
  auto* a = fScenes.New<Recorder<1>>();
  fScenes.Update(0.02f);
  fScenes.Update(0.05f);
  // The first step is forced to 0.001 whatever is passed; the second passes 0.05 unchanged. Age is
  // therefore 0.001 + 0.05 = 0.051.
  EXPECT_EQ(gSteps, (std::vector<float>{0.001f, 0.05f}));
  EXPECT_FLOAT_EQ(a->Age(), 0.051f);
  // A zero step (a paused game) keeps the age at its value; the first-step rule looks at age 0 only.
  fScenes.Update(0);
  EXPECT_FLOAT_EQ(gSteps.back(), 0);
}

TEST_F(ScenesTest, OnlySceneDyingWithoutSuccessorEmptiesTheStackInThatFrame) {
  auto* a = fScenes.New<Recorder<1>>();
  a->mOnUpdate = [](TzScene& s) { s.Die(); };
  Take();
  fScenes.Update(0.02f);
  EXPECT_EQ(fScenes.Count(), 0u);
  // It finished its frame after dying, then the sweep freed it.
  EXPECT_EQ(Take(), (Strings{"s1.update", "s1.beforedie", "s1.deactivate", "s1.update-end", "s1.final"}));
}

TEST_F(ScenesTest, SuccessorIsBuiltAtDeathAndFirstUpdatedNextFrame) {
  auto* a = fScenes.New<Recorder<1>>();
  // SceneClassOf names the class to build when this scene dies.
  a->SetNextScene(SceneClassOf<Recorder<2>>());
  int onDie = 0, onDieEx = 0;
  a->SetOnDie([&] {
    ++onDie;
    // The plain handler runs before the Ex handler, which is why onDieEx is still 0 here.
    EXPECT_EQ(onDieEx, 0);
  });
  a->SetOnDieEx([&] { ++onDieEx; });
  a->mOnUpdate = [](TzScene& s) { s.Die(); };
  Take();
  fScenes.Update(0.02f);
  EXPECT_EQ(onDie, 1);
  EXPECT_EQ(onDieEx, 1);
  ASSERT_EQ(fScenes.Count(), 1u);
  // The successor's start sequence runs inside Die, between deactivate and the rest of s1's
  // Update; s1 is finalised afterwards in the sweep.
  EXPECT_EQ(Take(), (Strings{"s1.update", "s1.beforedie", "s1.deactivate", "s2.init", "s2.after", "s2.activate",
                             "s1.update-end", "s1.final"}));
  gSteps.clear();
  fScenes.Update(0.02f);
  EXPECT_EQ(gSteps, (std::vector<float>{0.001f}));  // the newcomer's first step
  EXPECT_EQ(Take(), (Strings{"s2.update", "s2.update-end"}));
}

TEST_F(ScenesTest, SceneOnTopDeactivatesTheOneBelowUntilItIsGone) {
  auto* bottom = fScenes.New<Recorder<1>>();
  fScenes.Update(0.02f);
  auto* top = fScenes.New<Recorder<2>>();
  Take();
  fScenes.Update(0.02f);  // both updated (the top one was pushed before the pass), then the sweep
  // The sweep deactivates the covered scene, and Deepness counts the scenes above each one.
  EXPECT_EQ(Take(), (Strings{"s1.update", "s1.update-end", "s2.update", "s2.update-end", "s1.deactivate"}));
  EXPECT_EQ(bottom->Deepness(), 1);
  EXPECT_EQ(top->Deepness(), 0);
  fScenes.Update(0.02f);
  EXPECT_EQ(Take(), (Strings{"s2.update", "s2.update-end"}));
  top->Die();
  Take();
  fScenes.Update(0.02f);
  // The top's dying events were taken right after Die, so this frame shows only its finalisation
  // and the reactivation of the scene below.
  EXPECT_EQ(Take(), (Strings{"s2.final", "s1.activate"}));
  EXPECT_TRUE(bottom->Active());
  EXPECT_EQ(bottom->Deepness(), 0);

  // A scene that may not update is made inactive in the sweep, and stays so.
  bottom->SetAllowUpdate(false);
  fScenes.Update(0.02f);
  // It still ran this frame's Update, then the sweep deactivated it; later frames skip it
  // entirely.
  EXPECT_EQ(Take(), (Strings{"s1.update", "s1.update-end", "s1.deactivate"}));
  fScenes.Update(0.02f);
  EXPECT_TRUE(Take().empty());
}

TEST_F(ScenesTest, ScenesPushedDuringTheUpdatePassWaitForTheNextFrame) {
  auto* a = fScenes.New<Recorder<1>>();
  bool pushed = false;
  a->mOnUpdate = [&](TzScene&) {
    // Only the first Update pushes, so s2 is created exactly once.
    if (!pushed) fScenes.New<Recorder<2>>();
    pushed = true;
  };
  Take();
  fScenes.Update(0.02f);
  // s2 starts at once but gets no Update this frame; the sweep then deactivates s1 beneath it.
  EXPECT_EQ(Take(), (Strings{"s1.update", "s2.init", "s2.after", "s2.activate", "s1.update-end", "s1.deactivate"}));
}

TEST_F(ScenesTest, InputGoesToTheTopLiveSceneOnlyAndNotPastADeadOne) {
  fScenes.New<Recorder<1>>();
  auto* top = fScenes.New<Recorder<2>>();
  fScenes.Update(0.02f);
  Take();
  fScenes.DoKeyDown(65, 0);
  fScenes.DoMouseDown(10, 20, mbRight, 0);
  fScenes.DoChar(u'z');
  // mbRight is logged as 1 and u'z' as 122.
  EXPECT_EQ(Take(), (Strings{"s2.key65", "s2.down10,20,1", "s2.char122"}));
  top->Die();
  Take();
  fScenes.DoKeyDown(66, 0);  // dead, not yet swept: nobody takes it
  EXPECT_TRUE(Take().empty());
  fScenes.Update(0.02f);
  Take();
  fScenes.DoKeyDown(67, 0);
  EXPECT_EQ(Take(), (Strings{"s1.key67"}));
  // A scene that takes no input still shields those below.
  fScenes.Items(0)->SetAllowInput(false);
  fScenes.DoKeyDown(68, 0);
  EXPECT_TRUE(Take().empty());
}

TEST_F(ScenesTest, DieAllLetsEachSceneDieOnceAndKeepsTheirSuccessors) {
  auto* bottom = fScenes.New<Recorder<1>>();
  auto* top = fScenes.New<Recorder<2>>();
  top->SetNextScene(SceneClassOf<Recorder<3>>());
  int plain = 0, method = 0;
  bottom->SetOnDie([&] { ++plain; });
  bottom->SetOnDieEx([&] { ++method; });
  top->mOnUpdate = [](TzScene& s) { s.Die(); };
  fScenes.Update(0.02f);  // the top dies into s3 and is swept
  ASSERT_EQ(fScenes.Count(), 2u);
  // Items(1) is the successor s3, standing where the top scene was.
  auto* third = fScenes.Items(1);
  third->SetNextScene(SceneClassOf<Recorder<4>>());
  third->Die();
  Take();
  fScenes.DieAll(true);  // s4 dies; s3 already died this frame and builds no second s4
  EXPECT_EQ(plain, 0);    // emptied first
  EXPECT_EQ(method, 1);
  // The three scenes are s1, s3 and s4, all dead until the next Update sweeps them.
  EXPECT_EQ(fScenes.Count(), 3u);
  const auto events = Take();
  EXPECT_EQ(std::count(events.begin(), events.end(), "s4.init"), 0);
  EXPECT_EQ(std::count(events.begin(), events.end(), "s4.beforedie"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "s1.beforedie"), 1);
  fScenes.Update(0.02f);
  EXPECT_EQ(fScenes.Count(), 0u);

  // Without the plain event locked both events run; a second Die changes nothing.
  auto* again = fScenes.New<Recorder<5>>();
  again->SetNextScene(SceneClassOf<Recorder<6>>());
  again->SetOnDie([&] { ++plain; });
  // DieAll(false) keeps the plain OnDie, so the handler runs and the successor s6 is built.
  fScenes.DieAll(false);
  again->Die();
  EXPECT_EQ(plain, 1);
  // The two scenes are s5 and s6; the extra Die adds neither a call nor a scene.
  EXPECT_EQ(fScenes.Count(), 2u);
}

TEST_F(ScenesTest, ClearFreesFromTheTopWithoutDyingOrSuccessors) {
  fScenes.New<Recorder<1>>()->SetNextScene(SceneClassOf<Recorder<3>>());
  fScenes.New<Recorder<2>>()->SetNextScene(SceneClassOf<Recorder<3>>());
  Take();
  fScenes.Clear();
  // Clear finalises from the top down, with no beforedie, no deactivation and no successors.
  EXPECT_EQ(Take(), (Strings{"s2.final", "s1.final"}));
  EXPECT_EQ(fScenes.Count(), 0u);
}

TEST(SceneRegistry, FindsClassesByNameWhateverTheLetterCase) {
  // Lookup ignores letter case, an unknown name gives nullptr, and the list of names keeps the
  // spelling used at registration.
  RegisterSceneClass(u"TzsRegistryProbe", SceneClassOf<Recorder<7>>());
  EXPECT_EQ(FindSceneClass(u"tzsregistryPROBE"), SceneClassOf<Recorder<7>>());
  EXPECT_EQ(FindSceneClass(u"TzsNoSuchScene"), nullptr);
  const auto names = SceneClassNames();
  EXPECT_NE(std::find(names.begin(), names.end(), u"TzsRegistryProbe"), names.end());
}

using CachedImagesTest = scenetest::SpriteTest;

TEST_F(CachedImagesTest, OneReferencePerNameUntilTheSceneIsFreed) {
  // The test's own reference makes the count start at 1.
  TzTexture* texture = AddTexture(u"T:cached", 4, 4);
  TzScenes scenes;
  auto* scene = scenes.New<Recorder<8>>();
  scene->CacheImage(u"T:cached");
  // A name differing only in letter case maps to the same cache entry and adds no reference.
  scene->CacheImage(u"t:CACHED");
  EXPECT_EQ(texture->RefCount(), 2);
  EXPECT_EQ(scene->CachedImageCount(), 1u);
  scene->Die();
  // Freeing the scene in the sweep releases its cached reference, which brings the count back to
  // the test's 1.
  scenes.Update(0.01f);
  EXPECT_EQ(scenes.Count(), 0u);
  EXPECT_EQ(texture->RefCount(), 1);
}
