// The decision unit of a computer-controlled character: behaviour states that pick actions,
// actions that queue timed instructions, and the enemies it knows. The character turns the
// instruction at the head of the queue into one of its animation states; the unit decides only
// when that state runs out.
//
// All AI times run on AIClock, whole milliseconds taken from the engine's performance counter,
// so a scripted run (which drives that counter) decides the same way every time.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "World/zEntity.h"

class TzCharacterEntity;
class TzAI_Unit;
class TzAI_State;
class TzAI_Action;
class TzAI_Instruction;

// Milliseconds on the AI's clock.
int64_t AIClock();

// A class reference to a state, an action or an instruction: makes one for a unit and tells
// whether an object is of that class or a subclass.
template <class Base>
struct TzAI_Class {
  Base* (*Create)(TzAI_Unit& aUnit) = nullptr;
  bool (*IsInstance)(const Base* aObject) = nullptr;
  explicit operator bool() const { return Create != nullptr; }
};
using TzAI_StateClass = TzAI_Class<TzAI_State>;
using TzAI_ActionClass = TzAI_Class<TzAI_Action>;
using TzAI_InstructionClass = TzAI_Class<TzAI_Instruction>;

template <class T>
TzAI_Class<typename T::TzAI_Kind> AIClass() {
  using Base = typename T::TzAI_Kind;
  return {[](TzAI_Unit& aUnit) -> Base* { return new T(aUnit); },
          [](const Base* aObject) { return dynamic_cast<const T*>(aObject) != nullptr; }};
}

class TzAI_State {
 public:
  using TzAI_Kind = TzAI_State;
  explicit TzAI_State(TzAI_Unit& aUnit) : fUnit(aUnit) {}
  virtual ~TzAI_State() = default;
  TzAI_State(const TzAI_State&) = delete;
  TzAI_State& operator=(const TzAI_State&) = delete;

  // The action to run now, or none (the state may have changed the unit's state instead).
  virtual TzAI_Action* FindAction() = 0;
  // Called when the state becomes the unit's current one.
  virtual void Activated() {}

  TzAI_Unit& Unit() const { return fUnit; }
  int64_t ActivateTime() const { return fActivateTime; }

 protected:
  friend class TzAI_Unit;
  TzAI_Unit& fUnit;
  int64_t fActivateTime = 0;
};

class TzAI_Action {
 public:
  using TzAI_Kind = TzAI_Action;
  explicit TzAI_Action(TzAI_Unit& aUnit) : fUnit(aUnit) {}
  virtual ~TzAI_Action() = default;
  TzAI_Action(const TzAI_Action&) = delete;
  TzAI_Action& operator=(const TzAI_Action&) = delete;

  // Puts the action's instructions into the unit's queue.
  virtual void Execute() = 0;

 protected:
  TzAI_Unit& fUnit;
};

class TzAI_Instruction {
 public:
  using TzAI_Kind = TzAI_Instruction;
  explicit TzAI_Instruction(TzAI_Unit& aUnit);
  virtual ~TzAI_Instruction() = default;
  TzAI_Instruction(const TzAI_Instruction&) = delete;
  TzAI_Instruction& operator=(const TzAI_Instruction&) = delete;

  // Seconds, kept as whole milliseconds (truncated); a negative or non-finite time counts as 0.
  void SetWaitTime(float aWaitTime);
  // The wait time has run out: creation time + wait time lies before now.
  bool IsDone() const;

  int64_t InitTime() const { return fInitTime; }
  uint32_t WaitTime() const { return fWaitTime; }

 protected:
  TzAI_Unit& fUnit;
  int64_t fInitTime;
  uint32_t fWaitTime = 10;
};

class TzAI_Unit {
 public:
  explicit TzAI_Unit(TzCharacterEntity* aCharEnt);
  ~TzAI_Unit();
  TzAI_Unit(const TzAI_Unit&) = delete;
  TzAI_Unit& operator=(const TzAI_Unit&) = delete;

  // One decision: drops dead enemies, ends the head instruction when it is done and, with an
  // empty queue, lets the current state find and run an action.
  void Update();
  void ClearInstructionsQueue();
  void BeginTimeCounting();
  // Seconds since the last BeginTimeCounting.
  float GetTimeCounter() const;

  // A new state or action of the class, owned by the unit at the end of its list.
  TzAI_State* AddState(const TzAI_StateClass& aStateClass);
  TzAI_Action* AddAction(const TzAI_ActionClass& aActionClass);
  // The first state or action of that class or a subclass; none without one.
  TzAI_State* GetState(const TzAI_StateClass& aStateClass) const;
  TzAI_Action* GetAction(const TzAI_ActionClass& aActionClass) const;
  template <class T>
  T* GetState() const {
    return static_cast<T*>(GetState(AIClass<T>()));
  }
  template <class T>
  T* GetAction() const {
    return static_cast<T*>(GetAction(AIClass<T>()));
  }
  // A new instruction at the end of the queue, for the caller to fill.
  TzAI_Instruction* AddInstruction(const TzAI_InstructionClass& aInstructionClass);
  template <class T>
  T* AddInstruction() {
    return static_cast<T*>(AddInstruction(AIClass<T>()));
  }
  void AddEnemy(TzEntity* aEnemy);
  // Some enemy passes the character's sight test.
  bool CanSeeEnemy() const;
  // Some enemy is nearer than mFeelEnemyDistance.
  bool EnemyIsNear() const;

  // The same state changes nothing; another one starts its time and resets mCounter.
  void SetCurrentState(TzAI_State* aState);
  TzAI_State* CurrentState() const { return fCurrentState; }
  TzAI_Instruction* CurrenInstruction() const { return fCurrentInstruction; }
  const std::vector<std::unique_ptr<TzAI_State>>& States() const { return fStates; }
  const std::vector<std::unique_ptr<TzAI_Action>>& Actions() const { return fActions; }
  const std::deque<std::unique_ptr<TzAI_Instruction>>& Instructions() const { return fInstructions; }
  // Living enemies in list order (destroyed ones are skipped).
  std::vector<TzEntity*> Enemies() const;
  size_t EnemyCount() const { return fEnemies.size(); }

  TzCharacterEntity* mCharEnt;
  TzAI_StateClass mDefaultState;
  int32_t mCounter = 0;
  float mFeelEnemyDistance = 3;
  int32_t mPatrolWallHitsBeforeIDLE = 3;
  float mPassiveSleepTimeOut = 30;

 private:
  TzAI_Instruction* fCurrentInstruction = nullptr;
  std::vector<std::unique_ptr<TzAI_State>> fStates;
  std::vector<std::unique_ptr<TzAI_Action>> fActions;
  TzAI_State* fCurrentState = nullptr;
  std::deque<std::unique_ptr<TzAI_Instruction>> fInstructions;
  std::vector<TzWeakRef<TzEntity>> fEnemies;
  int64_t fTimeCounter = 0;
  // The missing default state is told once; then the unit just stands.
  bool fMissingStateShown = false;
};
