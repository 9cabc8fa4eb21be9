/*
 * Pans take no Rate. The left edge starts 0.8 units before the picture's first left edge and
 * reaches it at second 8, just as the slide ends. The two subtitles run from 1 to 4 and from 4 to
 * 8.
 */
#include "Slides/zgI_006.h"

TzsI_006::TzsI_006()
    : TzgComicSlide({.In = {tkFade, 1}, .Effects = {.Bloom = 1.2f},
                     .Picture = u"Slide:I_006.jpg#L", .Motion = mkPanHorizontal,
                     .Length = 8, .Out = {tkFade, 1}, .Next = u"TzsI_007",
                     .Subtitles = {{1, u"Это случилось ночью – сотни ракет по всему миру словно взбесились.", 3},
                                   {4, u"Обезумев, они ринулись в небо, проливая на землю огненные дожди и смерть.", 4}}}) {}
