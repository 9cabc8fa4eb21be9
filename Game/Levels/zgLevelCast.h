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

 private:
  std::vector<TzWeakRef<TzEntity>> fMembers;
};
