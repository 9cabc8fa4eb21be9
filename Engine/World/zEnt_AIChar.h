// The base of the computer-controlled characters: a character that owns an AI unit, lets it
// decide whenever an animation state runs out, and turns aggressive when hurt. Subclasses fill
// the unit in InitAI (states, actions, enemies) and map its instructions to their states.
#pragma once

#include <initializer_list>
#include <memory>

#include "World/zAI_Basic.h"
#include "World/zEnt_Char.h"

class TzAI_Instruction;

// One animation of a character's state table. A positive time-out replaces the sheet's length
// (looping states decide again after it).
struct TzAISheet {
  const char16_t* Name;
  uint16_t Width, Height;
  int32_t First, Last;  // -1: the whole sheet
  uint8_t Flags;
  float TimeOut = 0;
};

// A state the character keeps as it is (robot special of another kind).
constexpr int32_t kKeepState = -2;

class TzAICharacterEntity : public TzCharacterEntity {
 public:
  explicit TzAICharacterEntity(TzObject* aParent);
  ~TzAICharacterEntity() override;

  // The AI's set-up (InitAI, then the default state normal), right after construction.
  void Created() override;
  // The health and the switch to aggressive, whatever the state was.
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

  // The common decision of the computer characters: falling (state 6) while more than 0.05 above
  // the floor; else (after landing, four footsteps) the unit decides and its instruction becomes
  // a state in the present direction.
  void DecideState();
  // The state for an instruction the common table does not know (kKeepState: no change); 110
  // (stand) when the character has nothing of its own.
  virtual int32_t InstructionState(TzAI_Instruction* aInstruction);
  // The blow of an attack instruction: the state is 100 + this.
  virtual int32_t AttackKind() { return 0; }
  // The state of a fast move: walk (3) unless the character runs.
  virtual int32_t FastMoveState() { return 3; }
  // The nearest look-ahead obstacle is nearer than aCharacterLimit for a character, else aOtherLimit.
  bool ObjectAheadWithin(float aCharacterLimit, float aOtherLimit) const;
  // The sheet, with its time-out.
  void ApplySheet(const TzAISheet& aSheet, uint8_t aExtraFlags = 0);
  // A blow: the damage breakdown (mechanical, bleeding) into the world, KickObjectDir with
  // feedback and, on a hit, the kick sound when asked. True on a hit.
  bool Blow(float aMechanical, float aBleeding, float aDamage, float aImpulseX, float aImpulseY, float aSectorX,
            float aSectorY, float aSectorW, float aSectorH, bool aKickSound);
  // The body stops colliding and moving (a corpse at its death frame).
  void DeactivateBody();
  // The frame of the running animation, -1 without one.
  int32_t AnimFrame() const;

  std::unique_ptr<TzAI_Unit> fAIUnit;
  // Footsteps when landing from a fall (all but the dog).
  bool fLandingSteps = true;
  // A hurt character ignores blows while dead and flinches (state 120) at one above 1.
  bool fFlinches = false;
};
