// The AI unit: states and their changes on the AI clock, actions, instructions, enemies.
#include "AIFixtures.h"

namespace {

struct AIWorld : WorldFixture, AIClockFixture {
  // A hostile standing on the floor facing right; prey is made first, so it becomes an enemy.
  Hostile* Make(float aX = 0) {
    Hostile* h = static_cast<Hostile*>(World->NewEntity(EntityClass<Hostile>(), aX, 3.5f));
    Run(30);
    return h;
  }
  Prey* MakePrey(float aX) { return Add<Prey>(aX, 3.5f); }
};

TzAI_State* Current(Hostile* aHostile) { return aHostile->AIUnit().CurrentState(); }

template <class T>
bool Is(TzAI_State* aState) {
  return dynamic_cast<T*>(aState) != nullptr;
}

template <class T>
T* Head(Hostile* aHostile) {
  return dynamic_cast<T*>(aHostile->AIUnit().CurrenInstruction());
}

}  // namespace

TEST(AI, NewEntityRunsInitAIOnceWithTheSubclassTable) {
  AIWorld w;
  w.MakePrey(-5);
  Hostile* h = w.Make();
  EXPECT_EQ(h->mInitAICalls, 1);
  EXPECT_EQ(h->AIUnit().States().size(), 4u);
  EXPECT_EQ(h->AIUnit().Actions().size(), 5u);
  EXPECT_EQ(h->AIUnit().EnemyCount(), 1u);
  EXPECT_EQ(Current(h), nullptr);  // the first decision takes the default
  h->Decide();
  EXPECT_TRUE(Is<TzAI_State_Normal>(Current(h)));
  EXPECT_TRUE(Is<TzAI_State_Afraid>(h->AIUnit().GetState<TzAI_State_Afraid>()));
  EXPECT_EQ(h->AIUnit().GetState<TzAI_State_Afraid>()->FindAction(), nullptr);
}

TEST(AI, EnemyFeltBehindAWallSeenFurther) {
  struct Case {
    float PreyX;
    bool Wall;
    bool Aggressive;
  };
  const Case cases[] = {
      {2.5f, true, true},     // felt through the wall
      {3.5f, true, false},    // too far to feel, the wall hides it
      {3.5f, false, true},    // seen
      {-3.5f, false, false},  // behind, too far to feel
      {-2.5f, false, true},   // behind but felt
  };
  for (const Case& c : cases) {
    AIWorld w;
    w.MakePrey(c.PreyX);
    if (c.Wall) w.Add<Crate>(c.PreyX / 2, 3, 0.2f, 3.f, b2_staticBody);
    Hostile* h = w.Make();
    h->Decide();
    EXPECT_EQ(Is<TzAI_State_Agressive>(Current(h)), c.Aggressive) << c.PreyX << " wall " << c.Wall;
  }
}

TEST(AI, BumpsIdleDozeAndPatrolAgain) {
  AIWorld w;
  Hostile* h = w.Make();
  TzAI_Unit& u = h->AIUnit();
  u.mPassiveSleepTimeOut = 3;
  h->mObstacle = true;
  for (int bump = 1; bump <= 3; ++bump) {
    h->Decide();
    ASSERT_NE(Head<TzAI_Instruct_Move>(h), nullptr);
    EXPECT_EQ(Head<TzAI_Instruct_Move>(h)->mMoveType, mtTurnBack);
    EXPECT_EQ(u.mCounter, bump);
    w.Advance(11);
  }
  h->Decide();  // three hits: idle, awake
  ASSERT_NE(Head<TzAI_Instruct_Wait>(h), nullptr);
  EXPECT_TRUE(Is<TzAI_State_Normal>(Current(h)));
  w.Advance(2900);
  h->Decide();  // the wait ended; 2.9 s since the last patrol step: idle again
  EXPECT_NE(Head<TzAI_Instruct_Wait>(h), nullptr);
  w.Advance(301);
  h->Decide();  // more than 3 s: passive, nothing queued yet
  EXPECT_TRUE(Is<TzAI_State_Passive>(Current(h)));
  EXPECT_EQ(u.CurrenInstruction(), nullptr);
  EXPECT_EQ(u.GetState<TzAI_State_Passive>()->mSleepTimeOut, 3);
  h->Decide();
  ASSERT_NE(Head<TzAI_Instruct_Sleep>(h), nullptr);
  for (int64_t step : {2989, 11}) {  // the last at exactly the sleep time: still asleep
    w.Advance(step);
    h->Decide();
    EXPECT_TRUE(Is<TzAI_State_Passive>(Current(h))) << step;
    EXPECT_NE(Head<TzAI_Instruct_Sleep>(h), nullptr) << step;
  }
  w.Advance(11);
  h->Decide();
  EXPECT_TRUE(Is<TzAI_State_Normal>(Current(h)));
  EXPECT_EQ(u.mCounter, 0);
  h->mObstacle = false;
  h->Decide();
  ASSERT_NE(Head<TzAI_Instruct_Move>(h), nullptr);
  EXPECT_EQ(Head<TzAI_Instruct_Move>(h)->mMoveType, mtMoveAhead);
}

TEST(AI, PassiveWakesWhenAnEnemyIsFeltNotSeen) {
  AIWorld w;
  Prey* prey = w.MakePrey(5);
  Hostile* h = w.Make();
  TzAI_Unit& u = h->AIUnit();
  u.SetCurrentState(u.GetState<TzAI_State_Passive>());
  h->Decide();  // seen at 5 but not felt: sleeps on
  EXPECT_TRUE(Is<TzAI_State_Passive>(Current(h)));
  EXPECT_NE(Head<TzAI_Instruct_Sleep>(h), nullptr);
  prey->SetPosition({2, 3.5f});
  w.Advance(11);
  h->Decide();
  EXPECT_TRUE(Is<TzAI_State_Normal>(Current(h)));
}

TEST(AI, DamageMakesASleeperAggressiveAtOnce) {
  AIWorld w;
  Hostile* h = w.Make();
  TzAI_Unit& u = h->AIUnit();
  u.SetCurrentState(u.GetState<TzAI_State_Passive>());
  h->HealthDamage(0.5L);
  EXPECT_TRUE(Is<TzAI_State_Agressive>(Current(h)));
  EXPECT_NEAR(static_cast<double>(h->Health()), 39.5, 1e-9);
}

TEST(AI, TargetLostAfterFiveSeconds) {
  AIWorld w;
  Hostile* h = w.Make();
  TzAI_Unit& u = h->AIUnit();
  u.SetCurrentState(u.GetState<TzAI_State_Agressive>());
  u.BeginTimeCounting();
  // A counter off the multiples of three draws no look-around: the idle runs. Decisions at 1,
  // 2.5, 4 and 4.999 s after the target was last known.
  for (int64_t t : {1000, 1500, 1500, 999}) {
    w.Advance(t);
    u.mCounter = 1;
    h->Decide();
    EXPECT_TRUE(Is<TzAI_State_Agressive>(Current(h))) << t;
    EXPECT_EQ(u.mCounter, 2);
    EXPECT_NE(Head<TzAI_Instruct_Wait>(h), nullptr);
  }
  w.Advance(301);
  u.mCounter = 1;
  h->Decide();
  EXPECT_TRUE(Is<TzAI_State_Normal>(Current(h)));
  EXPECT_EQ(u.CurrenInstruction(), nullptr);
}

TEST(AI, LookAroundOnlyOnMultiplesOfThree) {
  AIWorld w;
  Hostile* h = w.Make();
  TzAI_Unit& u = h->AIUnit();
  u.SetCurrentState(u.GetState<TzAI_State_Agressive>());
  int lookArounds = 0;
  RandSeed(77);
  for (int i = 0; i < 200; ++i) {
    u.mCounter = 3 * (i % 2) + (i % 3 == 0 ? 0 : 1);  // 0, 1, 4, 3, 1, 4 ...
    const int32_t before = u.mCounter;
    u.BeginTimeCounting();
    h->Decide();
    if (Head<TzAI_Instruct_LookAround>(h)) {
      ++lookArounds;
      EXPECT_EQ(before % 3, 0);
      EXPECT_EQ(u.mCounter, before + 1);
    }
    u.ClearInstructionsQueue();
  }
  EXPECT_GT(lookArounds, 0);
}

TEST(AI, TiesKeepTheEarlierEnemy) {
  for (bool leftFirst : {true, false}) {
    AIWorld w;
    Hostile* h = w.Make();
    Prey* left = w.MakePrey(-2);
    Prey* right = w.MakePrey(2);
    TzAI_Unit& u = h->AIUnit();
    u.AddEnemy(leftFirst ? left : right);
    u.AddEnemy(leftFirst ? right : left);
    h->mAttackable = {left, right};
    u.SetCurrentState(u.GetState<TzAI_State_Agressive>());
    h->Decide();
    auto* s = u.GetState<TzAI_State_Agressive>();
    TzEntity* first = leftFirst ? left : right;
    EXPECT_EQ(s->mNearestTarget.Get(), first);
    EXPECT_EQ(s->mAttackTarget.Get(), first);
    ASSERT_NE(Head<TzAI_Instruct_Attack>(h), nullptr);
    EXPECT_EQ(Head<TzAI_Instruct_Attack>(h)->mTarget.Get(), first);
    // A wait of up to 0.4 s follows the blow.
    ASSERT_EQ(u.Instructions().size(), 2u);
    auto* wait = dynamic_cast<TzAI_Instruct_Wait*>(u.Instructions()[1].get());
    ASSERT_NE(wait, nullptr);
    EXPECT_LT(wait->WaitTime(), 400u);
  }
}

TEST(AI, NearerEnemyWinsAndOnlyAttackableOnesAreStruck) {
  AIWorld w;
  Hostile* h = w.Make();
  Prey* far = w.MakePrey(2.5f);
  Prey* near = w.MakePrey(1.5f);
  TzAI_Unit& u = h->AIUnit();
  u.AddEnemy(far);
  u.AddEnemy(near);
  h->mAttackable = {far};
  u.SetCurrentState(u.GetState<TzAI_State_Agressive>());
  h->Decide();
  auto* s = u.GetState<TzAI_State_Agressive>();
  EXPECT_EQ(s->mNearestTarget.Get(), near);
  EXPECT_EQ(s->mAttackTarget.Get(), far);
  h->mAttackable.clear();
  u.ClearInstructionsQueue();
  h->Decide();  // no attack target: walk at the nearest
  ASSERT_NE(Head<TzAI_Instruct_Move>(h), nullptr);
  EXPECT_EQ(Head<TzAI_Instruct_Move>(h)->mMoveType, mtFastMoveAhead);
}

TEST(AI, MoveToTarget) {
  struct Case {
    float PreyX;
    bool Obstacle, Jumpable;
    int Move;  // -1: nothing queued
  };
  const Case cases[] = {
      {-2, false, false, mtTurnBack},  // behind
      {2, false, false, mtFastMoveAhead},
      {2, true, true, mtJump},            // seen over an obstacle within reach of a jump
      {2, true, false, mtFastMoveAhead},  // too far to jump
  };
  for (const Case& c : cases) {
    AIWorld w;
    Hostile* h = w.Make();
    Prey* prey = w.MakePrey(c.PreyX);
    w.Run(2);
    h->mObstacle = c.Obstacle;
    h->mJumpable = c.Jumpable;
    auto* move = h->AIUnit().GetAction<TzAI_Action_MoveToTarget>();
    move->mTarget = prey;
    move->Execute();
    h->AIUnit().Update();
    auto* m = Head<TzAI_Instruct_Move>(h);
    ASSERT_NE(m, nullptr) << c.PreyX;
    EXPECT_EQ(m->mMoveType, c.Move) << c.PreyX << " " << c.Obstacle << c.Jumpable;
  }
  // A target that is gone, or neither reachable nor seen, gets nothing.
  AIWorld w;
  Hostile* h = w.Make();
  Prey* hidden = w.MakePrey(6);
  w.Add<Crate>(3, 3, 0.2f, 3.f, b2_staticBody);
  w.Run(2);
  auto* move = h->AIUnit().GetAction<TzAI_Action_MoveToTarget>();
  move->mTarget = hidden;
  move->Execute();
  EXPECT_TRUE(h->AIUnit().Instructions().empty());
  hidden->Destroy();
  move->Execute();
  EXPECT_TRUE(h->AIUnit().Instructions().empty());
}

TEST(AI, OnlyTheHeadEndsAndWaitsAreStrict) {
  AIWorld w;
  Hostile* h = w.Make();
  TzAI_Unit& u = h->AIUnit();
  h->DoWait(0.3f);
  h->DoWait(0.01f);
  TzAI_Instruction* first = u.Instructions()[0].get();
  struct Step {
    int64_t Advance;
    size_t Left;
  };
  // 0.2 s in: the head still runs and the character repeats its state; at 0.3 s exactly it is
  // not over yet; past it only the head ends though the second is long done.
  const Step steps[] = {{200, 2}, {100, 2}, {1, 1}, {0, 0}};
  for (const Step& s : steps) {
    w.Advance(s.Advance);
    h->Decide();
    if (s.Left == 2) {
      EXPECT_EQ(u.CurrenInstruction(), first);
    }
    if (s.Left > 0) {
      EXPECT_EQ(u.Instructions().size(), s.Left);
    }
  }
  // The queue ran empty and the normal state patrols.
  EXPECT_NE(Head<TzAI_Instruct_Move>(h), nullptr);
}

TEST(AI, WaitTimes) {
  struct Case {
    float Seconds;
    uint32_t Ms;
  };
  const Case cases[] = {{0.3f, 300},
                        {0.0019f, 1},
                        {2.9999f, 2999},
                        {-1, 0},
                        {std::numeric_limits<float>::quiet_NaN(), 0},
                        {std::numeric_limits<float>::infinity(), 0},
                        {1e12f, 4294967295u}};
  AIWorld w;
  Hostile* h = w.Make();
  for (const Case& c : cases) {
    TzAI_Instruct_Wait wait(h->AIUnit());
    EXPECT_EQ(wait.WaitTime(), 300u);
    wait.SetWaitTime(c.Seconds);
    EXPECT_EQ(wait.WaitTime(), c.Ms) << c.Seconds;
  }
}

TEST(AI, CurrentStateResetsOnlyOnAChange) {
  AIWorld w;
  Hostile* h = w.Make();
  TzAI_Unit& u = h->AIUnit();
  TzAI_State* normal = u.GetState<TzAI_State_Normal>();
  u.SetCurrentState(normal);
  const int64_t activated = normal->ActivateTime();
  u.mCounter = 5;
  w.Advance(500);
  u.SetCurrentState(normal);
  EXPECT_EQ(u.mCounter, 5);
  EXPECT_EQ(normal->ActivateTime(), activated);
  TzAI_State* passive = u.GetState<TzAI_State_Passive>();
  u.SetCurrentState(passive);
  EXPECT_EQ(u.mCounter, 0);
  EXPECT_EQ(passive->ActivateTime(), w.Now);
}

TEST(AI, DeadAndDestroyedEnemiesLeaveTheList) {
  AIWorld w;
  Prey* a = w.MakePrey(-6);
  Prey* b = w.MakePrey(-7);
  Prey* c = w.MakePrey(-8);
  Hostile* h = w.Make();
  ASSERT_EQ(h->AIUnit().EnemyCount(), 3u);
  b->SetHealth(0);  // a corpse stays in the world in state 0
  c->Destroy();
  h->Decide();
  EXPECT_EQ(h->AIUnit().EnemyCount(), 1u);
  EXPECT_EQ(h->AIUnit().Enemies(), std::vector<TzEntity*>{a});
}

TEST(AI, MissingStateIsToldOnce) {
  struct Bare : Hostile {
    using Hostile::Hostile;
    void InitAI() override {}
  };
  AIWorld w;
  MessageSink sink;
  Bare* h = static_cast<Bare*>(w.World->NewEntity(EntityClass<Bare>(), 0, 3.5f));
  for (int i = 0; i < 3; ++i) {
    h->Decide();
    w.Advance(20);
  }
  EXPECT_EQ(sink.Texts, std::vector<TzString>{u"AI state is undefinded!"});
  EXPECT_EQ(h->AIUnit().CurrentState(), nullptr);
  EXPECT_EQ(h->AIUnit().CurrenInstruction(), nullptr);
}

TEST(AI, PatrolStepsAheadWithoutObstacle) {
  AIWorld w;
  Hostile* h = w.Make();
  h->Decide();
  ASSERT_NE(Head<TzAI_Instruct_Move>(h), nullptr);
  EXPECT_EQ(Head<TzAI_Instruct_Move>(h)->mMoveType, mtMoveAhead);
  EXPECT_EQ(h->AIUnit().mCounter, 0);
}
