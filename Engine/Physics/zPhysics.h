// The level's rigid-body world: a Box2D world stepped at a fixed rate, a small body and fixture
// builder, five game attributes on every fixture, the game's own collision groups and one-way
// surfaces ("membranes"), and the strong contact impulses of each frame.
//
// Coordinates are world units (Box2D metres), y grows downwards, gravity is positive y.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Core/zTypes.h"

class TzEntityObject;

enum TzFixtureGroup : uint8_t { fgSolid, fgPrimary, fgSecondary, fgNothing };
using TzFixtureGroups = uint8_t;  // bit n = TzFixtureGroup n

enum TzFixtureSetting : uint8_t {
  fsAcceptShadows,
  fsEmitSounds,
  fsIgnoreMembranes,
  fsForceMembranes,
  fsNotIgnoreParallelRays
};
using TzFixtureSettings = uint8_t;  // bit n = TzFixtureSetting n

enum TzFixtureMaterial : uint8_t {
  fmUnknown,
  fmGround,
  fmWood,
  fmWater,
  fmMetal,
  fmConcrete,
  fmOrganicRed,
  fmOrganicGreen,
  fmOrganicBlue,
  fmOrganicOther
};

// The side from which the fixture is solid.
enum TzFixtureMembrane : uint8_t { fmmNone, fmmTop, fmmBottom, fmmLeft, fmmRight };

enum TzFixtureSensitivity : uint8_t { fdsNormal, fdsSensitive, fdsVerySensitive, fdsInsensitive, fdsVeryInsensitive };

enum TzIgnoreMembranesMode : uint8_t { imIgnoreAll, imIgnoreHorizontal, imIgnoreVertical, imNotIgnore };

constexpr TzFixtureSettings FixtureSettingBit(TzFixtureSetting aSetting) {
  return static_cast<TzFixtureSettings>(1u << aSetting);
}
constexpr TzFixtureGroups FixtureGroupBit(TzFixtureGroup aGroup) { return static_cast<TzFixtureGroups>(1u << aGroup); }

// The five attributes live packed in the fixture's user-data word: nothing is allocated and
// they go with the fixture. One byte each: group, settings, material, membrane, sensitivity.
struct TzFixtureAttributes {
  TzFixtureGroup Group = fgSolid;
  TzFixtureSettings Settings = 0;
  TzFixtureMaterial Material = fmUnknown;
  TzFixtureMembrane Membrane = fmmNone;
  TzFixtureSensitivity Sensitivity = fdsNormal;

  static TzFixtureAttributes Of(const b2Fixture* aFixture);
  void StoreIn(b2Fixture* aFixture) const;
  bool Has(TzFixtureSetting aSetting) const { return (Settings & FixtureSettingBit(aSetting)) != 0; }
};

TzFixtureGroup FixtureGroup(const b2Fixture* aFixture);
TzFixtureSettings FixtureSettings(const b2Fixture* aFixture);
TzFixtureMaterial FixtureMaterial(const b2Fixture* aFixture);
TzFixtureMembrane FixtureMembrane(const b2Fixture* aFixture);
TzFixtureSensitivity FixtureSensitivity(const b2Fixture* aFixture);
void SetFixtureGroup(b2Fixture* aFixture, TzFixtureGroup aValue);
void SetFixtureSettings(b2Fixture* aFixture, TzFixtureSettings aValue);
void SetFixtureMaterial(b2Fixture* aFixture, TzFixtureMaterial aValue);
void SetFixtureMembrane(b2Fixture* aFixture, TzFixtureMembrane aValue);
void SetFixtureSensitivity(b2Fixture* aFixture, TzFixtureSensitivity aValue);

// The entity object a body belongs to (its user data), or null.
TzEntityObject* BodyEntity(const b2Body* aBody);

// Whether every value is finite; otherwise logs one line naming aSite and returns false.
// Nothing non-finite may reach Box2D: it would poison the whole world.
bool FiniteOrLog(const char* aSite, std::initializer_list<float> aValues);

struct TzImpulseEvent {
  b2Fixture* FixtureA = nullptr;
  b2Fixture* FixtureB = nullptr;
  float Impulse = 0;
};
using TzImpulseEvents = std::vector<TzImpulseEvent>;
using TzPhysicsUpdateCallback = std::function<void(float aTimeDelta)>;

class TzPhysics;

class TzContactFilter : public b2ContactFilter {
 public:
  bool ShouldCollide(b2Fixture* aFixtureA, b2Fixture* aFixtureB) override;
  static bool GroupsCollide(TzFixtureGroup aA, TzFixtureGroup aB);
};

class TzContactListener : public b2ContactListener {
 public:
  explicit TzContactListener(TzPhysics* aPhysics) : mPhysics(aPhysics) {}
  void PreSolve(b2Contact* aContact, const b2Manifold* aOldManifold) override;
  void PostSolve(b2Contact* aContact, const b2ContactImpulse* aImpulse) override;

  TzPhysics* mPhysics;

 private:
  bool fReportedDegenerate = false;
};

class TzPhysics {
 public:
  TzPhysics(float aGravityX, float aGravityY);
  ~TzPhysics();
  TzPhysics(const TzPhysics&) = delete;
  TzPhysics& operator=(const TzPhysics&) = delete;

  // Runs as many fixed steps as the accumulated time allows and collects their impulse events.
  // Returns false when nothing ran (inactive or zero rate); the last frame's events then stay.
  bool Update(float aTimeDelta);
  void ResetTimeAccumulator() { fTimeAccumulator = 0; }

  // Body builder.
  void BeginBody(float aX, float aY, b2BodyType aBodyType);
  b2Body* EndBody(TzEntityObject* aUserData);
  void ClearBodyFixtures();
  // Destroys a body or one fixture; events still referring to them are emptied first.
  void DestroyBody(b2Body* aBody);
  void DestroyFixture(b2Fixture* aFixture);

  // Fixture builder, always on mBody. A shape with a radius or side of 0 or less (or not
  // finite) is refused with an EzError and nothing is built.
  void BeginFixture_Box(float aX, float aY, float aWidth, float aHeight, float aAngle);
  void BeginFixture_Circle(float aX, float aY, float aRadius);
  void BeginFixture_Poly(const TzPoint2f* aVertices, int32_t aCount);
  b2Fixture* EndFixture(float aFriction, float aRestitution, float aDensity);
  void SetupFixture(TzFixtureGroup aGroup, TzFixtureSettings aSettings, TzFixtureMaterial aMaterial,
                    TzFixtureMembrane aMembrane, TzFixtureSensitivity aSensitivity);

  void BodyAppyImpulse(b2Body* aBody, float aX, float aY);

  // Whether a ray that hit aFixture with surface normal aNormal is stopped by it.
  static bool CanRayCast(const b2Fixture* aFixture, const b2Vec2& aNormal, TzIgnoreMembranesMode aIgnoreMembranes,
                         TzFixtureGroups aIgnoreGroups);
  // Whether a membrane faces a ray that hit it with normal aNormal (the solid side was hit).
  static bool MembraneFacesRay(TzFixtureMembrane aMembrane, const b2Vec2& aNormal);

  uint16_t UpdatesPerSecond() const { return fUpdatesPerSecond; }
  void SetUpdatesPerSecond(uint16_t aValue);
  float TimeStep() const { return fTimeStep; }
  float TimeAccumulator() const { return fTimeAccumulator; }
  float TimeSpeed() const { return fTimeSpeed; }
  void SetTimeSpeed(float aValue);
  float Age() const { return fAge; }
  bool Active() const { return fActive; }
  void SetActive(bool aValue) { fActive = aValue; }
  TzContactListener& ContactListener() { return fContactListener; }
  uint32_t ImpulseEventsCount() const { return static_cast<uint32_t>(mImpulseEvents.size()); }

  TzPhysicsUpdateCallback mUpdateCallback;
  // Events of the current frame; room for 1000 is kept, more make the array grow.
  TzImpulseEvents mImpulseEvents;
  float mMinDamageImpulse = 1;
  std::unique_ptr<b2World> mWorld;
  b2FixtureDef mFixtureDef;
  b2BodyDef mBodyDef;
  b2Fixture* mFixture = nullptr;
  b2Body* mBody = nullptr;

  static constexpr int32_t kVelocityIterations = 6;
  static constexpr int32_t kPositionIterations = 2;

 private:
  void SetShape(const b2Shape& aShape);
  void ForgetEventsOf(const b2Fixture* aFixture);

  uint16_t fUpdatesPerSecond = 100;
  float fTimeAccumulator = 0;
  float fTimeStep = 0.01f;
  float fTimeSpeed = 1;
  float fAge = 0;
  bool fActive = true;
  TzContactFilter fContactFilter;
  TzContactListener fContactListener;
  b2PolygonShape fPolygon;
  b2CircleShape fCircle;
};
