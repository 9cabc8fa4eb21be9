/*
 * Picks the unit's next action in each behaviour state. Each FindAction either returns an action,
 * or switches the unit's current state and returns null. The normal state moves to aggressive when
 * an enemy is seen or near, and to passive after idling. Passive returns to normal on its time-out
 * or when an enemy is near, and aggressive returns to normal once targets stay lost. The unit's
 * mCounter and time counter are shared by the states: picking a patrol or finding a target
 * restarts the time counter, and a found target also zeroes mCounter.
 */
#include "World/zAI_States.h"

#include <limits>

#include "Core/zUtils.h"
#include "World/zAI_Actions.h"
#include "World/zEnt_Char.h"

namespace {

// Fetches the unit's idle action and, when aSleep is given, sets its sleep flag. A null aSleep
// leaves the flag as the last state set it.
TzAI_Action* Idle(TzAI_Unit& aUnit, const bool* aSleep) {
  auto* idle = aUnit.GetAction<TzAI_Action_IDLE>();
  if (idle && aSleep) idle->mSleep = *aSleep;
  return idle;
}

}  // namespace

TzAI_Action* TzAI_State_Normal::FindAction() {
  if (fUnit.CanSeeEnemy() || fUnit.EnemyIsNear()) {
    fUnit.SetCurrentState(fUnit.GetState<TzAI_State_Agressive>());
    return nullptr;
  }
  // The unit patrols until mCounter reaches mPatrolWallHitsBeforeIDLE. Each patrol pick restarts
  // the time counter, so the idle limit below counts from the last patrol.
  if (fUnit.mCounter < fUnit.mPatrolWallHitsBeforeIDLE) {
    fUnit.BeginTimeCounting();
    return fUnit.GetAction<TzAI_Action_Patrol>();
  }
  if (fUnit.GetTimeCounter() > 3) {
    fUnit.SetCurrentState(fUnit.GetState<TzAI_State_Passive>());
    return nullptr;
  }
  const bool awake = false;
  return Idle(fUnit, &awake);
}

void TzAI_State_Passive::Activated() { mSleepTimeOut = fUnit.mPassiveSleepTimeOut; }

TzAI_Action* TzAI_State_Passive::FindAction() {
  // The elapsed clock is divided by 1000: for example, 31500 gives 31.5, which is above the
  // default mSleepTimeOut of 30.
  const float current = static_cast<float>(static_cast<double>(AIClock() - fActivateTime) / 1000.0);
  if (current > mSleepTimeOut || fUnit.EnemyIsNear()) {
    fUnit.SetCurrentState(fUnit.GetState<TzAI_State_Normal>());
    return nullptr;
  }
  const bool asleep = true;
  return Idle(fUnit, &asleep);
}

void TzAI_State_Agressive::ChooseTargets() {
  mNearestTarget.Reset();
  mAttackTarget.Reset();
  TzCharacterEntity* c = fUnit.mCharEnt;
  // The squared radius lets distances be compared without square roots. An enemy counts if it lies
  // inside this radius or the character can see it.
  const float feel2 = fUnit.mFeelEnemyDistance * fUnit.mFeelEnemyDistance;
  float nearest = std::numeric_limits<float>::infinity();
  float attack = std::numeric_limits<float>::infinity();
  for (TzEntity* enemy : fUnit.Enemies()) {
    const float dx = enemy->Position().X - c->Position().X, dy = enemy->Position().Y - c->Position().Y;
    const float d2 = dx * dx + dy * dy;
    if (!(d2 <= feel2) && !c->CanSeeEntity(enemy)) continue;
    // Strictly nearer only: a tie keeps the earlier enemy.
    if (d2 < nearest) {
      nearest = d2;
      mNearestTarget = enemy;
    }
    // The attack target is the nearest enemy the character can attack, which may differ from the
    // nearest target.
    if (d2 < attack && c->CanAttackEntity(enemy)) {
      attack = d2;
      mAttackTarget = enemy;
    }
  }
}

TzAI_Action* TzAI_State_Agressive::FindAction() {
  ChooseTargets();
  if (TzEntity* target = mAttackTarget.Get()) {
    auto* attack = fUnit.GetAction<TzAI_Action_Attack>();
    if (attack) attack->mTarget = target;
    fUnit.BeginTimeCounting();
    fUnit.mCounter = 0;
    return attack;
  }
  if (TzEntity* target = mNearestTarget.Get()) {
    auto* move = fUnit.GetAction<TzAI_Action_MoveToTarget>();
    if (move) move->mTarget = target;
    fUnit.BeginTimeCounting();
    fUnit.mCounter = 0;
    return move;
  }
  // Random(100000) * 0.00001 runs from 0 to just under 1, so about 30 per cent of draws pass.
  // mCounter is not raised on this path.
  if (fUnit.mCounter % 3 == 0 && static_cast<float>(Random(100000)) * 0.00001f > 0.7f)
    return fUnit.GetAction<TzAI_Action_LookAround>();
  ++fUnit.mCounter;
  if (fUnit.GetTimeCounter() > mTargetLostTimeOut) {
    fUnit.SetCurrentState(fUnit.GetState<TzAI_State_Normal>());
    return nullptr;
  }
  return Idle(fUnit, nullptr);
}
