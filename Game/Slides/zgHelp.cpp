/*
 * Builds the help slide, a one-minute page that fades in and out over a second each and picks its
 * picture by the application's language. Its next scene and its skip target are both the game
 * menu.
 */
#include "Slides/zgHelp.h"

#include "Core/zApplication.h"
#include "Core/zStrings.h"
#include "zgScenes.h"

// Only English has its own picture. Any other language gets the general one, as does the empty
// name used when there is no application.
const char16_t* HelpPicture(const TzString& aLanguage) {
  if (SameText(aLanguage, u"English")) return u"Materials:Help\\keyboard_layout_English.jpg#LC";
  return u"Materials:Help\\keyboard_layout.jpg#LC";
}

TzsHelp::TzsHelp()
    : TzgComicSlide({.In = {tkFade, 1}, .Effects = {.Noise = 0.03f, .Bloom = 0},
                     .Picture = HelpPicture(gApp ? gApp->Language() : TzString()),
                     .Length = 60, .Out = {tkFade, 1}, .Next = kGameMenuScene, .SkipTarget = kGameMenuScene}) {}
