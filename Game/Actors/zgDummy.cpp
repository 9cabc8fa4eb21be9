/*
 * Runs the dummy over four states whose left and right sheets come from SheetOf. Update counts
 * fNextBlowIn down and, when idle with the target in reach, faces it and strikes; OnAnimFrame
 * lands one blow per strike once kHitFrame is reached. HealthDamage flinches on hits above 1, and
 * StateEnded returns every finished state to idle except death.
 */
#include "Actors/zgDummy.h"

#include <cmath>

#include "Core/zLangUtils.h"
#include "Scene/zSprites.h"

namespace {

struct TzDummySheet {
  const char16_t* Left;
  const char16_t* Right;
  uint16_t LeftWidth, LeftHeight, RightWidth, RightHeight;
  int32_t LastFrame;
  uint8_t Flags;
  TzPoint2f Offset;
};

constexpr TzPoint2f kOffset{0, -0.95f};
const TzDummySheet kIdleSheet{u"Postman:L_idle", u"Postman:R_idle", 206, 443, 204, 438, 16, afLoop | afKeep, kOffset};
const TzDummySheet kAttackSheet{u"Postman:L_attack1", u"Postman:R_attack1", 441, 436, 459, 433, 19, 0, {0.2f, -0.95f}};
const TzDummySheet kHurtSheet{u"Postman:L_damage", u"Postman:R_damage", 205, 439, 202, 436, 12, 0, kOffset};
const TzDummySheet kDeathSheet{u"Postman:L_death", u"Postman:R_death", 531, 450, 556, 445, 19, 0, kOffset};

// Any state not listed, idle included, gets the idle sheet.
const TzDummySheet& SheetOf(int32_t aState) {
  switch (aState) {
    case TzDummy::dsDead:
      return kDeathSheet;
    case TzDummy::dsAttack:
      return kAttackSheet;
    case TzDummy::dsHurt:
      return kHurtSheet;
    default:
      return kIdleSheet;
  }
}

}  // namespace

TzDummy::TzDummy(TzObject* aParent) : TzCharacterEntity(aParent) {
  fSpriteScale = 0.006f;
  fReduceSaturation = 0.3f;
  SetCharSize(0.5f, 2);
  InitHealth(kHealth, -1);
  SetupShadow(3, 0.3f, 0.3f, 0.6f);
  mName = ResStr(u"Манекен");
  mSettings |= EntitySettingBit(esUsable);
  // It starts facing left on the idle sheet.
  TurnLeft();
  ChangeState(dsIdle, edLeft);
}

bool TzDummy::TargetInReach() const {
  const TzEntity* target = fTarget.Get();
  if (!target || target->State() == 0) return false;
  const float dx = target->Position().X - fPosition.X, dy = target->Position().Y - fPosition.Y;
  // A box test: a target 1.2 to the left and 1.4 above is in reach; 1.4 to either side is not.
  return std::fabs(dx) <= kReach && std::fabs(dy) <= kReachHeight;
}

void TzDummy::Update(float aDeltaTime) {
  TzCharacterEntity::Update(aDeltaTime);
  if (Destroyed() || fState == dsDead) return;
  // The countdown runs in every state but death, so a strike can start as soon as the dummy is
  // idle again and the two seconds are over.
  if (fNextBlowIn > 0) fNextBlowIn -= aDeltaTime;
  if (fState != dsIdle || fNextBlowIn > 0 || !TargetInReach()) return;
  const TzEntityDirection towards = fTarget->Position().X < fPosition.X ? edLeft : edRight;
  fNextBlowIn = kBlowInterval;
  ChangeState(dsAttack, towards);
}

void TzDummy::HealthDamage(long double aHealthDamage) {
  if (fState == dsDead) return;
  TzCharacterEntity::HealthDamage(aHealthDamage);
  // Hits of 1 or less do not flinch; the checks after the base call skip the flinch when the
  // damage killed or destroyed it.
  if (!Destroyed() && fState != dsDead && aHealthDamage > 1) ChangeState(dsHurt, fDirection);
}

TzUsedByResult TzDummy::DoUsedBy(TzEntity*) {
  // A fallen dummy ignores use; otherwise use restores full health.
  if (fState == dsDead) return urNone;
  SetHealth(MaxHealth());
  return urInteract;
}

void TzDummy::StateEnded() {
  if (fState != dsDead) ChangeState(dsIdle, fDirection);
}

void TzDummy::OnAnimFrame() {
  // fBlowDone, cleared by each ChangeState, lets only one blow land per strike although later
  // frames keep arriving.
  if (fState != dsAttack || fBlowDone) return;
  const auto* sprite = dynamic_cast<const TzAnimTextureSprite*>(fMainSprite);
  if (!sprite || static_cast<int32_t>(sprite->AnimPos()) < kHitFrame) return;
  fBlowDone = true;
  KickObjectDir(kBlowDamage, 40, 0, 1, -1.6f, 0.4f, 0.1f, false);
}

bool TzDummy::ChangeState(int32_t aState, TzEntityDirection aDirection) {
  // Set before the sheet is chosen, so the sheet always matches the new facing.
  fDirection = aDirection;
  TzCharacterEntity::ChangeState(aState, aDirection);
  fStateAge = 0;
  fBlowDone = false;
  const TzDummySheet& sheet = SheetOf(aState);
  const bool left = fDirection == edLeft;
  // The left sheets are drawn facing left already; the mirror flag undoes the engine's flip.
  SetAnimation(left ? sheet.Left : sheet.Right, left ? sheet.LeftWidth : sheet.RightWidth,
               left ? sheet.LeftHeight : sheet.RightHeight, 0, sheet.LastFrame, 20,
               static_cast<uint8_t>(sheet.Flags | (left ? afMirror : 0)));
  fMainSpriteBodyOffset = sheet.Offset;
  // Only the idle sheet loops, so only idle gets this time-out.
  if (sheet.Flags & afLoop) fStateTimeOut = 0.1f;
  UpdateSpriteFromPosition();
  return true;
}
