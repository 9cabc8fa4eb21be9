// The start scene: the logo on black, a changing tip, the music, and the texture cache warmed
// with every texture of earlier runs, one per frame under a progress gauge; then the game menu.
#pragma once

#include <cstdint>
#include <vector>

#include "Scene/zStdScene.h"

class TzUI_Gauge;
class TzUI_Label;

class TzsInit : public TzStdScene {
 public:
  void Initializate() override;
  void Update(float aTimeDelta) override;

  int32_t Counter() const { return fCounter; }
  TzUI_Label* LoadingText() const { return fLoadingText; }
  TzUI_Gauge* ProgressGauge() const { return fProgressGauge; }

  static constexpr int kTipCount = 16;
  static constexpr float kTipInterval = 3.0f;
  // Where the gauge starts, so it never shows empty.
  static constexpr int kGaugeLead = 20;

 private:
  void ShowRandomTip();

  int32_t fCounter = 0;
  TzUI_Label* fLoadingText = nullptr;
  TzUI_Gauge* fProgressGauge = nullptr;
  // The renderer's list as it was when the scene started (every load adds its name to it).
  std::vector<TzString> fTextures;
};

// The tip of that index (0..15), through the language table.
TzString LoadingTip(int aIndex);
// Appends every ".mp3" member of the archive to the sound manager's play list, in the
// archive's order; nothing when the archive cannot be mounted.
void AddMusicFromArchive(const TzString& aArchiveName);
