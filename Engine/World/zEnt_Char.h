// The base of everything that walks: an upright body of foot, trunk and head whose height can
// be compressed, a five-ray floor probe, a five-ray look ahead, one sprite sheet per state with
// frame callbacks and timed states, footsteps by floor material, water splashes and sight.
// Subclasses choose the states; this class runs the mechanics.
#pragma once

#include <array>

#include "World/zEntity.h"

struct TzDistance2Object {
  TzWeakRef<TzObject> Obj;
  float Distance = kNoFloor;
};

// Flags of SetAnimation.
enum TzAnimationFlag : uint8_t { afLoop = 1, afMirror = 2, afBackwards = 4, afPingPong = 8, afKeep = 16 };

class TzCharacterEntity : public TzShadowEntity {
 public:
  explicit TzCharacterEntity(TzObject* aParent);

  void Update(float aDeltaTime) override;
  void DoDeath() override;
  void IgnoreMembranesEnded() override;
  virtual void StateEnded() = 0;
  virtual void OnAnimFrame() {}
  virtual bool ChangeState(int32_t aState, TzEntityDirection aDirection);
  virtual void LayOutItem();
  virtual bool HaveObjectAhead() = 0;
  virtual bool DistanceToJump();
  virtual bool CanAttackEntity(TzEntity* aEntity);

  bool CanMoveToEntity(TzEntity* aEntity) const;
  bool CanSeeEntity(TzEntity* aEntity);
  bool CanSeeEntityByLowestRay(TzEntity* aEntity) const { return fObjectAheadResults[0].Obj == aEntity; }
  bool CanSeeEntityByCenterRay(TzEntity* aEntity) const { return fObjectAheadResults[2].Obj == aEntity; }
  bool CanSeeEntityByHighestRay(TzEntity* aEntity) const { return fObjectAheadResults[4].Obj == aEntity; }
  bool EntityBehind(TzEntity* aEntity) const;

  void SetAnimation(const TzString& aName, uint16_t aFrameWidth, uint16_t aFrameHeight, int32_t aFirstFrame,
                    int32_t aLastFrame, float aSpeed, uint8_t aFlags);
  void SetAnimationAll(const TzString& aName, uint16_t aFrameWidth, uint16_t aFrameHeight, float aSpeed,
                       uint8_t aFlags) {
    SetAnimation(aName, aFrameWidth, aFrameHeight, -1, -1, aSpeed, aFlags);
  }
  void Move(float aSpeed);
  void SetCompression(float aTop, float aBottom);
  // A width or height of 0 or less (or not finite) is refused with an error; nothing changes.
  void SetCharSize(float aWidth, float aHeight);
  void RebuildFixtures();
  void ScanAhead(float aHeight);
  void PlayFootStep(float aVolume);
  void PlayFootSteps() { PlayFootStep(fFootStepsVolume); }
  void PlayKickSound(float aVolume);

  // The triangle 0 .. aValue .. 0 over the frames between aFrom and aTo.
  static float Bump(float aFrame, float aFrom, float aValue, float aTo);

  float CharWidth() const { return fCharWidth; }
  float CharHeight() const { return fCharHeight; }
  const TzRect4f& BodyRect() const { return fBodyRect; }
  float DistToFloor() const { return fDistToFloor; }
  TzFixtureMaterial StandingOnMaterial() const { return fStandingOnMaterial; }
  TzEntity* StandingOnEntity() const { return fStandingOnEntity.Get(); }
  const TzPoint2f& FloorRayCastNormal() const { return fFloorRayCastNormal; }
  const TzDistance2Object& ObjectAheadClosest() const { return fObjectAheadClosest; }
  const std::array<TzDistance2Object, 5>& ObjectAheadResults() const { return fObjectAheadResults; }
  float StateAge() const { return fStateAge; }
  float StateTimeOut() const { return fStateTimeOut; }
  TzFixtureGroup PhysicsGroup() const { return fPhysicsGroup; }
  void SetPhysicsMaterial(TzFixtureMaterial aValue) { fPhysicsMaterial = aValue; }
  float TopCompression() const { return fCharTopCompressionPercent; }
  float BottomCompression() const { return fCharBottomCompressionPercent; }
  bool WaterContactFlight() const { return fWaterContactFlight; }
  TzObject* BackPack() const { return fBackPack; }

  TzCallbackObj mDoInAnimation;

 protected:
  void Unlink() override;
  void ComputeBodyRect();
  // Folds the last floor ray into this frame's probe result.
  void FoldFloorRay();
  void UpdateWaterContact();

  float fSpriteScale = 0.0075f;
  float fReduceSaturation = 0.5f;
  float fStateAge = 0;
  float fStateTimeOut = 0;
  float fDistToFloor = 100;
  uint8_t fZIndex = 60;
  TzFixtureMaterial fStandingOnMaterial = fmUnknown;
  TzWeakRef<TzEntity> fStandingOnEntity;
  float fCharWidth = 0.5f;
  float fCharHeight = 1;
  float fCharBottomCompressionPercent = 0;
  float fCharTopCompressionPercent = 0;
  TzRect4f fBodyRect;
  TzObject* fBackPack = nullptr;
  float fFootStepsVolume = 0.5f;
  TzFixtureGroup fPhysicsGroup = fgPrimary;
  TzFixtureMaterial fPhysicsMaterial = fmOrganicRed;
  bool fWaterContactFlight = false;
  TzPoint2f fFloorRayCastNormal{0, -1};
  TzDistance2Object fObjectAheadClosest;
  std::array<TzDistance2Object, 5> fObjectAheadResults;
  // Colour image of the running animation, for the keep flag.
  TzString fAnimationImage;
};

// A random spark sound ("Sounds:Surround\kz1.wav" .. "kz6.wav") on an entity.
void PlaySparkSound(TzEntity* aEntity, float aVolume);
