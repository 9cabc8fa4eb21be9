/*
 * The top edge starts 0.54 units before the picture's first top and reaches it at second 9, as the
 * slide ends. The second subtitle also runs out at second 9.
 */
#include "Slides/zgI_010.h"

TzsI_010::TzsI_010()
    : TzgComicSlide({.In = {tkFade, 1}, .Effects = {.Bloom = 1.2f},
                     .Picture = u"Slide:I_010.jpg#L", .Motion = mkPanVertical,
                     .Length = 9, .Out = {tkFade, 1}, .Next = u"TzsI_011",
                     .Subtitles = {{1, u"Кошмаром, которому уже не было конца.", 3},
                                   {4, u"Те, немногие, кто пережил конец света, стали превращаться в ужасных чудовищ.", 5}}}) {}
