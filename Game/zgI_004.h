// The opening comic: the title.
#pragma once
#include "Game/zgComicSlide.h"

class TzsI_004 : public TzgComicSlide {
 public:
  TzsI_004();
};
