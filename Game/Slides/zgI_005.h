// The opening comic: the former world.
#pragma once
#include "Slides/zgComicSlide.h"

class TzsI_005 : public TzgComicSlide {
 public:
  TzsI_005();
};
