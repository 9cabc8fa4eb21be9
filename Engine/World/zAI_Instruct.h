// The instructions an action queues for a character: wait, look around, a step of movement, a
// blow at a target, sleep, and a character's own act ordered by a trigger.
#pragma once

#include "World/zAI_Basic.h"

enum TzAI_Instruct_MoveType : uint8_t { mtMoveAhead, mtFastMoveAhead, mtTurnBack, mtJump, mtDuck };

class TzAI_Instruct_Wait : public TzAI_Instruction {
 public:
  // 0.3 s, with a random idle variant 0 to 255.
  explicit TzAI_Instruct_Wait(TzAI_Unit& aUnit);
  uint8_t mIDLEType;
};

class TzAI_Instruct_LookAround : public TzAI_Instruction {
 public:
  using TzAI_Instruction::TzAI_Instruction;
};

class TzAI_Instruct_Move : public TzAI_Instruction {
 public:
  using TzAI_Instruction::TzAI_Instruction;
  TzAI_Instruct_MoveType mMoveType = mtMoveAhead;
};

class TzAI_Instruct_Attack : public TzAI_Instruction {
 public:
  using TzAI_Instruction::TzAI_Instruction;
  uint8_t mAttackKind = 0;
  TzWeakRef<TzEntity> mTarget;
};

class TzAI_Instruct_Sleep : public TzAI_Instruction {
 public:
  using TzAI_Instruction::TzAI_Instruction;
  bool mSleep = false;
};

class TzAI_Instruct_Special : public TzAI_Instruction {
 public:
  using TzAI_Instruction::TzAI_Instruction;
  uint8_t mSpecialKind = 0;
};
