// Sector 0004, the rubble courtyard: a sated pilgrim over his bones, the robot's search for the
// lighter under the rubble, a postman who comes out of the doorway spitting acid, and the gap
// on the right that leads on.
#pragma once

#include "Levels/zgLevel.h"
#include "Levels/zgLevelCast.h"

extern const TzLevelLayout kSector0004Layout;

class TzsS_0004 : public TzLevelScene {
 public:
  TzsS_0004();
  void Initializate() override;
  void Update(float aTimeDelta) override;

  // Seconds from the start to the first line.
  static constexpr float kFirstLineDelay = 3;
  // How long the sated pilgrim dozes when nobody disturbs him (seconds).
  static constexpr float kSatedSleep = 1e6f;

  const TzLevelCast& Postman() const { return fPostman; }

 private:
  void PlaceSatedPiligrim();
  void Talk();
  void PostmanComesOut();
  void Finish();

  TzLevelCast fPostman;
  bool fWaitForPostman = false;
};
