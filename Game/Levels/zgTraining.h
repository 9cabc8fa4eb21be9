// The training ground: sector 0001's street with the hero at the left and a sparring dummy to
// his right, for trying moves and blows without the story.
#pragma once

#include "Actors/zgDummy.h"
#include "Levels/zgLevel.h"

class TzsTraining : public TzLevelScene {
 public:
  static constexpr TzPoint2f kHeroStart{-7, 3.5f};
  static constexpr TzPoint2f kDummyStart{-4, 3.5f};

  TzsTraining();
  void Initializate() override;

  // The dummy while it exists.
  TzDummy* Dummy() const { return fDummy.Get(); }

 private:
  TzWeakRef<TzDummy> fDummy;
};
