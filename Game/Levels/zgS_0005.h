// Sector 0005, the street of the lone lamp post: the lightning strikes the post again and again,
// cracks and then breaks the old wall on the left, and the creatures behind it attack from both
// sides while the radio dies. The way on is the manhole on the right.
#pragma once

#include "Levels/zgLevel.h"
#include "Levels/zgLevelCast.h"

class TzAnimTextureSprite;
class TzTextureSprite;

extern const TzLevelLayout kSector0005Layout;

class TzsS_0005 : public TzLevelScene {
 public:
  TzsS_0005();
  void Initializate() override;
  void Update(float aTimeDelta) override;

  static constexpr float kFirstLineDelay = 2;
  // The first strike and the time between strikes; the wall cracks at the second strike and
  // breaks at the third.
  static constexpr float kFirstStrike = 14;
  static constexpr float kStrikeInterval = 7;
  static constexpr int kWallCracks = 2;
  static constexpr int kWallBreaks = 3;
  // Damage to every character standing by the post when the lightning strikes.
  static constexpr float kStrikeHealthDamage = 12;
  static constexpr float kStrikeBurns = 0.15f;

  int StrikeCount() const { return fStrikes; }
  // The old wall's frame: 0 whole, 1 cracked, 2 broken.
  int WallFrame() const;
  PzLightSource StrikeLight() const { return fStrikeLight; }
  const TzLevelCast& Attackers() const { return fAttackers; }

 private:
  void PlaceMetalBox();
  void Talk();
  void Strike();
  void HurtByThePost();
  void BreakWall();
  void RadioDies();
  void Finish();

  TzAnimTextureSprite* fWall = nullptr;
  TzTextureSprite* fScorch = nullptr;
  TzTextureSprite* fBolt = nullptr;
  PzLightSource fStrikeLight = nullptr;
  float fFlash = 0;
  int fStrikes = 0;
  TzLevelCast fAttackers;
  bool fWaitForAttackers = false;
};
