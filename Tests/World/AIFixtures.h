// An AI character with the hostiles' states and actions, a set AI clock, and a message box sink
// for the AI tests.
#pragma once

#include <functional>
#include <set>

#include "Core/zUtils.h"
#include "Platform/zpSystem.h"
#include "Platform/zpTime.h"
#include "World/zAI_Actions.h"
#include "World/zAI_Instruct.h"
#include "World/zAI_States.h"
#include "World/zEnt_AIChar.h"
#include "WorldFixtures.h"

// The enemy class of the test characters.
class Prey : public TestCharacter {
 public:
  using TestCharacter::TestCharacter;
};

class Hostile : public TzAICharacterEntity {
 public:
  explicit Hostile(TzObject* aParent) : TzAICharacterEntity(aParent) { InitHealth(40, -1); }
  void InitAI() override {
    ++mInitAICalls;
    AddStates({AIClass<TzAI_State_Normal>(), AIClass<TzAI_State_Agressive>(), AIClass<TzAI_State_Afraid>(),
               AIClass<TzAI_State_Passive>()});
    AddActions({AIClass<TzAI_Action_Patrol>(), AIClass<TzAI_Action_IDLE>(), AIClass<TzAI_Action_MoveToTarget>(),
                AIClass<TzAI_Action_Attack>(), AIClass<TzAI_Action_LookAround>()});
    AddEnemies(EntityClass<Prey>());
  }
  // The test decides; the AI runs only when the test calls Decide.
  void StateEnded() override {}
  bool HaveObjectAhead() override { return mObstacle; }
  bool DistanceToJump() override { return mJumpable; }
  bool CanAttackEntity(TzEntity* aEntity) override { return mAttackable.count(aEntity) > 0; }
  void Decide() { TzAICharacterEntity::StateEnded(); }

  bool mObstacle = false;
  bool mJumpable = false;
  std::set<TzEntity*> mAttackable;
  int mInitAICalls = 0;
};

// The AI clock in milliseconds, as a scripted run drives it.
struct AIClockFixture {
  int64_t Now = 1000000;
  AIClockFixture() {
    zpSetPerformanceCounterSource([this] { return Now * 1000; }, 1000000);
  }
  ~AIClockFixture() { zpSetPerformanceCounterSource({}); }
  void Advance(int64_t aMs) { Now += aMs; }
};

struct MessageSink {
  std::vector<TzString> Texts;
  MessageSink() {
    zpSetMessageBoxHandler([this](const TzString& aText, const TzString&) { Texts.push_back(aText); });
  }
  ~MessageSink() { zpSetMessageBoxHandler({}); }
};
