// The creatures a level's script sent in and waits for. They are held weakly: one that dies
// and leaves the world simply stops counting.
#pragma once

#include <vector>

#include "World/zEntity.h"

class TzLevelCast {
 public:
  // A null entity (a class that could not be made) is not added.
  void Add(TzEntity* aEntity);
  // The members still in the world with health left.
  int Alive() const;
  int Count() const { return static_cast<int>(fMembers.size()); }
  // The member added aIndex-th, or null once it has left the world.
  TzEntity* Member(int aIndex) const { return fMembers.at(static_cast<size_t>(aIndex)).Get(); }

 private:
  std::vector<TzWeakRef<TzEntity>> fMembers;
};

// The kinds of creature a script sends in.
enum TzLevelCreature : uint8_t { lcDoggy, lcPostman, lcPiligrim };

// A creature of that kind at (aX, aY) in the world, roused at once: it goes for the hero.
TzEntity* SpawnCreature(TzWorld& aWorld, TzLevelCreature aCreature, float aX, float aY);
