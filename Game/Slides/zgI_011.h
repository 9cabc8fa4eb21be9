// The opening comic's last slide, on black; it names no successor and so leads to the skip target.
#pragma once
#include "Slides/zgComicSlide.h"

class TzsI_011 : public TzgComicSlide {
 public:
  TzsI_011();
};
