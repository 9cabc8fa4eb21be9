// The dog (sleep, wake, bites, bone sniffing, idles) and the robot (flips, search over a hidden
// item, the found-item line, being collected with its finds).
#include <algorithm>
#include <fstream>
#include <set>
#include <vector>

#include "Actors/zgDoggy.h"
#include "Actors/zgHero.h"
#include "Actors/zgRobot.h"
#include "Core/zLangUtils.h"
#include "Items/zgHeroItems.h"
#include "Items/zgItems_Equipment.h"
#include "Items/zgItems_Misc.h"
#include "NPCFixtures.h"
#include "Objects/zgWorldObjects.h"

using DoggyTest = NPCTest;
using RobotTest = NPCTest;

namespace {

// Shorthand for the main inventory of a dog, robot or hero.
TzInventory* Main(const TzShadowEntity* aEntity) { return MainInventory(aEntity); }

// A dog whose look-ahead results are set by hand: which rays meet the target is what its bite
// depends on, and real bodies hit several rays at once.
class RayDog : public TzDoggy {
 public:
  using TzDoggy::TzDoggy;
  void SetRays(TzEntity* aTarget, const std::vector<int>& aRays) {
    // Clears the earlier results, then marks each listed ray as meeting aTarget.
    fObjectAheadResults = {};
    for (int ray : aRays) fObjectAheadResults[ray] = {aTarget, 1};
  }
};

}  // namespace

TEST_F(DoggyTest, Bites) {
  const BlowRow rows[] = {
      {100, {8, 11, 13, 15}, 0.02f, 0.04f, 1, 1},
      {101, {7, 8, 9}, 0.02f, 0.04f, 1, 1.1f},
      {102, {7, 8, 9}, 0.02f, 0.04f, 1, 1.1f},
      {103, {8, 13}, 0.02f, 0.04f, 1, 1.1f},
  };
  // Each row is checked by the fixture's CheckBlow for one of the bite states 100 to 103.
  for (const BlowRow& r : rows) CheckBlow<TzDoggy>(r);
}

TEST_F(DoggyTest, SleepsWakesFirstWhenHurt) {
  auto* d = Make<TzDoggy>(0);
  Run(0.2f);
  d->Sleep();
  // Sleep lies the dog down in state 24 under the passive AI state, and within 200 steps it
  // reaches 25, the sleeping sheet.
  EXPECT_EQ(d->State(), 24);  // lies down first
  EXPECT_NE(dynamic_cast<TzAI_State_Passive*>(d->AIUnit().CurrentState()), nullptr);
  for (int i = 0; i < 200 && d->State() != 25; ++i) Step();
  ASSERT_EQ(d->State(), 25);
  EXPECT_NE(Sheet(d).find(u"sleeping"), TzString::npos);
  // Damage switches the AI to its aggressive state and plays the wake-up in state 23 first.
  d->HealthDamage(2);
  EXPECT_NE(dynamic_cast<TzAI_State_Agressive*>(d->AIUnit().CurrentState()), nullptr);
  EXPECT_EQ(d->State(), 23);  // the flinch waits for the wake-up
  EXPECT_NE(Sheet(d).find(u"wakeup"), TzString::npos);
}

TEST_F(DoggyTest, SleeperDiesOrFallsWithoutWaking) {
  for (int32_t request : {0, 6}) {
    auto* d = Make<TzDoggy>(0);
    Run(0.2f);
    d->ChangeState(24, edRight);
    d->ChangeState(25, edRight);
    ASSERT_EQ(d->State(), 25);
    // From state 25 the requests for 0 and 6 are taken directly, with no wake-up state in between.
    d->ChangeState(request, edRight);
    EXPECT_EQ(d->State(), request);
    d->Destroy();
  }
}

TEST_F(DoggyTest, InstructionToState) {
  struct Case {
    const char* What;
    std::function<void(TzAICharacterEntity*)> Order;
    int32_t State;
  };
  const Case cases[] = {
      {"look around", [](TzAICharacterEntity* c) { Order<TzAI_Instruct_LookAround>(c); }, 26},
      {"sleep from idle", [](TzAICharacterEntity* c) { Order<TzAI_Instruct_Sleep>(c); }, 24},
      {"wait 0", [](TzAICharacterEntity* c) { Order<TzAI_Instruct_Wait>(c)->mIDLEType = 4; }, 110},
      {"wait 1", [](TzAICharacterEntity* c) { Order<TzAI_Instruct_Wait>(c)->mIDLEType = 5; }, 111},
      {"wait 2", [](TzAICharacterEntity* c) { Order<TzAI_Instruct_Wait>(c)->mIDLEType = 254; }, 112},
      {"wait 3", [](TzAICharacterEntity* c) { Order<TzAI_Instruct_Wait>(c)->mIDLEType = 255; }, 113},
      {"run", [](TzAICharacterEntity* c) { Order<TzAI_Instruct_Move>(c)->mMoveType = mtFastMoveAhead; }, 10},
      {"walk starts", [](TzAICharacterEntity* c) { Order<TzAI_Instruct_Move>(c)->mMoveType = mtMoveAhead; }, 4},
  };
  for (const Case& c : cases) {
    auto* d = Make<TzDoggy>(0);
    Run(0.2f);
    // Each order starts from idle state 110; the four wait kinds map idle types 4, 5, 254 and 255
    // to states 110 to 113.
    d->ChangeState(110, edRight);
    c.Order(d);
    d->StateEnded();
    EXPECT_EQ(d->State(), c.State) << c.What;
    d->Destroy();
  }
}

TEST_F(DoggyTest, StandingBiteIsDrawnAmongThoseWhoseRayMeetsTheTarget) {
  // Bite 0 (state 100) needs the target on the highest ray, 1 (101) on the three-quarter one, 2
  // (102) on the second; four draws, the first that fits wins, else bite 1.
  struct Case {
    std::vector<int> Rays;
    std::set<int> Kinds;  // all of them drawn over the seeds, no other
  };
  // For example with rays {4}, a first draw of 0 fits and is kept; a draw of 1 or 2 finds no ray 3
  // or ray 1, and later draws either reach 0 or fall back to bite 1, so only {0, 1} occur.
  const Case cases[] = {{{}, {1}}, {{4}, {0, 1}}, {{3}, {1}}, {{1}, {1, 2}}, {{3, 1}, {1, 2}}, {{4, 3, 1}, {0, 1, 2}}};
  auto* d = Make<RayDog>(0);
  Run(0.2f);
  Post* target = MakePost(1.5f, nullptr);
  for (const Case& c : cases) {
    std::set<int> kinds;
    for (uint32_t seed = 0; seed < 40; ++seed) {
      d->ChangeState(110, edRight);
      d->SetRays(target, c.Rays);
      Order<TzAI_Instruct_Attack>(d)->mTarget = target;
      // The seed is set twice so that the first Random(3) drawn by the dog equals first.
      RandSeed(seed);
      const int first = static_cast<int>(Random(3));
      RandSeed(seed);
      d->StateEnded();
      const int kind = d->State() - 100;
      kinds.insert(kind);
      // With every ray on the target the first draw always fits.
      if (c.Rays.size() == 3) {
        EXPECT_EQ(kind, first) << "seed " << seed;
      }
    }
    EXPECT_EQ(kinds, c.Kinds) << "rays " << testing::PrintToString(c.Rays);
  }
}

TEST_F(DoggyTest, RunningBitesWithTheJumpAttackAndWalksFromItsStart) {
  auto* d = Make<TzDoggy>(0);
  Run(0.2f);
  d->ChangeState(10, edRight);
  Order<TzAI_Instruct_Attack>(d);
  d->StateEnded();
  // From running state 10 an attack gives the jump attack, state 103.
  EXPECT_EQ(d->State(), 103);
  d->ChangeState(3, edRight);  // from another state: the start of the walk
  EXPECT_EQ(d->State(), 4);
  d->ChangeState(3, edRight);  // from the start: the walk itself
  EXPECT_EQ(d->State(), 3);
  EXPECT_NE(Sheet(d).find(u"Doggy:walk_"), TzString::npos);
  const TzAnimTextureSprite* sprite = d->MainAnimSprite();
  // Asking for the present state returns true and keeps the same sprite.
  EXPECT_TRUE(d->ChangeState(3, edRight));  // the present state: nothing restarts
  EXPECT_EQ(d->MainAnimSprite(), sprite);
  d->ChangeState(110, edRight);  // stopping from a walk
  EXPECT_EQ(d->State(), 5);
}

TEST_F(DoggyTest, SniffsBonesTenSecondsApartAndNotBadlyHurt) {
  auto* d = Make<TzDoggy>(0);
  Run(0.3f);
  TzInventoryItem* bone = Main(d)->Insert(InventoryItemClass<TzII_Bone_01>(), 1, -1);
  ASSERT_NE(bone->CreateEntity(false), nullptr);
  // The bone entity lies beside the dog, and within 50 steps the dog starts sniffing, state 111.
  for (int i = 0; i < 50 && d->State() != 111; ++i) Step();  // sniffs once the bone lies by it
  ASSERT_EQ(d->State(), 111);
  const int64_t first = d->BoneSniffing();
  fNowMs = first;
  d->ChangeState(26, edRight);
  // 9999 ms after the last sniff is too soon; 1 ms more reaches the 10 s gap and it sniffs again.
  fNowMs += 9999;
  d->Update(kNpcDt);
  EXPECT_NE(d->State(), 111);
  fNowMs += 1;
  d->ChangeState(26, edRight);
  d->Update(kNpcDt);
  EXPECT_EQ(d->State(), 111);
  // Below a third of its health it sniffs no more.
  d->ChangeState(26, edRight);
  // A third of maximum health less 0.01 is just below the limit, so even 20 s later it does not
  // sniff.
  d->SetHealth(d->MaxHealth() / 3 - 0.01L);
  fNowMs += 20000;
  d->Update(kNpcDt);
  EXPECT_NE(d->State(), 111);
}

TEST_F(DoggyTest, NoBoneNoSniff) {
  auto* d = Make<TzDoggy>(0);
  Run(0.3f);
  // Only a bone draws the sniff; a brick on the floor for a second does not.
  Main(d)->Insert(InventoryItemClass<TzII_Brick_01>(), 1, -1)->CreateEntity(false);
  Run(1);
  EXPECT_NE(d->State(), 111);
}

// ---- Robot ----

TEST_F(RobotTest, CreationValuesAndFlips) {
  auto* r = Make<TzRobot>(0);
  Run(0.2f);
  EXPECT_EQ(r->MaxHealth(), 60);
  EXPECT_TRUE(r->Has(esUsable));
  EXPECT_EQ(r->PhysicsGroup(), fgSecondary);
  EXPECT_EQ(r->mName, ResStr(u"Р.А.Ш."));
  EXPECT_EQ(r->AIUnit().mPassiveSleepTimeOut, 3);
  EXPECT_EQ(r->AIUnit().EnemyCount(), 0u);
  EXPECT_EQ(r->AIUnit().States().size(), 2u);
  // Walking left from a right-facing start flips the robot at once, with no turning state.
  EXPECT_TRUE(r->ChangeState(3, edLeft));  // no turn: it flips and walks
  EXPECT_EQ(r->State(), 3);
  EXPECT_EQ(r->Direction(), edLeft);
  const TzAnimTextureSprite* sprite = r->MainAnimSprite();
  EXPECT_TRUE(r->ChangeState(3, edLeft));
  EXPECT_EQ(r->MainAnimSprite(), sprite);
  // Zero health gives state 0 while its physics group stays fgSecondary.
  r->SetHealth(0);
  EXPECT_EQ(r->State(), 0);
  EXPECT_EQ(r->PhysicsGroup(), fgSecondary);  // the plain death request keeps its group
}

TEST_F(RobotTest, HiddenItemGivesTheItemAndASearch) {
  auto* r = Make<TzRobot>(0);
  Run(0.2f);
  TzRobotHiddenItem* t =
      TzRobotHiddenItem::Build(fWorld.get(), r->Position().X, r->Position().Y, InventoryItemClass<TzII_Gasoline_01>());
  TzWeakRef<TzRobotHiddenItem> ref(t);
  Step();
  ASSERT_EQ(Main(r)->ItemCount(), 1u);
  EXPECT_TRUE(InventoryItemClass<TzII_Gasoline_01>().IsExactly(Main(r)->Item(0)));
  EXPECT_EQ(Main(r)->Item(0)->Count(), 1);
  // Within 20 steps the robot plays the search, state 30, and a step later the hidden item is
  // gone.
  for (int i = 0; i < 20 && r->State() != 30; ++i) Step();
  EXPECT_EQ(r->State(), 30);
  EXPECT_NE(Sheet(r).find(u"search"), TzString::npos);
  Step();
  EXPECT_FALSE(ref);  // works once
}

TEST_F(RobotTest, FoundItemLineReplacesTheFirstPlaceholderOnly) {
  EXPECT_EQ(FoundItemLine(u"Бензин"), u"Найден предмет \"Бензин\"!");
  // Format signs inside the item name are copied as they are.
  EXPECT_EQ(FoundItemLine(u"50%s %d"), u"Найден предмет \"50%s %d\"!");
  namespace fs = std::filesystem;
  const fs::path file = fs::temp_directory_path() / "robot_line_test.lng";
  {
    std::ofstream out(file, std::ios::binary);
    // The file starts with a UTF-8 byte order mark and maps the line's key to a translation with
    // three placeholders; only the first %s is replaced, as in "Found %d: fuel, %s!".
    out << "\xEF\xBB\xBF" << ToUtf8(TzLanguage::KeyOf(u"Найден предмет \"%s\"!")) << "=Found %d: %s, %s!\n";
  }
  gLanguage->LoadFromFile(FromUtf8(file.string()));
  EXPECT_EQ(FoundItemLine(u"fuel"), u"Found %d: fuel, %s!");
  gLanguage->Clear();
  fs::remove(file);
}

TEST_F(RobotTest, CollectedWithItsFinds) {
  auto* hero = fWorld->NewEntity<TzHero>(-3, kNpcFloor - 0.1f);
  InstallHeroItems(*hero);
  auto* r = Make<TzRobot>(0);
  Main(r)->Insert(InventoryItemClass<TzII_Gasoline_01>(), 1, -1);
  Main(r)->Insert(InventoryItemClass<TzII_Wrench_01>(), 1, 0.5f);
  Run(0.2f);
  // The robot using itself gets urNone; the hero gets urPickup, and the pickup happens only when
  // mDoInAnimation runs.
  EXPECT_EQ(r->DoUsedBy(r), urNone);
  ASSERT_EQ(r->DoUsedBy(hero), urPickup);
  ASSERT_TRUE(static_cast<bool>(hero->mDoInAnimation));
  hero->mDoInAnimation();
  TzInventory* main = Main(hero);
  // The robot item comes first with status 0, then its finds in order, with the wrench keeping
  // status 0.5, and the three fill the first three pockets.
  ASSERT_EQ(main->ItemCount(), 3u);
  EXPECT_TRUE(InventoryItemClass<TzII_Robot_01>().IsExactly(main->Item(0)));
  EXPECT_EQ(main->Item(0)->Status(), 0);
  EXPECT_TRUE(InventoryItemClass<TzII_Gasoline_01>().IsExactly(main->Item(1)));
  EXPECT_TRUE(InventoryItemClass<TzII_Wrench_01>().IsExactly(main->Item(2)));
  EXPECT_EQ(main->Item(2)->Status(), 0.5f);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(hero->Pocket(k), main->Item(k)) << k;
  EXPECT_TRUE(r->Dead());
}

TEST_F(RobotTest, GoneBeforeThePickUpFrameGivesNothing) {
  auto* hero = fWorld->NewEntity<TzHero>(-3, kNpcFloor - 0.1f);
  InstallHeroItems(*hero);
  auto* r = Make<TzRobot>(0);
  Run(0.2f);
  ASSERT_EQ(r->DoUsedBy(hero), urPickup);
  // The robot is destroyed before the pickup callback runs, so the callback gives the hero
  // nothing.
  r->Destroy();
  hero->mDoInAnimation();
  EXPECT_EQ(Main(hero)->ItemCount(), 0u);
}

TEST_F(RobotTest, PatrolsABoxUntilThreeBumpsThenIdlesDozesThreeSecondsAndPatrolsAgain) {
  auto* r = Make<TzRobot>(0);
  MakePost(-1.5f, nullptr);
  MakePost(1.5f, nullptr);
  TzAI_Unit& u = r->AIUnit();
  const auto current = [&u] { return u.CurrentState(); };
  const auto* normal = u.GetState<TzAI_State_Normal>();
  const auto* passive = u.GetState<TzAI_State_Passive>();
  // Patrolling the box, it turns at the posts; the third bump leaves it idle, awake.
  int maxBumps = 0;
  float t = 0, thirdBump = -1;
  for (; t < 30 && current() != passive; t += kNpcDt) {
    // mCounter counts the bumps at the posts; the time of the third is kept to measure the idle
    // time that follows.
    maxBumps = std::max(maxBumps, static_cast<int>(u.mCounter));
    if (maxBumps == 3 && thirdBump < 0) thirdBump = t;
    Step();
    // Posts at -1.5 and 1.5 bound the patrol, so the robot never passes either.
    EXPECT_GT(r->Position().X, -1.5f);
    EXPECT_LT(r->Position().X, 1.5f);
  }
  ASSERT_EQ(current(), passive) << "never dozed off";
  EXPECT_EQ(maxBumps, 3);
  EXPECT_GT(t - thirdBump, 3) << "idles awake more than three seconds first";
  EXPECT_FLOAT_EQ(u.GetState<TzAI_State_Passive>()->mSleepTimeOut, 3);
  // Asleep for three seconds, not less, then patrolling again.
  const float dozed = t;
  for (; t < dozed + 10 && current() == passive; t += kNpcDt) Step();
  EXPECT_EQ(current(), normal);
  // The robot sleeps for its three-second timeout, within 0.25 s, then returns to its normal state
  // and moves again.
  EXPECT_NEAR(t - dozed, 3, 0.25f);
  const float x = r->Position().X;
  Run(1.5f);
  EXPECT_NE(r->Position().X, x) << "patrols again";
}
