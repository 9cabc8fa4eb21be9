/*
 * Area triggers scan the world's items in each update and keep the living entities that lie inside
 * mBounds and that Detects accepts. They call mOnEntity for each one, then Fire once, and die when
 * mAutoDie is set. Notify triggers set a flag in OnNotify when the notification's bit is in
 * mNotifyType, and fire on the next Update, clearing the flag. Death triggers only preset that
 * mask to onDestroy.
 */
#include "World/zStdTriggers.h"

TzAreaTrigger* TzAreaTrigger::Build(TzWorld* aWorld, TzEntity* aEntity, const TzEntityClass& aEntityClass,
                                    TzAction aAction, float aAreaX, float aAreaY, float aAreaW, float aAreaH) {
  auto* t = new TzAreaTrigger(aWorld);
  // An empty action is skipped, so a trigger built without one fires nothing until an action is
  // added.
  if (aAction) t->AddAction(std::move(aAction));
  t->Setup(aEntity, aEntityClass, aAreaX, aAreaY, aAreaW, aAreaH);
  return t;
}

void TzAreaTrigger::Setup(TzEntity* aEntity, const TzEntityClass& aEntityClass, float aAreaX, float aAreaY,
                          float aAreaW, float aAreaH) {
  // Centre and size become edges: x 10 with width 4 gives left 8 and right 12.
  SetArea(aAreaX, aAreaY, aAreaW, aAreaH);
  AddEntity(aEntity);
  AddEntityClass(aEntityClass);
}

void TzAreaTrigger::SetArea(float aAreaX, float aAreaY, float aAreaW, float aAreaH) {
  // A negative or NaN size leaves left > right (or NaN edges): the area holds nothing.
  mBounds = {aAreaX - aAreaW * 0.5f, aAreaY - aAreaH * 0.5f, aAreaX + aAreaW * 0.5f, aAreaY + aAreaH * 0.5f};
}

void TzAreaTrigger::AddEntity(TzEntity* aValue) {
  if (aValue && !aValue->Destroyed()) fDetectEntities.emplace_back(aValue);
}

void TzAreaTrigger::AddEntityClass(const TzEntityClass& aValue) {
  if (aValue && aValue.Type) fDetectEntClasses.push_back(aValue);
}

bool TzAreaTrigger::Detects(const TzObject* aObject) const {
  // Listed entities match by pointer identity only.
  for (const TzWeakRef<TzEntity>& e : fDetectEntities)
    if (e.Get() == aObject) return true;
  for (const TzEntityClass& c : fDetectEntClasses)
    if (c.IsExactly(aObject)) return true;
  return false;
}

void TzAreaTrigger::Update(float aDeltaTime) {
  TzObject::Update(aDeltaTime);
  // The base update may already have destroyed the trigger.
  if (Destroyed() || !fWorld) return;
  bool found = false;
  const auto& items = fWorld->Items();
  for (size_t i = 0; i < items.size(); ++i) {
    auto* entity = dynamic_cast<TzEntity*>(items[i].get());
    if (!entity || entity->Destroyed()) continue;
    const TzPoint2f& p = entity->Position();
    // The test is negated so that a NaN coordinate fails every comparison and the entity is
    // skipped.
    if (!(mBounds.Left <= p.X && p.X <= mBounds.Right && mBounds.Top <= p.Y && p.Y <= mBounds.Bottom)) continue;
    if (!Detects(entity)) continue;
    found = true;
    if (mOnEntity) {
      // A copy keeps the running callable alive even if the callback assigns a new mOnEntity.
      const TzEntityEvent onEntity = mOnEntity;  // the callback may replace it
      onEntity(entity);
      // A callback that destroys the trigger stops the scan before anything fires.
      if (Destroyed()) return;
    }
  }
  if (!found) return;
  // Fires once per update, however many entities matched.
  Fire();
  if (mAutoDie && !Destroyed()) Die();
}

void TzNotifyTrigger::OnNotify(TzObjectNotify aNotify) {
  // Each notification kind is one bit of the mask, so several kinds can be combined.
  if (mNotifyType & (1u << aNotify)) fNotifyDetected = true;
}

void TzNotifyTrigger::Update(float aDeltaTime) {
  TzObject::Update(aDeltaTime);
  if (!fNotifyDetected || Destroyed()) return;
  // Cleared before Fire, so a notification arriving during Fire is kept for the next update.
  fNotifyDetected = false;
  Fire();
}

void TzNotifyTrigger::AddEntity(TzObject* aValue) {
  if (aValue) ReceiveNotifyFrom(aValue);
}

TzDeathNotifyTrigger::TzDeathNotifyTrigger(TzObject* aParent) : TzNotifyTrigger(aParent) {
  mNotifyType = 1u << onDestroy;
}

TzDeathNotifyTrigger* NewDeathTrigger(TzWorld* aWorld, TzObject* aEntity, TzAction aAction) {
  auto* t = new TzDeathNotifyTrigger(aWorld);
  t->AddEntity(aEntity);
  if (aAction) t->AddAction(std::move(aAction));
  return t;
}
