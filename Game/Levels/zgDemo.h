// The demonstration scene: a rainy night street in eight parallax layers, from the sky to the
// screen, with pictures, patterns, animations and plain rectangles under a moving point light
// and a sweeping spot light, while the camera pans and zooms; a subtitle shows from 1 to 3.5 s.
#pragma once

#include "Scene/zStdScene.h"

class TzsDemo : public TzStdScene {
 public:
  void Initializate() override;
  void Update(float aTimeDelta) override;

 private:
  void BuildSky();
  void BuildCity();
  void BuildStreet();
  void BuildWeather();
  void BuildScreen();
  void MoveCamera();
  void MoveLights();

  float fTime = 0;
  float fZoom = 1;
  PzLightSource fLamp = nullptr;
  PzLightSource fSpot = nullptr;
  TzPatternTextureSprite* fRain = nullptr;
  TzTextureSprite* fLampGlow = nullptr;
};
