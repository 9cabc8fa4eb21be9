// The world's object tree: objects, the world that steps the physics and hands out collision
// impulses, entities with a position, health, sprites, a body and sounds, triggers, and the
// shadow entity that stands on a floor, casts its shadow and looks at the world with rays and
// box queries.
//
// Lifetime: an object destroyed "at once" (Destroy, a death with esAutoDie, a child marked with
// Die) is unlinked at once: onDestroy, out of its parent and every notification list, sprites
// killed, body destroyed, sounds freed. Its memory is released only at the world's next safe
// point (the start of TzWorld::Update or the world's end), never inside its own call. Weak
// references (TzWeakRef) read as none from the moment of unlinking.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <vector>

#include "Core/zTypes.h"
#include "Physics/zPhysics.h"
#include "World/zWorldScene.h"

class TzSound;
class TzSprite;
class TzBoxedSprite;
class TzTextureSprite;
class TzAnimTextureSprite;
class TzObject;
class TzWorld;
class TzEntity;

enum TzObjectNotify : uint8_t { onDestroy, onState, onPosition, onAngle, onDamage, onSound };
using TzObjectNotifies = uint8_t;  // bit n = TzObjectNotify n

enum TzDamageType : uint8_t {
  dtTiredness,
  dtMechanical,
  dtBleeding,
  dtBurns,
  dtChemical,
  dtMental,
  dtRadiactivity,
  dtMutation,
  dtBiological,
  dtHunger
};
constexpr int kDamageTypeCount = 10;
using TzDamages = std::array<long double, kDamageTypeCount>;

enum TzInventoryKind : uint8_t { ikTools, ikMedicines, ikWeapons, ikDanger, ikHeavy, ikOther };
enum TzUsedByResult : uint8_t { urNone, urPickup, urLayOut, urInteract };
enum TzEntitySetting : uint8_t { esAutoDie, esKinematicDamage, esUseMainBodyPos, esUsable, esDropShadows, esFlammable };
using TzEntitySettings = uint8_t;  // bit n = TzEntitySetting n
enum TzEntityDirection : uint8_t { edRight, edLeft };

using TzAction = std::function<void()>;

constexpr TzEntitySettings EntitySettingBit(TzEntitySetting aSetting) {
  return static_cast<TzEntitySettings>(1u << aSetting);
}

// The value that stands for "nothing found" and "not set".
constexpr float kNoFloor = 3.4e38f;

// The class name of an object for messages ("TzCharacterEntity").
std::string ObjectClassName(const TzObject* aObject);

// A reference to an object one does not own. It reads as none once the object is destroyed,
// so a later object at the same address never matches it.
template <class T>
class TzWeakRef {
 public:
  TzWeakRef() = default;
  TzWeakRef(T* aObject);  // NOLINT: implicit from a plain pointer
  T* Get() const { return fAlive && *fAlive ? static_cast<T*>(*fAlive) : nullptr; }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const T* aObject) const { return aObject && Get() == aObject; }
  void Reset() { fAlive.reset(); }

 private:
  std::shared_ptr<TzObject*> fAlive;
};

// Creates an entity of a class and tells whether an object is of that class or a subclass.
struct TzEntityClass {
  TzEntity* (*Create)(TzObject* aParent) = nullptr;
  bool (*IsInstance)(const TzObject* aObject) = nullptr;
  const std::type_info* Type = nullptr;
  explicit operator bool() const { return Create != nullptr; }
  // Whether the object is of exactly this class (a subclass does not count).
  bool IsExactly(const TzObject* aObject) const;
};
template <class T>
bool IsInstanceOf(const TzObject* aObject) {
  return dynamic_cast<const T*>(aObject) != nullptr;
}
template <class T>
TzEntityClass EntityClass() {
  return {[](TzObject* aParent) -> TzEntity* { return new T(aParent); }, &IsInstanceOf<T>, &typeid(T)};
}

class TzObject {
 public:
  // With a parent the object joins its children (the parent owns it) and copies its scene and
  // world; without one it is a root.
  explicit TzObject(TzObject* aParent);
  virtual ~TzObject();
  TzObject(const TzObject&) = delete;
  TzObject& operator=(const TzObject&) = delete;

  virtual void Update(float aDeltaTime);
  virtual void OnNotify(TzObjectNotify aNotify);

  // Unlinks the object at once and hands it to the world to free at its next safe point.
  void Destroy();
  // Marks the object; its parent destroys it in its next update.
  void Die() { fDead = true; }
  bool Dead() const { return fDead; }
  bool Destroyed() const { return fDestroyed; }

  void EnumObjects(bool (*aIsInstance)(const TzObject*), std::vector<TzObject*>& aList);
  void ChangeParent(TzObject* aParent);

  void SendNotify(TzObjectNotify aNotify);
  void SendNotifyTo(TzObject* aObject);
  void NoSendNotifyTo(TzObject* aObject);
  void ReceiveNotifyFrom(TzObject* aObject);
  void NoReceiveNotifyFrom(TzObject* aObject);
  void ClearSendNotifyList();
  void ClearReceiveNotifyList();

  TzObject* Parent() const { return fParent; }
  const std::vector<std::unique_ptr<TzObject>>& Items() const { return fItems; }
  const std::vector<TzObject*>& SendNotifyList() const { return fSendNotifyList; }
  const std::vector<TzObject*>& ReceiveNotifyList() const { return fReceiveNotifyList; }
  TzWorldScene* Scene() const { return fScene; }
  TzWorld* World() const { return fWorld; }
  float Age() const { return fAge; }

 protected:
  // What destruction releases beyond the tree; entities kill sprites, body and sounds here.
  // Runs once, before the object leaves its parent.
  virtual void Unlink();

  TzObject* fParent = nullptr;
  TzWorldScene* fScene = nullptr;
  TzWorld* fWorld = nullptr;
  std::vector<std::unique_ptr<TzObject>> fItems;
  std::vector<TzObject*> fSendNotifyList;
  std::vector<TzObject*> fReceiveNotifyList;
  bool fDead = false;
  float fAge = 0;
  // onDestroy goes out once: from the death sequence or else from Destroy.
  bool fDestroyNotified = false;

 private:
  template <class T>
  friend class TzWeakRef;
  friend class TzWorld;
  // Takes the object out of its parent's items; returns the owning pointer.
  std::unique_ptr<TzObject> Detach();

  bool fDestroyed = false;
  std::shared_ptr<TzObject*> fAlive;
};

template <class T>
TzWeakRef<T>::TzWeakRef(T* aObject) {
  if (aObject && !aObject->Destroyed()) fAlive = static_cast<TzObject*>(aObject)->fAlive;
}

class TzWorld : public TzObject {
 public:
  explicit TzWorld(TzWorldScene* aScene);
  ~TzWorld() override;

  void Update(float aDeltaTime) override;
  // Constructs the class with the world as parent, places it and updates it once with time 0.
  TzEntity* NewEntity(const TzEntityClass& aEntityClass, float aX, float aY);
  template <class T>
  T* NewEntity(float aX, float aY) {
    return static_cast<T*>(NewEntity(EntityClass<T>(), aX, aY));
  }
  void ResetAttackDamages() { mAttackDamages.fill(0); }

  TzPhysics& Physics() { return *fPhysics; }
  // The level's walls: kicks and entity searches skip it. Not owned.
  TzEntity* Walls() const;
  void SetWalls(TzEntity* aWalls);

  TzDamages mAttackDamages{};

 private:
  friend class TzObject;
  // One impulse event resolved to its two entity objects before any of them runs.
  struct ResolvedEvent;
  void DispatchImpulses();
  void FreeDestroyed();

  std::unique_ptr<TzPhysics> fPhysics;
  // Destroyed objects waiting for the next safe point.
  std::vector<std::unique_ptr<TzObject>> fFreeLater;
  bool fTearingDown = false;
  std::vector<ResolvedEvent> fResolved;
  TzWeakRef<TzEntity> fWalls;
};

class TzEntityObject : public TzObject {
 public:
  using TzObject::TzObject;
  virtual void OnImpulse(TzEntityObject* aOther, float aImpulse);
};

class TzEntity : public TzEntityObject {
 public:
  explicit TzEntity(TzObject* aParent);
  ~TzEntity() override;

  void Update(float aDeltaTime) override;
  void OnImpulse(TzEntityObject* aOther, float aImpulse) override;
  virtual void SetPosition(const TzPoint2f& aValue);
  virtual void SetAngle(float aValue);
  virtual void SetHealth(long double aValue);
  virtual void SetState(int32_t aValue);
  virtual void DoDeath() {}
  virtual void IgnoreMembranesEnded() {}
  virtual void HealthDamage(long double aHealthDamage);
  virtual TzUsedByResult DoUsedBy(TzEntity* aEntity);
  virtual void UpdatePositionFromBody();
  virtual void UpdateBodyFromPosition();
  // Runs once right after construction, before NewEntity places the entity: what a constructor
  // cannot do because it would reach the base class's overrides (the AI's set-up).
  virtual void Created() {}

  void InitHealth(long double aMaxLevel, long double aCurrLevel);
  void SetMaxHealth(long double aValue) { fMaxHealth = aValue; }
  void DoHighlight() { fHighlight = mHighlight; }
  void TurnLeft() { fDirection = edLeft; }
  // Plays a sound resource at the entity; the entity keeps it until it ends or the entity dies.
  TzSound* PlaySound(const TzString& aSoundFile, float aVolume, bool aLooped);
  void UpdateSpriteFromPosition();
  TzAnimTextureSprite* MainAnimSprite() const;
  TzTextureSprite* MainTextureSprite() const;
  void ApplyMainLayerColor();
  // Finishes the body being built in the physics wrapper as this entity's main body.
  b2Body* EndMainBody();
  void DestroyBody(b2Body* aBody);

  TzBoxedSprite* MainSprite() const { return fMainSprite; }
  TzBoxedSprite* ExtSprite() const { return fExtSprite; }
  b2Body* MainBody() const { return fMainBody; }
  const TzPoint2f& Position() const { return fPosition; }
  float Angle() const { return fAngle; }
  int32_t State() const { return fState; }
  long double Health() const { return fHealth; }
  long double MaxHealth() const { return fMaxHealth; }
  float Weight() const { return fWeight; }
  void SetWeight(float aValue) { fWeight = aValue; }
  float Highlight() const { return fHighlight; }
  TzEntityDirection Direction() const { return fDirection; }
  const std::vector<TzSound*>& Sounds() const { return fSounds; }
  bool Has(TzEntitySetting aSetting) const { return (mSettings & EntitySettingBit(aSetting)) != 0; }
  void Clear(TzEntitySetting aSetting) { mSettings &= static_cast<TzEntitySettings>(~EntitySettingBit(aSetting)); }
  float IgnoreMembranesTimeOut() const { return fIgnoreMembranesTimeOut; }
  void SetIgnoreMembranesTimeOut(float aValue) { fIgnoreMembranesTimeOut = aValue; }
  void SetMainSpriteBodyOffset(const TzPoint2f& aValue) { fMainSpriteBodyOffset = aValue; }
  void SetMainSprite(TzBoxedSprite* aSprite) { fMainSprite = aSprite; }
  void SetExtSprite(TzBoxedSprite* aSprite) { fExtSprite = aSprite; }

  TzEntitySettings mSettings = EntitySettingBit(esAutoDie) | EntitySettingBit(esUseMainBodyPos);
  float mHighlight = 0.5f;
  float mHighlightElectroDamage = 0;
  float mHighlightSelection = 0;
  float mDamageFeedBack = 0;
  TzCallbackObj mDoOnDamageDestroy;
  TzString mName;
  float mPhysicsImpulseDamage = 0.1f;

 protected:
  void Unlink() override;
  void RemoveSound(TzSound* aSound);
  void UpdateForegroundStencil();
  void UpdateHighlight(float aDeltaTime);
  TzPhysics* PhysicsOrNull() const;

  std::vector<TzSound*> fSounds;
  TzBoxedSprite* fMainSprite = nullptr;
  TzPoint2f fMainSpriteBodyOffset;
  float fMainSpriteBodyAngleOffset = 0;
  b2Body* fMainBody = nullptr;
  TzPoint2f fPosition;
  float fAngle = 0;
  int32_t fState = 0;
  long double fHealth = 100;
  long double fMaxHealth = 0;
  float fWeight = 0;
  float fHighlight = 0;
  TzEntityDirection fDirection = edRight;
  TzBoxedSprite* fExtSprite = nullptr;
  float fIgnoreMembranesTimeOut = 0;
};

class TzTrigger : public TzObject {
 public:
  using TzObject::TzObject;
  void AddAction(TzAction aAction) { fActions.push_back(std::move(aAction)); }
  void ClearActions() { fActions.clear(); }
  // Runs the actions from the last added to the first; with mAutoDie the trigger then dies.
  void Fire();

  bool mAutoDie = false;

 private:
  std::vector<TzAction> fActions;
};

// ---- Rays and queries of the shadow entity ----

class TzBodyRayCast2Floor : public b2RayCastCallback {
 public:
  float ReportFixture(b2Fixture* aFixture, const b2Vec2& aPoint, const b2Vec2& aNormal, float aFraction) override;
  bool Found() const { return mNearesContact < kNoFloor; }

  b2Body* mBody = nullptr;
  float mNearesContact = kNoFloor;
  float mContactDistance = kNoFloor;
  float mShadowContact = kNoFloor;
  uint8_t mContactsCount = 0;
  float mInitialY = 0;
  TzFixtureMaterial mNearesContactMaterial = fmUnknown;
  b2Fixture* mFloorFixture = nullptr;
  TzPoint2f mNormal;
};

class TzBodyRayCast2Wall : public b2RayCastCallback {
 public:
  float ReportFixture(b2Fixture* aFixture, const b2Vec2& aPoint, const b2Vec2& aNormal, float aFraction) override;

  b2Body* mBody = nullptr;
  float mNearesContact = 0;
  float mContactDistance = kNoFloor;
  TzWeakRef<TzObject> mNearesObject;
  bool mNegative = false;
  float mCasterX = 0;
};

class TzBodyRayCast2Entity : public b2RayCastCallback {
 public:
  float ReportFixture(b2Fixture* aFixture, const b2Vec2& aPoint, const b2Vec2& aNormal, float aFraction) override;

  TzEntity* mFromEntity = nullptr;
  TzEntity* mToEntity = nullptr;
  bool mVisible = false;
};

class TzShadowEntity;

// The shadow entity's inventories as the engine sees them: it only runs two walks over them,
// the influence items acting every frame and the main items dropped when a container breaks.
// The game installs the class that holds real items (SetInventoryFactory); without it the
// inventories stay empty and both walks do nothing.
class TzInventoryBase : public TzObject {
 public:
  using TzObject::TzObject;
  // Every item, from the last to the first, acts for aDeltaTime.
  virtual void AcceptInfluence(float) {}
  // Every item, from the last to the first, is put into the world.
  virtual void DropAll() {}
};
using TzInventoryFactory = TzInventoryBase* (*)(TzObject* aParent);

class TzKickQuery : public b2QueryCallback {
 public:
  bool ReportFixture(b2Fixture* aFixture) override;

  TzShadowEntity* mEntity = nullptr;
  TzWeakRef<TzEntity> mAttackedEntity;
  b2Fixture* mAttackedFixture = nullptr;
  TzPoint2f mAttackPoint;
};

class TzEnumQuery : public b2QueryCallback {
 public:
  bool ReportFixture(b2Fixture* aFixture) override;

  TzShadowEntity* mEntity = nullptr;
  std::vector<TzWeakRef<TzEntity>>* mEnumList = nullptr;
  TzEntityClass mEntityClass;
  TzEntitySettings mEntitySettings = 0;
};

class TzShadowEntity : public TzEntity {
 public:
  explicit TzShadowEntity(TzObject* aParent);
  ~TzShadowEntity() override;

  void Update(float aDeltaTime) override;

  bool KickObject(float aKickDamage, float aKickImpulseX, float aKickImpulseY, float aKickSectorX, float aKickSectorY,
                  float aKickSectorW, float aKickSectorH, bool aFeedBack);
  bool KickObjectDir(float aKickDamage, float aKickImpulseX, float aKickImpulseY, float aKickSectorX,
                     float aKickSectorY, float aKickSectorW, float aKickSectorH, bool aFeedBack);
  const std::vector<TzWeakRef<TzEntity>>& EnumEntities(const TzEntityClass& aEntityClass,
                                                       TzEntitySettings aEntitySettings, float aX, float aY,
                                                       float aWidth, float aHeight);
  const std::vector<TzWeakRef<TzEntity>>& GetLastEnumedEntities() const { return fEnumList; }
  void BodyAddVelocity(float aVelocityX, float aVelocityY);
  void BodyAddVelocityEx(float aVelocityX, float aVelocityY);
  void BodyJump(float aMinVelocityX, float aVelocityY);
  void BodyDeltaMove(float aX, float aY);
  void CastFloorRay(float aXOffset);
  void CastWallRay(TzEntityDirection aDirection, float aYOffset);
  bool LineOfSight(TzEntity* aTarget, float aFromYOffset, float aToYOffset);
  void SetupShadow(float aWidth, float aHeight, float aBodySize, float aAlpha);
  void DropMainInventory();
  // The maker of every shadow entity's three inventories from now on; null restores the empty ones.
  static void SetInventoryFactory(TzInventoryFactory aFactory);

  const TzBodyRayCast2Floor& FloorRayCast() const { return fFloorRayCast; }
  const TzBodyRayCast2Wall& WallRayCast() const { return fWallRayCast; }
  const TzKickQuery& KickQuery() const { return fKickQuery; }
  TzTextureSprite* Shadow() const { return fShadow; }
  float ShadowAlpha() const { return fShadowAlphaNow; }
  float ShadowBodySize() const { return fShadowBodySize; }
  float FloorYOffset() const { return fFloorYOffset; }
  float ShadowYOffset() const { return fShadowYOffset; }
  void SetShadowYOffset(float aValue) { fShadowYOffset = aValue; }
  TzInventoryBase* Inventory_Influence() const { return fInventory_Influence; }
  TzInventoryBase* Inventory_Main() const { return fInventory_Main; }
  TzInventoryBase* Inventory_Extended() const { return fInventory_Extended; }

 protected:
  void Unlink() override;
  // Places the blob shadow and the main sprite's shadow line from the last centre floor ray.
  void PlaceShadow();
  // Sets the velocity, waking a moving body; static bodies are left alone.
  void SetBodyVelocity(const b2Vec2& aVelocity);

  TzBodyRayCast2Floor fFloorRayCast;
  TzBodyRayCast2Wall fWallRayCast;
  TzKickQuery fKickQuery;
  TzBodyRayCast2Entity fEntityRayCast;
  TzEnumQuery fEnumQuery;
  std::vector<TzWeakRef<TzEntity>> fEnumList;
  TzTextureSprite* fShadow = nullptr;
  float fShadowBodySize = 0;
  float fShadowAlpha = 0;
  float fShadowAlphaNow = 0;
  float fFloorYOffset = 0;
  float fShadowYOffset = 0.05f;
  // Children of the entity, made by the installed factory.
  TzInventoryBase* fInventory_Influence = nullptr;
  TzInventoryBase* fInventory_Main = nullptr;
  TzInventoryBase* fInventory_Extended = nullptr;
};

// Whether an entity object is a character (characters win a kick and block no sight ray).
bool IsCharacter(const TzObject* aObject);
