// The AI's behaviour states: normal (patrol, then idle, then doze), aggressive (choose targets,
// walk to them and strike), passive (sleep for a while) and afraid (declared for the hostiles,
// finds nothing to do).
#pragma once

#include "World/zAI_Basic.h"

class TzAI_State_Normal : public TzAI_State {
 public:
  using TzAI_State::TzAI_State;
  TzAI_Action* FindAction() override;
};

class TzAI_State_Agressive : public TzAI_State {
 public:
  using TzAI_State::TzAI_State;
  TzAI_Action* FindAction() override;

  TzWeakRef<TzEntity> mNearestTarget;
  TzWeakRef<TzEntity> mAttackTarget;
  float mTargetLostTimeOut = 5;

 private:
  void ChooseTargets();
};

class TzAI_State_Passive : public TzAI_State {
 public:
  using TzAI_State::TzAI_State;
  TzAI_Action* FindAction() override;
  // Takes the unit's sleep time over.
  void Activated() override;

  float mSleepTimeOut = 30;
};

class TzAI_State_Afraid : public TzAI_State {
 public:
  using TzAI_State::TzAI_State;
  TzAI_Action* FindAction() override { return nullptr; }
};
