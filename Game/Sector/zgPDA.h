// The hero's hand-held PDA: a window with six tabs, a map of the game's locations (a reached one
// jumps there), the log of dialogue lines in pages of six, and four pages that stay empty.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Core/zTypes.h"
#include "Scene/zScenes.h"

class TzUI_Window_PDA;
class TzUI_Label;
class TzUI_Image;
class TzUI_HiddenPanel;
class TzUI_CustomButton;
class TzUI_Object;
class TzUI_PDAButton;

enum TzPDAPage : uint8_t { ppMap, ppDialogs, ppTasks, ppEnemies, ppMutation, ppNotes };
constexpr int kPDAPageCount = 6;
constexpr int kPDALinesPerPage = 6;

struct TzPDADialogItem {
  int64_t mTime = 0;  // seconds since the epoch
  TzString mText, mAvatar;
};

struct TzPDAMapItem {
  float mX = 0, mY = 0;  // marker position in map pixels
  TzSceneClass mSector = nullptr;  // null: not registered yet
  bool mTarget = false;
  bool mVisited = false;
  TzString mNumber;
  int64_t mSaveDate = 0;  // the save file's modification time, 0 when none
};

// A map: its picture and its locations, filled by the subclass on creation.
class TzPDAMap {
 public:
  // The saves are looked up in aSaveDir (with its trailing separator).
  TzPDAMap(TzScene* aScene, const TzString& aSaveDir) : fScene(aScene), fSaveDir(aSaveDir) {}
  virtual ~TzPDAMap() = default;
  TzPDAMap(const TzPDAMap&) = delete;
  TzPDAMap& operator=(const TzPDAMap&) = delete;

  virtual void Fill() = 0;

  // A location by its sector's scene name ("TzsS_0003"): reached when its save exists; "0001" is
  // always reached; a sector not registered is shown but cannot be reached.
  void AddMapItem(const TzString& aSectorName, bool aTarget, float aX, float aY);

  TzScene* Scene() const { return fScene; }
  const std::vector<TzPDAMapItem>& Items() const { return fItems; }

  TzString mImage;

 private:
  TzScene* fScene;
  TzString fSaveDir;
  std::vector<TzPDAMapItem> fItems;
};

// Creates and fills a map of some class.
using TzPDAMapClass = std::function<std::unique_ptr<TzPDAMap>(TzScene* aScene, const TzString& aSaveDir)>;
template <class T>
TzPDAMapClass PDAMapClassOf() {
  return [](TzScene* aScene, const TzString& aSaveDir) -> std::unique_ptr<TzPDAMap> {
    auto map = std::make_unique<T>(aScene, aSaveDir);
    map->Fill();
    return map;
  };
}

// The game's map: the seven sectors, the last one the goal.
class TzPDAMap_00 : public TzPDAMap {
 public:
  using TzPDAMap::TzPDAMap;
  void Fill() override;
};

class TzPDA {
 public:
  // aSectorName is the scene's own sector ("0001"); aSaveDir is where the saves are.
  TzPDA(TzUI_Window_PDA* aPDAWindow, TzScene* aScene, TzPDAMapClass aMapClass, const TzString& aSectorName,
        const TzString& aSaveDir);
  ~TzPDA();
  TzPDA(const TzPDA&) = delete;
  TzPDA& operator=(const TzPDA&) = delete;

  void AddDialog(const TzString& aAvatar, const TzString& aText);
  // Closes the window when it is shown; otherwise rebuilds the page and shows it.
  void ToggleVisibility();
  void SelectPage(TzPDAPage aPage);
  void NextPage();
  void PrevPage();

  TzUI_Window_PDA* PDAWindow() const { return fPDAWindow; }
  TzPDAPage ActivePage() const { return fActivePage; }
  int32_t PageIndex() const { return fPageIndex; }
  TzUI_Label* Header() const { return fHeader; }
  TzUI_HiddenPanel* Page() const { return fPage; }
  TzUI_Image* Map() const { return fMap; }
  const std::vector<std::unique_ptr<TzPDADialogItem>>& Dialogs() const { return fDialogs; }
  TzUI_CustomButton* NextButton() const { return fNextButton; }
  TzUI_CustomButton* PrevButton() const { return fPrevButton; }
  TzUI_Image* PageIndexBK() const { return fPageIndexBK; }
  TzUI_Label* PageIndexText() const { return fPageIndexText; }
  TzUI_PDAButton* Tab(TzPDAPage aPage) const { return fTabs[aPage]; }

 private:
  void UpdatePaging();
  void BuildPage();
  void BuildDialogsPage();
  void BuildMapPage();
  void ForgetWindow();

  TzScene* fScene;
  // Owned by the UI; the PDA hears of its end through its destroy notification.
  TzUI_Window_PDA* fPDAWindow;
  TzNotifyEvent fWindowOnDestroy;
  TzPDAPage fActivePage = ppNotes;
  TzUI_Label* fHeader = nullptr;
  TzUI_HiddenPanel* fPage = nullptr;
  TzUI_Image* fMap = nullptr;
  TzPDAMapClass fMapClass;
  TzString fSectorName;
  TzString fSaveDir;
  std::vector<std::unique_ptr<TzPDADialogItem>> fDialogs;
  int32_t fPageIndex = 0;
  TzUI_CustomButton* fNextButton = nullptr;
  TzUI_CustomButton* fPrevButton = nullptr;
  TzUI_Image* fPageIndexBK = nullptr;
  TzUI_Label* fPageIndexText = nullptr;
  std::array<TzUI_PDAButton*, kPDAPageCount> fTabs{};
};
