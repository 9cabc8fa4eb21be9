/*
 * The picture zooms in at 0.01 a second, reaching 1.07 times its first size at the end of the 7
 * seconds.
 */
#include "Slides/zgI_008.h"

TzsI_008::TzsI_008()
    : TzgComicSlide({.In = {tkFade, 1}, .Effects = {.Bloom = 1.2f},
                     .Picture = u"Slide:I_008.jpg#L", .Motion = mkZoomIn, .Rate = 0.01f,
                     .Length = 7, .Out = {tkFade, 1}, .Next = u"TzsI_009",
                     .Subtitles = {{1, u"По всему миру наступила ядерная ночь, ночь, которой уже не было конца.", 5}}}) {}
