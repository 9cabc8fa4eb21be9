/*
 * Drives the dog from a table of animation rows: ChangeState maps a numbered state to a row,
 * applies its sheet, sprite offset and entry sound, and records the state. OnAnimFrame then uses
 * the current state and frame to play footsteps, move, jump and strike with the bites of
 * kBiteRows. Update looks for a bone to sniff before the base update runs. AttackKind,
 * CanAttackEntity and InstructionState tell the AI which bite, what reach and which state to use;
 * states 100 to 103 index kBites and kBiteRows in the same order.
 */
#include "Actors/zgDoggy.h"

#include <array>

#include "Actors/zgHero.h"
#include "Core/zUtils.h"
#include "Items/zgItems_Misc.h"
#include "Objects/zgWorldObjects.h"
#include "World/zAI_Actions.h"
#include "World/zAI_Instruct.h"
#include "World/zAI_States.h"

namespace {

// Given as the last sheet field of the walk, run and idle rows only.
constexpr float kLoopTimeOut = 0.1f;

// A row of the dog's table: the sheet, the sprite offset and the sound played on entering.
struct DogRow {
  TzAISheet Sheet;
  TzPoint2f Offset;
  const char16_t* Sound;
};

// ChangeState also resets the body offset to this before applying a row's own.
constexpr TzPoint2f kDefaultOffset{0, -0.05f};
const DogRow kDeath{{u"Doggy:death", 371, 282, 0, 12, afMirror}, kDefaultOffset, u"Sounds:Doggy\\Death.wav"};
const DogRow kTurn{{u"Doggy:turn", 371, 224, 0, 18, afLoop | afMirror}, {-0.06f, -0.05f}, nullptr};
const DogRow kWalk{{u"Doggy:walk", 390, 198, 0, 23, afLoop, kLoopTimeOut}, {-0.06f, -0.05f}, nullptr};
const DogRow kWalkStart{{u"Doggy:WalkStart", 348, 210, 0, 2, 0}, kDefaultOffset, nullptr};
// Stopping replays the WalkStart sheet backwards, as lying down reverses the wake-up sheet.
const DogRow kWalkStop{{u"Doggy:WalkStart", 348, 210, 0, 2, afBackwards}, kDefaultOffset, nullptr};
const DogRow kRun{{u"Doggy:run", 414, 205, 0, 15, afLoop, kLoopTimeOut}, kDefaultOffset, nullptr};
const DogRow kJump{{u"Doggy:jump", 442, 241, 0, 21, afLoop}, kDefaultOffset, u"Sounds:Doggy\\Jump.wav"};
const DogRow kWakeUp{{u"Doggy:wakeup", 428, 218, 0, 16, 0}, {-0.3f, 0}, nullptr};
const DogRow kLieDown{{u"Doggy:wakeup", 428, 218, 0, 16, afBackwards}, {-0.3f, 0}, nullptr};
const DogRow kSleeping{{u"Doggy:sleeping", 336, 128, 0, 28, afLoop}, {0.05f, 0.35f}, nullptr};
const DogRow kHeadTurn{{u"Doggy:headturn", 319, 211, 0, 28, afLoop}, kDefaultOffset, nullptr};
// Indexed by state - 100; entry 3, the jump attack, is the one AttackKind picks while running.
const DogRow kBites[4] = {
    {{u"Doggy:attack", 382, 272, 0, 19, afLoop}, {-0.06f, -0.2f}, u"Sounds:Doggy\\Attack.wav"},
    {{u"Doggy:BellyAttack", 404, 241, 0, 12, afLoop}, {-0.06f, -0.05f}, u"Sounds:Doggy\\BellyAttack.wav"},
    {{u"Doggy:LegsAttack", 420, 221, 0, 12, afLoop}, {-0.06f, 0}, u"Sounds:Doggy\\LegsAttack.wav"},
    {{u"Doggy:jump_attack", 432, 283, 0, 27, 0}, {-0.06f, -0.4f}, u"Sounds:Doggy\\LegsAttack.wav"},
};
const DogRow kIdle{{u"Doggy:idle", 319, 215, 0, 19, afLoop, kLoopTimeOut}, kDefaultOffset, nullptr};
const DogRow kSniff{{u"Doggy:sniff", 329, 232, 0, 31, afLoop}, {-0.06f, 0}, nullptr};
const DogRow kHowl{{u"Doggy:howling", 323, 307, 0, 35, afLoop}, {0.05f, -0.4f}, u"Sounds:Doggy\\Howling.mp3"};
const DogRow kSquat{{u"Doggy:squat", 314, 211, 0, 6, afLoop}, {-0.06f, 0}, nullptr};
const DogRow kHurt{{u"Doggy:damage", 314, 263, 0, 11, afLoop}, {0, -0.27f}, nullptr};

// One bite: its state, the frames that strike, the impulse and the sector's centre.
struct DogBite {
  int32_t State;
  std::array<int, 4> Frames;  // -1 pads
  float ImpulseX, SectorX, SectorY;
  int StepFrame;  // a frame that also steps (-1: none)
};
// Bite 0 strikes on four frames; only the jump attack (103) has impulse 100 and no step frame.
const DogBite kBiteRows[] = {
    {100, {8, 11, 13, 15}, 50, 1, -1.2f, 11},
    {101, {7, 8, 9, -1}, 50, 1.1f, -0.9f, 8},
    {102, {7, 8, 9, -1}, 50, 1.1f, -0.2f, 7},
    {103, {8, 13, -1, -1}, 100, 1.1f, -0.9f, -1},
};

// The -1 padding cannot match a real frame because the caller checks f >= 0 first.
bool HasFrame(const std::array<int, 4>& aFrames, int aFrame) {
  for (int f : aFrames)
    if (f == aFrame) return true;
  return false;
}

}  // namespace

TzDoggy::TzDoggy(TzObject* aParent) : TzAICharacterEntity(aParent) {
  fReduceSaturation = 0.3f;
  fFlinches = true;
  fLandingSteps = false;
  SetCharSize(1.2f, 0.1f);
  InitHealth(35, -1);
  SetupShadow(3, 0.3f, 0.3f, 0.6f);
}

void TzDoggy::InitAI() {
  AddStates({AIClass<TzAI_State_Normal>(), AIClass<TzAI_State_Agressive>(), AIClass<TzAI_State_Afraid>(),
             AIClass<TzAI_State_Passive>()});
  AddActions({AIClass<TzAI_Action_Patrol>(), AIClass<TzAI_Action_IDLE>(), AIClass<TzAI_Action_MoveToTarget>(),
              AIClass<TzAI_Action_Attack>(), AIClass<TzAI_Action_LookAround>()});
  AddEnemies(EntityClass<TzHero>());
}

// State 25 goes through ChangeState, which turns it into lying down (24) unless the dog already
// lies or sleeps; the AI is then set to passive.
void TzDoggy::Sleep() {
  ChangeState(25, fDirection);
  fAIUnit->SetCurrentState(fAIUnit->GetState<TzAI_State_Passive>());
}

// Scans the entities of the last enumeration, after HaveItemNearby, for a lying inventory entity
// that holds a bone.
bool TzDoggy::BoneNearby() {
  if (!HaveItemNearby(EntityClass<TzInventoryEntity>())) return false;
  for (const TzWeakRef<TzEntity>& e : GetLastEnumedEntities())
    if (auto* lying = dynamic_cast<TzInventoryEntity*>(e.Get()))
      if (InventoryItemClass<TzII_Bone_01>().IsInstance(lying->InventoryItem())) return true;
  return false;
}

void TzDoggy::Update(float aDeltaTime) {
  const int64_t now = AIClock();
  // The first sniff needs no wait.
  if ((!fSniffedOnce || now - fBoneSniffing >= kBoneSniffInterval) && fState != 0 && fHealth >= fMaxHealth / 3 &&
      BoneNearby()) {
    fBoneSniffing = now;
    fSniffedOnce = true;
    ChangeState(111, fDirection);
    return;
  }
  // While turning (2) the sprite drifts right by 0.36 a second and frames 5 to 12 also move the
  // body.
  if (fState == 2) {
    fMainSpriteBodyOffset.X += 0.36f * aDeltaTime;
    const int32_t f = AnimFrame();
    if (f >= 5 && f <= 12) Move(5);
  }
  TzAICharacterEntity::Update(aDeltaTime);
}

int32_t TzDoggy::AttackKind() {
  // A running dog always leaps (bite 3).
  if (fState == 10) return 3;
  auto* attack = dynamic_cast<TzAI_Instruct_Attack*>(fAIUnit->CurrenInstruction());
  TzEntity* target = attack ? attack->mTarget.Get() : nullptr;
  // Bite 0 needs the target on the highest ray, 1 on the three-quarter one, 2 on the second.
  static constexpr int kRay[3] = {4, 3, 1};
  // Up to four random draws among bites 0 to 2; a draw counts only if its ray hits the attack
  // target. With no hit, or no attack instruction, bite 1 is used.
  for (int draw = 0; draw < 4; ++draw) {
    const int kind = static_cast<int>(Random(3));
    if (target && fObjectAheadResults[kRay[kind]].Obj == target) return kind;
  }
  return 1;
}

bool TzDoggy::CanAttackEntity(TzEntity* aEntity) {
  // Running (10) reaches 3.5 for the leap, otherwise 1.5, on the same three rays as AttackKind.
  const float reach = fState == 10 ? 3.5f : 1.5f;
  for (int ray : {4, 3, 1})
    if (fObjectAheadResults[ray].Obj == aEntity && fObjectAheadResults[ray].Distance < reach) return true;
  return false;
}

int32_t TzDoggy::InstructionState(TzAI_Instruction* aInstruction) {
  if (dynamic_cast<TzAI_Instruct_LookAround*>(aInstruction)) return 26;
  if (dynamic_cast<TzAI_Instruct_Sleep*>(aInstruction)) return 25;
  // Wait idles map onto 110 to 113 by idle type: 6 gives 112, the howl.
  if (auto* wait = dynamic_cast<TzAI_Instruct_Wait*>(aInstruction)) return 110 + wait->mIDLEType % 4;
  return 110;
}

bool TzDoggy::ChangeState(int32_t aState, TzEntityDirection aDirection) {
  int32_t state = aState;
  // Both rewrites force the current direction, so they never turn into a turn.
  if (fState == 25 && state != 0 && state != 6) {
    state = 23;  // wakes up first, facing as it lay
    aDirection = fDirection;
  } else if (state == 25 && fState != 24 && fState != 25) {
    state = 24;
    aDirection = fDirection;
  }
  // Asking for the current state and direction changes nothing and counts as success.
  if (state == fState && aDirection == fDirection) return true;
  fStateAge = 0;
  fMainSpriteBodyOffset = kDefaultOffset;
  const DogRow* row = &kIdle;
  // A change of direction always plays the turn as state 2, whatever was asked, and returns false:
  // the asked state was not entered.
  const bool turn = aDirection != fDirection;
  if (turn) {
    fDirection = aDirection;
    state = 2;
    row = &kTurn;
  } else {
    switch (state) {
      case 0:
        row = &kDeath;
        break;
      case 2:
        row = &kTurn;
        break;
      case 3:
        // Walking begins with WalkStart as state 4; only a request made from state 4 gets the walk
        // loop as state 3.
        if (fState == 4) {
          row = &kWalk;
        } else {
          row = &kWalkStart;
          state = 4;
        }
        break;
      case 10:
        row = &kRun;
        break;
      case 12:
        row = &kJump;
        break;
      case 23:
        row = &kWakeUp;
        break;
      case 24:
        row = &kLieDown;
        break;
      case 25:
        row = &kSleeping;
        break;
      case 26:
        row = &kHeadTurn;
        break;
      case 100:
      case 101:
      case 102:
      case 103:
        row = &kBites[state - 100];
        break;
      case 110:
        // Idling straight from the walk loop plays the stop as state 5; otherwise 110 keeps the
        // idle row.
        if (fState == 3) {
          row = &kWalkStop;
          state = 5;
        }
        break;
      case 111:
        row = &kSniff;
        break;
      case 112:
        row = &kHowl;
        break;
      case 113:
        row = &kSquat;
        break;
      case 120:
        row = &kHurt;
        break;
      default:
        break;
    }
  }
  ApplySheet(row->Sheet);
  // ApplySheet can destroy the dog; then nothing more is touched and false is returned.
  if (Destroyed()) return false;
  fMainSpriteBodyOffset = row->Offset;
  if (row->Sound) PlaySound(row->Sound, 0.9f, false);
  SetState(state);
  return !turn;
}

void TzDoggy::OnAnimFrame() {
  const int32_t f = AnimFrame();
  // Compression 0.9 only while sleeping; every other frame resets it.
  SetCompression(fState == 25 ? 0.9f : 0, 0);
  switch (fState) {
    case 2:
      if (f == 14 || f == 18) PlayFootSteps();
      return;
    case 3:
      if (f == 5 || f == 10 || f == 17 || f == 23) PlayFootSteps();
      Move((f >= 9 && f <= 11) || (f >= 21 && f <= 24) ? 4 : 3.5f);
      return;
    case 10:
      if (f == 5 || f == 8 || f == 14) PlayFootSteps();
      Move(f == 0 || f == 1 || f == 8 || f == 9 ? 5 : 6);
      return;
    case 12:
      if (f == 3) BodyJump(0, -6);
      if (f == 4) BodyJump(6, 0);
      if (f == 11 || f == 14 || f == 17 || f == 18) PlayFootSteps();
      return;
    default:
      break;
  }
  // Non-bite states find no row here and do nothing.
  for (const DogBite& b : kBiteRows) {
    if (b.State != fState) continue;
    // Frames 0 to 2 carry the body forward.
    if (f <= 2) Move(6);  // the lunge
    if (b.State == 103 && f == 3) BodyJump(6, -5);
    if (f == b.StepFrame) PlayFootSteps();
    // Each strike frame lands a blow with the bite's impulse and sector centre.
    if (f >= 0 && HasFrame(b.Frames, f)) Blow(0.02f, 0.04f, 1, b.ImpulseX, 0, b.SectorX, b.SectorY, 0.4f, 0.4f, false);
    return;
  }
}
