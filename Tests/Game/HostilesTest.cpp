// The postman, his acid blobs and the pilgrim: blows on their frames, instructions to states,
// look-ahead limits (the dog's too), hurt and death, the postman's charge and aim.
#include <limits>
#include <type_traits>

#include "Actors/zgDoggy.h"
#include "Actors/zgPiligrim.h"
#include "Actors/zgPostman.h"
#include "NPCFixtures.h"

namespace {

// A character that is no enemy: something for the look ahead to meet.
class Bystander : public TzCharacterEntity {
 public:
  // Half a unit wide and two tall; the look-ahead cases place its centre 0.25 past the gap, so its
  // near side stands exactly at the gap.
  explicit Bystander(TzObject* aParent) : TzCharacterEntity(aParent) {
    SetCharSize(0.5f, 2);
    InitHealth(100, -1);
  }
  // Both overrides do nothing, so a bystander never picks a new state by itself and never reports
  // anything ahead of it.
  void StateEnded() override {}
  bool HaveObjectAhead() override { return false; }
};

// A small dynamic crate for blobs to hit.
class Box : public TzShadowEntity {
 public:
  // The body is built static; AimAt later switches it to kinematic to give it a velocity. Health
  // 1000 lets it take many blows while the damage is summed.
  explicit Box(TzObject* aParent) : TzShadowEntity(aParent) {
    TzPhysics& p = fWorld->Physics();
    p.BeginBody(0, 0, b2_staticBody);
    EndMainBody();
    p.BeginFixture_Box(0, 0, 0.6f, 0.6f, 0);
    p.EndFixture(1, 0, 20);
    p.SetupFixture(fgPrimary, 0, fmWood, fmmNone, fdsNormal);
    mSettings = 0;
    InitHealth(1000, -1);
  }
  // Adds each blow to the running total and copies the world's per-type damages of this attack,
  // then passes the blow on so health still falls.
  void HealthDamage(long double aHealthDamage) override {
    mDamage += aHealthDamage;
    mBreakdown = fWorld->mAttackDamages;
    TzShadowEntity::HealthDamage(aHealthDamage);
  }
  // Sum of every blow taken; it stays 0 if nothing ever hits, which the gone-postman test checks.
  long double mDamage = 0;
  TzDamages mBreakdown{};
};

}  // namespace

using HostilesTest = NPCTest;

// Both hostiles are checked for four AI states, one of them Afraid, and five actions, and the
// postman starts with no charge.
TEST_F(HostilesTest, CreationValues) {
  auto* p = Make<TzPostman>(0);
  auto* g = Make<TzPiligrim>(3);
  EXPECT_EQ(p->MaxHealth(), 40);
  EXPECT_EQ(g->MaxHealth(), 45);
  EXPECT_FLOAT_EQ(p->CharHeight(), 2);
  EXPECT_FLOAT_EQ(g->mPhysicsImpulseDamage, 0.07f);
  EXPECT_EQ(p->mCharged, 0);
  // The casts give the braced list one element type, so both characters run through the same
  // checks.
  for (TzAICharacterEntity* c : {static_cast<TzAICharacterEntity*>(p), static_cast<TzAICharacterEntity*>(g)}) {
    EXPECT_EQ(c->AIUnit().States().size(), 4u);
    EXPECT_NE(c->AIUnit().GetState<TzAI_State_Afraid>(), nullptr);
    EXPECT_EQ(c->AIUnit().Actions().size(), 5u);
  }
}

// Each row names an attack state and the frames on which the post must be struck; state 102 alone
// strikes on three frames, 8 to 10.
TEST_F(HostilesTest, PilgrimBlows) {
  const BlowRow rows[] = {
      {100, {7}, 0.04f, 0.02f, 2, 0.9f},
      {101, {9}, 0.04f, 0.02f, 2, 0.9f},
      {102, {8, 9, 10}, 0.02f, 0.02f, 1, 0.9f},  // three sectors, all on the post        {103, {6}, 0.04f, 0.04f, 3,
                                                 // 0.7f},
      {104, {8}, 0.04f, 0.02f, 3, 0.8f},
  };
  // Each row is checked on its own, through CheckBlow.
  for (const BlowRow& r : rows) CheckBlow<TzPiligrim>(r);
}

// The postman's one melee state, 100, strikes on frames 7, 8 and 9.
TEST_F(HostilesTest, PostmanMeleeOnFramesSevenToNine) { CheckBlow<TzPostman>({100, {7, 8, 9}, 0.02f, 0.01f, 0.7f, 1}); }

TEST_F(HostilesTest, BlowsFacingLeftStrikeToTheLeft) {
  auto* g = Make<TzPiligrim>(0);
  Run(0.2f);
  // A right-facing pilgrim ordered into 110 to the left refuses and turns instead: state 2, now
  // facing left.
  ASSERT_FALSE(g->ChangeState(110, edLeft));  // a turn first
  EXPECT_EQ(g->State(), 2);
  EXPECT_EQ(g->Direction(), edLeft);
  // A post 0.9 away on each side; only the one on the facing side may be struck.
  Post* left = MakePost(g->Position().X - 0.9f, g);
  Post* right = MakePost(g->Position().X + 0.9f, g);
  ASSERT_TRUE(g->ChangeState(100, edLeft));
  // Animates just past the attack's timeout, so the whole attack plays out.
  Animate(g->StateTimeOut() + 0.1f);
  EXPECT_EQ(left->mFrames, std::vector<int>{7});
  EXPECT_TRUE(right->mDamages.empty());
}

// Each case gives one instruction, then StateEnded lets the AI pick the next state. Turn back
// gives state 2 facing left; jump gives 12; both moves give 3; duck, wait, look around and special
// all give 110.
TEST_F(HostilesTest, InstructionToState) {
  struct Case {
    const char* What;
    std::function<void(TzAICharacterEntity*)> Order;
    int32_t State;
    bool Turned;
  };
  const Case cases[] = {
      {"move ahead", [](TzAICharacterEntity* c) { Order<TzAI_Instruct_Move>(c)->mMoveType = mtMoveAhead; }, 3, false},
      {"fast", [](TzAICharacterEntity* c) { Order<TzAI_Instruct_Move>(c)->mMoveType = mtFastMoveAhead; }, 3, false},
      {"turn back", [](TzAICharacterEntity* c) { Order<TzAI_Instruct_Move>(c)->mMoveType = mtTurnBack; }, 2, true},
      {"jump", [](TzAICharacterEntity* c) { Order<TzAI_Instruct_Move>(c)->mMoveType = mtJump; }, 12, false},
      {"duck", [](TzAICharacterEntity* c) { Order<TzAI_Instruct_Move>(c)->mMoveType = mtDuck; }, 110, false},
      {"wait", [](TzAICharacterEntity* c) { Order<TzAI_Instruct_Wait>(c); }, 110, false},
      {"look around", [](TzAICharacterEntity* c) { Order<TzAI_Instruct_LookAround>(c); }, 110, false},
      {"special", [](TzAICharacterEntity* c) { Order<TzAI_Instruct_Special>(c); }, 110, false},
  };
  for (const Case& c : cases) {
    // A fresh pilgrim per case, destroyed at the end, so no case inherits another's state.
    auto* g = Make<TzPiligrim>(0);
    // Lets it land before the order.
    Run(0.3f);
    c.Order(g);
    g->StateEnded();
    EXPECT_EQ(g->State(), c.State) << c.What;
    EXPECT_EQ(g->Direction(), c.Turned ? edLeft : edRight) << c.What;
    g->Destroy();
  }
}

// After waiting, a jump ends in state 12 but keeps the sheet the wait left, so the jump shows no
// animation of its own.
TEST_F(HostilesTest, PilgrimJumpKeepsItsAnimation) {
  auto* g = Make<TzPiligrim>(0);
  Run(0.3f);
  Order<TzAI_Instruct_Wait>(g);
  g->StateEnded();
  const TzString sheet = Sheet(g);
  Order<TzAI_Instruct_Move>(g)->mMoveType = mtJump;
  g->StateEnded();
  EXPECT_EQ(g->State(), 12);
  EXPECT_EQ(Sheet(g), sheet);
}

// Spawned above the floor it starts in state 6; within 1.5 s it has landed, left state 6 and
// stands within 0.05 of the floor.
TEST_F(HostilesTest, FallsAboveTheFloorAndStepsOnLanding) {
  auto* p = fWorld->NewEntity<TzPostman>(0, 1);  // three units up
  EXPECT_EQ(p->State(), 6);
  Run(1.5f);
  EXPECT_NE(p->State(), 6);
  EXPECT_LT(p->DistToFloor(), 0.05f);
}

// Each limit is tried 0.1 inside and 0.1 outside. For the postman, a bystander at gap 0.5 counts
// as ahead but not one at 0.7; a post at 0.7 counts but not one at 0.9.
TEST_F(HostilesTest, LookAheadLimits) {
  // Whether a character of the tag's class, facing right, has an obstacle ahead at each gap
  // (from its front to the obstacle's near side): characters and other things have limits of
  // their own.
  const auto expectLookAhead = [this](auto aClass, float aCharacterLimit, float aOtherLimit) {
    using T = typename decltype(aClass)::type;
    struct Case {
      float Gap;
      bool Character;
      bool Ahead;
    };
    const Case cases[] = {{aCharacterLimit - 0.1f, true, true},
                          {aCharacterLimit + 0.1f, true, false},
                          {aOtherLimit - 0.1f, false, true},
                          {aOtherLimit + 0.1f, false, false}};
    for (const Case& c : cases) {
      // Character and obstacle are built anew for each case.
      auto* p = Make<T>(0);
      // Landed first, and facing right whatever its AI chose meanwhile.
      Run(0.1f);
      // Re-entering its own state with edRight turns it back if its AI faced it left.
      if (p->Direction() != edRight) p->ChangeState(p->State(), edRight);
      // Puts the character at x = 0, the origin that the obstacle positions are computed from.
      p->SetPosition({0, p->Position().Y});
      TzEntity* obstacle = nullptr;
      // Both obstacles are 0.4 wide (post) or 0.5 (character): their near side stands at the gap.
      if (c.Character)
        obstacle = fWorld->NewEntity<Bystander>(c.Gap + 0.25f, kNpcFloor - 0.1f);
      else
        obstacle = MakePost(c.Gap + 0.2f, nullptr);
      // A zero-length update refreshes the look-ahead without moving anything.
      p->Update(0);
      EXPECT_EQ(p->HaveObjectAhead(), c.Ahead) << ObjectClassName(p) << " gap " << c.Gap << " character "
                                               << c.Character << " distance " << p->ObjectAheadClosest().Distance;
      // Both are destroyed and the world is updated with zero time before the next case builds
      // fresh ones.
      p->Destroy();
      obstacle->Destroy();
      fWorld->Update(0);
    }
  };
  // std::type_identity carries the class as a value, so the generic lambda can recover it as T.
  expectLookAhead(std::type_identity<TzPostman>{}, 0.6f, 0.8f);
  expectLookAhead(std::type_identity<TzPiligrim>{}, 0.6f, 0.8f);
  // The dog looks further: it runs and leaps.
  expectLookAhead(std::type_identity<TzDoggy>{}, 1.2f, 1.5f);
}

// Only damage above 1 makes a waiting pilgrim flinch: 2 in state 110 gives 120, while exactly 1
// does not. A walk (3) and a turn (2) are never broken. Every hit leaves the AI in its Agressive
// state.
TEST_F(HostilesTest, HurtFlinchesAboveOne) {
  struct Case {
    long double Damage;
    int32_t Before;
    int32_t After;
  };
  const Case cases[] = {{2, 110, 120}, {1, 110, 110}, {0.5L, 3, 3}, {5, 2, 2}};
  for (const Case& c : cases) {
    auto* g = Make<TzPiligrim>(0);
    Run(0.2f);
    // State 2 is reached by ordering 110 to the left, which turns the right-facing pilgrim, as the
    // facing test shows.
    if (c.Before == 2)
      g->ChangeState(110, edLeft);
    else
      g->ChangeState(c.Before, edRight);
    ASSERT_EQ(g->State(), c.Before);
    g->HealthDamage(c.Damage);
    EXPECT_EQ(g->State(), c.After) << static_cast<double>(c.Damage);
    EXPECT_NE(dynamic_cast<TzAI_State_Agressive*>(g->AIUnit().CurrentState()), nullptr);
    g->Destroy();
  }
}

// Zero health enters state 0 without destroying the actor. The body stays enabled on every step
// until frame 19 and is off after it, further damage changes nothing, and the corpse still exists
// a second later.
TEST_F(HostilesTest, DeathBodyOffAtFrameNineteenCorpseStays) {
  for (bool pilgrim : {true, false}) {
    TzAICharacterEntity* c = pilgrim ? static_cast<TzAICharacterEntity*>(Make<TzPiligrim>(0)) : Make<TzPostman>(0);
    Run(0.2f);
    c->SetHealth(0);
    EXPECT_EQ(c->State(), 0);
    EXPECT_FALSE(c->Destroyed());
    bool wasEnabledBefore19 = true;
    // At most 100 steps, so a death animation that never reaches frame 19 cannot hang the test.
    for (int i = 0; i < 100 && Frame(c) < 19; ++i) {
      wasEnabledBefore19 = wasEnabledBefore19 && c->MainBody()->IsEnabled();
      Step();
    }
    EXPECT_TRUE(wasEnabledBefore19);
    EXPECT_FALSE(c->MainBody()->IsEnabled());
    const long double health = c->Health();
    c->HealthDamage(10);  // nothing while dead
    EXPECT_EQ(c->Health(), health);
    EXPECT_EQ(c->State(), 0);
    Run(1);
    EXPECT_FALSE(c->Destroyed());
  }
}

// With the attack sheet hidden, state 100 gets a zero timeout, so the very next step picks another
// state.
TEST_F(HostilesTest, MissingSheetEndsItsStateAtOnce) {
  fMedia->Hidden.insert(u"Piligrim:Attack1_Color.png");
  auto* g = Make<TzPiligrim>(0);
  Run(0.2f);
  g->ChangeState(100, edRight);
  EXPECT_EQ(g->StateTimeOut(), 0);
  Step();  // decides again at once
  EXPECT_NE(g->State(), 100);
}

TEST_F(HostilesTest, PostmanAttackKinds) {
  struct Case {
    float Distance;  // target's centre from the postman
    float Charge;
    int32_t State;
  };
  // At 1.2 he punches whatever his charge; far away he throws only with 0.6 or more.
  const Case cases[] = {{1.2f, 0, 100}, {1.2f, 2, 100}, {5, 0.59f, 99}, {5, 0.6f, 101}, {5, 2, 101}};
  for (const Case& c : cases) {
    auto* p = Make<TzPostman>(0);
    Run(0.2f);
    // The target is spawned, then both are set to exact positions after settling, so Distance is
    // precisely the gap between centres.
    auto* target = fWorld->NewEntity<Bystander>(p->Position().X + c.Distance, kNpcFloor - 0.1f);
    Run(0.1f);
    p->SetPosition({0, p->Position().Y});
    target->SetPosition({c.Distance, target->Position().Y});
    p->Update(0);
    // The charge is set after the update, so the update's refill cannot change it.
    p->mCharged = c.Charge;
    EXPECT_EQ(p->CanAttackEntity(target), c.Distance < 1.3f || c.Charge >= 0.6f);
    Order<TzAI_Instruct_Attack>(p)->mTarget = target;
    p->StateEnded();
    EXPECT_EQ(p->State(), c.State) << c.Distance << " charge " << c.Charge;
    p->Destroy();
    target->Destroy();
    fWorld->Update(0);
  }
}

// Each throw from a full charge of 2 costs between 0.3 and 0.9. The refill runs at 0.2 per second:
// from 0, 0.5 s gives 0.1, and 1.99 plus 0.02 is capped at 2.
TEST_F(HostilesTest, ThrowCostsAndRefill) {
  auto* p = Make<TzPostman>(0);
  Run(0.2f);
  Post* target = MakePost(6, p);
  for (int i = 0; i < 20; ++i) {
    // Refilled before each throw, so each cost is measured alone.
    p->mCharged = 2;
    Order<TzAI_Instruct_Attack>(p)->mTarget = target;
    p->StateEnded();
    ASSERT_EQ(p->State(), 101);
    Animate(0.4f);  // past frame 6
    EXPECT_GE(p->mCharged, 2 - 0.9f - 1e-5f);
    EXPECT_LE(p->mCharged, 2 - 0.3f + 1e-5f);
  }
  p->mCharged = 1.99f;
  p->Update(0.1f);
  EXPECT_FLOAT_EQ(p->mCharged, 2);
  p->mCharged = 0;
  p->Update(0.5f);
  EXPECT_NEAR(p->mCharged, 0.1f, 1e-6f);
}

// The shot flies at 17 toward the target's side, so T is the horizontal gap over 17: 8.5 / 17 =
// 0.5. Y is -(height / T + 10 T) times a spread of up to 15 %. For a target moving away at 3, the
// target is led by where it is after 0.5 s, 8.5 + 1.5 = 10, so T = 10 / 17. Straight above, the
// expected T is 0.05 rather than zero.
TEST_F(HostilesTest, AimAt) {
  auto* p = Make<TzPostman>(0);
  Run(0.2f);
  const float muzzle = p->Position().Y - p->CharHeight();
  struct Case {
    const char* What;
    float Dx, Height;  // the target's body above the muzzle
    float TargetVx;
    float T;  // expected flight time
  };
  const Case cases[] = {
      {"level at 8.5", 8.5f, 0, 0, 0.5f},      {"one higher", 8.5f, 1, 0, 0.5f},   {"behind", -8.5f, 0, 0, 0.5f},
      {"moving away", 8.5f, 0, 3, 10.0f / 17}, {"straight above", 0, 4, 0, 0.05f},
  };
  for (const Case& c : cases) {
    auto* box = new Box(fWorld.get());
    box->SetPosition({p->Position().X + c.Dx, muzzle - c.Height});
    box->Update(0);
    box->MainBody()->SetType(b2_kinematicBody);
    box->MainBody()->SetLinearVelocity(b2Vec2(c.TargetVx, 0));
    // Seeds, draws the same number AimAt will draw, then reseeds so AimAt sees that same value; r
    // = 1 - draw / 100000.
    RandSeed(99);
    const float r = 1 - static_cast<float>(Random(200000)) * 0.00001f;
    RandSeed(99);
    const TzPoint2f v = p->AimAt(box);
    // X is 17 toward the target, negative when the target is behind.
    EXPECT_FLOAT_EQ(v.X, c.Dx >= 0 ? 17 : -17) << c.What;
    const float expected = -(c.Height / c.T + 10 * c.T) * (1 + 0.15f * r);
    EXPECT_NEAR(v.Y, expected, 1e-3f) << c.What;
    EXPECT_TRUE(std::isfinite(v.Y)) << c.What;
    box->Destroy();
  }
  // One unit higher at 8.5: 7 upwards before the spread, and the spread stays within 15 %.
  auto* box = new Box(fWorld.get());
  box->SetPosition({p->Position().X + 8.5f, muzzle - 1});
  box->Update(0);
  for (int i = 0; i < 50; ++i) {
    const TzPoint2f v = p->AimAt(box);
    EXPECT_GE(-v.Y, 7 * 0.85f - 1e-4f);
    EXPECT_LE(-v.Y, 7 * 1.15f + 1e-4f);
  }
  // A character is aimed at seven tenths of its height up.
  auto* b = fWorld->NewEntity<Bystander>(p->Position().X + 8.5f, kNpcFloor - 0.1f);
  Run(0.2f);
  RandSeed(5);
  const float r = 1 - static_cast<float>(Random(200000)) * 0.00001f;
  RandSeed(5);
  const float dy = muzzle - (b->MainBody()->GetPosition().y - 0.7f * b->CharHeight());
  const float t = std::fabs(b->MainBody()->GetPosition().x - p->Position().X) / 17;
  EXPECT_NEAR(p->AimAt(b).Y, -(dy / t + 10 * t) * (1 + 0.15f * r), 1e-3f);
}

// Before Init the blob's light is parked at (-1000, -1000), and an impulse from its own thrower
// does not kill it. In flight the light follows the body's x. On the crate it dies, removes
// exactly one light, leaves one acid splash near the crate's near side, and deals 2 damage split
// across burns, chemical, radiactivity and biological, while the thrower loses nothing.
TEST_F(HostilesTest, BulletIgnoresItsOwnerAndSplashesOnACrate) {
  auto* p = Make<TzPostman>(0);
  Run(0.2f);
  auto* crate = new Box(fWorld.get());
  crate->SetPosition({p->Position().X + 3, p->Position().Y - 1});
  crate->Update(0);
  auto* bullet = new TzPostmanBullet(fWorld.get(), p);
  // The weak reference turns false once the blob is gone, which ends the loop.
  TzWeakRef<TzPostmanBullet> ref(bullet);
  ASSERT_NE(bullet->Light(), nullptr);
  EXPECT_EQ(bullet->Light()->LightPosition.X, -1000);
  EXPECT_EQ(bullet->Light()->LightPosition.Y, -1000);
  const size_t lights = fLayer->LightSources().size();
  bullet->OnImpulse(p, 100);  // its own thrower
  EXPECT_FALSE(bullet->Dead());
  bullet->Init(p->Position().X + 0.5f, p->Position().Y - 1, {10, 0});
  // Gravity off, so it flies level at 10 straight into the crate.
  bullet->Body()->SetGravityScale(0);
  const long double ownerHealth = p->Health();
  for (int i = 0; i < 50 && ref; ++i) {
    Step();
    if (ref) {
      EXPECT_FLOAT_EQ(ref->Light()->LightPosition.X, ref->Body()->GetPosition().x);
    }
  }
  EXPECT_FALSE(ref);
  EXPECT_EQ(fLayer->LightSources().size(), lights - 1);
  std::vector<TzSceneEffect> acid;
  for (const TzSceneEffect& e : fScene->mEffects)
    if (e.Kind == sekAcid) acid.push_back(e);
  ASSERT_EQ(acid.size(), 1u);
  EXPECT_NEAR(acid[0].Position.X, crate->Position().X - 0.4f, 0.25f);
  EXPECT_NEAR(static_cast<double>(crate->mDamage), 2, 1e-6);
  EXPECT_NEAR(static_cast<double>(crate->mBreakdown[dtBurns]), 0.02, 1e-6);
  EXPECT_NEAR(static_cast<double>(crate->mBreakdown[dtChemical]), 0.06, 1e-6);
  EXPECT_NEAR(static_cast<double>(crate->mBreakdown[dtRadiactivity]), 0.02, 1e-6);
  EXPECT_NEAR(static_cast<double>(crate->mBreakdown[dtBiological]), 0.02, 1e-6);
  EXPECT_EQ(p->Health(), ownerHealth);
}

// With no walls and no gravity nothing stops it, so only its lifetime ends it: alive at 4.9 s,
// gone by 5.1 s; an owner of nullptr is accepted.
TEST_F(HostilesTest, BulletLivesFiveSeconds) {
  fWalls->Destroy();  // nothing to hit: it falls freely
  auto* bullet = new TzPostmanBullet(fWorld.get(), nullptr);
  TzWeakRef<TzPostmanBullet> ref(bullet);
  bullet->Init(0, 0, {0, 0});
  bullet->Body()->SetGravityScale(0);
  Run(4.9f);
  EXPECT_TRUE(ref);
  Run(0.2f);
  EXPECT_FALSE(ref);
}

// The owner is destroyed after one step of flight; the blob still splashes once, but the crate
// takes no damage.
TEST_F(HostilesTest, BulletOfAGonePostmanSplashesWithoutBlow) {
  auto* p = Make<TzPostman>(0);
  Run(0.2f);
  auto* crate = new Box(fWorld.get());
  crate->SetPosition({3, p->Position().Y - 1});
  crate->Update(0);
  auto* bullet = new TzPostmanBullet(fWorld.get(), p);
  TzWeakRef<TzPostmanBullet> ref(bullet);
  bullet->Init(1, p->Position().Y - 1, {10, 0});
  bullet->Body()->SetGravityScale(0);
  Step();
  p->Destroy();
  for (int i = 0; i < 50 && ref; ++i) Step();
  EXPECT_FALSE(ref);
  ASSERT_EQ(fScene->mEffects.size(), 1u);
  EXPECT_EQ(fScene->mEffects[0].Kind, sekAcid);
  EXPECT_EQ(crate->mDamage, 0);
}

// For each facing, the throw sheet's name must contain the facing's suffix. The blob must belong
// to the world's items with the postman as owner, start 0.5 to his facing side and 2 above his
// position, and move faster than 16.9 that way.
TEST_F(HostilesTest, ThrownBlobIsAChildOfThePostmansParentAndLeavesOnHisFacingSide) {
  struct Case {
    bool Left;
    float Side;  // +1 right, -1 left
    const char16_t* Sheet;
  };
  for (const Case& c : {Case{false, 1, u"throw_r"}, Case{true, -1, u"throw_l"}}) {
    SCOPED_TRACE(c.Left ? "facing left" : "facing right");
    auto* p = Make<TzPostman>(0, c.Left);
    Run(0.2f);
    // The target stands 6 away on the side he faces.
    Post* target = MakePost(6 * c.Side, p);
    p->mCharged = 2;
    Order<TzAI_Instruct_Attack>(p)->mTarget = target;
    p->StateEnded();
    EXPECT_NE(Sheet(p).find(c.Sheet), TzString::npos) << ToUtf8(Sheet(p));
    Animate(0.4f);
    TzPostmanBullet* bullet = nullptr;
    // Takes the last blob among the world's items.
    for (const auto& o : fWorld->Items())
      if (auto* b = dynamic_cast<TzPostmanBullet*>(o.get())) bullet = b;
    ASSERT_NE(bullet, nullptr);
    EXPECT_EQ(bullet->Owner(), p);
    EXPECT_NEAR(bullet->Body()->GetPosition().x, p->Position().X + 0.5f * c.Side, 1e-4f);
    EXPECT_NEAR(bullet->Body()->GetPosition().y, p->Position().Y - 2, 1e-4f);
    EXPECT_GT(bullet->Body()->GetLinearVelocity().x * c.Side, 16.9f);
    target->Destroy();
    Step();
    if (c.Left) break;  // the scene ends with this blob in flight and its target gone
    // The right-facing case cleans up before the left-facing one starts.
    bullet->Destroy();
    p->Destroy();
    fWorld->Update(0);
  }
}

// Without a hero, after 3 s both hostiles have no enemies, both are in their Normal AI state, and
// fBoxes stays empty.
TEST_F(HostilesTest, NoHeroPatrolsAndIdles) {
  auto* p = Make<TzPostman>(-3);
  auto* g = Make<TzPiligrim>(3);
  Run(3);
  for (TzAICharacterEntity* c : {static_cast<TzAICharacterEntity*>(p), static_cast<TzAICharacterEntity*>(g)}) {
    EXPECT_EQ(c->AIUnit().EnemyCount(), 0u);
    EXPECT_NE(dynamic_cast<TzAI_State_Normal*>(c->AIUnit().CurrentState()), nullptr);
  }
  EXPECT_TRUE(fBoxes.empty());
}
