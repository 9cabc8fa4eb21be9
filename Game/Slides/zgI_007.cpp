/*
 * The picture zooms out at 0.01 a second, from 1.1 times its first size down to 1.01 at second 9;
 * the second subtitle ends exactly at the slide's end.
 */
#include "Slides/zgI_007.h"

TzsI_007::TzsI_007()
    : TzgComicSlide({.In = {tkFade, 1}, .Effects = {.Bloom = 1.2f},
                     .Picture = u"Slide:I_007.jpg#L", .Motion = mkZoomOut, .Rate = 0.01f,
                     .Length = 9, .Out = {tkFade, 1}, .Next = u"TzsI_008",
                     .Subtitles = {{1, u"А когда бушевавший ядерный шторм стих..", 3},
                                   {4, u"Наш прежний мир был навсегда стерт с лица этой богом забытой планеты.", 5}}}) {}
