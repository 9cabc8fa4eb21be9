/*
 * Stores each scene's frame costs, in the order the scenes first appeared, and turns them into
 * nearest-rank percentiles and text lines. Add files a cost under its scene, Summaries sorts a
 * copy of each scene's costs, and ReportLines formats those summaries with one decimal per value.
 */
#include "zFrameTimes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "zStrings.h"

namespace {

double NearestRank(const std::vector<double>& aSorted, double aPercent) {
  // Example for 120 frames at 90: ceil(0.9 * 120) = 108, so the 108th smallest cost (index 107) is
  // taken. The clamp turns a rank of 0 into 1. Add creates a scene only together with its first
  // cost, so every list here holds at least one value and the index stays in range.
  const auto rank = static_cast<size_t>(std::ceil(aPercent / 100.0 * static_cast<double>(aSorted.size())));
  return aSorted[std::clamp<size_t>(rank, 1, aSorted.size()) - 1];
}

TzString Milliseconds(double aValue) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.1f", aValue);
  return FromUtf8(text);
}

}  // namespace

void TzFrameTimes::Add(const TzString& aScene, double aMilliseconds) {
  // Scenes are matched by exact string equality with a linear search.
  auto it = std::find_if(fScenes.begin(), fScenes.end(), [&](const TzSceneFrames& s) { return s.Scene == aScene; });
  if (it == fScenes.end()) it = fScenes.insert(fScenes.end(), TzSceneFrames{aScene, {}});
  it->Costs.push_back(aMilliseconds);
}

std::vector<TzFrameTimeSummary> TzFrameTimes::Summaries() const {
  std::vector<TzFrameTimeSummary> result;
  for (const TzSceneFrames& s : fScenes) {
    std::vector<double> sorted = s.Costs;
    std::sort(sorted.begin(), sorted.end());
    result.push_back({s.Scene, sorted.size(), NearestRank(sorted, 50), NearestRank(sorted, 90),
                      NearestRank(sorted, 99), sorted.back()});
  }
  return result;
}

std::vector<TzString> TzFrameTimes::ReportLines() const {
  std::vector<TzString> lines;
  if (fScenes.empty()) return lines;
  lines.push_back(u"Frame CPU time per scene (p50, p90, p99, max):");
  for (const TzFrameTimeSummary& s : Summaries())
    lines.push_back(s.Scene + u": " + IntToStr(static_cast<int64_t>(s.Frames)) + u" frames, p50 " + Milliseconds(s.P50) +
                    u" ms, p90 " + Milliseconds(s.P90) + u" ms, p99 " + Milliseconds(s.P99) + u" ms, max " +
                    Milliseconds(s.Max) + u" ms");
  return lines;
}
