#include "Levels/zgS_0007.h"

#include "Core/zLangUtils.h"
#include "Core/zLog.h"
#include "Core/zStrings.h"
#include "Levels/zgLevelLights.h"
#include "Levels/zgLevelLines.h"
#include "Slides/zgI_013.h"

namespace {

const TzLevelPicture kPictures[] = {
    {slBackground_Far, u"BK1.png#L", 0, 102, 3576, 492},
    {slBackground_Middle, u"BK2.png#L", 0, 60, 3600, 600},
    {slBackground_Near, u"BK3.png#L", 0, 168, 3648, 864},
    {slBackground_Near, u"BK3w.png#L", 0, 528, 2400, 144, lpReflect},
    {slBackground_Near, u"BK3s.png#L1", 0, 456, 3648, 288, lpShadowGround},
    {slForeground_Near, u"BK5.png#L", 0, 540, 3840, 120},
};

const TzLevelSpot kSpots[] = {
    {u"hero", 0, 3.5f},          {u"stone", 3, 4},           {u"spawn_left", -14, 3.5f},
    {u"spawn_right", 14, 3.5f}, {u"pickup", 0, 2},
};

// The square's two lamps, their spots throwing the fighters' shadows towards the middle.
const TzLevelLight kLights[] = {
    {-7.2f, -1.2f, {1, 0.8f, 0.45f, 1}, 30, 8, true, 80, 20, 35},
    {7.2f, -1.2f, {1, 0.8f, 0.45f, 1}, 30, 8, true, 100, 20, 35},
};

const char16_t* const kCreatureNames[] = {u"doggy", u"postman", u"piligrim"};

// Harder towards the end: single dogs first, then a pair from both sides; the one pilgrim comes
// with the last. Nine creatures: with the bullets the way here leaves, the fire bomb and the
// fists, a hero who keeps his head holds out.
const TzWaveSpawn kWave1[] = {{lcDoggy, true}};
const TzWaveSpawn kWave2[] = {{lcDoggy, false}};
const TzWaveSpawn kWave3[] = {{lcPostman, true}};
const TzWaveSpawn kWave4[] = {{lcDoggy, true}, {lcDoggy, false}};
const TzWaveSpawn kWave5[] = {{lcPostman, false}};
const TzWaveSpawn kWave6[] = {{lcDoggy, true}};
const TzWaveSpawn kWave7[] = {{lcPiligrim, true}, {lcDoggy, false}};

const TzWave kWaves[] = {
    {10, kWave1}, {25, kWave2}, {40, kWave3}, {56, kWave4}, {74, kWave5}, {92, kWave6}, {108, kWave7},
};

}  // namespace

const TzLevelLayout kSector0007Layout = {
    .Archive = u"0007",
    .WallsDist = 15,
    .FloorDist = 4.7f,
    .SkyWidth = 30,
    .RainMask = u"BK7R.png",
    .Pictures = kPictures,
    .Walls = {},
    .Spots = kSpots,
};

std::span<const TzWave> Sector0007Waves() { return kWaves; }

TzsS_0007::TzsS_0007() : TzLevelScene(u"TzsS_0007", kSector0007Layout) {}

void TzsS_0007::Initializate() {
  TzLevelScene::Initializate();
  AddNightLighting(*this, kLights);
  CreateWeather(riVeryHight, wiVeryHight);
  DropItemAt(u"TzII_Stone_01", u"stone");
  AddTimeEvent(kFirstLineDelay, [this] { Talk(); });
  for (const TzWave& wave : kWaves) AddTimeEvent(wave.Time, [this, &wave] { Wave(wave); });
  AddTimeEvent(kRescueTime, [this] { Rescue(); });
}

void TzsS_0007::Talk() {
  PlayLevelLines(*this, {
                            {u"Brann", ResStr(u"Юрий, я на площади у Библиотеки!"), 5, 3},
                            {u"Pilot", ResStr(u"Вижу тебя. Мне нужно минуты две, чтобы зайти против ветра. Продержись!"), 8, 6},
                            {u"Tilde", ResStr(u"Бранн, к тебе со всех сторон идут твари. Не подпускай их близко!"), 7, 0},
                        });
}

void TzsS_0007::Wave(const TzWave& aWave) {
  ++fWavesCome;
  // Told in the log, so that a replay can wait for the wave rather than for a guessed time.
  TzString told = u"Wave " + IntToStr(fWavesCome) + u":";
  for (const TzWaveSpawn& spawn : aWave.Spawns)
    told += TzString(&spawn == aWave.Spawns.data() ? u" " : u", ") + kCreatureNames[spawn.Creature] +
            (spawn.Left ? u" from the left" : u" from the right");
  LogAdd(told);
  for (const TzWaveSpawn& spawn : aWave.Spawns)
    fCreatures.Add(SpawnCreature(*fWorld, spawn.Creature, spawn.Left ? -kSpawnX : kSpawnX, kSpawnY));
  if (fWavesCome == 5) ShowDialog(u"Pilot", ResStr(u"Минута! Держись, я уже близко!"), 5);
  if (fWavesCome == static_cast<int>(std::size(kWaves))) ShowDialog(u"Pilot", ResStr(u"Захожу на посадку! Ещё чуть-чуть!"), 5);
}

void TzsS_0007::Rescue() {
  if (!fHero || fHero->State() == 0 || fHero->Health() <= 0) return;
  fRescued = true;
  ShowDialog(u"Pilot", ResStr(u"Запрыгивай!"), 3);
  SetNextScene(SceneClassOf<TzsI_013>());
  BrightOut(1, true);
}
