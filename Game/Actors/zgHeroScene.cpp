#include "Actors/zgHeroScene.h"

#include "Sector/zSectorScene.h"
#include "zgScenes.h"

namespace HeroScene {

namespace {
TzSectorScene* Sector(TzWorldScene* aScene) { return dynamic_cast<TzSectorScene*>(aScene); }
}  // namespace

void SetHealthIndicator(TzWorldScene* aScene, float aValue) {
  if (TzSectorScene* sector = Sector(aScene)) sector->SetHealthIndicator(aValue, 1);
}
void SetDamageIndicator(TzWorldScene* aScene, TzDamageType aDamageType, float aValue) {
  if (TzSectorScene* sector = Sector(aScene)) sector->SetDamageIndicator(aDamageType, aValue);
}
void UpdateSlots(TzWorldScene* aScene) {
  if (TzSectorScene* sector = Sector(aScene)) sector->UpdateUI_Slots();
}
void ShowBackPack(TzWorldScene* aScene) {
  if (TzSectorScene* sector = Sector(aScene)) sector->ShowBackPack();
}
bool BackPackVisible(TzWorldScene* aScene) {
  TzSectorScene* sector = Sector(aScene);
  return sector && sector->BackPackVisible();
}
void ShowPDA(TzWorldScene*) {}
void StartDeathEffect(TzWorldScene*) {}
void SayDeathLine(TzWorldScene*, const TzString&, const TzString&, float) {}
TzSceneClass GameMenuClass() { return FindSceneClass(kGameMenuScene); }

void LayOutRobot(TzWorldScene* aScene, float aX, float aY, TzEntityDirection aDirection) {
  if (TzSectorScene* sector = Sector(aScene)) sector->LayOutRobot(aX, aY, aDirection);
}

}  // namespace HeroScene
