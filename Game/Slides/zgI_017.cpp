/*
 * A five-second bright in with no out-transition, so it goes straight on to TzsI_018 after 12
 * seconds.
 */
#include "Slides/zgI_017.h"

TzsI_017::TzsI_017()
    : TzgComicSlide({.In = {tkBright, 5}, .Effects = {.Noise = 0.01f, .Bloom = 1.1f},
                     .Length = 12, .Next = u"TzsI_018", .AllowSkip = false}) {}
