// The shadow entity: floor ray, shadow strength, blows, searches and body velocity helpers.
#include <cmath>
#include <limits>
#include <typeinfo>
#include <vector>

#include "WorldFixtures.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace

// What the floor ray finds under an entity standing at x = 0, y = 0 over different floors.
TEST(Shadow, FloorRayTable) {
  enum Floor { Box, Circle, TopMembrane, BottomMembrane, Secondary, NoShadows, Nothing };
  struct Case {
    Floor Kind;
    bool Found;
    float Y;  // nearest hit
    bool Shadow;
    TzFixtureMaterial Material;
  };
  // The expectations fit a y axis that grows downward: a wall centred at y = 2.5 with height 1 has
  // its top face at y = 2, which is both the contact y and the distance from the probe's centre at
  // y = 0. Floors that are not found report kNoFloor and fmUnknown.
  const Case cases[] = {
      {Box, true, 2, true, fmConcrete},          {Circle, true, 2, true, fmMetal},
      {TopMembrane, true, 2, true, fmWood},      {BottomMembrane, false, kNoFloor, false, fmUnknown},
      {Secondary, false, kNoFloor, false, fmUnknown}, {NoShadows, true, 2, false, fmConcrete},
      {Nothing, false, kNoFloor, false, fmUnknown},
  };
  for (const Case& c : cases) {
    // Built with false, unlike the default fixture whose floor the ray finds at 4.2 in
    // CastsWithoutBodyKeepResults, so only this case's floor lies under the probe.
    WorldFixture w(false);
    switch (c.Kind) {
      case Box:
      case TopMembrane:
      case BottomMembrane:
      case NoShadows: {
        // The table shows the difference between the membranes: a top membrane is found from
        // above, while a bottom one is not found at all.
        const TzFixtureMembrane m = c.Kind == TopMembrane ? fmmTop : c.Kind == BottomMembrane ? fmmBottom : fmmNone;
        // Only TopMembrane gets wood, so its material check also proves the hit came from this
        // wall; NoShadows passes false for the shadow flag and still expects a hit.
        w.Walls->AddWall(c.Kind == TopMembrane ? fmWood : fmConcrete, c.Kind != NoShadows, 0, 2.5f, 4, 1, 0, m);
        break;
      }
      case Circle: {
        // A barrel lying below: rays ending far away still meet circles.
        auto* barrel = w.Add<Crate>(0, 3, 2.0f, 0.0f, b2_staticBody, fgPrimary, fmMetal);
        // Sets the accept-shadows bit on the barrel so the Circle row can expect a shadow contact
        // like the box walls.
        SetFixtureSettings(barrel->MainBody()->GetFixtureList(), FixtureSettingBit(fsAcceptShadows));
        break;
      }
      case Secondary:
        // Secondary-group fixtures are skipped by the ray, so this row expects nothing found.
        w.Add<Crate>(0, 2.5f, 4.0f, 1.0f, b2_staticBody, fgSecondary);
        break;
      case Nothing:
        break;
    }
    // The probe is centred at the origin, 0.5 wide and tall, and static so it stays where it was
    // placed.
    auto* e = w.Add<Crate>(0, 0, 0.5f, 0.5f, b2_staticBody);
    const TzBodyRayCast2Floor& r = e->FloorRayCast();
    EXPECT_EQ(r.Found(), c.Found) << "floor " << c.Kind;
    // This is compared even when nothing is found, since the value is then kNoFloor.
    EXPECT_NEAR(r.mNearesContact, c.Y, 1e-4f) << "floor " << c.Kind;
    // A shadow contact exists only when it is below kNoFloor; NoShadows shows that a found floor
    // can still have none.
    EXPECT_EQ(r.mShadowContact < kNoFloor, c.Shadow) << "floor " << c.Kind;
    EXPECT_EQ(r.mNearesContactMaterial, c.Material) << "floor " << c.Kind;
    if (c.Found) {
      // Distance is measured from the probe's centre, so it equals the contact y of 2.
      EXPECT_NEAR(r.mContactDistance, 2, 1e-4f);
      // Because y grows downward, an upward-facing floor normal has Y = -1.
      EXPECT_NEAR(r.mNormal.Y, -1, 1e-4f);
    }
    // No shadow floor: the blob is not placed and is fully transparent.
    if (!c.Shadow) {
      EXPECT_EQ(e->ShadowAlpha(), 0) << "floor " << c.Kind;
    }
  }
}

TEST(Shadow, AlphaByHeight) {
  struct Case {
    float Height, BodySize, Alpha, Expected;
  };
  // The expected alphas fit alpha * bodySize / height capped at alpha: 0.6 * 0.5 / 2 = 0.15; at
  // height 0.3 or 0.5 the product reaches or passes 0.6 and is capped; body size 0 gives 0.
  const Case cases[] = {
      {2, 0.5f, 0.6f, 0.15f}, {0.3f, 0.5f, 0.6f, 0.6f}, {0.5f, 0.5f, 0.6f, 0.6f},
      {2, 0, 0.6f, 0},
  };
  for (const Case& c : cases) {
    WorldFixture w(false);
    // The floor's top face sits at y = 10, so placing the crate at 10 - Height puts its centre
    // exactly Height above it.
    w.Walls->AddWall(fmGround, true, 0, 10.5f, 4, 1, 0, fmmNone);
    auto* e = w.Add<Crate>(0, 10 - c.Height, 0.2f, 0.0f, b2_staticBody);
    e->SetupShadow(1, 0.2f, c.BodySize, c.Alpha);
    // Update is given zero elapsed time, so only the height and the shadow settings can shape the
    // alpha read below.
    e->Update(0);
    EXPECT_NEAR(e->ShadowAlpha(), c.Expected, 1e-5f) << c.Height << " " << c.BodySize;
    // This is checked on every row, including the body size 0 row, where the alpha must stay a
    // finite number.
    EXPECT_TRUE(std::isfinite(e->ShadowAlpha()));
  }
}

// Without a body the casts keep their previous results.
TEST(Shadow, CastsWithoutBodyKeepResults) {
  WorldFixture w;
  auto* e = w.Add<Crate>(0, 0, 0.5f, 0.5f, b2_staticBody);
  const float found = e->FloorRayCast().mNearesContact;
  // 4.2 is the default fixture's floor, found by the cast while the body still exists.
  ASSERT_NEAR(found, 4.2f, 1e-4f);
  e->DestroyBody(e->MainBody());
  // Both casts run with no body, and the check below shows they keep the stored floor result
  // rather than clearing it.
  e->CastFloorRay(0);
  e->CastWallRay(edRight, 0);
  EXPECT_EQ(e->FloorRayCast().mNearesContact, found);
  // With no body there is nothing to trace from, so line of sight is false even to the entity
  // itself.
  EXPECT_FALSE(e->LineOfSight(e, 0, 0));
  e->BodyJump(1, 1);  // nothing to move
}

TEST(Shadow, WallRayFindsTheNearestObstacle) {
  WorldFixture w;  // side walls at +-10.5 (membranes facing inwards)
  auto* e = w.Add<Crate>(0, 3, 0.5f, 0.5f, b2_staticBody);
  // The near crate is centred at x = 3 with width 1, so its left face is at 2.5; the probe's
  // centre is at 0, so contact x and distance are both 2.5.
  auto* near = w.Add<Crate>(3, 3, 1.0f, 1.0f, b2_staticBody);
  w.Add<Crate>(6, 3, 1.0f, 1.0f, b2_staticBody);
  w.Add<Crate>(-4, 3, 1.0f, 1.0f, b2_staticBody, fgSecondary);  // ignored by rays
  e->CastWallRay(edRight, 0);
  EXPECT_NEAR(e->WallRayCast().mNearesContact, 2.5f, 1e-4f);
  EXPECT_NEAR(e->WallRayCast().mContactDistance, 2.5f, 1e-4f);
  EXPECT_TRUE(e->WallRayCast().mNearesObject == near);
  e->CastWallRay(edLeft, 0);  // through the secondary crate to the left wall
  // The left wall's inner face: contact -10 is half a unit inside its centre at -10.5.
  EXPECT_NEAR(e->WallRayCast().mNearesContact, -10, 1e-4f);
  EXPECT_TRUE(e->WallRayCast().mNearesObject == w.Walls);
  // Recast so that the stored result points at near before near is destroyed.
  e->CastWallRay(edRight, 0);
  near->Destroy();
  EXPECT_FALSE(e->WallRayCast().mNearesObject);  // a destroyed result reads as none
}

TEST(Shadow, BodyJump) {
  struct Case {
    float Vy, MinVx, Jump;
    TzEntityDirection Dir;
    float Vx0;
    b2Vec2 Expected;
  };
  // Jump rows: with vy 3, a jump of -7 gives -4, yet -20 gives -9 rather than -17, so the result
  // is not a plain sum. MinVx rows: speed in the facing direction is raised to at least 2 (1 to 2,
  // and -1 to -2 when facing left) and kept when already larger (5, -5).
  const Case cases[] = {
      {3, 0, -7, edRight, 0, {0, -4}},  {3, 0, -20, edRight, 0, {0, -9}},  {0, 2, 0, edRight, 1, {2, 0}},
      {0, 2, 0, edRight, 5, {5, 0}},    {0, 2, 0, edLeft, -1, {-2, 0}},     {0, 2, 0, edLeft, -5, {-5, 0}},
  };
  for (const Case& c : cases) {
    WorldFixture w(false);
    auto* e = w.Add<Crate>(0, 0, 0.5f, 0.5f);
    // Facing decides the sign with which MinVx is applied, so the left rows turn first.
    if (c.Dir == edLeft) e->TurnLeft();
    e->MainBody()->SetLinearVelocity(b2Vec2(c.Vx0, c.Vy));
    e->BodyJump(c.MinVx, c.Jump);
    EXPECT_NEAR(e->MainBody()->GetLinearVelocity().x, c.Expected.x, 1e-5f);
    EXPECT_NEAR(e->MainBody()->GetLinearVelocity().y, c.Expected.y, 1e-5f);
  }
  WorldFixture w(false);
  auto* e = w.Add<Crate>(0, 0, 0.5f, 0.5f);
  // NaN inputs must leave the body untouched; the exact zero checks prove that neither velocity
  // nor position took the NaN.
  e->BodyAddVelocityEx(kNaN, 1);
  e->BodyDeltaMove(kNaN, 0);
  EXPECT_EQ(e->MainBody()->GetLinearVelocity(), b2Vec2(0, 0));
  EXPECT_EQ(e->MainBody()->GetPosition(), b2Vec2(0, 0));
}

namespace {

// An attacker standing at the origin facing right; targets placed in front of it.
struct KickFixture : WorldFixture {
  // The kicking crate is given health so the feedback rows have something to lower; KickFeedBack
  // sets it again for each row.
  KickFixture() : WorldFixture(false) { Attacker->InitHealth(100, -1); }
  // The default member initialiser runs before the constructor body, so the entity already exists
  // when InitHealth is called on it.
  Crate* Attacker = Add<Crate>(0, 0, 0.5f, 0.5f, b2_staticBody);
  bool Kick(float aDamage, bool aFeedBack = false) {
    // Every test kicks with the same reach and direction values; only the damage and the feedback
    // flag vary.
    return Attacker->KickObject(aDamage, 10, 0, 1, 0, 1, 1, aFeedBack);
  }
};

}  // namespace

// Characters win the blow over other entities whatever the order Box2D reports them in.
TEST(Shadow, KickPrefersCharacters) {
  // Order 0 adds the crate before the character and order 1 after it, so the result cannot depend
  // on creation or report order.
  for (int order = 0; order < 2; ++order) {
    KickFixture k;
    TzEntity* character = nullptr;
    Crate* crate = nullptr;
    if (order == 0) crate = k.Add<Crate>(1, 0, 0.4f, 0.4f, b2_staticBody, fgPrimary, fmWood);
    // The character stands just behind the crate at x = 1.1, so both are inside the kick's reach.
    character = k.Add<TestCharacter>(1.1f, 0.4f);
    if (order == 1) crate = k.Add<Crate>(1, 0, 0.4f, 0.4f, b2_staticBody, fgPrimary, fmWood);
    // The crate is given health so that an unchanged 100 proves it was not the one hit.
    crate->InitHealth(100, -1);
    ASSERT_TRUE(k.Kick(5));
    EXPECT_TRUE(k.Attacker->KickQuery().mAttackedEntity == character) << order;
    EXPECT_EQ(character->Health(), 95);
    EXPECT_EQ(crate->Health(), 100);
    // Exactly one effect is expected, so only a single target is struck even with two in reach.
    ASSERT_EQ(k.Scene.mEffects.size(), 1u);
    EXPECT_EQ(k.Scene.mEffects[0].Kind, sekAttackBlood);  // the character's fmOrganicRed
  }
}

TEST(Shadow, KickTable) {
  struct Case {
    const char* Name;
    bool OnWalls;
    TzFixtureGroup Group;
    TzFixtureMaterial Material;
    TzFixtureMembrane Membrane;
    bool Hits;
    int Effects;
    TzSceneEffectKind Effect;
    int Color;
  };
  // Rows that miss are solid-group fixtures, the world's walls, membranes and secondary fixtures.
  // All rows that hit return true, but concrete makes no effect, and organic materials make blood
  // whose Color is 0, 1 and 2 for red, green and blue.
  const Case cases[] = {
      {"solid wall", false, fgSolid, fmWood, fmmNone, false, 0, sekAttackDust, 0},
      {"the walls", true, fgPrimary, fmWood, fmmNone, false, 0, sekAttackDust, 0},
      {"membrane", false, fgPrimary, fmWood, fmmTop, false, 0, sekAttackDust, 0},
      {"secondary", false, fgSecondary, fmWood, fmmNone, false, 0, sekAttackDust, 0},
      {"wood", false, fgPrimary, fmWood, fmmNone, true, 1, sekAttackDust, 0},
      {"metal", false, fgPrimary, fmMetal, fmmNone, true, 1, sekAttackDust, 0},
      {"red", false, fgPrimary, fmOrganicRed, fmmNone, true, 1, sekAttackBlood, 0},
      {"green", false, fgPrimary, fmOrganicGreen, fmmNone, true, 1, sekAttackBlood, 1},
      {"blue", false, fgPrimary, fmOrganicBlue, fmmNone, true, 1, sekAttackBlood, 2},
      {"concrete", false, fgPrimary, fmConcrete, fmmNone, true, 0, sekAttackDust, 0},
  };
  for (const Case& c : cases) {
    KickFixture k;
    // A leftover breakdown value is planted before the kick; the check after the kick requires it
    // cleared whether or not the kick hits.
    k.World->mAttackDamages[dtBurns] = 3;
    // The walls row adds the fixture to the world's wall entity; the other rows each get their own
    // crate.
    b2Fixture* f = c.OnWalls ? k.Walls->AddWall(c.Material, false, 1, 0, 0.4f, 0.4f, 0, fmmNone)
                             : k.Add<Crate>(1, 0, 0.4f, 0.4f, b2_staticBody, c.Group, c.Material)
                                   ->MainBody()
                                   ->GetFixtureList();
    // Group and membrane are set again on the fixture itself, which the walls row needs because
    // AddWall takes no group.
    SetFixtureGroup(f, c.Group);
    SetFixtureMembrane(f, c.Membrane);
    EXPECT_EQ(k.Kick(5), c.Hits) << c.Name;
    EXPECT_EQ(k.World->mAttackDamages[dtBurns], 0) << "breakdown reset either way: " << c.Name;
    ASSERT_EQ(static_cast<int>(k.Scene.mEffects.size()), c.Effects) << c.Name;
    if (c.Effects) {
      EXPECT_EQ(k.Scene.mEffects[0].Kind, c.Effect) << c.Name;
      EXPECT_EQ(k.Scene.mEffects[0].Color, c.Color) << c.Name;
      // The hit point: the target's near face (0.8), nearer than the sector's far edge (1.5).
      EXPECT_NEAR(k.Scene.mEffects[0].Position.X, 0.8f, 1e-4f) << c.Name;
      EXPECT_NEAR(k.Scene.mEffects[0].Position.Y, 0, 1e-4f) << c.Name;
    }
  }
}

TEST(Shadow, KickFeedBack) {
  struct Case {
    long double AttackerHealth;
    bool FeedBack;
    long double Expected;
  };
  // The target's feedback of 0.1 on damage 8 returns 0.8 to the kicker, so 100 becomes 99.2 and
  // 5.5 becomes 4.7. At health 5 the kicker keeps 5, and without the feedback flag it keeps 100.
  const Case cases[] = {{100, true, 99.2L}, {100, false, 100}, {5, true, 5}, {5.5L, true, 4.7L}};
  for (const Case& c : cases) {
    KickFixture k;
    k.Attacker->InitHealth(100, c.AttackerHealth);
    // The target is dynamic so the push can be measured as velocity.
    auto* target = k.Add<Crate>(1, 0, 0.4f, 0.4f, b2_dynamicBody, fgPrimary, fmWood);
    target->InitHealth(100, -1);
    target->mDamageFeedBack = 0.1f;
    ASSERT_TRUE(k.Kick(8, c.FeedBack));
    EXPECT_NEAR(static_cast<double>(k.Attacker->Health()), static_cast<double>(c.Expected), 1e-5);
    // The target loses the full 8 whether or not feedback is on.
    EXPECT_EQ(target->Health(), 92);
    // The target was pushed (a non-character takes half the impulse).
    EXPECT_NEAR(target->MainBody()->GetLinearVelocity().x, 5 / target->MainBody()->GetMass(), 1e-4f);
  }
}

// The target dies of the blow: the effect still comes from the material recorded before it,
// and nothing touches the destroyed target.
TEST(Shadow, KickTargetThatDies) {
  KickFixture k;
  auto* target = k.Add<Crate>(1, 0, 0.4f, 0.4f, b2_dynamicBody, fgPrimary, fmOrganicBlue);
  target->InitHealth(1, -1);
  // A weak reference lets the test observe the destruction without touching freed memory.
  TzWeakRef<TzEntity> ref(target);
  ASSERT_TRUE(k.Kick(5));
  EXPECT_FALSE(ref);
  // The stored kick result reads as empty once its target is gone.
  EXPECT_FALSE(k.Attacker->KickQuery().mAttackedEntity);
  ASSERT_EQ(k.Scene.mEffects.size(), 1u);
  EXPECT_EQ(k.Scene.mEffects[0].Kind, sekAttackBlood);
  // Color 2 is the blue organic colour, taken from the material recorded before the target died.
  EXPECT_EQ(k.Scene.mEffects[0].Color, 2);
  // Stepping afterwards checks that no later update touches the dead target.
  k.Run(2);
}

TEST(Shadow, KickDirMirrorsForLeftFacing) {
  KickFixture k;
  k.Attacker->TurnLeft();
  auto* left = k.Add<Crate>(-1, 0, 0.4f, 0.4f, b2_dynamicBody, fgPrimary, fmWood);
  left->InitHealth(100, -1);
  // Same arguments as Kick; when facing left the hit lands at -0.8 and the push goes left,
  // mirroring KickTable's 0.8.
  ASSERT_TRUE(k.Attacker->KickObjectDir(5, 10, 0, 1, 0, 1, 1, false));
  EXPECT_EQ(left->Health(), 95);
  EXPECT_LT(left->MainBody()->GetLinearVelocity().x, 0);
  EXPECT_NEAR(k.Scene.mEffects.at(0).Position.X, -0.8f, 1e-4f);
}

TEST(Shadow, EnumEntities) {
  WorldFixture w;
  auto* searcher = w.Add<Crate>(0, 3, 0.5f, 0.5f, b2_staticBody);
  auto* character = w.Add<TestCharacter>(1, 3.5f);
  auto* crate = w.Add<Crate>(-1, 3, 0.5f, 0.5f, b2_staticBody);
  // Only this crate is marked usable, so the filtered search below must return it alone.
  crate->mSettings |= EntitySettingBit(esUsable);
  auto* membrane = w.Add<Crate>(0.5f, 2, 0.5f, 0.5f, b2_staticBody);
  // A top membrane keeps this crate out of the search.
  SetFixtureMembrane(membrane->MainBody()->GetFixtureList(), fmmTop);
  auto count = [](const std::vector<TzWeakRef<TzEntity>>& aList, TzEntity* aEntity) {
    return std::count_if(aList.begin(), aList.end(), [&](const TzWeakRef<TzEntity>& r) { return r == aEntity; });
  };
  // A box that reaches the floor (walls) and everything else.
  const auto& all = searcher->EnumEntities({}, 0, 0, 0, 6, 4);
  EXPECT_EQ(count(all, searcher), 0);
  EXPECT_EQ(count(all, w.Walls), 0);
  EXPECT_EQ(count(all, membrane), 0);
  EXPECT_EQ(count(all, character), 3);  // foot, head and trunk
  EXPECT_EQ(count(all, crate), 1);
  EXPECT_EQ(all.size(), 4u);
  // The search returns a reference to a list the searcher keeps, so every call refills the same
  // vector, and an earlier reference such as all sees the later results.
  EXPECT_EQ(&searcher->GetLastEnumedEntities(), &all);
  const auto& usable = searcher->EnumEntities({}, EntitySettingBit(esUsable), 0, 0, 6, 4);
  ASSERT_EQ(usable.size(), 1u);
  EXPECT_TRUE(usable[0] == crate);
  // Filtering by class keeps the three character fixtures and drops the crate.
  const auto& characters = searcher->EnumEntities(EntityClass<TestCharacter>(), 0, 0, 0, 6, 4);
  EXPECT_EQ(characters.size(), 3u);
  crate->Destroy();
  const auto& again = searcher->EnumEntities({}, 0, 0, 0, 6, 4);
  // Destroyed entities are left out: the crate is gone and the three character entries remain.
  EXPECT_EQ(again.size(), 3u);
}

TEST(Shadow, LineOfSight) {
  WorldFixture w;
  auto* a = w.Add<Crate>(-3, 3, 0.5f, 0.5f, b2_staticBody);
  auto* b = w.Add<Crate>(3, 3, 0.5f, 0.5f, b2_staticBody);
  EXPECT_TRUE(a->LineOfSight(b, 0, 0));
  auto* character = w.Add<TestCharacter>(0, 3.5f);  // characters block no sight
  EXPECT_TRUE(a->LineOfSight(b, 0, 0));
  // fgSolid blocks sight where the character does not.
  auto* wall = w.Add<Crate>(1, 3, 0.5f, 2.0f, b2_staticBody, fgSolid);
  EXPECT_FALSE(a->LineOfSight(b, 0, 0));
  EXPECT_TRUE(a->LineOfSight(b, -2, -2));  // over it
  wall->Destroy();
  EXPECT_TRUE(a->LineOfSight(b, 0, 0));
  // A null target yields false.
  EXPECT_FALSE(a->LineOfSight(nullptr, 0, 0));
  (void)character;
}

namespace {

// Inventories that count the engine's two walks over them.
struct WalkCount {
  // The delta times passed to every AcceptInfluence call, in order.
  std::vector<float> Influence;
  int Drops = 0;
};
// This is global because the engine creates the inventories through the factory and the test has
// no other handle on them; it is reset at the start of the test.
WalkCount gWalks;

class CountingInventory : public TzInventoryBase {
 public:
  using TzInventoryBase::TzInventoryBase;
  void AcceptInfluence(float aDeltaTime) override { gWalks.Influence.push_back(aDeltaTime); }
  void DropAll() override { ++gWalks.Drops; }
};

}  // namespace

TEST(Shadow, InventoriesComeFromTheInstalledFactoryAndTheirWalksRun) {
  gWalks = {};
  {
    WorldFixture w(false);
    auto* plain = new Crate(w.World.get());
    // Only entities constructed while this factory is installed get counting inventories; plain
    // was built before it.
    TzShadowEntity::SetInventoryFactory([](TzObject* aParent) -> TzInventoryBase* {
      return new CountingInventory(aParent);
    });
    auto* counted = new Crate(w.World.get());
    // Cleared so that later entities get the engine's plain inventories again.
    TzShadowEntity::SetInventoryFactory(nullptr);
    // Without a factory the inventories are the engine's empty ones, children of the entity.
    EXPECT_EQ(typeid(*plain->Inventory_Main()), typeid(TzInventoryBase));
    EXPECT_EQ(plain->Inventory_Influence()->Parent(), plain);
    EXPECT_TRUE(dynamic_cast<CountingInventory*>(counted->Inventory_Extended()));
    // plain's inventories do not count, so this drop leaves Drops at zero.
    plain->DropMainInventory();
    // Two steps of 0.02 seconds, each walking the influence inventories once.
    w.Run(2, 0.02f);
    EXPECT_EQ(gWalks.Influence, (std::vector<float>{0.02f, 0.02f}));  // the counted entity's influence only
    counted->DropMainInventory();
    EXPECT_EQ(gWalks.Drops, 1);
  }
}
