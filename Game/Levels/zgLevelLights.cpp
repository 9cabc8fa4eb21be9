/*
 * Turns table rows of lights into light sources of the main sprite layer. A spot light gets its
 * cone angles and their cosines, its direction and shadow offsets, while a point light gets
 * position, colour, falloff and highlight only. AddNightLighting sets the main layer's dim global
 * light and stencil test first, then adds each row.
 */
#include "Levels/zgLevelLights.h"

#include <cmath>
#include <numbers>

#include "Sector/zSectorScene.h"

namespace {

// Degrees to radians before std::cos: Cos(60) gives 0.5, Cos(90) about 0.
float Cos(float aDegrees) { return std::cos(aDegrees * std::numbers::pi_v<float> / 180); }

}  // namespace

PzLightSource AddLevelLight(TzSectorScene& aScene, const TzLevelLight& aLight) {
  PzLightSource light = aScene.Sprites_Main()->NewLightSource();
  light->LightPosition = {aLight.X, aLight.Y, 0};
  light->LightColor = aLight.Color;
  light->FalloffDistance = aLight.Falloff;
  light->Highlight = aLight.Highlight;
  // Shadow casting and the shadow offsets are set only in this branch, so only spot rows throw
  // shadows here.
  if (aLight.Spot) {
    light->fSpotInnerAngle = aLight.Inner;
    light->fSpotOuterAngle = aLight.Outer;
    light->fSpotInnerAngleCos = Cos(aLight.Inner);
    light->fSpotOuterAngleCos = Cos(aLight.Outer);
    SetSpotDirection(*light, aLight.Direction);
    light->UseSpot = true;
    light->CastShadows = true;
    light->ShadowLightYOffset = -0.05f;
    light->ShadowLightXOffsetMult = 0.3f;
    light->ShadowLightZOffset = 1.0f;
  }
  return light;
}

void AddNightLighting(TzSectorScene& aScene, std::span<const TzLevelLight> aLights) {
  TzSpriteLayer* main = aScene.Sprites_Main();
  aScene.mMainLayerSpriteColor = {0.85f, 0.9f, 1, 1};
  main->mEnableLightning = true;
  main->mGlobalLightning.MinimumLevel = 0.1f;
  main->mGlobalLightning.Highlight = 1.5f;
  main->mGlobalLightning.LightDirection = {0.3f, 0.2f, 0.1f};
  main->mGlobalLightning.LightColor = {1, 1, 1};
  main->mGlobalLightning.UseShadowStencilTest = true;
  // The handles are dropped; a sector that must change a lamp later calls AddLevelLight itself and
  // keeps what it returns.
  for (const TzLevelLight& light : aLights) AddLevelLight(aScene, light);
}
