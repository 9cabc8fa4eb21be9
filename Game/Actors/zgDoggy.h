// The dog: a hostile that sleeps until hurt or approached, then runs, leaps and bites three
// ways; it sniffs bones lying near it (not more often than every 10 s, and not when badly hurt)
// and, idling, howls or squats.
#pragma once

#include "World/zEnt_AIChar.h"

class TzDoggy : public TzAICharacterEntity {
 public:
  static constexpr int64_t kBoneSniffInterval = 10000;

  explicit TzDoggy(TzObject* aParent);

  void Update(float aDeltaTime) override;
  void StateEnded() override { DecideState(); }
  void OnAnimFrame() override;
  // A sleeper wakes (23) before anything but death or a fall; lying down (24) comes before sleep.
  bool ChangeState(int32_t aState, TzEntityDirection aDirection) override;
  bool HaveObjectAhead() override { return ObjectAheadWithin(1.2f, 1.5f); }
  bool DistanceToJump() override { return fObjectAheadClosest.Distance < 6; }
  bool CanAttackEntity(TzEntity* aEntity) override;
  void InitAI() override;

  // Lies down to sleep; the AI turns passive. Level scripts put dogs to sleep with it.
  void Sleep();
  int64_t BoneSniffing() const { return fBoneSniffing; }

 protected:
  int32_t AttackKind() override;
  int32_t FastMoveState() override { return 10; }
  int32_t InstructionState(TzAI_Instruction* aInstruction) override;

 private:
  // A bone lies within the dog's reach.
  bool BoneNearby();

  int64_t fBoneSniffing = 0;
  bool fSniffedOnce = false;
};
