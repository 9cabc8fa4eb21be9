// The opening comic: they came.
#pragma once
#include "Slides/zgComicSlide.h"

class TzsI_009 : public TzgComicSlide {
 public:
  TzsI_009();
};
