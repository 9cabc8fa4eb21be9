// A level's spoken lines in a row: each line shows, then the next follows after its delay. The
// row runs on the scene's time events, so it stops while the game is paused and ends with the
// scene.
#pragma once

#include <vector>

#include "Core/zTypes.h"

class TzSectorScene;

struct TzLevelLine {
  TzString Avatar;  // "Brann", "Tilde", "Pilot", ...: the picture "UI:Avatars\" + Avatar + ".jpg"
  TzString Text;
  float Duration;   // seconds on screen
  float Delay;      // seconds until the next line, or until the row's end
};

// Shows the first line now; aDone (when given) runs the last line's delay after it.
void PlayLevelLines(TzSectorScene& aScene, std::vector<TzLevelLine> aLines, TzCallbackObj aDone = {});
