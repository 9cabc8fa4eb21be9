/*
 * Builds the truck-yard sector and scripts it. Initializate lays out the lights, the headlight
 * glow, the closed hatch with its usable zone, the sprung plank, the dumpster, the hidden book and
 * the first postman, then schedules Talk. Talk's lines end by calling SecondPostman, which adds a
 * second postman to the same cast and arms fWaitForPostmen. Update then waits until no postman in
 * fPostmen is alive and calls Finish once, which opens the exit to sector 0007. Using the hatch
 * zone calls OpenHatch, which lays out kCache a single time.
 */
#include "Levels/zgS_0006.h"

#include "Actors/zgPostman.h"
#include "Actors/zgRobot.h"
#include "Items/zgItems_Misc.h"
#include "Core/zLangUtils.h"
#include "Levels/zgLevelLights.h"
#include "Levels/zgLevelLines.h"
#include "Levels/zgS_0007.h"
#include "Objects/zgWorldObjects.h"

namespace {

// Picture rows for the layout: the near layer stacks BK3 with separate sheets flagged lpReflect,
// lpShadowGround and lpCutOut, and the foreground row starts left of zero, at x -1098.
const TzLevelPicture kPictures[] = {
    {slBackground_Far, u"BK1.png#L", 0, 102, 3024, 492},
    {slBackground_Middle, u"BK2.png#L", 0, 60, 3048, 600},
    {slBackground_Near, u"BK3.png#L", 0, 168, 3048, 864},
    {slBackground_Near, u"BK3w.png#L", 0, 534, 2880, 132, lpReflect},
    {slBackground_Near, u"BK3s.png#L1", 0, 444, 3048, 312, lpShadowGround},
    {slBackground_Near, u"BK3c.png#L1", 852, 378, 456, 276, lpCutOut},
    {slForeground_Near, u"BK5.png#L", -1098, 528, 996, 144},
};

// The yard's own floor and the truck's bed, which can be jumped onto from below.
const TzLevelWall kWalls[] = {
    {fmGround, true, 0, 4.7f, 26, 1, 0, fmmNone},
    {fmMetal, true, -1.5f, 2.95f, 4, 0.1f, 0, fmmTop},
};

// Named positions read back through Spot(); the headlight, hatch, damper, dumpster, book, postman
// and exit spots place what Initializate and Finish build, so moving a spot here moves its object.
const TzLevelSpot kSpots[] = {
    {u"hero", -10, 3.5f},     {u"postman", -8, 4},    {u"dumpster", 10, 3},  {u"book_hidden", 10, 4},
    {u"headlight", 3.4f, 3.5f}, {u"damper", -4.2f, 4.0f}, {u"hatch", -5.6f, 4.2f}, {u"exit", 11.5f, 3.5f},
};

// The truck's one burning headlight, shining right along the ground, and the alley's lamp.
const TzLevelLight kLights[] = {
    {3.4f, 3.5f, {1, 0.95f, 0.8f, 1}, 12, 6, true, 0, 20, 35},
    {11.9f, 0.8f, {1, 0.8f, 0.45f, 1}, 8, 4},
};

// One entry of the hatch's cache: an inventory class name handed to DropInventoryItem and how many
// of it to drop.
struct TzCacheItem {
  const char16_t* Class;
  float Count;
};
// What the hatch hides: the pistol's ammunition and a fire bomb for the square, and a medkit.
const TzCacheItem kCache[] = {
    {u"TzII_Becket_01", 2},
    {u"TzII_Molotov_01", 1},
    {u"TzII_MedKit_01", 1},
};

// The damper's plank, 2 x 0.3 u, sprung a little above the ground.
constexpr float kPlankWidth = 2, kPlankHeight = 0.3f;
// The hatch is used from a zone this size around it.
constexpr float kHatchZoneWidth = 1.2f, kHatchZoneHeight = 0.8f;

// The second postman comes out of the alley on the right.
constexpr float kAlleyX = 11.9f, kAlleyY = 3.5f;

// The hatch's sheet: two cells of 144 x 60, closed and open.
constexpr uint16_t kHatchCellWidth = 144;
constexpr uint16_t kHatchCellHeight = 60;

}  // namespace

// FloorDist is kNoFloor here; the ground the yard stands on is the fmGround entry of kWalls.
const TzLevelLayout kSector0006Layout = {
    .Archive = u"0006",
    .WallsDist = 12.5f,
    .FloorDist = kNoFloor,
    .WaterLevel = 0.2f,
    .SkyWidth = 30,
    .ForegroundObjects = true,
    .RainMask = u"BK3r.png",
    .Pictures = kPictures,
    .Walls = kWalls,
    .Spots = kSpots,
};

TzsS_0006::TzsS_0006() : TzLevelScene(u"TzsS_0006", kSector0006Layout) {}

void TzsS_0006::Initializate() {
  TzLevelScene::Initializate();
  AddNightLighting(*this, kLights);
  CreateWeather(riVeryHight, wiVeryHight);

  // The glow takes the headlight spot scaled by 120 and shifted 128 right: (3.4, 3.5) gives (536,
  // 420). Additive blending makes it only brighten what lies under it.
  const TzPoint2f headlight = Spot(u"headlight");
  TzTextureSprite* glow = Sprites_Background_Near()->NewImage_(u"0006:Headlight.png#L", u"", headlight.X * 120 + 128,
                                                                headlight.Y * 120, 256, 128, 2);
  glow->SetBlending(bmAdd);

  const TzPoint2f hatch = Spot(u"hatch");
  // The hatch sheet is an animation paused on cell 0, the closed one; cells are switched only
  // through SetAnimPos, and OpenHatch moves it to cell 1.
  fHatch = Sprites_Background_Near()->NewAnim_(u"0006:Hatch.png#L", u"", hatch.X * 120, hatch.Y * 120, kHatchCellWidth,
                                               kHatchCellHeight, 1, kHatchCellWidth, kHatchCellHeight, 0);
  fHatch->Pause();
  fHatch->SetAnimPos(0);
  auto* cache = fWorld->NewEntity<TzUsable>(hatch.X, hatch.Y);
  // The zone's y is the hatch spot raised by half the zone height: 4.2 - 0.4 = 3.8, with the 1.2 x
  // 0.8 size from the kHatchZone constants.
  cache->SetupBody(hatch.X, hatch.Y - kHatchZoneHeight / 2, kHatchZoneWidth, kHatchZoneHeight);
  cache->mName = ResStr(u"Тайник под люком");
  cache->mUsageType = urPickup;
  // Using the zone calls OpenHatch; keeping it as a weak reference in fCache lets OpenHatch clear
  // its usable flag later and skip that step if the zone is gone.
  cache->mOnUse = [this] { OpenHatch(); };
  fCache = cache;

  const TzPoint2f damper = Spot(u"damper");
  // The plank is a TzDamper of 2 x 0.3 on the damper spot, solid from above only (fmmTop), with
  // the fmWood material.
  auto* plank = fWorld->NewEntity<TzDamper>(damper.X, damper.Y);
  plank->SetupBody(damper.X, damper.Y, kPlankWidth, kPlankHeight, fmmTop, fmWood);
  plank->SetMainSprite(Sprites_Main()->NewImage(u"0006:Plank.png#L", u"", damper.X, damper.Y, kPlankWidth, kPlankHeight, 4));

  const TzPoint2f dumpster = Spot(u"dumpster");
  fWorld->NewEntity<TzDumpster01>(dumpster.X, dumpster.Y);
  // Behind the dumpster, for the robot to find.
  const TzPoint2f book = Spot(u"book_hidden");
  TzRobotHiddenItem::Build(fWorld.get(), book.X, book.Y, InventoryItemClass<TzII_Book_01>());
  const TzPoint2f postman = Spot(u"postman");
  // The first postman goes into fPostmen, so Update's count of living postmen includes him once
  // the second has arrived.
  fPostmen.Add(fWorld->NewEntity<TzPostman>(postman.X, postman.Y));

  AddTimeEvent(kFirstLineDelay, [this] { Talk(); });
}

void TzsS_0006::Update(float aTimeDelta) {
  TzLevelScene::Update(aTimeDelta);
  // Both conditions are needed: the flag is set only by SecondPostman, so killing the first
  // postman early does not end the sector, and clearing it before Finish means the exit is built
  // once.
  if (fWaitForPostmen && fPostmen.Alive() == 0) {
    fWaitForPostmen = false;
    Finish();
  }
}

bool TzsS_0006::OpenHatch() {
  // A second call returns false and drops nothing, so the cache can be taken only once.
  if (fHatchOpen) return false;
  fHatchOpen = true;
  fHatch->SetAnimPos(1);
  // An open hatch is nothing to use: the action key picks up its cache instead.
  if (TzEntity* cache = fCache.Get()) cache->Clear(esUsable);
  const TzPoint2f hatch = Spot(u"hatch");
  // Items go left to right, 0.5 apart, starting half a unit left of the hatch and 0.3 above it:
  // with the hatch at (-5.6, 4.2) the ammunition lands at -6.1, the fire bomb at -5.6 and the
  // medkit at -5.1, all at y 3.9.
  float x = hatch.X - 0.5f;
  for (const TzCacheItem& item : kCache) {
    DropInventoryItem(item.Class, x, hatch.Y - 0.3f, item.Count, -1);
    x += 0.5f;
  }
  return true;
}

void TzsS_0006::Talk() {
  // Each line carries a speaker, its text and two numbers; the last line's second number is
  // kSecondPostmanDelay, and the closing callback then brings in the second postman.
  PlayLevelLines(*this,
                 {
                     {u"Tilde", ResStr(u"...Бранн? Бранн, ты меня слышишь? Связь вернулась!"), 6, 3},
                     {u"Brann", ResStr(u"Слышу, Тильда! Я уж думал - всё. Я на какой-то автобазе, тут грузовик с горящей фарой."), 7, 4},
                     {u"Tilde", ResStr(u"Не отключайся. С тобой хочет поговорить пилот."), 5, 3},
                     {u"Pilot", ResStr(u"Бранн, это Юрий, пилот. Я над городом, но в такую бурю вслепую машину не посажу."), 8, 5},
                     {u"Pilot", ResStr(u"Иди к площади у Библиотеки, там места хватит. Как доберёшься - дай знать."), 7, 5},
                     {u"Brann", ResStr(u"Понял, Юрий. Буду там."), 4, 4},
                     {u"Tilde", ResStr(u"Посмотри у забора: под люком местные прятали припасы. Тебе они пригодятся."), 7, kSecondPostmanDelay},
                 },
                 [this] { SecondPostman(); });
}

void TzsS_0006::SecondPostman() {
  // The second postman appears at the alley point (11.9, 3.5) and joins the same cast; the flag is
  // set after he is added, so Update's next count includes him.
  fPostmen.Add(fWorld->NewEntity<TzPostman>(kAlleyX, kAlleyY));
  ShowDialog(u"Brann", ResStr(u"Опять почтальон! Да сколько же вас тут!"), 5);
  fWaitForPostmen = true;
}

void TzsS_0006::Finish() {
  ShowDialog(u"Tilde", ResStr(u"Путь к площади - направо, через проулок. Юрий уже заходит на круг."), 6);
  const TzPoint2f exit = Spot(u"exit");
  // The exit arrow stands on the exit spot (11.5, 3.5) and leads to sector 0007's scene.
  fWorld->NewEntity<TzRightArrowExit>(exit.X, exit.Y)->mNextScene = SceneClassOf<TzsS_0007>();
}
