/*
 * The same slow zoom out as the slide before: 0.006 a second over 12 seconds, ending at 1.028
 * times the first size. Skipping is off, and the subtitles run from 1 to 6 and from 6 to 11.
 */
#include "Slides/zgI_015.h"

TzsI_015::TzsI_015()
    : TzgComicSlide({.In = {tkFade, 2}, .Effects = {.Noise = 0.01f, .Bloom = 1.1f},
                     .Picture = u"Slide:I_015.jpg#L", .Motion = mkZoomOut, .Rate = 0.006f,
                     .Length = 12, .Out = {tkFade, 2}, .Next = u"TzsI_016", .AllowSkip = false,
                     .Subtitles = {{1, u"Тогда я подумал, что это конец ... но это было только начало.", 5},
                                   {6, u"ЭТО произошло... моя ярость, мое дыхание, нечто вырвалась наружу", 5}}}) {}
