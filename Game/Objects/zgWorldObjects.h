// The world objects of a sector that are not characters: an inventory item lying in the world
// or flying after a throw, exit arrows, a wooden crate, a barrel, a dumpster on two wheels, a
// metal box with loot, invisible usable zones and breakable blocks, and a sprung platform.
#pragma once

#include "Items/zgInventory.h"
#include "Scene/zScenes.h"
#include "Scene/zSprites.h"
#include "World/zEntity.h"

// An item lying in the world. The item is its child: picking the entity up or its death takes
// the item with it.
class TzInventoryEntity : public TzShadowEntity {
 public:
  using TzShadowEntity::TzShadowEntity;

  void Update(float aDeltaTime) override;
  void OnImpulse(TzEntityObject* aOther, float aImpulse) override;

  // Builds the entity around the item and takes it over from its inventory; once, right after
  // construction.
  void Setup(TzInventoryItem* aInventoryItem, bool aThrown);

  TzInventoryItem* InventoryItem() const { return fInventoryItem.Get(); }
  bool Thrown() const { return fThrown; }

 private:
  // Next to the entity that carried the item, a little to a random side.
  void PlaceNearCarrier(TzInventoryItem* aItem);
  // A thrown item strikes whatever it flies into.
  void CheckThrownHit();

  TzWeakRef<TzInventoryItem> fInventoryItem;
  bool fThrown = false;
};

// Whether the searcher's last enumeration holds an item lying in the world of that class.
bool EnumedEntitiesHasInventory(const TzShadowEntity& aSearcher, const TzInventoryItemClass& aItemClass);

// A cyan arrow that takes whoever uses it to the next scene. It bobs along its direction and
// lights the floor under it.
class TzCustomArrowExit : public TzShadowEntity {
 public:
  void Update(float aDeltaTime) override;
  // Anyone may use it.
  TzUsedByResult DoUsedBy(TzEntity* aEntity) override;

  // Leaves the sector for mNextScene (its status saved first); nothing without one.
  void Execute();
  PzLightSource Light() const { return fLight; }

  TzSceneClass mNextScene = nullptr;

 protected:
  // aAngleOffset turns the picture; aBobAlongX bobs it sideways instead of up and down.
  TzCustomArrowExit(TzObject* aParent, float aAngleOffset, bool aBobAlongX);
  void Unlink() override;

 private:
  PzLightSource fLight = nullptr;
  bool fBobAlongX;
};

class TzDownArrowExit : public TzCustomArrowExit {
 public:
  explicit TzDownArrowExit(TzObject* aParent) : TzCustomArrowExit(aParent, 0, false) {}
};
class TzLeftArrowExit : public TzCustomArrowExit {
 public:
  explicit TzLeftArrowExit(TzObject* aParent) : TzCustomArrowExit(aParent, 90, true) {}
};
class TzRightArrowExit : public TzCustomArrowExit {
 public:
  explicit TzRightArrowExit(TzObject* aParent) : TzCustomArrowExit(aParent, -90, true) {}
};

// A container that breaks when its health runs out and stays in the world as a wreck that
// characters and blows pass through.
class TzCustomCrate : public TzShadowEntity {
 public:
  explicit TzCustomCrate(TzObject* aParent);
  // Crash, wreck body where it stood, breaking frames, the contents fall out. Runs again on
  // later impulse damage (nothing left to drop then).
  void DoDeath() override;
};

class TzWoodenCrate : public TzCustomCrate {
 public:
  explicit TzWoodenCrate(TzObject* aParent);
};

// A rolling barrel: the picture never turns, its frame follows the body's angle.
class TzBarrel : public TzShadowEntity {
 public:
  explicit TzBarrel(TzObject* aParent);
  void Update(float aDeltaTime) override;
  void DoDeath() override;
};

// The frame of the barrel's turning sheet (36 frames for a full turn) at a body angle in
// degrees; NaN and infinities read frame 0.
int32_t BarrelFrame(float aAngleDegrees);

// A dumpster on two braked wheels that the hero pushes. Characters walk through its box and
// can stand on its lid.
class TzDumpster01 : public TzShadowEntity {
 public:
  explicit TzDumpster01(TzObject* aParent);
  void Update(float aDeltaTime) override;
  // The hero pushes it by 1 the way he faces; anyone else gets urNone.
  TzUsedByResult DoUsedBy(TzEntity* aEntity) override;

  b2Body* WheelA() const { return fWheelBodyA; }
  b2Body* WheelB() const { return fWheelBodyB; }

  // Carried for the levels; a use never calls it.
  TzCallbackObj mOnUse;

 protected:
  // The wheels and their joints go with the dumpster.
  void Unlink() override;

 private:
  b2Body* fWheelBodyA = nullptr;
  b2Body* fWheelBodyB = nullptr;
};

// A metal box whose loot (its main inventory) the hero takes once.
class TzMetallBox01 : public TzShadowEntity {
 public:
  explicit TzMetallBox01(TzObject* aParent);
  TzUsedByResult DoUsedBy(TzEntity* aEntity) override;

  // Called once, at the first use.
  TzCallbackObj mOnUse;
};

// An invisible zone that runs a level's action when the hero uses it.
class TzUsable : public TzEntity {
 public:
  explicit TzUsable(TzObject* aParent);
  TzUsedByResult DoUsedBy(TzEntity* aEntity) override;
  // A static box of the secondary group at (aX, aY); a side of 0 or less builds none.
  void SetupBody(float aX, float aY, float aW, float aH);

  TzCallbackObj mOnUse;
  TzUsedByResult mUsageType = urInteract;
};

// An invisible block that blows can break; the level gives it its pictures and health. Its
// children (a lock on it) die with it.
class TzBreakable : public TzEntity {
 public:
  explicit TzBreakable(TzObject* aParent);
  void DoDeath() override;
  // A static box of the primary group at (aX, aY); a side of 0 or less builds none.
  void SetupBody(float aX, float aY, float aW, float aH);

  TzCallbackObj mOnDestroy;
};

// A platform on a short stiff spring: it slides at most 0.03 up or down from where it was set.
class TzDamper : public TzEntity {
 public:
  explicit TzDamper(TzObject* aParent);
  // The platform at (aX, aY), its anchor right above it; a side of 0 or less builds none.
  void SetupBody(float aX, float aY, float aW, float aH, TzFixtureMembrane aMembrane, TzFixtureMaterial aMaterial);

  b2Body* AnchorBody() const { return fAnchor; }

 protected:
  // The anchor and the joint go with the platform.
  void Unlink() override;

 private:
  b2Body* fAnchor = nullptr;
};

// The hero of the scene an object lives in; null when there is none.
TzShadowEntity* SceneHero(const TzObject& aObject);

// Whether a steady aRepeats-per-second beat falls in the last step of a clock now at aAge.
bool RepeatPerSecond(float aRepeats, float aAge, float aDeltaTime);
