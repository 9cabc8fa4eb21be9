/*
 * The first opening slide has no picture. Its row sets light noise, strong bloom and accumulation,
 * a seven-second fade in, a one-second bright out and a 16-second length. Initializate writes the
 * whole poem into the subtitle label.
 */
#include "Slides/zgI_001.h"

#include "Core/zLangUtils.h"
#include "zgScenes.h"
#include "UI/zUI_Controls.h"

namespace {

// The lines are separated by CR LF, and the text goes through ResStr as subtitles do.
constexpr char16_t kPoem[] =
    u"... Ты и Я ...\r\n"
    u"Мы сделаны из одной звездной пыли, наши души и жизни есть единое целое.\r\n"
    u"Цепочки в мириады судеб – это лишь отметины времени.\r\n"
    u"Высеченные неведомой рукой на скрижалях вселенной.";

}  // namespace

TzsI_001::TzsI_001()
    : TzgComicSlide({.In = {tkFade, 7},
                     .Effects = {.Noise = 0.01f, .Bloom = 2.0f, .BloomSceneGamma = 0.8f, .BloomGlowGamma = 0.8f,
                                 .Accumulation = 0.4f},
                     .Length = 16, .Out = {tkBright, 1}, .Next = u"TzsI_002", .SkipTarget = kFirstSectorScene}) {}

void TzsI_001::Initializate() {
  // The base runs first, so the slide is fully set up before its subtitle label is taken over.
  TzgComicSlide::Initializate();
  // The poem fills the screen in the subtitle's own label, from the first frame on.
  TzUI_Label* poem = SubTitleLabel();
  poem->SetAlign(alClient);
  poem->SetText(ResStr(kPoem));
  poem->Show(false);
}
