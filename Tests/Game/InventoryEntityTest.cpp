// An item lying in the world: built from its item, placed by its carrier, thrown at a body.
#include "Items/zgItems_Misc.h"
#include "Items/zgItems_Weapons.h"
#include "ItemsFixtures.h"
#include "Objects/zgWorldObjects.h"

namespace {

// An item that remembers what its throw struck.
class StrikeItem : public TzInventoryItem {
 public:
  using TzInventoryItem::TzInventoryItem;
  void Initialize() override {
    fWeight = 2;
    mThrowAttackForce = 1.5f;
  }
  void OnThrowDamageEntity(TzEntity* aEntity, const TzPoint2f&) override {
    ++mStrikes;
    mStruck = aEntity;
  }
  int mStrikes = 0;
  TzEntity* mStruck = nullptr;
};

// A body to throw at: primary group, 100 health.
class Target : public Crate {
 public:
  explicit Target(TzObject* aParent) : Crate(aParent, 0.6f, 1.5f) { InitHealth(100, -1); }
};

}  // namespace

// The hero stands at (1, 4.2), and the entity is expected within half a unit of the hero's x and
// at y 4.3, which is 0.1 more than the hero's y.
TEST(InventoryEntity, SetupTakesTheItemOverNextToItsCarrier) {
  ItemWorld w;
  w.Hero->SetPosition({1, 4.2f});
  TzInventoryItem* knife = w.Give<TzII_Knife_01>(1);
  // CreateEntity(false) takes the knife out of the main inventory (item count drops to 0), makes
  // the new entity its parent and leaves the entity not flagged as thrown.
  auto* entity = static_cast<TzInventoryEntity*>(knife->CreateEntity(false));
  ASSERT_TRUE(entity);
  EXPECT_EQ(entity->InventoryItem(), knife);
  EXPECT_EQ(knife->Parent(), entity);
  EXPECT_EQ(w.Hero->Main().ItemCount(), 0u);
  EXPECT_FALSE(entity->Thrown());
  EXPECT_NEAR(entity->Position().X, 1, 0.5001);
  EXPECT_FLOAT_EQ(entity->Position().Y, 4.3f);
  EXPECT_FLOAT_EQ(entity->ShadowYOffset(), -0.03f);
  EXPECT_EQ(entity->Health(), 20);
  // A circle of 0.1 x s (s = half the item's scale) of the secondary group.
  const b2Fixture* f = entity->MainBody()->GetFixtureList();
  ASSERT_TRUE(f);
  // The knife's entity scale is 1.0 (see the class table test), so s = 0.5 and the radius is 0.1 x
  // 0.5 = 0.05.
  EXPECT_FLOAT_EQ(f->GetShape()->m_radius, 0.05f);
  EXPECT_EQ(FixtureGroup(f), fgSecondary);
  // Picked up: the entity's death takes the item with it.
  TzWeakRef<TzInventoryItem> ref(knife);
  entity->Die();
  // One update runs before the weak reference is checked.
  w.Run(1);
  EXPECT_FALSE(ref);
}

TEST(InventoryEntity, AThrownItemStrikesABodyAndStopsThere) {
  ItemWorld w;
  // The target stands at x = 3, ahead of the item that is launched from x = 1.5 moving right.
  Target* target = new Target(w.World.get());
  target->SetPosition({3, 4.2f - 0.75f});
  target->Update(0);
  // Two units with status -1, which keeps the class's own status.
  TzInventoryItem* item = w.Hero->Main().Insert(InventoryItemClass<StrikeItem>(), 2, -1);
  // DoThrowEntity splits a single unit off into the flying entity, so the entity's item is a
  // different object from the stack left behind.
  auto* entity = static_cast<TzInventoryEntity*>(item->DoThrowEntity());
  ASSERT_TRUE(entity);
  EXPECT_TRUE(entity->Thrown());
  // One unit flies; the other stays in the inventory.
  EXPECT_FLOAT_EQ(entity->InventoryItem()->Count(), 1);
  EXPECT_FLOAT_EQ(item->Count(), 1);
  auto* thrown = static_cast<StrikeItem*>(entity->InventoryItem());
  entity->SetPosition({1.5f, 3.5f});
  // The item moves at 16 units per second towards the target; the loop allows up to 30 frames and
  // stops as soon as Thrown() clears.
  entity->MainBody()->SetLinearVelocity(b2Vec2(16, 0));
  for (int i = 0; i < 30 && entity->Thrown(); ++i) w.Run(1);
  EXPECT_FALSE(entity->Thrown());
  EXPECT_EQ(thrown->mStrikes, 1);
  EXPECT_EQ(thrown->mStruck, target);
  // 3 x weight x force.
  EXPECT_NEAR(static_cast<double>(target->Health()), 100 - 3 * 2 * 1.5, 1e-4);
  // The item stops short of the target's x and has almost no horizontal speed left after the hit.
  EXPECT_LT(entity->Position().X, 3);
  EXPECT_NEAR(entity->MainBody()->GetLinearVelocity().x, 0, 0.5);
  // It falls and lies: no second strike.
  w.Run(100);
  EXPECT_EQ(thrown->mStrikes, 1);
}

TEST(InventoryEntity, AFlightEndedByAContactReportsTheEntityOrNone) {
  ItemWorld w;
  // The same check runs twice: once against the walls, which are an entity, and once against a
  // bare TzEntityObject, which is expected to be reported as nullptr.
  for (const bool isEntity : {true, false}) {
    auto* entity = static_cast<TzInventoryEntity*>(
        w.Hero->Main().Insert(InventoryItemClass<StrikeItem>(), 1, -1)->CreateEntity(true));
    auto* item = static_cast<StrikeItem*>(entity->InventoryItem());
    TzEntityObject plain(nullptr);
    TzEntity* other = isEntity ? static_cast<TzEntity*>(w.Walls) : nullptr;
    // An impulse from any contact ends the flight and reports the strike exactly once.
    entity->OnImpulse(isEntity ? static_cast<TzEntityObject*>(other) : &plain, 0);
    EXPECT_FALSE(entity->Thrown());
    EXPECT_EQ(item->mStrikes, 1);
    EXPECT_EQ(item->mStruck, other);
    entity->OnImpulse(&plain, 0);  // landed already: reported once
    EXPECT_EQ(item->mStrikes, 1);
  }
}

TEST(InventoryEntity, EnumedEntitiesHasInventory) {
  ItemWorld w;
  w.Give<TzII_Brick_01>(1)->CreateEntity(false);
  // Five frames pass before the entities are enumerated.
  w.Run(5);
  w.Hero->EnumEntities(EntityClass<TzInventoryEntity>(), 0, 0, 0, 4, 2);
  // The match goes by subclass: the base item class matches the brick, while a different brick
  // class does not.
  EXPECT_TRUE(EnumedEntitiesHasInventory(*w.Hero, InventoryItemClass<TzII_Brick_01>()));
  EXPECT_TRUE(EnumedEntitiesHasInventory(*w.Hero, InventoryItemClass<TzInventoryItem>()));
  EXPECT_FALSE(EnumedEntitiesHasInventory(*w.Hero, InventoryItemClass<TzII_Brick_02>()));
}

TEST(InventoryEntity, ABreakingContainerDropsItsMainInventory) {
  ItemWorld w;
  auto* box = new Target(w.World.get());
  box->SetPosition({-2, 3});
  // Two boards with status -1; dropping is expected to empty the box's inventory and leave one
  // entity per board.
  static_cast<TzInventory*>(box->Inventory_Main())->Add(InventoryItemClass<TzII_Board_01>(), 2, -1);
  box->DropMainInventory();
  EXPECT_EQ(box->Inventory_Main()->Items().size(), 0u);
  int boards = 0;
  for (const auto& o : w.World->Items())
    if (auto* e = dynamic_cast<TzInventoryEntity*>(o.get())) {
      // Only entities whose item is exactly a board are counted, and each must lie within half a
      // unit of the box's x of -2.
      boards += InventoryItemClass<TzII_Board_01>().IsExactly(e->InventoryItem());
      EXPECT_NEAR(e->Position().X, -2, 0.5001);
    }
  EXPECT_EQ(boards, 2);
}
