/*
 * Spawns leaves and paper beyond the right wall on a random timer, moves each item left and up or
 * down every frame, and frees it once it leaves the area. Each item tells its sprite to die when
 * freed. The wind owns the items, and each item removes itself through the wind, so the list is
 * walked back to front.
 */
#include "Sector/zgS_Wind_Utils.h"

#include <algorithm>

#include "Core/zUtils.h"
#include "Scene/zParticles.h"
#include "Scene/zSprites.h"
#include "Scene/zStdScene.h"

namespace {

struct TzGarbagePicture {
  const char16_t* Name;
  uint16_t W, H;
};

const TzGarbagePicture kLeafA{u"Obj:Garbage\\Leaf_A.png", 52, 54};
const TzGarbagePicture kLeafB{u"Obj:Garbage\\Leaf_B.png", 46, 48};
// By a draw below 10: leaves are the commoner.
const TzGarbagePicture kGarbage[10] = {
    kLeafA, kLeafB, {u"Obj:Garbage\\Paper_1.png", 57, 63}, {u"Obj:Garbage\\Paper_2.png", 61, 62},
    {u"Obj:Garbage\\Paper_3.png", 57, 59}, {u"Obj:Garbage\\Paper_4.png", 60, 58}, kLeafA, kLeafA, kLeafB, kLeafB,
};

}  // namespace

float WindSpawnDelay(TzWindIntensivity aIntensivity) {
  // For example, at wiLow the delay is 2 plus 1.4 times VibrationFactor seconds, and at
  // wiVeryHight it is 0.5 plus 0.4 times it.
  static const float kBase[4] = {2, 1.5f, 1, 0.5f};
  static const float kSpread[4] = {1.4f, 1.2f, 0.8f, 0.4f};
  const int i = std::min<int>(aIntensivity, wiVeryHight);
  return kBase[i] + kSpread[i] * VibrationFactor();
}

TzSpriteLayer* GarbageLayer(const TzStdScene& aScene, float aScale) {
  return aScale >= 0.5f ? aScene.Sprites_Foreground_Far() : aScene.Sprites_Background_Far();
}

TzFlyingGarbage::TzFlyingGarbage(TzSectorWind* aWind) : fWind(aWind) {
  const float y = 5 - 5 * static_cast<float>(Random(100000)) * 0.00001f;
  // The scale gains 0.1 per unit of y and never drops below 0.1. It then decides the layer.
  fScale = std::max(0.6f + 0.5f * VibrationFactor() + 0.1f * y, 0.1f);
  TzSpriteLayer* layer = GarbageLayer(*aWind->Scene(), fScale);
  const TzGarbagePicture& p = kGarbage[Random(10)];
  // The sprite's size is the picture's pixel size times the scale, and the bounds below use that
  // size over 120. For example, Leaf_A at scale 1 is 52/120, about 0.43, wide.
  fImage = layer->NewAnim_(p.Name, TzString(), 0, 0, fScale * p.W, fScale * p.H, 0, p.W, p.H, 20);
  // Placed here, so an item whose picture is missing still flies its course (unseen).
  fImage->mBounds = RectOfCentre(1.1f * aWind->WallsDist(), y, fScale * p.W / 120, fScale * p.H / 120);
  fImage->mColor = {0.3f, 0.3f, 0.3f, 1};
}

TzFlyingGarbage::~TzFlyingGarbage() { fImage->Die(); }

void TzFlyingGarbage::Update(float aTimeDelta) {
  fAge += aTimeDelta;
  TzRect4f_& b = fImage->mBounds;
  // Per second, the item moves left by (3 VibrationFactor + 4) times its scale and vertically by 4
  // VibrationFactor times its scale, so bigger items move faster.
  const float x = b.fX - aTimeDelta * (3 * VibrationFactor() + 4) * fScale;
  const float y = b.fY + aTimeDelta * 4 * VibrationFactor() * fScale;
  b = RectOfCentre(x, y, b.fWidth, b.fHeight);
  if (x < -1.1f * fWind->WallsDist() || y > 5 || y < -5) Destroy();  // frees this object
}

void TzFlyingGarbage::Destroy() { fWind->Remove(this); }

// The fields are set in the initializer list before the warm-up, because each spawned item reads
// the scene and the wall distance through this wind. Since fNextSpawnTime starts at 1, the first
// item appears after ten steps.
TzSectorWind::TzSectorWind(TzStdScene* aScene, float aWallsDist, TzWindIntensivity aIntensivity)
    : fScene(aScene), fWallsDist(aWallsDist), fIntensivity(aIntensivity) {
  // A float counter, as the warm-up always ran: 100 steps of 0.1 s.
  for (float t = 10; t > 0; t -= 0.1f) Update(0.1f);
}

TzSectorWind::~TzSectorWind() {
  while (!fFlyingGarbageItems.empty()) fFlyingGarbageItems.back()->Destroy();
}

void TzSectorWind::Update(float aTimeDelta) {
  // Walked back to front because an item may erase itself during its Update.
  for (size_t i = fFlyingGarbageItems.size(); i-- > 0;) fFlyingGarbageItems[i]->Update(aTimeDelta);
  fNextSpawnTime -= aTimeDelta;
  if (fNextSpawnTime <= 0) {
    fNextSpawnTime = WindSpawnDelay(fIntensivity);
    // The new item gets its first Update on the next call.
    fFlyingGarbageItems.push_back(std::make_unique<TzFlyingGarbage>(this));
  }
}

void TzSectorWind::Remove(TzFlyingGarbage* aItem) {
  auto it = std::find_if(fFlyingGarbageItems.begin(), fFlyingGarbageItems.end(),
                         [aItem](const std::unique_ptr<TzFlyingGarbage>& g) { return g.get() == aItem; });
  if (it != fFlyingGarbageItems.end()) fFlyingGarbageItems.erase(it);
}
