/*
 * Builds and runs the rubble courtyard as a fixed chain of events. Initializate places lights,
 * weather, loose items, the dozing pilgrim and the hidden lighter, then schedules Talk. Talk's
 * callback brings out the postman, and the postman's lines end by arming fWaitForPostman. Update
 * then waits for the postman cast to have no one alive and calls Finish once, which plays the
 * closing lines and opens the exit to sector 0005. The pilgrim is never added to a cast, so
 * whether he lives has no bearing on the exit.
 */
#include "Levels/zgS_0004.h"

#include "Actors/zgPiligrim.h"
#include "Actors/zgPostman.h"
#include "Actors/zgRobot.h"
#include "Items/zgItems_Equipment.h"
#include "Core/zLangUtils.h"
#include "Levels/zgLevelLights.h"
#include "Levels/zgLevelLines.h"
#include "Levels/zgS_0005.h"
#include "Objects/zgWorldObjects.h"
#include "World/zAI_States.h"

namespace {

const TzLevelPicture kPictures[] = {
    {slBackground_Far, u"BK1.png#L", 276, 102, 2856, 492},
    {slBackground_Middle, u"BK2.png#L", 288, 60, 2856, 600},
    {slBackground_Near, u"BK3.png#L", 300, 168, 2856, 864},
    {slBackground_Near, u"BK3s.png#L1", 300, 456, 2856, 288, lpShadowGround},
    {slForeground_Near, u"BK5.png#L", -462, 528, 1404, 144},
    {slForeground_Far, u"BK4.png#L", 1476, 96, 504, 912},
};

// The courtyard's own floor and the heap of rubble the hero starts on.
const TzLevelWall kWalls[] = {
    {fmGround, true, 0, 4.7f, 20, 1, 0, fmmNone},
    {fmGround, true, -7.2f, 3.95f, 2.8f, 0.7f, 0, fmmTop},
};

// The bones spot sits where the bone item is dropped below, beside the pilgrim at X 7.5.
const TzLevelSpot kSpots[] = {
    {u"hero", -7, 3.0f},         {u"piligrim", 7.5f, 4},     {u"bones", 7.0f, 4.1f},
    {u"lighter_hidden", -5, 4}, {u"postman_door", -2, 3.5f}, {u"exit", 8, 3.8f},
};

// The warm light falling out of the doorway and the street lamp beyond the gap on the right.
const TzLevelLight kLights[] = {
    {-2, 2.9f, {1, 0.75f, 0.4f, 1}, 6, 4},
    {11.4f, -2.3f, {1, 0.9f, 0.55f, 1}, 30, 8, true, 115, 20, 35},
};

// Loose things to throw or use: a bone beside the pilgrim's, a rag and two stones.
struct TzLooseItem {
  // Item class name handed to DropInventoryItem.
  const char16_t* Class;
  float X, Y;
};
const TzLooseItem kLooseItems[] = {
    {u"TzII_Bone_01", 7.0f, 4.1f},
    {u"TzII_Rag_01", -4, 4},
    {u"TzII_Stone_01", 1.5f, 4},
    {u"TzII_Stone_02", 4.5f, 4},
};

}  // namespace

// Exported through the header rather than returned by an accessor function.
const TzLevelLayout kSector0004Layout = {
    .Archive = u"0004",
    .WallsDist = 9.17f,
    .FloorDist = kNoFloor,
    .WaterLevel = 0,
    .SkyWidth = 27.51f,
    .RainMask = u"RM.png",
    .Pictures = kPictures,
    .Walls = kWalls,
    .Spots = kSpots,
};

TzsS_0004::TzsS_0004() : TzLevelScene(u"TzsS_0004", kSector0004Layout) {}

void TzsS_0004::Initializate() {
  TzLevelScene::Initializate();
  AddNightLighting(*this, kLights);
  CreateWeather(riHight, wiHight);
  // Drops one of each listed item at its fixed position.
  for (const TzLooseItem& item : kLooseItems) DropInventoryItem(item.Class, item.X, item.Y, 1, -1);
  PlaceSatedPiligrim();
  // Under the rubble, for the robot to find.
  const TzPoint2f lighter = Spot(u"lighter_hidden");
  TzRobotHiddenItem::Build(fWorld.get(), lighter.X, lighter.Y, InventoryItemClass<TzII_Lighter_01>());
  AddTimeEvent(kFirstLineDelay, [this] { Talk(); });
}

// Sated, he dozes over his bones for as long as nobody comes near or hurts him.
void TzsS_0004::PlaceSatedPiligrim() {
  const TzPoint2f at = Spot(u"piligrim");
  // Not kept in any cast, so killing or sparing him changes nothing in Update.
  auto* piligrim = fWorld->NewEntity<TzPiligrim>(at.X, at.Y);
  TzAI_Unit& ai = piligrim->AIUnit();
  // 1e6 s is about 11.6 days of play, so the doze never runs out in practice.
  ai.mPassiveSleepTimeOut = kSatedSleep;
  ai.SetCurrentState(ai.GetState<TzAI_State_Passive>());
}

void TzsS_0004::Update(float aTimeDelta) {
  TzLevelScene::Update(aTimeDelta);
  // The flag is false until the postman's lines end, so the empty cast at the start cannot finish
  // the scene. If he dies during his lines, Finish runs on the first Update after the flag is set.
  if (fWaitForPostman && fPostman.Alive() == 0) {
    // Cleared first, so Finish runs only once.
    fWaitForPostman = false;
    Finish();
  }
}

void TzsS_0004::Talk() {
  PlayLevelLines(*this,
                 {
                     {u"Tilde", ResStr(u"Бранн, связь снова есть. Где ты сейчас?"), 6, 4},
                     {u"Brann", ResStr(u"Во дворе за баррикадой. Тут пилигрим... сидит над какими-то костями."), 6, 3},
                     {u"Tilde",
                      ResStr(u"Похоже, он сыт. Сытые пилигримы сами не нападают, но близко к нему лучше не подходи."),
                      8, 5},
                     {u"Brann", ResStr(u"У меня почти ничего не осталось. Надо хоть что-нибудь найти."), 5, 3},
                     {u"Tilde",
                      ResStr(u"Выпусти РАШа, пусть поищет. У него отличные сенсоры, он находит то, что спрятано под мусором."),
                      8, 6},
                     {u"Brann", ResStr(u"Давай, РАШ, ищи!"), 4, 8},
                 },
                 [this] { PostmanComesOut(); });
}

void TzsS_0004::PostmanComesOut() {
  const TzPoint2f door = Spot(u"postman_door");
  // Spawned before his lines start, so he is already in the doorway when they are spoken.
  fPostman.Add(fWorld->NewEntity<TzPostman>(door.X, door.Y));
  PlayLevelLines(*this,
                 {
                     {u"Brann", ResStr(u"Что это там в подъезде шевелится?"), 5, 2},
                     {u"Tilde", ResStr(u"Это почтальон! Держись от него подальше - он плюётся ядовитой слизью!"), 7, 0},
                 },
                 [this] { fWaitForPostman = true; });
}

void TzsS_0004::Finish() {
  PlayLevelLines(*this, {
                            {u"Brann", ResStr(u"Всё, этот больше не плюнет."), 5, 2},
                            {u"Tilde", ResStr(u"Молодец. Проход справа, за аркой. Иди дальше, к площади."), 6, 0},
                        });
  // Unlike 0003, the exit is created at once, alongside the closing lines rather than after them.
  const TzPoint2f exit = Spot(u"exit");
  // The next scene is taken by type, not by name string.
  fWorld->NewEntity<TzRightArrowExit>(exit.X, exit.Y)->mNextScene = SceneClassOf<TzsS_0005>();
}
