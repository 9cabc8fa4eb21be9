// Sector 0001, the first street and the start of a new game: the hero wakes poisoned under a
// sodium lamp, Tilde finds him on the radio once he climbs high enough, the stimulator brings
// him round, and the way on opens once the talk is over and the robot is in his backpack.
#pragma once

#include "Levels/zgLevel.h"
#include "Objects/zgWorldObjects.h"

class TzParticlesSprite;

// The street's layout (Content/0001/layout.txt), shared by the developer sectors on it.
const TzLevelLayout& Sector0001Layout();
// The street's lighting: the dim main-layer light and the lamp's spot light that throws shadows.
void SetUpSector0001Lighting(TzSectorScene& aScene);

class TzsS_0001 : public TzLevelScene {
 public:
  TzsS_0001();
  ~TzsS_0001() override;
  void Initializate() override;
  void Update(float aTimeDelta) override;
  void OnHeroInteractWithInventoryItem(int32_t aMode, const TzString& aItemClassName, float aCount,
                                       float aState) override;

  bool CanLeave() const { return fCanLeave; }
  // The way to 0002 once it is open.
  TzCustomArrowExit* Exit() const { return fExit.Get(); }
  bool StimulatorUsed() const { return fStimulatorUsed; }
  bool WaitingForStimulator() const { return fWaitForStimulator; }
  TzParticlesSprite* Smoke() const { return fSmoke_Particles; }
  TzParticlesSprite* SecondSmoke() const { return fSmoke2_Particles; }

 private:
  void GiveStartingState();
  void CreateSmoke();
  TzParticlesSprite* NewSmoke(float aAngle, float aSpread, float aSpeed);
  void PlaceEntities();
  bool HeroCarriesRobot() const;
  // Opens the way to 0002.
  void CreateExit();

  // The radio talk, one method per line; each schedules the next.
  void Say01();
  void Say02();
  void Say03();
  void Say04();
  void Say05();
  void Say06();
  void Say07();
  void SayPlan();
  void AskForStimulator();
  void Say08();
  void Say09();
  void Say10();
  void Say11();
  void Say12();
  void Say13();
  void Say14();

  TzParticlesSprite* fSmoke_Particles = nullptr;
  TzParticlesSprite* fSmoke2_Particles = nullptr;
  bool fCanLeave = false;
  bool fStimulatorUsed = false;
  bool fWaitForStimulator = false;
  TzWeakRef<TzCustomArrowExit> fExit;
};
