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

  TzUI_Object* Page() const { return fPage; }
  TzUI_FlatButtonTab* TabButton(int aIndex) const { return fBtns[aIndex - 1]; }
  TzUI_FlatButtonTab* CloseButton() const { return fCloseButton; }

  static const TzString& RestartMessage();

 protected:
  void DoCreate() override;

 private:
  // The graphics page shown, when it changed what takes a restart.
  bool PageNeedsRestart() const;

  TzUI_Object* fPage = nullptr;
  std::array<TzUI_FlatButtonTab*, kPageCount> fBtns{};
  TzUI_FlatButtonTab* fCloseButton = nullptr;
};
