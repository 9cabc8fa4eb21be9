/*
 * A zoom out at 0.006 a second ends at 1.046 times the first size after 9 seconds. The
 * three-second bright out begins at 9, and the short second subtitle ends at 8.
 */
#include "Slides/zgI_016.h"

TzsI_016::TzsI_016()
    : TzgComicSlide({.In = {tkFade, 2}, .Effects = {.Noise = 0.01f, .Bloom = 0},
                     .Picture = u"Slide:I_016.jpg#L", .Motion = mkZoomOut, .Rate = 0.006f,
                     .Length = 9, .Out = {tkBright, 3}, .Next = u"TzsI_017", .AllowSkip = false,
                     .Subtitles = {{1, u"Это случилось.. опять.. мутация захлестывала меня все сильнее, кажется, я кричал.", 5},
                                   {6, u"Света было так много...", 2}}}) {}
