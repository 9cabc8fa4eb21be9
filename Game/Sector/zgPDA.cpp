/*
 * Builds and runs the PDA window. The constructor creates the two arrow buttons, the page number,
 * the header and six tabs, then opens the map page. Every tab switch or paging step goes through
 * UpdatePaging, which sets the arrows and then rebuilds the page panel from scratch in BuildPage;
 * only the map and dialogue pages get content. The map page creates a fresh map through the map
 * class on each build, so its markers follow the save files as they are at that moment. The UI
 * owns the window: its destroy notification clears every widget pointer, and each builder returns
 * early once the window is gone.
 */
#include "Sector/zgPDA.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "Core/zLangUtils.h"
#include "Core/zStrings.h"
#include "Platform/zpSystem.h"
#include "Platform/zpTime.h"
#include "Sector/zSectorScene.h"
#include "Theme/zgTheme.h"
#include "UI/zUI_Controls.h"
#include "UI/zUI_SkinControls.h"
#include "UI/zUI_Skins.h"

namespace {

// Tab captions and page headers, indexed by TzPDAPage and passed through ResStr.
const char16_t* const kPageTitles[kPDAPageCount] = {u"Карта", u"Диалоги", u"Задачи", u"Враги", u"Мутация", u"Заметки"};
constexpr TzColor4f kTextColor{1, 0.9f, 0.8f, 1};
// How much of the map stays in the page at least while it is dragged.
constexpr float kMapKeepInView = 100;

void SetFont(TzUI_Label* aLabel, int32_t aHeight, bool aBold) {
  aLabel->Font().SetName(u"Tahoma");
  aLabel->Font().SetHeight(aHeight);
  aLabel->Font().SetStyle(aBold ? SetOf(fsBold) : 0);
  aLabel->SetColor(kTextColor);
}

// The save's modification time in seconds since the epoch; 0 when it cannot be read.
int64_t SaveDate(const TzString& aFileName) {
  std::error_code ec;
  const std::filesystem::path path(ToUtf8(aFileName));
  if (!std::filesystem::is_regular_file(path, ec) || ec) return 0;
  const auto written = std::filesystem::last_write_time(path, ec);
  if (ec) return 0;
  const auto system = std::chrono::file_clock::to_sys(written);
  // A file stamped at or before the epoch becomes 1, so 0 keeps meaning that no save exists.
  return std::max<int64_t>(std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count(), 1);
}

// The map picture: dragged freely, but never so far that less than 100 pixels stay in the page.
class TzPDAMapImage : public TzUI_Image {
 public:
  // Clamps the new position and passes on only the clamped difference. Example: a map 1000 pixels
  // wide dragged left towards -950 stops at 100 - 1000 = -900, leaving 100 pixels inside the page.
  void DragMove(const TzPoint2f& aDelta) override {
    const TzUI_Object* page = Parent();
    const float w = Width(), h = Height(), pw = page->Width(), ph = page->Height();
    const float left = std::clamp(Left() + aDelta.X, kMapKeepInView - w, pw - kMapKeepInView);
    const float top = std::clamp(Top() + aDelta.Y, kMapKeepInView - h, ph - kMapKeepInView);
    TzUI_Image::DragMove({left - Left(), top - Top()});
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Maps

void TzPDAMap::AddMapItem(const TzString& aSectorName, bool aTarget, float aX, float aY) {
  TzPDAMapItem item;
  item.mX = aX;
  item.mY = aY;
  item.mTarget = aTarget;
  // "TzsS_0003" gives the number "0003", which is also the save file's name.
  item.mNumber = aSectorName.starts_with(u"TzsS_") ? aSectorName.substr(5) : aSectorName;
  item.mSector = FindSectorClass(item.mNumber);
  item.mVisited = true;
  item.mSaveDate = fSaveDir.empty() ? 0 : SaveDate(fSaveDir + item.mNumber + u".sav");
  // "0001" counts as reached without a save; its date stays 0, so its hint shows the start text
  // instead of a date.
  if (item.mSaveDate == 0 && item.mNumber != u"0001") item.mVisited = false;
  // A sector that is not registered is never reachable, even when a save for it exists.
  if (!item.mSector) item.mVisited = false;
  fItems.push_back(item);
}

// Positions are in pixels of the map picture; only 0007 is marked as the target.
void TzPDAMap_00::Fill() {
  mImage = u"UI:PDA\\level00.jpg#L";
  AddMapItem(u"TzsS_0001", false, 320, 80);
  AddMapItem(u"TzsS_0002", false, 335, 215);
  AddMapItem(u"TzsS_0003", false, 170, 270);
  AddMapItem(u"TzsS_0004", false, 210, 570);
  AddMapItem(u"TzsS_0005", false, 340, 610);
  AddMapItem(u"TzsS_0006", false, 400, 855);
  AddMapItem(u"TzsS_0007", true, 550, 860);
}

// ---------------------------------------------------------------------------------------------
// PDA

TzPDA::TzPDA(TzUI_Window_PDA* aPDAWindow, TzScene* aScene, TzPDAMapClass aMapClass, const TzString& aSectorName,
             const TzString& aSaveDir)
    : fScene(aScene),
      fPDAWindow(aPDAWindow),
      fMapClass(std::move(aMapClass)),
      fSectorName(aSectorName),
      fSaveDir(aSaveDir) {
  // The window's earlier destroy handler is kept and chained, so the PDA drops its pointers first
  // and the earlier listener still runs.
  fWindowOnDestroy = aPDAWindow->OnDestroy();
  aPDAWindow->SetOnDestroy([this](void* aSender) {
    const TzNotifyEvent previous = fWindowOnDestroy;
    ForgetWindow();
    if (previous) previous(aSender);
  });

  // Shared by both arrows. aStep is added to fPageIndex, and UpdatePaging hides an arrow when its
  // step would leave the log's range.
  auto pageButton = [&](float aLeft, const char16_t* aPicture, int32_t aStep) {
    auto* b = TzUI_Object::Create<TzUI_CustomButton>(aPDAWindow);
    b->SetBounds(aLeft, 350, 27, 83);
    for (TzUI_SkinControlState* st : {b->NormalState(), b->ActiveState(), b->PressedState()})
      st->CreateSkin(aPicture, 0, 0, 0, 0);
    b->SetOnClick([this, aStep](void*) {
      fPageIndex += aStep;
      UpdatePaging();
    });
    return b;
  };
  fPrevButton = pageButton(84, u"UI:PDA\\BtnLeft.png#P", -1);
  fNextButton = pageButton(602, u"UI:PDA\\BtnRight.png#P", 1);

  fPageIndexBK = TzUI_Object::Create<TzUI_Image>(aPDAWindow);
  fPageIndexBK->SetBounds(602, 630, 30, 28);
  fPageIndexBK->SetFileName(u"UI:PDA\\PageNum.png#P");
  fPageIndexText = TzUI_Object::Create<TzUI_Label>(fPageIndexBK);
  fPageIndexText->SetAlign(alClient);
  fPageIndexText->SetAlignment(taCenter);
  SetFont(fPageIndexText, 10, true);

  fHeader = TzUI_Object::Create<TzUI_Label>(aPDAWindow);
  fHeader->SetBounds(100, 73, 500, 30);
  fHeader->SetAlignment(taCenter);
  SetFont(fHeader, 16, false);

  for (int i = 0; i < kPDAPageCount; ++i) {
    auto* tab = TzUI_Object::Create<TzUI_PDAButton>(aPDAWindow);
    tab->SetBounds(90.0f + 90.0f * static_cast<float>(i), 680, 80, 24);
    tab->SetCaption(ResStr(kPageTitles[i]));
    // The page index rides in the tab's tag, so one handler serves all six tabs.
    tab->SetTag(reinterpret_cast<void*>(static_cast<intptr_t>(i)));
    tab->SetOnClick([this](void* aSender) {
      const auto page = reinterpret_cast<intptr_t>(static_cast<TzUI_Object*>(aSender)->Tag());
      SelectPage(static_cast<TzPDAPage>(page));
    });
    fTabs[i] = tab;
  }

  // Starting from ppNotes keeps SelectPage(ppMap) from returning early, so the map page is built.
  fActivePage = ppNotes;
  SelectPage(ppMap);
}

TzPDA::~TzPDA() {
  // After ForgetWindow the widgets went with the window, so nothing may be touched.
  if (!fPDAWindow) return;
  // The window may outlive the PDA for a moment: nothing in it calls back here.
  fPDAWindow->SetOnDestroy(fWindowOnDestroy);
  // Clears the click handlers, which capture this.
  for (TzUI_CustomButton* b : {fPrevButton, fNextButton}) b->SetOnClick({});
  for (TzUI_PDAButton* tab : fTabs) tab->SetOnClick({});
  if (fPage) fPage->Free();
}

// Called from the window's destroy notification; every pointer here belonged to the window.
void TzPDA::ForgetWindow() {
  fPDAWindow = nullptr;
  fHeader = nullptr;
  fPage = nullptr;
  fMap = nullptr;
  fNextButton = fPrevButton = nullptr;
  fPageIndexBK = nullptr;
  fPageIndexText = nullptr;
  fTabs.fill(nullptr);
}

// Choosing the page already shown does nothing, so the map keeps its dragged position.
void TzPDA::SelectPage(TzPDAPage aPage) {
  if (aPage == fActivePage) return;
  fActivePage = aPage;
  fPageIndex = 0;
  UpdatePaging();
  BuildPage();
}

// Goes through the button so that its visibility check and step apply as they do for a mouse
// click; a hidden button means there is no further page.
void TzPDA::NextPage() {
  if (fNextButton && fNextButton->Visible()) fNextButton->Click();
}

void TzPDA::PrevPage() {
  if (fPrevButton && fPrevButton->Visible()) fPrevButton->Click();
}

// Arrows appear only on the dialogue page. With 13 lines on page 0, (0 + 1) * 6 = 6 < 13 shows
// Next; on page 2, 18 < 13 fails and hides it.
void TzPDA::UpdatePaging() {
  if (!fPDAWindow) return;
  const bool log = fActivePage == ppDialogs;
  const auto count = static_cast<int64_t>(fDialogs.size());
  fNextButton->SetVisible(log && (static_cast<int64_t>(fPageIndex) + 1) * kPDALinesPerPage < count);
  fPrevButton->SetVisible(log && fPageIndex > 0);
  fPageIndexBK->SetVisible(fNextButton->Visible() || fPrevButton->Visible());
  // The number is shown counting from one.
  fPageIndexText->SetText(FromUtf8(std::to_string(fPageIndex + 1)));
  BuildPage();
}

void TzPDA::BuildPage() {
  if (!fPDAWindow) return;
  fHeader->SetText(ResStr(kPageTitles[fActivePage]));
  // Freeing the panel takes all its children with it, the map included, hence fMap is reset.
  if (fPage) fPage->Free();
  fMap = nullptr;
  fPage = TzUI_Object::Create<TzUI_HiddenPanel>(fPDAWindow);
  fPage->SetBounds(112, 114, 488, 542);
  fPage->AddFlags(SetOf16({ofCatchMouseClick}));
  if (fActivePage == ppMap)
    BuildMapPage();
  else if (fActivePage == ppDialogs)
    BuildDialogsPage();
}

// Newest lines first: page p shows indices from n-1-6p down to max(n-6-6p, 0). With n = 8, page 0
// shows 7 to 2 and page 1 shows 1 to 0.
void TzPDA::BuildDialogsPage() {
  const int64_t n = static_cast<int64_t>(fDialogs.size());
  const int64_t first = n - 1 - kPDALinesPerPage * static_cast<int64_t>(fPageIndex);
  const int64_t last = std::max<int64_t>(n - kPDALinesPerPage - kPDALinesPerPage * static_cast<int64_t>(fPageIndex), 0);
  float row = 0;
  for (int64_t i = first; i >= last && i >= 0; --i, ++row) {
    const TzPDADialogItem& item = *fDialogs[static_cast<size_t>(i)];
    auto* panel = TzUI_Object::Create<TzUI_Image>(fPage);
    // Rows are 91 pixels apart for 90-pixel panels.
    panel->SetBounds(5, 91 * row - 1, 479, 90);
    panel->SetFileName(u"UI:PDA\\Panel.png#P");
    auto* time = TzUI_Object::Create<TzUI_Label>(panel);
    time->SetBounds(90, 10, 378, 10);
    SetFont(time, 8, true);
    time->SetText(zpDateTimeString(item.mTime));
    auto* text = TzUI_Object::Create<TzUI_Label>(panel);
    text->SetBounds(90, 20, 378, 60);
    text->SetWordBreak(true);
    SetFont(text, 8, false);
    text->SetText(item.mText);
    auto* avatar = TzUI_Object::Create<TzUI_Image>(panel);
    avatar->SetBounds(10, 10, 70, 70);
    avatar->SetFileName(u"UI:Avatars\\" + item.mAvatar + u".jpg#L");
  }
}

void TzPDA::BuildMapPage() {
  // Made anew on each build and freed on return; the markers keep copies of what they need.
  const std::unique_ptr<TzPDAMap> map = fMapClass(fScene, fSaveDir);
  fPage->SetTrimArea(true);
  fMap = TzUI_Object::Create<TzPDAMapImage>(fPage);
  fMap->SetAutoSize(true);
  fMap->SetFileName(map->mImage);
  fMap->SetColor({1, 1, 1, 0.5f});
  fMap->AddFlags(SetOf16({ofCanDrag, ofCatchMouseClick}));
  // Additive blending is applied only when the skin is a texture skin.
  if (auto* skin = dynamic_cast<TzUI_TextureSkin*>(fMap->Skin())) skin->mBlending = bmAdd;
  fMap->SetCursor(u"Drag");
  const TzString& current = fSectorName;
  for (const TzPDAMapItem& item : map->Items()) {
    auto* marker = TzUI_Object::Create<TzUI_Image>(fMap);
    marker->SetBounds(item.mX, item.mY, 100, 100);
    marker->AddFlags(SetOf16({ofCatchMouseClick}));
    const bool here = item.mNumber == current;
    TzString hint = ResStr(u"Локация ") + item.mNumber + u"\r\n" +
                    (item.mSaveDate != 0 ? zpDateTimeString(item.mSaveDate) : ResStr(u"Стартовая"));
    if (here) {
      marker->SetFileName(u"UI:PDA\\map_current.png#P");
      // Centres the hero's location (the formula as the map always had it).
      const TzRect4f page = fPage->Bounds();
      const float w = fMap->Width(), h = fMap->Height();
      fMap->SetBounds((page.Left + page.Right) / 4 - item.mX + 50, (page.Top + page.Bottom) / 4 - item.mY + 50, w, h);
      hint += u"\r\n" + ResStr(u"Вы находитесь тут!");
    } else {
      marker->SetFileName(item.mTarget    ? u"UI:PDA\\map_target.png#P"
                          : item.mVisited ? u"UI:PDA\\map_done.png#P"
                                          : u"UI:PDA\\map_new.png#P");
    }
    marker->SetHint(hint);
    // Only a location that is both reached and registered gets a click.
    if (item.mVisited && item.mSector) {
      marker->SetCursor(u"Button");
      const TzSceneClass sector = item.mSector;
      TzScene* scene = fScene;
      // The jump saves nothing: the sector starts from its own save.
      marker->mOnClick = [scene, sector](void*) {
        scene->SetNextScene(sector);
        scene->Die();
      };
    }
  }
}

// Stamped with the current time. The page is rebuilt only when it shows the newest lines, that is
// page 0 of the log.
void TzPDA::AddDialog(const TzString& aAvatar, const TzString& aText) {
  auto item = std::make_unique<TzPDADialogItem>();
  item->mTime = zpUnixTime();
  item->mText = aText;
  item->mAvatar = aAvatar;
  fDialogs.push_back(std::move(item));
  if (fActivePage == ppDialogs && fPageIndex == 0) UpdatePaging();
}

void TzPDA::ToggleVisibility() {
  if (!fPDAWindow) return;
  // A window that is still visible but already closing counts as hidden, so it is shown again.
  if (fPDAWindow->Visible() && !fPDAWindow->HasState(csClosed)) {
    fPDAWindow->Close();
    return;
  }
  UpdatePaging();
  fPDAWindow->Show(true);
}
