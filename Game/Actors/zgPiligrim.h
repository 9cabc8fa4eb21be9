// The pilgrim: a hostile with five blows at arm's length (three strikes, two kicks).
#pragma once

#include "World/zEnt_AIChar.h"

class TzPiligrim : public TzAICharacterEntity {
 public:
  static constexpr float kReach = 1.2f;

  explicit TzPiligrim(TzObject* aParent);

  void StateEnded() override { DecideState(); }
  void OnAnimFrame() override;
  bool ChangeState(int32_t aState, TzEntityDirection aDirection) override;
  bool HaveObjectAhead() override { return ObjectAheadWithin(0.6f, 0.8f); }
  // Any of the five look-ahead rays meets it nearer than the reach.
  bool CanAttackEntity(TzEntity* aEntity) override;
  void InitAI() override;

 protected:
  // One of the five blows at random.
  int32_t AttackKind() override;
};
