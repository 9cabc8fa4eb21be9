/*
 * The picture zooms out at 0.01 a second, from 1.1 times its first size down to 1.05 at the end of
 * the 5 seconds.
 */
#include "Slides/zgI_005.h"

TzsI_005::TzsI_005()
    : TzgComicSlide({.In = {tkFade, 1}, .Effects = {.Bloom = 1.2f},
                     .Picture = u"Slide:I_005.jpg#L", .Motion = mkZoomOut, .Rate = 0.01f,
                     .Length = 5, .Out = {tkFade, 1}, .Next = u"TzsI_006",
                     .Subtitles = {{1, u"Я вспоминаю о прошлом, о нашем прежнем мире.", 3}}}) {}
