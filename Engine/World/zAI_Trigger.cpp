/*
 * Gives an AI character that walks into an area a special instruction. The constructor routes each
 * match to OnAIEntity, Build stores the kind before Setup, and OnAIEntity queues the instruction
 * on the character's unit.
 */
#include "World/zAI_Trigger.h"

#include "World/zAI_Instruct.h"
#include "World/zEnt_AIChar.h"

TzAITrigger::TzAITrigger(TzObject* aParent) : TzAreaTrigger(aParent) {
  mOnEntity = [this](TzEntity* aEntity) { OnAIEntity(aEntity); };
}

TzAITrigger* TzAITrigger::Build(TzWorld* aWorld, TzEntity* aEntity, const TzEntityClass& aEntityClass,
                                uint8_t aSpecialInstructionKind, float aAreaX, float aAreaY, float aAreaW,
                                float aAreaH) {
  auto* t = new TzAITrigger(aWorld);
  t->mSpecialInstructionKind = aSpecialInstructionKind;
  t->Setup(aEntity, aEntityClass, aAreaX, aAreaY, aAreaW, aAreaH);
  return t;
}

void TzAITrigger::OnAIEntity(TzEntity* aEntity) {
  auto* character = dynamic_cast<TzAICharacterEntity*>(aEntity);
  // An entity that is not an AI character is ignored.
  if (!character) return;
  character->AIUnit().AddInstruction<TzAI_Instruct_Special>()->mSpecialKind = mSpecialInstructionKind;
}
