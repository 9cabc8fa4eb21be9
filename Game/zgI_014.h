// The closing comic: too many of them.
#pragma once
#include "Game/zgComicSlide.h"

class TzsI_014 : public TzgComicSlide {
 public:
  TzsI_014();
};
