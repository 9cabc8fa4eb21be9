// The opening comic: the title.
#pragma once
#include "Slides/zgComicSlide.h"

class TzsI_004 : public TzgComicSlide {
 public:
  TzsI_004();
};
