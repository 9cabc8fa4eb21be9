// The help page: the keyboard and its keys. Any key or click returns to the game menu.
#pragma once
#include "Slides/zgComicSlide.h"

class TzsHelp : public TzgComicSlide {
 public:
  TzsHelp();
};

// The keyboard picture names the keys in words: the one drawn for the language, or the Russian
// one for a language without its own.
const char16_t* HelpPicture(const TzString& aLanguage);
