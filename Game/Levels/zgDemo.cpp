#include "Levels/zgDemo.h"

#include <cmath>

#include "Core/zLangUtils.h"

namespace {

constexpr TzColor4f kWindowLight{1.0f, 0.72f, 0.35f, 0.9f};

}  // namespace

void TzsDemo::Initializate() {
  TzStdScene::Initializate();
  BuildSky();
  BuildCity();
  BuildStreet();
  BuildWeather();
  BuildScreen();
  MoveLights();
  AddTimeEvent(1.0f, [this] { ShowSubTitle(ResStr(u"Дождь не кончится до утра."), 2.5f); });
}

void TzsDemo::BuildSky() {
  // The painted night over the city, wide enough for the camera's whole pan.
  Sprites_Background_Sky()->NewImage(u"Misc:Logo\\Menu_1.jpg#PC", u"", 0, -1, 34, -99998, 0);
}

void TzsDemo::BuildCity() {
  // Far: flat silhouettes of towers.
  TzSpriteLayer* far = Sprites_Background_Far();
  const float heights[] = {6.5f, 4.0f, 7.5f, 5.0f, 8.5f, 3.5f, 6.0f, 7.0f, 4.5f, 5.5f, 8.0f};
  for (int i = 0; i < 11; ++i) {
    const float h = heights[i];
    far->NewRect({0.05f, 0.06f, 0.11f, 1}, -17 + i * 3.4f, 5 - h / 2, 2.6f, h, 1);
  }
  // Middle: nearer houses with lit windows, and lightning far behind them.
  TzSpriteLayer* middle = Sprites_Background_Middle();
  auto* flash = middle->NewAnimF(u"Particles:_lpe__quick_thunder_by_morvek-d342s09.jpg", u"", -4, -3.2f, 6, 3, 0, 5, 1, 7);
  flash->SetBlending(bmAdd);
  flash->mColor = {0.6f, 0.7f, 1.0f, 0.8f};
  for (int i = 0; i < 8; ++i) {
    const float x = -15 + i * 4.2f, h = 4.0f + (i * 37 % 5) * 0.6f, w = 3.2f;
    middle->NewRect({0.08f, 0.09f, 0.15f, 1}, x, 5 - h / 2, w, h, 2);
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) {
        if ((i + row * 2 + col) % 3 == 0) continue;  // some windows stay dark
        middle->NewRect(kWindowLight, x - 0.9f + col * 0.9f, 5 - h + 0.8f + row * 1.1f, 0.45f, 0.6f, 3);
      }
  }
  // Near: smoke drifting between the houses and the street.
  TzSpriteLayer* near = Sprites_Background_Near();
  for (int i = 0; i < 5; ++i) {
    auto* puff = near->NewImage(u"Misc:SmokeParticle.png", u"", -10 + i * 5.5f, 1.5f + (i % 2) * 0.8f, 4, 4, 1);
    puff->mColor = {0.55f, 0.6f, 0.75f, 0.35f};
  }
}

void TzsDemo::BuildStreet() {
  TzSpriteLayer* main = Sprites_Main();
  main->mEnableLightning = true;
  main->mGlobalLightning.MinimumLevel = 0.25f;
  main->mGlobalLightning.LightColor = {0.6f, 0.65f, 0.85f};
  main->NewRect({0.12f, 0.12f, 0.16f, 1}, 0, 4.4f, 60, 1.2f, 5);  // the wet street
  // Smoke with normal maps: the lights shade it.
  for (int i = 0; i < 7; ++i) {
    auto* smoke = main->NewImage(u"Misc:smoke_part.png", u"Misc:smoke_part_n.png", -9 + i * 3, 2.4f - (i % 3) * 0.7f,
                                 2.6f, 2.6f, 10);
    smoke->SetShader(stEntityLight);
  }
  // A fire burning in a barrel: a sheet of 4 x 4 flames.
  auto* fire = main->NewAnimF(u"Misc:fire.png", u"", 2.5f, 2.9f, 1.6f, 1.6f, 20, 4, 4, 16);
  fire->SetBlending(bmAdd);
  main->NewRect({0.2f, 0.14f, 0.1f, 1}, 2.5f, 3.5f, 1.1f, 1.0f, 21);
  NewHelperBox(-3, 3.45f, 1.2f, 1.1f);
  NewHelperCircle(-5.5f, 3.3f, 0.55f);

  fLamp = main->NewLightSource();
  fLamp->LightColor = {1.0f, 0.7f, 0.4f, 1};
  fLamp->FalloffDistance = 4.5f;
  fLamp->LightPosition.Z = 0.6f;
  fSpot = main->NewLightSource();
  fSpot->LightColor = {0.5f, 0.7f, 1.0f, 1};
  fSpot->FalloffDistance = 10;
  fSpot->UseSpot = true;
  fSpot->fSpotInnerAngle = 14;
  fSpot->fSpotOuterAngle = 24;
  fSpot->fSpotInnerAngleCos = std::cos(14 * 3.14159265f / 180);
  fSpot->fSpotOuterAngleCos = std::cos(24 * 3.14159265f / 180);
  fSpot->LightPosition = {0, -4.5f, 0.8f};
  SetSpotDirection(*fSpot, 90);
  fLampGlow = main->NewImage(u"Misc:Particle.png", u"", 0, 0, 1.2f, 1.2f, 30);
  fLampGlow->SetBlending(bmAdd);
  fLampGlow->mColor = {1.0f, 0.7f, 0.4f, 0.9f};
}

void TzsDemo::BuildWeather() {
  // Rain falls in front of the street, and lamp posts pass closest to the eye.
  fRain = Sprites_Foreground_Far()->NewPattern(u"Misc:Rain\\Rain_02.png#L", u"", 0, 0, 60, 14, 1);
  fRain->SetBlending(bmAdd);
  fRain->mColor = {0.6f, 0.7f, 0.9f, 0.45f};
  TzSpriteLayer* nearest = Sprites_Foreground_Near();
  for (int i = 0; i < 4; ++i) {
    const float x = -12 + i * 8;
    nearest->NewRect({0.02f, 0.02f, 0.03f, 1}, x, 0.5f, 0.35f, 11, 1);
    auto* glow = nearest->NewImage(u"Misc:Particle.png", u"", x, -4.2f, 2.2f, 2.2f, 2);
    glow->SetBlending(bmAdd);
    glow->mColor = {1.0f, 0.75f, 0.45f, 0.7f};
  }
}

void TzsDemo::BuildScreen() {
  // Bars fixed to the screen, as in a film.
  TzSpriteLayer* screen = Sprites_Screen();
  screen->NewRect({0, 0, 0, 0.75f}, 0, -4.7f, -99997, 0.6f, 1);
  screen->NewRect({0, 0, 0, 0.75f}, 0, 4.7f, -99997, 0.6f, 1);
  auto* spark = screen->NewImage(u"Misc:spark.png", u"", -5.6f, -4.7f, 0.5f, 0.5f, 2);
  spark->SetBlending(bmAdd);
}

void TzsDemo::MoveCamera() {
  SetCameraPos({4.0f * std::sin(fTime * 0.25f), 0.5f * std::sin(fTime * 0.4f)});
  const float zoom = 1.0f + 0.15f * std::sin(fTime * 0.3f);
  ZoomCameras(zoom / fZoom - 1);
  fZoom = zoom;
}

void TzsDemo::MoveLights() {
  fLamp->LightPosition.X = 3.5f * std::cos(fTime * 0.7f);
  fLamp->LightPosition.Y = 1.5f + 0.8f * std::sin(fTime * 1.1f);
  fLampGlow->mBounds.SetX(fLamp->LightPosition.X);
  fLampGlow->mBounds.SetY(fLamp->LightPosition.Y);
  SetSpotDirection(*fSpot, 90 + 35 * std::sin(fTime * 0.5f));
}

void TzsDemo::Update(float aTimeDelta) {
  fTime += aTimeDelta;
  MoveCamera();
  MoveLights();
  // The rain picture repeats every 512 pixels; the offset stays small.
  fRain->mRepeatOffset.Y = std::fmod(fRain->mRepeatOffset.Y - aTimeDelta * 900, 512.0f);
  fRain->mRepeatOffset.X = std::fmod(fRain->mRepeatOffset.X - aTimeDelta * 90, 512.0f);
  TzStdScene::Update(aTimeDelta);
}
