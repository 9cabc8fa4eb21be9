// The closing comic: a silent pause on black, no picture and no subtitles.
#pragma once
#include "Slides/zgComicSlide.h"

class TzsI_017 : public TzgComicSlide {
 public:
  TzsI_017();
};
