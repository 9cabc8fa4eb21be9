/*
 * A ten-second fade in, then a zoom out at 0.006 a second down to 1.028 by second 12. The one
 * subtitle runs from 6 to 11, and the slide leads to the TzsAuthors scene.
 */
#include "Slides/zgI_018.h"

TzsI_018::TzsI_018()
    : TzgComicSlide({.In = {tkFade, 10}, .Effects = {.Noise = 0.01f, .Bloom = 1.1f},
                     .Picture = u"Slide:I_017.jpg#L", .Motion = mkZoomOut, .Rate = 0.006f,
                     .Length = 12, .Out = {tkFade, 1}, .Next = u"TzsAuthors", .AllowSkip = false,
                     .Subtitles = {{6, u"Голос пилота сквозь треск радио эфира: Я его вижу, он тут... кажется жив.", 5}}}) {}
