// The opening comic: the narrator's end in the desert, under the sun's glare and rising haze.
#pragma once
#include "Slides/zgComicSlide.h"

class TzsI_002 : public TzgComicSlide {
 public:
  TzsI_002();
  void Initializate() override;

  TzParticlesSprite* SmokeParticles() const { return fSmoke_Particles; }

 private:
  TzParticlesSprite* fSmoke_Particles = nullptr;
};
