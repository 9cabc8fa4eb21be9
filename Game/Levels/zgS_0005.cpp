/*
 * Runs the lamp-post street as a repeating lightning timer. Initializate creates the wall sprite
 * held on frame 0, the hidden scorch, the bolt and the strike light, places the loot, and
 * schedules Talk at 2 s and the first Strike at 14 s. Each Strike reschedules itself 7 s later, so
 * strikes land at 14, 21, 28 s and so on. Every strike sets fFlash to 1 and hurts characters by
 * the post; the second strike cracks the wall and the third breaks it, spawning the attackers.
 * BreakWall's lines end by arming fWaitForAttackers; after that, Update's check for all attackers
 * dead calls Finish. Update also fades fFlash, which drives both the strike light and the bolt's
 * alpha.
 */
#include "Levels/zgS_0005.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Core/zLangUtils.h"
#include "Levels/zgLevelLights.h"
#include "Levels/zgLevelLines.h"
#include "Levels/zgS_0006.h"
#include "Objects/zgWorldObjects.h"
#include "Items/zgHeroItems.h"
#include "Items/zgItems_Medicines.h"
#include "World/zEnt_Char.h"

namespace {

const TzLevelPicture kPictures[] = {
    {slBackground_Far, u"BK1.png#L", 330, 102, 2844, 492},
    {slBackground_Middle, u"BK2.png#L", 342, 60, 2844, 600},
    {slBackground_Near, u"BK3.png#L", 360, 144, 2856, 912},
    {slBackground_Near, u"BK3w.png#L", 300, 528, 1800, 144, lpReflect},
    {slBackground_Near, u"BK3s.png#L1", 360, 456, 2856, 288, lpShadowGround},
    {slForeground_Near, u"BK5.png#L", 1026, 528, 1572, 144},
};

// "strike" lies 2.8 units below "lamp_head" at the same X, and the hero starts 2.5 units to the
// left of the post.
const TzLevelSpot kSpots[] = {
    {u"hero", -5, 3.5f},       {u"lamp_head", -2.5f, -1.8f}, {u"strike", -2.5f, 1.0f},
    {u"old_wall", -7.3f, 2.45f}, {u"metal_box", 5, 4},         {u"exit", 6, 3.5f},
};

// The lamp's own sodium light, a spot that throws the characters' shadows.
const TzLevelLight kLights[] = {
    {-2.5f, -1.8f, {1, 0.8f, 0.45f, 1}, 30, 8, true, 90, 20, 35},
};

// Same shape as in 0004 but local to this file's anonymous namespace.
struct TzLooseItem {
  const char16_t* Class;
  float X, Y;
};
const TzLooseItem kLooseItems[] = {
    {u"TzII_Wrench_01", -4.5f, 4},
    {u"TzII_Gasoline_01", 2.5f, 4},
    {u"TzII_Book_01", 7.5f, 4},
};

// The strike hurts whoever stands by the post: 2 u wide around it, from the lamp to the ground.
constexpr float kStrikeAreaWidth = 2;
// With the strike spot at (-2.5, 1.0), the hurt area spans X -3.5 to -1.5 and Y -2.5 to 4.5, edges
// included.
constexpr float kStrikeAreaHeight = 7;
// The flash of a strike fades over this many seconds.
constexpr float kFlashTime = 0.6f;
// The strike light's Highlight at full flash, before flicker.
constexpr float kFlashHighlight = 25;
// Used as the bolt's size and, halved, as its offset from the lamp head.
constexpr float kBoltHeight = 5;
// Where the attackers come from: the hole in the old wall and the heap on the right.
constexpr float kRightAttackerX = 8.2f;
// Every attacker spawns at this Y, whichever side it comes from.
constexpr float kAttackerY = 3.5f;
// Seconds between the first and the second dog.
constexpr float kSecondDogDelay = 6;

// The old wall's sheet: three cells of 312 x 336, whole, cracked, broken.
constexpr uint16_t kWallCellWidth = 312;
// The cell index set through SetAnimPos chooses which of the three cells shows.
constexpr uint16_t kWallCellHeight = 336;

}  // namespace

// There are no walls of its own, so the floor comes from FloorDist.
const TzLevelLayout kSector0005Layout = {
    .Archive = u"0005",
    .WallsDist = 8.65f,
    .FloorDist = 4.7f,
    .SkyWidth = 30,
    .RainMask = u"BK3r.png",
    .Pictures = kPictures,
    .Walls = {},
    .Spots = kSpots,
};

TzsS_0005::TzsS_0005() : TzLevelScene(u"TzsS_0005", kSector0005Layout) {}

void TzsS_0005::Initializate() {
  TzLevelScene::Initializate();
  AddNightLighting(*this, kLights);
  CreateWeather(riHight, wiHight);

  const TzPoint2f wall = Spot(u"old_wall");
  fWall = Sprites_Background_Near()->NewAnim_(u"0005:Wall.png#L", u"", wall.X * 120, wall.Y * 120, kWallCellWidth,
                                              kWallCellHeight, 1, kWallCellWidth, kWallCellHeight, 0);
  // Paused, so the frame changes only when Strike or BreakWall calls SetAnimPos.
  fWall->Pause();
  fWall->SetAnimPos(0);

  // The post's scorched foot shows from the first strike on.
  const TzPoint2f strike = Spot(u"strike");
  fScorch = Sprites_Background_Near()->NewImage_(u"0005:Scorch.png#L", u"", strike.X * 120, 4.2f * 120, 240, 120, 1);
  // Hidden until the first strike raises its alpha, and never hidden again.
  fScorch->mColor.A = 0;

  // The bolt from the clouds down to the lamp's head, drawn added on black.
  const TzPoint2f head = Spot(u"lamp_head");
  fBolt = Sprites_Background_Near()->NewImage(u"0001:F02.png#L", u"", head.X, head.Y - kBoltHeight / 2,
                                              kSizeAspectOfOther, kBoltHeight, 2);
  fBolt->SetBlending(bmAdd);
  // Stays invisible until Update derives its alpha from fFlash.
  fBolt->mColor.A = 0;
  // Starts with zero brightness; Update sets it every frame from fFlash.
  fStrikeLight = AddLevelLight(*this, {head.X, head.Y, {0.75f, 0.85f, 1, 1}, 12, 0});

  for (const TzLooseItem& item : kLooseItems) DropInventoryItem(item.Class, item.X, item.Y, 1, -1);
  PlaceMetalBox();
  AddTimeEvent(kFirstLineDelay, [this] { Talk(); });
  AddTimeEvent(kFirstStrike, [this] { Strike(); });
}

void TzsS_0005::PlaceMetalBox() {
  const TzPoint2f at = Spot(u"metal_box");
  auto* box = fWorld->NewEntity<TzMetallBox01>(at.X, at.Y);
  box->mName = ResStr(u"Металлическая коробка");
  // The medicines against everything the street does to the hero.
  const TzInventoryItemClass loot[] = {
      InventoryItemClass<TzII_Bandage_01>(),  InventoryItemClass<TzII_AntiChemical_01>(),
      InventoryItemClass<TzII_Antibiotics_01>(), InventoryItemClass<TzII_AntiRad_01>(),
      InventoryItemClass<TzII_RegenGel_01>(), InventoryItemClass<TzII_Stimulator_01>(),
  };
  // If there is no inventory, the box is placed empty.
  if (TzInventory* inventory = MainInventory(box))
    for (const TzInventoryItemClass& item : loot) inventory->Insert(item, 1, -1);
}

// Reports 0, the whole wall, when the sprite does not exist.
int TzsS_0005::WallFrame() const { return fWall ? static_cast<int>(fWall->AnimPos()) : 0; }

void TzsS_0005::Update(float aTimeDelta) {
  TzLevelScene::Update(aTimeDelta);
  if (Paused()) return;
  // fFlash falls from 1 to 0 over 0.6 s and is clamped at 0, so the light and the bolt end fully
  // dark.
  fFlash = std::max(0.0f, fFlash - aTimeDelta / kFlashTime);
  // A flash flickers as it fades.
  const float flicker = 0.7f + 0.3f * std::cos(70 * fFlash);
  fStrikeLight->Highlight = kFlashHighlight * fFlash * flicker;
  fBolt->mColor.A = std::min(1.0f, 1.5f * fFlash * flicker);
  // Same arming pattern as 0004: an empty cast before the radio dies cannot finish the scene.
  if (fWaitForAttackers && fAttackers.Alive() == 0) {
    fWaitForAttackers = false;
    Finish();
  }
}

void TzsS_0005::Talk() {
  PlayLevelLines(*this, {
                            {u"Brann", ResStr(u"Тильда, я на улице с фонарём. Гроза прямо над головой."), 5, 3},
                            {u"Tilde", ResStr(u"Не стой у фонарного столба! Молния бьёт в самое высокое место."), 7, 4},
                            {u"Brann", ResStr(u"Понял. Тут рядом металлический ящик, посмотрю, что в нём."), 5, 0},
                        });
}

void TzsS_0005::Strike() {
  // Counted first, so the comparisons below use 1-based counts: 1 at 14 s, 2 at 21 s, 3 at 28 s.
  ++fStrikes;
  fFlash = 1;
  fScorch->mColor.A = 1;
  if (fHero) fHero->PlaySound(u"Sounds:Surround\\T1.wav", 1, false);
  HurtByThePost();
  if (fStrikes == 1) ShowDialog(u"Brann", ResStr(u"Ого! Прямо в фонарь... Хорошо, что я там не стоял."), 5);
  // The second strike, at 21 s, moves the wall to its cracked cell.
  if (fStrikes == kWallCracks) {
    fWall->SetAnimPos(1);
    ShowDialog(u"Brann", ResStr(u"Опять! Старая стена рядом вся пошла трещинами."), 5);
  }
  // The third strike, at 28 s, breaks the wall and brings the attackers.
  if (fStrikes == kWallBreaks) BreakWall();
  // Rescheduled unconditionally, so strikes keep coming every 7 s for as long as the scene runs,
  // and each one still hurts anyone by the post.
  AddTimeEvent(kStrikeInterval, [this] { Strike(); });
}

void TzsS_0005::HurtByThePost() {
  const TzPoint2f strike = Spot(u"strike");
  std::vector<TzCharacterEntity*> struck;
  for (const auto& item : fWorld->Items()) {
    auto* character = dynamic_cast<TzCharacterEntity*>(item.get());
    // The dead and anyone with no health left are skipped.
    if (!character || character->Dead() || character->Health() <= 0) continue;
    const TzPoint2f at = character->Position();
    if (std::fabs(at.X - strike.X) <= kStrikeAreaWidth / 2 && std::fabs(at.Y - strike.Y) <= kStrikeAreaHeight / 2)
      struck.push_back(character);
  }
  // Collected first: a death may change the world's list.
  for (TzCharacterEntity* character : struck) {
    // The world's attack-damage table is reset and set to burns before each hit, then reset again
    // after the loop, so the values do not outlast the strike.
    fWorld->ResetAttackDamages();
    fWorld->mAttackDamages[dtBurns] = kStrikeBurns;
    // Each character in the area loses 12 health per strike, whether hero or creature.
    character->HealthDamage(kStrikeHealthDamage);
  }
  fWorld->ResetAttackDamages();
}

void TzsS_0005::BreakWall() {
  fWall->SetAnimPos(2);
  // A pilgrim comes round the heap on the right.
  fAttackers.Add(SpawnCreature(*fWorld, lcPiligrim, kRightAttackerX, kAttackerY));
  // Dogs out of the hole in the wall, the second a little later.
  const TzPoint2f hole = Spot(u"old_wall");
  // The first dog comes out of the wall at once, at the wall's X.
  fAttackers.Add(SpawnCreature(*fWorld, lcDoggy, hole.X, kAttackerY));
  // hole is captured by value because the lambda runs 6 s after this function has returned.
  AddTimeEvent(kSecondDogDelay, [this, hole] { fAttackers.Add(SpawnCreature(*fWorld, lcDoggy, hole.X, kAttackerY)); });
  if (fHero) fHero->PlaySound(u"Sounds:Surround\\BreakWall.mp3", 1, false);
  PlayLevelLines(*this,
                 {
                     {u"Brann", ResStr(u"Стена рухнула! Оттуда что-то лезет..."), 4, 2},
                     {u"Tilde", ResStr(u"Бранн... сл...шь? ...омехи... не могу... ...держись..."), 6, 3},
                     {u"Brann", ResStr(u"Тильда! Тильда, ответь!.. Чёрт, связь пропала."), 5, 0},
                 },
                 [this] { RadioDies(); });
}

// Arms the wait only after the radio lines have played.
void TzsS_0005::RadioDies() { fWaitForAttackers = true; }

void TzsS_0005::Finish() {
  ShowDialog(u"Brann", ResStr(u"Отбился. Уходить надо отсюда - через люк, вниз."), 6);
  const TzPoint2f exit = Spot(u"exit");
  // The manhole exit leads down into sector 0006, taken by type.
  fWorld->NewEntity<TzDownArrowExit>(exit.X, exit.Y)->mNextScene = SceneClassOf<TzsS_0006>();
}
