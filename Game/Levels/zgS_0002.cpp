/*
 * Builds the yard sector and wires its puzzle. A grating with a code lock blocks the exit, and the
 * lock opens only while the transformer lever is on, which also powers the two gate lamps and
 * throws sparks. A sleeping dog is held in a cast that Update watches; its death brings a Pilgrim
 * in after a delay. Opening the lock or destroying the grating calls GratingGone, which removes
 * the grating's shadow and creates the one exit to 0003. A scripted dialogue row starts after
 * kFirstLineDelay.
 */
#include "Levels/zgS_0002.h"

#include <cmath>

#include "Actors/zgDoggy.h"
#include "Actors/zgHero.h"
#include "Core/zLangUtils.h"
#include "Levels/zgLevelLights.h"
#include "Levels/zgLevelLines.h"
#include "Levels/zgS_0003.h"
#include "Sector/zgS_Part_Utils.h"
#include "Sector/zgS_Weather.h"

namespace {

// The "#L1" cut-out picture writes over the shadow ground, so props drawn in front of it take no
// shadows.
constexpr TzLevelPicture kPictures[] = {
    {slBackground_Far, u"BK1.png#L", 318, 102, 2844, 492},
    {slBackground_Middle, u"BK2.png#L", 330, 60, 2844, 600},
    {slBackground_Near, u"BK3.png#L", 342, 168, 2844, 864},
    {slBackground_Near, u"BK3w.png#L", 360, 528, 2160, 144, lpReflect},
    {slBackground_Near, u"BK3s.png#L1", 342, 432, 2844, 336, lpShadowGround},
    {slBackground_Near, u"BK3c.png#L1", 216, 294, 336, 444, lpCutOut},
    {slForeground_Far, u"BK4.png#L", 1320, 78, 432, 924},
    {slForeground_Near, u"BK5.png#L", 744, 534, 2088, 132},
};

// The transformer's housing, which the hero can climb.
constexpr TzLevelWall kWalls[] = {
    {fmMetal, true, 5, 3.25f, 1.6f, 1.7f, 0, fmmTop},
};

constexpr TzLevelSpot kSpots[] = {
    {u"hero", 7, 3.5f},          {u"doggy", -6, 3},          {u"paper", -3, 4},
    {u"bottle", 3, 4},           {u"rag", 2.5f, 4},          {u"grating", -7.9f, 2.3f},
    {u"lock", -7.5f, 2.5f},      {u"exit", -7.7f, 3.5f},     {u"transformer", 5, 3.25f},
    {u"switch", 6.3f, 3.4f},     {u"lamp_left", -8.3f, -0.9f}, {u"lamp_right", -6.3f, -0.9f},
    {u"piligrim", 8.2f, 3.5f},
};

// ForegroundObjects is on here. The water level keeps its default of 0.
const TzLevelLayout kLayout{
    .Archive = u"0002",
    .WallsDist = 8.8f,
    .FloorDist = 4.6f,
    .SkyWidth = 30,
    .ForegroundObjects = true,
    .RainMask = u"BK3r.png",
    .Pictures = kPictures,
    .Walls = kWalls,
    .Spots = kSpots,
};

constexpr char16_t kTilde[] = u"Tilde";
constexpr char16_t kBrann[] = u"Brann";

// The grating fills the alley: 1.9 x 3.6 units.
constexpr float kGratingWidth = 1.9f, kGratingHeight = 3.6f;
// So much that blows only dent it: the lock is the way through.
constexpr float kGratingHealth = 1e6f;
constexpr float kLampHighlight = 4;
// Asleep until the hero comes near or hurts it, however long that takes.
constexpr float kDogSleep = 1e6f;

}  // namespace

const TzLevelLayout& Sector0002Layout() { return kLayout; }

TzsS_0002::TzsS_0002() : TzLevelScene(u"TzsS_0002", kLayout) {}

TzsS_0002::~TzsS_0002() = default;

// ShowTransformer comes last because it sets the lamp highlights and the lever's frame. So
// SetUpLighting and PlaceSwitch must run first, and the scene then matches fTransformerOn's
// starting value.
void TzsS_0002::Initializate() {
  TzLevelScene::Initializate();
  SetUpLighting();
  CreateWeather(riMedium, wiMedium);
  PlaceGrating();
  PlaceSwitch();
  PlaceItems();
  PlaceDog();
  ShowTransformer();
  AddTimeEvent(kFirstLineDelay, [this] { Talk(); });
}

void TzsS_0002::SetUpLighting() {
  // Only the global night light comes from here. The lamps are added one by one so their handles
  // can be kept in fLamps.
  AddNightLighting(*this, {});
  // The two lamps over the gate hang on the transformer's line.
  const char16_t* names[2] = {u"lamp_left", u"lamp_right"};
  for (int i = 0; i < 2; ++i) {
    const TzPoint2f at = Spot(names[i]);
    fLamps[i] = AddLevelLight(*this, {at.X, at.Y, {1, 0.85f, 0.55f, 1}, 8, kLampHighlight});
    // Spots are in world units, images in 1/120 units, hence the multiplication by 120: a spot at
    // -8.3 becomes -996.
    Sprites_Foreground_Far()->NewImage_(u"0002:Lamp.png#L", u"", at.X * 120, at.Y * 120, 96, 72, 0);
  }
}

void TzsS_0002::PlaceGrating() {
  const TzPoint2f at = Spot(u"grating");
  // The body and the picture use the same size, the picture scaled by 120 to 228 by 432.
  auto* grating = fWorld->NewEntity<TzBreakable>(at.X, at.Y);
  grating->SetupBody(at.X, at.Y, kGratingWidth, kGratingHeight);
  grating->InitHealth(kGratingHealth, -1);
  grating->SetMainSprite(Sprites_Main()->NewImage_(u"0002:Grating.png#L", u"", at.X * 120, at.Y * 120,
                                                   kGratingWidth * 120, kGratingHeight * 120, 2));
  // Breaking the grating leads to the same GratingGone as opening the lock.
  grating->mOnDestroy = [this] { GratingGone(); };
  fGratingShadow = Sprites_Background_Near()->NewImage_(u"0002:GratingShadow.png#L", u"", at.X * 120, at.Y * 120,
                                                        kGratingWidth * 120, kGratingHeight * 120, 10);
  fGrating = grating;

  // The lock rides on the grating and goes with it.
  const TzPoint2f lockAt = Spot(u"lock");
  // Created with the grating as its owner, so the lock goes with the grating.
  auto* lock = static_cast<TzCodeLock*>(EntityClass<TzCodeLock>().Create(grating));
  lock->SetPosition(lockAt);
  lock->Update(0);
  lock->mName = ResStr(u"Кодовый замок");
  lock->mPassword = kSector0002LockCode;
  // The lock asks LockHasPower before it can be used, so without power it refuses and Brann
  // explains why once.
  lock->mCanUse = [this] { return LockHasPower(); };
  lock->mUnlockAction = [this] { GateOpened(); };
  fLock = lock;
}

void TzsS_0002::PlaceSwitch() {
  const TzPoint2f at = Spot(u"switch");
  auto* lever = fWorld->NewEntity<TzUsable>(at.X, at.Y);
  lever->SetupBody(at.X, at.Y, 0.6f, 0.8f);
  lever->mName = ResStr(u"Рубильник трансформатора");
  lever->mOnUse = [this] { ToggleTransformer(); };
  fSwitch = lever;
  TzAnimTextureSprite* picture =
      Sprites_Main()->NewAnim_(u"0002:Switch.png#L", u"", at.X * 120, at.Y * 120, 60, 96, 1, 60, 96, 0);
  // The animation does not play; ShowTransformer picks the frame by hand, 1 for on and 0 for off.
  picture->mAnimActive = false;
  fSwitchPicture = picture;
}

void TzsS_0002::PlaceItems() {
  DropItemAt(u"TzII_Paper_01", u"paper");
  DropItemAt(u"TzII_Bottle_01", u"bottle");
  DropItemAt(u"TzII_Rag_01", u"rag");
}

void TzsS_0002::PlaceDog() {
  const TzPoint2f at = Spot(u"doggy");
  auto* dog = fWorld->NewEntity<TzDoggy>(at.X, at.Y);
  // A huge timeout, together with the explicit Sleep, keeps the dog asleep until something rouses
  // it.
  dog->AIUnit().mPassiveSleepTimeOut = kDogSleep;
  dog->Sleep();
  fDog.Add(dog);
}

// This is null when the cast is empty, when the dog has left the world, or when the member is not
// a TzDoggy.
TzDoggy* TzsS_0002::Dog() const { return dynamic_cast<TzDoggy*>(fDog.Count() ? fDog.Member(0) : nullptr); }

void TzsS_0002::DogKilled() {
  ShowDialog(kBrann, ResStr(u"Готов. Больше не проснется."), 4);
  // The Pilgrim comes kPiligrimDelay seconds after the dog's death line.
  AddTimeEvent(kPiligrimDelay, [this] { PiligrimComes(); });
}

void TzsS_0002::PiligrimComes() {
  const TzPoint2f at = Spot(u"piligrim");
  // SpawnCreature makes the Pilgrim aggressive at once. A null result is not added to the cast.
  fPiligrim.Add(SpawnCreature(*fWorld, lcPiligrim, at.X, at.Y));
  ShowDialog(kTilde, ResStr(u"Бранн, сзади! Пилигрим - он пришел на шум!"), 5);
}

void TzsS_0002::ToggleTransformer() {
  // The hero's kTransformatorDisabled attribute mirrors the switch: it is removed when the power
  // goes on and added when it goes off.
  fTransformerOn = !fTransformerOn;
  if (TzHero* hero = Hero()) {
    if (fTransformerOn)
      hero->Attributes().Del(kTransformatorDisabled);
    else
      hero->Attributes().Add(kTransformatorDisabled);
  }
  ShowTransformer();
  // The sparks line is spoken only the first time the power goes on.
  if (fTransformerOn && !fToldSparks) {
    fToldSparks = true;
    ShowDialog(kBrann, ResStr(u"Ого, искрит! Значит ток пошел."), 5);
  }
}

void TzsS_0002::ShowTransformer() {
  // The dynamic_cast skips the frame change if the stored picture is not an animated sprite.
  if (auto* lever = dynamic_cast<TzAnimTextureSprite*>(fSwitchPicture)) lever->SetAnimPos(fTransformerOn ? 1 : 0);
  for (PzLightSource lamp : fLamps)
    if (lamp) lamp->Highlight = fTransformerOn ? kLampHighlight : 0;
  // A zero countdown makes the first spark fire on the next unpaused update after the power goes
  // on.
  fNextSpark = 0;
}

// Returns true whenever the power is on. Without power, the first refusal also shows Brann's hint,
// and later refusals are silent.
bool TzsS_0002::LockHasPower() {
  if (fTransformerOn) return true;
  if (!fToldLockIsElectric) {
    fToldLockIsElectric = true;
    ShowDialog(kBrann,
               ResStr(u"Замок электрический и не работает. Питание, похоже, идет от трансформатора - надо найти "
                      u"рубильник."),
               7);
  }
  return false;
}

void TzsS_0002::GateOpened() {
  if (TzCodeLock* lock = fLock.Get()) lock->PlayLockSound(u"Sounds:Lock\\Gate.wav");
  // Not inside the lock's own callback: the grating (and the lock on it) go at the next frame.
  AddTimeEvent(0, [this] {
    GratingGone();
    if (TzBreakable* grating = fGrating.Get()) grating->Die();
  });
}

void TzsS_0002::GratingGone() {
  // The shadow is removed once and its pointer cleared, so a second call does nothing here.
  if (fGratingShadow) {
    fGratingShadow->Die();
    fGratingShadow = nullptr;
  }
  // An exit that already exists stops a second exit and a repeated line, whichever path came
  // first.
  if (fExit) return;
  const TzPoint2f at = Spot(u"exit");
  auto* exit = fWorld->NewEntity<TzLeftArrowExit>(at.X, at.Y);
  exit->mNextScene = SceneClassOf<TzsS_0003>();
  fExit = exit;
  ShowDialog(kTilde, ResStr(u"Решетка открыта! Уходи оттуда, пока тихо."), 5);
}

void TzsS_0002::Update(float aTimeDelta) {
  TzLevelScene::Update(aTimeDelta);
  // Nothing below runs while paused, so sparks and the watch on the dog wait too.
  if (Paused()) return;
  UpdateSparks(aTimeDelta);
  // fWatchDog is cleared at once, so DogKilled runs only once. A cast with no members is never
  // taken for a dead dog.
  if (fWatchDog && fDog.Count() && fDog.Alive() == 0) {
    fWatchDog = false;
    DogKilled();
  }
}

void TzsS_0002::UpdateSparks(float aTimeDelta) {
  if (!fTransformerOn) return;
  // The flicker and the countdown both shrink by the frame time, and the flicker stops at 0.
  fFlicker = std::max(0.0f, fFlicker - aTimeDelta);
  fNextSpark -= aTimeDelta;
  // Worked case: when the countdown hits zero, the next spark is 0.4 to 1.6 s away and the flicker
  // lasts 0.15 to 0.35 s. Thirty sparks come from 0.8 units above the transformer, within half a
  // unit to either side.
  if (fNextSpark <= 0) {
    fNextSpark = RandomBetween(0.4f, 1.6f);
    fFlicker = RandomBetween(0.15f, 0.35f);
    const TzPoint2f at = Spot(u"transformer");
    if (TzSectorParticles* fx = Particles()) fx->EmitSparks({at.X + RandomBetween(-0.5f, 0.5f), at.Y - 0.8f}, nullptr, 30);
  }
  // The lamps dip and jump while a spark crackles.
  for (PzLightSource lamp : fLamps)
    if (lamp) lamp->Highlight = fFlicker > 0 ? kLampHighlight * RandomBetween(0.2f, 1.5f) : kLampHighlight;
}

void TzsS_0002::Talk() {
  // The last line has a delay of 0 and no aDone is given, so nothing follows the row.
  PlayLevelLines(*this,
                 {
                     {kTilde, ResStr(u"Бранн, ты где? Сигнал опять скачет."), 6, 4},
                     {kBrann, ResStr(u"Во дворе. Дальше - решетка с кодовым замком, а у ворот спит какая-то тварь."),
                      7, 4},
                     {kTilde,
                      ResStr(u"Это мутировавший пес. Не лезь к нему с голыми руками - брось в него что-нибудь "
                             u"тяжелое, пока он спит."),
                      8, 5},
                     {kBrann, ResStr(u"Понял. И код к замку бы найти... Может, кто-то записал его?"), 6, 0},
                 });
}
