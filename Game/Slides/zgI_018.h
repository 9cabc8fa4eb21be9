// The closing comic: the rescue (its picture is "I_017.jpg"), into the credits.
#pragma once
#include "Slides/zgComicSlide.h"

class TzsI_018 : public TzgComicSlide {
 public:
  TzsI_018();
};
