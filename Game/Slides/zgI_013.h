// The closing comic (not skippable): the fight for life, on black.
#pragma once
#include "Slides/zgComicSlide.h"

class TzsI_013 : public TzgComicSlide {
 public:
  TzsI_013();
};
