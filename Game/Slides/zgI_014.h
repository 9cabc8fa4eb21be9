// The closing comic: too many of them.
#pragma once
#include "Slides/zgComicSlide.h"

class TzsI_014 : public TzgComicSlide {
 public:
  TzsI_014();
};
