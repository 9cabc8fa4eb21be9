// A developer sector in a storm on sector 0001's street: every kind of weather at its strongest,
// three lines said in the first two seconds and, from the third, each one-shot effect once in view.
#pragma once

#include "Levels/zgLevel.h"

class TzsTestWeather : public TzLevelScene {
 public:
  TzsTestWeather();

  void Initializate() override;

 private:
  void ShowEffects();
};
