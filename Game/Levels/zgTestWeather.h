// A developer sector in a storm on sector 0001's street: every kind of weather at its strongest,
// three lines said in the first two seconds and, from the third, each one-shot effect once in view.
#pragma once

#include <memory>

#include "Sector/zSectorScene.h"

class TzSectorWeather;

class TzsTestWeather : public TzSectorScene {
 public:
  TzsTestWeather();
  ~TzsTestWeather() override;

  void Initializate() override;
  void Finalizate() override;
  void Update(float aTimeDelta) override;
  void CreateBounds() override;

  TzSectorWeather* Weather() const { return fWeather.get(); }

 private:
  void ShowEffects();

  std::unique_ptr<TzSectorWeather> fWeather;
};
