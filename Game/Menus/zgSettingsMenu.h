// The settings window: six tabs on the left, one page at a time on the right. A page reads the
// settings when it is made and writes them when it goes (another tab, or the window closing).
#pragma once

#include <array>

#include "Theme/zgTheme.h"

class TzsGraphicsSettingsWindow;

class TzsSettingsWindow : public TzUI_Window_Settings {
 public:
  static constexpr int kPageCount = 6;

  // Opens page aIndex (1..6); the page shown is destroyed, and so saved, first.
  void OpenPage(int aIndex);
  // The close button: after the restart message when the graphics page needs one.
  void CloseClick(void* aSender);
  // After a change of language: the captions fetched anew and the page shown built again.
  void Retranslate();

  TzUI_Object* Page() const { return fPage; }
  TzUI_FlatButtonTab* TabButton(int aIndex) const { return fBtns[aIndex - 1]; }
  TzUI_FlatButtonTab* CloseButton() const { return fCloseButton; }

  static const TzString& RestartMessage();

 protected:
  void DoCreate() override;

 private:
  void SetCaptions();
  // The graphics page shown, when it changed what takes a restart.
  bool PageNeedsRestart() const;

  TzUI_Object* fPage = nullptr;
  int fPageIndex = 0;
  std::array<TzUI_FlatButtonTab*, kPageCount> fBtns{};
  TzUI_FlatButtonTab* fCloseButton = nullptr;
};
