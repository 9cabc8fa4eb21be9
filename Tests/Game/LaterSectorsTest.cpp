// Sectors 0004 to 0007 at a fixed step in a real window, without their archives: each radio
// talk's lines in order at their times (from the log's dialogue lines), the exits and where
// they lead, 0005's lightning on the lamp post and its wall, 0006's hatch cache and 0007's
// rescue into the closing comic.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Actors/zgDoggy.h"
#include "Actors/zgHero.h"
#include "Actors/zgPiligrim.h"
#include "Actors/zgPostman.h"
#include "Actors/zgRobot.h"
#include "Core/zLog.h"
#include "Core/zStrings.h"
#include "Items/zgHeroItems.h"
#include "Items/zgItems_Equipment.h"
#include "Items/zgItems_Misc.h"
#include "Levels/zgS_0004.h"
#include "Levels/zgS_0005.h"
#include "Levels/zgS_0006.h"
#include "Levels/zgS_0007.h"
#include "Objects/zgWorldObjects.h"
#include "Platform/zpKeys.h"
#include "Platform/zpSystem.h"
#include "Render/zRender.h"
#include "Scene/SceneTestUtil.h"
#include "Slides/zgI_013.h"
#include "World/zAI_States.h"
#include "Theme/zgTheme.h"
#include "zgItems.h"
#include "zgScenes.h"

namespace {

constexpr float kStep = 0.05f;

struct TzHeardLine {
  float Time;
  std::string Avatar;
};

class LaterSectorsTest : public scenetest::SpriteTest {
 protected:
  void SetUp() override {
    SetGLEffectsClass([](TzRender* aRender) { return std::make_unique<rtest::FakeEffects>(aRender); });
    SpriteTest::SetUp();
    TzStdScene::SetThemeClass(ThemeClassOf<TzgTheme>());
    zpSetKeyStateSource([](uint16_t) { return false; });
    zpSetMessageBoxHandler([](const TzString&, const TzString&) {});
    RegisterGameScenes();
    RegisterGameItems();
    SetLogSink([this](const TzString& aLine) {
      const TzString prefix = u"Dialog ";
      if (aLine.rfind(prefix, 0) != 0) return;
      const size_t colon = aLine.find(u':');
      fLines.push_back({fTime, ToUtf8(aLine.substr(prefix.size(), colon - prefix.size()))});
      fTexts.push_back(aLine.substr(colon + 2));
    });
  }
  void TearDown() override {
    fScenes.reset();
    SetLogSink({});
    zpSetMessageBoxHandler({});
    zpSetKeyStateSource({});
    TzStdScene::SetThemeClass({});
    SpriteTest::TearDown();
  }
  template <class TSector>
  TSector* Begin() {
    return fScenes->New<TSector>();
  }
  void Run(float aSeconds) {
    for (int i = 0, n = static_cast<int>(std::lround(aSeconds / kStep)); i < n; ++i) {
      fTime += kStep;
      fScenes->Update(kStep);
    }
  }
  // The world's entities of a class (arrow exits, lying items).
  template <class TExit>
  static std::vector<TExit*> Exits(TzSectorScene* aScene) {
    std::vector<TExit*> exits;
    for (const auto& item : aScene->World()->Items())
      if (auto* exit = dynamic_cast<TExit*>(item.get())) exits.push_back(exit);
    return exits;
  }
  // Every living character of that class in the sector is killed.
  template <class TCharacter>
  static int Kill(TzSectorScene* aScene) {
    int killed = 0;
    for (TCharacter* character : Exits<TCharacter>(aScene))
      if (character->Health() > 0) {
        character->HealthDamage(1e6L);
        ++killed;
      }
    return killed;
  }
  // The avatars and times heard so far, as "Avatar@seconds" rounded to a tenth.
  std::vector<std::string> Heard() const {
    std::vector<std::string> heard;
    for (const TzHeardLine& line : fLines) {
      char time[16];
      std::snprintf(time, sizeof time, "%.1f", std::round(line.Time * 10) / 10);
      heard.push_back(line.Avatar + "@" + time);
    }
    return heard;
  }

  std::unique_ptr<TzScenes> fScenes = std::make_unique<TzScenes>();
  float fTime = 0;
  std::vector<TzHeardLine> fLines;
  std::vector<TzString> fTexts;
};

// A time event fires on the first frame its time has run out, and an event added by a firing
// one starts counting on the next frame: each line comes at most a frame or two after its time.
void ExpectTimes(const std::vector<TzHeardLine>& aHeard, const std::vector<std::pair<std::string, float>>& aExpected) {
  ASSERT_EQ(aHeard.size(), aExpected.size());
  for (size_t i = 0; i < aExpected.size(); ++i) {
    EXPECT_EQ(aHeard[i].Avatar, aExpected[i].first) << "line " << i;
    EXPECT_GE(aHeard[i].Time, aExpected[i].second - 1e-3f) << "line " << i;
    EXPECT_LE(aHeard[i].Time, aExpected[i].second + kStep * (2 + i)) << "line " << i;
  }
}

}  // namespace

TEST_F(LaterSectorsTest, Sector0004TalksThenOpensTheGapOnTheRightToSector0005) {
  TzsS_0004* sector = Begin<TzsS_0004>();
  ASSERT_EQ(Exits<TzPiligrim>(sector).size(), 1u);
  EXPECT_TRUE(dynamic_cast<TzAI_State_Passive*>(Exits<TzPiligrim>(sector)[0]->AIUnit().CurrentState()));
  Run(31);
  EXPECT_EQ(sector->Postman().Count(), 0);
  Run(4);
  // The postman came out of the doorway; the talk waits for him.
  ASSERT_EQ(sector->Postman().Alive(), 1);
  Run(5);
  EXPECT_TRUE(Exits<TzRightArrowExit>(sector).empty());
  EXPECT_EQ(fLines.size(), 8u);
  EXPECT_EQ(Kill<TzPostman>(sector), 1);
  Run(5);
  ExpectTimes(fLines, {{"Tilde", 3},  {"Brann", 7},  {"Tilde", 10}, {"Brann", 15}, {"Tilde", 18}, {"Brann", 24},
                       {"Brann", 32}, {"Tilde", 34}, {"Brann", 40}, {"Tilde", 42}});
  const auto exits = Exits<TzRightArrowExit>(sector);
  ASSERT_EQ(exits.size(), 1u);
  EXPECT_EQ(exits[0]->mNextScene, SceneClassOf<TzsS_0005>());
  EXPECT_NEAR(exits[0]->Position().X, 8, 1e-3);
}

TEST_F(LaterSectorsTest, Sector0005StrikesThePostCracksAndBreaksTheWallAndLosesTheRadio) {
  TzsS_0005* sector = Begin<TzsS_0005>();
  TzHero* hero = sector->Hero();
  ASSERT_NE(hero, nullptr);
  Run(TzsS_0005::kFirstStrike - 0.5f);
  EXPECT_EQ(sector->StrikeCount(), 0);
  EXPECT_EQ(sector->WallFrame(), 0);

  // The first strike: the hero away from the post is not touched.
  const long double away = hero->Health();
  Run(1);
  EXPECT_EQ(sector->StrikeCount(), 1);
  EXPECT_EQ(hero->Health(), away);
  EXPECT_EQ(sector->WallFrame(), 0);
  EXPECT_GT(sector->StrikeLight()->Highlight, 0);

  // The second: standing by the post he is burned; the wall cracks.
  hero->SetPosition({-2.5f, 3.7f});
  const long double before = hero->Health();
  Run(TzsS_0005::kStrikeInterval);
  EXPECT_EQ(sector->StrikeCount(), 2);
  EXPECT_NEAR(static_cast<double>(before - hero->Health()), TzsS_0005::kStrikeHealthDamage, 0.5);
  EXPECT_GT(hero->Damages()[dtBurns], 0);
  EXPECT_EQ(sector->WallFrame(), 1);

  // The third breaks it; the flash has long faded by then.
  hero->SetPosition({-5, 3.7f});
  Run(TzsS_0005::kStrikeInterval);
  EXPECT_EQ(sector->StrikeCount(), 3);
  EXPECT_EQ(sector->WallFrame(), 2);
  Run(TzsS_0005::kStrikeInterval / 2);
  EXPECT_EQ(sector->StrikeLight()->Highlight, 0);

  // The radio is gone; the way on opens once the attackers are dead.
  Run(3);
  // A pilgrim from the right, a dog out of the hole and a second dog after it.
  EXPECT_EQ(sector->Attackers().Count(), 3);
  EXPECT_TRUE(Exits<TzDownArrowExit>(sector).empty());
  EXPECT_EQ(Kill<TzPiligrim>(sector) + Kill<TzDoggy>(sector), 3);
  Run(1);
  ExpectTimes(fLines, {{"Brann", 2},
                       {"Tilde", 5},
                       {"Brann", 9},
                       {"Brann", 14},
                       {"Brann", 21},
                       {"Brann", 28},
                       {"Tilde", 30},
                       {"Brann", 33},
                       {"Brann", 35}});
  const auto exits = Exits<TzDownArrowExit>(sector);
  ASSERT_EQ(exits.size(), 1u);
  EXPECT_EQ(exits[0]->mNextScene, SceneClassOf<TzsS_0006>());
}

TEST_F(LaterSectorsTest, Sector0005MetalBoxHoldsTheSixMedicines) {
  TzsS_0005* sector = Begin<TzsS_0005>();
  std::vector<TzString> loot;
  for (const auto& item : sector->World()->Items())
    if (auto* box = dynamic_cast<TzMetallBox01*>(item.get())) {
      EXPECT_EQ(box->mName, u"Металлическая коробка");
      for (const auto& held : MainInventory(box)->Items()) loot.push_back(FromUtf8(ObjectClassName(held.get())));
    }
  EXPECT_EQ(loot, (std::vector<TzString>{u"TzII_Bandage_01", u"TzII_AntiChemical_01", u"TzII_Antibiotics_01",
                                         u"TzII_AntiRad_01", u"TzII_RegenGel_01", u"TzII_Stimulator_01"}));
}

TEST_F(LaterSectorsTest, Sector0006HatchOpensOnceAndTheRadioBringsThePilot) {
  TzsS_0006* sector = Begin<TzsS_0006>();
  TzUsable* hatch = nullptr;
  for (const auto& item : sector->World()->Items())
    if (auto* usable = dynamic_cast<TzUsable*>(item.get()); usable && usable->mName == u"Тайник под люком")
      hatch = usable;
  ASSERT_NE(hatch, nullptr);
  const size_t before = Exits<TzInventoryEntity>(sector).size();
  EXPECT_FALSE(sector->HatchOpen());
  EXPECT_EQ(hatch->DoUsedBy(sector->HeroEntity()), urPickup);
  EXPECT_TRUE(sector->HatchOpen());
  EXPECT_EQ(Exits<TzInventoryEntity>(sector).size(), before + 3);
  hatch->DoUsedBy(sector->HeroEntity());
  EXPECT_EQ(Exits<TzInventoryEntity>(sector).size(), before + 3);

  // The postman by the fence is dealt with at once; the second one comes after the talk.
  EXPECT_EQ(Kill<TzPostman>(sector), 1);
  Run(36);
  EXPECT_EQ(sector->Postmen().Alive(), 1);
  EXPECT_TRUE(Exits<TzRightArrowExit>(sector).empty());
  EXPECT_EQ(Kill<TzPostman>(sector), 1);
  Run(1);
  ExpectTimes(fLines, {{"Tilde", 2},
                       {"Brann", 5},
                       {"Tilde", 9},
                       {"Pilot", 12},
                       {"Pilot", 17},
                       {"Brann", 22},
                       {"Tilde", 26},
                       {"Brann", 34},
                       {"Tilde", 36}});
  const auto exits = Exits<TzRightArrowExit>(sector);
  ASSERT_EQ(exits.size(), 1u);
  EXPECT_EQ(exits[0]->mNextScene, SceneClassOf<TzsS_0007>());
}

TEST_F(LaterSectorsTest, Sector0007RescuesALivingHeroIntoTheClosingComic) {
  struct Case {
    bool HeroAlive;
    bool Rescued;
  };
  for (const Case c : {Case{true, true}, Case{false, false}}) {
    SCOPED_TRACE(c.HeroAlive);
    fScenes->Clear();
    TzsS_0007* sector = Begin<TzsS_0007>();
    // The hero holds out: every creature falls a second after it came.
    for (int s = 0; s < static_cast<int>(TzsS_0007::kRescueTime) - 1; ++s) {
      Run(1);
      Kill<TzDoggy>(sector);
      Kill<TzPostman>(sector);
      Kill<TzPiligrim>(sector);
    }
    int spawns = 0;
    for (const TzWave& wave : Sector0007Waves()) spawns += static_cast<int>(wave.Spawns.size());
    EXPECT_EQ(sector->Creatures().Count(), spawns);
    ASSERT_GT(sector->Hero()->Health(), 0);
    EXPECT_EQ(sector->WavesCome(), static_cast<int>(Sector0007Waves().size()));
    EXPECT_FALSE(sector->mLocked);
    if (!c.HeroAlive) sector->Hero()->SetHealth(0);
    Run(1.5f);
    EXPECT_EQ(sector->Rescued(), c.Rescued);
    EXPECT_EQ(sector->NextScene() == SceneClassOf<TzsI_013>(), c.Rescued);
    EXPECT_EQ(sector->mLocked, c.Rescued);
    if (c.Rescued)
      ExpectTimes(fLines, {{"Brann", 2}, {"Pilot", 5}, {"Tilde", 11}, {"Pilot", 74}, {"Pilot", 108}, {"Pilot", 128}});
    fLines.clear();
    fTime = 0;
  }
}

TEST_F(LaterSectorsTest, Sector0007WavesGrowTowardsTheEndAndComeFromBothAlleys) {
  const auto waves = Sector0007Waves();
  ASSERT_FALSE(waves.empty());
  size_t left = 0, right = 0;
  for (size_t i = 1; i < waves.size(); ++i) {
    EXPECT_GT(waves[i].Time, waves[i - 1].Time);
    EXPECT_GE(waves[i].Spawns.size() + 1, waves[i - 1].Spawns.size()) << "wave " << i;
  }
  for (const TzWave& wave : waves)
    for (const TzWaveSpawn& spawn : wave.Spawns) (spawn.Left ? left : right)++;
  EXPECT_GT(left, 0u);
  EXPECT_GT(right, 0u);
  EXPECT_GT(waves.back().Spawns.size(), waves.front().Spawns.size());
  EXPECT_LT(waves.back().Time, TzsS_0007::kRescueTime);
  // About two minutes.
  EXPECT_GE(TzsS_0007::kRescueTime, 110);
  EXPECT_LE(TzsS_0007::kRescueTime, 140);
}

TEST_F(LaterSectorsTest, RobotFindsTheLighterIn0004AndTheBookIn0006) {
  struct Case {
    std::function<TzSectorScene*()> Begin;
    TzInventoryItemClass Item;
    float X;
  };
  const Case cases[] = {
      {[this]() -> TzSectorScene* { return Begin<TzsS_0004>(); },
       InventoryItemClass<TzII_Lighter_01>(), -5},
      {[this]() -> TzSectorScene* { return Begin<TzsS_0006>(); },
       InventoryItemClass<TzII_Book_01>(), 10},
  };
  for (const Case& c : cases) {
    fScenes->Clear();
    TzSectorScene* sector = c.Begin();
    const auto hidden = Exits<TzRobotHiddenItem>(sector);
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_TRUE(hidden[0]->mItemClass == c.Item);
    EXPECT_NEAR((hidden[0]->mBounds.Left + hidden[0]->mBounds.Right) / 2, c.X, 1e-3);
  }
}
