// Area, notify, death and AI triggers.
#include <limits>

#include "AIFixtures.h"
#include "World/zAI_Trigger.h"
#include "World/zStdTriggers.h"

namespace {

// A subclass of Prey with Prey's constructors. The class-listed triggers below match Prey exactly,
// so a SubPrey is not matched.
class SubPrey : public Prey {
 public:
  using Prey::Prey;
};

struct TriggerWorld : WorldFixture {
  // No floor or side walls, so the world's children are only the walls object and what each test
  // adds.
  TriggerWorld() : WorldFixture(false) {}
};

}  // namespace

TEST(Triggers, AreaCases) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* What;
    float X, Y;     // where the entity stands
    float W, H;     // area size, centred at (0, 0)
    bool ByEntity;  // listed itself, else by class
    bool Sub;       // the entity is of a subclass of the listed class
    bool Fires;
  };
  // The area spans from -W/2 to W/2 and from -H/2 to H/2. For 2 by 2 that is -1..1, so x = 1 and
  // the corner (-1, -1) fire, while x = 1.001 does not. A negative width or a NaN height never
  // fires.
  const Case cases[] = {
      {"inside", 0.2f, 0.1f, 2, 2, true, false, true},
      {"on the right edge", 1, 0, 2, 2, true, false, true},
      {"on the top left corner", -1, -1, 2, 2, false, false, true},
      {"just outside", 1.001f, 0, 2, 2, true, false, false},
      {"exact class", 0, 0, 2, 2, false, false, true},
      {"subclass", 0, 0, 2, 2, false, true, false},
      {"negative width", 0, 0, -2, 2, true, false, false},
      {"NaN height", 0, 0, 2, kNaN, true, false, false},
  };
  for (const Case& c : cases) {
    TriggerWorld w;
    TestCharacter* e = c.Sub ? w.Add<SubPrey>(c.X, c.Y) : w.Add<Prey>(c.X, c.Y);
    int fired = 0;
    // Either the entity itself with an empty class, or no entity with the class Prey.
    TzAreaTrigger* t = TzAreaTrigger::Build(
        w.World.get(), c.ByEntity ? e : nullptr, c.ByEntity ? TzEntityClass{} : EntityClass<Prey>(), [&] { ++fired; },
        0, 0, c.W, c.H);
    // The weak reference shows, after Run, whether the trigger was destroyed.
    TzWeakRef<TzAreaTrigger> ref(t);
    e->SetPosition({c.X, c.Y});
    t->Update(0);
    EXPECT_EQ(fired, c.Fires ? 1 : 0) << c.What;
    // The base class's flag stays false whether or not the trigger fired.
    EXPECT_FALSE(t->TzTrigger::mAutoDie) << c.What;
    w.Run(1);  // a fired trigger died and is gone; one that did not fire stays
    EXPECT_EQ(static_cast<bool>(ref), !c.Fires) << c.What;
  }
}

// With auto-die off, three updates give one firing per frame (3) and one mOnEntity call per
// matched entity per frame (3 * 2 = 6). The SubPrey inside the area is never matched.
TEST(Triggers, WithoutAutoDieFiresEveryFrameOncePerFrameAndEntityPerMatch) {
  TriggerWorld w;
  auto* a = w.Add<Prey>(0, 0);
  auto* b = w.Add<Prey>(0.5f, 0);
  w.Add<SubPrey>(0.2f, 0);  // not matched
  int fired = 0;
  std::vector<TzEntity*> seen;
  TzAreaTrigger* t = TzAreaTrigger::Build(
      w.World.get(), nullptr, EntityClass<Prey>(), [&] { ++fired; }, 0, 0, 4, 4);
  t->mAutoDie = false;
  t->mOnEntity = [&](TzEntity* aEntity) { seen.push_back(aEntity); };
  for (int frame = 0; frame < 3; ++frame) {
    for (TzEntity* e : {static_cast<TzEntity*>(a), static_cast<TzEntity*>(b)}) e->SetPosition(e->Position());
    t->Update(0.01f);
  }
  EXPECT_EQ(fired, 3);
  ASSERT_EQ(seen.size(), 6u);
  // Entities are visited in the order they were added as the world's children.
  EXPECT_EQ(seen[0], a);  // the world's children from the first
  EXPECT_EQ(seen[1], b);
}

TEST(Triggers, OnlyTheWorldsDirectChildren) {
  TriggerWorld w;
  auto* holder = w.Add<Crate>(5, 5, 1.f, 1.f);
  // The Prey is a child of the crate, not of the world. So even listed by itself and placed at the
  // area's centre, it is never reached.
  auto* nested = new Prey(holder);
  nested->SetPosition({0, 0});
  int fired = 0;
  TzAreaTrigger* t = TzAreaTrigger::Build(
      w.World.get(), nested, EntityClass<Prey>(), [&] { ++fired; }, 0, 0, 2, 2);
  t->Update(0);
  EXPECT_EQ(fired, 0);
}

TEST(Triggers, ActionsRunLastAddedFirst) {
  TriggerWorld w;
  auto* e = w.Add<Prey>(0, 0);
  std::string order;
  TzAreaTrigger* t = TzAreaTrigger::Build(
      w.World.get(), e, {}, [&] { order += "1"; }, 0, 0, 2, 2);
  t->AddAction([&] { order += "2"; });
  t->mOnEntity = [&](TzEntity*) { order += "e"; };
  t->Update(0);
  // mOnEntity runs before the actions, and the actions run last added first: "2", added after "1",
  // runs before it.
  EXPECT_EQ(order, "e21");
}

TEST(Triggers, AWatchedEntityDestroyedNeverMatches) {
  TriggerWorld w;
  auto* e = w.Add<Prey>(0, 0);
  int fired = 0;
  TzAreaTrigger* t = TzAreaTrigger::Build(
      w.World.get(), e, {}, [&] { ++fired; }, 0, 0, 2, 2);
  e->Destroy();
  // After this frame the watched entity is freed. The new Prey standing at the same spot must not
  // be taken for it, even if it reuses the address.
  w.Run(1);  // freed; a new entity may take its address
  auto* other = w.Add<Prey>(0, 0);
  EXPECT_FALSE(t->Detects(other));
  t->Update(0);
  EXPECT_EQ(fired, 0);
}

TEST(Triggers, KilledByItsOwnAction) {
  TriggerWorld w;
  w.Add<Prey>(0, 0);
  w.Add<Prey>(0.1f, 0);
  int onEntity = 0, fired = 0;
  // With no action given to Build, only the action added below can count firings.
  TzAreaTrigger* t = TzAreaTrigger::Build(w.World.get(), nullptr, EntityClass<Prey>(), nullptr, 0, 0, 2, 2);
  TzWeakRef<TzAreaTrigger> ref(t);
  t->mOnEntity = [&](TzEntity*) {
    ++onEntity;
    t->Destroy();
  };
  t->AddAction([&] { ++fired; });
  w.Run(2);
  // The first entity's callback destroys the trigger, so the second Prey is never visited and no
  // action runs.
  EXPECT_EQ(onEntity, 1);  // the walk stops with the trigger
  EXPECT_EQ(fired, 0);
  EXPECT_FALSE(ref);
  // An action that destroys it while firing.
  TzAreaTrigger* u = TzAreaTrigger::Build(w.World.get(), nullptr, EntityClass<Prey>(), nullptr, 0, 0, 2, 2);
  TzWeakRef<TzAreaTrigger> uref(u);
  u->AddAction([&] { ++fired; });
  u->AddAction([&] { u->Destroy(); });
  w.Run(2);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(uref);
}

TEST(Triggers, DeathTriggerRunsInTheNextUpdateOnce) {
  TriggerWorld w;
  auto* victim = w.Add<Prey>(0, 0);
  int fired = 0;
  TzDeathNotifyTrigger* t = NewDeathTrigger(w.World.get(), victim, [&] { ++fired; });
  TzWeakRef<TzDeathNotifyTrigger> ref(t);
  victim->SetHealth(0);  // the killing blow
  EXPECT_EQ(fired, 0);   // not inside the notification
  // The killing blow only flags the notice; the action waits for the world's next update.
  EXPECT_TRUE(t->NotifyDetected());
  t->OnNotify(onDestroy);  // a second death notice in the same frame
  t->OnNotify(onDamage);   // not listened for
  w.Run(1);
  // The extra death notice and the ignored damage notice together produce one firing, and later
  // frames add none.
  EXPECT_EQ(fired, 1);
  w.Run(2);
  EXPECT_EQ(fired, 1);
  EXPECT_TRUE(ref);  // the base's auto-die is off
  // The notify type is a bit mask with one bit per notice kind, here only the destroy bit.
  EXPECT_EQ(t->mNotifyType, 1u << onDestroy);
}

TEST(Triggers, NotifyTriggerOnDestroyedEntityFiresOnceAndUnsubscribes) {
  TriggerWorld w;
  auto* watched = w.Add<Crate>(0, 0, 1.f, 1.f);
  int fired = 0;
  TzDeathNotifyTrigger* t = NewDeathTrigger(w.World.get(), watched, [&] { ++fired; });
  ASSERT_EQ(t->ReceiveNotifyList().size(), 1u);
  watched->Destroy();
  // Destroying the watched entity also empties the trigger's subscription list.
  EXPECT_TRUE(t->ReceiveNotifyList().empty());
  w.Run(3);
  EXPECT_EQ(fired, 1);
  // A notify trigger destroyed leaves no subscription behind.
  auto* other = w.Add<Crate>(0, 0, 1.f, 1.f);
  TzNotifyTrigger* n = new TzNotifyTrigger(w.World.get());
  n->mNotifyType = 1u << onDamage;
  n->AddEntity(other);
  n->Destroy();
  // Destroying the trigger removes it from the entity's send list, so the later damage and frame
  // have nothing to notify.
  EXPECT_TRUE(other->SendNotifyList().empty());
  other->HealthDamage(1);
  w.Run(1);
}

TEST(Triggers, AITriggerHandsASpecialInstruction) {
  AIClockFixture clock;
  TriggerWorld w;
  // Made through NewEntity by class, giving a Hostile with its AI unit.
  auto* hostile = static_cast<Hostile*>(w.World->NewEntity(EntityClass<Hostile>(), 0, 0));
  auto* prey = w.Add<Prey>(5, 0);
  // Lists the class Hostile and hands kind 7. The area is 1 by 1 at the origin, and the Prey added
  // below stands outside it.
  TzAITrigger* t = TzAITrigger::Build(w.World.get(), nullptr, EntityClass<Hostile>(), 7, 0, 0, 1, 1);
  t->AddEntity(prey);
  TzWeakRef<TzAITrigger> ref(t);
  hostile->SetPosition({0, 0});
  t->Update(0);
  // The Hostile inside the area receives exactly one instruction, a special one carrying the kind.
  ASSERT_EQ(hostile->AIUnit().Instructions().size(), 1u);
  auto* special = dynamic_cast<TzAI_Instruct_Special*>(hostile->AIUnit().Instructions()[0].get());
  ASSERT_NE(special, nullptr);
  EXPECT_EQ(special->mSpecialKind, 7);
  // Set off by a character without AI: nothing handed, yet it fires and dies.
  int fired = 0;
  // Watches the Prey alone, inside this second area at (5, 0).
  TzAITrigger* h = TzAITrigger::Build(w.World.get(), prey, {}, 1, 5, 0, 1, 1);
  TzWeakRef<TzAITrigger> href(h);
  h->AddAction([&] { ++fired; });
  prey->SetPosition({5, 0});
  h->Update(0);
  EXPECT_EQ(fired, 1);
  w.World->Update(0);
  // After one world update both AI triggers are gone: each died after firing once.
  EXPECT_FALSE(href);
  EXPECT_FALSE(ref);
}
