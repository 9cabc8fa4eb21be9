#include "Levels/zgTraining.h"

#include "Levels/zgS_0001.h"

void TzsTraining::Initializate() {
  mWallsDist = kSector0001WallsDist;
  TzSectorScene::Initializate();
  BuildSector0001Layout(*this);
  if (fHero) fHero->SetPosition(kHeroStart);
  TzDummy* dummy = fWorld->NewEntity<TzDummy>(kDummyStart.X, kDummyStart.Y);
  dummy->SetTarget(fHero);
  fDummy = dummy;
}

void TzsTraining::CreateBounds() {
  TzSectorScene::CreateBounds();
  AddSector0001Walls(*this);
}
