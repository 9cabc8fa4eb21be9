// Frame costs gathered per scene and reported as percentiles: how smooth each scene ran.
#pragma once

#include <vector>

#include "zTypes.h"

struct TzFrameTimeSummary {
  TzString Scene;
  size_t Frames = 0;
  double P50 = 0, P90 = 0, P99 = 0, Max = 0;  // milliseconds
};

class TzFrameTimes {
 public:
  // One frame's cost in milliseconds, filed under the scene that was on top.
  void Add(const TzString& aScene, double aMilliseconds);
  // One summary per scene, in the order the scenes first appeared. Percentiles by nearest rank:
  // the smallest cost that at least that share of the scene's frames does not exceed.
  std::vector<TzFrameTimeSummary> Summaries() const;
  // A heading and one line per scene ("TzsInit: 120 frames, p50 3.1 ms, ..."); empty without frames.
  std::vector<TzString> ReportLines() const;

 private:
  struct TzSceneFrames {
    TzString Scene;
    std::vector<double> Costs;
  };
  std::vector<TzSceneFrames> fScenes;
};
