// Sector 0006, the truck yard in the storm: a postman by the fence, the radio back and the
// pilot Юрий calling in, a cache under a hatch, a second postman from the alley, and the alley on
// the right that leads to the square.
#pragma once

#include "Levels/zgLevel.h"
#include "Levels/zgLevelCast.h"

class TzAnimTextureSprite;

extern const TzLevelLayout kSector0006Layout;

class TzsS_0006 : public TzLevelScene {
 public:
  TzsS_0006();
  void Initializate() override;
  void Update(float aTimeDelta) override;

  static constexpr float kFirstLineDelay = 2;
  // After the pilot's last line, the second postman comes out of the alley.
  static constexpr float kSecondPostmanDelay = 8;

  // Opens the hatch once and lays its cache out beside it; false when it was open already.
  bool OpenHatch();
  bool HatchOpen() const { return fHatchOpen; }
  const TzLevelCast& Postmen() const { return fPostmen; }

 private:
  void Talk();
  void SecondPostman();
  void Finish();

  TzAnimTextureSprite* fHatch = nullptr;
  TzWeakRef<TzEntity> fCache;  // the hatch's usable zone
  bool fHatchOpen = false;
  TzLevelCast fPostmen;
  bool fWaitForPostmen = false;
};
