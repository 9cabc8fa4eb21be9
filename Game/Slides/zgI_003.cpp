/*
 * A one-second bright in and no out-transition; after 8 seconds it goes straight on to TzsI_004,
 * with one subtitle from second 1 to 6.
 */
#include "Slides/zgI_003.h"

TzsI_003::TzsI_003()
    : TzgComicSlide({.In = {tkBright, 1}, .Effects = {.Noise = 0.01f, .Bloom = 0},
                     .Length = 8, .Next = u"TzsI_004",
                     .Subtitles = {{1, u"И я расскажу ТЕБЕ, как это было, расскажу с самого начала.", 5}}}) {}
