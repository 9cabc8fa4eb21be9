/*
 * Puts the strongest rain and wind on sector 0001's street, with the hero at the training start.
 * Three dialog lines come at 1.0, 1.4 and 1.8 seconds, then at 3 seconds ShowEffects fires each
 * particle effect once.
 */
#include "Levels/zgTestWeather.h"

#include "Core/zLangUtils.h"
#include "Levels/zgS_0001.h"
#include "Levels/zgTraining.h"
#include "Sector/zgS_Part_Utils.h"

TzsTestWeather::TzsTestWeather() : TzLevelScene(u"TzsTestWeather", Sector0001Layout()) {}

void TzsTestWeather::Initializate() {
  TzLevelScene::Initializate();
  SetUpSector0001Lighting(*this);
  if (fHero) fHero->SetPosition(TzsTraining::kHeroStart);
  CreateWeather(riVeryHight, wiVeryHight);
  AddTimeEvent(1.0f, [this] { ShowDialog(u"Tilde", ResStr(u"Ну и ливень... Даже фонари еле светят."), 5); });
  AddTimeEvent(1.4f, [this] { ShowDialog(u"Brann", ResStr(u"Держись ближе к стенам, там не так льёт."), 6); });
  AddTimeEvent(1.8f, [this] { ShowDialog(u"Robot", ResStr(u"Влажность девяносто восемь процентов. Гроза рядом."), 0); });
  AddTimeEvent(3.0f, [this] { ShowEffects(); });
}

void TzsTestWeather::ShowEffects() {
  TzSectorParticles* fx = Particles();
  if (!fx) return;
  // The effects are placed around the camera's position at that moment, from 3 left of it to 3
  // right, so they show wherever the hero stands; without a particle system nothing is emitted.
  const TzPoint2f c = Sprites_Main()->Camera().Position();
  fx->EmitAcid({c.X - 3, c.Y + 1});
  fx->EmitAttackBlood({c.X - 1.5f, c.Y}, bcRed);
  fx->EmitAttackBlood({c.X - 1, c.Y}, bcGreen);
  fx->EmitAttackBlood({c.X - 0.5f, c.Y}, bcBlue);
  fx->EmitAttackDust({c.X, c.Y + 1});
  fx->EmitSparks({c.X + 1.5f, c.Y - 1}, nullptr, 40);
  fx->EmitSparksFX({c.X + 3, c.Y - 1.5f}, Sprites_Main());
  fx->EmitWaterContact({c.X + 2, c.Y + 2}, 2, 90);
}
