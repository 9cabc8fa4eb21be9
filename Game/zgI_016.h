// The closing comic: so much light, burning to white.
#pragma once
#include "Game/zgComicSlide.h"

class TzsI_016 : public TzgComicSlide {
 public:
  TzsI_016();
};
