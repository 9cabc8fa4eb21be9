// The help page: the keyboard and its keys. Any key or click returns to the game menu.
#pragma once
#include "Slides/zgComicSlide.h"

class TzsHelp : public TzgComicSlide {
 public:
  TzsHelp();
};
