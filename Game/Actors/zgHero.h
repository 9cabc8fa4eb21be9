// The player's character: reads the input commands and turns them into timed states (running,
// crouching, jumping, ten blows, shooting, throwing, picking up, laying out, using), keeps ten
// damage levels that drain his health, regenerates, dies with a death sequence, and is the
// sound listener. Items reach him only through TzHeroItemSeam.
#pragma once

#include <array>
#include <memory>

#include "Actors/zgAttributes.h"
#include "Actors/zgHeroItemSeam.h"
#include "Core/zInput.h"
#include "World/zEnt_Char.h"

struct TzHeroSheet;
using TzInputCommandsInfo = std::array<TzInputCommandInfo, kInputCommandCount>;

class TzHero : public TzCharacterEntity {
 public:
  explicit TzHero(TzObject* aParent);
  ~TzHero() override;

  void Update(float aDeltaTime) override;
  void HealthDamage(long double aHealthDamage) override;
  void SetHealth(long double aValue) override;
  void DoDeath() override;
  void StateEnded() override;
  void OnAnimFrame() override;
  // A turn first when aDirection differs from the facing (the request is dropped: false).
  bool ChangeState(int32_t aState, TzEntityDirection aDirection) override;
  // The lay-out animation in the present direction; the caller sets mDoInAnimation first.
  void LayOutItem() override;
  bool HaveObjectAhead() override;

  // Asks the scene for the companion robot at (x, y - 0.5), facing as the hero faces.
  void LayOutRobot();
  // Adds aDamageValue (negative heals) to the level of a damage type.
  void DoDamage(TzDamageType aDamageType, long double aDamageValue);
  // Stores the level clamped to [0, 1] (NaN reads 0) and shows it; nothing while dead.
  void SetDamage(TzDamageType aDamageType, long double aValue);
  // From standing or ducking: the shooting animation that fires aItem at its frame 9.
  void Shoot(TzObject* aItem);
  // From standing: the throwing animation that throws aItem at its frame 12.
  void Throw(TzObject* aItem);
  // Into the first empty pocket; with all four full nothing happens.
  void PutIntoPockets(TzObject* aItem);
  // Empties every pocket that holds aItem (the main inventory's item-destroyed callback).
  void ForgetPocketItem(TzObject* aItem);
  // Counts the items at the feet; refreshes the slots when forced or when the count changed and
  // the backpack is visible.
  void UpdateBackPack(bool aForce);
  // Everything lying at the feet goes into the main inventory (frame 8 of the pick-up).
  void PickUpAll();
  // Entities of a class in the box around the hero's feet (width 2W, height H/2).
  const std::vector<TzWeakRef<TzEntity>>& EnumAtFeet(const TzEntityClass& aEntityClass);
  // Sets mDoInAnimation to an action that runs only while aOwner lives.
  void SetDoInAnimation(TzObject* aOwner, TzCallbackObj aAction);

  TzAttributes& Attributes() { return fAttributes; }
  long double Damage(TzDamageType aDamageType) const { return fDamages[aDamageType]; }
  const TzDamages& Damages() const { return fDamages; }
  const TzDamages& DamageInfluence() const { return fDamageInfluence; }
  const TzDamages& DamageMinimum() const { return fDamageMinimum; }
  float BlockingTiredness() const { return fBlockingTiredness; }
  TzObject* Pocket(int aIndex) const { return mPockets[aIndex].Get(); }  // 0 to 3
  // The backpack's drags move, swap and empty pockets; null empties one.
  void SetPocket(int aIndex, TzObject* aItem) { mPockets[aIndex] = aItem; }
  TzObject* UsedInventoryItem() const { return fUsedInventoryItem.Get(); }
  int LastBackPackCount() const { return fLastBackPackCount; }

  // The seam to the items; the hero owns it. None installs the "no items" default.
  void SetItemSeam(std::unique_ptr<TzHeroItemSeam> aSeam);
  TzHeroItemSeam& ItemSeam() const { return *fItemSeam; }
  // Where the commands are read; the engine's input by default. Tests hand in their own.
  void SetCommandsInfo(const TzInputCommandsInfo* aInfo) { fCommandsInfo = aInfo; }

 private:
  const TzInputCommandInfo& Info(TzInputCommand aCommand) const;
  bool Held(TzInputCommand aCommand) const;
  bool Memorized(TzInputCommand aCommand) const { return fMemorizedCommands[aCommand]; }
  bool Triggered(TzInputCommand aCommand) const;
  bool Think();
  void ApplySheet(const TzHeroSheet& aSheet);
  void ApplyIdle();
  // The animation plays without frame callbacks (lowering or raising the gun).
  void DropFrameCallbacks();
  // Length of the running animation; 0 without frames.
  float AnimationTime() const;
  void Use();
  void ShowUsableName();
  bool UseSlot(int aIndex);
  void Fire(bool aCrouched);
  void ThrowUsedItem();
  // One blow row of the frame table; the push comes whether it hit or not.
  void Blow(float aDamage, float aImpulseX, float aImpulseY, float aSectorX, float aSectorY, float aSectorW,
            float aSectorH, float aPushX, float aPushY);
  const std::vector<TzWeakRef<TzEntity>>& EnumUsable();

  TzInputCommands fCommands = 0;  // kept for the saved layout; not used
  uint8_t fStuckState = 0;        // kept for the saved layout; not used
  std::array<bool, kInputCommandCount> fMemorizedCommands{};
  TzDamages fDamages{};
  TzDamages fDamageInfluence{};
  TzDamages fDamageMinimum{};
  float fBlockingTiredness = 0.8f;
  TzWeakRef<TzObject> fUsedInventoryItem;
  TzAttributes fAttributes;
  int32_t fLastBackPackCount = 0;
  uint32_t fSlotUsingTime = 0;
  bool fSlotUsed = false;  // no pocket use yet: the first is never refused
  std::array<TzWeakRef<TzObject>, 4> mPockets;
  std::unique_ptr<TzHeroItemSeam> fItemSeam;
  const TzInputCommandsInfo* fCommandsInfo = nullptr;
};
