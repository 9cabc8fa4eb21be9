// The opening comic: the missiles, panned sideways.
#pragma once
#include "Game/zgComicSlide.h"

class TzsI_006 : public TzgComicSlide {
 public:
  TzsI_006();
};
