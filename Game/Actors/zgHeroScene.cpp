#include "Actors/zgHeroScene.h"

#include "zgScenes.h"

namespace HeroScene {

void SetHealthIndicator(TzWorldScene*, float) {}
void SetDamageIndicator(TzWorldScene*, TzDamageType, float) {}
void UpdateSlots(TzWorldScene*) {}
void ShowBackPack(TzWorldScene*) {}
bool BackPackVisible(TzWorldScene*) { return false; }
void ShowPDA(TzWorldScene*) {}
void StartDeathEffect(TzWorldScene*) {}
void SayDeathLine(TzWorldScene*, const TzString&, const TzString&, float) {}
TzSceneClass GameMenuClass() { return FindSceneClass(kGameMenuScene); }

}  // namespace HeroScene
