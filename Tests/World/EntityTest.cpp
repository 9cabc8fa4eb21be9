// Object tree, notifications, health, impulse damage and the world's event dispatch.
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "WorldFixtures.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Records notifications as letters: D(estroy) S(tate) P(osition) A(ngle) d(amage) s(ound).
class Listener : public TzObject {
 public:
  using TzObject::TzObject;
  void OnNotify(TzObjectNotify aNotify) override { mLog += "DSPAds"[aNotify]; }
  std::string mLog;
};

// Logs its update and death into a shared trace.
class Tracer : public TzEntity {
 public:
  Tracer(TzObject* aParent, std::string* aTrace, char aName) : TzEntity(aParent), fTrace(aTrace), fName(aName) {}
  void Update(float aDeltaTime) override {
    *fTrace += fName;
    TzEntity::Update(aDeltaTime);
  }
  void DoDeath() override { *fTrace += "death;"; }

 private:
  std::string* fTrace;
  char fName;
};

}  // namespace

TEST(Entity, ImpulseDamageTable) {
  struct Case {
    float Impulse;
    long double Health;
    bool Dies;
    float Mechanical;
  };
  const Case cases[] = {
      {1000, 100, false, 0},          {1200, 100, false, 0},  {1300, 99.9L, false, 0.006f},
      {1400, 99.6L, false, 0.024f},   {1e6f, 0, true, 0},     {kNaN, 100, false, 0},
      {-5000, 100, false, 0},
  };
  for (const Case& c : cases) {
    WorldFixture w;
    std::string trace;
    auto* e = new Tracer(w.World.get(), &trace, 'e');
    e->InitHealth(100, -1);
    float seenMechanical = -1;
    e->ReceiveNotifyFrom(e);
    int deaths = 0;
    e->mDoOnDamageDestroy = [&] { ++deaths; };
    TzWeakRef<TzEntity> ref(e);
    // The breakdown is visible while the damage is dealt and cleared afterwards.
    struct Spy : TzObject {
      using TzObject::TzObject;
      void OnNotify(TzObjectNotify n) override {
        if (n == onDamage) *Seen = static_cast<float>(World()->mAttackDamages[dtMechanical]);
      }
      float* Seen = nullptr;
    };
    auto* spy = new Spy(w.World.get());
    spy->Seen = &seenMechanical;
    e->SendNotifyTo(spy);
    e->OnImpulse(nullptr, c.Impulse);
    EXPECT_EQ(deaths, c.Dies ? 1 : 0) << c.Impulse;
    EXPECT_EQ(ref.Get() == nullptr, c.Dies) << c.Impulse;
    if (!c.Dies) {
      EXPECT_NEAR(static_cast<double>(e->Health()), static_cast<double>(c.Health), 1e-4) << c.Impulse;
    }
    if (c.Mechanical > 0) {
      EXPECT_NEAR(seenMechanical, c.Mechanical, 1e-6f) << c.Impulse;
    }
    if (c.Health == 100 && !c.Dies) {
      EXPECT_EQ(seenMechanical, -1) << "no damage at all for " << c.Impulse;
    }
    EXPECT_EQ(w.World->mAttackDamages[dtMechanical], 0);
  }
}

TEST(Entity, InitHealthAndDeath) {
  struct Case {
    long double Max, Current;
    bool AutoDie;
    long double Damage;
    long double Health;  // after InitHealth and the damage
    bool Died, Gone;
  };
  const Case cases[] = {
      {100, -1, true, 0, 100, false, false},
      {100, 30, true, 0, 30, false, false},
      {100, 0, true, 0, 0, true, true},
      {100, 0, false, 0, 0, true, false},
      {100, -1, true, 150, 0, true, true},
      {100, -1, false, 150, 0, true, false},
      {100, -1, true, std::numeric_limits<long double>::quiet_NaN(), 100, false, false},
      {100, 50, true, -80, 100, false, false},  // healing clamps to the maximum
  };
  for (const Case& c : cases) {
    WorldFixture w;
    std::string trace;
    auto* e = new Tracer(w.World.get(), &trace, 'e');
    if (!c.AutoDie) e->mSettings &= static_cast<TzEntitySettings>(~EntitySettingBit(esAutoDie));
    TzWeakRef<TzEntity> ref(e);
    e->InitHealth(c.Max, c.Current);
    if (ref) e->HealthDamage(c.Damage);
    EXPECT_EQ(trace == "death;", c.Died) << c.Max << " " << c.Current << " dmg " << c.Damage;
    EXPECT_EQ(!ref, c.Gone);
    if (ref) {
      EXPECT_EQ(e->Health(), c.Health);
    }
  }
}

// A fresh entity (maximum 0) dies from any damage; SetHealth(NaN) counts as 0.
TEST(Entity, FreshEntityDiesFromAnyDamage) {
  for (long double damage : {0.001L, 5.0L}) {
    WorldFixture w;
    std::string trace;
    auto* e = new Tracer(w.World.get(), &trace, 'e');
    TzWeakRef<TzEntity> ref(e);
    e->HealthDamage(damage);
    EXPECT_EQ(trace, "death;");
    EXPECT_FALSE(ref);
  }
  WorldFixture w;
  std::string trace;
  auto* e = new Tracer(w.World.get(), &trace, 'e');
  e->InitHealth(100, -1);
  e->mSettings = 0;
  e->SetHealth(std::numeric_limits<long double>::quiet_NaN());
  EXPECT_EQ(e->Health(), 0);
  EXPECT_EQ(trace, "death;");
}

// onDestroy, the callback, DoDeath, then the auto-die; gone before SetHealth returns.
TEST(Entity, DeathSequenceOrder) {
  WorldFixture w;
  std::string trace;
  auto* e = new Tracer(w.World.get(), &trace, 'e');
  struct Recorder : TzObject {
    using TzObject::TzObject;
    void OnNotify(TzObjectNotify n) override {
      if (n == onDestroy) *Trace += "notify;";
      if (n == onDamage) *Trace += "damage;";
    }
    std::string* Trace = nullptr;
  };
  auto* r = new Recorder(w.World.get());
  r->Trace = &trace;
  r->ReceiveNotifyFrom(e);
  e->mDoOnDamageDestroy = [&] { trace += "callback;"; };
  TzWeakRef<TzEntity> ref(e);
  e->InitHealth(10, -1);
  e->HealthDamage(10);
  EXPECT_EQ(trace, "damage;notify;callback;death;");
  EXPECT_FALSE(ref);
  EXPECT_TRUE(r->ReceiveNotifyList().empty());  // unlinked from both sides
  w.Run(1);                                      // freed at the safe point
  EXPECT_TRUE(r->ReceiveNotifyList().empty());
}

TEST(Entity, NotificationsOnlyOnChange) {
  WorldFixture w;
  auto* e = new Crate(w.World.get());
  auto* l = new Listener(w.World.get());
  e->SendNotifyTo(l);
  e->SetPosition({1, 2});
  e->SetPosition({1, 2});
  e->SetState(3);
  e->SetState(3);
  e->SetAngle(10);
  e->SetAngle(10);
  e->SetPosition({kNaN, 2});
  EXPECT_EQ(l->mLog, "PSA");
  EXPECT_EQ(e->Position().X, 1);
  const b2Vec2 body = e->MainBody()->GetPosition();
  EXPECT_EQ(body, b2Vec2(1, 2));
}

TEST(Entity, NotificationListsAreTwoSided) {
  WorldFixture w;
  auto* a = new Listener(w.World.get());
  auto* b = new Listener(w.World.get());
  auto* c = new Listener(w.World.get());
  std::string order;
  struct Named : TzObject {
    Named(TzObject* p, std::string* o, char n) : TzObject(p), O(o), N(n) {}
    void OnNotify(TzObjectNotify) override { *O += N; }
    std::string* O;
    char N;
  };
  auto* x = new Named(w.World.get(), &order, 'x');
  auto* y = new Named(w.World.get(), &order, 'y');
  a->SendNotifyTo(x);
  a->SendNotifyTo(y);
  a->SendNotifyTo(x);  // twice: held twice
  a->SendNotify(onState);
  EXPECT_EQ(order, "xyx");  // from the last subscribed to the first
  a->NoSendNotifyTo(x);      // removes one occurrence
  ASSERT_EQ(a->SendNotifyList().size(), 2u);
  EXPECT_EQ(x->ReceiveNotifyList().size(), 1u);
  b->ReceiveNotifyFrom(c);
  EXPECT_EQ(c->SendNotifyList(), std::vector<TzObject*>{b});
  b->NoReceiveNotifyFrom(c);
  EXPECT_TRUE(c->SendNotifyList().empty());
  EXPECT_TRUE(b->ReceiveNotifyList().empty());
  // Destroying a subscriber leaves no pointer to it in the sender.
  x->Destroy();
  EXPECT_EQ(a->SendNotifyList(), std::vector<TzObject*>{y});
  order.clear();
  a->SendNotify(onSound);
  EXPECT_EQ(order, "y");
}

TEST(Entity, TreeUpdatesFromTheEndAndFreesMarkedChildren) {
  WorldFixture w(false);
  std::string trace;
  auto* a = new Tracer(w.World.get(), &trace, 'a');
  auto* b = new Tracer(w.World.get(), &trace, 'b');
  auto* child = new Tracer(b, &trace, 'c');
  new Tracer(w.World.get(), &trace, 'd');
  w.Run(1);
  EXPECT_EQ(trace, "dbca");
  TzWeakRef<TzEntity> refB(b), refChild(child);
  b->Die();
  trace.clear();
  w.Run(1);
  EXPECT_EQ(trace, "da");  // neither b nor its child ran
  EXPECT_FALSE(refB);
  EXPECT_FALSE(refChild);
  std::vector<TzObject*> found;
  w.World->EnumObjects(&IsInstanceOf<Tracer>, found);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[1], a);
  (void)a;
}

// An entity that destroys itself during its update does not disturb its siblings.
TEST(Entity, ChildDestroyingItselfDuringUpdate) {
  WorldFixture w(false);
  std::string trace;
  struct Suicide : TzEntity {
    using TzEntity::TzEntity;
    void Update(float) override { Destroy(); }
  };
  new Tracer(w.World.get(), &trace, 'a');
  auto* s = new Suicide(w.World.get());
  new Tracer(w.World.get(), &trace, 'b');
  TzWeakRef<TzEntity> ref(s);
  w.Run(2);
  EXPECT_EQ(trace, "baba");
  EXPECT_FALSE(ref);
}

TEST(Entity, TriggerRunsActionsNewestFirstAndAutoDies) {
  WorldFixture w(false);
  auto* t = new TzTrigger(w.World.get());
  std::string order;
  t->AddAction([&] { order += '1'; });
  t->AddAction([&] { order += '2'; });
  t->mAutoDie = true;
  TzWeakRef<TzObject> ref(t);
  t->Fire();
  EXPECT_EQ(order, "21");
  EXPECT_FALSE(ref);
}

TEST(Entity, NewEntityPlacesAndUpdatesOnce) {
  WorldFixture w;
  Crate* e = w.World->NewEntity<Crate>(2, 3);
  EXPECT_EQ(e->Position().X, 2);
  EXPECT_EQ(e->Position().Y, 3);
  EXPECT_EQ(e->MainBody()->GetPosition(), b2Vec2(2, 3));
  EXPECT_LT(e->FloorRayCast().mNearesContact, kNoFloor);  // its update cast the floor ray
  EXPECT_EQ(e->Parent(), w.World.get());
}

namespace {

// Entities that log the impulses they hear, optionally dying of the first.
class Hearer : public Crate {
 public:
  Hearer(TzObject* aParent, std::string* aTrace, char aName) : Crate(aParent, 1, 1), fTrace(aTrace), fName(aName) {}
  void OnImpulse(TzEntityObject* aOther, float aImpulse) override {
    *fTrace += fName;
    *fTrace += static_cast<Hearer*>(aOther)->fName;
    *fTrace += std::to_string(static_cast<int>(aImpulse));
    *fTrace += ' ';
    if (mDieOnImpulse) Destroy();
  }
  bool mDieOnImpulse = false;

 private:
  std::string* fTrace;
  char fName;
};

}  // namespace

// Events newest first, A then B; an entity that dies of its first event hears no more.
TEST(Entity, EventsDispatchNewestFirstAndSkipTheDead) {
  WorldFixture w(false);
  std::string trace;
  auto* a = new Hearer(w.World.get(), &trace, 'a');
  auto* b = new Hearer(w.World.get(), &trace, 'b');
  auto* c = new Hearer(w.World.get(), &trace, 'c');
  a->SetPosition({0, 0});
  b->SetPosition({5, 0});
  c->SetPosition({10, 0});
  w.World->Physics().SetActive(true);
  TzPhysics& p = w.World->Physics();
  p.mWorld->SetGravity(b2Vec2(0, 0));
  auto fa = a->MainBody()->GetFixtureList(), fb = b->MainBody()->GetFixtureList(),
       fc = c->MainBody()->GetFixtureList();
  p.mUpdateCallback = [&](float) {
    p.mImpulseEvents.push_back({fa, fb, 1});
    p.mImpulseEvents.push_back({fb, fc, 2});
    p.mImpulseEvents.push_back({fc, fa, 3});
  };
  w.Run(1);
  EXPECT_EQ(trace, "ca3 ac3 bc2 cb2 ab1 ba1 ");
  trace.clear();
  c->mDieOnImpulse = true;  // dies of the first event it hears: c with a
  TzWeakRef<TzEntity> refC(c);
  w.Run(1);
  EXPECT_EQ(trace, "ca3 ab1 ba1 ");
  EXPECT_FALSE(refC);
  p.mUpdateCallback = nullptr;  // it would name c's destroyed fixtures
  w.Run(2);                     // c is freed at the next safe point
}

// An auto-die crate killed by the first of its events: the events still queued for it in the
// same frame reach neither it nor, through it, its partner; the others are delivered.
TEST(Entity, AutoDieKilledByItsFirstEventHearsNoMore) {
  WorldFixture w(false);
  struct Counting : Crate {
    Counting(TzObject* p, int* n) : Crate(p, 1, 1), N(n) {}
    void OnImpulse(TzEntityObject* aOther, float aImpulse) override {
      ++*N;
      Crate::OnImpulse(aOther, aImpulse);
    }
    int* N;
  };
  int fragileHeard = 0, sturdyHeard = 0;
  auto* fragile = new Counting(w.World.get(), &fragileHeard);
  auto* sturdy = new Counting(w.World.get(), &sturdyHeard);
  fragile->SetPosition({0, 0});
  sturdy->SetPosition({3, 0});
  fragile->InitHealth(1, -1);  // esAutoDie is set by default
  sturdy->InitHealth(1e6L, -1);
  TzPhysics& p = w.World->Physics();
  p.mWorld->SetGravity(b2Vec2(0, 0));
  b2Fixture* ff = fragile->MainBody()->GetFixtureList();
  b2Fixture* fs = sturdy->MainBody()->GetFixtureList();
  bool injected = false;
  p.mUpdateCallback = [&](float) {
    if (injected) return;
    injected = true;
    for (int i = 0; i < 3; ++i) p.mImpulseEvents.push_back({ff, fs, 5000});
    p.mImpulseEvents.push_back({fs, fs, 2000});
  };
  TzWeakRef<TzEntity> ref(fragile);
  w.Run(1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(fragileHeard, 1);  // the newest of its three events killed it
  EXPECT_EQ(sturdyHeard, 2);   // its own event, both sides
  w.Run(2);
}

// About 1500 heavy boxes resting on one floor: more than a thousand events in one frame,
// every one delivered.
TEST(Entity, MoreThanAThousandEventsAreAllDelivered) {
  WorldFixture w(false);
  w.Walls->AddWall(fmGround, true, 0, 4.7f, 1100, 1, 0, fmmNone);
  struct Counter : Crate {
    Counter(TzObject* p, int* n) : Crate(p, 0.6f, 0.6f), N(n) {}
    void OnImpulse(TzEntityObject*, float) override { ++*N; }
    int* N;
  };
  int heard = 0;
  constexpr int kBoxes = 1500;
  for (int i = 0; i < kBoxes; ++i) {
    auto* box = w.Add<Counter>(-525.0f + 0.7f * i, 3.85f, &heard);
    box->MainBody()->SetSleepingAllowed(false);
  }
  w.Run(10);
  heard = 0;
  w.World->Update(0.01f);
  const uint32_t events = w.World->Physics().ImpulseEventsCount();
  EXPECT_EQ(events, static_cast<uint32_t>(kBoxes));
  EXPECT_EQ(heard, kBoxes);  // each box hears its own contact with the floor
}

TEST(Entity, WeakReferenceReadsNoneAfterDestroy) {
  WorldFixture w(false);
  auto* e = new Crate(w.World.get());
  TzWeakRef<TzEntity> ref(e);
  EXPECT_TRUE(ref == e);
  e->Destroy();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(ref == e);
  w.Run(1);  // freed
  auto* f = new Crate(w.World.get());
  EXPECT_FALSE(ref == f);  // even if the allocator hands out the same address
  EXPECT_EQ(TzWeakRef<TzEntity>(nullptr).Get(), nullptr);
}

TEST(Entity, WallsCannotBeHurtAndAreKnownToTheWorld) {
  WorldFixture w;
  EXPECT_EQ(w.World->Walls(), w.Walls);
  w.Walls->HealthDamage(1e9L);
  EXPECT_EQ(w.Walls->Health(), 100);
  EXPECT_THROW(w.Walls->FixtureBox(fmGround, 0, 0, 0, 1, 0), EzError);
  try {
    w.Walls->FixtureBall(fmGround, 0, 0, -1);
    FAIL();
  } catch (const EzError& e) {
    EXPECT_NE(std::string(e.what()).find("TzWalls"), std::string::npos) << e.what();
  }
  int fixtures = 0;
  for (b2Fixture* f = w.Walls->MainBody()->GetFixtureList(); f; f = f->GetNext()) ++fixtures;
  EXPECT_EQ(fixtures, 3);  // floor and two side walls, nothing from the refused calls
}

// A constructor that fails on a degenerate shape leaves nothing behind: no child, no body,
// no sprite, and the world runs on.
TEST(Entity, FailedConstructionLeavesNothing) {
  WorldFixture w;
  struct Broken : TzShadowEntity {
    explicit Broken(TzObject* p) : TzShadowEntity(p) {
      TzPhysics& physics = fWorld->Physics();
      physics.BeginBody(0, 0, b2_dynamicBody);
      EndMainBody();
      physics.BeginFixture_Circle(0, 0, 0.3f);
      physics.EndFixture(1, 0, 1);
      physics.BeginFixture_Box(0, 0, 0, 1, 0);  // refused
    }
  };
  const size_t children = w.World->Items().size();
  const int32 bodies = w.World->Physics().mWorld->GetBodyCount();
  EXPECT_THROW(w.World->NewEntity<Broken>(0, 0), EzError);
  EXPECT_EQ(w.World->Items().size(), children);
  EXPECT_EQ(w.World->Physics().mWorld->GetBodyCount(), bodies);
  w.Run(3);
}

TEST(Entity, ChangeParentMovesTheObject) {
  WorldFixture w(false);
  auto* carrier = new Crate(w.World.get());
  auto* other = new Crate(w.World.get());
  auto* item = new TzObject(carrier->Inventory_Main());
  item->ChangeParent(other);
  EXPECT_TRUE(carrier->Inventory_Main()->Items().empty());
  ASSERT_EQ(other->Items().back().get(), item);
  EXPECT_EQ(item->Parent(), other);
  EXPECT_EQ(item->World(), w.World.get());
  TzWeakRef<TzObject> ref(item);
  other->Destroy();  // takes its children along
  EXPECT_FALSE(ref);
  w.Run(1);
}

// An object removed from its parent waits to be freed; a new parent takes it back from there,
// so it lives on under its new parent and is freed once, with it.
TEST(Entity, ReParentingARemovedObjectTakesItBackFromTheFreeList) {
  WorldFixture w(false);
  auto* carrier = new Crate(w.World.get());
  auto* shelf = new Crate(w.World.get());
  auto* item = new TzObject(carrier);
  TzWeakRef<TzObject> ref(item);
  item->ChangeParent(nullptr);
  EXPECT_EQ(item->Parent(), nullptr);
  for (const auto& child : carrier->Items()) EXPECT_NE(child.get(), item);
  item->ChangeParent(shelf);
  w.Run(2);  // the safe point that frees what was removed
  ASSERT_TRUE(ref) << "freed while its new parent still holds it";
  EXPECT_EQ(item->Parent(), shelf);
  EXPECT_EQ(item->Age(), shelf->Age()) << "updated with its new parent";
  shelf->Destroy();
  EXPECT_FALSE(ref);
  w.Run(1);
}

TEST(Entity, ChangeParentRefusesDestroyedObjectsTheWorldAndLoops) {
  WorldFixture w(false);
  auto* a = new Crate(w.World.get());
  auto* b = new Crate(w.World.get());
  auto* child = new TzObject(a);
  auto* gone = new TzObject(a);
  gone->Destroy();
  auto message = [](const std::function<void()>& aCall) {
    try {
      aCall();
    } catch (const EzError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_NE(message([&] { gone->ChangeParent(b); }).find("destroyed"), std::string::npos);
  EXPECT_NE(message([&] { w.World->ChangeParent(b); }).find("world"), std::string::npos);
  EXPECT_NE(message([&] { child->ChangeParent(gone); }).find("destroyed"), std::string::npos);
  EXPECT_NE(message([&] { a->ChangeParent(child); }).find("descendant"), std::string::npos);
  // Nothing moved.
  EXPECT_EQ(child->Parent(), a);
  EXPECT_EQ(a->Parent(), w.World.get());
  EXPECT_EQ(w.World->Parent(), nullptr);
  w.Run(1);
}

// Actions that add or clear actions while they run: each runs whole, from its own copy.
TEST(Entity, TriggerActionMayAddOrClearActions) {
  WorldFixture w(false);
  auto* t = new TzTrigger(w.World.get());
  int added = 0, finished = 0;
  // Two pointers: kept inside the stored action itself, which moves away with the old list
  // when the list grows (the address sanitizer reports a read of the freed list otherwise).
  int* counter = &finished;
  t->AddAction([t, counter] {
    for (int i = 0; i < 64; ++i) t->AddAction([] {});
    ++*counter;
  });
  t->AddAction([t, &added] { t->AddAction([&added] { ++added; }); });
  t->Fire();
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(added, 0) << "actions added during a fire wait for the next one";

  // A capture that dies with the last copy of its action: clearing must not kill it mid-run.
  struct Capture {
    bool* Running;
    bool* DiedWhileRunning;
    ~Capture() {
      if (*Running) *DiedWhileRunning = true;
    }
  };
  bool running = false, diedWhileRunning = false;
  auto capture = std::make_shared<Capture>(Capture{&running, &diedWhileRunning});
  t->ClearActions();
  t->AddAction([t, capture, &running] {
    running = true;
    t->ClearActions();
    running = false;
  });
  capture.reset();
  t->Fire();
  EXPECT_FALSE(diedWhileRunning);
  EXPECT_FALSE(running);
  t->Fire();  // nothing left
  EXPECT_EQ(added, 0);
}

TEST(Entity, ABodyAsleepWhereItRestedFallsWhenPlacedInTheAir) {
  WorldFixture w;
  auto* crate = w.Add<Crate>(0, 0);
  w.Run(300);  // rests on the floor long enough to fall asleep
  const float rest = crate->Position().Y;
  crate->SetPosition({0, rest - 3});
  w.Run(100);
  EXPECT_GT(crate->Position().Y, rest - 2) << "hangs where it was put";
}
