// The opening comic: the survivors turning, panned upwards.
#pragma once
#include "Slides/zgComicSlide.h"

class TzsI_010 : public TzgComicSlide {
 public:
  TzsI_010();
};
