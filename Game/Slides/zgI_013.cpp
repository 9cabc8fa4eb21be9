/*
 * With AllowSkip false and no picture, this slide shows only its two subtitles on black, from
 * second 1 to 6 and from 6 to 11, before a two-second fade.
 */
#include "Slides/zgI_013.h"

TzsI_013::TzsI_013()
    : TzgComicSlide({.In = {tkBright, 1}, .Effects = {.Noise = 0.01f, .Bloom = 1.2f},
                     .Length = 12, .Out = {tkFade, 2}, .Next = u"TzsI_014", .AllowSkip = false,
                     .Subtitles = {{1, u"Я забыл обо всем, мои инстинкты обострились, звук биения сердца заглушал крики этих тварей.", 5},
                                   {6, u"Я должен был выжить, во что бы то ни стало.", 5}}}) {}
