/*
 * Implements the object tree and its lifetime, the world that steps the physics and delivers
 * collision impulses, and the entity types built on them. Objects own their children through
 * unique pointers. Destroy unlinks an object at once and parks its owning pointer in the world's
 * fFreeLater list, which TzWorld::Update empties before the next physics step. Notification links
 * are mirrored send and receive lists, and every unlink clears both sides. Entities keep position,
 * angle, sprite and body in step in both directions. The shadow entity reuses member ray and query
 * callbacks, and each cast resets them before it runs.
 */
#include "World/zEntity.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <typeinfo>

#include "Core/zLog.h"
#include "Render/zRender.h"
#include "Scene/zSprites.h"
#include "Sound/zSound.h"

namespace {

// Rays go this far: Box2D misses circles on rays whose squared length overflows a float.
constexpr float kRayLength = 1e4f;
// Multiplying radians by this gives degrees (about 57.3 per radian); dividing degrees by it gives
// radians for Box2D.
constexpr float kDegPerRad = 180.0f / std::numbers::pi_v<float>;
constexpr TzFixtureGroups kRayIgnoredGroups = FixtureGroupBit(fgSecondary) | FixtureGroupBit(fgNothing);

// Two-value shorthand for FiniteOrLog, tagged with the calling site.
bool Finite2(const char* aSite, float aX, float aY) { return FiniteOrLog(aSite, {aX, aY}); }

// Removes only the first match, so one of several duplicate links survives. Used when exactly one
// send/receive pair is undone.
void RemoveOne(std::vector<TzObject*>& aList, TzObject* aObject) {
  auto it = std::find(aList.begin(), aList.end(), aObject);
  if (it != aList.end()) aList.erase(it);
}

// Removes every match. Used when an object leaves all its links at once.
void RemoveAll(std::vector<TzObject*>& aList, TzObject* aObject) {
  aList.erase(std::remove(aList.begin(), aList.end(), aObject), aList.end());
}

}  // namespace

// Falls back to the raw typeid name when demangling fails. The demangler's buffer is malloc'ed, so
// it is released with free; free of null is a no-op.
std::string ObjectClassName(const TzObject* aObject) {
  // typeid on the dereferenced object yields the dynamic (most derived) type, so aObject must not
  // be null.
  const char* mangled = typeid(*aObject).name();
  int status = 0;
  char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string result = status == 0 && name ? name : mangled;
  std::free(name);
  return result;
}

// ---- TzObject ----

TzObject::TzObject(TzObject* aParent) : fAlive(std::make_shared<TzObject*>(this)) {
  // Copying scene and world from the parent is the only way a non-world object gets them; roots
  // keep null unless a subclass sets them, as TzWorld does.
  if (aParent) {
    fParent = aParent;
    fScene = aParent->fScene;
    fWorld = aParent->fWorld;
    aParent->fItems.emplace_back(this);
  }
}

TzObject::~TzObject() {
  // Still listed by a parent: a constructor threw after joining it. Leave without a trace.
  if (fParent) {
    // release, not reset: this object is already being destroyed, so the unique_ptr must give it
    // up without deleting it a second time; the null slot is then erased.
    for (auto& item : fParent->fItems)
      if (item.get() == this) item.release();
    std::erase(fParent->fItems, nullptr);
  }
  // The children are deleted when fItems is destroyed after this body, and their own destructors
  // then skip the parent search.
  for (auto& child : fItems) child->fParent = nullptr;  // freed with us, not looked up in us
  // Freed children were unlinked already; a tree freed without Destroy (a root) unlinks here.
  if (!fDestroyed) {
    // Clearing the shared alive cell makes every TzWeakRef to this object read as none.
    fDestroyed = true;
    *fAlive = nullptr;
    ClearSendNotifyList();
    ClearReceiveNotifyList();
  }
}

void TzObject::OnNotify(TzObjectNotify) {}

// Age accumulates before the children update, so a child sees its parent's age already advanced.
void TzObject::Update(float aDeltaTime) {
  fAge += aDeltaTime;
  // From the end, so a child may destroy itself (or a later sibling) while being updated.
  for (size_t i = fItems.size(); i > 0;) {
    --i;
    if (i >= fItems.size()) {
      i = fItems.size();
      continue;
    }
    TzObject* child = fItems[i].get();
    // Children marked by Die are destroyed here by their parent rather than updated.
    if (child->fDead)
      child->Destroy();
    else
      child->Update(aDeltaTime);
  }
}

// Base unlink only drops notification links; overrides add their own releases and call this.
void TzObject::Unlink() {
  ClearSendNotifyList();
  ClearReceiveNotifyList();
}

// Searches from the end and returns null when the object has no parent or is not among its items;
// the parent pointer is cleared in either case.
std::unique_ptr<TzObject> TzObject::Detach() {
  std::unique_ptr<TzObject> owned;
  if (!fParent) return owned;
  auto& items = fParent->fItems;
  for (size_t i = items.size(); i > 0; --i)
    if (items[i - 1].get() == this) {
      owned = std::move(items[i - 1]);
      items.erase(items.begin() + static_cast<std::ptrdiff_t>(i - 1));
      break;
    }
  fParent = nullptr;
  return owned;
}

void TzObject::Destroy() {
  // Repeated calls are no-ops, so several owners or receivers may destroy the same object.
  if (fDestroyed) return;
  // onDestroy is skipped when a death already sent it (fDestroyNotified) and during the world's
  // teardown.
  if (!fDestroyNotified && !(fWorld && fWorld->fTearingDown)) {
    fDestroyNotified = true;
    SendNotify(onDestroy);
    // Receivers of onDestroy may call Destroy on this object again; that nested call finishes the
    // whole sequence, so this one must stop.
    if (fDestroyed) return;  // a receiver destroyed it meanwhile
  }
  // Marked destroyed before unlinking so that any callback reached from Unlink or from a child
  // sees Destroyed() and does not re-enter.
  fDestroyed = true;
  *fAlive = nullptr;
  Unlink();
  // Children go from last to first, and the index is rechecked because a child's Destroy detaches
  // it and may destroy siblings, shrinking fItems.
  for (size_t i = fItems.size(); i > 0; --i)
    if (i <= fItems.size()) fItems[i - 1]->Destroy();
  std::unique_ptr<TzObject> owned = Detach();
  // Only a tree without a world (never one of the game's) frees the object right here.
  if (owned && fWorld && fWorld != this) fWorld->fFreeLater.push_back(std::move(owned));
}

// Depth-first, each child listed before its own descendants, siblings from last to first. A null
// predicate lists every descendant; the object itself is never listed.
void TzObject::EnumObjects(bool (*aIsInstance)(const TzObject*), std::vector<TzObject*>& aList) {
  for (size_t i = fItems.size(); i > 0; --i) {
    TzObject* child = fItems[i - 1].get();
    if (!aIsInstance || aIsInstance(child)) aList.push_back(child);
    child->EnumObjects(aIsInstance, aList);
  }
}

void TzObject::ChangeParent(TzObject* aParent) {
  // Validation comes before Detach, so a rejected call leaves the tree unchanged.
  if (fDestroyed) throw EzError(ObjectClassName(this) + ": a destroyed object cannot change its parent");
  if (fWorld == this) throw EzError(std::string("The world cannot change its parent"));
  if (aParent && aParent->fDestroyed)
    throw EzError(ObjectClassName(this) + ": the new parent " + ObjectClassName(aParent) + " is destroyed");
  // Walking up from the new parent catches both self-parenting and moving under one's own
  // descendant, which would cut the subtree off from any root.
  for (const TzObject* o = aParent; o; o = o->fParent)
    if (o == this) throw EzError(ObjectClassName(this) + ": an object cannot become its own descendant");
  std::unique_ptr<TzObject> owned = Detach();
  // Removed before (no parent): it waits in the world's list to be freed; take it back.
  if (!owned && fWorld) {
    auto& waiting = fWorld->fFreeLater;
    auto it = std::find_if(waiting.begin(), waiting.end(), [this](const auto& p) { return p.get() == this; });
    if (it != waiting.end()) {
      owned = std::move(*it);
      waiting.erase(it);
    }
  }
  if (!aParent) {
    // Nobody owns it any more: the world frees it at its next safe point unless it is re-parented.
    if (owned && fWorld) fWorld->fFreeLater.push_back(std::move(owned));
    return;
  }
  // A root has no owner yet, so the new parent takes ownership of it here.
  if (!owned) owned.reset(this);
  fParent = aParent;
  // Scene and world are copied only onto this object; its existing children keep theirs.
  fScene = aParent->fScene;
  fWorld = aParent->fWorld;
  aParent->fItems.push_back(std::move(owned));
}

void TzObject::SendNotify(TzObjectNotify aNotify) {
  // Last to first with a size recheck: a receiver may unlink itself or others during OnNotify,
  // shrinking the list.
  for (size_t i = fSendNotifyList.size(); i > 0; --i)
    if (i <= fSendNotifyList.size()) fSendNotifyList[i - 1]->OnNotify(aNotify);
}

void TzObject::SendNotifyTo(TzObject* aObject) {
  // Destroyed objects are never linked, because their lists were already cleared and would not be
  // cleared again. Duplicate links are allowed and each one delivers separately.
  if (!aObject || fDestroyed || aObject->fDestroyed) return;
  fSendNotifyList.push_back(aObject);
  aObject->fReceiveNotifyList.push_back(this);
}

// Undoes one link on both sides; a pair that is not linked is ignored.
void TzObject::NoSendNotifyTo(TzObject* aObject) {
  if (!aObject) return;
  RemoveOne(fSendNotifyList, aObject);
  RemoveOne(aObject->fReceiveNotifyList, this);
}

// Receiving is expressed as the other side sending, so both list pairs stay mirrored.
void TzObject::ReceiveNotifyFrom(TzObject* aObject) {
  if (aObject) aObject->SendNotifyTo(this);
}

void TzObject::NoReceiveNotifyFrom(TzObject* aObject) {
  if (aObject) aObject->NoSendNotifyTo(this);
}

void TzObject::ClearSendNotifyList() {
  // Every copy of this object is removed from each receiver, so duplicates leave nothing behind.
  for (TzObject* o : fSendNotifyList) RemoveAll(o->fReceiveNotifyList, this);
  fSendNotifyList.clear();
}

void TzObject::ClearReceiveNotifyList() {
  for (TzObject* o : fReceiveNotifyList) RemoveAll(o->fSendNotifyList, this);
  fReceiveNotifyList.clear();
}

// ---- TzWorld ----

struct TzWorld::ResolvedEvent {
  // Weak references let a later event see that an entity died while an earlier event was being
  // handled.
  TzWeakRef<TzEntityObject> A, B;
  float Impulse;
};

// The world is its own root: it has no parent, and every object created under it inherits this
// scene and world.
TzWorld::TzWorld(TzWorldScene* aScene) : TzObject(nullptr), fPhysics(std::make_unique<TzPhysics>(0.0f, 20.0f)) {
  fScene = aScene;
  fWorld = this;
  // Reserved once so that ordinary frames do not reallocate the resolved-event buffer.
  fResolved.reserve(1000);
}

TzWorld::~TzWorld() {
  // The tree first, so that every entity can destroy its body; then the physics.
  fTearingDown = true;
  for (size_t i = fItems.size(); i > 0; --i)
    if (i <= fItems.size()) fItems[i - 1]->Destroy();
  // Frees the destroyed objects parked in fFreeLater; fItems.clear then frees whatever is still
  // owned, and only after that does the physics go.
  FreeDestroyed();
  fItems.clear();
  fPhysics.reset();
}

// Read through a weak reference, so it returns null once the walls entity is destroyed.
TzEntity* TzWorld::Walls() const { return fWalls.Get(); }
void TzWorld::SetWalls(TzEntity* aWalls) { fWalls = aWalls; }

void TzWorld::FreeDestroyed() {
  // Freed objects are unlinked already; a destructor that destroys more only adds a batch.
  while (!fFreeLater.empty()) {
    // The batch is deleted at the end of each pass. Anything its destructors push lands in the
    // emptied fFreeLater, and the loop runs until no more arrive.
    std::vector<std::unique_ptr<TzObject>> batch;
    batch.swap(fFreeLater);
  }
}

void TzWorld::DispatchImpulses() {
  // Every event is resolved before the first entity hears of any, so that a death in between
  // cannot leave later events pointing at a destroyed entity or body.
  fResolved.clear();
  for (const TzImpulseEvent& e : fPhysics->mImpulseEvents) {
    // Events missing a fixture, or whose bodies map to no entity object, are dropped while
    // resolving.
    if (!e.FixtureA || !e.FixtureB) continue;
    TzEntityObject* a = BodyEntity(e.FixtureA->GetBody());
    TzEntityObject* b = BodyEntity(e.FixtureB->GetBody());
    if (a && b) fResolved.push_back({a, b, e.Impulse});
  }
  // Each event is delivered to both sides, and each delivery re-reads both weak references, so if
  // A dies inside its own OnImpulse, B is not told.
  for (size_t i = fResolved.size(); i > 0; --i) {
    const ResolvedEvent& e = fResolved[i - 1];
    if (TzEntityObject* a = e.A.Get())
      if (TzEntityObject* b = e.B.Get()) a->OnImpulse(b, e.Impulse);
    if (TzEntityObject* b = e.B.Get())
      if (TzEntityObject* a = e.A.Get()) b->OnImpulse(a, e.Impulse);
  }
  fResolved.clear();
}

void TzWorld::Update(float aDeltaTime) {
  // Objects destroyed in the last frame are freed before the step, so no callback of this frame
  // can still hold them.
  FreeDestroyed();
  // Impulses are dispatched only when the physics update reports that it stepped, and always
  // before the tree updates.
  if (fPhysics->Update(aDeltaTime)) DispatchImpulses();
  TzObject::Update(aDeltaTime);
}

TzEntity* TzWorld::NewEntity(const TzEntityClass& aEntityClass, float aX, float aY) {
  // Create runs the constructor with the world as parent, so the entity is already a child of the
  // world when Created runs.
  TzEntity* e = aEntityClass.Create(this);
  e->Created();
  e->SetPosition({aX, aY});
  // A zero-time update gives the entity its first sprite, stencil and highlight state without
  // advancing its age.
  e->Update(0);
  return e;
}

bool TzEntityClass::IsExactly(const TzObject* aObject) const {
  // False for a null object or a class without type info.
  return aObject && Type && typeid(*aObject) == *Type;
}

// ---- TzEntityObject ----

void TzEntityObject::OnImpulse(TzEntityObject*, float) {}

// ---- TzEntity ----

TzEntity::TzEntity(TzObject* aParent) : TzEntityObject(aParent) {}

// A fully destroyed entity has already run Unlink through Destroy, so it is not released twice.
TzEntity::~TzEntity() {
  // Only an entity whose construction failed gets here unlinked: release what it built.
  if (!Destroyed()) TzEntity::Unlink();
}

// Null for an entity outside a world; body operations then do nothing.
TzPhysics* TzEntity::PhysicsOrNull() const { return fWorld ? &fWorld->Physics() : nullptr; }

void TzEntity::Unlink() {
  TzEntityObject::Unlink();
  if (fMainSprite) {
    // The frame callback is cleared before the sprite dies so that it cannot call back into this
    // entity.
    if (auto* anim = dynamic_cast<TzAnimTextureSprite*>(fMainSprite)) anim->mOnFrame = nullptr;
    fMainSprite->Die();
    fMainSprite = nullptr;
  }
  if (fExtSprite) {
    fExtSprite->Die();
    fExtSprite = nullptr;
  }
  // DestroyBody already clears fMainBody when it succeeds; the explicit reset also covers the case
  // with no physics.
  DestroyBody(fMainBody);
  fMainBody = nullptr;
  // The sounds still playing are freed from the last to the first; unhooked first, so that
  // their destroy notice cannot reach this entity.
  std::vector<TzSound*> sounds;
  sounds.swap(fSounds);
  for (size_t i = sounds.size(); i > 0; --i) {
    sounds[i - 1]->mOnDestroy = nullptr;
    sounds[i - 1]->Free();
  }
}

// A null body is ignored. Without a world the body is not destroyed, but a main body is still
// forgotten.
void TzEntity::DestroyBody(b2Body* aBody) {
  if (!aBody) return;
  if (TzPhysics* p = PhysicsOrNull()) p->DestroyBody(aBody);
  if (aBody == fMainBody) fMainBody = nullptr;
}

b2Body* TzEntity::EndMainBody() {
  // Requires a world; the physics wrapper decides which body is finished.
  fMainBody = fWorld->Physics().EndBody(this);
  return fMainBody;
}

// Only impulses above 1200 hurt. Example: impulse 1500 gives v = 3 and s = 9, so d = 9: mechanical
// attack damage 0.054 and health damage 9 × 0.1 = 0.9. Impulse 1250 gives s = 0.25, which is
// raised to the floor d = 1.
void TzEntity::OnImpulse(TzEntityObject*, float aImpulse) {
  float v = aImpulse * 0.01f - 12.0f;
  if (!(v > 0)) v = 0;  // NaN as well
  const float s = v * v;
  if (s == 0) return;
  const float d = s > 1 ? s : 1;
  // The mechanical share is stored in the world's attack damages so that listeners reached during
  // HealthDamage can read what kind of damage struck; it is cleared again afterwards.
  fWorld->mAttackDamages[dtMechanical] = d * 0.006f;
  HealthDamage(static_cast<long double>(d) * mPhysicsImpulseDamage);
  if (fWorld) fWorld->ResetAttackDamages();
}

void TzEntity::HealthDamage(long double aHealthDamage) {
  // Zero and NaN damage change nothing and send no onDamage.
  if (aHealthDamage == 0 || std::isnan(aHealthDamage)) return;
  DoHighlight();
  // onDamage goes out before the health changes, so receivers still read the old health.
  SendNotify(onDamage);
  SetHealth(fHealth - aHealthDamage);
}

void TzEntity::SetHealth(long double aValue) {
  // The equality check comes before the clamp, so an entity already at 0 still runs the death
  // sequence again when a negative value arrives.
  if (aValue == fHealth || Destroyed()) return;
  if (std::isnan(aValue)) aValue = 0;
  // The upper bound is max(0, fMaxHealth), so with the default max of 0 every value clamps to 0
  // and the entity dies; InitHealth therefore sets the maximum first.
  fHealth = std::clamp(aValue, 0.0L, std::max(0.0L, fMaxHealth));
  if (fHealth < 0.00001L) {
    // Marked first so that the Destroy below does not send a second onDestroy.
    fDestroyNotified = true;
    SendNotify(onDestroy);
    if (mDoOnDamageDestroy) mDoOnDamageDestroy();
    DoDeath();
    if (Has(esAutoDie))
      Destroy();
    else
      fHealth = 0;
  }
}

void TzEntity::InitHealth(long double aMaxLevel, long double aCurrLevel) {
  fMaxHealth = aMaxLevel;
  // A negative current level means "start full". Example: InitHealth(80, -1) sets the health to
  // 80.
  SetHealth(aCurrLevel >= 0 ? aCurrLevel : aMaxLevel);
}

void TzEntity::SetPosition(const TzPoint2f& aValue) {
  // Non-finite coordinates are logged and rejected, so NaN never reaches the body.
  if (!Finite2("TzEntity.SetPosition", aValue.X, aValue.Y)) return;
  // An unchanged position sends no onPosition.
  if (aValue.X == fPosition.X && aValue.Y == fPosition.Y) return;
  fPosition = aValue;
  UpdateBodyFromPosition();
  UpdateSpriteFromPosition();
  SendNotify(onPosition);
}

void TzEntity::SetAngle(float aValue) {
  // The angle is in degrees; it is converted to radians when the body is moved.
  if (!FiniteOrLog("TzEntity.SetAngle", {aValue}) || aValue == fAngle) return;
  fAngle = aValue;
  UpdateBodyFromPosition();
  SendNotify(onAngle);
}

void TzEntity::SetState(int32_t aValue) {
  if (aValue == fState) return;
  fState = aValue;
  SendNotify(onState);
}

TzUsedByResult TzEntity::DoUsedBy(TzEntity*) { return urNone; }

void TzEntity::UpdateSpriteFromPosition() {
  if (fMainSprite) {
    // The horizontal offset is mirrored when the entity faces left. Example: X 10 with offset 2
    // puts the sprite at 12 facing right and at 8 facing left.
    const float x = fDirection == edRight ? fPosition.X + fMainSpriteBodyOffset.X : fPosition.X - fMainSpriteBodyOffset.X;
    fMainSprite->mBounds.SetX(x);
    fMainSprite->mBounds.SetY(fPosition.Y + fMainSpriteBodyOffset.Y);
    fMainSprite->mAngle = fAngle + fMainSpriteBodyAngleOffset;
  }
  // Sounds follow the entity on the plane at depth 0.
  for (TzSound* s : fSounds) s->SetPosition({fPosition.X, fPosition.Y, 0});
}

// Pulls the physics result into the entity without sending onPosition or onAngle, unlike the
// setters.
void TzEntity::UpdatePositionFromBody() {
  if (!fMainBody) return;
  const b2Vec2 p = fMainBody->GetPosition();
  fPosition = {p.x, p.y};
  const b2Rot& q = fMainBody->GetTransform().q;
  // Example: q.s = 1 and q.c = 0 give atan2 = π/2, which is 90 degrees.
  fAngle = std::atan2(q.s, q.c) * kDegPerRad;
  UpdateSpriteFromPosition();
}

void TzEntity::UpdateBodyFromPosition() {
  UpdateSpriteFromPosition();
  if (!fMainBody) return;
  // The position and angle set by the setters are pushed to Box2D, converting degrees back to
  // radians.
  fMainBody->SetTransform(b2Vec2(fPosition.X, fPosition.Y), fAngle / kDegPerRad);
  // A body put to sleep where it rested would hang where it is placed.
  fMainBody->SetAwake(true);
}

void TzEntity::UpdateForegroundStencil() {
  // Only scenes that report foreground objects change the stencil.
  if (!fMainSprite || !fScene || !fScene->mHaveForegroundObjects) return;
  const float ground = fScene->mForegroundObjectsTestGround;
  // Applies when the scene has no test ground, or when the entity is above it (smaller Y) and not
  // ignoring membranes. Nothing here restores the settings otherwise.
  if (ground == kNoFloor || (ground > fPosition.Y && !(fIgnoreMembranesTimeOut > 0))) {
    TzRenderStencilTestSettings& s = fMainSprite->mStencilSettings;
    // Passes only where stencil bit 2 is clear; a write mask of 0 leaves the stencil buffer
    // untouched.
    s.Value = 2;
    s.TestMask = 2;
    s.WriteMask = 0;
    s.TestFunction = stf_NotEqual;
  }
}

void TzEntity::UpdateHighlight(float aDeltaTime) {
  if (!fMainSprite) return;
  // Once the highlight has run out, both highlight kinds and the shading boost are reset; the
  // sprite colour is left as last set.
  if (!(fHighlight > 0)) {
    mHighlightElectroDamage = 0;
    mHighlightSelection = 0;
    fMainSprite->mShadingSettings.GlobalObjectHightlight = 1;
    return;
  }
  // Decays by 4 per second: the default mHighlight of 0.5 lasts 0.125 s.
  fHighlight = std::max(0.0f, fHighlight - 4 * aDeltaTime);
  if (mHighlightElectroDamage > 0) {
    // Example: electro 1 with highlight 0.5 gives colour (0.5, 0.5, 1), a blue tint that fades to
    // white.
    const float c = 1 - mHighlightElectroDamage * fHighlight;
    fMainSprite->mColor = {c, c, 1, 1};
  }
  if (mHighlightSelection > 0) {
    // Example: selection 1 with highlight 0.5 gives a shading boost of 6.
    fMainSprite->mShadingSettings.GlobalObjectHightlight = mHighlightSelection * fHighlight * 10 + 1;
    fMainSprite->mColor = {1 - fHighlight * mHighlightSelection, 1, 1, 1};
  }
}

void TzEntity::Update(float aDeltaTime) {
  // The body's position is read before anything else so that children and stencil see this frame's
  // physics result.
  if (Has(esUseMainBodyPos)) UpdatePositionFromBody();
  if (fIgnoreMembranesTimeOut > 0) {
    fIgnoreMembranesTimeOut -= aDeltaTime;
    // The end hook fires once, in the frame the timeout crosses zero.
    if (fIgnoreMembranesTimeOut <= 0) IgnoreMembranesEnded();
  }
  UpdateForegroundStencil();
  TzEntityObject::Update(aDeltaTime);
  // Highlight runs after the children so that it decays even if a child changed it this frame.
  UpdateHighlight(aDeltaTime);
}

TzSound* TzEntity::PlaySound(const TzString& aSoundFile, float aVolume, bool aLooped) {
  // Returns null without a sound manager, for a destroyed entity, or when the manager fails to
  // play.
  if (!gSoundManager || Destroyed()) return nullptr;
  TzSound* sound = gSoundManager->PlaySound(aSoundFile, aLooped);
  if (!sound) return nullptr;
  sound->SetVol(aVolume);
  sound->SetPosition({fPosition.X, fPosition.Y, 0});
  fSounds.push_back(sound);
  // The sound removes itself from fSounds when it ends; Unlink clears this callback before freeing
  // sounds still playing.
  sound->mOnDestroy = [this](void* aSender) { RemoveSound(static_cast<TzSound*>(aSender)); };
  SendNotify(onSound);
  return sound;
}

void TzEntity::RemoveSound(TzSound* aSound) {
  // Removes the first match only; a sound is added once per PlaySound call.
  auto it = std::find(fSounds.begin(), fSounds.end(), aSound);
  if (it != fSounds.end()) fSounds.erase(it);
}

TzAnimTextureSprite* TzEntity::MainAnimSprite() const {
  // Returns null when there is no main sprite and throws when the main sprite is of another kind.
  auto* s = dynamic_cast<TzAnimTextureSprite*>(fMainSprite);
  if (fMainSprite && !s) throw EzError("MainAnimSprite: the main sprite of " + ObjectClassName(this) + " is not animated");
  return s;
}

TzTextureSprite* TzEntity::MainTextureSprite() const {
  auto* s = dynamic_cast<TzTextureSprite*>(fMainSprite);
  if (fMainSprite && !s)
    throw EzError("MainTextureSprite: the main sprite of " + ObjectClassName(this) + " is not a texture sprite");
  return s;
}

void TzEntity::ApplyMainLayerColor() {
  // The scene's main-layer colour is applied only when a renderer with post effects is active.
  if (fMainSprite && fScene && gRender && gRender->mSettings.PostEffects)
    fMainSprite->mColor = fScene->mMainLayerSpriteColor;
}

// ---- TzTrigger ----

void TzTrigger::Fire() {
  // Each action runs from a copy: it may add or clear actions, which moves or frees the stored one.
  for (size_t i = fActions.size(); i > 0; --i)
    if (i <= fActions.size() && fActions[i - 1]) {
      // The copy keeps the callable alive even if it clears fActions while running.
      const TzAction action = fActions[i - 1];
      action();
    }
  // The trigger is destroyed only after every action has run.
  if (mAutoDie) Destroy();
}

// ---- Rays and queries ----

float TzBodyRayCast2Floor::ReportFixture(b2Fixture* aFixture, const b2Vec2& aPoint, const b2Vec2& aNormal, float) {
  // Returning 1 always lets Box2D report every fixture on the ray, so nearest floor, shadow ground
  // and count are collected in one pass.
  const TzFixtureAttributes a = TzFixtureAttributes::Of(aFixture);
  if (a.Group == fgSecondary || a.Group == fgNothing) return 1;
  if (a.Membrane != fmmNone && !TzPhysics::MembraneFacesRay(a.Membrane, aNormal)) return 1;
  if (aFixture->GetBody() == mBody) return 1;
  // Saturates at 255 instead of wrapping the 8-bit counter.
  if (mContactsCount < 255) ++mContactsCount;
  // The ray runs toward larger Y from mInitialY, so the smallest Y is the nearest hit.
  if (aPoint.y < mNearesContact) {
    mNearesContact = aPoint.y;
    mContactDistance = aPoint.y - mInitialY;
    // A nearer hit that is not an entity clears the floor fixture, while material and normal keep
    // the values from the last entity hit.
    mFloorFixture = nullptr;
    if (dynamic_cast<TzEntity*>(BodyEntity(aFixture->GetBody()))) {
      mFloorFixture = aFixture;
      mNearesContactMaterial = a.Material;
      mNormal = {aNormal.x, aNormal.y};
    }
  }
  // The shadow ground is tracked separately and only on fixtures that accept shadows, so a shadow
  // may fall farther than the nearest floor.
  if (a.Has(fsAcceptShadows) && aPoint.y < mShadowContact) mShadowContact = aPoint.y;
  return 1;
}

// Only the nearest accepted hit counts, so the ray is clipped there: fixtures beyond it are never
// visited. Skipped fixtures answer -1, which keeps the clip (1 would lift it again).
float TzBodyRayCast2Wall::ReportFixture(b2Fixture* aFixture, const b2Vec2& aPoint, const b2Vec2& aNormal,
                                        float aFraction) {
  // In Box2D, -1 ignores the fixture, and returning the fraction clips the ray at the hit.
  constexpr float kSkip = -1;
  const TzFixtureAttributes a = TzFixtureAttributes::Of(aFixture);
  if (a.Group == fgSecondary || a.Group == fgNothing) return kSkip;
  if (a.Membrane != fmmNone) {
    // Horizontal membranes block a horizontal ray only when flagged; side membranes only when they
    // face the ray.
    const bool vertical = a.Membrane == fmmLeft || a.Membrane == fmmRight;
    if (!vertical && !a.Has(fsNotIgnoreParallelRays)) return kSkip;
    if (!TzPhysics::MembraneFacesRay(a.Membrane, aNormal)) return kSkip;
  }
  if (aFixture->GetBody() == mBody) return kSkip;
  // Leftward rays (mNegative) look for the largest X, rightward ones for the smallest.
  const bool nearer = mNegative ? aPoint.x > mNearesContact : aPoint.x < mNearesContact;
  if (!nearer) return kSkip;
  mNearesContact = aPoint.x;
  mNearesObject = BodyEntity(aFixture->GetBody());
  // Distance is measured from the caster's body centre, not from the ray start.
  mContactDistance = std::fabs(aPoint.x - mCasterX);
  return aFraction;
}

float TzBodyRayCast2Entity::ReportFixture(b2Fixture* aFixture, const b2Vec2&, const b2Vec2&, float) {
  const TzFixtureAttributes a = TzFixtureAttributes::Of(aFixture);
  // Ignored groups and membranes never block sight; returning 1 keeps the ray going.
  if (a.Group == fgSecondary || a.Group == fgNothing || a.Membrane != fmmNone) return 1;
  b2Body* body = aFixture->GetBody();
  // Both ends' own bodies are ignored, so an entity cannot block its own line of sight.
  if ((mFromEntity && body == mFromEntity->MainBody()) || (mToEntity && body == mToEntity->MainBody())) return 1;
  if (IsCharacter(BodyEntity(body))) return 1;
  mVisible = false;
  // Returning 0 ends the cast at the first blocker.
  return 0;
}

bool TzKickQuery::ReportFixture(b2Fixture* aFixture) {
  const TzFixtureAttributes a = TzFixtureAttributes::Of(aFixture);
  // Only solid, non-sensor, non-membrane primary fixtures can be kicked; returning true keeps the
  // query going.
  if (a.Group != fgPrimary || a.Membrane != fmmNone || aFixture->IsSensor()) return true;
  auto* entity = dynamic_cast<TzEntity*>(BodyEntity(aFixture->GetBody()));
  if (!entity || entity == mEntity || (mEntity->World() && entity == mEntity->World()->Walls())) return true;
  // Once a character is chosen it sticks; otherwise each later match replaces the previous one, so
  // a character in the box wins over objects.
  if (IsCharacter(mAttackedEntity.Get())) return true;
  mAttackedEntity = entity;
  mAttackedFixture = aFixture;
  return true;
}

bool TzEnumQuery::ReportFixture(b2Fixture* aFixture) {
  // There is no deduplication: an entity with several matching fixtures in the box is listed once
  // per fixture.
  if (FixtureMembrane(aFixture) != fmmNone || aFixture->IsSensor()) return true;
  auto* entity = dynamic_cast<TzEntity*>(BodyEntity(aFixture->GetBody()));
  if (!entity || entity == mEntity || (mEntity->World() && entity == mEntity->World()->Walls())) return true;
  // Every requested setting bit must be set on the entity; 0 means no filter.
  if (mEntitySettings && (entity->mSettings & mEntitySettings) != mEntitySettings) return true;
  // An empty class (no Create) means no class filter.
  if (mEntityClass && !mEntityClass.IsInstance(entity)) return true;
  mEnumList->push_back(entity);
  return true;
}

// ---- TzShadowEntity ----

namespace {
// Null means the plain inventory class, whose walks do nothing.
TzInventoryFactory gInventoryFactory = nullptr;
TzInventoryBase* NewInventory(TzObject* aParent) {
  return gInventoryFactory ? gInventoryFactory(aParent) : new TzInventoryBase(aParent);
}
}  // namespace

void TzShadowEntity::SetInventoryFactory(TzInventoryFactory aFactory) { gInventoryFactory = aFactory; }

TzShadowEntity::TzShadowEntity(TzObject* aParent) : TzEntity(aParent) {
  // Each inventory is created with this entity as parent, so it is a child that the object tree
  // owns and destroys.
  fInventory_Influence = NewInventory(this);
  fInventory_Main = NewInventory(this);
  fInventory_Extended = NewInventory(this);
  fKickQuery.mEntity = this;
  fEnumQuery.mEntity = this;
  fEnumQuery.mEnumList = &fEnumList;
  // The blob shadow exists only when the scene has a main layer; everything else tolerates a null
  // fShadow.
  if (fScene && fScene->MainLayer()) {
    fShadow = fScene->MainLayer()->NewImage(u"Misc:Particle.png", u"", 0, 0, 2, 0.3f, 10);
    fShadow->SetBlending(bmShadow);
    fShadow->mStencilSettings = TzRenderStencilTestSettings{0, 0, 0, stf_Always};
    fShadow->mColor = {1, 1, 1, 0.5f};
  }
}

// Unlink kills the shadow and clears the pointer, so this runs only for an entity that was never
// destroyed, such as a failed construction.
TzShadowEntity::~TzShadowEntity() {
  if (fShadow) fShadow->Die();
}

void TzShadowEntity::Unlink() {
  // The shadow dies before the base unlink releases the main sprite and body.
  if (fShadow) {
    fShadow->Die();
    fShadow = nullptr;
  }
  // The cached weak references are dropped so that no result outlives the entity.
  fEnumList.clear();
  TzEntity::Unlink();
}

void TzShadowEntity::SetupShadow(float aWidth, float aHeight, float aBodySize, float aAlpha) {
  if (fShadow) {
    TzRect4f_& b = fShadow->mBounds;
    // Resizes around the current centre. Example: width 4 at X 10 gives left 8 and right 12.
    const float x = b.fX, y = b.fY;
    b.fLeft = x - aWidth * 0.5f;
    b.fTop = y - aHeight * 0.5f;
    b.SetRight(x + aWidth * 0.5f);
    b.SetBottom(y + aHeight * 0.5f);
  }
  fShadowBodySize = aBodySize;
  fShadowAlpha = aAlpha;
}

// Results are reset before the finite check, so a non-finite start leaves the "nothing found"
// state instead of last frame's hit.
void TzShadowEntity::CastFloorRay(float aXOffset) {
  if (!fMainBody) return;
  const b2Vec2 body = fMainBody->GetPosition();
  const b2Vec2 start(body.x + aXOffset, body.y + fFloorYOffset);
  TzBodyRayCast2Floor& r = fFloorRayCast;
  r.mBody = fMainBody;
  r.mInitialY = start.y;
  r.mContactsCount = 0;
  r.mNearesContact = r.mShadowContact = r.mContactDistance = kNoFloor;
  r.mNearesContactMaterial = fmUnknown;
  r.mFloorFixture = nullptr;
  r.mNormal = {0, 0};
  if (!std::isfinite(start.x) || !std::isfinite(start.y)) return;
  // The ray points straight down the +Y axis for kRayLength from the offset start.
  fWorld->Physics().mWorld->RayCast(&r, start, b2Vec2(start.x, start.y + kRayLength));
}

void TzShadowEntity::CastWallRay(TzEntityDirection aDirection, float aYOffset) {
  if (!fMainBody) return;
  const b2Vec2 body = fMainBody->GetPosition();
  const b2Vec2 start(body.x, body.y + aYOffset);
  TzBodyRayCast2Wall& r = fWallRayCast;
  r.mBody = fMainBody;
  r.mNegative = aDirection == edLeft;
  // The initial nearest value lies beyond every real hit on the side being searched.
  r.mNearesContact = r.mNegative ? -kNoFloor : kNoFloor;
  r.mContactDistance = kNoFloor;
  r.mNearesObject.Reset();
  r.mCasterX = body.x;
  if (!std::isfinite(start.x) || !std::isfinite(start.y)) return;
  // Horizontal ray of kRayLength toward the given direction, at the body's height plus the offset.
  const b2Vec2 end(start.x + (r.mNegative ? -kRayLength : kRayLength), start.y);
  fWorld->Physics().mWorld->RayCast(&r, start, end);
}

// False for a missing or destroyed target or when either side has no body.
bool TzShadowEntity::LineOfSight(TzEntity* aTarget, float aFromYOffset, float aToYOffset) {
  if (!aTarget || aTarget->Destroyed() || !fMainBody || !aTarget->MainBody()) return false;
  // Starts from the entity's stored position, which may lag the body when esUseMainBodyPos is off.
  const b2Vec2 from(fPosition.X, fPosition.Y + aFromYOffset);
  const b2Vec2 to = aTarget->MainBody()->GetPosition() + b2Vec2(0, aToYOffset);
  fEntityRayCast.mFromEntity = this;
  fEntityRayCast.mToEntity = aTarget;
  fEntityRayCast.mVisible = true;
  // A zero-length ray is not cast and counts as visible.
  if (b2DistanceSquared(from, to) > 0 && std::isfinite(to.x) && std::isfinite(to.y))
    fWorld->Physics().mWorld->RayCast(&fEntityRayCast, from, to);
  // The pointers are cleared so that the reused callback holds no entity between calls.
  fEntityRayCast.mFromEntity = fEntityRayCast.mToEntity = nullptr;
  return fEntityRayCast.mVisible;
}

void TzShadowEntity::PlaceShadow() {
  const float ground = fFloorRayCast.mShadowContact;
  const bool hasFloor = ground < kNoFloor;
  const float height = ground - fPosition.Y;
  const float denominator = std::max(height, fShadowBodySize);
  // Alpha falls with height above the ground. Example: body size 1, alpha 0.6: at height 5 → 1 ×
  // 0.6 / 5 = 0.12; at height 0.5 the denominator stays 1 → 0.6. No floor gives 0.
  fShadowAlphaNow = !hasFloor ? 0 : denominator > 0 ? fShadowBodySize * fShadowAlpha / denominator : fShadowAlpha;
  if (fShadow) {
    fShadow->mActive = hasFloor;
    if (hasFloor) {
      fShadow->mBounds.SetX(fPosition.X);
      fShadow->mBounds.SetY(ground);
    }
    fShadow->mColor.A = fShadowAlphaNow;
  }
  if (fMainSprite && Has(esDropShadows)) {
    // The sprite's drop shadow follows the same ground, offset by fShadowYOffset.
    fMainSprite->mShadingSettings.DropShadows = hasFloor;
    if (hasFloor) fMainSprite->mShadingSettings.ShadowGround = ground + fShadowYOffset;
  }
}

void TzShadowEntity::Update(float aDeltaTime) {
  // The base update may destroy this entity through a child, so nothing below runs on a destroyed
  // entity.
  TzEntity::Update(aDeltaTime);
  if (Destroyed()) return;
  // Each frame casts the centre floor ray, and PlaceShadow reads its result.
  CastFloorRay(0);
  PlaceShadow();
  if (fInventory_Influence && !fInventory_Influence->Destroyed()) fInventory_Influence->AcceptInfluence(aDeltaTime);
}

void TzShadowEntity::DropMainInventory() {
  // A destroyed inventory is skipped; a null one is skipped as well.
  if (fInventory_Main && !fInventory_Main->Destroyed()) fInventory_Main->DropAll();
}

void TzShadowEntity::SetBodyVelocity(const b2Vec2& aVelocity) {
  // Static bodies are left alone, and non-finite velocities are logged and rejected.
  if (!fMainBody || fMainBody->GetType() == b2_staticBody) return;
  if (!FiniteOrLog("TzShadowEntity.SetBodyVelocity", {aVelocity.x, aVelocity.y})) return;
  fMainBody->SetLinearVelocity(aVelocity);
  // Setting a zero velocity does not wake a sleeping body.
  if (aVelocity.x != 0 || aVelocity.y != 0) fMainBody->SetAwake(true);
}

void TzShadowEntity::BodyAddVelocity(float aVelocityX, float aVelocityY) {
  if (!fMainBody || !Finite2("TzShadowEntity.BodyAddVelocity", aVelocityX, aVelocityY)) return;
  SetBodyVelocity(fMainBody->GetLinearVelocity() + b2Vec2(aVelocityX, aVelocityY));
}

void TzShadowEntity::BodyAddVelocityEx(float aVelocityX, float aVelocityY) {
  // X is mirrored when facing left, so positive means "forward".
  BodyAddVelocity(fDirection == edLeft ? -aVelocityX : aVelocityX, aVelocityY);
}

void TzShadowEntity::BodyJump(float aMinVelocityX, float aVelocityY) {
  if (!fMainBody || !Finite2("TzShadowEntity.BodyJump", aMinVelocityX, aVelocityY)) return;
  b2Vec2 v = fMainBody->GetLinearVelocity();
  // Sets at least the minimum forward speed, keeping faster motion. Example: facing right, v.x 1
  // with minimum 3 → 3; facing left, v.x -1 → -3.
  v.x = fDirection == edRight ? std::max(v.x, aMinVelocityX) : std::min(v.x, -aMinVelocityX);
  // The vertical result is never below -9. Example: v.y -2 with an added -10 gives -12, which
  // becomes -9.
  v.y = std::max(v.y + aVelocityY, -9.0f);
  SetBodyVelocity(v);
}

void TzShadowEntity::BodyDeltaMove(float aX, float aY) {
  if (!fMainBody || !Finite2("TzShadowEntity.BodyDeltaMove", aX, aY)) return;
  // The move also resets the body's angle to 0.
  fMainBody->SetTransform(fMainBody->GetPosition() + b2Vec2(aX, aY), 0);
}

bool TzShadowEntity::KickObjectDir(float aKickDamage, float aKickImpulseX, float aKickImpulseY, float aKickSectorX,
                                   float aKickSectorY, float aKickSectorW, float aKickSectorH, bool aFeedBack) {
  // Impulse and sector offset are mirrored so that callers describe the kick as facing right.
  if (fDirection == edLeft) {
    aKickImpulseX = -aKickImpulseX;
    aKickSectorX = -aKickSectorX;
  }
  return KickObject(aKickDamage, aKickImpulseX, aKickImpulseY, aKickSectorX, aKickSectorY, aKickSectorW, aKickSectorH,
                    aFeedBack);
}

bool TzShadowEntity::KickObject(float aKickDamage, float aKickImpulseX, float aKickImpulseY, float aKickSectorX,
                                float aKickSectorY, float aKickSectorW, float aKickSectorH, bool aFeedBack) {
  if (!fWorld || Destroyed()) return false;
  // Non-finite input is logged and rejected, and the attack damages are still cleared.
  if (!FiniteOrLog("TzShadowEntity.KickObject",
                   {aKickDamage, aKickImpulseX, aKickImpulseY, aKickSectorX, aKickSectorY, aKickSectorW, aKickSectorH})) {
    fWorld->ResetAttackDamages();
    return false;
  }
  // 1-2: the blow sector and its target.
  const float cx = fPosition.X + aKickSectorX, cy = fPosition.Y + aKickSectorY;
  b2AABB box;
  // Example: position (10, 5), sector offset (2, 0), size 2 × 1 → box X 11..13, Y 4.5..5.5.
  // Negative sizes act like their absolute values.
  box.lowerBound.Set(cx - std::fabs(aKickSectorW) * 0.5f, cy - std::fabs(aKickSectorH) * 0.5f);
  box.upperBound.Set(cx + std::fabs(aKickSectorW) * 0.5f, cy + std::fabs(aKickSectorH) * 0.5f);
  fKickQuery.mAttackedEntity.Reset();
  fKickQuery.mAttackedFixture = nullptr;
  fWorld->Physics().mWorld->QueryAABB(&fKickQuery, box);
  TzEntity* target = fKickQuery.mAttackedEntity.Get();
  // 3
  if (!target) {
    fWorld->ResetAttackDamages();
    return false;
  }
  // 4: the hit point, at the wall ray's first obstacle when it is nearer than the sector's edge.
  CastWallRay(fDirection, aKickSectorY);
  const float edge = fDirection == edRight ? box.upperBound.x : box.lowerBound.x;
  // Example: facing right with edge 13 and the wall ray hitting at 12.2 gives 12.2. With no wall
  // hit, mNearesContact is kNoFloor and the edge wins.
  const float hitX = fDirection == edRight ? std::min(edge, fWallRayCast.mNearesContact)
                                           : std::max(edge, fWallRayCast.mNearesContact);
  fKickQuery.mAttackPoint = {hitX, cy};
  const b2Vec2 hit(hitX, cy);
  // Recorded before any damage: the target may be gone after step 7.
  const TzFixtureMaterial material = FixtureMaterial(fKickQuery.mAttackedFixture);
  fKickQuery.mAttackedFixture = nullptr;
  // 5
  const float scale = IsCharacter(target) ? 5.0f : 0.5f;
  if (b2Body* body = target->MainBody())
    body->ApplyLinearImpulse(b2Vec2(aKickImpulseX * scale, aKickImpulseY * scale), hit, true);
  // 6
  if (aFeedBack) {
    if (fMainBody) fMainBody->ApplyLinearImpulse(b2Vec2(-aKickImpulseX, -aKickImpulseY), hit, true);
    // Feedback damage applies only while health is above 5% of the maximum, so feedback alone
    // cannot drop it below that.
    if (fHealth > fMaxHealth * 0.05L) HealthDamage(static_cast<long double>(target->mDamageFeedBack) * aKickDamage);
  }
  // 7
  if (TzEntity* t = fKickQuery.mAttackedEntity.Get()) t->HealthDamage(aKickDamage);
  // Cleared after every outcome, so damage types set for this kick never leak into the next one.
  fWorld->ResetAttackDamages();
  // 8
  if (fScene) switch (material) {
      case fmWood:
      case fmMetal:
        fScene->EmitAttackDust(hit.x, hit.y);
        break;
      case fmOrganicRed:
      case fmOrganicGreen:
      case fmOrganicBlue:
        // The organic materials map to 0, 1 and 2 in declaration order.
        fScene->EmitAttackBlood(hit.x, hit.y, material - fmOrganicRed);
        break;
      default:
        break;
    }
  return true;
}

const std::vector<TzWeakRef<TzEntity>>& TzShadowEntity::EnumEntities(const TzEntityClass& aEntityClass,
                                                                     TzEntitySettings aEntitySettings, float aX,
                                                                     float aY, float aWidth, float aHeight) {
  // The returned reference is this member, replaced by the next call; the filters are set before
  // the early return and stay for later queries.
  fEnumList.clear();
  fEnumQuery.mEntityClass = aEntityClass;
  fEnumQuery.mEntitySettings = aEntitySettings;
  if (!fWorld || Destroyed() || !FiniteOrLog("TzShadowEntity.EnumEntities", {aX, aY, aWidth, aHeight}))
    return fEnumList;
  const float cx = fPosition.X + aX, cy = fPosition.Y + aY;
  b2AABB box;
  box.lowerBound.Set(cx - std::fabs(aWidth) * 0.5f, cy - std::fabs(aHeight) * 0.5f);
  box.upperBound.Set(cx + std::fabs(aWidth) * 0.5f, cy + std::fabs(aHeight) * 0.5f);
  fWorld->Physics().mWorld->QueryAABB(&fEnumQuery, box);
  return fEnumList;
}
