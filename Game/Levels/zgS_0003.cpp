/*
 * Builds and runs the flooded underpass. Initializate checks the hero for the attribute that
 * sector 0002 sets when its transformer is switched off again, and uses it to fix fPuddleLive for
 * the whole visit; it then sets up lights, weather and props, and schedules the opening talk.
 * Update runs the sparks and shocks while the water is live and spawns two pilgrims once the hero
 * reaches the left bank. When both pilgrims are dead and the hero is at the truck, it plays the
 * truck lines, and their callback creates the exit to sector 0004. The opening talk branches on
 * fPuddleLive, so that flag must be set before Talk runs.
 */
#include "Levels/zgS_0003.h"

#include <cmath>

#include "Actors/zgHero.h"
#include "Actors/zgPiligrim.h"
#include "Actors/zgRobot.h"
#include "Core/zLangUtils.h"
#include "Levels/zgLevelLights.h"
#include "Levels/zgLevelLines.h"
#include "Items/zgHeroItems.h"
#include "Items/zgItems_Equipment.h"
#include "Items/zgItems_Misc.h"
#include "Items/zgItems_Weapons.h"
#include "Levels/zgS_0002.h"
#include "Sector/zgS_Part_Utils.h"
#include "Sector/zgS_Weather.h"

namespace {

// Each background layer is split into an a and a b picture at mirrored X positions.
constexpr TzLevelPicture kPictures[] = {
    {slBackground_Far, u"BK1a.png#L", -1116, 102, 2232, 492},
    {slBackground_Far, u"BK1b.png#L", 1116, 102, 2232, 492},
    {slBackground_Middle, u"BK2a.png#L", -1134, 60, 2268, 600},
    {slBackground_Middle, u"BK2b.png#L", 1134, 60, 2268, 600},
    {slBackground_Near, u"BK3a.png#L", -1152, 168, 2304, 864},
    {slBackground_Near, u"BK3b.png#L", 1152, 168, 2304, 864},
    {slBackground_Near, u"BK3w.png#L", 1020, 552, 1464, 96, lpReflect},
    {slBackground_Near, u"BK3sa.png#L1", -1152, 414, 2304, 372, lpShadowGround},
    {slBackground_Near, u"BK3sb.png#L1", 1152, 414, 2304, 372, lpShadowGround},
    {slBackground_Near, u"BK3c.png#L1", -162, 180, 588, 264, lpCutOut},
    {slForeground_Near, u"BK5.png#L", -1758, 522, 1356, 156},
    {slForeground_Far, u"BK4.png#L", 2052, 84, 504, 888},
};

// The underpass draws its own floor: ground on both sides, the basin between them with a
// sloping bottom at each end (a sheer step jammed the crates pushed against it, and the hero
// behind them), the truck's bed and a slab to climb.
constexpr TzLevelWall kWalls[] = {
    {fmGround, true, -8.25f, 4.7f, 21.5f, 1, 0, fmmNone},
    {fmWater, true, 8.5f, 5.1f, 12, 1, 0, fmmNone},
    {fmWater, true, 3.07f, 4.49f, 1.3f, 0.2f, 18.43f, fmmNone},
    {fmWater, true, 13.93f, 4.49f, 1.3f, 0.2f, -18.43f, fmmNone},
    {fmGround, true, 16.75f, 4.7f, 4.5f, 1, 0, fmmNone},
    {fmMetal, true, -1.4f, 2.05f, 4.4f, 0.1f, 0, fmmTop},
    {fmMetal, true, -6.5f, 2.95f, 5, 0.1f, 0, fmmTop},
};

// Named positions read through Spot(), so the names must match the strings used below. The hero
// starts at X 17 and works leftwards: the pilgrims come at X 2.5, the truck talks at X -4, and the
// exit stands at X -18.
constexpr TzLevelSpot kSpots[] = {
    {u"hero", 17, 3.5f},          {u"crate_bottles", 10.5f, 3.5f}, {u"crate_magazine", 6.5f, 3.5f},
    {u"barrel", -14, 4},          {u"gasoline_hidden", -12.8f, 4}, {u"brick1", -11, 4},
    {u"brick2", -2.5f, 4},        {u"stone", -8.8f, 4},            {u"book", 1.6f, 4},
    {u"truck_lines", -4, 3.5f},   {u"puddle_trigger", 8.5f, 4.7f}, {u"sparks", 15.5f, 3.9f},
    {u"exit", -18, 3.3f},         {u"left_bank", 2.5f, 4},         {u"piligrim1", -12, 3.5f},
    {u"piligrim2", -17, 3.5f},
};

// Shared by the base scene and by Sector0003Layout(), so both see the same spots and walls.
const TzLevelLayout kLayout{
    .Archive = u"0003",
    .WallsDist = 19,
    .FloorDist = kNoFloor,
    .Ground = 4.2f,
    .WaterLevel = 0.3f,
    .SkyWidth = 38,
    .ForegroundObjects = true,
    .TestGround = 2.2f,
    .RainMask = u"rm.png",
    .Pictures = kPictures,
    .Walls = kWalls,
    .Spots = kSpots,
};

// Speaker names passed to ShowDialog and PlayLevelLines.
constexpr char16_t kTilde[] = u"Tilde";
constexpr char16_t kBrann[] = u"Brann";

}  // namespace

// kLayout has static storage, so the returned reference stays valid for as long as the program
// runs.
const TzLevelLayout& Sector0003Layout() { return kLayout; }

TzsS_0003::TzsS_0003() : TzLevelScene(u"TzsS_0003", kLayout) {}

TzsS_0003::~TzsS_0003() = default;

void TzsS_0003::Initializate() {
  TzLevelScene::Initializate();
  // The cable is live unless the transformer of 0002 was switched off again.
  TzHero* hero = Hero();
  // With no hero, the attribute is never checked and the water counts as live; only the attribute
  // from 0002 makes it dead.
  fPuddleLive = !(hero && hero->Attributes().Exists(kTransformatorDisabled));
  SetUpLighting();
  CreateWeather(riMedium, wiMedium);
  PlaceEntities();
  // The first shock comes 0.8 to 1.3 s in. fNextSpark stays 0, so the first spark fires on the
  // first live Update.
  fNextShock = RandomBetween(0.8f, 1.3f);
  // fPuddleLive is already decided by now, so Talk's branch always matches the water.
  AddTimeEvent(kFirstLineDelay, [this] { Talk(); });
}

void TzsS_0003::SetUpLighting() {
  AddNightLighting(*this, {});
  // The street lamp over the cable; it stutters with the sparks while the water is live.
  const TzPoint2f at = Spot(u"sparks");
  // Kept in fCableLight so that UpdatePuddle can change its Highlight with each spark.
  fCableLight = AddLevelLight(*this, {at.X, at.Y - 3, {1, 0.85f, 0.55f, 1}, 12, 4});
}

void TzsS_0003::PlaceEntities() {
  const TzPoint2f bottles = Spot(u"crate_bottles");
  // If MainInventory gives null, the crate still stands but holds nothing.
  if (TzInventory* inside = MainInventory(fWorld->NewEntity<TzWoodenCrate>(bottles.X, bottles.Y)))
    inside->Add(InventoryItemClass<TzII_Bottle_01>(), 3, -1);
  const TzPoint2f magazine = Spot(u"crate_magazine");
  if (TzInventory* inside = MainInventory(fWorld->NewEntity<TzWoodenCrate>(magazine.X, magazine.Y))) {
    inside->Add(InventoryItemClass<TzII_Becket_01>(), 1, -1);
    inside->Add(InventoryItemClass<TzII_Knife_01>(), 1, -1);
  }
  const TzPoint2f barrel = Spot(u"barrel");
  fWorld->NewEntity<TzBarrel>(barrel.X, barrel.Y);
  DropItemAt(u"TzII_Brick_01", u"brick1");
  DropItemAt(u"TzII_Brick_02", u"brick2");
  DropItemAt(u"TzII_Stone_01", u"stone");
  DropItemAt(u"TzII_Book_01", u"book");
  const TzPoint2f gasoline = Spot(u"gasoline_hidden");
  // Sits 1.2 units right of the barrel and is built as a hidden item rather than dropped loose.
  TzRobotHiddenItem::Build(fWorld.get(), gasoline.X, gasoline.Y, InventoryItemClass<TzII_Gasoline_01>());
}

// A box test centred on the trigger spot, edges included. With the spot at (8.5, 4.7), half-width
// 6 and half-height 0.5, an entity counts from X 2.5 to 14.5 and from Y 4.2 to 5.2, so the left
// edge is exactly the "left_bank" X.
bool TzsS_0003::InPuddle(const TzEntity& aEntity) const {
  const TzPoint2f area = Spot(u"puddle_trigger");
  const TzPoint2f at = aEntity.Position();
  return std::abs(at.X - area.X) <= kSector0003PuddleWidth / 2 && std::abs(at.Y - area.Y) <= kSector0003PuddleHeight / 2;
}

void TzsS_0003::Update(float aTimeDelta) {
  TzLevelScene::Update(aTimeDelta);
  // While the scene is paused, the spark, shock and trigger checks all stop, so their timers
  // freeze.
  if (Paused()) return;
  if (fPuddleLive) UpdatePuddle(aTimeDelta);
  // fWatchBank makes this a one-shot trigger. From the start at X 17, reaching X 2.5 means wading
  // the whole basin.
  if (fWatchBank && fHero && fHero->Position().X <= Spot(u"left_bank").X) {
    fWatchBank = false;
    PiligrimsCome();
  }
  // The truck has its say once the pilgrims are dealt with and the hero is at it.
  if (fWatchTruck && !fWatchBank && fPiligrims.Count() == 2 && fPiligrims.Alive() == 0 && fHero &&
      fHero->Position().X <= Spot(u"truck_lines").X) {
    // Count() == 2 in the condition waits for the delayed second pilgrim; without it, killing the
    // first before the second arrives would already give Alive() == 0.
    fWatchTruck = false;
    SayTruck();
  }
}

void TzsS_0003::PiligrimsCome() {
  const TzPoint2f first = Spot(u"piligrim1");
  // The first pilgrim appears at once; the second follows kSecondPiligrimDelay (3 s) later through
  // the time event below.
  fPiligrims.Add(SpawnCreature(*fWorld, lcPiligrim, first.X, first.Y));
  ShowDialog(kBrann, ResStr(u"Со стороны лестницы кто-то идет... Пилигримы!"), 5);
  AddTimeEvent(kSecondPiligrimDelay, [this] {
    const TzPoint2f second = Spot(u"piligrim2");
    fPiligrims.Add(SpawnCreature(*fWorld, lcPiligrim, second.X, second.Y));
  });
}

void TzsS_0003::UpdatePuddle(float aTimeDelta) {
  // The spark timer runs on its own: when it reaches zero, it is reset to a random 0.7 to 1.3 s.
  fNextSpark -= aTimeDelta;
  if (fNextSpark <= 0) {
    fNextSpark = RandomBetween(0.7f, 1.3f);
    const TzPoint2f at = Spot(u"sparks");
    // The sparks are jittered ±0.3 around the spot; with no particle system, they are skipped but
    // the lamp still stutters.
    if (TzSectorParticles* fx = Particles()) fx->EmitSparks({at.X + RandomBetween(-0.3f, 0.3f), at.Y}, nullptr, 25);
    // Each spark sets a new random brightness, from 1.5 to 6, which holds until the next spark.
    if (fCableLight) fCableLight->Highlight = RandomBetween(1.5f, 6);
  }
  fNextShock -= aTimeDelta;
  // The shock timer runs apart from the spark timer, so a shock need not coincide with visible
  // sparks.
  if (fNextShock > 0) return;
  fNextShock = RandomBetween(0.8f, 1.3f);
  // Collected first: a shock may kill, and the dead leave the world's list.
  std::vector<TzEntity*> wading;
  // Only the hero and pilgrims are tested; any other creature in the water is never shocked.
  // Anything dead or with no health left is skipped.
  for (const auto& item : fWorld->Items())
    if (auto* entity = dynamic_cast<TzEntity*>(item.get());
        entity && (entity == fHero || dynamic_cast<TzPiligrim*>(entity)) && !entity->Dead() &&
        entity->Health() > 0 && InPuddle(*entity))
      wading.push_back(entity);
  // Each wading target takes one shock per tick: at 0.8 to 1.3 s per tick, that is about 3 health
  // every second.
  for (TzEntity* entity : wading) Shock(*entity);
}

// Everyone hit loses kSector0003ShockHealth (3); only the hero also takes 0.03 burns. 15 sparks
// mark the spot.
void TzsS_0003::Shock(TzEntity& aEntity) {
  aEntity.HealthDamage(kSector0003ShockHealth);
  if (auto* hero = dynamic_cast<TzHero*>(&aEntity)) hero->DoDamage(dtBurns, kSector0003ShockBurns);
  if (TzSectorParticles* fx = Particles()) fx->EmitSparks(aEntity.Position(), nullptr, 15);
}

void TzsS_0003::CreateExit() {
  // The guard means repeated calls leave a single exit.
  if (fExit) return;
  const TzPoint2f at = Spot(u"exit");
  auto* exit = fWorld->NewEntity<TzDownArrowExit>(at.X, at.Y);
  // The next scene is looked up by name, so the string must match the one TzsS_0004 passes to its
  // base constructor.
  exit->mNextScene = FindSceneClass(u"TzsS_0004");
  fExit = exit;
}

void TzsS_0003::Talk() {
  PlayLevelLines(*this,
                 {
                     {kTilde, ResStr(u"Бранн, впереди подземный переход. Судя по снимкам, его затопило."), 6, 4},
                     {kBrann, ResStr(u"Так и есть, воды по колено. И над ней висит оборванный кабель."), 6, 4},
                 },
                 [this] {
                   // fPuddleLive does not change after Initializate, so this choice matches the
                   // state the scene started with.
                   if (fPuddleLive)
                     WarnLiveWater();
                   else
                     TellWaterIsSafe();
                 });
}

void TzsS_0003::WarnLiveWater() {
  PlayLevelLines(
      *this,
      {
          {kTilde,
           ResStr(u"Осторожно! Если трансформатор во дворе еще работает, вода под током. Не задерживайся в ней."), 8, 5},
          {kBrann, ResStr(u"Искрит... Надо было вырубить тот рубильник. Ладно, проскочу быстро."), 6, 0},
      });
}

void TzsS_0003::TellWaterIsSafe() {
  PlayLevelLines(*this, {
                            {kTilde,
                             ResStr(u"Кабель без тока - ты же выключил трансформатор. Вода безопасна, иди вброд."),
                             7, 5},
                            {kBrann, ResStr(u"Хорошо, что я его вырубил. Иду."), 5, 0},
                        });
}

// The exit only appears in the callback, after all three lines have played.
void TzsS_0003::SayTruck() {
  PlayLevelLines(*this,
                 {
                     {kBrann, ResStr(u"Тут грузовик... Колеса сняты, мотор разобран. На нем не уехать."), 6, 4},
                     {kTilde, ResStr(u"Мародеры постарались. Слева лестница наверх - выбирайся по ней."), 6, 4},
                     {kBrann, ResStr(u"Понял, поднимаюсь."), 4, 0},
                 },
                 [this] { CreateExit(); });
}
