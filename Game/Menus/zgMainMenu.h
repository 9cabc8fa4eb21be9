// The main menu window of the game menu: new game, continue, achievements, settings, help,
// updater, web site, credits and exit.
#pragma once

#include "Scene/zScenes.h"
#include "Theme/zgTheme.h"

class TzStdScene;

// The game's public site, opened in the user's browser.
inline constexpr char16_t kGameSiteUrl[] = u"https://vesperland.example/";

class TzsMainMenuWindow : public TzUI_Window_Menu {
 public:
  explicit TzsMainMenuWindow(TzStdScene* aCurrentScene) : mCurrentScene(aCurrentScene) {}

  // The scene that shows the menu; it fades out when the menu starts another scene.
  TzStdScene* mCurrentScene;

  void NewGameClick(void* aSender);
  void ContinueClick(void* aSender);
  void AchievementsClick(void* aSender);
  void SettingsClick(void* aSender);
  void HelpClick(void* aSender);
  void UpdateClick(void* aSender);
  void SiteClick(void* aSender);
  void AuthorsClick(void* aSender);
  void ExitClick(void* aSender);

 protected:
  void DoCreate() override;

 private:
  // Fades the scene out into aNext; nothing once a choice is fading out, or for no class.
  void StartScene(TzSceneClass aNext);
  void StartNewGame(bool aDeleteSaves);
  // Outside programs are never started by a scripted run: the log says what would have been.
  bool Scripted(const TzString& aWhat) const;
};
