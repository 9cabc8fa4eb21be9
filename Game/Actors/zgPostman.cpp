/*
 * Runs the postman and the acid blob it throws. The postman picks the left or right sheet of a
 * PostmanRow by its facing. Update refills mCharged at 0.2 per second up to kMaxCharge. In an
 * attack the postman either punches on frames 7 to 9, or on frame 6 of the throw it spends charge
 * and spawns a TzPostmanBullet aimed by AimAt at the target of the current attack instruction. The
 * blob holds a circle body and a light, both released in Unlink. Each Update leaves a fading trail
 * sprite; the first impulse with anything but the thrower splashes acid and has the thrower deal a
 * blow at that spot.
 */
#include "Actors/zgPostman.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Actors/zgHero.h"
#include "Core/zUtils.h"
#include "Scene/zSprites.h"
#include "World/zAI_Actions.h"
#include "World/zAI_Instruct.h"
#include "World/zAI_States.h"

namespace {

// Left-facing sheet first; the left ones are drawn as they are, the right ones flipped for
// nothing (afMirror on the left sheet).
struct PostmanRow {
  TzAISheet Left, Right;
};

constexpr float kLoopTimeOut = 0.1f;
const PostmanRow kDeath{{u"Postman:L_death", 531, 450, 0, 19, afMirror}, {u"Postman:R_death", 556, 445, 0, 19, 0}};
// The turn's names are crossed: a postman turning to the left plays the right sheet.
const PostmanRow kTurn{{u"Postman:R_turn", 304, 439, 0, 12, afMirror}, {u"Postman:L_turn", 299, 434, 0, 12, 0}};
const PostmanRow kWalk{{u"Postman:L_walk", 324, 454, 0, 23, afLoop | afKeep | afMirror, kLoopTimeOut},
                       {u"Postman:R_walk", 326, 448, 0, 23, afLoop | afKeep, kLoopTimeOut}};
const PostmanRow kWalkStart{{u"Postman:L_idle_walk", 257, 434, 0, 9, afMirror},
                            {u"Postman:R_idle_walk", 265, 441, 0, 9, 0}};
const PostmanRow kJump{{u"Postman:L_walk", 324, 454, 0, 23, afKeep | afMirror},
                       {u"Postman:R_walk", 326, 448, 0, 23, afKeep}};
const PostmanRow kMelee{{u"Postman:L_attack1", 441, 436, 0, 19, afLoop | afMirror},
                        {u"Postman:R_attack1", 459, 433, 0, 19, afLoop}};
const PostmanRow kThrow{{u"Postman:throw_l", 405, 494, 0, 20, afLoop | afMirror},
                        {u"Postman:throw_r", 381, 501, 0, 20, afLoop}};
const PostmanRow kHurt{{u"Postman:L_damage", 205, 439, -1, -1, afMirror}, {u"Postman:R_damage", 202, 436, 0, 12, 0}};
const PostmanRow kIdle{{u"Postman:L_idle", 206, 443, 0, 16, afLoop | afKeep | afMirror, kLoopTimeOut},
                       {u"Postman:R_idle", 204, 438, 0, 16, afLoop | afKeep, kLoopTimeOut}};

constexpr TzPoint2f kDefaultOffset{0, -0.95f};

// Uniform in [0, 1) and in (-1, 1], the engine's idioms.
float Unit01() { return static_cast<float>(Random(100000)) * 0.00001f; }
// Random(200000) of 0 gives 1, and 199999 gives about -0.99999.
float UnitSigned() { return 1 - static_cast<float>(Random(200000)) * 0.00001f; }

}  // namespace

TzPostman::TzPostman(TzObject* aParent) : TzAICharacterEntity(aParent) {
  fSpriteScale = 0.006f;
  fReduceSaturation = 0.3f;
  fFlinches = true;
  SetCharSize(0.5f, 2);
  InitHealth(40, -1);
  SetupShadow(3, 0.3f, 0.3f, 0.6f);
}

void TzPostman::InitAI() {
  AddStates({AIClass<TzAI_State_Normal>(), AIClass<TzAI_State_Agressive>(), AIClass<TzAI_State_Afraid>(),
             AIClass<TzAI_State_Passive>()});
  AddActions({AIClass<TzAI_Action_Patrol>(), AIClass<TzAI_Action_IDLE>(), AIClass<TzAI_Action_MoveToTarget>(),
              AIClass<TzAI_Action_Attack>(), AIClass<TzAI_Action_LookAround>()});
  AddEnemies(EntityClass<TzHero>());
}

void TzPostman::Update(float aDeltaTime) {
  TzAICharacterEntity::Update(aDeltaTime);
  if (Destroyed()) return;
  // At 0.2 per second an empty charge reaches kThrowCharge (0.6) in 3 s and the cap of 2 in 10 s.
  mCharged = std::min(mCharged + 0.2f * aDeltaTime, kMaxCharge);
}

bool TzPostman::CanAttackEntity(TzEntity* aEntity) {
  // Any object on ray 3 nearer than kMeleeReach qualifies here, not only aEntity; AttackKind then
  // checks that the object is the target. With enough charge, a visible target qualifies at any
  // distance.
  return CanSeeEntity(aEntity) && (fObjectAheadResults[3].Distance < kMeleeReach || mCharged >= kThrowCharge);
}

int32_t TzPostman::AttackKind() {
  // The target comes from the AI unit's current instruction; any other instruction kind yields no
  // target, which rules out melee.
  auto* attack = dynamic_cast<TzAI_Instruct_Attack*>(fAIUnit->CurrenInstruction());
  TzEntity* target = attack ? attack->mTarget.Get() : nullptr;
  if (target && fObjectAheadResults[3].Obj == target && fObjectAheadResults[3].Distance < kMeleeReach) return 0;
  // -1 is returned when the target is not at arm's length and the charge is below kThrowCharge.
  if (mCharged < kThrowCharge) return -1;
  return 1;
}

bool TzPostman::ChangeState(int32_t aState, TzEntityDirection aDirection) {
  fStateAge = 0;
  fMainSpriteBodyOffset = kDefaultOffset;
  // fDirection is read when apply is called, and a turn sets it first, so the turn plays the sheet
  // for the new facing.
  auto apply = [this](const PostmanRow& aRow) { ApplySheet(fDirection == edLeft ? aRow.Left : aRow.Right); };
  if (aDirection != fDirection) {
    fDirection = aDirection;
    apply(kTurn);
    SetState(2);
    return false;
  }
  switch (aState) {
    case 0:
      apply(kDeath);
      break;
    case 2:
      apply(kTurn);
      break;
    case 3:
      apply(fState == 3 ? kWalk : kWalkStart);
      break;
    case 12:
      apply(kJump);
      break;
    case 100:
      apply(kMelee);
      // The punch and throw sheets are drawn shifted forward and up from kDefaultOffset.
      fMainSpriteBodyOffset = {0.2f, -0.95f};
      break;
    case 101:
      apply(kThrow);
      fMainSpriteBodyOffset = {0.4f, -1.12f};
      break;
    case 120:
      apply(kHurt);
      break;
    default:
      apply(kIdle);
      break;
  }
  if (Destroyed()) return false;
  SetState(aState);
  return true;
}

void TzPostman::OnAnimFrame() {
  const int32_t f = AnimFrame();
  switch (fState) {
    case 0:
      if (f == 19) DeactivateBody();
      break;
    case 3:
      // Walk frames 9 to 11 and 21 to 24 move at 4, and the rest move at 3.5.
      Move((f >= 9 && f <= 11) || (f >= 21 && f <= 24) ? 4 : 3.5f);
      break;
    case 12:
      // Frame 3 launches the jump with (3, -6); negative Y is up, as AimAt's vertical speed also
      // assumes.
      if (f == 3) BodyJump(3, -6);
      break;
    case 100:
      // Blow is dealt on each of frames 7, 8 and 9 of the punch.
      if (f >= 7 && f <= 9) Blow(0.02f, 0.01f, 0.7f, 40, 0, 1, -1.6f, 0.4f, 0.1f, true);
      break;
    case 101:
      if (f == 6) Throw();
      break;
    default:
      break;
  }
}

void TzPostman::Throw() {
  // The cost is random, from half to one and a half times kThrowCharge (0.3 to 0.9). It is spent
  // even when no blob leaves. From a full charge of 2, at least two throws fit.
  mCharged -= kThrowCharge * (0.5f + Unit01());
  auto* attack = dynamic_cast<TzAI_Instruct_Attack*>(fAIUnit->CurrenInstruction());
  TzEntity* target = attack ? attack->mTarget.Get() : nullptr;
  if (!target || !fParent) return;  // a target gone meanwhile: nothing to aim at
  const TzPoint2f velocity = AimAt(target);
  auto* bullet = new TzPostmanBullet(fParent, this);
  // The blob starts half a unit ahead on the facing side and one character height up, the same
  // height AimAt measures dy from.
  bullet->Init(fPosition.X + (fDirection == edRight ? 0.5f : -0.5f), fPosition.Y - fCharHeight, velocity);
}

TzPoint2f TzPostman::AimAt(TzEntity* aTarget) {
  if (!aTarget) return {};
  const b2Body* body = aTarget->MainBody();
  // A target without a body is aimed at where it stands.
  float tx = body ? body->GetPosition().x : aTarget->Position().X;
  float ty = body ? body->GetPosition().y : aTarget->Position().Y;
  // A character is aimed at 0.7 of its height above its body position.
  if (auto* character = dynamic_cast<TzCharacterEntity*>(aTarget)) ty -= 0.7f * character->CharHeight();
  const float dx = tx - fPosition.X;
  const float dy = (fPosition.Y - fCharHeight) - ty;
  // t0 is the flight time to where the target stands now.
  const float t0 = std::fabs(dx) / kThrowSpeed;
  const float vx = body ? body->GetLinearVelocity().x : 0;
  // At least 0.05 s: a target straight above still gets a finite throw.
  const float t = std::max(std::fabs(dx + vx * t0) / kThrowSpeed, 0.05f);
  const float spread = 1 + 0.15f * UnitSigned();
  // The horizontal speed is always plus or minus kThrowSpeed, and only the vertical part is
  // spread, by a factor from 0.85 to 1.15. With dy 0 and t 0.5, the vertical speed is -5 before
  // the spread.
  return {dx >= 0 ? kThrowSpeed : -kThrowSpeed, -(dy / t + 10 * t) * spread};
}

// ---- TzPostmanBullet ----

TzPostmanBullet::TzPostmanBullet(TzObject* aParent, TzShadowEntity* aOwner) : TzEntityObject(aParent), fOwner(aOwner) {
  // The light is created only when the scene has a main layer; fLightLayer remembers that layer so
  // that Unlink deletes the light from it.
  fLightLayer = fScene ? fScene->MainLayer() : nullptr;
  if (fLightLayer) {
    fLight = fLightLayer->NewLightSource();
    fLight->LightColor = {0.5f, 1, 0.6f, 1};
    fLight->FalloffDistance = 3;
    fLight->Highlight = 3;
    // The light is parked far away until the first Update moves it onto the blob.
    fLight->LightPosition = {-1000, -1000, 0};
  }
  TzPhysics& physics = fWorld->Physics();
  physics.BeginBody(0, 0, b2_dynamicBody);
  fBody = physics.EndBody(this);
  // The body is a circle of radius 0.1 made at the origin; Init moves it to the launch point.
  physics.BeginFixture_Circle(0, 0, 0.1f);
  physics.EndFixture(1.2f, 0, 10);
  physics.SetupFixture(fgSolid, FixtureSettingBit(fsIgnoreMembranes), fmOrganicOther, fmmNone, fdsNormal);
}

void TzPostmanBullet::Unlink() {
  // Nulling the light and body after releasing them makes later Update, Init and OnImpulse calls
  // skip them.
  TzEntityObject::Unlink();
  if (fLight && fLightLayer) fLightLayer->DeleteLightSource(fLight);
  fLight = nullptr;
  if (fBody && fWorld) fWorld->Physics().DestroyBody(fBody);
  fBody = nullptr;
  fOwner.Reset();
}

void TzPostmanBullet::Init(float aX, float aY, const TzPoint2f& aVelocity) {
  if (!fBody) return;
  fBody->SetTransform(b2Vec2(aX, aY), 0);
  fBody->SetLinearVelocity(b2Vec2(aVelocity.X, aVelocity.Y));
}

void TzPostmanBullet::Update(float aDeltaTime) {
  TzEntityObject::Update(aDeltaTime);
  if (Destroyed() || !fBody) return;
  const b2Vec2 p = fBody->GetPosition();
  const b2Vec2 v = fBody->GetLinearVelocity();
  if (TzSpriteLayer* layer = fScene ? fScene->MainLayer() : nullptr) {
    // Each Update adds one trail sprite at the blob, lasting 0.3 s while its alpha and scale fade.
    TzTextureSprite* trail = layer->NewImage(u"Misc:particle.png", u"", p.x, p.y, 0.5f, 0.1f, 250);
    // atan2 gives radians, and the sprite angle is set in degrees along the flight.
    trail->mAngle = std::atan2(v.y, v.x) * 180 / std::numbers::pi_v<float>;
    trail->SetBlending(bmAlphaForeground);
    trail->mColor = {0.5f, 1, 0.6f, 0.7f};
    trail->mShadingSettings.ReduceSaturation = 0.7f;
    trail->mLifeTime = 0.3f;
    trail->mLifeTimeEffect = static_cast<TzSpriteLifeTimeEffect>(SetOf(lteAlpha) | SetOf(lteScale));
  }
  if (fLight) fLight->LightPosition = {p.x, p.y, 0};
  // The blob dies once it is older than kLifeTime without having hit anything.
  if (fAge > kLifeTime) Die();
}

void TzPostmanBullet::OnImpulse(TzEntityObject* aOther, float) {
  // The Dead check makes only the first impulse splash.
  if (Dead() || Destroyed() || !fBody) return;
  TzShadowEntity* owner = fOwner.Get();
  // An impulse with the thrower is ignored, so the blob can leave his body; an impulse with no
  // other object still splashes.
  if (aOther && aOther == owner) return;
  Die();
  const b2Vec2 p = fBody->GetPosition();
  if (fScene) fScene->EmitAcid(p.x, p.y);
  // A blob whose thrower is gone still splashes but strikes nobody.
  if (!owner || !fWorld) return;
  // The world's attack damages are reset and filled with the acid mix just before the owner's
  // KickObject.
  fWorld->ResetAttackDamages();
  fWorld->mAttackDamages[dtBurns] = 0.02L;
  fWorld->mAttackDamages[dtChemical] = 0.06L;
  fWorld->mAttackDamages[dtRadiactivity] = 0.02L;
  fWorld->mAttackDamages[dtBiological] = 0.02L;
  // The blow is aimed by the offset from the thrower to the splash point, so it is centred where
  // the blob burst, however far away that is.
  owner->KickObject(2, 5, 0, p.x - owner->Position().X, p.y - owner->Position().Y, 0.3f, 0.3f, true);
}
