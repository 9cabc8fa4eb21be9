/*
 * The picture zooms in at 0.01 a second, reaching 1.09 times its first size at the end of the 9
 * seconds, with one subtitle from second 4 to 8.
 */
#include "Slides/zgI_004.h"

TzsI_004::TzsI_004()
    : TzgComicSlide({.In = {tkFade, 4}, .Effects = {.Bloom = 1.2f},
                     .Picture = u"Slide:I_004.jpg#L", .Motion = mkZoomIn, .Rate = 0.01f,
                     .Length = 9, .Out = {tkFade, 2}, .Next = u"TzsI_005",
                     .Subtitles = {{4, u"ВЕСПЕРЛЕНД", 4}}}) {}
