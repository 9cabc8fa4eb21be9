// The opening comic's first slide: the poem on black. It sets the skip target to the first
// sector whenever the comic starts.
#pragma once
#include "Slides/zgComicSlide.h"

class TzsI_001 : public TzgComicSlide {
 public:
  TzsI_001();
  void Initializate() override;
};
