/*
 * Implements the AI unit, which owns its states, actions and queued instructions and measures all
 * times in AIClock milliseconds. Update is the decision step: it prunes enemies, retires the head
 * instruction once its wait has passed, asks the current state (or the default one) for an action
 * when the queue is empty, and exposes the head as the current instruction. An instruction's wait
 * counts from its creation, not from the moment it reaches the head of the queue.
 */
#include "World/zAI_Basic.h"

#include <cmath>
#include <limits>

#include "Core/zSysUtils.h"
#include "Platform/zpTime.h"
#include "World/zAI_States.h"
#include "World/zEnt_Char.h"

int64_t AIClock() {
  const int64_t ticks = zpPerformanceCounter();
  const int64_t freq = zpPerformanceFrequency();
  // A non-positive frequency would divide by zero, so the clock reads 0. Example: ticks 2500 at
  // frequency 1000 give 2 * 1000 + 500 * 1000 / 1000 = 2500 ms.
  if (freq <= 0) return 0;
  // Split so that a nanosecond counter never overflows on the way to milliseconds.
  return ticks / freq * 1000 + ticks % freq * 1000 / freq;
}

// ---- TzAI_Instruction ----

TzAI_Instruction::TzAI_Instruction(TzAI_Unit& aUnit) : fUnit(aUnit), fInitTime(AIClock()) {}

void TzAI_Instruction::SetWaitTime(float aWaitTime) {
  // NaN fails the test against 0 as well. Example: 0.0125 s becomes floor(12.5) = 12 ms.
  if (!(aWaitTime > 0) || !std::isfinite(aWaitTime)) {
    fWaitTime = 0;
    return;
  }
  const double ms = std::floor(static_cast<double>(aWaitTime) * 1000.0);
  // Longer waits clamp to the largest uint32_t instead of wrapping.
  fWaitTime =
      ms >= std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(ms);
}

// The comparison is strict, so the default 10 ms wait ends only once more than 10 ms have passed.
bool TzAI_Instruction::IsDone() const { return fInitTime + static_cast<int64_t>(fWaitTime) < AIClock(); }

// ---- TzAI_Unit ----

TzAI_Unit::TzAI_Unit(TzCharacterEntity* aCharEnt) : mCharEnt(aCharEnt), mDefaultState(AIClass<TzAI_State_Normal>()) {}

TzAI_Unit::~TzAI_Unit() {
  ClearInstructionsQueue();
  fCurrentState = nullptr;
}

TzAI_State* TzAI_Unit::AddState(const TzAI_StateClass& aStateClass) {
  if (!aStateClass) return nullptr;
  // The unit takes ownership of the object that Create makes with new.
  fStates.emplace_back(aStateClass.Create(*this));
  return fStates.back().get();
}

TzAI_Action* TzAI_Unit::AddAction(const TzAI_ActionClass& aActionClass) {
  if (!aActionClass) return nullptr;
  fActions.emplace_back(aActionClass.Create(*this));
  return fActions.back().get();
}

TzAI_State* TzAI_Unit::GetState(const TzAI_StateClass& aStateClass) const {
  if (!aStateClass) return nullptr;
  for (const auto& s : fStates)
    if (aStateClass.IsInstance(s.get())) return s.get();
  return nullptr;
}

TzAI_Action* TzAI_Unit::GetAction(const TzAI_ActionClass& aActionClass) const {
  if (!aActionClass) return nullptr;
  for (const auto& a : fActions)
    if (aActionClass.IsInstance(a.get())) return a.get();
  return nullptr;
}

TzAI_Instruction* TzAI_Unit::AddInstruction(const TzAI_InstructionClass& aInstructionClass) {
  if (!aInstructionClass) return nullptr;
  fInstructions.emplace_back(aInstructionClass.Create(*this));
  return fInstructions.back().get();
}

void TzAI_Unit::ClearInstructionsQueue() {
  fInstructions.clear();
  // The current instruction points into the queue, so it is cleared with it.
  fCurrentInstruction = nullptr;
}

void TzAI_Unit::BeginTimeCounting() { fTimeCounter = AIClock(); }

float TzAI_Unit::GetTimeCounter() const {
  return static_cast<float>(static_cast<double>(AIClock() - fTimeCounter) / 1000.0);
}

void TzAI_Unit::SetCurrentState(TzAI_State* aState) {
  // Re-setting the same state keeps its activation time and mCounter.
  if (aState == fCurrentState) return;
  fCurrentState = aState;
  if (!aState) return;
  aState->fActivateTime = AIClock();
  // mCounter is reset before Activated, so the state can set its own start value.
  mCounter = 0;
  aState->Activated();
}

void TzAI_Unit::AddEnemy(TzEntity* aEnemy) {
  if (aEnemy && !aEnemy->Destroyed()) fEnemies.emplace_back(aEnemy);
}

std::vector<TzEntity*> TzAI_Unit::Enemies() const {
  std::vector<TzEntity*> list;
  for (const TzWeakRef<TzEntity>& e : fEnemies)
    if (TzEntity* enemy = e.Get()) list.push_back(enemy);
  return list;
}

bool TzAI_Unit::CanSeeEnemy() const {
  for (const TzWeakRef<TzEntity>& e : fEnemies)
    if (TzEntity* enemy = e.Get())
      if (mCharEnt->CanSeeEntity(enemy)) return true;
  return false;
}

bool TzAI_Unit::EnemyIsNear() const {
  const TzPoint2f& p = mCharEnt->Position();
  for (const TzWeakRef<TzEntity>& e : fEnemies)
    if (TzEntity* enemy = e.Get()) {
      const float dx = enemy->Position().X - p.X, dy = enemy->Position().Y - p.Y;
      if (std::sqrt(dx * dx + dy * dy) < mFeelEnemyDistance) return true;
    }
  return false;
}

void TzAI_Unit::Update() {
  // 1: the dead (and the destroyed) leave the list.
  for (size_t i = fEnemies.size(); i > 0; --i) {
    TzEntity* enemy = fEnemies[i - 1].Get();
    if (!enemy || enemy->State() == 0) fEnemies.erase(fEnemies.begin() + static_cast<std::ptrdiff_t>(i - 1));
  }
  // 2: only the head is tested, so one instruction ends per decision at most.
  if (!fInstructions.empty() && fInstructions.front()->IsDone()) {
    // The pointer is cleared before the pop so it never refers to a destroyed instruction.
    if (fCurrentInstruction == fInstructions.front().get()) fCurrentInstruction = nullptr;
    fInstructions.pop_front();
  }
  // 3
  if (fInstructions.empty()) {
    // The default state must already be among fStates; GetState does not create it.
    if (!fCurrentState) SetCurrentState(GetState(mDefaultState));
    if (!fCurrentState) {
      fCurrentInstruction = nullptr;
      if (!fMissingStateShown) {
        fMissingStateShown = true;
        ShowMessageBox(u"AI state is undefinded!");
      }
      return;
    }
    // An action that queues nothing leaves the queue empty, so the state is asked again on the
    // next Update.
    if (TzAI_Action* action = fCurrentState->FindAction()) action->Execute();
  }
  // 4
  fCurrentInstruction = fInstructions.empty() ? nullptr : fInstructions.front().get();
}
