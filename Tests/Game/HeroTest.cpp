// The hero at a fixed step with the real sheets: keys and states, blows and their frames,
// damage levels and health, hurt and death, using things, pockets, shooting and throwing.
// Frames reach the hero from the drawing of his sprite, as in the game.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <set>

#include "ItemsFixtures.h"
#include "MediaWorld.h"
#include "StandingBox.h"
#include "Actors/zgHero.h"
#include "Core/zLog.h"
#include "Core/zStrings.h"
#include "Items/zgHeroItems.h"
#include "Items/zgItems_Weapons.h"
#include "Platform/zpSystem.h"
#include "Platform/zpTime.h"
#include "Render/zGLEffects.h"
#include "Render/zGLRender.h"
#include "Render/zGLShader.h"
#include "Resources/zSFS.h"
#include "Scene/zSprites.h"
#include "World/zWalls.h"

namespace {

namespace fs = std::filesystem;

constexpr float kDt = 0.02f;
// The floor's top: the default floor (centre 4.7, 1 high).
constexpr float kFloorTop = 4.2f;

// The input as the engine samples it once per frame, from keys the test holds.
struct Keys {
  TzInputCommandsInfo Info{};
  std::set<TzInputCommand> Down;

  void Sample(float aDelta) {
    for (int c = 1; c < kInputCommandCount; ++c) {
      TzInputCommandInfo& i = Info[c];
      const bool down = Down.count(static_cast<TzInputCommand>(c)) != 0;
      if (down != i.Down) {
        i.State = down ? 1 : 3;
        i.Time = 0;
      } else {
        i.State = down ? 2 : 0;
        i.Time += aDelta;
      }
      i.Down = down;
    }
  }
};

// A thing to hit: a box standing on its origin, taller than the hero unless asked otherwise,
// that keeps its health and counts the blows.
class Target : public StandingBox {
 public:
  explicit Target(TzObject* aParent, float aHeight = 2.4f) : StandingBox(aParent, 0.6f, aHeight) {}
  void HealthDamage(long double aHealthDamage) override {
    ++mHits;
    mDamage += aHealthDamage;
    TzShadowEntity::HealthDamage(aHealthDamage);
  }
  TzUsedByResult DoUsedBy(TzEntity* aEntity) override {
    ++mUsed;
    mUsedBy = aEntity;
    return mAnswer;
  }
  int mHits = 0;
  long double mDamage = 0;
  int mUsed = 0;
  TzEntity* mUsedBy = nullptr;
  TzUsedByResult mAnswer = urNone;
};

// An item for the test seam: its status counts shots, its count pieces.
class TestItem : public TzObject {
 public:
  using TzObject::TzObject;
  float mShots = 0;
  float mCount = 1;
  bool mUsable = true;
  int mUses = 0;
};

class TestSeam : public TzHeroItemSeam {
 public:
  float ShotsLeft(TzObject* aItem) override { return Item(aItem)->mShots; }
  void SpendShot(TzObject* aItem) override { Item(aItem)->mShots -= 1; }
  float Count(TzObject* aItem) override { return Item(aItem)->mCount; }
  bool CanUseDefaultMode(TzObject* aItem) override { return Item(aItem)->mUsable; }
  void UseDefaultMode(TzObject* aItem) override { ++Item(aItem)->mUses; }
  TzEntity* MakeThrownEntity(TzObject* aItem) override {
    ++mThrown;
    return mThrowClass ? aItem->World()->NewEntity(mThrowClass, 0, 0) : nullptr;
  }
  int CountItemsAtFeet(TzHero& /*aHero*/) override { return mAtFeet; }
  void PickUpAll(TzHero& /*aHero*/) override {
    mPicked += mAtFeet;
    mAtFeet = 0;
  }
  static TestItem* Item(TzObject* aItem) { return static_cast<TestItem*>(aItem); }

  int mThrown = 0;
  TzEntityClass mThrowClass;
  int mAtFeet = 0;
  int mPicked = 0;
};

// A thrown stone.
class Stone : public TzShadowEntity {
 public:
  explicit Stone(TzObject* aParent) : TzShadowEntity(aParent) {
    TzPhysics& p = fWorld->Physics();
    p.BeginBody(0, 0, b2_dynamicBody);
    EndMainBody();
    p.BeginFixture_Circle(0, 0, 0.1f);
    p.EndFixture(1, 0, 20);
    p.SetupFixture(fgSecondary, 0, fmGround, fmmNone, fdsNormal);
  }
};

class HeroTest : public MediaWorldTest {
 protected:
  void TearDown() override {
    MediaWorldTest::TearDown();
    zpSetTickCountSource({});
  }

  // The street floor with side walls 10 away, and the hero standing at x 0, facing right, idle.
  TzHero* NewHero(bool aSideWalls = true, float aX = 0) {
    if (aSideWalls)
      fWalls->AddDefaultFloorAndWalls(10, 0);
    else
      fWalls->AddWall(fmGround, true, 0, 4.7f, 40, 1, 0, fmmNone);
    fHero = fWorld->NewEntity<TzHero>(aX, kFloorTop - 0.3f);
    fHero->SetCommandsInfo(&fKeys.Info);
    Run(0.5f);
    return fHero;
  }
  void Step() {
    fKeys.Sample(kDt);
    fWorld->Update(kDt);
    fLayer->Draw(kDt);
  }
  void Run(float aSeconds) {
    for (int i = 0, n = static_cast<int>(std::lround(aSeconds / kDt)); i < n; ++i) Step();
  }
  // Steps until the hero is in aState (at most aSeconds); whether he got there.
  bool RunUntil(int32_t aState, float aSeconds = 3) {
    for (int i = 0, n = static_cast<int>(aSeconds / kDt); i < n; ++i) {
      if (fHero->State() == aState) return true;
      Step();
    }
    return fHero->State() == aState;
  }
  // Steps until the hero has just decided (his idle timer is fresh), so that keys pressed now
  // are all memorized before the next decision.
  void AfterDecision() {
    for (int i = 0; i < 50 && fHero->StateTimeOut() < 0.09f; ++i) Step();
  }
  void Press(std::initializer_list<TzInputCommand> aKeys) {
    for (TzInputCommand k : aKeys) fKeys.Down.insert(k);
  }
  void ReleaseAll() { fKeys.Down.clear(); }
  // The colour sheet the hero shows.
  TzString Sheet() const {
    const TzAnimTextureSprite* s = fHero->MainAnimSprite();
    return s && s->Texture0() ? s->Texture0()->FileName() : TzString();
  }
  int Boxes(std::u16string_view aPart) const {
    int n = 0;
    for (const TzString& b : fBoxes) n += b.find(aPart) != TzString::npos;
    return n;
  }

  TzHero* fHero = nullptr;
  Keys fKeys;
};

}  // namespace

TEST_F(HeroTest, CreationValues) {
  NewHero();
  EXPECT_EQ(fHero->MaxHealth(), 100);
  EXPECT_EQ(fHero->Health(), 100);
  EXPECT_EQ(fHero->mHighlight, 2);
  EXPECT_EQ(fHero->CharWidth(), 0.5f);
  EXPECT_EQ(fHero->CharHeight(), 1.9f);
  EXPECT_EQ(fHero->ShadowBodySize(), 0.3f);
  EXPECT_EQ(fHero->BlockingTiredness(), 0.8f);
  const long double influence[] = {0.3L, 1, 1, 1, 1, 1, 1, -0.05L, 1, 1};
  for (int t = 0; t < kDamageTypeCount; ++t) {
    EXPECT_EQ(fHero->DamageInfluence()[t], influence[t]) << t;
    EXPECT_EQ(fHero->DamageMinimum()[t], t == dtTiredness ? 0.6L : 0.2L) << t;
    EXPECT_EQ(fHero->Damage(static_cast<TzDamageType>(t)), 0) << t;
  }
  for (int k = 0; k < 4; ++k) EXPECT_EQ(fHero->Pocket(k), nullptr);
  // Standing idle on the floor, drawn at 0.007 units per pixel, 50 in z, 0.1 above his offset.
  EXPECT_EQ(fHero->State(), 110);
  EXPECT_NEAR(fHero->Position().Y, kFloorTop - 0.25f, 0.02f);
  ASSERT_NE(fHero->MainAnimSprite(), nullptr);
  EXPECT_TRUE(SameText(Sheet(), u"Brann:idle_Color.png"));
  EXPECT_NEAR(fHero->MainAnimSprite()->mBounds.fWidth, 147 * 0.007f, 1e-5f);
  EXPECT_EQ(fHero->MainAnimSprite()->ZOrder(), 50);
  EXPECT_NEAR(fHero->MainAnimSprite()->mBounds.fY, fHero->Position().Y - 0.95f, 1e-4f);
  EXPECT_TRUE(fBoxes.empty()) << ToUtf8(fBoxes.front());
}

// Held keys from standing idle facing right, and the first state other than idle (or the
// turn's successor); from ducking for the duck punch.
TEST_F(HeroTest, KeysChooseTheState) {
  struct Case {
    std::initializer_list<TzInputCommand> Keys;
    bool FromDuck;
    int32_t State;
    TzEntityDirection Direction;
  };
  const Case cases[] = {
      {{icRight}, false, 10, edRight},
      {{icDown}, false, 7, edRight},
      {{icJump}, false, 11, edRight},
      {{icJump, icRight}, false, 12, edRight},
      {{icAttack}, false, 101, edRight},
      {{icAttack, icUp}, false, 106, edRight},
      {{icAttack, icDown}, false, 108, edRight},
      {{icAttack, icRight}, false, 102, edRight},
      {{icAttack, icRight, icUp}, false, 104, edRight},
      {{icAttack, icRight, icDown}, false, 105, edRight},
      {{icAttack, icLeft}, false, 103, edRight},  // back alone: the knee, no turn
      {{icAttack, icLeft, icRight}, false, 109, edRight},
      {{icAttack}, true, 100, edRight},
      {{icUp}, false, 110, edRight},  // Up alone does nothing
  };
  for (const Case& c : cases) {
    fWorld = std::make_unique<TzWorld>(fScene.get());
    fWalls = new TzWalls(fWorld.get());
    NewHero();
    if (c.FromDuck) {
      Press({icDown});
      ASSERT_TRUE(RunUntil(7));
      Run(0.5f);
    }
    AfterDecision();
    Press(c.Keys);
    Step();
    for (int i = 0; i < 50 && (fHero->State() == 110 || fHero->State() == 7); ++i) Step();
    EXPECT_EQ(fHero->State(), c.State) << "case " << (&c - cases);
    EXPECT_EQ(fHero->Direction(), c.Direction) << "case " << (&c - cases);
    ReleaseAll();
  }
}

TEST_F(HeroTest, TurnThenRun) {
  NewHero();
  Press({icRight});
  ASSERT_TRUE(RunUntil(10));
  Run(0.3f);
  const float x = fHero->Position().X;
  EXPECT_GT(x, 0.8f);  // about 4 a second
  ReleaseAll();
  Press({icLeft});
  Step();
  ASSERT_TRUE(RunUntil(2, 0.3f)) << "running right, Left first turns";
  EXPECT_EQ(fHero->Direction(), edLeft);
  EXPECT_TRUE(SameText(Sheet(), u"Brann:turn_Color.png"));
  // The turn sheet is drawn the other way round: not flipped when facing left.
  EXPECT_EQ(fHero->MainAnimSprite()->mFlipping, 0);
  ASSERT_TRUE(RunUntil(10));
  EXPECT_EQ(fHero->Direction(), edLeft);
  const float before = fHero->Position().X;
  Run(0.3f);
  EXPECT_LT(fHero->Position().X, before - 0.8f);
  EXPECT_TRUE(SameText(Sheet(), u"Brann:run_Color.png"));
  EXPECT_EQ(fHero->MainAnimSprite()->mFlipping, SetOf(fHorizontal));
  // Ducked, a turn is the sit turn.
  ReleaseAll();
  Press({icDown});
  ASSERT_TRUE(RunUntil(7));
  Run(0.3f);
  Press({icRight});
  ASSERT_TRUE(RunUntil(9, 0.5f));
  EXPECT_TRUE(SameText(Sheet(), u"Brann:sit_turn_Color.png"));
  EXPECT_EQ(fHero->Direction(), edRight);
}

// Every blow with a target in reach and without: the damage it deals on its frames, and the
// push forward that follows on hit or miss.
TEST_F(HeroTest, BlowsHitOnTheirFramesAndPush) {
  struct Case {
    std::initializer_list<TzInputCommand> Keys;
    bool FromDuck;
    int32_t State;
    int Hits;
    float Damage;
    float Push;
  };
  const Case cases[] = {
      {{icAttack}, true, 100, 2, 4, 0},   {{icAttack}, false, 101, 2, 4, 1},
      {{icAttack, icRight}, false, 102, 1, 8, 3}, {{icAttack, icLeft}, false, 103, 1, 6, 2},
      {{icAttack, icRight, icUp}, false, 104, 1, 8, 3}, {{icAttack, icRight, icDown}, false, 105, 1, 8, 3},
      {{icAttack, icUp}, false, 106, 2, 4, 1},    {{icAttack, icDown}, false, 108, 1, 8, 1},
      {{icAttack, icLeft, icRight}, false, 109, 1, 10, 4},
  };
  for (const Case& c : cases)
    for (bool withTarget : {true, false}) {
      SCOPED_TRACE(testing::Message() << "state " << c.State << (withTarget ? " on a target" : " in the air"));
      fWorld = std::make_unique<TzWorld>(fScene.get());
      fWalls = new TzWalls(fWorld.get());
      NewHero();
      Target* target = withTarget ? fWorld->NewEntity<Target>(0.95f, kFloorTop) : nullptr;
      if (c.FromDuck) {
        Press({icDown});
        ASSERT_TRUE(RunUntil(7));
        Run(0.5f);
      }
      AfterDecision();
      Press(c.Keys);
      ASSERT_TRUE(RunUntil(c.State, 0.5f));
      fKeys.Down.erase(icAttack);
      fKeys.Down.erase(icLeft);
      fKeys.Down.erase(icRight);
      fKeys.Down.erase(icUp);
      float fastest = 0;
      for (int i = 0; i < 100 && fHero->State() == c.State; ++i) {
        Step();
        fastest = std::max(fastest, fHero->MainBody()->GetLinearVelocity().x);
      }
      EXPECT_NE(fHero->State(), c.State) << "the blow never ended";
      if (target) {
        EXPECT_EQ(target->mHits, c.Hits);
        EXPECT_NEAR(static_cast<double>(target->mDamage), c.Damage, 1e-6);
      } else {
        // The push comes whether the blow hit or not.
        EXPECT_NEAR(fastest, c.Push, 0.25f);
      }
      ReleaseAll();
    }
}

// Damage levels over one second of standing still: what they drain of health, how they heal.
TEST_F(HeroTest, DamageDrainsHealthAndHeals) {
  struct Case {
    TzDamageType Type;
    long double Level;
    long double Health;
    double HealthAfter;
    double LevelAfter;
  };
  // Standing (state 110) also rests tiredness by 0.007 a second.
  const Case cases[] = {
      {dtMechanical, 0.5L, 60, 60 - 0.0625 + 0.01, 0.499},
      {dtTiredness, 0.7L, 60, 60 - 0.0714 + 0.01, 0.692},
      {dtTiredness, 0.5L, 60, 60.01, 0.492},
      {dtMechanical, 0.2L, 60, 60.01, 0.199},  // at its minimum: no drain
      {dtMutation, 0.5L, 60, 60 + 0.003125 + 0.01, 0.499},  // a negative weight gives health
      {dtMechanical, 0.9L, 4, 4.01, 0.899},    // below 5 %: only the regeneration
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << int(c.Type) << " at " << double(c.Level));
    fWorld = std::make_unique<TzWorld>(fScene.get());
    fWalls = new TzWalls(fWorld.get());
    NewHero();
    fHero->SetHealth(c.Health);
    fHero->SetDamage(c.Type, c.Level);
    Run(1);
    EXPECT_NEAR(static_cast<double>(fHero->Health()), c.HealthAfter, 2e-3);
    EXPECT_NEAR(static_cast<double>(fHero->Damage(c.Type)), c.LevelAfter, 1e-4);
  }
}

TEST_F(HeroTest, DamageLevelsStayWithinZeroAndOne) {
  NewHero();
  struct Case {
    long double Set, Add, Expect;
  };
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const long double inf = std::numeric_limits<long double>::infinity();
  const Case cases[] = {{0.5L, 0.7L, 1}, {0.5L, -2, 0}, {0.5L, nan, 0.5L}, {0.5L, inf, 1}, {0.5L, -inf, 0}};
  for (const Case& c : cases) {
    fHero->SetDamage(dtBurns, c.Set);
    fHero->DoDamage(dtBurns, c.Add);
    EXPECT_EQ(fHero->Damage(dtBurns), c.Expect) << double(c.Add);
  }
  fHero->SetDamage(dtBurns, nan);  // keeps the level
  EXPECT_EQ(fHero->Damage(dtBurns), 0);
  fHero->SetDamage(dtBurns, 7);
  EXPECT_EQ(fHero->Damage(dtBurns), 1);
  const long double health = fHero->Health();
  fHero->SetHealth(nan);  // a NaN health is no death
  fHero->HealthDamage(nan);
  EXPECT_EQ(fHero->Health(), health);
  EXPECT_NE(fHero->State(), 0);
}

TEST_F(HeroTest, TirednessBlocksAttackAndJumpAndRests) {
  NewHero();
  fHero->SetDamage(dtTiredness, 0.81L);
  for (auto keys : {std::initializer_list<TzInputCommand>{icAttack}, {icJump}}) {
    AfterDecision();
    Press(keys);
    Run(0.3f);
    EXPECT_EQ(fHero->State(), 110);
    ReleaseAll();
    Run(0.3f);
    EXPECT_EQ(fHero->State(), 110) << "the command was consumed";
  }
  // Standing rests 0.007 a second (and every level heals 0.001).
  long double before = fHero->Damage(dtTiredness);
  Run(1);
  EXPECT_NEAR(static_cast<double>(before - fHero->Damage(dtTiredness)), 0.008, 1e-4);
  // Crouching rests 0.014.
  Press({icDown});
  ASSERT_TRUE(RunUntil(7));
  Run(0.2f);
  before = fHero->Damage(dtTiredness);
  Run(1);
  EXPECT_NEAR(static_cast<double>(before - fHero->Damage(dtTiredness)), 0.015, 1e-4);
}

// A blow of 1 does not interrupt; more plays the hurt animation, but not in a turn or a blow.
// The world's attack damages of the blow add to the levels.
TEST_F(HeroTest, HurtRule) {
  NewHero();
  fHero->HealthDamage(1);
  EXPECT_EQ(fHero->State(), 110);
  EXPECT_EQ(fHero->Health(), 99);
  fWorld->mAttackDamages[dtBleeding] = 0.25L;
  fHero->HealthDamage(1.5L);
  EXPECT_EQ(fHero->State(), 120);
  EXPECT_TRUE(SameText(Sheet(), u"Brann:damage_Color.png"));
  EXPECT_EQ(fHero->Damage(dtBleeding), 0.25L);
  fWorld->ResetAttackDamages();
  ASSERT_TRUE(RunUntil(110));
  AfterDecision();
  Press({icAttack});
  ASSERT_TRUE(RunUntil(101, 0.5f));
  ReleaseAll();
  fHero->HealthDamage(1.5L);
  EXPECT_EQ(fHero->State(), 101);
  ASSERT_TRUE(RunUntil(110));
  Press({icLeft});
  ASSERT_TRUE(RunUntil(2, 0.5f));
  fHero->HealthDamage(1.5L);
  EXPECT_EQ(fHero->State(), 2);
}

TEST_F(HeroTest, DeathIgnoresDamageAndStopsTheTimer) {
  NewHero();
  fHero->HealthDamage(150);
  EXPECT_EQ(fHero->State(), 0);
  EXPECT_EQ(fHero->Health(), 0);
  EXPECT_FALSE(fHero->Destroyed());
  EXPECT_TRUE(SameText(Sheet(), u"Brann:death_Color.png"));
  EXPECT_EQ(fHero->PhysicsGroup(), fgSecondary);
  fHero->SetDamage(dtBurns, 0.5L);
  fHero->HealthDamage(5);
  fHero->SetHealth(50);
  EXPECT_EQ(fHero->Damage(dtBurns), 0);
  EXPECT_EQ(fHero->Health(), 0);
  Press({icRight, icJump});
  Run(3);
  EXPECT_EQ(fHero->State(), 0);
  EXPECT_EQ(fHero->Health(), 0) << "no regeneration when dead";
}

// Action with a usable thing in reach asks it; its answer decides.
TEST_F(HeroTest, UseAsksWhatIsInReach) {
  struct Case {
    TzUsedByResult Answer;
    int32_t State;
  };
  const Case cases[] = {{urPickup, 27}, {urInteract, 110}, {urNone, 110}, {urLayOut, 110}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "answer " << int(c.Answer));
    fWorld = std::make_unique<TzWorld>(fScene.get());
    fWalls = new TzWalls(fWorld.get());
    NewHero();
    auto* thing = fWorld->NewEntity<Target>(0.6f, kFloorTop);
    thing->mSettings = EntitySettingBit(esUsable);
    thing->mAnswer = c.Answer;
    AfterDecision();
    Press({icAction});
    for (int i = 0; i < 10 && thing->mUsed == 0; ++i) Step();
    ASSERT_EQ(thing->mUsed, 1);
    EXPECT_EQ(thing->mUsedBy, fHero);
    EXPECT_EQ(fHero->State(), c.State);
    if (c.Answer == urInteract) {
      EXPECT_NEAR(fHero->StateTimeOut(), 0.5f, 1e-5f);  // a pause
    }
    if (c.Answer == urPickup) {
      EXPECT_TRUE(SameText(Sheet(), u"Brann:pickup_Color.png"));
    }
    ReleaseAll();
  }
}

// Nothing usable in reach: with nothing at the feet the hero just stands; with items there he
// picks them all up at frame 8 of the pick-up. A thing that cannot be used is not asked.
TEST_F(HeroTest, UseWithNothingInReach) {
  NewHero();
  auto seam = std::make_unique<TestSeam>();
  TestSeam* items = seam.get();
  fHero->SetItemSeam(std::move(seam));
  auto* unusable = fWorld->NewEntity<Target>(0.6f, kFloorTop);
  AfterDecision();
  Press({icAction});
  Run(0.2f);
  EXPECT_EQ(unusable->mUsed, 0);
  EXPECT_EQ(fHero->State(), 110);
  items->mAtFeet = 2;
  Run(0.1f);
  ASSERT_EQ(fHero->State(), 27);
  EXPECT_EQ(fHero->LastBackPackCount(), 2);
  ReleaseAll();
  ASSERT_TRUE(RunUntil(110));
  EXPECT_EQ(items->mPicked, 2);
  EXPECT_EQ(fHero->LastBackPackCount(), 0);
}

TEST_F(HeroTest, DefaultSeamKnowsNoItems) {
  NewHero();
  TestItem* gun = new TestItem(fHero->Inventory_Main());
  fHero->PutIntoPockets(gun);
  AfterDecision();
  Press({icSlot1});
  Run(0.2f);
  EXPECT_EQ(fHero->State(), 110) << "the default seam cannot use the item";
  fHero->UpdateBackPack(true);
  EXPECT_EQ(fHero->LastBackPackCount(), 0);
  // Fire clicks: no shot leaves the gun.
  auto* target = fWorld->NewEntity<Target>(3, kFloorTop);
  fHero->Shoot(gun);
  ASSERT_EQ(fHero->State(), 40);
  ASSERT_TRUE(RunUntil(110));
  EXPECT_EQ(target->mHits, 0);
}

TEST_F(HeroTest, PocketsHoldFourAndForgetTheDead) {
  NewHero();
  std::vector<TestItem*> items;
  for (int i = 0; i < 5; ++i) items.push_back(new TestItem(fHero->Inventory_Main()));
  for (TestItem* item : items) fHero->PutIntoPockets(item);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(fHero->Pocket(k), items[k]) << k;  // the fifth is ignored
  items[1]->Destroy();
  EXPECT_EQ(fHero->Pocket(1), nullptr);
  fHero->PutIntoPockets(items[4]);
  EXPECT_EQ(fHero->Pocket(1), items[4]);
  fHero->ForgetPocketItem(items[2]);
  EXPECT_EQ(fHero->Pocket(2), nullptr);
  EXPECT_EQ(fHero->Pocket(3), items[3]);
}

// A pocket use within 200 ms of the last is refused, also across the tick counter's wrap.
TEST_F(HeroTest, PocketUseRefusedWithin200ms) {
  uint32_t now = 0xFFFFFFF0u;
  zpSetTickCountSource([&now] { return now; });
  NewHero();
  auto seam = std::make_unique<TestSeam>();
  fHero->SetItemSeam(std::move(seam));
  auto* medkit = new TestItem(fHero->Inventory_Main());
  auto* other = new TestItem(fHero->Inventory_Main());
  fHero->PutIntoPockets(medkit);
  fHero->PutIntoPockets(other);
  auto use = [&](TzInputCommand aSlot) {
    AfterDecision();
    Press({aSlot});
    Run(0.15f);
    ReleaseAll();
    Run(0.15f);
  };
  use(icSlot1);
  EXPECT_EQ(medkit->mUses, 1);
  now += 0x50;  // wrapped: 80 ms later
  use(icSlot2);
  EXPECT_EQ(other->mUses, 0);
  now += 200;
  use(icSlot2);
  EXPECT_EQ(other->mUses, 1);
  // An item that cannot be used now is refused.
  now += 1000;
  medkit->mUsable = false;
  use(icSlot1);
  EXPECT_EQ(medkit->mUses, 1);
}

// The real items in the hero's pockets, as the yard's save leaves them: the pistol with eight
// shots in pocket 1, the knife in 2, aMagazines magazines in 3. The game's inventories must be
// installed (InstallGameItems) before the hero is made.
struct ArmedHero {
  TzInventoryItem* Pistol = nullptr;
  TzWeakRef<TzInventoryItem> Magazines;

  ArmedHero(TzHero& aHero, float aMagazines) {
    InstallHeroItems(aHero);
    TzInventory* main = MainInventory(&aHero);
    if (!main) {
      ADD_FAILURE() << "the hero has no main inventory";
      return;
    }
    Pistol = main->Insert(InventoryItemClass<TzII_Pistol_01>(), 1, 8);
    Magazines = main->Insert(InventoryItemClass<TzII_Becket_01>(), aMagazines, -1);
    aHero.PutIntoPockets(Pistol);
    aHero.PutIntoPockets(main->Insert(InventoryItemClass<TzII_Knife_01>(), 1, -1));
    aHero.PutIntoPockets(Magazines.Get());
  }
  float MagazinesLeft() const { return Magazines ? Magazines->Count() : 0; }
};

// Pocket keys held until the hero takes them: each shot spends one, the magazine's key reloads
// the pistol in the hand, partly spent or empty.
TEST_F(HeroTest, MagazineKeyReloadsThePistolBetweenShots) {
  uint32_t now = 0;
  zpSetTickCountSource([&now] { return now; });
  InstallGameItems();
  NewHero();
  const ArmedHero armed(*fHero, 2);
  ASSERT_NE(armed.Pistol, nullptr);
  auto press = [&](TzInputCommand aKey) {
    now += 1000;  // past the pocket's refusal
    AfterDecision();
    Press({aKey});
    Run(0.3f);  // longer than the pistol's lowering, the longest wait for a decision here
    ReleaseAll();
    ASSERT_TRUE(RunUntil(110));
    Run(0.3f);
  };
  constexpr TzInputCommand U = icSlot1, O = icSlot3;
  struct Step {
    TzInputCommand Key;
    float Shots, Magazines;
  };
  const Step steps[] = {
      {U, 7, 2}, {U, 6, 2}, {U, 5, 2},
      {O, 8, 1},  // reloaded between shots
      {U, 7, 1}, {U, 6, 1}, {U, 5, 1}, {U, 4, 1}, {U, 3, 1}, {U, 2, 1}, {U, 1, 1}, {U, 0, 1},
      {U, 0, 1},  // a click
      {O, 8, 0},  // the last magazine, into the empty pistol
      {O, 8, 0},  // an empty pocket does nothing
  };
  int n = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(::testing::Message() << "step " << n++ << (step.Key == U ? " U" : " O"));
    press(step.Key);
    EXPECT_FLOAT_EQ(armed.Pistol->Status(), step.Shots);
    EXPECT_FLOAT_EQ(armed.MagazinesLeft(), step.Magazines);
  }
  EXPECT_EQ(fHero->Pocket(2), nullptr);
  EXPECT_EQ(fHero->Pocket(0), armed.Pistol);
}

// A pocket key counts only when held at the hero's next decision or released less than 0.1 s
// before it: a tap during the shot, released long before the pistol is lowered, is not a
// reload, and the pistol keeps what the shot left it. Held to the end, it reloads.
TEST_F(HeroTest, MagazineKeyTappedDuringAShotIsNotAReload) {
  struct Case {
    const char* Name;
    float Hold;  // seconds the magazine's key is held from the shot's start
    float Shots, Magazines;
  };
  const Case cases[] = {
      {"tapped", 0.04f, 7, 1},
      {"held through the shot", 1.2f, 8, 0},
  };
  uint32_t now = 0;
  zpSetTickCountSource([&now] { return now; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    fWorld = std::make_unique<TzWorld>(fScene.get());
    fWalls = new TzWalls(fWorld.get());
    InstallGameItems();
    NewHero();
    const ArmedHero armed(*fHero, 1);
    ASSERT_NE(armed.Pistol, nullptr);
    now += 1000;
    AfterDecision();
    Press({icSlot1});
    ASSERT_TRUE(RunUntil(40));
    ReleaseAll();
    now += 1000;
    Press({icSlot3});
    Run(c.Hold);
    ReleaseAll();
    ASSERT_TRUE(RunUntil(110));
    Run(0.5f);
    EXPECT_FLOAT_EQ(armed.Pistol->Status(), c.Shots);
    EXPECT_FLOAT_EQ(armed.MagazinesLeft(), c.Magazines);
  }
}

TEST_F(HeroTest, LastShotThenClick) {
  NewHero();
  fHero->SetItemSeam(std::make_unique<TestSeam>());
  auto* target = fWorld->NewEntity<Target>(4, kFloorTop);
  auto* gun = new TestItem(fHero->Inventory_Main());
  gun->mShots = 1;
  fHero->Shoot(gun);
  EXPECT_EQ(fHero->State(), 40);
  EXPECT_EQ(fHero->UsedInventoryItem(), gun);
  EXPECT_TRUE(SameText(Sheet(), u"Brann:shoot_Color.png"));
  for (int i = 0; i < 40 && gun->mShots == 1; ++i) Step();
  EXPECT_EQ(gun->mShots, 0);
  EXPECT_EQ(target->mHits, 1);
  EXPECT_EQ(target->mDamage, 30);
  // The muzzle flash: a warm light of the main layer ahead of the hero at standing height.
  ASSERT_EQ(fLayer->LightSources().size(), 1u);
  const TzLightSource& flash = *fLayer->LightSources()[0];
  EXPECT_NEAR(flash.LightPosition.X, fHero->Position().X + 1, 0.05f);
  EXPECT_NEAR(flash.LightPosition.Y, fHero->Position().Y - 1.9f, 0.05f);
  EXPECT_EQ(flash.LightColor.G, 0.8f);
  EXPECT_EQ(flash.Highlight, 10);
  EXPECT_EQ(flash.FalloffDistance, 2);
  ASSERT_TRUE(RunUntil(110));
  EXPECT_TRUE(fLayer->LightSources().empty()) << "the flash lives 0.1 s";
  fHero->Shoot(gun);
  ASSERT_TRUE(RunUntil(110));
  EXPECT_EQ(gun->mShots, 0);
  EXPECT_EQ(target->mHits, 1) << "an empty gun clicks";
  // Crouched: shoots from the crouch at 1.0; a target lower than the standing line is hit.
  gun->mShots = 3;
  auto* low = new Target(fWorld.get(), 1.5f);  // below the standing line, on the crouched one
  low->SetPosition({2, kFloorTop});
  Press({icDown});
  ASSERT_TRUE(RunUntil(7));
  Run(0.5f);
  fHero->Shoot(gun);
  EXPECT_EQ(fHero->State(), 41);
  for (int i = 0; i < 30 && gun->mShots == 3; ++i) Step();
  EXPECT_EQ(gun->mShots, 2);
  EXPECT_EQ(low->mHits, 1);
  EXPECT_EQ(target->mHits, 1);
}

// Only standing or ducking shoots; nothing else starts a shot.
TEST_F(HeroTest, ShootAndThrowOnlyFromTheirStates) {
  NewHero();
  auto* gun = new TestItem(fHero->Inventory_Main());
  Press({icRight});
  ASSERT_TRUE(RunUntil(10));
  fHero->Shoot(gun);
  fHero->Throw(gun);
  EXPECT_EQ(fHero->State(), 10);
  EXPECT_EQ(fHero->UsedInventoryItem(), nullptr);
}

TEST_F(HeroTest, ShotIntoEmptinessHitsNothing) {
  NewHero(false);
  fHero->SetItemSeam(std::make_unique<TestSeam>());
  auto* gun = new TestItem(fHero->Inventory_Main());
  gun->mShots = 2;
  auto* behind = fWorld->NewEntity<Target>(-3, kFloorTop);
  fHero->Shoot(gun);
  ASSERT_TRUE(RunUntil(110));
  EXPECT_EQ(gun->mShots, 1);
  EXPECT_EQ(behind->mHits, 0);
}

TEST_F(HeroTest, ThrowPlacesAndLaunchesTheThrownEntity) {
  NewHero();
  auto seam = std::make_unique<TestSeam>();
  TestSeam* items = seam.get();
  items->mThrowClass = EntityClass<Stone>();
  fHero->SetItemSeam(std::move(seam));
  auto* stones = new TestItem(fHero->Inventory_Main());
  fHero->PutIntoPockets(stones);
  fHero->PutIntoPockets(stones);
  stones->mCount = 2;
  Press({icLeft});
  ASSERT_TRUE(RunUntil(10));
  ReleaseAll();
  ASSERT_TRUE(RunUntil(110));
  std::set<TzObject*> seen;
  for (int pieces : {2, 1}) {
    stones->mCount = static_cast<float>(pieces);
    fHero->Throw(stones);
    ASSERT_EQ(fHero->State(), 29);
    EXPECT_TRUE(SameText(Sheet(), u"Brann:throw_Color.png"));
    const int thrown = items->mThrown;
    for (int i = 0; i < 40 && items->mThrown == thrown; ++i) Step();
    ASSERT_EQ(items->mThrown, thrown + 1);
    std::vector<TzObject*> found;
    fWorld->EnumObjects(&IsInstanceOf<Stone>, found);
    Stone* stone = nullptr;
    for (TzObject* o : found)
      if (seen.insert(o).second) stone = static_cast<Stone*>(o);
    ASSERT_NE(stone, nullptr);
    EXPECT_NEAR(stone->Position().X, fHero->Position().X - 1, 1e-4f);  // facing left
    EXPECT_NEAR(stone->Position().Y, fHero->Position().Y - 1.8f, 1e-4f);
    EXPECT_NEAR(stone->MainBody()->GetLinearVelocity().x, -16, 0.01f);
    EXPECT_NEAR(stone->MainBody()->GetLinearVelocity().y, -3, 0.01f);
    // The last piece leaves both pockets that held it.
    EXPECT_EQ(fHero->Pocket(0) == stones, pieces == 2);
    EXPECT_EQ(fHero->Pocket(1) == stones, pieces == 2);
    ASSERT_TRUE(RunUntil(110));
  }
}

// Down with Jump drops through the one-way platform stood on instead of jumping.
TEST_F(HeroTest, DropThroughAPlatform) {
  fWalls->AddWall(fmWood, true, 0, 2, 6, 0.2f, 0, fmmTop);  // top at 1.9
  NewHero();
  fHero->SetPosition({0, 1.6f});
  Run(0.5f);
  ASSERT_NEAR(fHero->Position().Y, 1.9f - 0.25f, 0.03f) << "standing on the platform";
  Press({icDown});
  ASSERT_TRUE(RunUntil(7));
  Run(0.3f);
  AfterDecision();
  Press({icJump});
  Run(1);
  EXPECT_NEAR(fHero->Position().Y, kFloorTop - 0.25f, 0.05f) << "dropped to the floor";
  ReleaseAll();
}

// Jump pressed during a long animation: released more than 0.1 s before its end it is
// forgotten; released within 0.1 s it is carried out.
TEST_F(HeroTest, JumpWindowAtTheEndOfAnAnimation) {
  for (float releasedBefore : {0.2f, 0.06f}) {
    SCOPED_TRACE(testing::Message() << "released " << releasedBefore << " s before the end");
    fWorld = std::make_unique<TzWorld>(fScene.get());
    fWalls = new TzWalls(fWorld.get());
    NewHero();
    fHero->HealthDamage(1.5L);  // the hurt animation
    ASSERT_EQ(fHero->State(), 120);
    ASSERT_GT(fHero->StateTimeOut(), 0.3f);
    Press({icJump});
    Step();
    while (fHero->StateTimeOut() > releasedBefore) Step();
    ReleaseAll();
    for (int i = 0; i < 25 && fHero->State() == 120; ++i) Step();
    EXPECT_EQ(fHero->State(), releasedBefore < 0.1f ? 11 : 110);
  }
}

TEST_F(HeroTest, JumpsLeaveTheFloorAndLand) {
  NewHero();
  const float floorY = fHero->Position().Y;
  AfterDecision();
  Press({icJump});
  ASSERT_TRUE(RunUntil(11, 0.3f));
  ReleaseAll();
  EXPECT_NEAR(static_cast<double>(fHero->Damage(dtTiredness)), 0.005, 1e-4);
  float highest = floorY;
  for (int i = 0; i < 150 && fHero->State() != 110; ++i) {
    Step();
    highest = std::min(highest, fHero->Position().Y);
  }
  EXPECT_LT(highest, floorY - 1) << "jumped";
  EXPECT_EQ(fHero->State(), 110);
  EXPECT_NEAR(fHero->Position().Y, floorY, 0.03f);
  // A long jump goes forward.
  AfterDecision();
  Press({icRight, icJump});
  ASSERT_TRUE(RunUntil(12, 0.3f));
  ReleaseAll();
  ASSERT_TRUE(RunUntil(110));
  EXPECT_GT(fHero->Position().X, 2);
}

TEST_F(HeroTest, WaterRaisesRadiation) {
  fWalls->AddWall(fmWater, true, 0, 4.7f, 40, 1, 0, fmmNone);
  fHero = fWorld->NewEntity<TzHero>(0, kFloorTop - 0.3f);
  fHero->SetCommandsInfo(&fKeys.Info);
  Run(0.5f);
  ASSERT_EQ(fHero->StandingOnMaterial(), fmWater);
  const long double before = fHero->Damage(dtRadiactivity);
  Run(1);
  EXPECT_NEAR(static_cast<double>(fHero->Damage(dtRadiactivity) - before), 0.006, 1e-4);  // 0.007 less the healing
}

// A sheet missing from the archive: one message; the hero still runs on.
TEST_F(HeroTest, MissingSheetReportedOnceHeroStillMoves) {
  fMedia->Hidden = {u"Brann:run_Color.png"};
  NewHero();
  Press({icRight});
  Run(1);
  EXPECT_EQ(fHero->State(), 10);
  EXPECT_GT(fHero->Position().X, 2.5f);
  EXPECT_EQ(Boxes(u"File not found"), 1);
  EXPECT_EQ(Boxes(u"Brann:run_Color.png"), 1);
}

// The deferred action of an animation runs once, and not at all when its owner died.
TEST_F(HeroTest, DeferredActionNeedsItsOwner) {
  NewHero();
  for (bool ownerDies : {false, true}) {
    auto* owner = new TestItem(fHero->Inventory_Main());
    int runs = 0;
    fHero->SetDoInAnimation(owner, [&runs] { ++runs; });
    fHero->LayOutItem();
    EXPECT_EQ(fHero->State(), 28);
    EXPECT_TRUE(SameText(Sheet(), u"Brann:layout_Color.png"));
    if (ownerDies) owner->Destroy();
    ASSERT_TRUE(RunUntil(110));
    EXPECT_EQ(runs, ownerDies ? 0 : 1);
  }
}

// The world ends in the middle of a throw: the sprite left in the layer calls nobody.
TEST_F(HeroTest, WorldEndsMidThrow) {
  NewHero();
  fHero->SetItemSeam(std::make_unique<TestSeam>());
  auto* stone = new TestItem(fHero->Inventory_Main());
  fHero->Throw(stone);
  Run(0.2f);
  ASSERT_EQ(fHero->State(), 29);
  TzAnimTextureSprite* sprite = fHero->MainAnimSprite();
  fWorld.reset();
  EXPECT_FALSE(sprite->mOnFrame);
  for (int i = 0; i < 30; ++i) fLayer->Draw(kDt);
}
