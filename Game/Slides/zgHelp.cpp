#include "Slides/zgHelp.h"

#include "zgScenes.h"

TzsHelp::TzsHelp()
    : TzgComicSlide({.In = {tkFade, 1}, .Effects = {.Noise = 0.03f, .Bloom = 0},
                     .Picture = u"Materials:Help\\keyboard_layout.jpg#LC",
                     .Length = 60, .Out = {tkFade, 1}, .Next = kGameMenuScene, .SkipTarget = kGameMenuScene}) {}
