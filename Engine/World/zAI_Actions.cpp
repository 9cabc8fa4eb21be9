/*
 * Each action appends instructions to its unit's queue, and TzAI_Unit::Update runs an action only
 * when that queue is empty. Patrol and look-around also raise the unit's mCounter, which
 * SetCurrentState sets back to 0, so a state can count how often they ran since it became current.
 */
#include "World/zAI_Actions.h"

#include "Core/zUtils.h"
#include "World/zAI_Instruct.h"
#include "World/zEnt_Char.h"

namespace {

void AddMove(TzAI_Unit& aUnit, TzAI_Instruct_MoveType aMoveType) {
  // The move instruction is queued first and then given its type.
  aUnit.AddInstruction<TzAI_Instruct_Move>()->mMoveType = aMoveType;
}

}  // namespace

void TzAI_Action_Patrol::Execute() {
  if (fUnit.mCharEnt->HaveObjectAhead()) {
    AddMove(fUnit, mtTurnBack);
    ++fUnit.mCounter;
  } else {
    AddMove(fUnit, mtMoveAhead);
  }
}

void TzAI_Action_IDLE::Execute() {
  if (mSleep)
    fUnit.AddInstruction<TzAI_Instruct_Sleep>();
  else
    fUnit.AddInstruction<TzAI_Instruct_Wait>();
}

void TzAI_Action_LookAround::Execute() {
  fUnit.AddInstruction<TzAI_Instruct_LookAround>();
  ++fUnit.mCounter;
}

void TzAI_Action_MoveToTarget::Execute() {
  TzEntity* target = mTarget.Get();
  TzCharacterEntity* c = fUnit.mCharEnt;
  if (!target) return;
  if (c->EntityBehind(target)) {
    AddMove(fUnit, mtTurnBack);
    return;
  }
  // When nothing is queued here, the next Update asks the state again.
  if (!c->CanMoveToEntity(target) && !c->CanSeeEntity(target)) return;
  const bool jump =
      c->HaveObjectAhead() && c->DistanceToJump() && c->CanSeeEntity(target) && !c->CanSeeEntityByLowestRay(target);
  AddMove(fUnit, jump ? mtJump : mtFastMoveAhead);
}

void TzAI_Action_Attack::Execute() {
  auto* attack = fUnit.AddInstruction<TzAI_Instruct_Attack>();
  attack->mTarget = mTarget;
  auto* wait = fUnit.AddInstruction<TzAI_Instruct_Wait>();
  // Example: a draw of 50000 gives 0.2 s, which SetWaitTime stores as 200 ms.
  wait->SetWaitTime(static_cast<float>(Random(100000)) * 0.00001f * 0.4f);
}
