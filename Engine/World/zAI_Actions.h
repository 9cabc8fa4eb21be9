// What the AI's states choose to do; each action fills the unit's instruction queue.
#pragma once

#include "World/zAI_Basic.h"

class TzAI_Action_Patrol : public TzAI_Action {
 public:
  using TzAI_Action::TzAI_Action;
  // Turns back at an obstacle (one more wall hit), else steps ahead.
  void Execute() override;
};

class TzAI_Action_IDLE : public TzAI_Action {
 public:
  using TzAI_Action::TzAI_Action;
  void Execute() override;
  bool mSleep = false;
};

class TzAI_Action_LookAround : public TzAI_Action {
 public:
  using TzAI_Action::TzAI_Action;
  void Execute() override;
};

class TzAI_Action_MoveToTarget : public TzAI_Action {
 public:
  using TzAI_Action::TzAI_Action;
  // Turns towards a target behind, runs at one it can reach or see, jumps at an obstacle in the
  // way; nothing for a target out of reach and sight (or gone).
  void Execute() override;
  TzWeakRef<TzEntity> mTarget;
};

class TzAI_Action_Attack : public TzAI_Action {
 public:
  using TzAI_Action::TzAI_Action;
  // A blow at the target, then a wait of up to 0.4 s.
  void Execute() override;
  TzWeakRef<TzEntity> mTarget;
};
