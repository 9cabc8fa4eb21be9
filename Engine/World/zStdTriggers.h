// The level scripts' eyes: an area trigger fires while chosen entities (or entities of chosen
// exact classes) stand in a rectangle of the world; a notify trigger fires in the world update
// after one of its entities sent a chosen notification; a death trigger listens for deaths.
#pragma once

#include <functional>
#include <vector>

#include "World/zEntity.h"

// A callback with the entity that set a trigger off.
using TzEntityEvent = std::function<void(TzEntity* aSender)>;

class TzAreaTrigger : public TzTrigger {
 public:
  explicit TzAreaTrigger(TzObject* aParent) : TzTrigger(aParent) {}

  // A trigger in aWorld over the area centred at (aAreaX, aAreaY); the entity, class and action
  // are added when given.
  static TzAreaTrigger* Build(TzWorld* aWorld, TzEntity* aEntity, const TzEntityClass& aEntityClass, TzAction aAction,
                              float aAreaX, float aAreaY, float aAreaW, float aAreaH);

  // Calls mOnEntity for every matching direct child of the world inside the area (edges
  // included), then fires once and, with mAutoDie, dies.
  void Update(float aDeltaTime) override;
  void AddEntity(TzEntity* aValue);
  void AddEntityClass(const TzEntityClass& aValue);
  // Whether the object sets the trigger off (a listed living entity, or of a listed exact class).
  bool Detects(const TzObject* aObject) const;
  void SetArea(float aAreaX, float aAreaY, float aAreaW, float aAreaH);

  TzRect4f mBounds;
  // The area trigger's own: it dies after firing by default. The base's flag stays false.
  bool mAutoDie = true;
  TzEntityEvent mOnEntity;

 protected:
  // Fills a trigger made by a subclass's Build.
  void Setup(TzEntity* aEntity, const TzEntityClass& aEntityClass, float aAreaX, float aAreaY, float aAreaW,
             float aAreaH);

 private:
  std::vector<TzWeakRef<TzEntity>> fDetectEntities;
  std::vector<TzEntityClass> fDetectEntClasses;
};

class TzNotifyTrigger : public TzTrigger {
 public:
  explicit TzNotifyTrigger(TzObject* aParent) : TzTrigger(aParent) {}

  // Fires once when a notification of mNotifyType came since the last update.
  void Update(float aDeltaTime) override;
  void OnNotify(TzObjectNotify aNotify) override;
  // Subscribes to the entity's notifications.
  void AddEntity(TzObject* aValue);
  bool NotifyDetected() const { return fNotifyDetected; }

  TzObjectNotifies mNotifyType = 0;

 private:
  bool fNotifyDetected = false;
};

class TzDeathNotifyTrigger : public TzNotifyTrigger {
 public:
  explicit TzDeathNotifyTrigger(TzObject* aParent);
};

// A death trigger in aWorld listening to aEntity, with aAction.
TzDeathNotifyTrigger* NewDeathTrigger(TzWorld* aWorld, TzObject* aEntity, TzAction aAction);
