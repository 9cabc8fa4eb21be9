// The postman: a hostile that punches at arm's length and, with enough charge, lobs glowing
// acid blobs (TzPostmanBullet) from afar. The charge refills over time.
#pragma once

#include "World/zEnt_AIChar.h"

class TzSpriteLayer;
struct TzLightSource;

class TzPostman : public TzAICharacterEntity {
 public:
  static constexpr float kMaxCharge = 2;
  static constexpr float kThrowCharge = 0.6f;
  static constexpr float kMeleeReach = 1.3f;
  static constexpr float kThrowSpeed = 17;

  explicit TzPostman(TzObject* aParent);

  void Update(float aDeltaTime) override;
  void StateEnded() override { DecideState(); }
  void OnAnimFrame() override;
  bool ChangeState(int32_t aState, TzEntityDirection aDirection) override;
  bool HaveObjectAhead() override { return ObjectAheadWithin(0.6f, 0.8f); }
  bool CanAttackEntity(TzEntity* aEntity) override;
  void InitAI() override;

  // The launch velocity of a blob at aTarget (leading a moving one), with its random spread.
  TzPoint2f AimAt(TzEntity* aTarget);

  float mCharged = 0;

 protected:
  // 0 melee when the target is at arm's length, -1 stand without charge, else 1 throw.
  int32_t AttackKind() override;

 private:
  void Throw();
};

// An acid blob: flies under gravity with a trail and a green light, splashes on its first
// impulse with anything but its thrower (whose blow it then deals there) or dies after 5 s.
class TzPostmanBullet : public TzEntityObject {
 public:
  static constexpr float kLifeTime = 5;

  // aOwner is the thrower; none for a blob nobody threw.
  TzPostmanBullet(TzObject* aParent, TzShadowEntity* aOwner);

  void Update(float aDeltaTime) override;
  void OnImpulse(TzEntityObject* aOther, float aImpulse) override;
  void Init(float aX, float aY, const TzPoint2f& aVelocity);

  b2Body* Body() const { return fBody; }
  const TzLightSource* Light() const { return fLight; }
  TzShadowEntity* Owner() const { return fOwner.Get(); }

 protected:
  void Unlink() override;

 private:
  b2Body* fBody = nullptr;
  TzLightSource* fLight = nullptr;
  TzSpriteLayer* fLightLayer = nullptr;
  TzWeakRef<TzShadowEntity> fOwner;
};
