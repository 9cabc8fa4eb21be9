// An area trigger that hands a special instruction to the AI character walking into it.
#pragma once

#include "World/zStdTriggers.h"

class TzAITrigger : public TzAreaTrigger {
 public:
  // Answers every match with OnAIEntity.
  explicit TzAITrigger(TzObject* aParent);

  static TzAITrigger* Build(TzWorld* aWorld, TzEntity* aEntity, const TzEntityClass& aEntityClass,
                            uint8_t aSpecialInstructionKind, float aAreaX, float aAreaY, float aAreaW, float aAreaH);

  // An AI character gets a special instruction of mSpecialInstructionKind at the end of its queue.
  virtual void OnAIEntity(TzEntity* aEntity);

  uint8_t mSpecialInstructionKind = 0;
};
