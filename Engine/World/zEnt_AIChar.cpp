#include "World/zEnt_AIChar.h"

#include <algorithm>

#include "World/zAI_Instruct.h"
#include "World/zAI_States.h"

TzAICharacterEntity::TzAICharacterEntity(TzObject* aParent)
    : TzCharacterEntity(aParent), fAIUnit(std::make_unique<TzAI_Unit>(this)) {}

TzAICharacterEntity::~TzAICharacterEntity() = default;

void TzAICharacterEntity::Created() {
  InitAI();
  fAIUnit->mDefaultState = AIClass<TzAI_State_Normal>();
}

void TzAICharacterEntity::Unlink() {
  // The unit goes first: nothing it holds may outlive the character's links.
  fAIUnit->ClearInstructionsQueue();
  TzCharacterEntity::Unlink();
}

void TzAICharacterEntity::HealthDamage(long double aHealthDamage) {
  TzCharacterEntity::HealthDamage(aHealthDamage);
  if (Destroyed()) return;
  fAIUnit->SetCurrentState(fAIUnit->GetState<TzAI_State_Agressive>());
}

void TzAICharacterEntity::StateEnded() { fAIUnit->Update(); }

void TzAICharacterEntity::DoWait(float aTime) { fAIUnit->AddInstruction<TzAI_Instruct_Wait>()->SetWaitTime(aTime); }

void TzAICharacterEntity::AddStates(std::initializer_list<TzAI_StateClass> aStates) {
  for (const TzAI_StateClass& c : aStates) fAIUnit->AddState(c);
}

void TzAICharacterEntity::AddActions(std::initializer_list<TzAI_ActionClass> aActions) {
  for (const TzAI_ActionClass& c : aActions) fAIUnit->AddAction(c);
}

void TzAICharacterEntity::AddEnemies(const TzEntityClass& aClass) {
  if (!fWorld || !aClass) return;
  std::vector<TzObject*> found;
  fWorld->EnumObjects(aClass.IsInstance, found);
  for (TzObject* o : found) fAIUnit->AddEnemy(static_cast<TzEntity*>(o));
}

bool TzAICharacterEntity::HaveItemNearby(const TzEntityClass& aItemClass) {
  if (!aItemClass) return false;
  return !EnumEntities(aItemClass, 0, 0, 0, 2 * fCharWidth, std::max(fCharWidth, fCharHeight)).empty();
}
