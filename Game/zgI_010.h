// The opening comic: the survivors turning, panned upwards.
#pragma once
#include "Game/zgComicSlide.h"

class TzsI_010 : public TzgComicSlide {
 public:
  TzsI_010();
};
