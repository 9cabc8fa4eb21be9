#include "Levels/zgS_0001.h"

#include <cmath>
#include <numbers>

#include "Core/zEngn.h"
#include "Core/zLog.h"
#include "Render/zRender.h"
#include "Resources/zSFS.h"
#include "Sector/zgS_Weather.h"

namespace {

constexpr char16_t kArchive[] = u"0001";

struct TzWallBox {
  TzFixtureMaterial Material;
  bool AcceptShadows;
  float X, Y, Width, Height, Angle;
  TzFixtureMembrane Membrane;
};

const TzWallBox kWalls[] = {
    {fmUnknown, false, -11, 0, 5, 30, 0, fmmRight},
    {fmMetal, true, 8.5f, 3.8f, 2, 1, 0, fmmTop},
    {fmMetal, false, -0.6f, 2.9f, 1.4f, 0.1f, -7, fmmTop},
    {fmMetal, false, 1.9f, 2.25f, 2, 0.1f, 0, fmmTop},
};

struct TzLayerImage {
  TzStdSceneLayer Layer;
  const char16_t* File;
  float X, Y, Width, Height;
};

const TzLayerImage kImages[] = {
    {slBackground_Far, u"0001:BK1.png#L", -837.5f, 101.5f, 1707, 485},
    {slBackground_Middle, u"0001:BK2+.png#L", 1157, 117.5f, 1068, 569},
    {slBackground_Middle, u"0001:BK2.png#L", -210, 59.5f, 2962, 603},
    {slBackground_Middle, u"0001:BK2l.png#L", -1198.5f, -80, 97, 340},
    {slBackground_Near, u"0001:BK3.png#L", 0, 167.5f, 3382, 865},
    {slForeground_Far, u"0001:BK4.png#L", 1140.5f, 142, 577, 844},
    {slForeground_Near, u"0001:BK5.png#L", 91.5f, 38, 1065, 1124},
};

bool HaveArchive() { return gEngine && gEngine->SFS().LoadSFS(kArchive) != nullptr; }

bool PostEffectsOn() { return gRender && gRender->mSettings.PostEffects; }

void SetUpLighting(TzSectorScene& aScene) {
  TzSpriteLayer* main = aScene.Sprites_Main();
  aScene.mMainLayerSpriteColor = {0.85f, 0.9f, 1, 1};
  main->mEnableLightning = true;
  main->mGlobalLightning.MinimumLevel = 0.1f;
  main->mGlobalLightning.Highlight = 1.5f;
  main->mGlobalLightning.LightDirection = {0.3f, 0.2f, 0.1f};
  main->mGlobalLightning.LightColor = {1, 1, 1};
  main->mGlobalLightning.UseShadowStencilTest = true;

  // The street lamp on the right: a spot light that throws the characters' shadows.
  PzLightSource lamp = main->NewLightSource();
  lamp->LightPosition = {11.7f, -2.2f, 0};
  lamp->LightColor = {1, 1, 0.5f, 1};
  lamp->FalloffDistance = 30;
  lamp->Highlight = 10;
  lamp->fSpotInnerAngle = 15;
  lamp->fSpotOuterAngle = 25;
  lamp->fSpotInnerAngleCos = std::cos(15 * std::numbers::pi_v<float> / 180);
  lamp->fSpotOuterAngleCos = std::cos(25 * std::numbers::pi_v<float> / 180);
  SetSpotDirection(*lamp, 50);
  lamp->UseSpot = true;
  lamp->CastShadows = true;
  lamp->ShadowLightYOffset = -0.05f;
  lamp->ShadowLightXOffsetMult = 0.3f;
  lamp->ShadowLightZOffset = 1.0f;
}

void AddPictures(TzSectorScene& aScene) {
  for (const TzLayerImage& image : kImages)
    aScene.Layer(image.Layer)->NewImage_(image.File, u"", image.X, image.Y, image.Width, image.Height, 0);
  TzSpriteLayer* near = aScene.Sprites_Background_Near();
  if (PostEffectsOn()) {
    TzTextureSprite* water = near->NewImage_(u"0001:BK3w.png#L", u"", 18.5f, 511, 2203, 176, 0);
    water->SetShader(stReflecTex);
  }
  // The ground strip marks the stencil where shadows fall.
  TzTextureSprite* ground = near->NewImage_(u"0001:BK3s.png#L1", u"", 260.5f, 461, 2861, 278, 0);
  ground->mShadingSettings.LockColor = true;
  ground->mShadingSettings.LockDisp = true;
  ground->mShadingSettings.LockBlur = true;
  ground->mStencilSettings.Value = 1;
  ground->mStencilSettings.WriteMask = 1;
  ground->mStencilSettings.TestFunction = stf_Always;
}

// Without the pictures the walls themselves show where the hero can go.
void AddHelperWalls(TzSectorScene& aScene) {
  aScene.NewHelperBox(0, 4.7f, 2 * kSector0001WallsDist, 1);
  for (const TzWallBox& wall : kWalls) {
    TzPatternTextureSprite* box = aScene.NewHelperBox(wall.X, wall.Y, wall.Width, wall.Height);
    box->mAngle = wall.Angle;
  }
}

}  // namespace

void AddSector0001Walls(TzSectorScene& aScene) {
  for (const TzWallBox& wall : kWalls)
    aScene.AddWall(wall.Material, wall.AcceptShadows, wall.X, wall.Y, wall.Width, wall.Height, wall.Angle,
                   wall.Membrane);
}

void BuildSector0001Layout(TzSectorScene& aScene) {
  SetUpLighting(aScene);
  if (HaveArchive()) {
    AddPictures(aScene);
  } else {
    LogAdd(TzString(u"Sector archive not found: ") + kArchive + u".sfs");
    AddHelperWalls(aScene);
  }
}

TzsS_0001::TzsS_0001() : TzSectorScene(u"TzsS_0001") {}

TzsS_0001::~TzsS_0001() = default;

void TzsS_0001::Initializate() {
  mWallsDist = kSector0001WallsDist;
  TzSectorScene::Initializate();
  BuildSector0001Layout(*this);
  // Light rain and wind; no lightning.
  fWeather = std::make_unique<TzSectorWeather>(this, 2 * mWallsDist, riLow, u"0001:BK3r.png", wiLow);
  fWeather->Rain().mLightningIntensivity = riLow;
}

void TzsS_0001::Update(float aTimeDelta) {
  TzSectorScene::Update(aTimeDelta);
  if (fWeather) fWeather->Update(aTimeDelta);
}

void TzsS_0001::Finalizate() {
  fWeather.reset();
  TzSectorScene::Finalizate();
}

void TzsS_0001::CreateBounds() {
  TzSectorScene::CreateBounds();
  AddSector0001Walls(*this);
}
