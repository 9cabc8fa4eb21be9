// The closing comic: something bursts out.
#pragma once
#include "Slides/zgComicSlide.h"

class TzsI_015 : public TzgComicSlide {
 public:
  TzsI_015();
};
