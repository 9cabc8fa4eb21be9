// A developer sector for the world objects on the training ground, left to right: a water
// patch, a barrel, a usable zone, the hero, a crate, a dumpster, a metal box with loot, the
// paper with the code, a gate (a breakable block) carrying a code lock whose code removes it and
// opens a left exit to the training ground, and a sprung platform. The hero carries cocktails in
// his first pocket and a lighter.
#pragma once

#include "Levels/zgTraining.h"
#include "Objects/zgCodeLock.h"
#include "Objects/zgWorldObjects.h"

class TzsTestObjects : public TzsTraining {
 public:
  static constexpr char16_t kCode[] = u"17492";
  static constexpr float kGateX = 6.5f;

  void Initializate() override;
  // A developer sector starts as built, whatever an earlier run saved: the same script gives
  // the same run.
  void LoadGameStatus() override {}

  TzCodeLock* Lock() const { return fLock.Get(); }
  TzBreakable* Gate() const { return fGate.Get(); }

 private:
  void OpenGate();

  TzWeakRef<TzCodeLock> fLock;
  TzWeakRef<TzBreakable> fGate;
};
