// A street's lights as table rows: the night lighting of the main layer and its lamps, spots
// that throw the characters' shadows, and glows from doorways, headlights and the like.
#pragma once

#include <span>

#include "Scene/zSprites.h"

class TzSectorScene;

// A point light, or a spot pointing at Direction degrees (clockwise on screen) when Spot is set.
struct TzLevelLight {
  float X, Y;
  TzColor4f Color;
  float Falloff, Highlight;
  bool Spot = false;
  float Direction = 90, Inner = 15, Outer = 25;
};

// The cold night over the main layer, with the stencil of the shadow ground, then the lights.
void AddNightLighting(TzSectorScene& aScene, std::span<const TzLevelLight> aLights);
// A light of the main layer; the script may change or remove it later.
PzLightSource AddLevelLight(TzSectorScene& aScene, const TzLevelLight& aLight);
