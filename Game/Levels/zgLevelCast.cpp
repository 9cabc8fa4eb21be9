/*
 * Keeps weak handles to the creatures a script sent in, counts the ones still fighting, and spawns
 * a creature of a given kind already set on its aggressive AI state.
 */
#include "Levels/zgLevelCast.h"

#include <algorithm>

#include "Actors/zgDoggy.h"
#include "Actors/zgPiligrim.h"
#include "Actors/zgPostman.h"
#include "World/zAI_States.h"

void TzLevelCast::Add(TzEntity* aEntity) {
  if (aEntity) fMembers.emplace_back(aEntity);
}

// A member counts only while its weak handle still resolves, it is not dead and its health is
// above zero.
int TzLevelCast::Alive() const {
  return static_cast<int>(std::count_if(fMembers.begin(), fMembers.end(), [](const TzWeakRef<TzEntity>& aMember) {
    return aMember && !aMember->Dead() && aMember->Health() > 0;
  }));
}

// The switch has no default, so a value outside the three kinds, like a failed NewEntity, gives
// null.
TzEntity* SpawnCreature(TzWorld& aWorld, TzLevelCreature aCreature, float aX, float aY) {
  TzAICharacterEntity* creature = nullptr;
  switch (aCreature) {
    case lcDoggy: creature = aWorld.NewEntity<TzDoggy>(aX, aY); break;
    case lcPostman: creature = aWorld.NewEntity<TzPostman>(aX, aY); break;
    case lcPiligrim: creature = aWorld.NewEntity<TzPiligrim>(aX, aY); break;
  }
  if (!creature) return nullptr;
  TzAI_Unit& ai = creature->AIUnit();
  ai.SetCurrentState(ai.GetState<TzAI_State_Agressive>());
  return creature;
}
