// A level's weather in one piece: its sky, rain and wind, updated together after the scene and
// freed wind first, then rain, then sky, before the scene's own end.
#pragma once

#include <memory>

#include "Core/zTypes.h"
#include "Sector/zgS_Rain_Utils.h"
#include "Sector/zgS_Wind_Utils.h"

class TzSectorScene;

class TzSectorWeather {
 public:
  // The sky spans aSkyWidth; aRainMap names the splash mask (empty: none).
  TzSectorWeather(TzSectorScene* aScene, float aSkyWidth, TzRainIntensivity aRain, const TzString& aRainMap,
                  TzWindIntensivity aWind);
  ~TzSectorWeather();
  TzSectorWeather(const TzSectorWeather&) = delete;
  TzSectorWeather& operator=(const TzSectorWeather&) = delete;

  void Update(float aTimeDelta);

  TzSectorSky& Sky() const { return *fSky; }
  TzSectorRain& Rain() const { return *fRain; }
  TzSectorWind& Wind() const { return *fWind; }

 private:
  std::unique_ptr<TzSectorSky> fSky;
  std::unique_ptr<TzSectorRain> fRain;
  std::unique_ptr<TzSectorWind> fWind;
};
