/*
 * Implements the settings window: six tab buttons on the left, built from a 1-based tab table, and
 * one page at a time on the right. OpenPage stores and frees the page shown, then builds the
 * chosen page class in the right pane and updates the caption and tab states. When the graphics
 * page reports a change that needs a reboot, the restart message appears on a tab switch and
 * before the window closes.
 */
#include "Menus/zgSettingsMenu.h"

#include "Core/zLangUtils.h"
#include "Menus/zgSettings_Controls.h"
#include "Menus/zgSettings_Display.h"
#include "Menus/zgSettings_Game.h"
#include "Menus/zgSettings_Graphics.h"
#include "Menus/zgSettings_Sound.h"
#include "Menus/zgSettings_System.h"
#include "UI/zUI_Controls.h"

namespace {

struct TzSettingsTab {
  const char16_t* Caption;
  float Top;
  const char16_t* Title;
  TzUI_ObjectClass PageClass;
};

const TzSettingsTab& Tab(int aIndex) {
  static const TzSettingsTab tabs[TzsSettingsWindow::kPageCount] = {
      {u"Графика", 194, u"Настройки графики", TzUI_Object::ClassOf<TzsGraphicsSettingsWindow>()},
      {u"Управление", 268, u"Управление", TzUI_Object::ClassOf<TzsControlsSettingsWindow>()},
      {u"Игра", 342, u"Настройки игры", TzUI_Object::ClassOf<TzsGameSettingsWindow>()},
      {u"Звук", 414, u"Настройки звука", TzUI_Object::ClassOf<TzsSoundSettingsWindow>()},
      {u"Система", 490, u"Система", TzUI_Object::ClassOf<TzsSystemSettingsWindow>()},
      {u"Дисплей", 560, u"Настройки дисплея", TzUI_Object::ClassOf<TzsDisplaySettingsWindow>()},
  };
  // Indexes are 1-based: 1 is graphics and 6 is display; index 0 would read before the array.
  return tabs[aIndex - 1];
}

constexpr TzColor4f kWhite{1, 1, 1, 1};

}  // namespace

const TzString& TzsSettingsWindow::RestartMessage() {
  static const TzString text = u"Настройки сохранены и вступят\r\nв силу после перезапуска игры!";
  return text;
}

void TzsSettingsWindow::DoCreate() {
  TzUI_Window_Settings::DoCreate();
  // This closes the modality that the main menu opened for this window.
  AddFlags(SetOf16({ofCloseModalityOnDestroy}));
  SetBounds(0, 0, 958, 788);
  SetAnchors(0);
  Caption()->SetText(ResStr(u"Настройки"));
  for (int i = 1; i <= kPageCount; ++i) {
    auto* button = TzUI_Object::Create<TzUI_FlatButtonTab>(this);
    button->SetBounds(0, Tab(i).Top, 240, 40);
    button->SetAnchors(SetOf16({akLeft, akTop}));
    button->SetOnClick([this, i](void*) { OpenPage(i); });
    fBtns[i - 1] = button;
  }
  // The last tab, display, gets the white font that the close button also uses.
  fBtns[kPageCount - 1]->NormalState()->SetFontColor(kWhite);
  fCloseButton = TzUI_Object::Create<TzUI_FlatButtonTab>(this);
  fCloseButton->SetBounds(465, 706, 240, 40);
  fCloseButton->NormalState()->SetFontColor(kWhite);
  SetCaptions();
  fCloseButton->SetOnClick([this](void* aSender) { CloseClick(aSender); });
  // Page 1 opens at creation, so fPage is never null after DoCreate.
  OpenPage(1);
}

bool TzsSettingsWindow::PageNeedsRestart() const {
  const auto* graphics = dynamic_cast<const TzsGraphicsSettingsWindow*>(fPage);
  return graphics && graphics->NeedReboot();
}

void TzsSettingsWindow::OpenPage(int aIndex) {
  if (aIndex < 1 || aIndex > kPageCount) return;
  // The message comes from the page being left, and it shows before that page stores its values.
  if (PageNeedsRestart()) Application()->ShowMessage(ResStr(RestartMessage()), ClassOf<TzUI_Window_DialogSmall>());
  if (auto* page = dynamic_cast<TzgSettingsPage*>(fPage)) {
    // Written now, before the next page reads the file; freed at the next safe point.
    page->Store();
    page->Free();
  }
  Caption()->SetText(ResStr(Tab(aIndex).Title));
  fPageIndex = aIndex;
  // PageClass builds the page with this window as its parent.
  fPage = Tab(aIndex).PageClass(this);
  fPage->SetBounds(280, 100, 1000, 800);
  // Only the chosen tab stays down.
  for (int j = 1; j <= kPageCount; ++j) fBtns[j - 1]->SetDown(j == aIndex);
}

void TzsSettingsWindow::SetCaptions() {
  for (int i = 1; i <= kPageCount; ++i) fBtns[i - 1]->SetCaption(ResStr(Tab(i).Caption));
  fCloseButton->SetCaption(ResStr(u"Закрыть"));
}

void TzsSettingsWindow::Retranslate() {
  SetCaptions();
  // The page asking for this is freed at the next safe point, not inside its own event.
  OpenPage(fPageIndex);
}

void TzsSettingsWindow::CloseClick(void*) {
  if (!PageNeedsRestart()) {
    // Without a pending restart, the window closes at once.
    OnCloseClick(this);
    return;
  }
  TzUI_Object* message = Application()->ShowMessage(ResStr(RestartMessage()), ClassOf<TzUI_Window_DialogSmall>());
  // The window closes once the message is dismissed.
  message->Modality()->SetOnDestroy([this](void*) { OnCloseClick(this); });
}
