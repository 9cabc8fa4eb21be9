/*
 * Plays the credits as a comic slide over a background picture with fade, noise and bloom. A
 * hidden panel of labels, with one heading and its lines per section and a gap between sections,
 * starts just below the screen and is moved up at a fixed speed each frame. After the slide's
 * length it goes on to the game menu, which skipping also reaches.
 */
#include "Slides/zgAuthors.h"

#include <vector>

#include "Core/zLangUtils.h"
#include "zgScenes.h"
#include "UI/zUI_Controls.h"
#include "UI/zUI_Fonts.h"
#include "UI/zUI_SkinControls.h"

namespace {

// A heading and the lines shown under it.
struct TzCreditSection {
  const char16_t* Heading;
  std::vector<const char16_t*> Lines;
};

constexpr char16_t kTeam[] = u"Команда Vorlan";

// The headings as the game has always had them; under them, what this game is made of.
const std::vector<TzCreditSection>& Credits() {
  // A function-local static, built once on first use and kept for the rest of the program.
  static const std::vector<TzCreditSection> credits = {
      {u"Руководитель проекта", {kTeam}},
      {u"Менеджер проекта", {kTeam}},
      {u"Программирование", {u"Движок Vorlan и игра Vesperland: команда Vorlan"}},
      {u"Создание локаций", {u"Картины нарисованы генераторами mediabuild команды Vorlan"}},
      {u"Создание слайдов ", {u"Слайды комикса нарисованы генераторами mediabuild команды Vorlan"}},
      {u"Концепты персонажей", {kTeam}},
      {u"Моделирование персонажей", {u"Персонажи собраны из скелетов генератором mediabuild"}},
      {u"Моделирование объектов", {u"Предметы нарисованы генераторами mediabuild команды Vorlan"}},
      {u"Анимация персонажей", {u"Анимация по скелетам: команда Vorlan"}},
      {u"Анимация предметов", {u"Частицы и анимации движка Vorlan"}},
      {u"Дизайн уровней", {kTeam}},
      {u"Интерфейс",
       {u"Интерфейс движка Vorlan: команда Vorlan", u"Шрифт Comfortaa: SIL Open Font License 1.1",
        u"Шрифт DejaVu Sans: лицензия Bitstream Vera", u"Шрифт Old Standard TT: SIL Open Font License 1.0"}},
      {u"Музыка", {u"Музыка сочинена генератором mediabuild команды Vorlan"}},
      {u"Звуковое оформление", {u"Звуки синтезированы генераторами mediabuild команды Vorlan"}},
      {u"Сценарий", {kTeam}},
      {u"Диалоги", {kTeam}},
      {u"Локализация", {kTeam}},
      {u"Особая благодарность",
       {u"Авторам SDL2 (zlib License)", u"Авторам libepoxy (MIT License)", u"Авторам Box2D (MIT License)",
        u"Авторам zlib (zlib License)", u"Авторам libpng (PNG Reference Library License)",
        u"Авторам libjpeg-turbo (IJG License, BSD-3-Clause)", u"Авторам FreeType (FreeType License)",
        u"Авторам fontconfig (MIT License)", u"Авторам OpenAL Soft (GNU LGPL 2.0)",
        u"Авторам libsndfile (GNU LGPL 2.1)", u"Авторам mpg123 (GNU LGPL 2.1)",
        u"Авторам OpenSSL (Apache License 2.0)", u"Авторам cairo (GNU LGPL 2.1 / MPL 1.1)",
        u"Авторам LAME (GNU LGPL 2.0)"}},
  };
  return credits;
}

}  // namespace

// Designated initializers must keep the field order of the slide options' declaration.
TzsAuthors::TzsAuthors()
    : TzgComicSlide({.In = {tkFade, 5}, .Effects = {.Noise = 0.06f, .Bloom = 1.2f},
                     .Picture = u"Slide:I_004.jpg#L",
                     .Length = 70, .Out = {tkFade, 5}, .Next = kGameMenuScene, .SkipTarget = kGameMenuScene}) {}

void TzsAuthors::Initializate() {
  TzgComicSlide::Initializate();
  // Labels are laid out inside the panel, from y 100 downward.
  fTextTop = 100;
  fPanelTop = UI()->Size().Y;  // the panel starts below the screen
  fTextHolder = TzUI_Object::Create<TzUI_HiddenPanel>(UI()->CurrentModality());
  fTextHolder->SetBounds(100, fPanelTop, 800, 1000);
  const auto& credits = Credits();
  // For example, the first heading sits at 100 and its line at 130, and the gap then moves the
  // next heading to 220.
  for (size_t i = 0; i < credits.size(); ++i) {
    if (i > 0) AddCreditGap();
    AddCreditLine(ResStr(credits[i].Heading), true);
    for (const char16_t* line : credits[i].Lines) AddCreditLine(ResStr(line), false);
  }
}

void TzsAuthors::AddCreditLine(const TzString& aText, bool aHeading) {
  auto* label = TzUI_Object::Create<TzUI_Label>(fTextHolder);
  // Each label advances fTextTop by kLineHeight, so the order of the AddCreditLine and
  // AddCreditGap calls is the layout.
  label->SetBounds(0, fTextTop, 800, kLineHeight);
  label->Font().SetName(u"JakobCTT");
  label->Font().SetHeight(18);
  if (aHeading) {
    label->Font().SetStyle(SetOf(fsBold));
    label->SetColor({1, 0.9f, 0.5f, 1});
  }
  label->SetText(aText);
  fTextTop += kLineHeight;
}

void TzsAuthors::AddCreditGap() { fTextTop += kGapHeight; }

void TzsAuthors::Update(float aTimeDelta) {
  // For example, at 60 frames per second the panel rises about 0.83 pixels a frame, or 500 pixels
  // in 10 s. The panel is moved before the base update runs.
  fPanelTop -= kScrollSpeed * aTimeDelta;
  fTextHolder->SetBounds(fTextHolder->Left(), fPanelTop, fTextHolder->Width(), fTextHolder->Height());
  TzgComicSlide::Update(aTimeDelta);
}
