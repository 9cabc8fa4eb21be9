/*
 * Builds a level scene from a TzLevelLayout of named spots, pictures, walls, distances and weather
 * settings. Initializate copies the wall and floor distances before the inherited start and the
 * other values after it. It then loads the layout's archive: with the archive, pictures become
 * sprites, and without it, helper boxes stand in for them. Finally the hero moves to the "hero"
 * spot. The layout's walls are added as bounds. The weather and sky objects owned here are updated
 * after the base scene and released before it finalizes. Small helpers cover key names and random
 * floats.
 */
#include "Levels/zgLevel.h"

#include "Core/zEngn.h"
#include "Core/zLog.h"
#include "Core/zUtils.h"
#include "Platform/zpKeyNames.h"
#include "Render/zRender.h"
#include "Resources/zSFS.h"
#include "Sector/zgS_Rain_Utils.h"
#include "Sector/zgS_Weather.h"

// Linear search by name, so the first of duplicate names wins; a missing name is logged and yields
// the origin.
TzPoint2f TzLevelLayout::Spot(const TzString& aName) const {
  for (const TzLevelSpot& spot : Spots)
    if (aName == spot.Name) return {spot.X, spot.Y};
  LogAdd(TzString(u"No spot \"") + aName + u"\" in the layout of " + Archive);
  return {0, 0};
}

TzString InsertKeyName(const TzString& aText, const TzString& aKeyName) {
  // Only the first "%s" is replaced; "Press %s" with "E" becomes "Press E", and text without the
  // marker is returned unchanged.
  const size_t at = aText.find(u"%s");
  if (at == TzString::npos) return aText;
  TzString text = aText;
  return text.replace(at, 2, aKeyName);
}

float RandomBetween(float aLow, float aHigh) {
  // The range is split into 65536 steps; with Random returning 32768 and a range of 2 to 4, the
  // result is 3.
  constexpr uint32_t kSteps = 1u << 16;
  return aLow + (aHigh - aLow) * static_cast<float>(Random(kSteps)) / kSteps;
}

TzString BoundKeyName(TzInputCommand aCommand) {
  // Without an engine the input's default key name is used instead of the bound key.
  if (!gEngine) return TzInput::DefaultKeyName(aCommand);
  return zpKeyName(gEngine->Input().mCommandsMap[aCommand]);
}

TzLevelScene::TzLevelScene(const TzString& aClassName, const TzLevelLayout& aLayout)
    : TzSectorScene(aClassName), fLayout(aLayout) {}

TzLevelScene::~TzLevelScene() = default;

void TzLevelScene::Initializate() {
  mWallsDist = fLayout.WallsDist;
  mFloorDist = fLayout.FloorDist;
  TzSectorScene::Initializate();
  // The inherited start resets these two; the layout's values win.
  mWaterLevel = fLayout.WaterLevel;
  mHaveForegroundObjects = fLayout.ForegroundObjects;
  mForegroundObjectsTestGround = fLayout.TestGround;
  // The archive counts as present only if an engine exists and LoadSFS returns non-null.
  const bool haveArchive = gEngine && gEngine->SFS().LoadSFS(fLayout.Archive) != nullptr;
  if (haveArchive) {
    AddPictures();
  } else {
    LogAdd(TzString(u"Sector archive not found: ") + fLayout.Archive + u".sfs");
    AddHelperWalls();
  }
  // Runs in both branches; a layout without a "hero" spot logs and places the hero at 0, 0.
  if (fHero) fHero->SetPosition(Spot(u"hero"));
}

void TzLevelScene::AddPictures() {
  const bool postEffects = gRender && gRender->mSettings.PostEffects;
  for (const TzLevelPicture& picture : fLayout.Pictures) {
    // Reflecting pictures are skipped entirely when post-effects are off or there is no renderer.
    if (picture.Use == lpReflect && !postEffects) continue;
    // The image name is the archive and the picture name joined by ":".
    TzTextureSprite* sprite = Layer(picture.Layer)->NewImage_(TzString(fLayout.Archive) + u":" + picture.Name, u"",
                                                              picture.X, picture.Y, picture.Width, picture.Height, 0);
    switch (picture.Use) {
      case lpPlain:
        break;
      case lpReflect:
        sprite->SetShader(stReflecTex);
        break;
      case lpShadowGround:
      case lpCutOut:
        sprite->mShadingSettings.LockColor = true;
        sprite->mShadingSettings.LockDisp = true;
        sprite->mShadingSettings.LockBlur = true;
        // A shadow-ground picture writes 1 through mask 1. A cut-out writes 2 through mask 3,
        // which clears bit 0 and sets bit 1. The test always passes, so both write whatever is
        // already in the stencil.
        sprite->mStencilSettings.Value = picture.Use == lpShadowGround ? 1 : 2;
        sprite->mStencilSettings.WriteMask = picture.Use == lpShadowGround ? 1 : 3;
        sprite->mStencilSettings.TestFunction = stf_Always;
        break;
    }
  }
}

// Without the pictures the walls themselves show where the hero can go.
void TzLevelScene::AddHelperWalls() {
  // A floor box is drawn only below kNoFloor, at Y 4.7 when FloorDist is 0 or negative, and twice
  // WallsDist wide.
  if (fLayout.FloorDist < kNoFloor)
    NewHelperBox(0, fLayout.FloorDist > 0 ? fLayout.FloorDist : 4.7f, 2 * fLayout.WallsDist, 1);
  for (const TzLevelWall& wall : fLayout.Walls) {
    TzPatternTextureSprite* box = NewHelperBox(wall.X, wall.Y, wall.Width, wall.Height);
    box->mAngle = wall.Angle;
  }
}

void TzLevelScene::CreateBounds() {
  TzSectorScene::CreateBounds();
  // Base bounds come first, then one wall per layout entry with its material, shadows, angle and
  // membrane flag.
  for (const TzLevelWall& wall : fLayout.Walls)
    AddWall(wall.Material, wall.AcceptShadows, wall.X, wall.Y, wall.Width, wall.Height, wall.Angle, wall.Membrane);
}

void TzLevelScene::CreateWeather(TzRainIntensivity aRain, TzWindIntensivity aWind) {
  // A RainMask whose first character is zero gives an empty mask; otherwise the mask is qualified
  // by the archive name.
  const TzString mask = *fLayout.RainMask ? TzString(fLayout.Archive) + u":" + fLayout.RainMask : TzString();
  fWeather = std::make_unique<TzSectorWeather>(this, fLayout.SkyWidth, aRain, mask, aWind);
}

void TzLevelScene::CreateSky() { fSky = std::make_unique<TzSectorSky>(this, fLayout.SkyWidth); }

TzEntity* TzLevelScene::DropItemAt(const TzString& aItemClassName, const TzString& aSpot) {
  const TzPoint2f at = Spot(aSpot);
  return DropInventoryItem(aItemClassName, at.X, at.Y, 1, -1);
}

void TzLevelScene::Update(float aTimeDelta) {
  TzSectorScene::Update(aTimeDelta);
  // Weather and sky update after the base scene, each only if it was created.
  if (fWeather) fWeather->Update(aTimeDelta);
  if (fSky) fSky->Update(aTimeDelta);
}

void TzLevelScene::Finalizate() {
  // Both are released before the base finalizes, since each was built with this scene.
  fWeather.reset();
  fSky.reset();
  TzSectorScene::Finalizate();
}
