#include "Levels/zgTestCharacters.h"

#include "Actors/zgDoggy.h"
#include "Actors/zgPiligrim.h"
#include "Actors/zgPostman.h"
#include "Actors/zgRobot.h"
#include "Items/zgItems_Equipment.h"
#include "Levels/zgS_0001.h"

namespace {
constexpr float kStreetY = 3.5f;
}  // namespace

TzsTestCharacter::TzsTestCharacter(const TzString& aClassName, float aHeroX)
    : TzLevelScene(aClassName, Sector0001Layout()), fHeroX(aHeroX) {}

void TzsTestCharacter::Initializate() {
  TzLevelScene::Initializate();
  SetUpSector0001Lighting(*this);
  if (fHero) fHero->SetPosition({fHeroX, kStreetY});
  Populate();
}

void TzsTestRobot::Populate() {
  fWorld->NewEntity<TzRobot>(-4, kStreetY);
  TzRobotHiddenItem::Build(fWorld.get(), 3, 4, InventoryItemClass<TzII_Gasoline_01>());
}

void TzsTestPostman::Populate() {
  auto* postman = fWorld->NewEntity<TzPostman>(4.5f, kStreetY);
  postman->TurnLeft();
  postman->mCharged = 2;
}

void TzsTestDoggy::Populate() {
  fWorld->NewEntity<TzDoggy>(3, kStreetY)->Sleep();
  DropInventoryItem(u"TzII_Bone_01", 0, kStreetY, 1, -1);
}

void TzsTestPiligrim::Populate() { fWorld->NewEntity<TzPiligrim>(4, kStreetY)->TurnLeft(); }
