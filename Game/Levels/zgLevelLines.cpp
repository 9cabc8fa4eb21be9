/*
 * Plays a row of dialogue lines by chaining scene time events. Each step shows one line and
 * schedules the next index after that line's delay. The one vector is shared by all pending
 * events.
 */
#include "Levels/zgLevelLines.h"

#include <memory>

#include "Sector/zSectorScene.h"

namespace {

using TzLines = std::shared_ptr<const std::vector<TzLevelLine>>;

void PlayFrom(TzSectorScene& aScene, const TzLines& aLines, size_t aIndex, const TzCallbackObj& aDone) {
  // Past the last line: for an empty row aDone runs at once, otherwise one last delay after the
  // final line.
  if (aIndex >= aLines->size()) {
    if (aDone) aDone();
    return;
  }
  const TzLevelLine& line = (*aLines)[aIndex];
  aScene.ShowDialog(line.Avatar, line.Text, line.Duration);
  // The time events belong to the scene: the row cannot outlive it.
  TzSectorScene* scene = &aScene;
  aScene.AddTimeEvent(line.Delay, [scene, aLines, aIndex, aDone] { PlayFrom(*scene, aLines, aIndex + 1, aDone); });
}

}  // namespace

void PlayLevelLines(TzSectorScene& aScene, std::vector<TzLevelLine> aLines, TzCallbackObj aDone) {
  // Moving the lines into a shared vector lets each pending lambda copy a pointer instead of the
  // whole row.
  PlayFrom(aScene, std::make_shared<const std::vector<TzLevelLine>>(std::move(aLines)), 0, aDone);
}
