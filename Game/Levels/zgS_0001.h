// Sector 0001, the first street: its play area, walls, car roof and ledges, the street lamp's
// spot light and the parallax pictures. The story comes with the level scripts.
#pragma once

#include <memory>

#include "Sector/zSectorScene.h"

class TzSectorWeather;

// Half width of the street's play area.
constexpr float kSector0001WallsDist = 14.05f;

// The street's wall boxes beyond the default bounds: the closed left part, the car roof and the
// ledges that can be jumped through from below.
void AddSector0001Walls(TzSectorScene& aScene);
// Lighting, the spot light and the pictures of every layer. Without the sector's archive one
// log line names it and the walls show as helper boxes, so the street stays playable.
void BuildSector0001Layout(TzSectorScene& aScene);

class TzsS_0001 : public TzSectorScene {
 public:
  TzsS_0001();
  ~TzsS_0001() override;
  void Initializate() override;
  void Finalizate() override;
  void Update(float aTimeDelta) override;
  void CreateBounds() override;

  TzSectorWeather* Weather() const { return fWeather.get(); }

 private:
  std::unique_ptr<TzSectorWeather> fWeather;
};
