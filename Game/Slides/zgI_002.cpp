/*
 * The second opening slide brightens in and out over five seconds each. Its three subtitles start
 * at 8, 16 and 22 seconds and all end by second 27 of the 30. Initializate adds a glare image over
 * the picture and a particle haze whose emission runs on every update of the sprite.
 */
#include "Slides/zgI_002.h"

TzsI_002::TzsI_002()
    : TzgComicSlide({.In = {tkBright, 5}, .Effects = {.Bloom = 0, .Accumulation = 0},
                     .Picture = u"Slide:I_002.jpg#L",
                     .Length = 30, .Out = {tkBright, 5}, .Next = u"TzsI_003",
                     .Subtitles = {{8, u"Мой путь закончился тут, среди песков, в лучах неистово\r\nпылающего солнца, но даже это теперь уже не так важно.", 7},
                                   {16, u"Ведь я сделал невероятное - то, что никто другой не смог бы.", 5},
                                   {22, u"Той ночью я все понял, той ночью ... я слышал эти голоса.", 5}}}) {}

void TzsI_002::Initializate() {
  TzgComicSlide::Initializate();
  // The glare and the subtitles stay clear of the noise and bloom.
  mUseEffectsForUILayer = false;
  // The glare goes on the screen layer with screen blending, so it only brightens what lies under
  // it.
  auto* glare = Sprites_Screen()->NewImage(u"Slide:I_002+.png#L", u"", 0, 0, kSizeViewPort, kSizeKeepAspect, 0);
  glare->SetBlending(bmScreen);

  // Haze rising from the sand.
  TzParticlesSprite* haze = Sprites_Main()->NewSprite<TzParticlesSprite>();
  // The haze sprite is kept so SmokeParticles can hand it out.
  fSmoke_Particles = haze;
  haze->mAutoDie = false;
  haze->SetBlending(bmAlpha);
  haze->InitParticles(100);
  haze->SetupImages(u"Misc:SmokeParticle.png", u"Misc:SmokeParticle_n.png");
  haze->mBounds = RectOfCentre(0, 3, 4, 4);
  haze->mColor = {1, 1, 1, 1};
  haze->SetShader(stDispA);
  // There are three states, at 0, 2 and 3 seconds. Their last value goes 0, 0.2 and 0 across a
  // particle's 3-second life.
  haze->AddParticlesState(0, 1, 1, 1, 1, 0);
  haze->AddParticlesState(2, 1, 1, 1, 1, 0.2f);
  haze->AddParticlesState(3, 1, 1, 1, 1, 0);
  TzParticlesEmitter& emitter = haze->Particles()->mEmitter;
  emitter.LifeTime = 3;
  // Force and speed both point along negative y, each at 0.5.
  emitter.Force = {0, -0.5f};
  emitter.Speed = {0, -0.5f};
  // 20 a second over an area 20 units wide and 1 high around the sprite's centre.
  haze->mOnUpdate = [](TzParticlesSprite& aHaze) {
    aHaze.Particles()->EmitArea(aHaze.TimeEmit(20, 0), 0, 0, 10, 0.5f, false);
  };
}
