// Sector 0007, the square by the Library: the last stand. Waves of creatures come out of the
// alleys at both ends on a fixed schedule, harder towards the end, while the helicopter comes
// in; when the last wave's time is up and the hero lives, the closing comic begins.
#pragma once

#include <span>

#include "Levels/zgLevel.h"
#include "Levels/zgLevelCast.h"

extern const TzLevelLayout kSector0007Layout;

struct TzWaveSpawn {
  TzLevelCreature Creature;
  bool Left;  // out of the left alley (x = -14), else the right one (x = +14)
};

struct TzWave {
  float Time;  // seconds from the sector's start
  std::span<const TzWaveSpawn> Spawns;
};

// The schedule and the time the helicopter lands (the last wave's timer).
std::span<const TzWave> Sector0007Waves();

class TzsS_0007 : public TzLevelScene {
 public:
  TzsS_0007();
  void Initializate() override;

  static constexpr float kFirstLineDelay = 2;
  static constexpr float kRescueTime = 128;
  static constexpr float kSpawnX = 14;
  static constexpr float kSpawnY = 3.5f;

  int WavesCome() const { return fWavesCome; }
  const TzLevelCast& Creatures() const { return fCreatures; }
  bool Rescued() const { return fRescued; }

 private:
  void Talk();
  void Wave(const TzWave& aWave);
  void Rescue();

  int fWavesCome = 0;
  bool fRescued = false;
  TzLevelCast fCreatures;
};
