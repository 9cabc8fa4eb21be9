// Sector 0003, the flooded underpass. A torn cable hangs over the basin: when the transformer
// of 0002 was left on, the water is live (sparks, shocks at random intervals to whoever wades
// in) and the talk warns of it; switched off again, the water is harmless and the talk says so.
// Across the water lie crates and a dismantled truck. When the hero climbs out on the left
// bank, two pilgrims come at him from the stairs; once both are dead, the truck gets its lines
// and the stairs on the left lead on. The robot finds lighter fluid under the barrel.
#pragma once

#include "Levels/zgLevel.h"
#include "Levels/zgLevelCast.h"
#include "Objects/zgWorldObjects.h"

const TzLevelLayout& Sector0003Layout();

// The live water's area: centred on the spot "puddle_trigger".
inline constexpr float kSector0003PuddleWidth = 12, kSector0003PuddleHeight = 1;
// Health a shock takes, and the burns it adds.
inline constexpr float kSector0003ShockHealth = 3, kSector0003ShockBurns = 0.03f;

class TzsS_0003 : public TzLevelScene {
 public:
  TzsS_0003();
  ~TzsS_0003() override;
  void Initializate() override;
  void Update(float aTimeDelta) override;

  bool PuddleLive() const { return fPuddleLive; }
  TzCustomArrowExit* Exit() const { return fExit.Get(); }
  const TzLevelCast& Piligrims() const { return fPiligrims; }

  // Seconds from the start to the first line.
  static constexpr float kFirstLineDelay = 3;
  // The second pilgrim follows the first after so long (seconds).
  static constexpr float kSecondPiligrimDelay = 3;

 private:
  void SetUpLighting();
  void PlaceEntities();
  bool InPuddle(const TzEntity& aEntity) const;
  void UpdatePuddle(float aTimeDelta);
  void Shock(TzEntity& aEntity);
  void PiligrimsCome();
  void CreateExit();

  void Talk();
  // The talk goes on by what the hero did with the transformer.
  void WarnLiveWater();
  void TellWaterIsSafe();
  // The last line opens the stairs.
  void SayTruck();

  TzWeakRef<TzCustomArrowExit> fExit;
  TzLevelCast fPiligrims;
  bool fWatchBank = true;
  PzLightSource fCableLight = nullptr;
  bool fPuddleLive = false;
  bool fWatchTruck = true;
  float fNextSpark = 0;
  float fNextShock = 0;
};
