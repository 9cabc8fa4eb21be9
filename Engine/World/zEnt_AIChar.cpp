/*
 * Ties a character to its AI unit. Construction creates the unit, Created lets the subclass fill
 * it through InitAI and sets the normal state as the default, and each StateEnded asks the unit to
 * update. DecideState turns the unit's current instruction into an animation state, using hooks
 * that subclasses override for attacks, fast moves and their own instructions. Damage switches the
 * unit to its aggressive state, and Unlink empties the instruction queue before the character's
 * own links go.
 */
#include "World/zEnt_AIChar.h"

#include <algorithm>

#include "Scene/zSprites.h"
#include "World/zAI_Instruct.h"
#include "World/zAI_States.h"

TzAICharacterEntity::TzAICharacterEntity(TzObject* aParent)
    : TzCharacterEntity(aParent), fAIUnit(std::make_unique<TzAI_Unit>(this)) {}

TzAICharacterEntity::~TzAICharacterEntity() = default;

void TzAICharacterEntity::Created() {
  InitAI();
  // This is set after InitAI, so the default state is normal whatever the subclass configured.
  fAIUnit->mDefaultState = AIClass<TzAI_State_Normal>();
}

void TzAICharacterEntity::Unlink() {
  // The unit goes first: nothing it holds may outlive the character's links.
  fAIUnit->ClearInstructionsQueue();
  TzCharacterEntity::Unlink();
}

void TzAICharacterEntity::HealthDamage(long double aHealthDamage) {
  // A flinching character that is in state 0 (the state DoDeath sets) or destroyed takes no
  // further damage.
  if (fFlinches && (fState == 0 || Destroyed())) return;
  TzCharacterEntity::HealthDamage(aHealthDamage);
  // A blow that destroyed the character stops here, before the unit is touched.
  if (Destroyed()) return;
  fAIUnit->SetCurrentState(fAIUnit->GetState<TzAI_State_Agressive>());
  // Only blows above 1 flinch, and not from state 2 or state 0. For example, a damage of 0.5 only
  // turns the unit aggressive.
  if (fFlinches && aHealthDamage > 1 && fState != 2 && fState != 0) ChangeState(120, fDirection);
}

void TzAICharacterEntity::StateEnded() { fAIUnit->Update(); }

void TzAICharacterEntity::DoWait(float aTime) { fAIUnit->AddInstruction<TzAI_Instruct_Wait>()->SetWaitTime(aTime); }

void TzAICharacterEntity::AddStates(std::initializer_list<TzAI_StateClass> aStates) {
  for (const TzAI_StateClass& c : aStates) fAIUnit->AddState(c);
}

void TzAICharacterEntity::AddActions(std::initializer_list<TzAI_ActionClass> aActions) {
  for (const TzAI_ActionClass& c : aActions) fAIUnit->AddAction(c);
}

void TzAICharacterEntity::AddEnemies(const TzEntityClass& aClass) {
  // Nothing is added without a world, or when the class tests false.
  if (!fWorld || !aClass) return;
  std::vector<TzObject*> found;
  fWorld->EnumObjects(aClass.IsInstance, found);
  for (TzObject* o : found) fAIUnit->AddEnemy(static_cast<TzEntity*>(o));
}

bool TzAICharacterEntity::HaveItemNearby(const TzEntityClass& aItemClass) {
  if (!aItemClass) return false;
  // For example, the default 0.5 by 1 character searches a box 1 wide and 1 high.
  return !EnumEntities(aItemClass, 0, 0, 0, 2 * fCharWidth, std::max(fCharWidth, fCharHeight)).empty();
}

void TzAICharacterEntity::DecideState() {
  if (fDistToFloor > 0.05f) {
    ChangeState(6, fDirection);
    return;
  }
  // Four footsteps play on the first decision after the fall state 6, when landing steps are on.
  if (fState == 6 && fLandingSteps)
    for (int i = 0; i < 4; ++i) PlayFootSteps();
  // This calls this class's StateEnded directly, so the unit updates even where a subclass
  // overrides StateEnded. The check after it covers a character gone during the update.
  TzAICharacterEntity::StateEnded();
  if (Destroyed()) return;
  TzAI_Instruction* instruction = fAIUnit->CurrenInstruction();
  TzEntityDirection direction = fDirection;
  // 110 stays when there is no instruction, and also for a move type the switch does not list: a
  // duck move, for example, stands.
  int32_t state = 110;
  if (dynamic_cast<TzAI_Instruct_Attack*>(instruction)) {
    state = 100 + AttackKind();
  } else if (auto* move = dynamic_cast<TzAI_Instruct_Move*>(instruction)) {
    switch (move->mMoveType) {
      case mtMoveAhead:
        state = 3;
        break;
      case mtFastMoveAhead:
        state = FastMoveState();
        break;
      case mtTurnBack:
        state = 3;
        // Turning back walks in the mirrored direction.
        direction = fDirection == edRight ? edLeft : edRight;
        break;
      case mtJump:
        state = 12;
        break;
      default:
        break;
    }
  } else if (instruction) {
    state = InstructionState(instruction);
  }
  // kKeepState, returned from InstructionState, leaves the running state untouched.
  if (state != kKeepState) ChangeState(state, direction);
}

int32_t TzAICharacterEntity::InstructionState(TzAI_Instruction*) { return 110; }

bool TzAICharacterEntity::ObjectAheadWithin(float aCharacterLimit, float aOtherLimit) const {
  const float limit = IsCharacter(fObjectAheadClosest.Obj.Get()) ? aCharacterLimit : aOtherLimit;
  return fObjectAheadClosest.Distance < limit;
}

void TzAICharacterEntity::ApplySheet(const TzAISheet& aSheet, uint8_t aExtraFlags) {
  SetAnimation(aSheet.Name, aSheet.Width, aSheet.Height, aSheet.First, aSheet.Last, 20,
               static_cast<uint8_t>(aSheet.Flags | aExtraFlags));
  // A time-out of 0 keeps the animation length that SetAnimation stored.
  if (aSheet.TimeOut > 0) fStateTimeOut = aSheet.TimeOut;
}

bool TzAICharacterEntity::Blow(float aMechanical, float aBleeding, float aDamage, float aImpulseX, float aImpulseY,
                               float aSectorX, float aSectorY, float aSectorW, float aSectorH, bool aKickSound) {
  if (!fWorld) return false;
  // The damages are reset first, so a breakdown from an earlier blow does not carry into this one.
  fWorld->ResetAttackDamages();
  fWorld->mAttackDamages[dtMechanical] = aMechanical;
  fWorld->mAttackDamages[dtBleeding] = aBleeding;
  const bool hit = KickObjectDir(aDamage, aImpulseX, aImpulseY, aSectorX, aSectorY, aSectorW, aSectorH, true);
  // No sound plays if the blow destroyed the character.
  if (hit && aKickSound && !Destroyed()) PlayKickSound(0.5f);
  return hit;
}

void TzAICharacterEntity::DeactivateBody() {
  if (fMainBody) fMainBody->SetEnabled(false);
}

int32_t TzAICharacterEntity::AnimFrame() const {
  const TzAnimTextureSprite* s = MainAnimSprite();
  return s ? s->Frame() : -1;
}
