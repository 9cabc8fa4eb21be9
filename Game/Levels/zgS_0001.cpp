/*
 * Builds the first street from its layout tables and runs its scripted opening. Initializate
 * resets the game status, builds the scene, poisons and equips the hero, then adds the lamp,
 * smoke, weather and props, and starts the radio talk three seconds in. The talk is a chain of Say
 * methods, each scheduling the next with AddTimeEvent. It pauses twice: at Say04 until the hero
 * enters the climb trigger, and at AskForStimulator until OnHeroInteractWithInventoryItem records
 * the stimulator's use and Update resumes with Say08. Say14 sets fCanLeave, and Update then opens
 * the exit to 0002 once the robot is in the main inventory.
 */
#include "Levels/zgS_0001.h"

#include <cmath>

#include "Actors/zgHero.h"
#include "Actors/zgRobot.h"
#include "Core/zLangUtils.h"
#include "Items/zgHeroItems.h"
#include "Items/zgItems_Equipment.h"
#include "Items/zgItems_Medicines.h"
#include "Items/zgItems_Misc.h"
#include "Items/zgItems_Weapons.h"
#include "Levels/zgLevelLights.h"
#include "Levels/zgS_0002.h"
#include "Objects/zgWorldObjects.h"
#include "Render/zRender.h"
#include "Scene/zParticles.h"
#include "World/zStdTriggers.h"
#include "Sector/zgGameStatus.h"
#include "Sector/zgS_Part_Utils.h"
#include "Sector/zgS_Weather.h"

namespace {

// X, Y, Width and Height are in 1/120 units. The water strip is drawn with the reflection shader,
// and the "#L1" strip is the stencil ground that receives shadows.
constexpr TzLevelPicture kPictures[] = {
    {slBackground_Far, u"BK1.png#L", -837.5f, 101.5f, 1707, 485},
    {slBackground_Middle, u"BK2+.png#L", 1157, 117.5f, 1068, 569},
    {slBackground_Middle, u"BK2.png#L", -210, 59.5f, 2962, 603},
    {slBackground_Middle, u"BK2l.png#L", -1198.5f, -80, 97, 340},
    {slBackground_Near, u"BK3.png#L", 0, 167.5f, 3382, 865},
    {slBackground_Near, u"BK3w.png#L", 18.5f, 511, 2203, 176, lpReflect},
    {slBackground_Near, u"BK3s.png#L1", 260.5f, 461, 2861, 278, lpShadowGround},
    {slForeground_Far, u"BK4.png#L", 1140.5f, 142, 577, 844},
    {slForeground_Near, u"BK5.png#L", 91.5f, 38, 1065, 1124},
};

// The closed left part of the street, the car roof and two ledges that can be jumped through
// from below.
constexpr TzLevelWall kWalls[] = {
    {fmUnknown, false, -11, 0, 5, 30, 0, fmmRight},
    {fmMetal, true, 8.5f, 3.8f, 2, 1, 0, fmmTop},
    {fmMetal, false, -0.6f, 2.9f, 1.4f, 0.1f, -7, fmmTop},
    {fmMetal, false, 1.9f, 2.25f, 2, 0.1f, 0, fmmTop},
};

// Looked up by name through Spot. A misspelt name is logged and resolves to the origin instead of
// failing, so a typo silently puts things at (0, 0).
constexpr TzLevelSpot kSpots[] = {
    {u"hero", -8, 3.5f},          {u"robot", -8, 4},      {u"crate", 4, 3.5f},
    {u"brick", -4, 4},            {u"stone", 5.3f, 4},    {u"gasoline_hidden", 8, 4},
    {u"smoke", -14, 4},           {u"lamp_light", 11.7f, -2.2f}, {u"climb_trigger", 5, 1},
    {u"exit", 12, 3.5f},
};

// Fields not named keep the defaults in TzLevelLayout: Ground 4.2, TestGround kNoFloor, no
// foreground objects.
const TzLevelLayout kLayout{
    .Archive = u"0001",
    .WallsDist = 14.05f,
    .FloorDist = 4.7f,
    .WaterLevel = 0,
    .SkyWidth = 28.1f,
    .RainMask = u"BK3r.png",
    .Pictures = kPictures,
    .Walls = kWalls,
    .Spots = kSpots,
};

// Passed to ShowDialog as the avatar name, which selects the speaker's picture.
constexpr char16_t kTilde[] = u"Tilde";
constexpr char16_t kBrann[] = u"Brann";

// Size of the climb area that Say04 builds at the "climb_trigger" spot.
constexpr float kClimbAreaWidth = 15, kClimbAreaHeight = 2;

}  // namespace

// The scene stores only a reference to its layout, so the layout has to live at namespace scope
// and outlast every scene built on it.
const TzLevelLayout& Sector0001Layout() { return kLayout; }

void SetUpSector0001Lighting(TzSectorScene& aScene) {
  // The street lamp on the right: a spot light that throws the characters' shadows.
  const TzPoint2f at = Sector0001Layout().Spot(u"lamp_light");
  // One spot row: warm yellow, falloff 30, highlight 10, pointing at 50 degrees with a 15 to 25
  // degree cone. Being a spot, it throws the shadows.
  const TzLevelLight lamp[] = {{at.X, at.Y, {1, 1, 0.5f, 1}, 30, 10, true, 50, 15, 25}};
  AddNightLighting(aScene, lamp);
}

// kLayout is taken by reference and kept as fLayout, not copied.
TzsS_0001::TzsS_0001() : TzLevelScene(u"TzsS_0001", kLayout) {}

TzsS_0001::~TzsS_0001() = default;

// The order of these steps matters. The status is reset before the base start builds the scene.
// The hero exists only after the base start places it at "hero", so GiveStartingState must follow
// it. Weather() is null until CreateWeather, so the rain's lightning is set only after it.
void TzsS_0001::Initializate() {
  // This sector always starts a new game.
  if (gGameStatus) gGameStatus->Reset();
  TzLevelScene::Initializate();
  GiveStartingState();
  SetUpSector0001Lighting(*this);
  CreateSmoke();
  CreateWeather(riLow, wiLow);
  Weather()->Rain().mLightningIntensivity = riLow;
  AddTimeEvent(3, [this] { Say01(); });
  PlaceEntities();
}

// Poisoned by the mutagen he came to measure: a third of his strength, the pistol and the knife
// at hand, the bucket and the stimulator in the backpack.
void TzsS_0001::GiveStartingState() {
  TzHero* hero = Hero();
  TzInventory* main = MainInventory(hero);
  // Without a hero or a main inventory, the starting state is skipped entirely.
  if (!hero || !main) return;
  // Health is cut to 35% (100 becomes 35), then mutation damage of 0.65 is applied on top.
  hero->SetHealth(hero->Health() * 0.35L);
  hero->DoDamage(dtMutation, 0.65L);
  // Insert's result goes straight into pocket slots 0 and 1, so the pistol and the knife are at
  // hand from the start.
  hero->SetPocket(0, main->Insert(InventoryItemClass<TzII_Pistol_01>(), 1, -1));
  hero->SetPocket(1, main->Insert(InventoryItemClass<TzII_Knife_01>(), 1, -1));
  main->Insert(InventoryItemClass<TzII_Becket_01>(), 1, -1);
  main->Insert(InventoryItemClass<TzII_Stimulator_01>(), 1, -1);
  // The pockets changed outside the UI, so its slots are refreshed here.
  UpdateUI_Slots();
}

void TzsS_0001::CreateSmoke() {
  // The main plume always exists. Its arguments are the emission angle, spread and speed that
  // NewSmoke captures.
  fSmoke_Particles = NewSmoke(-55, 50, 1.5f);
  // A thinner second plume where the effects can afford it.
  if (gRender && gRender->mSettings.EffectsQuality == eqHigh && gRender->mSettings.PostEffects)
    fSmoke2_Particles = NewSmoke(-50, 10, 1);
}

// Each call makes its own particle sprite at the "smoke" spot, bounded by a 4 by 4 box around it.
// mAutoDie is off, so the plume stays for the whole scene.
TzParticlesSprite* TzsS_0001::NewSmoke(float aAngle, float aSpread, float aSpeed) {
  const TzPoint2f chimney = Spot(u"smoke");
  auto* smoke = Sprites_Main()->NewSprite<TzParticlesSprite>();
  smoke->mAutoDie = false;
  smoke->InitParticles(1000);
  smoke->SetBlending(bmAlpha);
  smoke->SetupImages(u"Misc:smoke_part.png", u"Misc:smoke_part_n.png");
  smoke->SetZOrder(250);
  smoke->mBounds = RectOfCentre(chimney.X, chimney.Y, 4, 4);
  smoke->AddParticlesState(0, 1.3f, 0.1f, 0.35f, 0.2f, 0.8f);
  smoke->AddParticlesState(5, 1.9f, 0.1f, 0.35f, 0.2f, 0.8f);
  TzParticlesEmitter& emitter = smoke->Particles()->mEmitter;
  emitter.LifeTime = 6.5f;
  // A negative Y is up on screen: spots above the ground, such as the lamp at -2.2, have smaller Y
  // than the ground at 4.2. So force and speed make the smoke rise.
  emitter.Force = {0, -0.5f};
  emitter.Speed = {0, -0.5f};
  emitter.TorqueVariation = 1;
  emitter.SizeVariation = 0.7f;
  emitter.Torque = 5;
  emitter.TorqueRandomDirection = true;
  emitter.TorqueVibration = 0.5f;
  smoke->mShadingSettings.BlurValue = 1.0f;
  smoke->mShadingSettings.ReduceSaturation = 0;
  smoke->mShadingSettings.GlobalObjectHightlight = 2.0f;
  smoke->SetShader(stEntityLightA);
  // The angle, spread and speed are captured by value. Every update emits from the sprite's own
  // point with them.
  smoke->mOnUpdate = [aAngle, aSpread, aSpeed](TzParticlesSprite& aSmoke) {
    aSmoke.Particles()->EmitPoint(aSmoke.TimeEmit(8, 0), 0, 0, aAngle, aSpread, aSpeed, true);
  };
  return smoke;
}

void TzsS_0001::PlaceEntities() {
  const TzPoint2f robot = Spot(u"robot");
  fWorld->NewEntity<TzRobot>(robot.X, robot.Y);
  const TzPoint2f gasoline = Spot(u"gasoline_hidden");
  TzRobotHiddenItem::Build(fWorld.get(), gasoline.X, gasoline.Y, InventoryItemClass<TzII_Gasoline_01>());
  const TzPoint2f crate = Spot(u"crate");
  // The brick goes inside the crate only if the new crate has a main inventory; the crate itself
  // stays either way.
  if (TzInventory* inside = MainInventory(fWorld->NewEntity<TzWoodenCrate>(crate.X, crate.Y)))
    inside->Add(InventoryItemClass<TzII_Brick_02>(), 1, -1);
  // Loose items by class name: an unknown spot name puts them at the origin.
  DropItemAt(u"TzII_Brick_01", u"brick");
  DropItemAt(u"TzII_Stone_01", u"stone");
}

// Both checks run after the base update, and each clears its flag first, so the exit and Say08
// each happen once. fCanLeave becomes true only in Say14, and fWaitForStimulator only in
// AskForStimulator.
void TzsS_0001::Update(float aTimeDelta) {
  TzLevelScene::Update(aTimeDelta);
  if (fCanLeave && HeroCarriesRobot()) {
    fCanLeave = false;
    CreateExit();
  }
  if (fWaitForStimulator && fStimulatorUsed) {
    fWaitForStimulator = false;
    Say08();
  }
}

// The weak reference lets Exit() return null once the exit has left the world.
void TzsS_0001::CreateExit() {
  const TzPoint2f at = Spot(u"exit");
  auto* exit = fWorld->NewEntity<TzDownArrowExit>(at.X, at.Y);
  exit->mNextScene = SceneClassOf<TzsS_0002>();
  fExit = exit;
}

bool TzsS_0001::HeroCarriesRobot() const {
  const TzInventory* main = MainInventory(Hero());
  // This is false when there is no hero or inventory, as well as when the robot is not held.
  return main && main->HaveObject(InventoryItemClass<TzII_Robot_01>(), 1);
}

void TzsS_0001::OnHeroInteractWithInventoryItem(int32_t aMode, const TzString& aItemClassName, float, float) {
  // Only the use mode with the stimulator's class name counts. A use before Tilde asks still
  // counts, and AskForStimulator then skips the wait.
  if (aMode == uiUse && aItemClassName == InventoryItemClass<TzII_Stimulator_01>().Name()) fStimulatorUsed = true;
}

void TzsS_0001::Say01() {
  ShowDialog(kTilde, ResStr(u"...Бранн! Бранн, ты меня слышишь?!"), 7);
  // Each Say shows its line and schedules the next one this many seconds after it appears. The
  // delays (here 4) are shorter than the time on screen (7).
  AddTimeEvent(4, [this] { Say02(); });
}

void TzsS_0001::Say02() {
  ShowDialog(kBrann, ResStr(u"Тильда, я уже не надеялся тебя услышать - связь постоянно пропадает."), 5);
  AddTimeEvent(2, [this] { Say03(); });
}

void TzsS_0001::Say03() {
  ShowDialog(kTilde,
             ResStr(u"Попробуй забраться повыше, запрыгни на какой-нибудь ящик или автомобиль, чтобы я смогла определить "
             u"твое расположение."),
             7);
  AddTimeEvent(4, [this] { Say04(); });
}

void TzsS_0001::Say04() {
  ShowDialog(kBrann, ResStr(u"Хорошо сейчас попробую, будь на связи."), 5);
  // Tilde finds him once he stands high enough: on the car roof or a ledge.
  const TzPoint2f area = Spot(u"climb_trigger");
  // Say04 schedules nothing: the chain resumes only when the trigger for the hero fires and calls
  // Say05.
  TzAreaTrigger::Build(fWorld.get(), fHero, {}, [this] { Say05(); }, area.X, area.Y, kClimbAreaWidth,
                       kClimbAreaHeight);
}

void TzsS_0001::Say05() {
  ShowDialog(kTilde, ResStr(u"Есть! засекла тебя! Ты успел взять пробу паров мутагена?"), 6);
  AddTimeEvent(3, [this] { Say06(); });
}

void TzsS_0001::Say06() {
  ShowDialog(kBrann, ResStr(u"Да, успел, но со мной что-то не так ... я себя паршиво чувствую."), 6);
  AddTimeEvent(3, [this] { Say07(); });
}

void TzsS_0001::Say07() {
  ShowDialog(kTilde,
             ResStr(u"Это отравление мутагеном, мы выслали за тобой вертолет, он будет через 15-20 минут, постарайся "
             u"продержаться."),
             9);
  AddTimeEvent(6, [this] { SayPlan(); });
}

void TzsS_0001::SayPlan() {
  ShowDialog(kBrann, ResStr(u"Отлично и каков план?"), 5);
  AddTimeEvent(2, [this] { AskForStimulator(); });
}

void TzsS_0001::AskForStimulator() {
  // With the stimulator already used, Say08 and Say09 are skipped and the talk jumps to Say10
  // after one line.
  if (fStimulatorUsed) {
    ShowDialog(kTilde, ResStr(u"Там где, ты находишся пилот сесть не сможет, нужно найти большое свободное пространство."), 9);
    AddTimeEvent(6, [this] { Say10(); });
    return;
  }
  // The key is looked up now, so the text shows the player's current binding for the backpack in
  // place of "%s".
  ShowDialog(kTilde,
             InsertKeyName(ResStr(u"Для начала посмотри у себя в рюкзаке (Рюкзак - кнопка \"%s\"), я помню, что положила "
                           u"тебе стимулятор - шприц с жидкостью красного цвета, вколи себе, чтобы немного взбодриться."),
                           BoundKeyName(icBackPack)),
             9);
  // The chain stops here. Update calls Say08 once fStimulatorUsed turns true.
  fWaitForStimulator = true;
}

void TzsS_0001::Say08() {
  ShowDialog(kBrann, ResStr(u"А, вот, теперь меня даже армия этих тварей не остановит, выходи по-одному!!"), 6);
  AddTimeEvent(3, [this] { Say09(); });
}

void TzsS_0001::Say09() {
  ShowDialog(kTilde,
             ResStr(u"Вижу уже полегчало. Там где, ты находишся пилот сесть не сможет, нужно найти большое свободное "
             u"пространство."),
             8);
  AddTimeEvent(5, [this] { Say10(); });
}

void TzsS_0001::Say10() {
  ShowDialog(kBrann, ResStr(u"И почему никогда не бывает просто?"), 5);
  AddTimeEvent(2, [this] { Say11(); });
}

void TzsS_0001::Say11() {
  ShowDialog(kTilde,
             InsertKeyName(ResStr(u"Недалеко от тебя есть небольшая площадь, у здания Библиотеки. Оттуда мы сможем тебя "
                           u"забрать. (Карта - кнопка \"%s\")"),
                           BoundKeyName(icPDA)),
             9);
  AddTimeEvent(6, [this] { Say12(); });
}

void TzsS_0001::Say12() {
  // Two branches: the shorter line with a 2 second delay if the robot is already carried,
  // otherwise the line that names the action key, with a 6 second delay.
  if (HeroCarriesRobot()) {
    ShowDialog(kBrann, ResStr(u"Да я знаю, где это, выдвигаюсь туда!"), 5);
    AddTimeEvent(2, [this] { Say13(); });
    return;
  }
  ShowDialog(kBrann,
             InsertKeyName(ResStr(u"Да я знаю, где это, вот сейчас только заберу РАШа и вы двигаюсь туда! (Подобрать объект - "
                           u"кнопка \"%s\")"),
                           BoundKeyName(icAction)),
             9);
  AddTimeEvent(6, [this] { Say13(); });
}

void TzsS_0001::Say13() {
  ShowDialog(kTilde, ResStr(u"Отлично! Мы тебя вытащим, держись!"), 5);
  AddTimeEvent(2, [this] { Say14(); });
}

void TzsS_0001::Say14() {
  ShowDialog(kBrann, ResStr(u"Да уж, надеюсь эти замеры того стоили."), 5);
  // End of the talk. From now on Update opens the exit as soon as the robot is in the main
  // inventory.
  fCanLeave = true;
}
