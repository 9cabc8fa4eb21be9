// The world objects at a fixed step: breaking crates and barrels, the barrel's frames, the
// dumpster's push, brake and lid, the metal box's loot, usable zones, breakable blocks, the
// damper's spring and the exit arrows.
#include <cmath>
#include <limits>

#include "Core/zLog.h"
#include "Items/zgHeroItems.h"
#include "Items/zgItems_Misc.h"
#include "Items/zgItems_Weapons.h"
#include "ObjectsFixtures.h"
#include "Objects/zgWorldObjects.h"

namespace {

// The pieces of an item class lying in the world.
float LyingCount(const std::vector<TzInventoryEntity*>& aLying, const TzInventoryItemClass& aClass) {
  // Adds up Count over every lying entity whose item is exactly this class, so one stack of two
  // boards and two single boards both give 2. Entities with no item are skipped.
  float n = 0;
  for (const TzInventoryEntity* e : aLying)
    if (e->InventoryItem() && aClass.IsExactly(e->InventoryItem())) n += e->InventoryItem()->Count();
  return n;
}

// A null body or a body with no fixture gives default attributes, so an assertion on a missing
// body fails a comparison instead of crashing. Only the first fixture is read.
const TzFixtureAttributes Attributes(const b2Body* aBody) {
  return aBody && aBody->GetFixtureList() ? TzFixtureAttributes::Of(aBody->GetFixtureList()) : TzFixtureAttributes{};
}

// A heavy block that counts the impulses it hears and never breaks.
class Ram : public Crate {
 public:
  // The settings are assigned, not combined, so only esUseMainBodyPos is set. A health of 1e6
  // keeps the ram whole under every impulse these tests produce.
  explicit Ram(TzObject* aParent) : Crate(aParent, 1.5f, 1.5f) {
    mSettings = EntitySettingBit(esUseMainBodyPos);
    InitHealth(1e6L, -1);
  }
  // Counts first and then forwards to Crate, so the ram still reacts as an ordinary crate.
  void OnImpulse(TzEntityObject* aOther, float aImpulse) override {
    ++mImpulses;
    Crate::OnImpulse(aOther, aImpulse);
  }
  int mImpulses = 0;
};

// Both read the Box2D world directly, so they count every body and joint, including wheels and
// anchors that are not any entity's main body.
int JointCount(TzWorld& aWorld) { return aWorld.Physics().mWorld->GetJointCount(); }
int BodyCount(TzWorld& aWorld) { return aWorld.Physics().mWorld->GetBodyCount(); }

}  // namespace

// The table pins the wrap-around at the edges: 360 and 720 give frame 35 while -360 gives 0. NaN
// and infinity both give frame 0, not an index outside the frames.
TEST(BarrelFrame, FollowsTheAngleInWholeTurns) {
  const struct {
    float Angle;
    int32_t Frame;
  } cases[] = {
      {-90, 26}, {0, 0},       {360, 35},  {720, 35}, {-360, 0},  {180, 17},
      {450, 8},  {-450, 26},   {1e9f, 27}, {std::numeric_limits<float>::quiet_NaN(), 0},
      {std::numeric_limits<float>::infinity(), 0},
  };
  // The angle is streamed so that a failing row can be identified.
  for (const auto& c : cases) EXPECT_EQ(BarrelFrame(c.Angle), c.Frame) << c.Angle;
}

TEST_F(ObjectsTest, BarrelShowsItsTurningThroughItsFramesWithoutTurningThePicture) {
  auto* barrel = New<TzBarrel>(0, 3.5f);
  Run(0.3f);
  TzAnimTextureSprite* sprite = barrel->MainAnimSprite();
  ASSERT_TRUE(sprite);
  // The largest frame the table expects is 35, so at least 36 frames are needed for every result
  // to be a valid index.
  ASSERT_GE(sprite->FramesCount(), 36u);
  // The animation is not playing: the frame is chosen from the angle, not advanced over time.
  EXPECT_FALSE(sprite->mAnimActive);
  // Angles off the frames' edges: a body keeps its angle in radians.
  for (const float degrees : {-90.0f, 0.0f, 100.0f, 355.0f, 715.0f, -460.0f}) {
    // Dividing by 57.29577951308232 converts degrees to radians. The angles 715 and -460 test
    // wrap-around beyond one turn.
    barrel->MainBody()->SetTransform(barrel->MainBody()->GetPosition(), degrees / 57.29577951308232f);
    // Update(0) re-reads the body's angle without advancing time.
    barrel->Update(0);
    EXPECT_EQ(sprite->AnimPos(), static_cast<float>(BarrelFrame(degrees))) << degrees;
    EXPECT_EQ(sprite->mAngle, 0) << degrees;
  }
  // Pushed along the floor it rolls, and its frame moves on.
  barrel->MainBody()->SetTransform(barrel->MainBody()->GetPosition(), 0);
  barrel->MainBody()->SetLinearVelocity({3, 0});
  Run(0.4f);
  // Travelling more than 0.5 from x 0 with a nonzero frame shows that the body rolled and turned,
  // while mAngle stays 0.
  EXPECT_GT(barrel->Position().X, 0.5f);
  EXPECT_GT(sprite->AnimPos(), 0);
  EXPECT_EQ(sprite->mAngle, 0);
}

TEST_F(ObjectsTest, CrateKickedToZeroCrashesOnceSpillsTwoBoardsAndLetsBlowsPass) {
  auto* crate = New<TzWoodenCrate>(0, 3.5f);
  Run(0.5f);
  TzAnimTextureSprite* sprite = crate->MainAnimSprite();
  ASSERT_TRUE(sprite);
  EXPECT_FALSE(sprite->mAnimActive);
  EXPECT_EQ(sprite->AnimPos(), 0);
  // The intact crate collides in the primary group; the wreck later moves to the secondary group.
  EXPECT_EQ(Attributes(crate->MainBody()).Group, fgPrimary);
  const b2Vec2 at = crate->MainBody()->GetPosition();
  // The kicks are aimed along this offset from the hero to the crate.
  const float dx = crate->Position().X - mHero->Position().X, dy = crate->Position().Y - mHero->Position().Y;

  // One kick of 20 brings the crate's health to zero. It is not destroyed but turns into a wreck.
  ASSERT_TRUE(mHero->KickObject(20, 0, 0, dx, dy, 0.3f, 0.3f, false));
  EXPECT_EQ(crate->Health(), 0);
  EXPECT_FALSE(crate->Destroyed());
  EXPECT_EQ(SoundsNamed(*crate, u"Sounds:Surround\\box_crash.wav"), 1);
  // The wreck: a new body where the crate stood, that characters and blows pass.
  ASSERT_TRUE(crate->MainBody());
  EXPECT_FLOAT_EQ(crate->MainBody()->GetPosition().x, at.x);
  EXPECT_FLOAT_EQ(crate->MainBody()->GetPosition().y, at.y);
  EXPECT_EQ(Attributes(crate->MainBody()).Group, fgSecondary);
  EXPECT_EQ(Attributes(crate->MainBody()).Material, fmWood);
  EXPECT_EQ(sprite->ZOrder(), 5);
  EXPECT_TRUE(sprite->mAnimActive);
  // The same kick now returns false, because the secondary-group wreck lets blows pass.
  EXPECT_FALSE(mHero->KickObject(20, 0, 0, dx, dy, 0.3f, 0.3f, false));

  Run(1.0f);
  // After one second exactly two boards lie in the world.
  EXPECT_EQ(LyingCount(All<TzInventoryEntity>(), InventoryItemClass<TzII_Board_01>()), 2);
  // The breaking frames played once to the last.
  EXPECT_EQ(sprite->AnimPos(), sprite->AnimStop());
  EXPECT_EQ(SoundsNamed(*crate, u"Sounds:Surround\\box_crash.wav"), 1);

  // A later strong impulse breaks the wreck again: a crash, a new body, no more boards.
  // (The new body starts at rest: the moving wreck stops.)
  crate->MainBody()->SetLinearVelocity({0, -3});
  // An impulse of 5000 from the walls entity breaks the wreck again.
  crate->OnImpulse(mWalls, 5000);
  EXPECT_EQ(SoundsNamed(*crate, u"Sounds:Surround\\box_crash.wav"), 2);
  EXPECT_EQ(crate->MainBody()->GetLinearVelocity().y, 0);
  EXPECT_EQ(Attributes(crate->MainBody()).Group, fgSecondary);
  Run(0.5f);
  // Still 2 boards: boards spill only on the first break.
  EXPECT_EQ(LyingCount(All<TzInventoryEntity>(), InventoryItemClass<TzII_Board_01>()), 2);
}

TEST_F(ObjectsTest, ACharacterIsStoppedByACrateAndWalksThroughItsWreck) {
  // The loop runs twice, once with an intact crate and once with a wreck. Each pass destroys its
  // crate at the end, so the second pass starts with only its own crate.
  for (const bool broken : {false, true}) {
    SCOPED_TRACE(broken ? "wreck" : "crate");
    auto* crate = New<TzWoodenCrate>(0, 3.5f);
    mHero->MainBody()->SetTransform({-3, mHero->MainBody()->GetPosition().y}, 0);
    Run(0.3f);
    // SetHealth(0) breaks the crate without a kick.
    if (broken) crate->SetHealth(0);
    for (int i = 0; i < 200; ++i) {
      // Only the horizontal speed is forced to 4 on each of the 200 steps; the vertical speed is
      // kept, so gravity still acts on the hero.
      mHero->MainBody()->SetLinearVelocity({4, mHero->MainBody()->GetLinearVelocity().y});
      Step();
    }
    // Through the wreck the hero passes x 1.5. An intact crate holds him more than 0.5 short of
    // its centre.
    if (broken)
      EXPECT_GT(mHero->Position().X, 1.5f);
    else
      EXPECT_LT(mHero->Position().X, crate->Position().X - 0.5f);
    crate->Destroy();
  }
}

TEST_F(ObjectsTest, BarrelBreaksIntoASecondaryBodyAndDropsItsBoardsOnce) {
  auto* barrel = New<TzBarrel>(2, 3.5f);
  Run(0.3f);
  const b2Vec2 at = barrel->MainBody()->GetPosition();
  barrel->SetHealth(0);
  EXPECT_FALSE(barrel->Destroyed());
  // The barrel's wreck is metal and free to rotate, unlike the crate's wooden wreck.
  EXPECT_EQ(Attributes(barrel->MainBody()).Group, fgSecondary);
  EXPECT_EQ(Attributes(barrel->MainBody()).Material, fmMetal);
  EXPECT_FALSE(barrel->MainBody()->IsFixedRotation());
  EXPECT_FLOAT_EQ(barrel->MainBody()->GetPosition().x, at.x);
  EXPECT_EQ(barrel->MainAnimSprite()->ZOrder(), 9);
  // This break queues no sound.
  EXPECT_TRUE(barrel->Sounds().empty());
  Run(0.5f);
  // A later strong impulse on the wreck drops no more boards, so the count stays at 2.
  barrel->OnImpulse(mWalls, 5000);
  Run(0.5f);
  EXPECT_EQ(LyingCount(All<TzInventoryEntity>(), InventoryItemClass<TzII_Board_01>()), 2);
}

// Several strong contacts on one crate in one frame: it breaks in the middle of the dispatch
// and rebuilds its body, and the events after that still reach whom they concern.
TEST_F(ObjectsTest, SeveralImpulsesOnOneCrateInOneFrame) {
  auto* crate = New<TzWoodenCrate>(0, 3.6f);
  Run(0.3f);
  // A health of 0.5 lets either ram's impact break the crate.
  crate->SetHealth(0.5L);
  Ram* left = new Ram(mWorld.get());
  left->SetPosition({-1.5f, 3.45f});
  Ram* right = new Ram(mWorld.get());
  right->SetPosition({1.5f, 3.45f});
  // The rams start at ±1.5 and close at 50 each, so both reach the crate within the same step.
  left->MainBody()->SetLinearVelocity({50, 0});
  right->MainBody()->SetLinearVelocity({-50, 0});
  uint32_t eventsWhenBroken = 0;
  // The loop stops on the step in which the crate breaks, or after 20 steps. eventsWhenBroken
  // therefore holds that step's impulse event count.
  for (int i = 0; i < 20 && crate->Health() > 0; ++i) {
    Step();
    eventsWhenBroken = mWorld->Physics().ImpulseEventsCount();
  }
  EXPECT_EQ(crate->Health(), 0);
  // At least two events in the breaking step show that the dispatch went on after the body was
  // rebuilt.
  EXPECT_GE(eventsWhenBroken, 2u);
  // The second strong impact of that frame breaks the wreck again.
  EXPECT_GE(SoundsNamed(*crate, u"Sounds:Surround\\box_crash.wav"), 1);
  EXPECT_EQ(Attributes(crate->MainBody()).Group, fgSecondary);
  // Both rams heard their impacts.
  EXPECT_GE(left->mImpulses, 1);
  EXPECT_GE(right->mImpulses, 1);
  Run(0.5f);
  EXPECT_EQ(LyingCount(All<TzInventoryEntity>(), InventoryItemClass<TzII_Board_01>()), 2);
}

TEST_F(ObjectsTest, DumpsterIsPushedByTheHeroOnlyAndBrakesToAStop) {
  auto* dumpster = New<TzDumpster01>(2, 2.5f);
  Run(1.0f);
  ASSERT_TRUE(dumpster->WheelA() && dumpster->WheelB());
  // The wheels were dragged along to where the dumpster stands.
  EXPECT_NEAR(dumpster->WheelA()->GetPosition().x, dumpster->Position().X + 0.5425f, 0.05f);
  EXPECT_NEAR(dumpster->WheelB()->GetPosition().x, dumpster->Position().X - 0.5425f, 0.05f);
  EXPECT_TRUE(mHero->Position().X < dumpster->Position().X);

  const auto velocityX = [&] { return dumpster->MainBody()->GetLinearVelocity().x; };
  // Each use by the hero adds 1 to the velocity in the direction he faces. Two uses facing right
  // give 2; after TurnLeft, one use brings it back to 1.
  EXPECT_EQ(dumpster->DoUsedBy(mHero), urInteract);
  EXPECT_NEAR(velocityX(), 1, 0.05f);
  EXPECT_EQ(dumpster->DoUsedBy(mHero), urInteract);
  EXPECT_NEAR(velocityX(), 2, 0.05f);
  mHero->TurnLeft();
  EXPECT_EQ(dumpster->DoUsedBy(mHero), urInteract);
  EXPECT_NEAR(velocityX(), 1, 0.05f);
  // Anyone else: nothing.
  Crate* other = New<Crate>(-3, 3.5f);
  // Another entity and a null user both return urNone and leave the velocity at 1.
  EXPECT_EQ(dumpster->DoUsedBy(other), urNone);
  EXPECT_EQ(dumpster->DoUsedBy(nullptr), urNone);
  EXPECT_NEAR(velocityX(), 1, 0.05f);

  const float x0 = dumpster->Position().X;
  Run(0.2f);
  EXPECT_GT(dumpster->Position().X, x0 + 0.05f);
  // After another second the brake has brought the velocity to within 0.02 of zero.
  Run(1.0f);
  EXPECT_NEAR(velocityX(), 0, 0.02f);
  EXPECT_EQ(dumpster->mName, u"Мусорный контейнер");
}

TEST_F(ObjectsTest, ACharacterStandsOnTheDumpstersLidAndWalksThroughItsBox) {
  auto* dumpster = New<TzDumpster01>(0, 3.0f);
  Run(1.0f);
  // Y grows downward here, so subtracting the two offsets gives the lid's upper surface.
  const float lidTop = dumpster->Position().Y - 0.6975f - 0.03875f;
  // Set down just above it, the hero lands on the lid and stays there.
  mHero->MainBody()->SetTransform({0, lidTop - 0.4f}, 0);
  mHero->MainBody()->SetAwake(true);
  Run(2.0f);
  // The hero ends between 0.4 above the lid and 0.01 below it, so he rests on the lid and has not
  // fallen into the box.
  EXPECT_LT(mHero->Position().Y, lidTop + 0.01f);
  EXPECT_GT(mHero->Position().Y, lidTop - 0.4f);
  // Beside it, on the floor, he walks through.
  mHero->MainBody()->SetTransform({-3, kFloorTop - 1}, 0);
  Run(0.3f);
  for (int i = 0; i < 150; ++i) {
    mHero->MainBody()->SetLinearVelocity({4, mHero->MainBody()->GetLinearVelocity().y});
    Step();
  }
  EXPECT_GT(mHero->Position().X, 1.5f);
}

TEST_F(ObjectsTest, WheelsAndJointsDieWithTheirEntity) {
  const int bodies = BodyCount(*mWorld);
  auto* dumpster = New<TzDumpster01>(0, 3.0f);
  auto* damper = mWorld->NewEntity<TzDamper>(4, 3.0f);
  damper->SetupBody(4, 3.0f, 1.5f, 0.2f, fmmTop, fmMetal);
  // The two entities add five bodies in total. The joint count of 3 is absolute, so the fixture
  // must hold no joints beforehand.
  EXPECT_EQ(BodyCount(*mWorld), bodies + 5);
  EXPECT_EQ(JointCount(*mWorld), 3);
  Run(0.2f);
  dumpster->Destroy();
  damper->Destroy();
  // Destroy removes the bodies and joints at once, before any further step.
  EXPECT_EQ(BodyCount(*mWorld), bodies);
  EXPECT_EQ(JointCount(*mWorld), 0);
  // Stepping after the removal checks that nothing left behind still refers to the destroyed
  // bodies.
  Run(0.2f);
}

TEST_F(ObjectsTest, MetalBoxGivesItsLootOnceToTheHero) {
  auto* box = New<TzMetallBox01>(-5, 3.9f);
  TzInventory* loot = MainInventory(box);
  ASSERT_TRUE(loot);
  loot->Add(InventoryItemClass<TzII_Board_01>(), 3, -1);
  // The pistol is added with status 5; the hero's copy is later checked to carry that status.
  loot->Add(InventoryItemClass<TzII_Pistol_01>(), 1, 5);
  int calls = 0;
  box->mOnUse = [&] { ++calls; };
  Run(0.2f);
  Crate* other = New<Crate>(-3, 3.5f);
  // A non-hero user gets urNone, the loot is untouched and the callback is not run.
  EXPECT_EQ(box->DoUsedBy(other), urNone);
  EXPECT_EQ(loot->ItemCount(), 2u);
  EXPECT_EQ(calls, 0);

  // Picking up runs the callback once, clears both the usable flag and mOnUse, and moves every
  // item to the hero.
  EXPECT_EQ(box->DoUsedBy(mHero), urPickup);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(box->Has(esUsable));
  EXPECT_FALSE(box->mOnUse);
  EXPECT_TRUE(mHero->Main().HaveObject(InventoryItemClass<TzII_Board_01>(), 3));
  const TzInventoryItem* pistol = nullptr;
  for (size_t i = 0; i < mHero->Main().ItemCount(); ++i)
    if (InventoryItemClass<TzII_Pistol_01>().IsExactly(mHero->Main().Item(i))) pistol = mHero->Main().Item(i);
  ASSERT_TRUE(pistol);
  EXPECT_EQ(pistol->Status(), 5);
  Run(0.1f);
  // The box's inventory is found empty after a step.
  EXPECT_EQ(loot->ItemCount(), 0u);
  // No longer offered: the hero's search for usable things passes it by.
  EXPECT_TRUE(mHero->EnumEntities(TzEntityClass{}, EntitySettingBit(esUsable), box->Position().X - mHero->Position().X,
                                  0, 2, 2)
                  .empty());
}

TEST_F(ObjectsTest, UsableZoneAnswersTheHeroWithItsUsageType) {
  auto* zone = new TzUsable(mWorld.get());
  zone->SetupBody(-6, 3.5f, 1, 1);
  zone->mUsageType = urPickup;
  std::vector<TzUsedByResult> seenDuring;
  int calls = 0;
  zone->mOnUse = [&] { ++calls; };
  Run(0.1f);
  // SetupBody places the zone at its given coordinates; the body is static and in the secondary
  // group.
  EXPECT_EQ(zone->Position().X, -6);
  EXPECT_EQ(Attributes(zone->MainBody()).Group, fgSecondary);
  EXPECT_EQ(zone->MainBody()->GetType(), b2_staticBody);
  Crate* other = New<Crate>(-3, 3.5f);
  EXPECT_EQ(zone->DoUsedBy(other), urNone);
  EXPECT_EQ(calls, 0);
  // Unlike the metal box, the zone stays usable: two uses by the hero run the callback twice.
  EXPECT_EQ(zone->DoUsedBy(mHero), urPickup);
  EXPECT_EQ(zone->DoUsedBy(mHero), urPickup);
  EXPECT_EQ(calls, 2);
  // The hero's search for usable things finds it where he stands.
  const auto& found = mHero->EnumEntities(TzEntityClass{}, EntitySettingBit(esUsable), 0, -0.95f, 1, 1.9f);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].Get(), zone);
}

TEST_F(ObjectsTest, SetupBodyWithoutSizeLogsTheClassAndBuildsNothing) {
  LogCapture log;
  auto* zone = new TzUsable(mWorld.get());
  // A zero width, a negative height and a NaN width are each rejected.
  zone->SetupBody(0, 3, 0, 1);
  auto* block = new TzBreakable(mWorld.get());
  block->SetupBody(0, 3, 1, -2);
  auto* damper = new TzDamper(mWorld.get());
  damper->SetupBody(0, 3, std::numeric_limits<float>::quiet_NaN(), 1, fmmTop, fmMetal);
  // Bodies are counted after all three calls and compared again after a run, so no body is created
  // later either.
  const int bodies = BodyCount(*mWorld);
  EXPECT_FALSE(zone->MainBody());
  EXPECT_FALSE(block->MainBody());
  EXPECT_FALSE(damper->MainBody());
  EXPECT_FALSE(damper->AnchorBody());
  // Each class name appears in the log exactly once.
  EXPECT_EQ(log.Count(u"TzUsable"), 1);
  EXPECT_EQ(log.Count(u"TzBreakable"), 1);
  EXPECT_EQ(log.Count(u"TzDamper"), 1);
  Run(0.2f);
  EXPECT_EQ(BodyCount(*mWorld), bodies);
  // A zone with no body still answers the hero, with urInteract since mUsageType was never set.
  EXPECT_EQ(zone->DoUsedBy(mHero), urInteract);
}

TEST_F(ObjectsTest, BreakableDiesAtItsHealthAfterItsActionWithWhatHangsUnderIt) {
  auto* block = new TzBreakable(mWorld.get());
  block->SetPosition({-5, 3.2f});
  block->SetupBody(-5, 3.2f, 0.6f, 2);
  // With a health of 30, the first kick of 20 leaves the block alive and the second destroys it.
  block->InitHealth(30, -1);
  auto* child = new TzUsable(block);
  child->SetupBody(-5, 3.2f, 0.5f, 0.5f);
  // The weak references turn false once their entities are destroyed, which lets the test observe
  // the order of destruction.
  const TzWeakRef<TzEntity> childRef(child), blockRef(block);
  bool childAliveInAction = false;
  int actions = 0;
  // The action records whether the child is still alive when it runs. The child dies only after
  // the action.
  block->mOnDestroy = [&] {
    ++actions;
    childAliveInAction = static_cast<bool>(childRef);
  };
  Run(0.1f);
  EXPECT_EQ(block->Position().Y, 3.2f);
  EXPECT_EQ(Attributes(block->MainBody()).Group, fgPrimary);
  const float dx = -5 - mHero->Position().X, dy = 3.2f - mHero->Position().Y;
  EXPECT_TRUE(mHero->KickObject(20, 0, 0, dx, dy, 0.3f, 0.3f, false));
  EXPECT_TRUE(blockRef);
  EXPECT_TRUE(mHero->KickObject(20, 0, 0, dx, dy, 0.3f, 0.3f, false));
  EXPECT_EQ(actions, 1);
  EXPECT_TRUE(childAliveInAction);
  EXPECT_FALSE(blockRef);
  EXPECT_FALSE(childRef);
  Run(0.1f);
  // Once the block is gone, the same kick hits nothing.
  EXPECT_FALSE(mHero->KickObject(20, 0, 0, dx, dy, 0.3f, 0.3f, false));
}

TEST_F(ObjectsTest, DamperStaysWithinItsTravelUnderAStackedLoad) {
  auto* damper = mWorld->NewEntity<TzDamper>(0, 0);
  // SetupBody moves the entity from (0, 0), where it was created, to (0, 3).
  damper->SetupBody(0, 3.0f, 2, 0.2f, fmmTop, fmMetal);
  EXPECT_EQ(Attributes(damper->MainBody()).Group, fgSolid);
  EXPECT_EQ(Attributes(damper->MainBody()).Membrane, fmmTop);
  EXPECT_EQ(Attributes(damper->MainBody()).Material, fmMetal);
  // The anchor body has no collision group.
  EXPECT_EQ(Attributes(damper->AnchorBody()).Group, fgNothing);
  // Three crates of weight 1 are stacked upward at Y 2.3, 1.25 and 0.2.
  for (int i = 0; i < 3; ++i) New<Crate>(0, 2.3f - i * 1.05f)->SetWeight(1);
  // Since Y grows downward, lowest tracks the largest Y and highest tracks the smallest.
  float lowest = 3, highest = 3;
  for (int i = 0; i < 300; ++i) {
    Step();
    lowest = std::max(lowest, damper->Position().Y);
    highest = std::min(highest, damper->Position().Y);
  }
  // The damper may travel up to 0.03 each way, plus 0.005 of tolerance.
  EXPECT_LE(lowest - 3, 0.03f + 0.005f);
  EXPECT_LE(3 - highest, 0.03f + 0.005f);
  EXPECT_NEAR(damper->Position().X, 0, 0.005f);
  // The load rests on it.
  EXPECT_LT(All<Crate>().front()->Position().Y, 3.0f);
}

TEST_F(ObjectsTest, ExitArrowAnswersAnyoneAndGoesNowhereWithoutANextScene) {
  auto* arrow = New<TzRightArrowExit>(2, 3);
  EXPECT_TRUE(arrow->Has(esUsable));
  EXPECT_EQ(arrow->mName, u"Следующая локация");
  ASSERT_TRUE(arrow->Light());
  EXPECT_EQ(mLayer->LightSources().size(), 1u);
  // The glow has a green channel of 1 and a falloff distance of 2.
  EXPECT_EQ(arrow->Light()->LightColor.G, 1);
  EXPECT_EQ(arrow->Light()->FalloffDistance, 2);
  EXPECT_EQ(Attributes(arrow->MainBody()).Group, fgNothing);
  Crate* other = New<Crate>(-3, 3.5f);
  // Any user, hero or not, gets urInteract.
  EXPECT_EQ(arrow->DoUsedBy(other), urInteract);
  EXPECT_EQ(arrow->DoUsedBy(mHero), urInteract);
  // Found by the hero's search although nothing collides with it.
  EXPECT_FALSE(mHero->EnumEntities(TzEntityClass{}, EntitySettingBit(esUsable), 2 - mHero->Position().X,
                                   3 - mHero->Position().Y, 1, 1)
                   .empty());
  // The shadow is a cyan glow.
  ASSERT_TRUE(arrow->Shadow());
  EXPECT_EQ(arrow->Shadow()->mBlendMode, bmAdd);
  arrow->Destroy();
  // Destroy removes the light from the layer at once.
  EXPECT_TRUE(mLayer->LightSources().empty());
  Run(0.1f);
}

TEST_F(ObjectsTest, WithoutTheirPicturesCratesStillCollideAndBreak) {
  // Hiding both textures makes them unavailable to the crates.
  mMedia->Hidden = {u"Obj:Crate\\Crate_Color.png", u"Obj:Crate\\Crate_Normals.png"};
  auto* first = New<TzWoodenCrate>(-2, 3.5f);
  auto* second = New<TzWoodenCrate>(2, 3.5f);
  Run(0.5f);
  // Resting on the floor, told once per picture.
  EXPECT_NEAR(first->Position().Y, kFloorTop - 1.045f / 2, 0.02f);
  // One message per missing picture, even though two crates use them.
  EXPECT_EQ(BoxesWith(u"Crate_Color.png"), 1);
  EXPECT_EQ(BoxesWith(u"Crate_Normals.png"), 1);
  // One crate is broken through health and the other through an impulse; both spill boards, 4 in
  // total.
  first->SetHealth(0);
  second->OnImpulse(mWalls, 5000);
  Run(0.5f);
  EXPECT_EQ(Attributes(first->MainBody()).Group, fgSecondary);
  EXPECT_EQ(second->Health(), 0);
  EXPECT_EQ(LyingCount(All<TzInventoryEntity>(), InventoryItemClass<TzII_Board_01>()), 4);
}
