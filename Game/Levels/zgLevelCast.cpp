#include "Levels/zgLevelCast.h"

#include <algorithm>

void TzLevelCast::Add(TzEntity* aEntity) {
  if (aEntity) fMembers.emplace_back(aEntity);
}

int TzLevelCast::Alive() const {
  return static_cast<int>(std::count_if(fMembers.begin(), fMembers.end(), [](const TzWeakRef<TzEntity>& aMember) {
    return aMember && !aMember->Dead() && aMember->Health() > 0;
  }));
}
