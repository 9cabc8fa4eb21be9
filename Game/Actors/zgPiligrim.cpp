/*
 * Drives the pilgrim's looks and blows from its state number. ChangeState picks the sheet for a
 * requested state, or plays a turn instead when the facing differs. OnAnimFrame then acts on the
 * current frame: it deactivates the body in death, moves and plays steps while walking, and
 * strikes on the frames listed in kBlows. AttackKind picks one of the attack states 100 to 104 at
 * random, and CanAttackEntity allows it only when a look-ahead ray meets the target within kReach.
 */
#include "Actors/zgPiligrim.h"

#include "Actors/zgHero.h"
#include "Core/zUtils.h"
#include "World/zAI_Actions.h"
#include "World/zAI_States.h"

namespace {

constexpr float kLoopTimeOut = 0.1f;
const TzAISheet kDeath{u"Piligrim:death", 471, 471, 0, 20, 0};
const TzAISheet kTurn{u"Piligrim:turn", 255, 453, 0, 10, afMirror};
const TzAISheet kWalk{u"Piligrim:walk", 335, 460, 0, 33, afLoop | afKeep, kLoopTimeOut};
const TzAISheet kWalkStart{u"Piligrim:walk_start", 229, 458, 0, 6, 0};
// ChangeState indexes this by aState - 100, so state 102 plays Attack3 and state 104 plays Kick_R;
// the order must match the attack states.
const TzAISheet kAttacks[5] = {{u"Piligrim:Attack1", 360, 469, 0, 13, 0},
                               {u"Piligrim:Attack2", 368, 468, 0, 15, 0},
                               {u"Piligrim:Attack3", 412, 588, 0, 18, 0},
                               {u"Piligrim:Kick_L", 427, 469, 0, 14, 0},
                               {u"Piligrim:Kick_R", 330, 457, 0, 14, 0}};
const TzAISheet kWalkStop{u"Piligrim:walk_stop", 229, 458, 0, 6, 0};
const TzAISheet kHurt{u"Piligrim:Damage", 217, 462, 0, 5, 0};
const TzAISheet kIdle{u"Piligrim:idle", 212, 456, 0, 33, afLoop | afKeep, kLoopTimeOut};

// Every ChangeState starts from this body offset; only state 102 moves it.
constexpr TzPoint2f kDefaultOffset{0, -0.95f};

// One blow of the table: the state, its frame and what it does.
struct PilgrimBlow {
  int32_t State, Frame;
  float Mechanical, Bleeding, Damage, ImpulseX, ImpulseY, SectorX, SectorY, SectorW, SectorH;
};
// OnAnimFrame deals only the first row whose state and frame both match. State 102 strikes three
// times, on frames 8, 9 and 10, each with damage 1, while state 103 strikes once with damage 3 and
// an impulse of 200.
constexpr PilgrimBlow kBlows[] = {
    {100, 7, 0.04f, 0.02f, 2, 50, 0, 0.9f, -1.2f, 0.2f, 0.2f},
    {101, 9, 0.04f, 0.02f, 2, 50, 0, 0.9f, -1.2f, 0.2f, 0.2f},
    {102, 8, 0.02f, 0.02f, 1, 30, 30, 0.8f, -1.9f, 0.2f, 0.2f},
    {102, 9, 0.02f, 0.02f, 1, 40, 0, 1, -1.3f, 0.2f, 0.2f},
    {102, 10, 0.02f, 0.02f, 1, 30, 30, 0.8f, -0.9f, 0.2f, 0.2f},
    {103, 6, 0.04f, 0.04f, 3, 200, 0, 0.7f, -1.2f, 0.4f, 0.3f},
    {104, 8, 0.04f, 0.02f, 3, 50, 0, 0.8f, -1.2f, 0.2f, 0.2f},
};

}  // namespace

TzPiligrim::TzPiligrim(TzObject* aParent) : TzAICharacterEntity(aParent) {
  fSpriteScale = 0.006f;
  fReduceSaturation = 0.5f;
  fFlinches = true;
  mPhysicsImpulseDamage = 0.07f;
  SetCharSize(0.5f, 2);
  InitHealth(45, -1);
  SetupShadow(3, 0.3f, 0.3f, 0.6f);
}

void TzPiligrim::InitAI() {
  AddStates({AIClass<TzAI_State_Normal>(), AIClass<TzAI_State_Agressive>(), AIClass<TzAI_State_Afraid>(),
             AIClass<TzAI_State_Passive>()});
  AddActions({AIClass<TzAI_Action_Patrol>(), AIClass<TzAI_Action_IDLE>(), AIClass<TzAI_Action_MoveToTarget>(),
              AIClass<TzAI_Action_Attack>(), AIClass<TzAI_Action_LookAround>()});
  AddEnemies(EntityClass<TzHero>());
}

// Random(5) gives 0 to 4, one value per entry of kAttacks.
int32_t TzPiligrim::AttackKind() { return static_cast<int32_t>(Random(5)); }

bool TzPiligrim::CanAttackEntity(TzEntity* aEntity) {
  // Only a ray whose hit object is aEntity itself counts; a ray that met something else does not.
  for (const TzDistance2Object& r : fObjectAheadResults)
    if (r.Obj == aEntity && r.Distance < kReach) return true;
  return false;
}

bool TzPiligrim::ChangeState(int32_t aState, TzEntityDirection aDirection) {
  fStateAge = 0;
  fMainSpriteBodyOffset = kDefaultOffset;
  // A change of facing overrides the requested state: the turn plays as state 2 and false reports
  // that aState was not entered.
  if (aDirection != fDirection) {
    fDirection = aDirection;
    ApplySheet(kTurn);
    SetState(2);
    return false;
  }
  switch (aState) {
    case 0:
      ApplySheet(kDeath);
      break;
    case 2:
      ApplySheet(kTurn);
      break;
    case 3:
      // A walk requested during a walk keeps the looping sheet; from any other state the start
      // sheet plays first.
      ApplySheet(fState == 3 ? kWalk : kWalkStart);
      break;
    case 12:
      break;  // the jump changes only the state number
    case 100:
    case 101:
    case 102:
    case 103:
    case 104:
      ApplySheet(kAttacks[aState - 100]);
      if (aState == 102) fMainSpriteBodyOffset = {0, -1.25f};
      break;
    case 110:
      // State 110 plays the stop sheet when it follows a walk, and idle otherwise.
      ApplySheet(fState == 3 ? kWalkStop : kIdle);
      break;
    case 120:
      ApplySheet(kHurt);
      break;
    default:
      ApplySheet(kIdle);
      break;
  }
  // The state number is set only if the entity is still alive after the sheet was applied.
  if (Destroyed()) return false;
  SetState(aState);
  return true;
}

void TzPiligrim::OnAnimFrame() {
  const int32_t f = AnimFrame();
  SetCompression(0, 0);
  if (fState == 0) {
    // Frame 19 of the death deactivates the body; no other death frame does anything.
    if (f == 19) DeactivateBody();
    return;
  }
  if (fState == 3) {
    if (f == 5 || f == 10 || f == 17 || f == 23) PlayFootSteps();
    // Frames 8 to 13 and 26 to 31 of the walk move at 3, and every other walk frame moves at 3.5.
    Move((f >= 8 && f <= 13) || (f >= 26 && f <= 31) ? 3 : 3.5f);
    return;
  }
  for (const PilgrimBlow& b : kBlows)
    if (b.State == fState && b.Frame == f) {
      Blow(b.Mechanical, b.Bleeding, b.Damage, b.ImpulseX, b.ImpulseY, b.SectorX, b.SectorY, b.SectorW, b.SectorH,
           true);
      return;
    }
}
