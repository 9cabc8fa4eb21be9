// The opening comic: the promise to tell it from the beginning, on black.
#pragma once
#include "Slides/zgComicSlide.h"

class TzsI_003 : public TzgComicSlide {
 public:
  TzsI_003();
};
