// The closing comic: so much light, burning to white.
#pragma once
#include "Slides/zgComicSlide.h"

class TzsI_016 : public TzgComicSlide {
 public:
  TzsI_016();
};
