// A screen in memory behind the display controller: its modes, which switches it refuses, and
// every mode change, restore and gamma ramp it was given.
#pragma once

#include <vector>

#include "Core/zDisplay.h"

struct FakeScreen {
  std::vector<TzDeviceMode> Modes;
  TzDeviceMode Current{1280, 1024, 32, 60};
  std::vector<int> RefusedIndices;  // ChangeMode fails for these
  std::vector<int> ChangeCalls;
  int RestoreCalls = 0;
  bool GammaReadable = true;
  TzGammaRamp Original;
  std::vector<TzGammaRamp> GammaWrites;
};

class FakeDevice : public TzDisplayDevice {
 public:
  explicit FakeDevice(FakeScreen& aScreen) : fScreen(aScreen) {}
  bool EnumMode(int aIndex, TzDeviceMode& aMode) override {
    if (aIndex < 0 || static_cast<size_t>(aIndex) >= fScreen.Modes.size()) return false;
    aMode = fScreen.Modes[static_cast<size_t>(aIndex)];
    return true;
  }
  TzDeviceMode CurrentMode() override { return fScreen.Current; }
  bool ChangeMode(int aIndex) override {
    fScreen.ChangeCalls.push_back(aIndex);
    for (int r : fScreen.RefusedIndices)
      if (r == aIndex) return false;
    fScreen.Current = fScreen.Modes[static_cast<size_t>(aIndex)];
    return true;
  }
  void RestoreMode() override { fScreen.RestoreCalls++; }
  bool GetGammaRamp(TzGammaRamp& aRamp) override {
    if (fScreen.GammaReadable) aRamp = fScreen.Original;
    return fScreen.GammaReadable;
  }
  bool SetGammaRamp(const TzGammaRamp& aRamp) override {
    fScreen.GammaWrites.push_back(aRamp);
    return true;
  }

 private:
  FakeScreen& fScreen;
};
