// The hero's small companion robot: patrols, turns at obstacles and dozes after three bumps;
// over a hidden item (TzRobotHiddenItem) it finds the item, says so and searches; the hero picks
// it up with its finds and lays it out again.
#pragma once

#include "Items/zgInventory.h"
#include "World/zAI_Trigger.h"
#include "World/zEnt_AIChar.h"

class TzHero;

class TzRobot : public TzAICharacterEntity {
 public:
  explicit TzRobot(TzObject* aParent);

  void StateEnded() override { DecideState(); }
  void OnAnimFrame() override;
  // Flips without a turn; the present state in the present direction changes nothing.
  bool ChangeState(int32_t aState, TzEntityDirection aDirection) override;
  bool HaveObjectAhead() override { return ObjectAheadWithin(0.6f, 0.8f); }
  bool DistanceToJump() override { return false; }
  void InitAI() override;
  // Only state 0: the robot keeps its group and its footing on one-way surfaces.
  void DoDeath() override;
  // The hero picks it up (CollectRobot at his pick-up frame); anything else gets nothing.
  TzUsedByResult DoUsedBy(TzEntity* aEntity) override;

  // The robot item and then every find go to the hero's main inventory and pockets; the robot
  // leaves the world.
  void CollectRobot(TzHero* aHero);

 protected:
  // A special instruction of kind 0 is the search (30); other kinds change nothing.
  int32_t InstructionState(TzAI_Instruction* aInstruction) override;
};

// A hidden item: a 1 x 1 area that only the robot sets off; it gets one item of the class, says
// "Найден предмет "…"!" for three seconds and searches. Works once.
class TzRobotHiddenItem : public TzAITrigger {
 public:
  explicit TzRobotHiddenItem(TzObject* aParent) : TzAITrigger(aParent) {}

  static TzRobotHiddenItem* Build(TzWorld* aWorld, float aAreaX, float aAreaY, const TzInventoryItemClass& aItemClass);
  void OnAIEntity(TzEntity* aEntity) override;

  TzInventoryItemClass mItemClass;
};

// The robot's line for a found item: the first "%s" of the (translatable) text becomes the
// item's name; nothing else in the text or the name is interpreted.
TzString FoundItemLine(const TzString& aItemName);
