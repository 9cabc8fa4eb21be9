// The base of the computer-controlled characters: a character that owns an AI unit, lets it
// decide whenever an animation state runs out, and turns aggressive when hurt. Subclasses fill
// the unit in InitAI (states, actions, enemies) and map its instructions to their states.
#pragma once

#include <initializer_list>
#include <memory>

#include "World/zAI_Basic.h"
#include "World/zEnt_Char.h"

class TzAICharacterEntity : public TzCharacterEntity {
 public:
  explicit TzAICharacterEntity(TzObject* aParent);
  ~TzAICharacterEntity() override;

  // The AI's set-up (InitAI, then the default state normal), right after construction.
  void Created() override;
  void HealthDamage(long double aHealthDamage) override;
  // The unit decides; subclasses then act on its current instruction.
  void StateEnded() override;
  virtual void InitAI() = 0;

  // A wait of aTime seconds at the end of the queue: level scripts freeze a character with it.
  void DoWait(float aTime);
  void AddStates(std::initializer_list<TzAI_StateClass> aStates);
  void AddActions(std::initializer_list<TzAI_ActionClass> aActions);
  // Every object of the class in the world tree becomes an enemy.
  void AddEnemies(const TzEntityClass& aClass);
  // Entities of aItemClass (items lying in the world) in the box 2W wide and max(W, H) high
  // centred on the character; they are left in GetLastEnumedEntities.
  bool HaveItemNearby(const TzEntityClass& aItemClass);

  TzAI_Unit& AIUnit() const { return *fAIUnit; }

 protected:
  void Unlink() override;

  std::unique_ptr<TzAI_Unit> fAIUnit;
};
