/*
 * Bridges the hero to the sector scene's interface. Each function casts the world scene to
 * TzSectorScene and forwards the call only when the cast succeeds. In any other scene, or with a
 * null scene, the calls do nothing and BackPackVisible reports false.
 */
#include "Actors/zgHeroScene.h"

#include "Sector/zSectorScene.h"
#include "zgScenes.h"

namespace HeroScene {

namespace {
// dynamic_cast yields null both for a null scene and for a scene of another class.
TzSectorScene* Sector(TzWorldScene* aScene) { return dynamic_cast<TzSectorScene*>(aScene); }
}  // namespace

void SetHealthIndicator(TzWorldScene* aScene, long double aHealth, long double aMaxHealth) {
  if (TzSectorScene* sector = Sector(aScene)) sector->SetHealthIndicator(aHealth, aMaxHealth);
}
void SetDamageIndicator(TzWorldScene* aScene, TzDamageType aDamageType, long double aValue) {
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
void ShowPDA(TzWorldScene* aScene) {
  if (TzSectorScene* sector = Sector(aScene)) sector->ShowPDA();
}
void StartDeathEffect(TzWorldScene* aScene) {
  if (TzSectorScene* sector = Sector(aScene)) sector->mShowDeathEffect = true;
}
void SayDeathLine(TzWorldScene* aScene, const TzString& aAvatarName, const TzString& aText, float aDuration) {
  if (TzSectorScene* sector = Sector(aScene)) sector->ShowDeathDialog(aAvatarName, aText, aDuration);
}
// Needs no scene: the menu class is looked up by its registered name.
TzSceneClass GameMenuClass() { return FindSceneClass(kGameMenuScene); }

void LayOutRobot(TzWorldScene* aScene, float aX, float aY, TzEntityDirection aDirection) {
  if (TzSectorScene* sector = Sector(aScene)) sector->LayOutRobot(aX, aY, aDirection);
}

}  // namespace HeroScene
