/*
 * A slow zoom out at 0.006 a second takes the picture from 1.1 times its first size to 1.028 by
 * second 12. Skipping is off, and the two subtitles run from 1 to 6 and from 6 to 11.
 */
#include "Slides/zgI_014.h"

TzsI_014::TzsI_014()
    : TzgComicSlide({.In = {tkFade, 2}, .Effects = {.Noise = 0.01f, .Bloom = 1.1f},
                     .Picture = u"Slide:I_014.jpg#L", .Motion = mkZoomOut, .Rate = 0.006f,
                     .Length = 12, .Out = {tkFade, 2}, .Next = u"TzsI_015", .AllowSkip = false,
                     .Subtitles = {{1, u"Но мои шансы на выживание были нулевыми - их было слишком много.", 5},
                                   {6, u"Задыхаясь под тяжестью этих тварей, я чувствовал их зловонное дыхание у своего лица.", 5}}}) {}
