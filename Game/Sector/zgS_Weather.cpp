/*
 * Builds a sector's sky, rain and wind together and updates them each frame. The rain and wind
 * take the scene's wall distance, and the rain also takes the scene's hero.
 */
#include "Sector/zgS_Weather.h"

#include "Sector/zSectorScene.h"

TzSectorWeather::TzSectorWeather(TzSectorScene* aScene, float aSkyWidth, TzRainIntensivity aRain,
                                 const TzString& aRainMap, TzWindIntensivity aWind)
    : fSky(std::make_unique<TzSectorSky>(aScene, aSkyWidth)),
      fRain(std::make_unique<TzSectorRain>(aScene, aScene->mWallsDist, aScene->HeroEntity(), aRain, aRainMap)),
      fWind(std::make_unique<TzSectorWind>(aScene, aScene->mWallsDist, aWind)) {}

// This is the same order as default member destruction, made explicit.
TzSectorWeather::~TzSectorWeather() {
  fWind.reset();
  fRain.reset();
  fSky.reset();
}

void TzSectorWeather::Update(float aTimeDelta) {
  fSky->Update(aTimeDelta);
  fRain->Update(aTimeDelta);
  fWind->Update(aTimeDelta);
}
