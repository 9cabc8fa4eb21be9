// The training ground's sparring dummy: stands wearing the postman's sheets, flinches when hit,
// strikes back every two seconds while its target is in reach and falls when beaten. Using it
// heals it.
#pragma once

#include "World/zEnt_Char.h"

class TzDummy : public TzCharacterEntity {
 public:
  enum TzDummyState : int32_t { dsDead = 0, dsIdle = 1, dsAttack = 100, dsHurt = 120 };

  static constexpr float kHealth = 100;
  static constexpr float kBlowDamage = 8;
  static constexpr float kBlowInterval = 2;
  // Reach of the blow ahead of the dummy, and how far above or below the target may stand.
  static constexpr float kReach = 1.3f;
  static constexpr float kReachHeight = 1.5f;
  // The frame of the strike sheet on which the blow lands.
  static constexpr int32_t kHitFrame = 8;

  explicit TzDummy(TzObject* aParent);

  void Update(float aDeltaTime) override;
  void HealthDamage(long double aHealthDamage) override;
  TzUsedByResult DoUsedBy(TzEntity* aEntity) override;
  void StateEnded() override;
  void OnAnimFrame() override;
  bool ChangeState(int32_t aState, TzEntityDirection aDirection) override;
  bool HaveObjectAhead() override { return fObjectAheadClosest.Distance < 0.6f; }

  // The one it strikes at; weak, so a target that dies leaves none.
  void SetTarget(TzEntity* aTarget) { fTarget = aTarget; }
  TzEntity* Target() const { return fTarget.Get(); }
  // Whether the target stands within the blow's reach on either side.
  bool TargetInReach() const;
  // Seconds until the next blow may start.
  float NextBlowIn() const { return fNextBlowIn; }

 private:
  TzWeakRef<TzEntity> fTarget;
  float fNextBlowIn = kBlowInterval;
  bool fBlowDone = false;
};
