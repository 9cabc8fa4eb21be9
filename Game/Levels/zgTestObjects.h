// A developer sector for the world objects on the training ground, left to right: a water
// patch, a barrel, a usable zone, the hero, a crate, a dumpster, a metal box with loot, the
// paper with the code, a gate (a breakable block) carrying a code lock whose code removes it and
// opens a left exit to the training ground, and a sprung platform. The hero carries cocktails in
// his first pocket and a lighter. What happens to the objects is written to the log, one line
// per change ("Objects: crate broken"), so a scripted run can wait on it and a test read it.
#pragma once

#include "Levels/zgTraining.h"
#include "Objects/zgCodeLock.h"
#include "Objects/zgWorldObjects.h"

class TzsTestObjects : public TzsTraining {
 public:
  static constexpr char16_t kCode[] = u"17492";
  static constexpr float kGateX = 6.5f;

  void Initializate() override;
  void Update(float aTimeDelta) override;
  // A developer sector starts as built, whatever an earlier run saved: the same script gives
  // the same run.
  void LoadGameStatus() override {}

  TzCodeLock* Lock() const { return fLock.Get(); }
  TzBreakable* Gate() const { return fGate.Get(); }

 private:
  // What the log was last told; each field is one kind of line.
  struct Watched {
    bool CrateBroken = false, DumpsterRolling = false, BottleBurning = false, Ripple = false;
    int BoardsLying = 0, MedKitsCarried = 0, BurningPools = 0;
    TzCodeLockState Lock = clsClosed;
    bool operator==(const Watched&) const = default;
  };

  void OpenGate();
  Watched Look() const;
  void Report(const Watched& aNow);

  TzWeakRef<TzCodeLock> fLock;
  TzWeakRef<TzBreakable> fGate;
  TzWeakRef<TzWoodenCrate> fCrate;
  TzWeakRef<TzDumpster01> fDumpster;
  Watched fWatched;
};
