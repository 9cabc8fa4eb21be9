// The opening comic: the missiles, panned sideways.
#pragma once
#include "Slides/zgComicSlide.h"

class TzsI_006 : public TzgComicSlide {
 public:
  TzsI_006();
};
