// The opening comic: the former world.
#pragma once
#include "Game/zgComicSlide.h"

class TzsI_005 : public TzgComicSlide {
 public:
  TzsI_005();
};
