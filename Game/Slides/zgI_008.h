// The opening comic: the night without end.
#pragma once
#include "Slides/zgComicSlide.h"

class TzsI_008 : public TzgComicSlide {
 public:
  TzsI_008();
};
