// The credits: what the game is made of scrolls up over the title picture, then the game menu.
#pragma once
#include "Slides/zgComicSlide.h"

class TzUI_HiddenPanel;

class TzsAuthors : public TzgComicSlide {
 public:
  static constexpr float kScrollSpeed = 50;  // pixels per second
  static constexpr float kLineHeight = 30, kGapHeight = 60;

  TzsAuthors();
  void Initializate() override;
  // Scrolls the panel up, then the slide's own update.
  void Update(float aTimeDelta) override;

  TzUI_HiddenPanel* TextHolder() const { return fTextHolder; }
  float TextTop() const { return fTextTop; }
  float PanelTop() const { return fPanelTop; }

 private:
  void AddCreditLine(const TzString& aText, bool aHeading);
  void AddCreditGap();

  TzUI_HiddenPanel* fTextHolder = nullptr;
  float fTextTop = 0;
  float fPanelTop = 0;
};
