// The hero's calls into the scene that shows him, in one place: indicators, pocket and
// backpack slots, dialogue lines, the PDA and the death effect. A scene that is not a sector
// scene (a bare world in tests and tools) takes none of them.
#pragma once

#include <cstdint>

#include "Core/zTypes.h"
#include "Scene/zScenes.h"
#include "World/zEntity.h"

namespace HeroScene {

// Health and maximum go over whole: the percent shown rounds from their exact ratio.
void SetHealthIndicator(TzWorldScene* aScene, long double aHealth, long double aMaxHealth);
void SetDamageIndicator(TzWorldScene* aScene, TzDamageType aDamageType, long double aValue);
void UpdateSlots(TzWorldScene* aScene);
void ShowBackPack(TzWorldScene* aScene);
bool BackPackVisible(TzWorldScene* aScene);
void ShowPDA(TzWorldScene* aScene);
void StartDeathEffect(TzWorldScene* aScene);
// A line of the death sequence: shown although the hero is dead.
void SayDeathLine(TzWorldScene* aScene, const TzString& aAvatarName, const TzString& aText, float aDuration);
// Where the scene goes once the hero has died.
TzSceneClass GameMenuClass();
// The companion robot at (aX, aY), facing aDirection.
void LayOutRobot(TzWorldScene* aScene, float aX, float aY, TzEntityDirection aDirection);

}  // namespace HeroScene
