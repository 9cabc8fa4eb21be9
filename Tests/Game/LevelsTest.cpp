// The story sectors at a fixed step in a real window: their start state, the radio talk at its
// times (read from the log's dialogue lines), the stimulator and robot branches of 0001, the
// transformer, lock and grating of 0002, and 0003's water, live or harmless by what the hero
// did in 0002.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Actors/zgDoggy.h"
#include "Actors/zgHero.h"
#include "Actors/zgPiligrim.h"
#include "Actors/zgPostman.h"
#include "Actors/zgRobot.h"
#include "Common/TempDir.h"
#include "Core/zIniFile.h"
#include "Core/zLog.h"
#include "Items/zgHeroItems.h"
#include "Items/zgItems_Equipment.h"
#include "Items/zgItems_Medicines.h"
#include "Items/zgItems_Misc.h"
#include "Items/zgItems_Weapons.h"
#include "MediaRender.h"
#include "Levels/zgS_0001.h"
#include "Levels/zgS_0002.h"
#include "Levels/zgS_0003.h"
#include "Levels/zgS_0006.h"
#include "Levels/zgTraining.h"
#include "Objects/zgWorldObjects.h"
#include "Platform/zpKeys.h"
#include "Platform/zpTime.h"
#include "Scene/SceneTestUtil.h"
#include "Sector/zgGameStatus.h"
#include "Sector/zgS_Weather.h"
#include "Theme/zgTheme.h"
#include "World/zAI_States.h"
#include "zgItems.h"
#include "zgScenes.h"

namespace {

constexpr float kStep = 0.05f;

// A game status filing its saves in a folder of its own, the current one while it lives.
struct FolderGameStatus {
  TempDir Dir;
  TzIniFile Settings{Dir.File("zSettings.ini")};
  TzgGameStatus Status{Dir.Dir() + u"Save/", Settings};
  FolderGameStatus() { gGameStatus = &Status; }
  ~FolderGameStatus() { gGameStatus = nullptr; }
};

void ExpectNear(std::optional<float> aTime, float aExpected, const std::string& aWhat) {
  ASSERT_TRUE(aTime.has_value()) << aWhat << " never said";
  EXPECT_NEAR(*aTime, aExpected, kStep * 1.5f) << aWhat;
}

struct Said {
  float Time;
  TzString Line;  // "NAME: TEXT"
};

class LevelsTest : public scenetest::SpriteTest {
 protected:
  void SetUp() override {
    SetGLEffectsClass([](TzRender* aRender) { return std::make_unique<rtest::FakeEffects>(aRender); });
    SpriteTest::SetUp();
    TzStdScene::SetThemeClass(ThemeClassOf<TzgTheme>());
    RegisterGameScenes();
    RegisterGameItems();
    zpSetKeyStateSource([this](uint16_t aKey) { return fKeys.count(aKey) > 0; });
    // The characters' clock runs with the frames, not with the machine.
    zpSetPerformanceCounterSource([this] { return fClockMs; }, 1000);
    SetLogSink([this](const TzString& aText) {
      static const TzString kDialog = u"Dialog ";
      if (aText.rfind(kDialog, 0) == 0) fSaid.push_back({fTime, aText.substr(kDialog.size())});
      fLog.push_back(aText);
    });
  }
  void TearDown() override {
    fScenes.reset();
    gGameStatus = nullptr;
    zpSetKeyStateSource({});
    zpSetPerformanceCounterSource({});
    SetLogSink({});
    TzStdScene::SetThemeClass({});
    SpriteTest::TearDown();
  }
  template <class TScene>
  TScene* Begin() {
    fScenes->Clear();
    fSaid.clear();
    fTime = 0;
    return fScenes->New<TScene>();
  }
  void Frames(int aCount) {
    for (int i = 0; i < aCount; ++i) {
      fScenes->Update(kStep);
      fTime += kStep;
      fClockMs += static_cast<int64_t>(std::lround(kStep * 1000));
    }
  }
  void RunFor(float aSeconds) { Frames(static_cast<int>(std::lround(aSeconds / kStep))); }
  // Runs until a line starting with aStart is said (at most aLimit seconds); its time.
  std::optional<float> RunUntilSaid(const TzString& aStart, float aLimit = 60) {
    for (float t = 0; t < aLimit; t += kStep) {
      if (const Said* said = Find(aStart)) return said->Time;
      Frames(1);
    }
    if (const Said* said = Find(aStart)) return said->Time;
    return std::nullopt;
  }
  // Each line is said its delay after the one before (the first: after aFrom); the last one's time.
  float ExpectChain(float aFrom, std::initializer_list<std::pair<const char16_t*, float>> aLines) {
    float at = aFrom;
    for (const auto& [start, delay] : aLines) {
      const std::optional<float> said = RunUntilSaid(start);
      ExpectNear(said, at + delay, ToUtf8(start));
      if (said) at = *said;
    }
    return at;
  }
  const Said* Find(const TzString& aStart) const {
    for (const Said& s : fSaid)
      if (s.Line.rfind(aStart, 0) == 0) return &s;
    return nullptr;
  }
  // The lines said from aFrom on, as "NAME: first words".
  std::vector<TzString> SaidFrom(size_t aFrom) const {
    std::vector<TzString> lines;
    for (size_t i = aFrom; i < fSaid.size(); ++i) lines.push_back(fSaid[i].Line);
    return lines;
  }
  static TzHero& HeroOf(TzSectorScene* aScene) {
    TzHero* hero = aScene->Hero();
    EXPECT_NE(hero, nullptr);
    return *hero;
  }
  static void Give(TzSectorScene* aScene, const TzInventoryItemClass& aClass) {
    MainInventory(aScene->Hero())->Add(aClass, 1, -1);
  }
  // Uses the stimulator from the hero's backpack, as the usage menu does.
  static void UseStimulator(TzSectorScene* aScene) {
    TzInventory* main = MainInventory(aScene->Hero());
    for (size_t i = 0; i < main->ItemCount(); ++i)
      if (TzInventoryItem* item = main->Item(i); InventoryItemClass<TzII_Stimulator_01>().IsExactly(item)) {
        item->DoUseMode(uiUse);
        return;
      }
    ADD_FAILURE() << "no stimulator";
  }
  // Puts the hero on the car roof, inside the area where Tilde finds him.
  static void Climb(TzSectorScene* aScene) { aScene->HeroEntity()->SetPosition({8.5f, 1.6f}); }
  template <class T>
  static std::vector<T*> EntitiesOf(TzSectorScene* aScene) {
    std::vector<T*> found;
    for (const auto& child : aScene->World()->Items())
      if (auto* e = dynamic_cast<T*>(child.get()); e && !e->Dead()) found.push_back(e);
    return found;
  }
  static size_t ItemsLyingOf(TzSectorScene* aScene, const TzInventoryItemClass& aClass) {
    size_t count = 0;
    for (TzInventoryEntity* e : EntitiesOf<TzInventoryEntity>(aScene))
      count += e->InventoryItem() && aClass.IsExactly(e->InventoryItem());
    return count;
  }

  void PressPause() {
    fKeys.insert(VK_PAUSE);
    Frames(1);
    fKeys.clear();
    Frames(1);
  }

  std::set<uint16_t> fKeys;
  std::unique_ptr<TzScenes> fScenes = std::make_unique<TzScenes>();
  std::vector<Said> fSaid;
  std::vector<TzString> fLog;
  float fTime = 0;
  int64_t fClockMs = 1000000;
};

}  // namespace

TEST(LevelKeyNames, TheFirstPlaceholderAloneTakesTheKeyName) {
  struct Case {
    const char16_t* Text;
    const char16_t* Key;
    const char16_t* Expected;
  };
  const Case cases[] = {
      {u"кнопка \"%s\")", u"Tab", u"кнопка \"Tab\")"},
      {u"%s and %s", u"I", u"I and %s"},
      {u"%d шт. %s", u"M", u"%d шт. M"},          // nothing else is read
      {u"без ключа", u"E", u"без ключа"},
      {u"%s", u"%s", u"%s"},                      // a key named like the placeholder stays literal
      {u"%%s", u"E", u"%E"},
  };
  for (const Case& c : cases) EXPECT_EQ(InsertKeyName(c.Text, c.Key), TzString(c.Expected)) << ToUtf8(c.Text);
}

TEST_F(LevelsTest, Sector0001StartsTheHeroPoisonedWithHisKitAndTheStreetFurnished) {
  auto* s = Begin<TzsS_0001>();
  Frames(1);
  TzHero& hero = HeroOf(s);
  EXPECT_NEAR(static_cast<double>(hero.Health()), 60 * 0.35, 1e-3);
  EXPECT_NEAR(static_cast<double>(hero.Damage(dtMutation)), 0.65, 1e-3);
  EXPECT_NEAR(hero.Position().X, -8, 0.2f);
  ASSERT_NE(hero.Pocket(0), nullptr);
  ASSERT_NE(hero.Pocket(1), nullptr);
  EXPECT_TRUE(InventoryItemClass<TzII_Pistol_01>().IsExactly(static_cast<TzInventoryItem*>(hero.Pocket(0))));
  EXPECT_TRUE(InventoryItemClass<TzII_Knife_01>().IsExactly(static_cast<TzInventoryItem*>(hero.Pocket(1))));
  TzInventory* main = MainInventory(&hero);
  for (const TzInventoryItemClass& c : {InventoryItemClass<TzII_Becket_01>(), InventoryItemClass<TzII_Stimulator_01>()})
    EXPECT_TRUE(main->HaveObject(c, 1)) << ToUtf8(c.Name());
  EXPECT_FALSE(main->HaveObject(InventoryItemClass<TzII_Robot_01>(), 1));

  EXPECT_EQ(EntitiesOf<TzWoodenCrate>(s).size(), 1u);
  EXPECT_EQ(EntitiesOf<TzRobot>(s).size(), 1u);
  EXPECT_EQ(EntitiesOf<TzRobotHiddenItem>(s).size(), 1u);
  EXPECT_EQ(ItemsLyingOf(s, InventoryItemClass<TzII_Brick_01>()), 1u);
  EXPECT_EQ(ItemsLyingOf(s, InventoryItemClass<TzII_Stone_01>()), 1u);
  ASSERT_NE(s->Weather(), nullptr);
  ASSERT_NE(s->Smoke(), nullptr);
  EXPECT_EQ(s->Smoke()->ZOrder(), 250);
  EXPECT_EQ(s->mWallsDist, 14.05f);
}

TEST_F(LevelsTest, Sector0001TalkRunsAtItsTimesWaitsForTheClimbAndTheStimulator) {
  auto* s = Begin<TzsS_0001>();
  // Each line after its delay from the one before (a chained event starts counting at the
  // next frame, so one step of slack per link).
  float at = 0;
  const auto next = [&](const char16_t* aStart, float aDelay) {
    const std::optional<float> said = RunUntilSaid(aStart);
    ExpectNear(said, at + aDelay, ToUtf8(aStart).c_str());
    if (said) at = *said;
  };
  next(u"Tilde: ...Бранн! Бранн, ты меня слышишь?!", 3);
  next(u"Brann: Тильда, я уже не надеялся", 4);
  next(u"Tilde: Попробуй забраться повыше", 2);
  next(u"Brann: Хорошо сейчас попробую", 4);
  // Nothing more until he climbs.
  RunFor(10);
  EXPECT_EQ(fSaid.size(), 4u);
  Climb(s);
  Frames(1);
  at = fTime;
  next(u"Tilde: Есть! засекла тебя!", 0);
  next(u"Brann: Да, успел, но со мной", 3);
  next(u"Tilde: Это отравление мутагеном", 3);
  next(u"Brann: Отлично и каков план?", 6);
  next(u"Tilde: Для начала посмотри у себя в рюкзаке", 2);
  EXPECT_TRUE(s->WaitingForStimulator());
  // The request names the backpack key, the first "%s" replaced.
  const Said* request = Find(u"Tilde: Для начала посмотри");
  EXPECT_NE(request->Line.find(u"(Рюкзак - кнопка \"" + BoundKeyName(icBackPack) + u"\")"), TzString::npos);
  EXPECT_EQ(request->Line.find(u"%s"), TzString::npos);

  // The chain waits as long as the stimulator is not used, and goes on at once after it.
  const size_t before = fSaid.size();
  RunFor(20);
  EXPECT_EQ(fSaid.size(), before);
  UseStimulator(s);
  Frames(1);
  at = fTime;
  EXPECT_TRUE(s->StimulatorUsed());
  EXPECT_FALSE(s->WaitingForStimulator());
  next(u"Brann: А, вот, теперь меня даже армия", 0);
  next(u"Tilde: Вижу уже полегчало.", 3);
  next(u"Brann: И почему никогда не бывает просто?", 5);
  next(u"Tilde: Недалеко от тебя есть небольшая площадь", 2);
  EXPECT_NE(Find(u"Tilde: Недалеко от тебя")->Line.find(u"(Карта - кнопка \"" + BoundKeyName(icPDA) + u"\")"),
            TzString::npos);
  // Without the robot he says he will fetch it, naming the pick-up key, and that line is longer.
  next(u"Brann: Да я знаю, где это, вот сейчас только заберу РАШа", 6);
  EXPECT_NE(Find(u"Brann: Да я знаю")->Line.find(u"кнопка \"" + BoundKeyName(icAction) + u"\""), TzString::npos);
  next(u"Tilde: Отлично! Мы тебя вытащим, держись!", 6);
  next(u"Brann: Да уж, надеюсь эти замеры того стоили.", 2);
  EXPECT_EQ(fSaid.size(), 16u);
  EXPECT_TRUE(s->CanLeave());
}

TEST_F(LevelsTest, Sector0001StimulatorUsedBeforeTildeAsksSkipsTheRequest) {
  auto* s = Begin<TzsS_0001>();
  UseStimulator(s);
  Frames(1);
  EXPECT_TRUE(s->StimulatorUsed());
  ASSERT_TRUE(RunUntilSaid(u"Brann: Хорошо сейчас").has_value());
  Climb(s);
  const std::optional<float> plan = RunUntilSaid(u"Brann: Отлично и каков план?");
  ASSERT_TRUE(plan.has_value());
  const size_t from = fSaid.size();
  const std::optional<float> landing = RunUntilSaid(u"Tilde: Там где, ты находишся");
  ExpectNear(landing, *plan + 2, "the plan at once");
  ExpectNear(RunUntilSaid(u"Brann: И почему"), landing.value_or(0) + 6, "10");
  EXPECT_EQ(Find(u"Tilde: Для начала посмотри"), nullptr);
  EXPECT_EQ(Find(u"Brann: А, вот, теперь"), nullptr);
  EXPECT_EQ(Find(u"Tilde: Вижу уже полегчало"), nullptr);
  EXPECT_FALSE(s->WaitingForStimulator());
  EXPECT_EQ(SaidFrom(from).size(), 2u);
}

TEST_F(LevelsTest, Sector0001ExitComesOnlyOnceTheTalkEndedAndTheRobotIsCarried) {
  struct Case {
    const char* Name;
    bool RobotEarly;  // carried before the talk ends
  };
  for (const Case c : {Case{"robot fetched later", false}, Case{"robot carried from the start", true}}) {
    SCOPED_TRACE(c.Name);
    auto* s = Begin<TzsS_0001>();
    UseStimulator(s);
    if (c.RobotEarly) Give(s, InventoryItemClass<TzII_Robot_01>());
    ASSERT_TRUE(RunUntilSaid(u"Brann: Хорошо сейчас").has_value());
    Climb(s);
    ASSERT_TRUE(RunUntilSaid(u"Tilde: Отлично! Мы тебя").has_value());
    // With the robot in the backpack he says the short line.
    EXPECT_EQ(Find(u"Brann: Да я знаю, где это, выдвигаюсь") != nullptr, c.RobotEarly);
    Frames(10);
    EXPECT_EQ(s->Exit(), nullptr) << "before the last line";
    EXPECT_TRUE(EntitiesOf<TzDownArrowExit>(s).empty());
    ASSERT_TRUE(RunUntilSaid(u"Brann: Да уж, надеюсь").has_value());
    Frames(1);
    if (!c.RobotEarly) {
      RunFor(5);
      EXPECT_EQ(s->Exit(), nullptr) << "no robot yet";
      Give(s, InventoryItemClass<TzII_Robot_01>());
      Frames(1);
    }
    ASSERT_NE(s->Exit(), nullptr);
    EXPECT_EQ(EntitiesOf<TzDownArrowExit>(s).size(), 1u);
    EXPECT_NEAR(s->Exit()->Position().X, 12, 1e-3f);
    EXPECT_NEAR(s->Exit()->Position().Y, 3.5f, 1e-3f);
    EXPECT_EQ(s->Exit()->mNextScene, FindSceneClass(u"TzsS_0002"));
    EXPECT_FALSE(s->CanLeave());
    Frames(5);
    EXPECT_EQ(EntitiesOf<TzDownArrowExit>(s).size(), 1u) << "made once";
  }
}

TEST_F(LevelsTest, Sector0002SwitchFeedsTheLockWhoseCodeTakesTheGratingAndOpensTheWayOn) {
  auto* s = Begin<TzsS_0002>();
  Frames(1);
  TzHero& hero = HeroOf(s);
  TzCodeLock* lock = s->Lock();
  ASSERT_NE(lock, nullptr);
  ASSERT_NE(s->Grating(), nullptr);
  EXPECT_EQ(lock->mPassword, u"17492");
  EXPECT_EQ(lock->Parent(), s->Grating()) << "the lock goes with the grating";
  for (const char16_t* item : {u"TzII_Paper_01", u"TzII_Bottle_01", u"TzII_Rag_01"})
    EXPECT_EQ(ItemsLyingOf(s, FindInventoryItemClass(item)), 1u) << ToUtf8(item);

  // Off at the start: the lock refuses, and Brann says why once.
  EXPECT_FALSE(s->TransformerOn());
  for (int i = 0; i < 2; ++i) {
    lock->DoUsedBy(&hero);
    Frames(1);
    EXPECT_EQ(lock->Panel(), nullptr);
  }
  size_t told = 0;
  for (const Said& said : fSaid) told += said.Line.rfind(u"Brann: Замок электрический", 0) == 0;
  EXPECT_EQ(told, 1u);

  // Each use of the switch toggles it; the hero carries the attribute only while it is off again.
  struct Step {
    bool On, Attribute;
  };
  for (const Step step : {Step{true, false}, Step{false, true}, Step{true, false}}) {
    s->TransformerSwitch()->DoUsedBy(&hero);
    Frames(1);
    EXPECT_EQ(s->TransformerOn(), step.On);
    EXPECT_EQ(hero.Attributes().Exists(kTransformatorDisabled), step.Attribute);
    EXPECT_EQ(s->GateLamp(0)->Highlight > 0, step.On);
  }

  lock->DoUsedBy(&hero);
  Frames(1);
  ASSERT_NE(lock->Panel(), nullptr);
  EXPECT_EQ(s->Exit(), nullptr);
  for (char16_t c : TzString(u"17492")) lock->AddCodeChar(c);
  Frames(2);
  EXPECT_EQ(s->Grating(), nullptr);
  EXPECT_EQ(s->Lock(), nullptr);
  ASSERT_NE(s->Exit(), nullptr);
  EXPECT_EQ(EntitiesOf<TzLeftArrowExit>(s).size(), 1u);
  EXPECT_NEAR(s->Exit()->Position().X, -7.7f, 1e-3f);
  EXPECT_NEAR(s->Exit()->Position().Y, 3.5f, 1e-3f);
  EXPECT_EQ(s->Exit()->mNextScene, FindSceneClass(u"TzsS_0003"));
}

TEST_F(LevelsTest, Sector0002DogSleepsUntilApproachedOrHurtAndItsDeathBringsThePiligrim) {
  struct Case {
    const char* Name;
    std::function<void(TzsS_0002*, TzDoggy*)> Wake;
  };
  const Case cases[] = {
      {"the hero comes near", [](TzsS_0002* s, TzDoggy*) { s->HeroEntity()->SetPosition({-3.5f, 3.5f}); }},
      {"a stone hits it", [](TzsS_0002*, TzDoggy* dog) { dog->HealthDamage(5); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* s = Begin<TzsS_0002>();
    Frames(1);
    TzDoggy* dog = s->Dog();
    ASSERT_NE(dog, nullptr);
    EXPECT_EQ(EntitiesOf<TzDoggy>(s).size(), 1u);
    EXPECT_NEAR(dog->Position().X, -6, 0.3f);
    // Long past the usual doze, with the hero across the yard, it sleeps on.
    RunFor(45);
    EXPECT_EQ(dog->State(), 25);
    EXPECT_NE(dynamic_cast<TzAI_State_Passive*>(dog->AIUnit().CurrentState()), nullptr);
    EXPECT_TRUE(EntitiesOf<TzPiligrim>(s).empty());

    c.Wake(s, dog);
    RunFor(1.5f);
    EXPECT_NE(dog->State(), 25);
    EXPECT_EQ(dynamic_cast<TzAI_State_Passive*>(dog->AIUnit().CurrentState()), nullptr);
    EXPECT_TRUE(EntitiesOf<TzPiligrim>(s).empty()) << "only the dog's death brings him";

    // Far from the hero again, so nothing but the script moves.
    s->HeroEntity()->SetPosition({7, 3.5f});
    dog->HealthDamage(1e6L);
    const float died = fTime;
    RunFor(TzsS_0002::kPiligrimDelay - 0.5f);
    EXPECT_EQ(s->Piligrim().Count(), 0);
    ExpectNear(RunUntilSaid(u"Brann: Готов."), died, "the dog's end");
    RunFor(1);
    ASSERT_EQ(s->Piligrim().Count(), 1);
    EXPECT_EQ(s->Piligrim().Alive(), 1);
    ASSERT_EQ(EntitiesOf<TzPiligrim>(s).size(), 1u);
    TzPiligrim* piligrim = EntitiesOf<TzPiligrim>(s)[0];
    EXPECT_NEAR(piligrim->Position().X, 8.2f, 0.6f);
    EXPECT_NE(dynamic_cast<TzAI_State_Agressive*>(piligrim->AIUnit().CurrentState()), nullptr);
    ExpectNear(RunUntilSaid(u"Tilde: Бранн, сзади!"), died + TzsS_0002::kPiligrimDelay, "the warning");
    // One pilgrim, once.
    RunFor(5);
    EXPECT_EQ(s->Piligrim().Count(), 1);
  }
}

TEST_F(LevelsTest, Sector0002TalkRunsAtItsTimes) {
  Begin<TzsS_0002>();
  ExpectChain(0, {{u"Tilde: Бранн, ты где?", 3},
                  {u"Brann: Во дворе. Дальше - решетка", 4},
                  {u"Tilde: Это мутировавший пес.", 4},
                  {u"Brann: Понял. И код к замку", 5}});
  RunFor(10);
  EXPECT_EQ(fSaid.size(), 4u);
}

TEST_F(LevelsTest, Sector0003PiligrimsComeAtTheLeftBankAndTheTruckTalkOpensTheStairs) {
  auto* s = Begin<TzsS_0003>();
  Frames(1);
  const auto hidden = EntitiesOf<TzRobotHiddenItem>(s);
  ASSERT_EQ(hidden.size(), 1u);
  EXPECT_TRUE(hidden[0]->mItemClass == InventoryItemClass<TzII_Gasoline_01>());
  EXPECT_NEAR((hidden[0]->mBounds.Left + hidden[0]->mBounds.Right) / 2, -12.8f, 1e-3f);
  EXPECT_EQ(EntitiesOf<TzWoodenCrate>(s).size(), 2u);
  EXPECT_EQ(EntitiesOf<TzBarrel>(s).size(), 1u);

  // Nobody while he is on the right or in the water.
  s->HeroEntity()->SetPosition({4, 3.5f});
  RunFor(5);
  EXPECT_EQ(s->Piligrims().Count(), 0);
  EXPECT_TRUE(EntitiesOf<TzPiligrim>(s).empty());

  // Out on the left bank: one from the stairs at once, the second a little later.
  s->HeroEntity()->SetPosition({1, 3.5f});
  Frames(1);
  ASSERT_EQ(s->Piligrims().Count(), 1);
  EXPECT_NEAR(EntitiesOf<TzPiligrim>(s)[0]->Position().X, -12, 0.6f);
  EXPECT_NE(Find(u"Brann: Со стороны лестницы"), nullptr);
  RunFor(TzsS_0003::kSecondPiligrimDelay + kStep);
  ASSERT_EQ(s->Piligrims().Count(), 2);
  EXPECT_EQ(s->Piligrims().Alive(), 2);

  // At the truck while they live: no truck talk, no way on.
  s->HeroEntity()->SetPosition({-5, 3.5f});
  RunFor(2);
  EXPECT_EQ(Find(u"Brann: Тут грузовик"), nullptr);
  for (TzPiligrim* p : EntitiesOf<TzPiligrim>(s)) p->HealthDamage(1e6L);
  const std::optional<float> truck = RunUntilSaid(u"Brann: Тут грузовик", 3);
  ASSERT_TRUE(truck.has_value());
  EXPECT_EQ(s->Exit(), nullptr);
  ExpectChain(*truck, {{u"Tilde: Мародеры постарались.", 4}, {u"Brann: Понял, поднимаюсь.", 4}});
  Frames(2);
  ASSERT_NE(s->Exit(), nullptr);
  EXPECT_NEAR(s->Exit()->Position().X, -18, 1e-3f);
  EXPECT_NEAR(s->Exit()->Position().Y, 3.3f, 1e-3f);
  EXPECT_EQ(s->Exit()->mNextScene, FindSceneClass(u"TzsS_0004"));
  EXPECT_EQ(s->Piligrims().Count(), 2) << "they come once";
}

TEST_F(LevelsTest, Sector0003HeroWalkingLeftPushesTheCratesOutOfTheBasin) {
  auto* s = Begin<TzsS_0003>();
  TzHero& hero = HeroOf(s);
  // Left held from the start, as a player walks in.
  TzInputCommandsInfo keys{};
  keys[icLeft].Down = true;
  keys[icLeft].State = 2;
  hero.SetCommandsInfo(&keys);
  const float bank = Sector0003Layout().Spot(u"left_bank").X;
  for (float t = 0; t < 25 && hero.Position().X > bank - 1; t += kStep) Frames(1);
  EXPECT_LE(hero.Position().X, bank - 1) << "stuck at " << hero.Position().X;
  hero.SetCommandsInfo(nullptr);
}

TEST_F(LevelsTest, Sector0003WaterIsLiveUnlessTheTransformerWasSwitchedOffAgainIn0002) {
  struct Case {
    const char* Name;
    int SwitchUses;  // in 0002: 1 leaves it on, 2 switches it on and off again
    bool Live;
    const char16_t* Branch;
    const char16_t* Answer;
  };
  const Case cases[] = {
      {"left on", 1, true, u"Tilde: Осторожно! Если трансформатор", u"Brann: Искрит..."},
      {"switched on and off again", 2, false, u"Tilde: Кабель без тока", u"Brann: Хорошо, что я его вырубил."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    FolderGameStatus saves;
    auto* yard = Begin<TzsS_0002>();
    Frames(1);
    for (int i = 0; i < c.SwitchUses; ++i) yard->TransformerSwitch()->DoUsedBy(yard->HeroEntity());
    yard->SaveGameStatus(FindSceneClass(u"TzsS_0003"));
    EXPECT_EQ(saves.Status.LastSector(), u"0003");

    auto* s = Begin<TzsS_0003>();
    Frames(1);
    EXPECT_EQ(s->PuddleLive(), c.Live);
    EXPECT_EQ(s->Hero()->Attributes().Exists(kTransformatorDisabled), !c.Live);
    ExpectChain(0, {{u"Tilde: Бранн, впереди подземный переход.", 3},
                    {u"Brann: Так и есть, воды по колено.", 4},
                    {c.Branch, 4},
                    {c.Answer, 5}});
    EXPECT_EQ(Find(c.Live ? u"Tilde: Кабель без тока" : u"Tilde: Осторожно! Если трансформатор"), nullptr);

    // Three seconds in the water, a pilgrim wading too at the far end: two shocks at least
    // each when live, none when harmless.
    TzEntity* hero = s->HeroEntity();
    TzPiligrim* piligrim = s->World()->NewEntity<TzPiligrim>(13, 4.5f);
    const long double health = hero->Health(), piligrimHealth = piligrim->Health();
    for (int i = 0; i < static_cast<int>(3 / kStep); ++i) {
      hero->SetPosition({8.5f, 4.5f});
      piligrim->SetPosition({13, 4.5f});
      Frames(1);
    }
    // Shocks 0.8 to 1.3 s apart give two at least in three seconds; the hero heals a little
    // meanwhile.
    constexpr long double kRegenSlack = 0.5;
    if (c.Live) {
      EXPECT_LE(hero->Health(), health - 2 * kSector0003ShockHealth + kRegenSlack);
      EXPECT_LE(piligrim->Health(), piligrimHealth - 2 * kSector0003ShockHealth + kRegenSlack);
    } else {
      EXPECT_EQ(hero->Health(), health);
      EXPECT_EQ(piligrim->Health(), piligrimHealth);
    }
    fScenes->Clear();
  }
}

// Sectors with the real archives, so that the characters' sheets play their frames, on a fixed
// clock that the frames move on.
class LevelsWithMedia : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fMedia.Start()) << "the driver lacks what the renderer needs";
    TzStdScene::SetThemeClass(ThemeClassOf<TzgTheme>());
    RegisterGameScenes();
    RegisterGameItems();
    zpSetPerformanceCounterSource([this] { return fClockMs; }, 1000);
    fScenes = std::make_unique<TzScenes>();
  }
  void TearDown() override {
    fScenes.reset();
    SetLogSink({});
    zpSetPerformanceCounterSource({});
    TzStdScene::SetThemeClass({});
  }
  void Frame() {
    fScenes->Update(kStep);
    fClockMs += static_cast<int64_t>(std::lround(kStep * 1000));
  }

  TestMediaRender fMedia;
  int64_t fClockMs = 1000000;
  std::unique_ptr<TzScenes> fScenes;
};

// Sector 0003: the hero puts the robot down short of the lighter fluid hidden by the barrel, the
// robot walks to it, searches and says what it found.
TEST_F(LevelsWithMedia, Sector0003RobotPutDownNearTheHiddenFluidFindsIt) {
  std::vector<TzString> said;
  SetLogSink([&said](const TzString& aText) {
    if (aText.rfind(u"Dialog ", 0) == 0) said.push_back(aText.substr(7));
  });
  auto* s = fScenes->New<TzsS_0003>();
  Frame();
  const TzPoint2f spot = Sector0003Layout().Spot(u"gasoline_hidden");
  TzHero& hero = *s->Hero();
  hero.SetPosition({spot.X + 3, 3.5f});
  hero.TurnLeft();
  for (int i = 0; i < 20; ++i) Frame();
  TzInventory* heroMain = MainInventory(&hero);
  ASSERT_NE(heroMain, nullptr);
  heroMain->Add(InventoryItemClass<TzII_Robot_01>(), 1, -1)->DoUseMode(uiUse);

  const TzString line = u"Robot: " + FoundItemLine(InventoryItemClass<TzII_Gasoline_01>().Create(nullptr)->mName);
  TzRobot* robot = nullptr;
  bool found = false, searched = false;
  for (float t = 0; t < 30 && !(found && searched); t += kStep) {
    Frame();
    // The pilgrims the left bank calls are not this test's concern.
    for (const auto& child : s->World()->Items())
      if (auto* p = dynamic_cast<TzPiligrim*>(child.get()); p && !p->Dead()) p->HealthDamage(1e6L);
    for (const auto& child : s->World()->Items())
      if (auto* r = dynamic_cast<TzRobot*>(child.get()); r && !r->Dead()) robot = r;
    found = found || std::find(said.begin(), said.end(), line) != said.end();
    searched = searched || (robot && robot->State() == 30);
  }
  ASSERT_NE(robot, nullptr) << "the robot was not put down";
  EXPECT_TRUE(found) << ToUtf8(line) << " never said; the robot at " << robot->Position().X;
  EXPECT_TRUE(searched);
  TzInventory* robotMain = MainInventory(robot);
  ASSERT_NE(robotMain, nullptr);
  ASSERT_EQ(robotMain->ItemCount(), 1u);
  EXPECT_TRUE(InventoryItemClass<TzII_Gasoline_01>().IsExactly(robotMain->Item(0)));
}

// Sector 0006: the action key held at the hatch opens it, and the uses after that reach what it
// laid out at the hero's feet rather than the open hatch again.
TEST_F(LevelsWithMedia, Sector0006ActionHeldAtTheHatchOpensItThenPicksUpItsCache) {
  auto* s = fScenes->New<TzsS_0006>();
  Frame();
  for (const auto& child : s->World()->Items())
    if (auto* p = dynamic_cast<TzPostman*>(child.get())) p->HealthDamage(1e6L);
  TzHero& hero = *s->Hero();
  TzInventory* main = MainInventory(&hero);
  ASSERT_NE(main, nullptr);
  hero.SetPosition({kSector0006Layout.Spot(u"hatch").X, 3.5f});
  for (int i = 0; i < 20; ++i) Frame();
  ASSERT_FALSE(main->HaveObject(InventoryItemClass<TzII_Becket_01>(), 1));
  TzInputCommandsInfo keys{};
  keys[icAction].Down = true;
  keys[icAction].State = 2;
  hero.SetCommandsInfo(&keys);
  for (float t = 0; t < 4; t += kStep) Frame();
  hero.SetCommandsInfo(nullptr);
  EXPECT_TRUE(s->HatchOpen());
  // The magazines lie on the hatch, the medkit and the fire bomb half a unit to either side.
  EXPECT_TRUE(main->HaveObject(InventoryItemClass<TzII_Becket_01>(), 2));
  EXPECT_TRUE(main->HaveObject(InventoryItemClass<TzII_MedKit_01>(), 1));
  EXPECT_TRUE(main->HaveObject(InventoryItemClass<TzII_Molotov_01>(), 1));
}

TEST_F(LevelsTest, AnExitWithANextSceneSavesForItThenFadesIntoIt) {
  FolderGameStatus saves;
  TzgGameStatus& status = saves.Status;
  auto* street = Begin<TzsS_0001>();
  RunFor(3);  // past its own fade-in
  TzHero& hero = HeroOf(street);
  hero.InitHealth(hero.MaxHealth(), 37);
  auto* exit = street->World()->NewEntity<TzRightArrowExit>(hero.Position().X + 0.5f, hero.Position().Y);
  exit->mNextScene = FindSceneClass(u"TzsS_0002");
  EXPECT_EQ(exit->DoUsedBy(&hero), urInteract);
  // Filed for the next sector at once, with the hero as he leaves.
  EXPECT_EQ(status.LastSector(), u"0002");
  EXPECT_TRUE(std::filesystem::exists(ToUtf8(saves.Dir.Dir() + u"Save/0002.sav")));
  EXPECT_FLOAT_EQ(status.mHeroHealth, 37);
  status.mHeroHealth = 5;  // the next sector must read the file, not this copy
  EXPECT_TRUE(street->mLocked);
  EXPECT_EQ(street->NextScene(), FindSceneClass(u"TzsS_0002"));
  RunFor(0.3f);
  ASSERT_EQ(fScenes->Count(), 1u);
  EXPECT_EQ(fScenes->Items(0), street) << "still fading";
  EXPECT_FALSE(street->IsDead());
  EXPECT_NEAR(gRender->Effects()->mSettings.MulColor.R, 0.4f, kStep * 2.5f) << "0.3 s into a half-second fade";
  RunFor(0.5f);
  ASSERT_EQ(fScenes->Count(), 1u);
  auto* yard = dynamic_cast<TzsS_0002*>(fScenes->Items(0));
  ASSERT_NE(yard, nullptr) << "the fade ended in the next sector";
  Frames(1);
  EXPECT_NEAR(static_cast<float>(HeroOf(yard).Health()), 37, 0.5f) << "the next sector starts from the save";
}

TEST_F(LevelsTest, SavedPocketsComeBackFromTheFirstOnAndAnUnknownItemClassIsSkippedWithOneMessage) {
  FolderGameStatus saves;
  TzgGameStatus& status = saves.Status;
  auto* ground = Begin<TzsTraining>();
  Frames(1);
  TzInventory* main = MainInventory(ground->Hero());
  TzInventoryItem* bricks = main->Add(InventoryItemClass<TzII_Brick_01>(), 2, -1);
  TzInventoryItem* knife = main->Add(InventoryItemClass<TzII_Knife_01>(), 1, -1);
  main->Add(InventoryItemClass<TzII_MedKit_01>(), 1, -1);
  HeroOf(ground).SetPocket(1, bricks);
  HeroOf(ground).SetPocket(3, knife);
  ground->HeroEntity()->SetHealth(25);
  ground->SaveGameStatus(nullptr);  // filed under its own name
  EXPECT_EQ(status.LastSector(), ground->SectorName());
  EXPECT_EQ(status.mItems_Slots.size(), 2u);

  // Pockets 2 and 4 come back as 1 and 2; the backpack holds the same three.
  auto* again = Begin<TzsTraining>();
  Frames(1);
  TzHero& hero = HeroOf(again);
  auto pocket = [&](int k) { return dynamic_cast<TzInventoryItem*>(hero.Pocket(k)); };
  ASSERT_NE(pocket(0), nullptr);
  ASSERT_NE(pocket(1), nullptr);
  EXPECT_TRUE(InventoryItemClass<TzII_Brick_01>().IsExactly(pocket(0)));
  EXPECT_FLOAT_EQ(pocket(0)->Count(), 2);
  EXPECT_TRUE(InventoryItemClass<TzII_Knife_01>().IsExactly(pocket(1)));
  EXPECT_EQ(hero.Pocket(2), nullptr);
  EXPECT_EQ(hero.Pocket(3), nullptr);
  TzInventory* restored = MainInventory(again->Hero());
  ASSERT_EQ(restored->ItemCount(), 3u);
  EXPECT_TRUE(InventoryItemClass<TzII_MedKit_01>().IsExactly(restored->Item(2)));
  EXPECT_NEAR(static_cast<double>(hero.Health()), 25, 1e-4);
  // Pictures this test does not load tell of themselves; only the item messages count here.
  auto itemMessages = [this] {
    std::vector<TzString> found;
    for (const TzString& m : fMessages)
      if (m.starts_with(u"Inventory item class")) found.push_back(m);
    return found;
  };
  EXPECT_TRUE(itemMessages().empty());

  // A class the game does not know: one message naming it, the entry skipped, the rest restored.
  status.mItems_Main.insert(status.mItems_Main.begin(), TzgStatusInvItem{u"TzII_Unknown_01", -1, 1});
  ASSERT_TRUE(status.Save(again->SectorName()));
  auto* third = Begin<TzsTraining>();
  Frames(1);
  const std::vector<TzString> told = itemMessages();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], u"Inventory item class \"TzII_Unknown_01\" not found!");
  EXPECT_EQ(MainInventory(third->Hero())->ItemCount(), 3u);
  EXPECT_NE(HeroOf(third).Pocket(1), nullptr);
}

TEST_F(LevelsTest, TheNameOfWhatWasInReachGoesWhenTheHeroDies) {
  auto* ground = Begin<TzsTraining>();
  TzEntity* hero = ground->HeroEntity();
  const TzPoint2f at = ground->Dummy()->Position();
  hero->SetPosition({at.X - 0.6f, at.Y});
  RunFor(0.5f);
  TzUI_Label* name = ground->SubTitleLabel();
  ASSERT_TRUE(name->Visible());
  EXPECT_EQ(name->Text(), u"Манекен");
  hero->SetHealth(0);
  RunFor(1);
  EXPECT_FALSE(name->Visible()) << ToUtf8(name->Text());
}

TEST_F(LevelsTest, TheHerosDeathLeadsToTheMenuFiveAndThreeSecondsLater) {
  auto* ground = Begin<TzsTraining>();
  Frames(1);
  auto top = [this] { return SceneClassName(*fScenes->Items(fScenes->Count() - 1)); };
  const TzSceneClass menu = FindSceneClass(u"TzsGameMenu");
  ground->HeroEntity()->SetHealth(0);
  const float died = fTime;
  ASSERT_TRUE(RunUntilSaid(u"Brann: А-а-а-х-х", 1).has_value());
  EXPECT_TRUE(ground->mShowDeathEffect);
  RunFor(4.8f);
  EXPECT_EQ(Find(u"Tilde: Нет! Бранн, нет!!!"), nullptr);
  EXPECT_NE(ground->NextScene(), menu);
  const std::optional<float> answer = RunUntilSaid(u"Tilde: Нет! Бранн, нет!!!", 1);
  ASSERT_TRUE(answer.has_value());
  EXPECT_NEAR(*answer - died, 5, 2 * kStep);
  EXPECT_EQ(ground->NextScene(), menu);
  // Three seconds of fading, then the menu.
  RunFor(*answer + 2.8f - fTime);
  EXPECT_EQ(top(), u"TzsTraining");
  RunFor(0.4f);
  EXPECT_EQ(top(), u"TzsGameMenu");
}

// Sector 0001 can only go on once Tilde finds the hero in the band above the street (the climb
// area, 0 to 2 in height). With the real sheets and bodies: a jump from the street stays below
// it, while the high ledge, or a jump from the low ledge or the crate, reaches it.
TEST_F(LevelsWithMedia, Sector0001ClimbAreaIsReachedFromTheLedgesAndTheCrateButNotFromTheStreet) {
  auto* s = fScenes->New<TzsS_0001>();
  Frame();
  const TzPoint2f centre = Sector0001Layout().Spot(u"climb_trigger");
  const float top = centre.Y - 1, bottom = centre.Y + 1;
  const struct {
    const char* Where;
    float X;
    bool RestsInside, JumpReaches;
  } cases[] = {
      {"street", 6, false, false},
      {"low ledge", -0.6f, false, true},
      {"high ledge", 1.9f, true, true},
      {"crate", 4, false, true},
  };
  TzHero& hero = *s->Hero();
  for (const auto& c : cases) {
    hero.SetPosition({c.X, centre.Y});
    for (int i = 0; i < 40; ++i) Frame();
    const float rest = hero.Position().Y;
    hero.BodyJump(0, -7);
    float highest = rest;
    for (int i = 0; i < 30; ++i) {
      Frame();
      highest = std::min(highest, hero.Position().Y);
    }
    EXPECT_EQ(top <= rest && rest <= bottom, c.RestsInside) << c.Where << " rests at " << rest;
    EXPECT_EQ(top <= highest && highest <= bottom, c.JumpReaches) << c.Where << " jumps to " << highest;
  }
}
