// What every story sector shares: its layout as data (the numbers of Content/<sector>/layout.txt:
// play area, pictures, wall boxes, named spots), the scene that builds it and owns the weather,
// and the key names the dialogue lines put into their texts.
#pragma once

#include <memory>
#include <span>

#include "Core/zInput.h"
#include "Sector/zSectorScene.h"
#include "Sector/zgS_Rain_Utils.h"
#include "Sector/zgS_Wind_Utils.h"

class TzSectorSky;
class TzSectorWeather;

// How a picture takes part beyond being drawn.
enum TzLevelPictureUse : uint8_t {
  lpPlain,
  lpReflect,       // water strip, drawn with the reflection shader and only with post effects
  lpShadowGround,  // writes 1 into the stencil: the ground that receives shadows
  lpCutOut         // writes 2 over it: props in front of the ground take no shadows
};

struct TzLevelPicture {
  TzStdSceneLayer Layer;
  const char16_t* Name;  // member of the sector's archive, with its flags ("BK3.png#L")
  float X, Y, Width, Height;  // centre and size in 1/120 units, as NewImage_ takes them
  TzLevelPictureUse Use = lpPlain;
};

struct TzLevelWall {
  TzFixtureMaterial Material;
  bool AcceptShadows;
  float X, Y, Width, Height, Angle;
  TzFixtureMembrane Membrane;
};

struct TzLevelSpot {
  const char16_t* Name;
  float X, Y;
};

struct TzLevelLayout {
  const char16_t* Archive;
  float WallsDist;
  float FloorDist = 0;  // centre of the default floor box; kNoFloor: the level draws its own
  float Ground = 4.2f;  // where characters stand
  float WaterLevel = 0;
  float SkyWidth = 0;
  bool ForegroundObjects = false;
  float TestGround = kNoFloor;
  const char16_t* RainMask = u"";  // member of the archive
  std::span<const TzLevelPicture> Pictures;
  std::span<const TzLevelWall> Walls;
  std::span<const TzLevelSpot> Spots;

  // A named spot; an unknown name is logged and gives the origin.
  TzPoint2f Spot(const TzString& aName) const;
};

// The text with the first "%s" replaced by aKeyName, literally; nothing else in it is read.
TzString InsertKeyName(const TzString& aText, const TzString& aKeyName);
// Uniform in [aLow, aHigh) from the engine's one random source (scripted runs repeat).
float RandomBetween(float aLow, float aHigh);
// The name of the key bound to aCommand now (the default key's without an engine).
TzString BoundKeyName(TzInputCommand aCommand);

// A sector scene built from its layout: the layout's walls distance, floor, water and
// foreground settings before the inherited start, the pictures after it (helper boxes for the
// walls when the archive is missing, so the sector stays playable), the hero at the spot "hero",
// the wall boxes in CreateBounds, and the weather updated after the scene and freed before it.
class TzLevelScene : public TzSectorScene {
 public:
  TzLevelScene(const TzString& aClassName, const TzLevelLayout& aLayout);
  ~TzLevelScene() override;

  void Initializate() override;
  void Finalizate() override;
  void Update(float aTimeDelta) override;
  void CreateBounds() override;

  const TzLevelLayout& Layout() const { return fLayout; }
  TzSectorWeather* Weather() const { return fWeather.get(); }

 protected:
  // The sky as wide as the layout says, the rain with the layout's mask.
  void CreateWeather(TzRainIntensivity aRain, TzWindIntensivity aWind);
  // The drifting sky alone, for sectors without weather: nothing clears the screen, so a sector
  // must cover it all, or what was drawn before (a closed window, a faded line) stays in the sky.
  void CreateSky();
  TzPoint2f Spot(const TzString& aName) const { return fLayout.Spot(aName); }
  // An item lying at a spot (count 1, the class's status).
  TzEntity* DropItemAt(const TzString& aItemClassName, const TzString& aSpot);

 private:
  void AddPictures();
  void AddHelperWalls();

  const TzLevelLayout& fLayout;
  std::unique_ptr<TzSectorWeather> fWeather;
  std::unique_ptr<TzSectorSky> fSky;
};
