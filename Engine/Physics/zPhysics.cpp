/*
 * Wraps a Box2D world for the engine. Each fixture carries five one-byte attributes packed into
 * its user-data word; TzContactFilter reads them to decide whether two fixtures may collide at
 * all, TzContactListener disables a membrane contact for the step when the other fixture comes
 * from the open side and records strong impacts in mImpulseEvents, and CanRayCast applies the same
 * attributes to ray hits. Bodies and fixtures are built in order: BeginBody, EndBody, then for
 * each fixture a BeginFixture_ call, EndFixture and, if needed, SetupFixture. Update advances the
 * world in fixed steps.
 */
#include "Physics/zPhysics.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Core/zLog.h"
#include "Core/zStrings.h"

namespace {

// Byte positions of the attributes in the fixture's user-data word.
constexpr int kGroupShift = 0, kSettingsShift = 8, kMaterialShift = 16, kMembraneShift = 24, kSensitivityShift = 32;

// Example: the word 0x030002 gives 2 at shift 0 and 3 at shift 16.
uint8_t ByteAt(uintptr_t aWord, int aShift) { return static_cast<uint8_t>((aWord >> aShift) & 0xFFu); }

// Tolerance for MembraneHolds: a velocity or normal component must pass it to count as a
// direction.
constexpr float kEpsilon = 0.0001f;

// Strict comparisons: a box of zero width or height counts as empty.
bool AabbNotEmpty(const b2AABB& aBox) {
  return aBox.lowerBound.x < aBox.upperBound.x && aBox.lowerBound.y < aBox.upperBound.y;
}

// Whether the other fixture may touch membrane M in this step: it moves towards M's solid side,
// the contact normal (from M towards the other) points out of that side, and the other's box
// has not already passed M's box.
bool MembraneHolds(TzFixtureMembrane aMembrane, const b2Vec2& aVelocity, const b2Vec2& aNormal, const b2AABB& aM,
                   const b2AABB& aO) {
  switch (aMembrane) {
    case fmmTop:
      // Example: velocity (0, 2), normal (0, -1) and an upper y of 5 for the other against 5.2 for
      // the membrane keep the contact; velocity (0, -2) makes it false and the contact is
      // disabled.
      return aVelocity.y >= kEpsilon && aNormal.y <= -kEpsilon && aO.upperBound.y <= aM.upperBound.y;
    case fmmBottom:
      return aVelocity.y <= -kEpsilon && aNormal.y >= kEpsilon && aO.lowerBound.y >= aM.lowerBound.y;
    case fmmLeft:
      return aVelocity.x >= kEpsilon && aNormal.x <= -kEpsilon && aO.upperBound.x <= aM.upperBound.x;
    case fmmRight:
      return aVelocity.x <= -kEpsilon && aNormal.x >= kEpsilon && aO.lowerBound.x >= aM.lowerBound.x;
    case fmmNone:
      break;
  }
  // Without a membrane the contact is always kept.
  return true;
}

}  // namespace

TzFixtureAttributes TzFixtureAttributes::Of(const b2Fixture* aFixture) {
  // The word is used as an integer holding the attribute bytes; no memory is reached through it.
  const uintptr_t w = const_cast<b2Fixture*>(aFixture)->GetUserData().pointer;
  TzFixtureAttributes a;
  a.Group = static_cast<TzFixtureGroup>(ByteAt(w, kGroupShift));
  a.Settings = ByteAt(w, kSettingsShift);
  a.Material = static_cast<TzFixtureMaterial>(ByteAt(w, kMaterialShift));
  a.Membrane = static_cast<TzFixtureMembrane>(ByteAt(w, kMembraneShift));
  a.Sensitivity = static_cast<TzFixtureSensitivity>(ByteAt(w, kSensitivityShift));
  return a;
}

void TzFixtureAttributes::StoreIn(b2Fixture* aFixture) const {
  // The whole word is overwritten; the 0 that EndFixture stores means every attribute at its first
  // value.
  aFixture->GetUserData().pointer = (static_cast<uintptr_t>(Group) << kGroupShift) |
                                    (static_cast<uintptr_t>(Settings) << kSettingsShift) |
                                    (static_cast<uintptr_t>(Material) << kMaterialShift) |
                                    (static_cast<uintptr_t>(Membrane) << kMembraneShift) |
                                    (static_cast<uintptr_t>(Sensitivity) << kSensitivityShift);
}

TzFixtureGroup FixtureGroup(const b2Fixture* aFixture) { return TzFixtureAttributes::Of(aFixture).Group; }
TzFixtureSettings FixtureSettings(const b2Fixture* aFixture) { return TzFixtureAttributes::Of(aFixture).Settings; }
TzFixtureMaterial FixtureMaterial(const b2Fixture* aFixture) { return TzFixtureAttributes::Of(aFixture).Material; }
TzFixtureMembrane FixtureMembrane(const b2Fixture* aFixture) { return TzFixtureAttributes::Of(aFixture).Membrane; }
TzFixtureSensitivity FixtureSensitivity(const b2Fixture* aFixture) {
  return TzFixtureAttributes::Of(aFixture).Sensitivity;
}

#define VORLAN_SET_ATTRIBUTE(aName, aType)                            \
  void SetFixture##aName(b2Fixture* aFixture, aType aValue) {         \
    TzFixtureAttributes a = TzFixtureAttributes::Of(aFixture);        \
    a.aName = aValue;                                                 \
    a.StoreIn(aFixture);                                              \
    /* contacts that exist keep their old decision unless filtered */ \
    aFixture->Refilter();                                             \
  }
// Each setter reads all five attributes, changes one and stores all five back, so the other four
// keep their values.
VORLAN_SET_ATTRIBUTE(Group, TzFixtureGroup)
VORLAN_SET_ATTRIBUTE(Settings, TzFixtureSettings)
VORLAN_SET_ATTRIBUTE(Material, TzFixtureMaterial)
VORLAN_SET_ATTRIBUTE(Membrane, TzFixtureMembrane)
VORLAN_SET_ATTRIBUTE(Sensitivity, TzFixtureSensitivity)
#undef VORLAN_SET_ATTRIBUTE

TzEntityObject* BodyEntity(const b2Body* aBody) {
  // EndBody stored the entity pointer in the body's user data; a null body gives null.
  return aBody ? reinterpret_cast<TzEntityObject*>(const_cast<b2Body*>(aBody)->GetUserData().pointer) : nullptr;
}

// Stops at the first non-finite value, so each call logs at most once; an empty list passes.
bool FiniteOrLog(const char* aSite, std::initializer_list<float> aValues) {
  for (float v : aValues)
    if (!std::isfinite(v)) {
      LogAdd(u"Physics: non-finite value dropped in " + FromUtf8(aSite));
      return false;
    }
  return true;
}

// ---- TzContactFilter ----

bool TzContactFilter::GroupsCollide(TzFixtureGroup aA, TzFixtureGroup aB) {
  // fgNothing is tested first, so Nothing and Solid stay apart; Solid meets every other group; of
  // the remaining pairs only two Primary fixtures collide.
  if (aA == fgNothing || aB == fgNothing) return false;
  if (aA == fgSolid || aB == fgSolid) return true;
  return aA == fgPrimary && aB == fgPrimary;
}

bool TzContactFilter::ShouldCollide(b2Fixture* aFixtureA, b2Fixture* aFixtureB) {
  const TzFixtureAttributes a = TzFixtureAttributes::Of(aFixtureA);
  const TzFixtureAttributes b = TzFixtureAttributes::Of(aFixtureB);
  // Membrane settings of the other fixture decide before groups do: force wins over ignore because
  // it is tested first, and A's membrane is looked at before B's.
  if (a.Membrane != fmmNone) {
    if (b.Has(fsForceMembranes)) return true;
    if (b.Has(fsIgnoreMembranes)) return false;
  }
  if (b.Membrane != fmmNone) {
    if (a.Has(fsForceMembranes)) return true;
    if (a.Has(fsIgnoreMembranes)) return false;
  }
  return GroupsCollide(a.Group, b.Group);
}

// ---- TzContactListener ----

void TzContactListener::PreSolve(b2Contact* aContact, const b2Manifold* /*aOldManifold*/) {
  b2Fixture* fa = aContact->GetFixtureA();
  b2Fixture* fb = aContact->GetFixtureB();
  const b2AABB& boxA = fa->GetAABB(aContact->GetChildIndexA());
  const b2AABB& boxB = fb->GetAABB(aContact->GetChildIndexB());
  if (!AabbNotEmpty(boxA) || !AabbNotEmpty(boxB)) {
    // Throwing here would leave the Box2D world locked for good: report once, change nothing.
    if (!fReportedDegenerate) LogAdd(u"Assertion failure: a fixture in contact has an empty bounding box");
    fReportedDegenerate = true;
    return;
  }
  const TzFixtureMembrane ma = FixtureMembrane(fa);
  const TzFixtureMembrane mb = FixtureMembrane(fb);
  // Contacts without a membrane are left as Box2D solves them.
  if (ma == fmmNone && mb == fmmNone) return;
  // When both fixtures have a membrane, A's is used and B counts as the other.
  const bool membraneIsA = ma != fmmNone;
  b2Fixture* other = membraneIsA ? fb : fa;
  // The contact normal in world space, turned to point from the membrane towards the other
  // fixture whichever of the two Box2D made fixture A.
  b2WorldManifold wm;
  aContact->GetWorldManifold(&wm);
  const b2Vec2 normal = membraneIsA ? wm.normal : -wm.normal;
  // SetEnabled(false) lasts for this step only; Box2D enables the contact again before the next
  // PreSolve, so the test runs anew each step.
  if (!MembraneHolds(membraneIsA ? ma : mb, other->GetBody()->GetLinearVelocity(), normal,
                     membraneIsA ? boxA : boxB, membraneIsA ? boxB : boxA))
    aContact->SetEnabled(false);
}

void TzContactListener::PostSolve(b2Contact* aContact, const b2ContactImpulse* aImpulse) {
  float m = 0;
  // The strongest normal impulse over the manifold's points; a contact with no points gives 0.
  for (int32_t i = 0; i < aImpulse->count; ++i) m = std::max(m, aImpulse->normalImpulses[i]);
  // Events gather over every step of one Update and are cleared at the start of the next.
  if (m >= mPhysics->mMinDamageImpulse)
    mPhysics->mImpulseEvents.push_back({aContact->GetFixtureA(), aContact->GetFixtureB(), m});
}

// ---- TzPhysics ----

TzPhysics::TzPhysics(float aGravityX, float aGravityY) : fContactListener(this) {
  // Filter and listener are members handed over by pointer, so the world must not outlive them.
  mWorld = std::make_unique<b2World>(b2Vec2(aGravityX, aGravityY));
  mWorld->SetAllowSleeping(true);
  mWorld->SetContactFilter(&fContactFilter);
  mWorld->SetContactListener(&fContactListener);
  // Room for 1000 impacts before the vector reallocates.
  mImpulseEvents.reserve(1000);
}

// The world goes before any member is destroyed, so filter and listener outlive it.
TzPhysics::~TzPhysics() { mWorld.reset(); }

void TzPhysics::SetUpdatesPerSecond(uint16_t aValue) {
  fUpdatesPerSecond = aValue;
  // Example: 60 gives a step of 1/60 s; 0 gives step 0, which makes Update do nothing.
  fTimeStep = aValue ? 1.0f / static_cast<float>(aValue) : 0.0f;
}

void TzPhysics::SetTimeSpeed(float aValue) {
  // A non-finite speed is logged and the old speed kept.
  if (FiniteOrLog("TzPhysics.SetTimeSpeed", {aValue})) fTimeSpeed = aValue;
}

bool TzPhysics::Update(float aTimeDelta) {
  // Returns false, without clearing events, when stopped or without a step size.
  if (!fActive || fTimeStep <= 1e-10f) return false;
  mImpulseEvents.clear();
  // A non-finite delta still clears events, but neither ages nor steps the world.
  if (!FiniteOrLog("TzPhysics.Update", {aTimeDelta})) return true;
  fAge += aTimeDelta;
  fTimeAccumulator += aTimeDelta;
  // Example: with a step of 1/60 s a delta of 0.04 s runs two steps and carries about 0.0067 s to
  // the next call; the time speed scales the simulated time of each step, not their count, so
  // speed 0.5 simulates 1/120 s per step.
  while (fTimeAccumulator >= fTimeStep) {
    mWorld->Step(fTimeStep * fTimeSpeed, kVelocityIterations, kPositionIterations);
    // The callback gets the unscaled step.
    if (mUpdateCallback) mUpdateCallback(fTimeStep);
    fTimeAccumulator -= fTimeStep;
  }
  return true;
}

void TzPhysics::BeginBody(float aX, float aY, b2BodyType aBodyType) {
  // A fresh definition for each body; a non-finite position is logged and leaves the body at the
  // origin.
  mBodyDef = b2BodyDef();
  mBodyDef.type = aBodyType;
  if (FiniteOrLog("TzPhysics.BeginBody", {aX, aY})) mBodyDef.position.Set(aX, aY);
}

b2Body* TzPhysics::EndBody(TzEntityObject* aUserData) {
  mBodyDef.userData.pointer = reinterpret_cast<uintptr_t>(aUserData);
  // The new body is the one EndFixture adds to; clearing mFixture keeps SetupFixture off the
  // previous body's fixture.
  mBody = mWorld->CreateBody(&mBodyDef);
  mFixture = nullptr;
  return mBody;
}

void TzPhysics::ForgetEventsOf(const b2Fixture* aFixture) {
  // Events keep raw fixture pointers; the entries of a fixture about to be destroyed become null
  // rather than dangling.
  for (TzImpulseEvent& e : mImpulseEvents) {
    if (e.FixtureA == aFixture) e.FixtureA = nullptr;
    if (e.FixtureB == aFixture) e.FixtureB = nullptr;
  }
  if (mFixture == aFixture) mFixture = nullptr;
}

void TzPhysics::DestroyFixture(b2Fixture* aFixture) {
  if (!aFixture) return;
  ForgetEventsOf(aFixture);
  aFixture->GetBody()->DestroyFixture(aFixture);
}

void TzPhysics::ClearBodyFixtures() {
  // Works on the current body only; the loop reads the list head again after each destroy because
  // the list changes.
  if (!mBody) return;
  while (b2Fixture* f = mBody->GetFixtureList()) DestroyFixture(f);
}

void TzPhysics::DestroyBody(b2Body* aBody) {
  if (!aBody) return;
  // Box2D destroys the body's fixtures with it, so their events are cleared first.
  for (b2Fixture* f = aBody->GetFixtureList(); f; f = f->GetNext()) ForgetEventsOf(f);
  if (mBody == aBody) mBody = nullptr;
  mWorld->DestroyBody(aBody);
}

void TzPhysics::SetShape(const b2Shape& aShape) {
  mFixtureDef = b2FixtureDef();
  // The shape pointer refers to fPolygon or fCircle, so only one shape is pending and the next
  // BeginFixture_ call replaces it.
  mFixtureDef.shape = &aShape;
}

namespace {
std::string Num(float aValue) { return ToUtf8(FloatToStr(aValue)); }

// Some three distinct vertices span a triangle (Box2D welds points closer than half a slop).
bool HasArea(const b2Vec2* aV, int32_t aCount) {
  // Squared half linear slop: the three points must lie farther apart than that pairwise and not
  // on one line.
  const float minDist2 = 0.25f * b2_linearSlop * b2_linearSlop;
  // Every triple is tried, at most 56 for eight vertices; example: (0,0), (1,0), (2,0) has a zero
  // cross product and fails.
  for (int32_t i = 0; i < aCount; ++i)
    for (int32_t j = i + 1; j < aCount; ++j)
      for (int32_t k = j + 1; k < aCount; ++k) {
        const b2Vec2 e1 = aV[j] - aV[i], e2 = aV[k] - aV[i];
        if (e1.LengthSquared() > minDist2 && e2.LengthSquared() > minDist2 &&
            (aV[k] - aV[j]).LengthSquared() > minDist2 && std::fabs(b2Cross(e1, e2)) > 1e-6f)
          return true;
      }
  return false;
}
}  // namespace

void TzPhysics::BeginFixture_Box(float aX, float aY, float aWidth, float aHeight, float aAngle) {
  // The negated comparisons also reject NaN sizes.
  if (!(aWidth > 0) || !(aHeight > 0) || !std::isfinite(aWidth) || !std::isfinite(aHeight))
    throw EzError("Physics: a box fixture needs a positive finite size, not " + Num(aWidth) + " x " + Num(aHeight));
  // A non-finite centre or angle resets all three to 0 and the box is still built.
  if (!FiniteOrLog("TzPhysics.BeginFixture_Box", {aX, aY, aAngle})) aX = aY = aAngle = 0;
  // SetAsBox takes half extents: a 2 x 1 box gives 1 and 0.5.
  fPolygon.SetAsBox(aWidth * 0.5f, aHeight * 0.5f, b2Vec2(aX, aY), aAngle);
  SetShape(fPolygon);
}

void TzPhysics::BeginFixture_Circle(float aX, float aY, float aRadius) {
  if (!(aRadius > 0) || !std::isfinite(aRadius))
    throw EzError("Physics: a circle fixture needs a positive finite radius, not " + Num(aRadius));
  if (!FiniteOrLog("TzPhysics.BeginFixture_Circle", {aX, aY})) aX = aY = 0;
  fCircle.m_radius = aRadius;
  fCircle.m_p.Set(aX, aY);
  SetShape(fCircle);
}

void TzPhysics::BeginFixture_Poly(const TzPoint2f* aVertices, int32_t aCount) {
  if (aCount < 3 || aCount > b2_maxPolygonVertices)
    throw EzError("Physics: a polygon fixture needs 3 to 8 vertices, not " + std::to_string(aCount));
  // Vertices are copied and checked before fPolygon changes, so a bad vertex throws with the
  // pending shape untouched.
  b2Vec2 v[b2_maxPolygonVertices];
  for (int32_t i = 0; i < aCount; ++i) {
    if (!std::isfinite(aVertices[i].X) || !std::isfinite(aVertices[i].Y))
      throw EzError("Physics: a polygon fixture has a non-finite vertex");
    v[i].Set(aVertices[i].X, aVertices[i].Y);
  }
  // Box2D silently builds a box of its own from a degenerate hull; refuse it instead.
  if (!HasArea(v, aCount)) throw EzError("Physics: a polygon fixture has no area");
  fPolygon.Set(v, aCount);
  SetShape(fPolygon);
}

b2Fixture* TzPhysics::EndFixture(float aFriction, float aRestitution, float aDensity) {
  // Needs EndBody before and a BeginFixture_ call since the last EndFixture; the shape is cleared
  // at the end, so a second EndFixture without a new shape throws.
  if (!mBody || !mFixtureDef.shape) throw EzError("Physics: EndFixture without a body and a shape");
  // Any non-finite value sets all three to 0.
  if (!FiniteOrLog("TzPhysics.EndFixture", {aFriction, aRestitution, aDensity}))
    aFriction = aRestitution = aDensity = 0;
  mFixtureDef.friction = aFriction;
  mFixtureDef.restitution = aRestitution;
  mFixtureDef.density = aDensity;
  mFixtureDef.userData.pointer = 0;  // all five attributes at their first value
  mFixture = mBody->CreateFixture(&mFixtureDef);
  mFixtureDef.shape = nullptr;
  return mFixture;
}

void TzPhysics::SetupFixture(TzFixtureGroup aGroup, TzFixtureSettings aSettings, TzFixtureMaterial aMaterial,
                             TzFixtureMembrane aMembrane, TzFixtureSensitivity aSensitivity) {
  // Acts on the fixture from the last EndFixture; nothing happens after EndBody or once that
  // fixture was destroyed.
  if (!mFixture) return;
  TzFixtureAttributes{aGroup, aSettings, aMaterial, aMembrane, aSensitivity}.StoreIn(mFixture);
}

void TzPhysics::BodyAppyImpulse(b2Body* aBody, float aX, float aY) {
  // A null body or a non-finite impulse does nothing; otherwise the body is woken.
  if (!aBody || !FiniteOrLog("TzPhysics.BodyAppyImpulse", {aX, aY})) return;
  aBody->ApplyLinearImpulse(b2Vec2(aX, aY), b2Vec2(0, 0), true);
}

// A zero component on the tested axis counts as not facing; a fixture without a membrane always
// faces.
bool TzPhysics::MembraneFacesRay(TzFixtureMembrane aMembrane, const b2Vec2& aNormal) {
  switch (aMembrane) {
    case fmmTop:
      return aNormal.y < 0;
    case fmmBottom:
      return aNormal.y > 0;
    case fmmLeft:
      return aNormal.x < 0;
    case fmmRight:
      return aNormal.x > 0;
    case fmmNone:
      break;
  }
  return true;
}

bool TzPhysics::CanRayCast(const b2Fixture* aFixture, const b2Vec2& aNormal, TzIgnoreMembranesMode aIgnoreMembranes,
                           TzFixtureGroups aIgnoreGroups) {
  const TzFixtureAttributes a = TzFixtureAttributes::Of(aFixture);
  // The groups to skip are a bit set tested against the fixture's own group bit.
  if (aIgnoreGroups & FixtureGroupBit(a.Group)) return false;
  if (a.Membrane == fmmNone) return true;
  // Top and bottom membranes count as horizontal, left and right as vertical.
  const bool horizontal = a.Membrane == fmmTop || a.Membrane == fmmBottom;
  // fsNotIgnoreParallelRays keeps the membrane in the two per-axis modes, though not in
  // imIgnoreAll.
  const bool parallelStops = a.Has(fsNotIgnoreParallelRays);
  switch (aIgnoreMembranes) {
    case imIgnoreAll:
      return false;
    case imIgnoreHorizontal:
      if (horizontal && !parallelStops) return false;
      break;
    case imIgnoreVertical:
      if (!horizontal && !parallelStops) return false;
      break;
    case imNotIgnore:
      break;
  }
  return MembraneFacesRay(a.Membrane, aNormal);
}
