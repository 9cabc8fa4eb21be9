/*
 * Sets up the training ground on sector 0001's layout: its lighting and sky, the hero at
 * kHeroStart, and a dummy that targets him, kept in fDummy.
 */
#include "Levels/zgTraining.h"

#include "Levels/zgS_0001.h"

TzsTraining::TzsTraining() : TzLevelScene(u"TzsTraining", Sector0001Layout()) {}

void TzsTraining::Initializate() {
  TzLevelScene::Initializate();
  SetUpSector0001Lighting(*this);
  CreateSky();
  if (fHero) fHero->SetPosition(kHeroStart);
  TzDummy* dummy = fWorld->NewEntity<TzDummy>(kDummyStart.X, kDummyStart.Y);
  dummy->SetTarget(fHero);
  fDummy = dummy;
}
