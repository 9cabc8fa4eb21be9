/*
 * Runs the mechanics of walking characters. The constructor builds a dynamic body with fixed
 * rotation, and RebuildFixtures lays out its foot circle, head circle and trunk box from the size
 * and compression; the fixtures are rebuilt whenever size, compression, death or the membrane
 * time-out change. Each Update resets the floor probe and folds five floor rays into the distance
 * to the floor, a scaled sum of normals and what is stood on. It then scans five rays ahead,
 * tracks water landings and counts down the state time-out, calling StateEnded when it runs out
 * outside state 0. SetAnimation replaces the sprite and sets that time-out from the animation
 * length, tying animation to state timing.
 */
#include "World/zEnt_Char.h"

#include <algorithm>
#include <cmath>

#include "Core/zStrings.h"
#include "Core/zUtils.h"
#include "Scene/zSprites.h"

namespace {

// The engine's seeded source, so that a scripted run repeats its sounds.
int RandomBelow(int aCount) { return static_cast<int>(Random(static_cast<uint32_t>(aCount))); }

TzString Digit(int aValue) { return IntToStr(aValue); }

}  // namespace

bool IsCharacter(const TzObject* aObject) { return dynamic_cast<const TzCharacterEntity*>(aObject) != nullptr; }

TzCharacterEntity::TzCharacterEntity(TzObject* aParent) : TzShadowEntity(aParent) {
  fState = -1;
  mSettings = EntitySettingBit(esUseMainBodyPos) | EntitySettingBit(esDropShadows) | EntitySettingBit(esFlammable);
  // The backpack is a child object of the character.
  fBackPack = new TzObject(this);
  if (fScene && fScene->MainLayer()) fMainSprite = fScene->MainLayer()->NewAnim(u"", u"", 0, 0, 1, 1, fZIndex, 1, 1, 0);
  // The body goes through the world's physics builder in order: BeginBody, then the def tweak,
  // then EndMainBody. The fixtures come afterwards, from RebuildFixtures.
  TzPhysics& physics = fWorld->Physics();
  physics.BeginBody(0, 0, b2_dynamicBody);
  physics.mBodyDef.fixedRotation = true;
  EndMainBody();
  RebuildFixtures();
}

void TzCharacterEntity::Unlink() {
  // The pending animation action and every weak reference to other objects are dropped before the
  // base unlink.
  mDoInAnimation = nullptr;
  fStandingOnEntity.Reset();
  for (TzDistance2Object& r : fObjectAheadResults) r.Obj.Reset();
  fObjectAheadClosest.Obj.Reset();
  TzShadowEntity::Unlink();
}

void TzCharacterEntity::ComputeBodyRect() {
  // For example, height 1 with a bottom share of 0.2 and a top share of 0.1 gives a=0.2, b=0.1 and
  // c=0.7. The rect then spans y from -0.9 to -0.2, and fFloorYOffset is -0.2.
  const float a = fCharHeight * fCharBottomCompressionPercent;
  const float b = fCharHeight * fCharTopCompressionPercent;
  const float c = fCharHeight - a - b;
  fBodyRect = {-fCharWidth * 0.5f, -(a + c), fCharWidth * 0.5f, -a};
  fFloorYOffset = fBodyRect.Bottom;
}

void TzCharacterEntity::RebuildFixtures() {
  ComputeBodyRect();
  // Without a main body, only the rect is recomputed.
  if (!fMainBody) return;
  const float r = fCharWidth * 0.5f;
  TzPhysics& physics = fWorld->Physics();
  // The builder works on whatever mBody points to, so it is aimed at this body before its fixtures
  // are cleared.
  physics.mBody = fMainBody;
  physics.ClearBodyFixtures();
  const TzFixtureSettings passes = FixtureSettingBit(fsIgnoreMembranes);
  // While a membrane time-out runs, the foot passes too; otherwise the foot is forced to meet
  // membranes.
  const TzFixtureSettings foot = fIgnoreMembranesTimeOut > 0 ? passes : FixtureSettingBit(fsForceMembranes);
  // Only the foot meets one-way surfaces; head and trunk pass through them.
  physics.BeginFixture_Circle(0, fBodyRect.Bottom, r);
  physics.EndFixture(1, 0, 100);
  physics.SetupFixture(fPhysicsGroup, foot, fPhysicsMaterial, fmmNone, fdsNormal);
  physics.BeginFixture_Circle(0, fBodyRect.Top, r);
  physics.EndFixture(0, 0, 100);
  physics.SetupFixture(fPhysicsGroup, passes, fPhysicsMaterial, fmmNone, fdsNormal);
  const float trunk = fBodyRect.Bottom - fBodyRect.Top;
  if (trunk > 0) {  // a body compressed to nothing keeps foot and head only
    physics.BeginFixture_Box(0, (fBodyRect.Top + fBodyRect.Bottom) * 0.5f, fCharWidth, trunk, 0);
    physics.EndFixture(0, 0, 100);
    physics.SetupFixture(fPhysicsGroup, passes, fPhysicsMaterial, fmmNone, fdsNormal);
  }
}

void TzCharacterEntity::SetCharSize(float aWidth, float aHeight) {
  // An unchanged size returns before validation, so repeating the present size never throws or
  // rebuilds.
  if (aWidth == fCharWidth && aHeight == fCharHeight) return;
  // The negated comparisons also reject NaN.
  if (!(aWidth > 0) || !(aHeight > 0) || !std::isfinite(aWidth) || !std::isfinite(aHeight))
    throw EzError(ObjectClassName(this) + ": a character needs a positive size, not " + ToUtf8(FloatToStr(aWidth)) +
                  " x " + ToUtf8(FloatToStr(aHeight)));
  fCharWidth = aWidth;
  fCharHeight = aHeight;
  RebuildFixtures();
  UpdateSpriteFromPosition();
}

void TzCharacterEntity::SetCompression(float aTop, float aBottom) {
  // Unchanged shares return early. The lift below uses the old bottom share, so it comes before
  // the fields change: for example, height 1 releasing 0.3 moves the body by -0.3.
  if (aTop == fCharTopCompressionPercent && aBottom == fCharBottomCompressionPercent) return;
  // Released legs would push into the floor: lift the body by what they were pulled up.
  if (fCharBottomCompressionPercent > 0 && aBottom == 0)
    BodyDeltaMove(0, -fCharBottomCompressionPercent * fCharHeight);
  // For example, 1.5 gives 1 and -0.2 gives 0.
  auto share = [](float v) { return v > 0 ? std::min(v, 1.0f) : 0.0f; };  // NaN gives 0
  fCharTopCompressionPercent = share(aTop);
  fCharBottomCompressionPercent = share(aBottom);
  RebuildFixtures();
  UpdateSpriteFromPosition();
}

void TzCharacterEntity::FoldFloorRay() {
  const TzBodyRayCast2Floor& r = fFloorRayCast;
  // A ray that found nothing adds no normal and leaves the distance and floor untouched.
  if (!r.Found()) return;
  fFloorRayCastNormal.X += r.mNormal.X;
  fFloorRayCastNormal.Y += r.mNormal.Y;
  // The nearest contact wins, and on a tie the later ray replaces the earlier one. The stood-on
  // entity comes from the floor fixture's body.
  if (r.mContactDistance <= fDistToFloor) {
    fDistToFloor = r.mContactDistance;
    fStandingOnMaterial = r.mNearesContactMaterial;
    fStandingOnEntity = r.mFloorFixture ? dynamic_cast<TzEntity*>(BodyEntity(r.mFloorFixture->GetBody())) : nullptr;
  }
}

void TzCharacterEntity::ScanAhead(float aHeight) {
  // The reset makes a character without a body report nothing ahead, and makes the closest start
  // at kNoFloor so that only a nearer hit replaces it.
  fObjectAheadClosest = TzDistance2Object{};
  if (!fMainBody) return;
  // The five heights step from 0 to aHeight in quarters. Index 0 is at offset 0 and index 4 at
  // aHeight; these are the rays the CanSeeEntityBy…Ray checks read.
  const float offsets[5] = {0, 0.25f * aHeight, 0.5f * aHeight, 0.75f * aHeight, aHeight};
  for (int k = 0; k < 5; ++k) {
    CastWallRay(fDirection, offsets[k]);
    fObjectAheadResults[k] = {fWallRayCast.mNearesObject, fWallRayCast.mContactDistance};
    // Because the comparison is strict, the earlier ray keeps a tie.
    if (fWallRayCast.mContactDistance < fObjectAheadClosest.Distance) fObjectAheadClosest = fObjectAheadResults[k];
  }
}

void TzCharacterEntity::UpdateWaterContact() {
  // Only water floors count. Flight starts above 0.2, and a splash fires once, on the first frame
  // back within 0.2.
  if (fStandingOnMaterial != fmWater) return;
  if (fDistToFloor > 0.2f) {
    fWaterContactFlight = true;
  } else if (fWaterContactFlight) {
    fWaterContactFlight = false;
    if (fScene) {
      // Update took half the width off fDistToFloor, and adding it back here places the splash at
      // the ray's contact.
      const float floorY = fPosition.Y + fFloorYOffset + fDistToFloor + fCharWidth * 0.5f;
      fScene->EmitWaterSplash(fPosition.X, floorY - fScene->mWaterLevel, static_cast<uint8_t>(fZIndex + 1), fCharWidth);
    }
  }
}

void TzCharacterEntity::Update(float aDeltaTime) {
  // 1: this frame's probe starts from nothing, the entity stood on included.
  fFloorRayCastNormal = {0, -1};
  fDistToFloor = 100;
  fStandingOnMaterial = fmUnknown;
  fStandingOnEntity.Reset();
  // 2: four side rays, then the shadow entity's own centre ray.
  const float w = fCharWidth;
  for (float x : {-w, -w * 0.5f, w, w * 0.5f}) {
    CastFloorRay(x);
    FoldFloorRay();
  }
  TzShadowEntity::Update(aDeltaTime);
  // The base Update can destroy the entity, so nothing touches it afterwards.
  if (Destroyed()) return;
  FoldFloorRay();
  // 3
  fDistToFloor -= w * 0.5f;
  // The sum is scaled by one fifth: the starting (0, -1) plus five hits of (0, -1) gives (0,
  // -1.2).
  fFloorRayCastNormal.X *= 0.2f;
  fFloorRayCastNormal.Y *= 0.2f;
  // 4, 5
  ScanAhead(fBodyRect.Top);
  UpdateWaterContact();
  // 6
  fStateAge += aDeltaTime;
  fStateTimeOut -= aDeltaTime;
  // State 0 never times out. StateEnded may destroy the entity, hence the check before the sprite
  // update.
  if (fStateTimeOut <= 0 && fState != 0) {
    StateEnded();
    if (!Destroyed()) UpdateSpriteFromPosition();
  }
}

void TzCharacterEntity::Move(float aSpeed) {
  if (!fMainBody || !FiniteOrLog("TzCharacterEntity.Move", {aSpeed})) return;
  b2Vec2 v = fMainBody->GetLinearVelocity();
  if (fState == 3 || fState == 10) {
    // In states 3 and 10 only a negative s is kept. For example, facing right with a normal X of
    // -0.1 gives s = -0.2, which takes 0.2 off the vertical speed, clamped at -2.
    float s = (fDirection == edRight ? 2 : -2) * fFloorRayCastNormal.X;
    if (s > 0) s = 0;
    v.y = std::max(v.y + s, -2.0f);
  }
  // aSpeed only raises the speed in the facing direction: moving right at 3 with aSpeed 2 keeps 3.
  v.x = fDirection == edRight ? std::max(v.x, aSpeed) : std::min(v.x, -aSpeed);
  SetBodyVelocity(v);
  TzEntity* under = fStandingOnEntity.Get();
  // Anything stood on other than the walls is pushed the opposite way at 0.8 of the speed, and
  // woken when the character moves. For example, walking at 2 sets it to -1.6.
  if (under && under != fWorld->Walls() && under->MainBody()) {
    b2Body* body = under->MainBody();
    body->SetLinearVelocity(b2Vec2(-0.8f * v.x, body->GetLinearVelocity().y));
    if (v.x != 0) body->SetAwake(true);
  }
}

bool TzCharacterEntity::ChangeState(int32_t aState, TzEntityDirection) {
  // The base ignores the direction and always reports success.
  SetState(aState);
  return true;
}

void TzCharacterEntity::LayOutItem() {
  if (!mDoInAnimation) return;
  // The callback is moved out and cleared before it runs, so it fires once, and a new
  // mDoInAnimation set inside it is kept.
  TzCallbackObj action = std::move(mDoInAnimation);
  mDoInAnimation = nullptr;
  action();
}

// Only the lowest ray, index 0, decides, with a fixed limit of 6.
bool TzCharacterEntity::DistanceToJump() { return fObjectAheadResults[0].Distance < 6; }

bool TzCharacterEntity::CanAttackEntity(TzEntity*) { return false; }

bool TzCharacterEntity::CanMoveToEntity(TzEntity* aEntity) const {
  // True when any of the five rays of the last scan hit the entity.
  for (const TzDistance2Object& r : fObjectAheadResults)
    if (r.Obj == aEntity) return true;
  return false;
}

bool TzCharacterEntity::EntityBehind(TzEntity* aEntity) const {
  if (!aEntity) return false;
  // Behind means the side opposite the facing; an entity at the same X is never behind.
  return fDirection == edRight ? aEntity->Position().X < fPosition.X : aEntity->Position().X > fPosition.X;
}

bool TzCharacterEntity::CanSeeEntity(TzEntity* aEntity) {
  if (!aEntity || aEntity->Destroyed()) return false;
  TzEntityDirection facing = fDirection;
  // In state 26 the facing is reversed for sight.
  if (fState == 26) facing = facing == edRight ? edLeft : edRight;
  if (facing == edRight ? aEntity->Position().X < fPosition.X : aEntity->Position().X > fPosition.X) return false;
  // The eye is at three quarters of the rect top. A character target is tried at five heights up
  // to its own rect top, and any clear line counts.
  const float eye = 0.75f * fBodyRect.Top;
  auto* character = dynamic_cast<TzCharacterEntity*>(aEntity);
  if (!character) return LineOfSight(aEntity, eye, 0);
  for (float k : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
    if (LineOfSight(aEntity, eye, k * character->BodyRect().Top)) return true;
  return false;
}

float TzCharacterEntity::Bump(float aFrame, float aFrom, float aValue, float aTo) {
  // Frames must lie strictly between aFrom and aTo. For example, 10..20 with a value of 4 gives 4
  // at frame 15 and 2 at frame 12.5.
  if (!(aFrom < aFrame && aFrame < aTo)) return 0;
  const float d = (aFrame - aFrom) / (aTo - aFrom);
  return aValue * 2 * (d <= 0.5f ? d : 1 - d);
}

void TzCharacterEntity::DoDeath() {
  fIgnoreMembranesTimeOut = kNoFloor;  // the corpse ignores one-way surfaces from now on
  fPhysicsGroup = fgSecondary;         // and rests on solid ground only
  ChangeState(0, fDirection);
  // ChangeState may destroy the entity, so the fixtures take up the new group and membrane setting
  // only if it survives.
  if (!Destroyed()) RebuildFixtures();
}

// Rebuilding returns the foot to forcing membranes once the time-out ends.
void TzCharacterEntity::IgnoreMembranesEnded() { RebuildFixtures(); }

void TzCharacterEntity::SetAnimation(const TzString& aName, uint16_t aFrameWidth, uint16_t aFrameHeight,
                                     int32_t aFirstFrame, int32_t aLastFrame, float aSpeed, uint8_t aFlags) {
  if (Destroyed()) return;
  const TzString color = aName.empty() ? TzString() : aName + u"_Color.png";
  // With afKeep, the running sprite stays when its colour image is the same text, so the animation
  // is not restarted.
  if ((aFlags & afKeep) && fMainSprite && SameText(fAnimationImage, color)) return;
  if (fMainSprite) {
    // The old sprite's frame callback is cleared before the sprite dies, so it can no longer reach
    // OnAnimFrame.
    if (auto* old = dynamic_cast<TzAnimTextureSprite*>(fMainSprite)) old->mOnFrame = nullptr;
    fMainSprite->Die();
    fMainSprite = nullptr;
  }
  fAnimationImage = color;
  TzSpriteLayer* layer = fScene ? fScene->MainLayer() : nullptr;
  if (!layer) {
    // With no layer, the time-out is 0, so the state ends on the next Update.
    fStateTimeOut = 0;
    return;
  }
  const TzString normals = aName.empty() ? TzString() : aName + u"_Normals.png";
  TzAnimTextureSprite* s = layer->NewAnim(color, normals, fPosition.X, fPosition.Y, aFrameWidth * fSpriteScale,
                                          aFrameHeight * fSpriteScale, fZIndex, aFrameWidth, aFrameHeight, aSpeed);
  fMainSprite = s;
  ApplyMainLayerColor();
  s->SetBlending(bmAlphaForeground);
  s->mFrameOffsetBorder = 1;
  s->SetShader(stEntityLight);
  s->mAnimLoop = (aFlags & afLoop) != 0;
  s->mBackPlay = (aFlags & afBackwards) != 0;
  s->mPingPong = (aFlags & afPingPong) != 0;
  // The first frame first: the last one is then raised to it when it lies before it.
  if (aFirstFrame != -1) s->SetAnimStart(static_cast<uint16_t>(std::clamp(aFirstFrame, 0, 0xFFFF)));
  // Both frames are clamped to 0..65535.
  if (aLastFrame != -1) s->SetAnimStop(static_cast<uint16_t>(std::clamp(aLastFrame, 0, 0xFFFF)));
  s->mShadingSettings.ReduceSaturation = fReduceSaturation;
  const float ground = fFloorRayCast.mShadowContact;
  // Shadows are on only when the floor probe's shadow contact is below kNoFloor.
  s->mShadingSettings.DropShadows = ground < kNoFloor;
  s->mShadingSettings.ShadowGround = ground < kNoFloor ? ground : 0;
  const bool mirrored = (aFlags & afMirror) != 0;
  // A left facing flips the sprite unless afMirror is set, and afMirror alone flips a right-facing
  // one.
  if ((fDirection == edLeft) != mirrored) s->mFlipping = SetOf(fHorizontal);
  // A sheet that could not be read has no frames (and a range of 65535): its state ends at once
  // instead of an hour later.
  fStateTimeOut = s->FramesCount() > 0 ? s->GetAnimationTime() : 0;
  // The callback captures this. The next SetAnimation clears it before the sprite dies.
  s->mOnFrame = [this] { OnAnimFrame(); };
}

void TzCharacterEntity::PlayFootStep(float aVolume) {
  TzString folder;
  // Four variants is the default, and wood has six, so wood picks Step0 to Step5. Other materials
  // return without a sound.
  int variants = 4;
  switch (fStandingOnMaterial) {
    case fmGround:
      folder = u"ground";
      break;
    case fmWood:
      folder = u"wood";
      variants = 6;
      break;
    case fmWater:
      folder = u"water";
      break;
    case fmMetal:
      folder = u"metal";
      break;
    default:
      return;
  }
  PlaySound(u"Sounds:Steps\\" + folder + u"\\Step" + Digit(RandomBelow(variants)) + u".wav", aVolume, false);
}

void TzCharacterEntity::PlayKickSound(float aVolume) {
  static const char16_t* const kNames[] = {u"p_body2", u"p_body3", u"p_body5", u"p_def1",
                                           u"p_def2",  u"p_def3",  u"p_def4"};
  // The index runs over 0..6, one for each of the seven names.
  PlaySound(TzString(u"Sounds:Kick\\") + kNames[RandomBelow(7)] + u".wav", aVolume, false);
}

void PlaySparkSound(TzEntity* aEntity, float aVolume) {
  // RandomBelow(6) + 1 gives 1..6. A null entity plays nothing.
  if (aEntity) aEntity->PlaySound(u"Sounds:Surround\\kz" + Digit(RandomBelow(6) + 1) + u".wav", aVolume, false);
}
