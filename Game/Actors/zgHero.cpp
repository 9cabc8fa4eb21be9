/*
 * Drives the player's character as a state machine over integer states. StateEnded calls Think,
 * which reads latched and held input commands and picks the next state through ChangeState.
 * ChangeState chooses a sprite sheet and a body offset for that state. OnAnimFrame then acts on
 * particular frames of the running animation: steps, jumps, blows, shots, throws and pick-ups.
 * Update drains health by the damage levels, lets those levels decay, regenerates health and
 * latches new presses into fMemorizedCommands until the next decision clears them. Items are
 * reached only through fItemSeam, and scene widgets only through the HeroScene functions.
 */
#include "Actors/zgHero.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Core/zEngn.h"
#include "Core/zLangUtils.h"
#include "Core/zLog.h"
#include "Platform/zpTime.h"
#include "Scene/zStdScene.h"
#include "Sound/zSound.h"
#include "Actors/zgHeroScene.h"

// One sheet of a state: resource name, frame size, frame range (-1: the sheet's own), flags.
struct TzHeroSheet {
  // Resource name handed unchanged to SetAnimation by ApplySheet.
  const char16_t* Name;
  uint16_t Width, Height;
  // ChangeState overwrites First for repeated shots and repeated punches, so these are starting
  // values, not fixed ones.
  int32_t First, Last;
  uint8_t Flags;
};

namespace {

// Frame rate passed with every sheet by ApplySheet, so all animation lengths are frame counts at
// this rate.
constexpr float kFps = 20;
// Floor distance that separates standing from airborne; Think and Update both compare against it.
constexpr float kFloorNear = 0.1f;
// Sprite offset every state starts from, and what every applied row loses in y at the end.
constexpr TzPoint2f kDefaultOffset{0, -0.85f};
constexpr float kFinalOffsetY = -0.1f;
// Minimum gap in milliseconds between two successful pocket uses in UseSlot.
constexpr uint32_t kSlotRefusalMs = 200;

// Played by ApplyIdle for the standing state and for every state without a case or row of its own;
// frames 0 to 28, looped.
constexpr TzHeroSheet kIdle{u"Brann:idle", 147, 374, 0, 28, afLoop | afKeep};
constexpr TzHeroSheet kDeath{u"Brann:death", 343, 371, 0, 44, 0};
constexpr TzHeroSheet kTurn{u"Brann:turn", 186, 374, -1, -1, afMirror};
constexpr TzHeroSheet kSitTurn{u"Brann:sit_turn", 184, 262, -1, -1, afMirror};
constexpr TzHeroSheet kDuckDown{u"Brann:duck", 175, 379, -1, -1, 0};
// Only frame 8 of the duck sheet, shown while the crouch is chosen again from a crouched state.
constexpr TzHeroSheet kDuckHeld{u"Brann:duck", 175, 379, 8, 8, 0};
// Frames 0 to 8 of the sitting shot, played backwards, so the gun goes down when a crouched shot
// (41) gives way to crouching (7).
constexpr TzHeroSheet kShootSitLower{u"Brann:shoot_sit", 232, 262, 0, 8, afBackwards};
constexpr TzHeroSheet kRun{u"Brann:run", 209, 381, -1, -1, afLoop | afKeep};
constexpr TzHeroSheet kJump{u"Brann:jump", 196, 425, 0, 26, 0};
constexpr TzHeroSheet kLongJump{u"Brann:longJump", 314, 372, 0, 21, 0};
constexpr TzHeroSheet kPickUp{u"Brann:pickup", 246, 373, -1, -1, 0};
constexpr TzHeroSheet kLayOut{u"Brann:layout", 246, 373, -1, -1, 0};
constexpr TzHeroSheet kThrow{u"Brann:throw", 341, 392, 0, 23, 0};
constexpr TzHeroSheet kShootDuckDown{u"Brann:shoot_duck_down", 230, 377, -1, -1, 0};
constexpr TzHeroSheet kShootDuckUp{u"Brann:shoot_duck_up", 237, 379, -1, -1, 0};
// Same backwards gun-lowering for a standing shot (40) that gives way to standing (110).
constexpr TzHeroSheet kShootLower{u"Brann:shoot", 223, 369, 0, 8, afBackwards};
constexpr TzHeroSheet kStandUp{u"Brann:duck_standup", 180, 380, -1, -1, 0};
constexpr TzHeroSheet kPunchMidStop{u"Brann:punch_mid_stop", 176, 370, -1, -1, 0};
constexpr TzHeroSheet kPunchHighStop{u"Brann:punch_high_stop", 177, 369, -1, -1, 0};
constexpr TzHeroSheet kHurt{u"Brann:damage", 161, 373, -1, -1, 0};

// The blows: state, sheet, offset, tiredness.
struct TzHeroBlowRow {
  // Matched against the requested state by FindBlowRow; 107 has no row, so ChangeState(107) falls
  // back to ApplyIdle.
  int32_t State;
  TzHeroSheet Sheet;
  TzPoint2f Offset;
  // Added to the tiredness level each time the blow starts, through DoDamage.
  float Tiredness;
};
constexpr TzHeroBlowRow kBlowRows[] = {
    {100, {u"Brann:duck_punch", 262, 267, 0, 18, afLoop}, {0.23f, -0.41f}, 0.002f},
    {101, {u"Brann:punch_mid", 289, 370, 0, 14, 0}, {0.35f, -0.85f}, 0.002f},
    {102, {u"Brann:leg_mid", 364, 371, 0, 16, afLoop}, {0.4f, -0.83f}, 0.002f},
    {103, {u"Brann:knee", 213, 375, 0, 16, afLoop}, {0.17f, -0.85f}, 0.002f},
    {104, {u"Brann:leg_high", 362, 371, 0, 16, afLoop}, {0.4f, -0.83f}, 0.002f},
    {105, {u"Brann:leg_low", 328, 370, 0, 16, afLoop}, {0.4f, -0.83f}, 0.002f},
    {106, {u"Brann:punch_high", 286, 369, 0, 18, 0}, {0.35f, -0.85f}, 0.002f},
    {108, {u"Brann:uppercut", 224, 401, 0, 15, afLoop}, {0, -0.95f}, 0.002f},
    {109, {u"Brann:tornado", 369, 391, 0, 21, 0}, {0.3f, -0.9f}, 0.004f},
};

// Linear search over the nine rows; null for any state not in the table.
const TzHeroBlowRow* FindBlowRow(int32_t aState) {
  for (const TzHeroBlowRow& row : kBlowRows)
    if (row.State == aState) return &row;
  return nullptr;
}

bool IsPunch(int32_t aState) { return aState == 101 || aState == 106; }
bool IsCrouched(int32_t aState) { return aState == 7 || aState == 9 || aState == 100; }
bool IsBlowState(int32_t aState) { return aState >= 100 && aState <= 109; }

// Value-initialised fallback when neither a custom table nor the engine exists, so Held is false
// and Triggered depends only on the latch.
const TzInputCommandInfo kNoCommand{};

// The two lines of the death sequence.
constexpr char16_t kHeroName[] = u"Brann";
constexpr char16_t kSecondHeroName[] = u"Tilde";
constexpr char16_t kDeathCry[] = u"А-а-а-х-х...";
constexpr char16_t kDeathAnswer[] = u"Нет! Бранн, нет!!!";
constexpr float kDeathLineTime = 2;
// Delay handed to the scene's AddTimeEvent before the answering line, the menu switch and the
// fade.
constexpr float kDeathAnswerDelay = 5;
constexpr float kDeathFadeOut = 3;

}  // namespace

// The damage arrays feed Update: a level drains health only above its minimum, at level⁴ ×
// influence per unit time. For example, level 0.5 with influence 1 costs 0.0625 per unit.
// Mutation's negative influence makes its level add health instead.
TzHero::TzHero(TzObject* aParent) : TzCharacterEntity(aParent), fItemSeam(std::make_unique<TzHeroItemSeam>()) {
  InitHealth(100, -1);
  fSpriteScale = 0.007f;
  fZIndex = 50;
  mHighlight = 2;
  SetCharSize(0.5f, 1.9f);
  SetupShadow(2.0f, 0.3f, 0.3f, 0.6f);
  fDamageInfluence.fill(1);
  fDamageInfluence[dtTiredness] = 0.3L;
  fDamageInfluence[dtMutation] = -0.05L;
  fDamageMinimum.fill(0.2L);
  fDamageMinimum[dtTiredness] = 0.6L;
}

TzHero::~TzHero() = default;

void TzHero::SetItemSeam(std::unique_ptr<TzHeroItemSeam> aSeam) {
  // A null seam installs the empty default, so fItemSeam is never null and the rest of the class
  // dereferences it unchecked.
  fItemSeam = aSeam ? std::move(aSeam) : std::make_unique<TzHeroItemSeam>();
}

// ---- Input ----

const TzInputCommandInfo& TzHero::Info(TzInputCommand aCommand) const {
  // A table set through SetCommandsInfo wins over the engine's input.
  if (fCommandsInfo) return (*fCommandsInfo)[aCommand];
  if (gEngine) return gEngine->Input().mCommandsInfo[aCommand];
  return kNoCommand;
}

bool TzHero::Held(TzInputCommand aCommand) const { return Info(aCommand).Down; }

bool TzHero::Triggered(TzInputCommand aCommand) const {
  // A press latched since the last decision counts while the command is still down, or while its
  // Time is under 0.1.
  return Memorized(aCommand) && (Held(aCommand) || Info(aCommand).Time < 0.1f);
}

// ---- Per frame ----

void TzHero::Update(float aDeltaTime) {
  // The base update can destroy the entity, so nothing below may run on a destroyed hero.
  TzCharacterEntity::Update(aDeltaTime);
  if (Destroyed()) return;
  for (int i = 0; i < kDamageTypeCount; ++i) {
    const auto t = static_cast<TzDamageType>(i);
    // No drain once health is at or below 5% of the maximum, so damage levels alone never kill.
    if (fDamages[t] > fDamageMinimum[t] && fHealth > 0.05L * fMaxHealth)
      SetHealth(fHealth - aDeltaTime * std::pow(fDamages[t], 4) * fDamageInfluence[t]);
    // Each level decays by 0.001 per unit time; SetDamage clamps it at 0.
    SetDamage(t, fDamages[t] - 0.001L * aDeltaTime);
  }
  SetHealth(fHealth + 0.01L * aDeltaTime);
  // Standing on water raises the radiation level by 0.007 per unit time.
  if (fStandingOnMaterial == fmWater) DoDamage(dtRadiactivity, 0.007L * aDeltaTime);
  for (int c = 0; c < kInputCommandCount; ++c)
    fMemorizedCommands[c] = fMemorizedCommands[c] || Info(static_cast<TzInputCommand>(c)).State == 1;
  if (fDistToFloor < kFloorNear) {
    // State 2 is the turn set by ChangeState's direction branch.
    if (fState == 2) {
      // The turn steps forward on its middle frames.
      const TzAnimTextureSprite* s = MainAnimSprite();
      const int f = s ? s->Frame() : 0;
      if (f >= 4 && f <= 8) {
        Move(0.5f);
        // Pulls the sprite back while the body moves, so the picture stays put; ChangeState resets
        // the offset on the next state.
        fMainSpriteBodyOffset.X -= 0.36f * aDeltaTime;
      }
    } else if (fState == 7) {
      // Crouching (7) on the floor lowers tiredness by 0.014 per unit time, and state 110 by
      // 0.007, through negative DoDamage.
      DoDamage(dtTiredness, -0.014L * aDeltaTime);
    } else if (fState == 110) {
      DoDamage(dtTiredness, -0.007L * aDeltaTime);
    }
  }
  if (gSoundManager) gSoundManager->SetListenerPos({fPosition.X, fPosition.Y, 0});
}

void TzHero::StateEnded() {
  // Only a real decision clears the latches; an airborne Think returns false and keeps them until
  // the landing decision.
  if (Think()) fMemorizedCommands.fill(false);
}

bool TzHero::Think() {
  // 1: in the air the decision waits for the landing.
  if (fDistToFloor > kFloorNear) {
    // A tiny timeout makes StateEnded come again almost at once, so Think keeps polling until the
    // hero is near the floor.
    fStateTimeOut = 0.001f;
    // A jump (11 or 12) keeps its animation until the animation time has passed; after that, or in
    // any other state, the hero switches to state 6.
    const bool jumping = (fState == 11 || fState == 12) && fStateAge < AnimationTime();
    if (!jumping) ChangeState(6, fDirection);
    return false;
  }
  // 2
  if (fState == 6 || fState == 11 || fState == 12) {
    // Landing from a fall or jump: a small body impulse plus footstep sounds.
    BodyJump(0, -1);
    PlayFootSteps();
    PlayFootSteps();
  }
  // 3
  for (int k = 0; k < 4; ++k)
    if (Triggered(static_cast<TzInputCommand>(icSlot1 + k)) && UseSlot(k)) return true;
  // 4
  if (Memorized(icBackPack)) {
    // A forced count refreshes the slots before the backpack opens.
    UpdateBackPack(true);
    HeroScene::ShowBackPack(fScene);
    return true;
  }
  // 5
  ShowUsableName();
  // Unforced, so the slots are refreshed only when the count at the feet changed while the
  // backpack is shown.
  UpdateBackPack(false);
  // 6
  if (Memorized(icPDA)) {
    HeroScene::ShowPDA(fScene);
    return true;
  }
  // 7
  if (Held(icAction)) {
    Use();
    return true;
  }
  // 8
  if (Triggered(icAttack)) {
    // Too tired to strike: nothing starts, but the decision still counts as made, so the latches
    // are cleared and the press is dropped.
    if (fDamages[dtTiredness] > fBlockingTiredness) return true;
    const TzInputCommand forward = fDirection == edRight ? icRight : icLeft;
    const TzInputCommand back = fDirection == edRight ? icLeft : icRight;
    const bool fwd = Held(forward) || Memorized(forward);
    const bool bck = Held(back) || Memorized(back);
    int32_t blow = -1;
    // Blow choice, checked in order. Forward and back together give 109; back alone 103; forward
    // with up 104; forward with down 105; forward 102; down 108; up 106; otherwise 101. For
    // example, facing left with both arrows latched gives 109. From crouch (7 or 9) only 100 is
    // possible; from any other state nothing starts.
    if (fState == 2 || fState == 3 || fState == 10 || (fState >= 101 && fState <= 110)) {
      if (bck && fwd)
        blow = 109;
      else if (bck)
        blow = 103;
      else if (fwd && Held(icUp))
        blow = 104;
      else if (fwd && Held(icDown))
        blow = 105;
      else if (fwd)
        blow = 102;
      else if (Held(icDown))
        blow = 108;
      else if (Held(icUp))
        blow = 106;
      else
        blow = 101;
    } else if (fState == 7 || fState == 9) {
      blow = 100;
    }
    if (blow >= 0) ChangeState(blow, fDirection);
    return true;
  }
  // 9 to 14
  if (Held(icDown) && Memorized(icJump)) {
    fIgnoreMembranesTimeOut = 0.5f;  // drops through the platform
    RebuildFixtures();
    ChangeState(110, fDirection);
  } else if (Triggered(icJump)) {
    // A tired jump is ignored and no state is chosen, so the present state goes on.
    if (fDamages[dtTiredness] <= fBlockingTiredness) {
      const TzInputCommand forward = fDirection == edRight ? icRight : icLeft;
      ChangeState(Held(forward) ? 12 : 11, fDirection);
    }
  } else if (Held(icDown) && !Held(icUp)) {
    // The crouch may ask for a new direction, which makes ChangeState turn first (a sit turn from
    // 7) and choose again later.
    TzEntityDirection d = fDirection;
    if (Memorized(icLeft))
      d = edLeft;
    else if (Memorized(icRight))
      d = edRight;
    ChangeState(7, d);
  } else if (Held(icLeft) && !Held(icUp)) {
    ChangeState(10, edLeft);
  } else if (Held(icRight) && !Held(icUp)) {
    ChangeState(10, edRight);
  } else {
    ChangeState(110, fDirection);
  }
  return true;
}

// ---- States ----

bool TzHero::ChangeState(int32_t aState, TzEntityDirection aDirection) {
  // Age and offset are reset on every call, including the turn branch.
  fStateAge = 0;
  fMainSpriteBodyOffset = kDefaultOffset;
  const int32_t present = fState;
  // Facing change takes priority: the requested state is dropped, a turn plays, and the next
  // decision asks again.
  if (aDirection != fDirection) {
    fDirection = aDirection;
    if (present == 7) {
      ApplySheet(kSitTurn);
      fMainSpriteBodyOffset = {-0.1f, -0.4f};
      SetState(9);
    } else {
      ApplySheet(kTurn);
      fMainSpriteBodyOffset = {0.12f, -0.85f};
      SetState(2);
    }
    fMainSpriteBodyOffset.Y += kFinalOffsetY;
    return false;
  }
  int32_t state = aState;
  switch (aState) {
    case 0:
      ApplySheet(kDeath);
      fMainSpriteBodyOffset = {-0.7f, -0.85f};
      break;
    case 7:
      fMainSpriteBodyOffset = {0.04f, -0.83f};
      // A repeated crouch shows one held frame with a 0.1 timeout, so Think re-decides about ten
      // times a second.
      if (IsCrouched(present)) {
        ApplySheet(kDuckHeld);
        fStateTimeOut = 0.1f;
      } else if (present == 41) {
        ApplySheet(kShootSitLower);
        fMainSpriteBodyOffset = {0.11f, -0.42f};
        DropFrameCallbacks();
      } else {
        ApplySheet(kDuckDown);
      }
      break;
    case 10:
      ApplySheet(kRun);
      fMainSpriteBodyOffset = {-0.15f, -0.85f};
      fStateTimeOut *= 0.1f;
      break;
    case 11:
    case 12:
      ApplySheet(aState == 11 ? kJump : kLongJump);
      fMainSpriteBodyOffset = aState == 11 ? TzPoint2f{0.15f, -1.03f} : TzPoint2f{0.1f, -0.85f};
      fStateTimeOut *= 0.5f;
      // Each jump costs 0.005 tiredness.
      DoDamage(dtTiredness, 0.005L);
      break;
    case 27:
    case 28:
      ApplySheet(aState == 27 ? kPickUp : kLayOut);
      fMainSpriteBodyOffset = {0.28f, -0.85f};
      break;
    case 29:
      ApplySheet(kThrow);
      fMainSpriteBodyOffset = {0.13f, -0.92f};
      break;
    case 40:
    case 41: {
      const bool down = Held(icDown);
      // Asking to shoot standing while down is held turns into a crouched shot (41) through the
      // gun-lowering sheet; a crouched request with down released does the reverse to 40.
      if (down && aState == 40) {
        state = 41;
        ApplySheet(kShootDuckDown);
        fMainSpriteBodyOffset = {0.23f, -0.82f};
        DropFrameCallbacks();
      } else if (!down && aState == 41) {
        state = 40;
        ApplySheet(kShootDuckUp);
        fMainSpriteBodyOffset = {0.3f, -0.8f};
        DropFrameCallbacks();
      } else {
        // Already shooting: only the firing frames repeat.
        const int32_t first = present == aState ? 8 : 0;
        if (aState == 40) {
          ApplySheet({u"Brann:shoot", 223, 369, first, 10, 0});
          fMainSpriteBodyOffset = {0.21f, -0.84f};
        } else {
          ApplySheet({u"Brann:shoot_sit", 232, 262, first, 10, 0});
          fMainSpriteBodyOffset = {0.11f, -0.42f};
        }
        fStateTimeOut += 0.2f;
      }
      break;
    }
    case 110:
      // The standing state picks a transition sheet from the state it leaves and idles otherwise.
      if (IsCrouched(present)) {
        ApplySheet(kStandUp);
        fMainSpriteBodyOffset = {0.11f, -0.82f};
      } else if (present == 40) {
        ApplySheet(kShootLower);
        fMainSpriteBodyOffset = {0.21f, -0.84f};
        DropFrameCallbacks();
      } else if (present == 101) {
        ApplySheet(kPunchMidStop);
      } else if (present == 106) {
        ApplySheet(kPunchHighStop);
      } else {
        ApplyIdle();
      }
      break;
    case 120:
      ApplySheet(kHurt);
      fMainSpriteBodyOffset = {-0.03f, -0.85f};
      break;
    default:
      if (const TzHeroBlowRow* row = FindBlowRow(aState)) {
        TzHeroSheet sheet = row->Sheet;
        // A punch after a punch goes on from its second frame, looped.
        if (IsPunch(aState) && IsPunch(present)) {
          // For example, 106 following 101 plays frames 2 to 18 of the high punch, looped, instead
          // of 0 to 18.
          sheet.First = 2;
          sheet.Flags |= afLoop;
        }
        ApplySheet(sheet);
        fMainSpriteBodyOffset = row->Offset;
        DoDamage(dtTiredness, row->Tiredness);
      } else {
        ApplyIdle();  // fall (6) and every state without a row of its own
      }
      break;
  }
  fMainSpriteBodyOffset.Y += kFinalOffsetY;
  // State is the possibly rewritten one (40 and 41 can swap), not always aState.
  SetState(state);
  return true;
}

void TzHero::ApplySheet(const TzHeroSheet& aSheet) {
  SetAnimation(aSheet.Name, aSheet.Width, aSheet.Height, aSheet.First, aSheet.Last, kFps, aSheet.Flags);
}

void TzHero::ApplyIdle() {
  ApplySheet(kIdle);
  // Standing re-decides every 0.1, so held input is picked up quickly.
  fStateTimeOut = 0.1f;
}

void TzHero::DropFrameCallbacks() {
  if (TzAnimTextureSprite* s = MainAnimSprite()) s->mOnFrame = nullptr;
}

float TzHero::AnimationTime() const {
  const TzAnimTextureSprite* s = MainAnimSprite();
  // Guards against a missing sprite and an empty sheet, where Think would otherwise compare
  // against an undefined length.
  return s && s->FramesCount() > 0 ? s->GetAnimationTime() : 0;
}

// ---- Frames ----

void TzHero::OnAnimFrame() {
  const TzAnimTextureSprite* s = MainAnimSprite();
  if (!s) return;
  const int f = s->Frame();
  float top = 0, bottom = 0;
  // Crouched states squash the collision top by 0.3; jumps shape the bottom with Bump around their
  // take-off frames 8 and 4, the same frames that call BodyJump below.
  if (fState == 7 || fState == 9 || fState == 100) top = 0.3f;
  if (fState == 11) bottom = Bump(static_cast<float>(f), 8, 0.3f, 20);
  if (fState == 12) bottom = Bump(static_cast<float>(f), 4, 0.3f, 21);
  SetCompression(top, bottom);
  const TzInputCommand forward = fDirection == edRight ? icRight : icLeft;
  switch (fState) {
    case 10:
      if (f == 4 || f == 10) PlayFootSteps();
      // Running steps 4.5 on frames 0, 1, 5 and 6 and 4 on the rest, with footstep sounds on
      // frames 4 and 10.
      Move(f == 0 || f == 1 || f == 5 || f == 6 ? 4.5f : 4);
      break;
    case 11:
      if (f == 8) BodyJump(0, -7);
      // A forward push one frame after take-off, only while forward is held.
      if (f == 9 && Held(forward)) BodyJump(2, 0);
      break;
    case 12:
      if (f < 4) Move(4);
      if (f == 4) BodyJump(6, -6);
      break;
    case 21:
      if (f == 2) {
        KickObjectDir(7, 200, 0, 0.8f, -1, 1, 0.15f, true);
        KickObjectDir(3, -50, 0, -0.8f, -0.7f, 1, 0.15f, true);
      }
      break;
    case 22:
      // The first hit sets the age to 10000 as a marker, so this state kicks at most once;
      // ChangeState resets the age to 0.
      if (fStateAge < 10000 && KickObjectDir(6, 150, 0, 1, -0.5f, 0.6f, 0.15f, true)) fStateAge = 10000;
      break;
    case 27:
    case 28:
      if (f == 8) {
        TzCharacterEntity::LayOutItem();
        // Laying out can destroy the hero, so no member is touched afterwards.
        if (Destroyed()) return;
        UpdateBackPack(true);
        HeroScene::UpdateSlots(fScene);
      }
      break;
    case 29:
      if (f == 12) ThrowUsedItem();
      break;
    case 40:
    case 41:
      if (f == 9) Fire(fState == 41);
      break;
    case 100:
      // Frame table of the blows: each row fires on fixed frames of its sheet. For example, the
      // mid punch (101) strikes on frames 5 and 10, and the tornado (109) only on frame 12, with
      // the largest push (4, -1).
      if (f == 7 || f == 13) Blow(2, 50, 0, 0.9f, -0.85f, 0.6f, 0.15f, 0, 0);
      break;
    case 101:
      if (f == 5 || f == 10) Blow(2, 50, 0, 0.9f, -1.6f, 0.6f, 0.15f, 1, 0);
      break;
    case 102:
      if (f == 10) Blow(8, 50, 5, 1, -1.2f, 1.7f, 0.15f, 3, 0);
      break;
    case 103:
      if (f == 7) Blow(6, 10, -100, 0.8f, -1.2f, 0.2f, 0.4f, 2, 0);
      break;
    case 104:
      if (f == 10) Blow(8, 50, 5, 1, -1.6f, 1.3f, 0.15f, 3, 0);
      break;
    case 105:
      if (f == 10) Blow(8, 50, 5, 1, -0.4f, 0.9f, 0.15f, 3, 0);
      break;
    case 106:
      if (f == 7 || f == 14) Blow(2, 50, 0, 1, -1.9f, 0.6f, 0.15f, 1, 0);
      break;
    case 108:
      if (f == 7) Blow(8, 50, -200, 0.6f, -2, 0.3f, 0.6f, 1, 0);
      break;
    case 109:
      if (f == 12) Blow(10, 200, -10, 1, -1.5f, 1.4f, 0.15f, 4, -1);
      break;
    default:
      break;
  }
}

void TzHero::Blow(float aDamage, float aImpulseX, float aImpulseY, float aSectorX, float aSectorY, float aSectorW,
                  float aSectorH, float aPushX, float aPushY) {
  // The sound plays only on a hit; the kick can destroy the hero, hence the check before the push.
  if (KickObjectDir(aDamage, aImpulseX, aImpulseY, aSectorX, aSectorY, aSectorW, aSectorH, true)) PlayKickSound(0.5f);
  if (Destroyed()) return;
  if (aPushX != 0 || aPushY != 0) BodyAddVelocityEx(aPushX, aPushY);
}

// ---- Damage, health, death ----

void TzHero::DoDamage(TzDamageType aDamageType, long double aDamageValue) {
  // Zero changes are skipped, so the indicator is not refreshed for nothing.
  if (aDamageValue != 0) SetDamage(aDamageType, fDamages[aDamageType] + aDamageValue);
}

void TzHero::SetDamage(TzDamageType aDamageType, long double aValue) {
  // Ignored while dead (state 0), for a type index out of range and for NaN; otherwise clamped,
  // e.g. 1.2 is stored as 1 and -0.3 as 0.
  if (fState == 0 || aDamageType >= kDamageTypeCount || std::isnan(aValue)) return;
  fDamages[aDamageType] = std::clamp(aValue, 0.0L, 1.0L);
  HeroScene::SetDamageIndicator(fScene, aDamageType, fDamages[aDamageType]);
}

void TzHero::SetHealth(long double aValue) {
  if (fState == 0 || std::isnan(aValue)) return;
  TzCharacterEntity::SetHealth(aValue);
  if (Destroyed()) return;
  // The base setter can destroy the hero, so the indicator is updated only if it still exists.
  HeroScene::SetHealthIndicator(fScene, fHealth, fMaxHealth);
}

void TzHero::HealthDamage(long double aHealthDamage) {
  if (fState == 0 || std::isnan(aHealthDamage)) return;
  if (fWorld)
    for (int t = 0; t < kDamageTypeCount; ++t) DoDamage(static_cast<TzDamageType>(t), fWorld->mAttackDamages[t]);
  TzCharacterEntity::HealthDamage(aHealthDamage);
  if (Destroyed()) return;
  // The hurt animation interrupts everything but turns and blows.
  if (aHealthDamage > 1 && fState != 2 && !IsBlowState(fState) && fHealth > 0) ChangeState(120, fDirection);
}

void TzHero::DoDeath() {
  // A dead hero reaches nothing: the name of what was in his reach goes.
  if (auto* scene = dynamic_cast<TzStdScene*>(fScene)) scene->SetSubTitle(TzString());
  HeroScene::StartDeathEffect(fScene);
  HeroScene::SayDeathLine(fScene, kHeroName, ResStr(kDeathCry), kDeathLineTime);
  // The subtitle, effect and first line come before the base death, which can change or destroy
  // the hero.
  TzCharacterEntity::DoDeath();
  if (auto* scene = dynamic_cast<TzStdScene*>(fScene)) {
    // The scene owns the event and outlives the world: the event needs nothing of the hero.
    TzWorldScene* world = fScene;
    // The lambda captures only the two scene pointers, so it runs even after the hero is gone.
    scene->AddTimeEvent(kDeathAnswerDelay, [scene, world] {
      HeroScene::SayDeathLine(world, kSecondHeroName, ResStr(kDeathAnswer), kDeathLineTime);
      scene->SetNextScene(HeroScene::GameMenuClass());
      scene->FadeOut(kDeathFadeOut, true);
    });
  }
}

// ---- Using, pockets, items ----

const std::vector<TzWeakRef<TzEntity>>& TzHero::EnumUsable() {
  // The box has width 2W and height H at a y offset of -H/2; with the constructor's size that is
  // 1.0 by 1.9 at -0.95.
  return EnumEntities(TzEntityClass{}, EntitySettingBit(esUsable), 0, -fCharHeight * 0.5f, 2 * fCharWidth,
                      fCharHeight);
}

const std::vector<TzWeakRef<TzEntity>>& TzHero::EnumAtFeet(const TzEntityClass& aEntityClass) {
  // With the constructor's size: 1.0 by 0.95 at a y offset of 0.475, around the feet.
  return EnumEntities(aEntityClass, 0, 0, fCharHeight * 0.25f, 2 * fCharWidth, fCharHeight * 0.5f);
}

void TzHero::Use() {
  TzEntity* usable = nullptr;
  // Skips dead weak references and takes the first live entity.
  for (const TzWeakRef<TzEntity>& e : EnumUsable())
    if ((usable = e.Get())) break;
  if (usable) {
    switch (usable->DoUsedBy(this)) {
      case urPickup:
        // Using can destroy the hero, so the pick-up animation starts only if he still exists.
        if (!Destroyed()) ChangeState(27, fDirection);
        break;
      case urInteract:
        fStateTimeOut = 0.5f;  // a pause before deciding again
        break;
      default:
        break;
    }
    return;
  }
  UpdateBackPack(true);
  // Nothing usable: with items at the feet, the pick-up animation runs PickUpAll through
  // mDoInAnimation; with none, the hero just stands.
  if (fLastBackPackCount == 0) {
    ChangeState(110, fDirection);
  } else {
    SetDoInAnimation(this, [this] { PickUpAll(); });
    ChangeState(27, fDirection);
  }
}

void TzHero::ShowUsableName() {
  TzString name;
  for (const TzWeakRef<TzEntity>& e : EnumUsable())
    if (TzEntity* usable = e.Get()) {
      name = usable->mName;
      break;
    }
  // An empty name clears the subtitle when nothing is in reach.
  if (auto* scene = dynamic_cast<TzStdScene*>(fScene)) scene->SetSubTitle(name);
}

void TzHero::SetDoInAnimation(TzObject* aOwner, TzCallbackObj aAction) {
  TzWeakRef<TzObject> owner(aOwner);
  // The action runs only while aOwner is alive when it fires.
  mDoInAnimation = [owner, action = std::move(aAction)] {
    if (owner) action();
  };
}

void TzHero::PickUpAll() {
  // Counts before and after the pick-up, so the stored count matches what is left at the feet.
  UpdateBackPack(false);
  fItemSeam->PickUpAll(*this);
  UpdateBackPack(false);
  HeroScene::UpdateSlots(fScene);
}

void TzHero::UpdateBackPack(bool aForce) {
  const int32_t count = fItemSeam->CountItemsAtFeet(*this);
  // Unforced calls with an unchanged count do nothing at all.
  if (!aForce && count == fLastBackPackCount) return;
  if (aForce || HeroScene::BackPackVisible(fScene)) HeroScene::UpdateSlots(fScene);
  fLastBackPackCount = count;
}

void TzHero::PutIntoPockets(TzObject* aItem) {
  if (!aItem || aItem->Destroyed()) return;
  for (TzWeakRef<TzObject>& pocket : mPockets)
    if (!pocket) {
      pocket = aItem;
      return;
    }
}

void TzHero::ForgetPocketItem(TzObject* aItem) {
  for (TzWeakRef<TzObject>& pocket : mPockets)
    if (!pocket || pocket == aItem) pocket.Reset();
}

bool TzHero::UseSlot(int aIndex) {
  const uint32_t now = zpTickCount();
  // Unsigned difference: right across the tick counter's wrap.
  if (fSlotUsed && now - fSlotUsingTime < kSlotRefusalMs) return false;
  TzObject* item = mPockets[aIndex].Get();
  // Returning false on an empty or unusable pocket lets Think try the next slot.
  if (!item || !fItemSeam->CanUseDefaultMode(item)) return false;
  fItemSeam->UseDefaultMode(item);
  // A use that destroys the hero still counts as done, but nothing else is touched.
  if (Destroyed()) return true;
  UpdateBackPack(true);
  HeroScene::UpdateSlots(fScene);
  fSlotUsingTime = now;
  fSlotUsed = true;
  return true;
}

void TzHero::Shoot(TzObject* aItem) {
  int32_t state;
  // Shooting starts only from states 3, 40 or 110 (standing shot) and 7 or 41 (crouched); from any
  // other state the item is not even stored.
  if (fState == 3 || fState == 40 || fState == 110)
    state = 40;
  else if (fState == 7 || fState == 41)
    state = 41;
  else
    return;
  ChangeState(state, fDirection);
  // Stored after ChangeState; Fire reads it back at frame 9.
  fUsedInventoryItem = aItem;
}

void TzHero::Throw(TzObject* aItem) {
  if (fState != 3 && fState != 110) return;
  ChangeState(29, fDirection);
  fUsedInventoryItem = aItem;
}

void TzHero::Fire(bool aCrouched) {
  TzObject* weapon = fUsedInventoryItem.Get();
  // No weapon left, or fewer than one shot: only the no-ammo sound plays.
  if (!weapon || fItemSeam->ShotsLeft(weapon) < 1) {
    PlaySound(u"Sounds:Shoots\\noammo.wav", 1, false);
    return;
  }
  fItemSeam->SpendShot(weapon);
  HeroScene::UpdateSlots(fScene);
  // Muzzle height is 1.0 crouched and 1.9 standing, used both for the flash light and for the ray.
  const float h = aCrouched ? 1.0f : 1.9f;
  const float side = fDirection == edRight ? 1.0f : -1.0f;
  // A 0.1-long sprite carries a light one unit ahead at muzzle height.
  if (TzSpriteLayer* layer = fScene ? fScene->MainLayer() : nullptr) {
    TzTextureSprite* flash = layer->NewImage(u"", u"", fPosition.X, fPosition.Y, 0, 0, fZIndex);
    PzLightSource light = layer->NewLightSource();
    light->LightPosition = {fPosition.X + side, fPosition.Y - h, 0};
    light->LightColor = {1, 0.8f, 0.4f, 1};
    light->Highlight = 10;
    light->FalloffDistance = 2;
    flash->mLightSource = light;
    flash->mLifeTime = 0.1f;
    flash->mLifeTimeEffect = SetOf(lteLightIntensivity);
  }
  // The bullet hits the first thing on its line; a line that meets nothing hits nothing.
  CastWallRay(fDirection, -h);
  const float distance = fWallRayCast.mContactDistance;
  // The hit lands where the ray stopped; kNoFloor marks a ray that met nothing.
  if (distance < kNoFloor) KickObjectDir(30, 200, -10, distance, -h, 0.3f, 0.1f, false);
  if (Destroyed()) return;
  // std::rand() % 6 + 1 picks one of six shot sounds, numbered 1 to 6.
  PlaySound(u"Sounds:Shoots\\shot0" + IntToStr(std::rand() % 6 + 1) + u".wav", 1, false);
}

void TzHero::ThrowUsedItem() {
  TzObject* item = fUsedInventoryItem.Get();
  if (!item) return;
  // The last piece leaves the pockets.
  if (fItemSeam->Count(item) == 1) ForgetPocketItem(item);
  if (TzEntity* thrown = fItemSeam->MakeThrownEntity(item)) {
    const float side = fDirection == edRight ? 1.0f : -1.0f;
    // Spawned one unit ahead and 1.8 up, then launched at (16, -3) mirrored by facing, unless its
    // body is static.
    thrown->SetPosition({fPosition.X + side, fPosition.Y - 1.8f});
    b2Body* body = thrown->MainBody();
    if (body && body->GetType() != b2_staticBody) {
      body->SetLinearVelocity(b2Vec2(16 * side, -3));
      body->SetAwake(true);
    }
  }
  if (Destroyed()) return;
  HeroScene::UpdateSlots(fScene);
}

void TzHero::LayOutItem() { ChangeState(28, fDirection); }

// Anything closer than 0.8 ahead counts as in the way.
bool TzHero::HaveObjectAhead() { return fObjectAheadClosest.Distance < 0.8f; }

void TzHero::LayOutRobot() { HeroScene::LayOutRobot(fScene, fPosition.X, fPosition.Y - 0.5f, fDirection); }
