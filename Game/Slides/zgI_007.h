// The opening comic: the nuclear storm.
#pragma once
#include "Slides/zgComicSlide.h"

class TzsI_007 : public TzgComicSlide {
 public:
  TzsI_007();
};
