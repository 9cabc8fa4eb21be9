// Sector 0002, the gated yard: a dog asleep by the grating that leads on, an electric code
// lock on the grating fed by the transformer across the yard, and the code on a paper nearby.
// The dog sleeps until the hero comes near or hurts it; once it is dead a pilgrim, drawn by the
// noise, comes in from the right.
// The transformer starts switched off; its switch toggles it and files the choice with the hero
// (switched off again: "0002-TransformatorDisabled"), which sector 0003 reads.
#pragma once

#include "Levels/zgLevel.h"
#include "Levels/zgLevelCast.h"
#include "Objects/zgCodeLock.h"
#include "Objects/zgWorldObjects.h"

class TzDoggy;

// The hero's attribute while the transformer of 0002 is switched off again.
inline constexpr char16_t kTransformatorDisabled[] = u"0002-TransformatorDisabled";
// The code of the lock on the grating.
inline constexpr char16_t kSector0002LockCode[] = u"17492";

const TzLevelLayout& Sector0002Layout();

class TzsS_0002 : public TzLevelScene {
 public:
  TzsS_0002();
  ~TzsS_0002() override;
  void Initializate() override;
  void Update(float aTimeDelta) override;

  bool TransformerOn() const { return fTransformerOn; }
  TzUsable* TransformerSwitch() const { return fSwitch.Get(); }
  TzBreakable* Grating() const { return fGrating.Get(); }
  TzCodeLock* Lock() const { return fLock.Get(); }
  TzCustomArrowExit* Exit() const { return fExit.Get(); }
  PzLightSource GateLamp(int aIndex) const { return fLamps[aIndex]; }
  TzDoggy* Dog() const;
  const TzLevelCast& Piligrim() const { return fPiligrim; }

  // Seconds from the start to the first line.
  static constexpr float kFirstLineDelay = 3;
  // The pilgrim comes this long after the dog's death (seconds).
  static constexpr float kPiligrimDelay = 4;

 private:
  void SetUpLighting();
  void PlaceGrating();
  void PlaceSwitch();
  void PlaceItems();
  void PlaceDog();
  void DogKilled();
  void PiligrimComes();
  // The switch: on feeds the lock and the gate lamps, off leaves them dead.
  void ToggleTransformer();
  void ShowTransformer();
  // The lock asks before it opens its pad.
  bool LockHasPower();
  void GateOpened();
  void GratingGone();
  // Sparks fly from the transformer while it is on and the lamps stutter with them.
  void UpdateSparks(float aTimeDelta);

  void Talk();

  TzWeakRef<TzUsable> fSwitch;
  TzWeakRef<TzBreakable> fGrating;
  TzWeakRef<TzCodeLock> fLock;
  TzWeakRef<TzCustomArrowExit> fExit;
  TzLevelCast fDog;
  TzLevelCast fPiligrim;
  bool fWatchDog = true;
  TzTextureSprite* fSwitchPicture = nullptr;
  TzTextureSprite* fGratingShadow = nullptr;
  PzLightSource fLamps[2] = {};
  bool fTransformerOn = false;
  bool fToldLockIsElectric = false;
  bool fToldSparks = false;
  float fNextSpark = 0;
  float fFlicker = 0;
};
