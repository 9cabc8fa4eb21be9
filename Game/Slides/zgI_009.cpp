/*
 * The picture zooms out at 0.01 a second, from 1.1 times its first size down to 1.03 at second 7.
 */
#include "Slides/zgI_009.h"

TzsI_009::TzsI_009()
    : TzgComicSlide({.In = {tkFade, 1}, .Effects = {.Bloom = 1.2f},
                     .Picture = u"Slide:I_009.jpg#L", .Motion = mkZoomOut, .Rate = 0.01f,
                     .Length = 7, .Out = {tkFade, 1}, .Next = u"TzsI_010",
                     .Subtitles = {{1, u"А когда пришли они – эта ночь стала самым страшным кошмаром.", 5}}}) {}
