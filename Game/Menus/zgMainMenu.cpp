/*
 * Builds the main menu window and handles its choices. DoCreate makes nine buttons from a table of
 * top, caption and member-function pointer. Choices that change the scene go through StartScene,
 * which sets the next scene and fades the current one out. Once mLocked is set, the checks here
 * ignore further choices. New game asks before deleting existing saves, and continue starts the
 * last sector or explains that there is none. Launching the updater or the site is replaced by a
 * log line when the "script" parameter is present.
 */
#include "Menus/zgMainMenu.h"

#include "Core/zApplication.h"
#include "Core/zEngn.h"
#include "Core/zLangUtils.h"
#include "Core/zLog.h"
#include "Core/zSysUtils.h"
#include "Menus/zgSettingsMenu.h"
#include "Platform/zpSystem.h"
#include "Scene/zStdScene.h"
#include "Sector/zSectorScene.h"
#include "Sector/zgGameStatus.h"

namespace {

constexpr float kButtonWidth = 240, kButtonHeight = 40;

}  // namespace

void TzsMainMenuWindow::DoCreate() {
  TzUI_Window_Menu::DoCreate();
  // The window is 351 by 449 at the bottom-left of the application area, and it stays there as the
  // application height changes.
  SetBounds(0, Application()->Size().Y - 449, 351, 449);
  SetAnchors(SetOf16({akLeft, akBottom}));
  Caption()->SetText(ResStr(u"Меню"));
  const struct {
    float Top;
    const char16_t* Caption;
    void (TzsMainMenuWindow::*Click)(void*);
  } entries[] = {
      {75, u"Новая игра", &TzsMainMenuWindow::NewGameClick},
      {105, u"Продолжить игру", &TzsMainMenuWindow::ContinueClick},
      {135, u"Достижения", &TzsMainMenuWindow::AchievementsClick},
      {165, u"Настройки", &TzsMainMenuWindow::SettingsClick},
      {195, u"Справка", &TzsMainMenuWindow::HelpClick},
      {225, u"Обновление", &TzsMainMenuWindow::UpdateClick},
      {255, u"Офф.сайт игры", &TzsMainMenuWindow::SiteClick},
      {285, u"Об авторах", &TzsMainMenuWindow::AuthorsClick},
      {392, u"Выход", &TzsMainMenuWindow::ExitClick},
  };
  // Only the last entry, Exit, gets the extended button class; its top of 392 leaves a gap below
  // the 285 row.
  const size_t last = std::size(entries) - 1;
  for (size_t i = 0; i < std::size(entries); ++i) {
    TzUI_FlatButton* button = i == last ? TzUI_Object::Create<TzUI_FlatButtonEx>(this)
                                        : TzUI_Object::Create<TzUI_FlatButton>(this);
    button->SetBounds(0, entries[i].Top, kButtonWidth, kButtonHeight);
    button->SetAnchors(SetOf16({akTop}));
    button->SetCaption(ResStr(entries[i].Caption));
    // The member pointer is captured by value, so each button calls its own handler on this
    // window.
    button->SetOnClick([this, click = entries[i].Click](void* aSender) { (this->*click)(aSender); });
  }
}

void TzsMainMenuWindow::StartScene(TzSceneClass aNext) {
  // Once a choice fades the scene out, it stands.
  if (!aNext || mCurrentScene->mLocked) return;
  mCurrentScene->SetNextScene(aNext);
  mCurrentScene->FadeOut(1.0f, true);
}

void TzsMainMenuWindow::StartNewGame(bool aDeleteSaves) {
  if (mCurrentScene->mLocked) return;
  // Saves are deleted only after the lock check and before the first sector's class is looked up.
  if (aDeleteSaves) gGameStatus->DeleteAllSaves();
  StartScene(FindSceneClass(u"TzsI_001"));
}

void TzsMainMenuWindow::NewGameClick(void*) {
  if (mCurrentScene->mLocked) return;
  // With no saves there is nothing to lose, so the game starts without asking.
  if (!gGameStatus->HaveSaves()) {
    StartNewGame(false);
    return;
  }
  // If another dialog is still waiting for an answer, the click is dropped, so two queries cannot
  // stack.
  if (Application()->WaitingForWindowResult()) return;
  Application()->ShowQuery(
      ResStr(u"Вы хотите начать новую игру?") + u"\r\n" + ResStr(u"Весь предыдущий прогресс будет потерян!"),
      [this](void* aSender) {
        // The answer closes the query first; a closing window takes no second click.
        static_cast<TzUI_Control*>(static_cast<TzUI_Object*>(aSender)->Parent())->Close();
        // StartNewGame checks mLocked again, so an answer that comes after a fade-out has begun
        // changes nothing.
        StartNewGame(true);
      },
      nullptr, TzUI_Object::ClassOf<TzUI_Window_DialogSmall>());
}

void TzsMainMenuWindow::ContinueClick(void*) {
  if (mCurrentScene->mLocked) return;
  const TzString last = gGameStatus->LastSector();
  // An empty name is never looked up; an unknown sector also ends in the message below.
  const TzSceneClass sector = last.empty() ? nullptr : FindSectorClass(last);
  if (sector) {
    StartScene(sector);
    return;
  }
  Application()->ShowMessage(
      ResStr(u"Сохраненный прогрес не найден!") + u"\r\n" + ResStr(u"Начните новую игру пожалуйста!"),
      TzUI_Object::ClassOf<TzUI_Window_DialogSmall>());
}

void TzsMainMenuWindow::AchievementsClick(void*) {
  Application()->ShowMessage(ResStr(u"Achivements system will come soon"),
                             TzUI_Object::ClassOf<TzUI_Window_DialogSmall>());
}

void TzsMainMenuWindow::SettingsClick(void*) {
  if (mCurrentScene->mLocked) return;
  // The settings window adds ofCloseModalityOnDestroy, so the new modality closes along with it.
  TzUI_Object::Create<TzsSettingsWindow>(Application()->OpenModality(true, true));
}

void TzsMainMenuWindow::HelpClick(void*) { StartScene(FindSceneClass(u"TzsHelp")); }

void TzsMainMenuWindow::AuthorsClick(void*) { StartScene(FindSceneClass(u"TzsAuthors")); }

bool TzsMainMenuWindow::Scripted(const TzString& aWhat) const {
  if (!IsParamPresent(u"script")) return false;
  LogAdd(u"Scripted run: not started: " + aWhat);
  return true;
}

void TzsMainMenuWindow::UpdateClick(void*) {
  if (mCurrentScene->mLocked) return;
  // The engine is closed before the updater runs.
  if (gEngine) gEngine->Close();
  if (gApp && !Scripted(gApp->WorkDir() + u"zUpdate.exe")) gApp->UpdateGameFiles();
}

void TzsMainMenuWindow::SiteClick(void*) {
  // The site opens only when the run is not scripted, and a failure to open it is logged.
  if (!Scripted(kGameSiteUrl) && !zpOpenWebAddress(kGameSiteUrl)) LogAdd(TzString(u"Web site not opened: ") + kGameSiteUrl);
}

void TzsMainMenuWindow::ExitClick(void*) {
  if (gEngine) gEngine->Close();
}
