// Dialogue lines and the PDA on the recording harness with the game's theme: lines stacking at
// 140-pixel steps and fading out (never leaving the list while it is walked), the log's pages of
// six, the map's markers, its drag limit and the jump to a reached sector.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Resources/PictureFixtures.h"
#include "Sector/zgDialog.h"
#include "Sector/zgPDA.h"
#include "Sector/zSectorScene.h"
#include "Theme/zgTheme.h"
#include "UI/UIHarness.h"
#include "UI/zUI_Controls.h"
#include "UI/zUI_ObjAnim.h"
#include "UI/zUI_SkinControls.h"
#include "UI/zUI_Skins.h"
#include "zgScenes.h"

namespace {

using namespace uitest;
namespace fs = std::filesystem;

class DialogPDATest : public UIHarness {
 protected:
  void SetUp() override {
    UIHarness::SetUp();
    for (const char16_t* name : {u"UI:PDA\\window.png", u"UI:DialogBorder.png"})
      AddFile(name, restest::EncodePng(70, 90, true, std::vector<uint8_t>(size_t(70) * 90 * 4, 200)));
    AddFile(u"UI:PDA\\level00.jpg", restest::EncodeJpeg(700, 900, std::vector<uint8_t>(size_t(700) * 900 * 3, 90)));
    mApp->SetTheme(ThemeClassOf<TzgTheme>());
  }
  void AddFile(const TzString& aName, const std::vector<uint8_t>& aBytes) {
    mFiles[aName] = std::make_unique<TzMemoryStream>(aBytes);
  }
  // Updates the lines and the UI, as the sector does each frame.
  void Frames(TzDialogs& aDialogs, float aTotal, float aStep = 0.02f) {
    for (float t = 0; t + aStep / 2 < aTotal; t += aStep) {
      aDialogs.Update(aStep);
      Step(aStep);
    }
  }
  TzUI_Window_PDA* NewPDAWindow() {
    auto* w = TzUI_Object::Create<TzUI_Window_PDA>(Main());
    w->SetBounds(50, 10, 700, 730);
    w->AddFlags(SetOf16({ofHideOnClose}));
    w->SetVisible(false);
    return w;
  }
  TzUI_Modality* Main() { return mApp->MainModality(); }
};

// The panels of the log page, top to bottom, by the text of their line.
std::vector<TzString> LogTexts(const TzPDA& aPDA) {
  std::vector<TzString> texts;
  for (const auto& panel : aPDA.Page()->Objects())
    if (panel->Objects().size() >= 2) texts.push_back(static_cast<TzUI_Label*>(panel->Objects()[1].get())->Text());
  return texts;
}

TzString Line(int i) { return u"line " + FromUtf8(std::to_string(i)); }

struct TestSector : TzScene {
  void Update(float) override {}
};

}  // namespace

TEST_F(DialogPDATest, ThreeLinesStackAtHundredFortyPixelStepsNewestOnTop) {
  TzDialogs dialogs(mApp.get());
  dialogs.Add(u"Tilde", u"first", 5);
  Frames(dialogs, 0.4f);
  dialogs.Add(u"Brann", u"second", 6);
  Frames(dialogs, 0.4f);
  dialogs.Add(u"Robot", u"third", 0);
  Frames(dialogs, 1.2f);  // every slide of a second is over
  ASSERT_EQ(dialogs.Items().size(), 3u);
  const float tops[3] = {310, 170, 30};  // oldest first
  for (size_t i = 0; i < 3; ++i) {
    const TzDialog& d = *dialogs.Items()[i];
    EXPECT_FLOAT_EQ(d.MainUI()->Top(), tops[i]) << i;
    EXPECT_FLOAT_EQ(d.MainUI()->Left(), 30);
    EXPECT_FLOAT_EQ(d.MainUI()->Width(), 644);
    EXPECT_FLOAT_EQ(d.MainUI()->Height(), 144);
    EXPECT_FLOAT_EQ(d.TargetMoveRect().Top, tops[i]);
    EXPECT_TRUE(d.MainUI()->Visible());
  }
  const TzDialog& newest = *dialogs.Items()[2];
  EXPECT_EQ(newest.Text()->Text(), u"third");
  EXPECT_TRUE(newest.Text()->WordBreak());
  EXPECT_EQ(newest.Avatar()->FileName(), u"UI:Avatars\\Robot.jpg#L");
  EXPECT_FLOAT_EQ(newest.Text()->Left(), 165);
  EXPECT_FLOAT_EQ(newest.Avatar()->Width(), 120);
}

TEST_F(DialogPDATest, ALineFadesWhenItsTimeIsUpAndADurationOfZeroStays) {
  TzDialogs dialogs(mApp.get());
  dialogs.Add(u"Tilde", u"stays", 0);
  dialogs.Add(u"Tilde", u"also stays", -1);
  dialogs.Add(u"Brann", u"goes", 1);
  Frames(dialogs, 1.1f);
  ASSERT_EQ(dialogs.Items().size(), 3u);
  TzUI_FadeAnimationImage* going = dialogs.Items()[2]->MainUI();
  EXPECT_TRUE(going->HasState(csClosed)) << "its time is up: it fades out";
  Frames(dialogs, 2);  // the 1.5 s fade, then the UI frees the frame
  ASSERT_EQ(dialogs.Items().size(), 2u);
  Frames(dialogs, 30);
  ASSERT_EQ(dialogs.Items().size(), 2u);
  for (const auto& d : dialogs.Items()) {
    EXPECT_TRUE(d->MainUI()->Visible());
    EXPECT_FALSE(d->MainUI()->HasState(csClosed));
  }
}

TEST_F(DialogPDATest, LinesEndingInOneFrameLeaveTheListOnlyWhenTheUIFreesThem) {
  TzDialogs dialogs(mApp.get());
  for (int i = 0; i < 3; ++i) dialogs.Add(u"Tilde", Line(i), 0.5f);
  dialogs.Update(0.6f);  // all three time out in this one walk
  EXPECT_EQ(dialogs.Items().size(), 3u);
  for (const auto& d : dialogs.Items()) EXPECT_TRUE(d->MainUI()->HasState(csClosed));
  Frames(dialogs, 2);
  EXPECT_TRUE(dialogs.Items().empty());
}

TEST_F(DialogPDATest, TheSceneEndingWhileALineFadesFreesItsFramesWithoutCallingBack) {
  auto dialogs = std::make_unique<TzDialogs>(mApp.get());
  dialogs->Add(u"Tilde", u"fading", 0.1f);
  dialogs->Add(u"Tilde", u"staying", 0);
  Frames(*dialogs, 0.5f);
  ASSERT_TRUE(dialogs->Items()[0]->MainUI()->HasState(csClosed));
  dialogs.reset();  // the sector's end: the lines go first
  Step(0.02f);      // the UI's safe point frees the frames
  EXPECT_EQ(mApp->PendingFreeCount(), 0u);
  mApp.reset();  // and the UI after them
}

TEST_F(DialogPDATest, ThePDAOpensOnTheMapAndKeepsItsPagesOfSixNewestFirst) {
  TzPDA pda(NewPDAWindow(), nullptr, PDAMapClassOf<TzPDAMap_00>(), u"0001", TzString());
  EXPECT_EQ(pda.ActivePage(), ppMap);
  EXPECT_EQ(pda.Header()->Text(), u"Карта");
  ASSERT_NE(pda.Map(), nullptr);
  EXPECT_FALSE(pda.NextButton()->Visible());
  EXPECT_FALSE(pda.PageIndexBK()->Visible());
  for (int i = 0; i < 13; ++i) pda.AddDialog(u"Tilde", Line(i));
  pda.SelectPage(ppDialogs);
  EXPECT_EQ(pda.Header()->Text(), u"Диалоги");
  const struct {
    std::vector<int> Lines;
    bool Prev, Next;
    const char16_t* Number;
  } pages[3] = {{{12, 11, 10, 9, 8, 7}, false, true, u"1"},
                {{6, 5, 4, 3, 2, 1}, true, true, u"2"},
                {{0}, true, false, u"3"}};
  for (int p = 0; p < 3; ++p) {
    SCOPED_TRACE(p);
    if (p > 0) pda.NextPage();
    EXPECT_EQ(pda.PageIndex(), p);
    std::vector<TzString> expected;
    for (int i : pages[p].Lines) expected.push_back(Line(i));
    EXPECT_EQ(LogTexts(pda), expected);
    EXPECT_EQ(pda.PrevButton()->Visible(), pages[p].Prev);
    EXPECT_EQ(pda.NextButton()->Visible(), pages[p].Next);
    EXPECT_TRUE(pda.PageIndexBK()->Visible());
    EXPECT_EQ(pda.PageIndexText()->Text(), pages[p].Number);
  }
  // The rows sit 91 pixels apart.
  EXPECT_FLOAT_EQ(pda.Page()->Objects()[0]->Top(), -1);
  // The four other pages stay empty; the page state survives switching.
  pda.SelectPage(ppTasks);
  EXPECT_TRUE(pda.Page()->Objects().empty());
  EXPECT_EQ(pda.Header()->Text(), u"Задачи");
  EXPECT_FALSE(pda.NextButton()->Visible());
  // A tab's click selects its page.
  pda.Tab(ppNotes)->Click();
  EXPECT_EQ(pda.ActivePage(), ppNotes);
}

TEST_F(DialogPDATest, ALineSaidWhileLogPageTwoIsShownAppearsOnlyOnPageOne) {
  TzPDA pda(NewPDAWindow(), nullptr, PDAMapClassOf<TzPDAMap_00>(), u"0001", TzString());
  for (int i = 0; i < 7; ++i) pda.AddDialog(u"Tilde", Line(i));
  pda.SelectPage(ppDialogs);
  EXPECT_EQ(LogTexts(pda).front(), Line(6));
  pda.AddDialog(u"Brann", u"news");  // page 1 shown: rebuilt at once
  EXPECT_EQ(LogTexts(pda).front(), u"news");
  pda.NextPage();
  const TzUI_Object* page2 = pda.Page();
  const std::vector<TzString> before = LogTexts(pda);
  pda.AddDialog(u"Brann", u"later");
  EXPECT_EQ(pda.Page(), page2) << "page 2 is not rebuilt";
  EXPECT_EQ(LogTexts(pda), before);
  pda.PrevPage();
  EXPECT_EQ(LogTexts(pda).front(), u"later");
  EXPECT_EQ(LogTexts(pda)[1], u"news");
}

namespace {

// Locations for the map cases.
class TestMap : public TzPDAMap {
 public:
  using TzPDAMap::TzPDAMap;
  void Fill() override {
    mImage = u"UI:PDA\\level00.jpg#L";
    AddMapItem(u"TzsS_0001", false, 10, 10);  // no save, yet reached
    AddMapItem(u"TzsS_0002", false, 100, 100);  // here
    AddMapItem(u"TzsS_0003", false, 200, 100);  // saved
    AddMapItem(u"TzsS_0004", false, 300, 100);  // not yet
    AddMapItem(u"TzsS_0007", true, 400, 400);  // the goal, saved
    AddMapItem(u"TzsS_9999", false, 500, 500);  // saved, but no such sector
  }
};

}  // namespace

TEST_F(DialogPDATest, MapMarkersShowHereGoalReachedAndNewAndOnlyReachedOnesJump) {
  // The game's own sectors: a registration stays for the process, and later tests start them.
  RegisterGameScenes();
  for (const char* save : {"0003.sav", "0007.sav", "9999.sav"}) std::ofstream(fMedia.Path() / save) << "x";
  const auto saveTime = fs::last_write_time(fMedia.Path() / "0003.sav");
  TzScenes scenes;
  TzScene* scene = scenes.New<TestSector>();
  TzPDA pda(NewPDAWindow(), scene, PDAMapClassOf<TestMap>(), u"0002", fMedia.Dir());
  TzUI_Image* map = pda.Map();
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(map->Objects().size(), 6u);
  EXPECT_TRUE(map->HasFlag(ofCanDrag));
  EXPECT_EQ(map->Cursor(), u"Drag");
  EXPECT_FLOAT_EQ(map->Color().A, 0.5f);
  ASSERT_NE(dynamic_cast<TzUI_TextureSkin*>(map->Skin()), nullptr);
  EXPECT_EQ(static_cast<TzUI_TextureSkin*>(map->Skin())->mBlending, bmAdd);
  EXPECT_TRUE(pda.Page()->TrimArea());
  const struct {
    const char16_t* Picture;
    bool Clickable;
    const char16_t* HintEnd;
  } markers[6] = {{u"UI:PDA\\map_done.png#P", true, u"\r\nСтартовая"},
                  {u"UI:PDA\\map_current.png#P", false, u"\r\nВы находитесь тут!"},  // no save of it yet
                  {u"UI:PDA\\map_done.png#P", true, nullptr},
                  {u"UI:PDA\\map_new.png#P", false, u"\r\nСтартовая"},
                  {u"UI:PDA\\map_target.png#P", true, nullptr},
                  {u"UI:PDA\\map_new.png#P", false, nullptr}};
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    auto* m = static_cast<TzUI_Image*>(map->Objects()[i].get());
    EXPECT_EQ(m->FileName(), markers[i].Picture);
    EXPECT_EQ(static_cast<bool>(m->mOnClick), markers[i].Clickable);
    EXPECT_EQ(m->Cursor(), markers[i].Clickable ? u"Button" : u"Default");
    EXPECT_FLOAT_EQ(m->Width(), 100);
    if (markers[i].HintEnd) {
      EXPECT_TRUE(m->Hint().ends_with(markers[i].HintEnd)) << ToUtf8(m->Hint());
    }
    EXPECT_TRUE(m->Hint().starts_with(u"Локация 000") || m->Hint().starts_with(u"Локация 9999"));
  }
  // A saved location names its save's date and time.
  const auto* saved = static_cast<TzUI_Image*>(map->Objects()[2].get());
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(
                        std::chrono::file_clock::to_sys(saveTime).time_since_epoch())
                        .count();
  EXPECT_EQ(saved->Hint(), u"Локация 0003\r\n" + zpDateTimeString(secs));
  // The map is placed so that the hero's location shows: (112 + 600) / 4 - 100 + 50 and
  // (114 + 656) / 4 - 100 + 50.
  EXPECT_FLOAT_EQ(map->Left(), 128);
  EXPECT_FLOAT_EQ(map->Top(), 142.5f);

  // A reached marker starts its sector at once, writing nothing.
  const auto filesBefore = std::distance(fs::directory_iterator(fMedia.Path()), fs::directory_iterator());
  static_cast<TzUI_Image*>(map->Objects()[2].get())->mOnClick(map->Objects()[2].get());
  EXPECT_TRUE(scene->IsDead());
  EXPECT_EQ(scene->NextScene(), FindSectorClass(u"0003"));
  EXPECT_EQ(std::distance(fs::directory_iterator(fMedia.Path()), fs::directory_iterator()), filesBefore);
}

TEST_F(DialogPDATest, WithoutSavesOnlyTheFirstSectorIsReachedAndTheGameMapListsSeven) {
  TzPDA pda(NewPDAWindow(), nullptr, PDAMapClassOf<TzPDAMap_00>(), u"0005", fMedia.Dir() + u"NoSuchFolder/");
  TzPDAMap_00 map(nullptr, fMedia.Dir() + u"NoSuchFolder/");
  map.Fill();
  ASSERT_EQ(map.Items().size(), 7u);
  EXPECT_EQ(map.mImage, u"UI:PDA\\level00.jpg#L");
  const float xy[7][2] = {{320, 80}, {335, 215}, {170, 270}, {210, 570}, {340, 610}, {400, 855}, {550, 860}};
  for (size_t i = 0; i < 7; ++i) {
    const TzPDAMapItem& item = map.Items()[i];
    EXPECT_EQ(item.mNumber, u"000" + FromUtf8(std::to_string(i + 1)));
    EXPECT_FLOAT_EQ(item.mX, xy[i][0]);
    EXPECT_FLOAT_EQ(item.mY, xy[i][1]);
    EXPECT_EQ(item.mTarget, i == 6);
    EXPECT_EQ(item.mSaveDate, 0);
    EXPECT_EQ(item.mVisited, i == 0 && item.mSector != nullptr);
  }
}

TEST_F(DialogPDATest, TheMapDragsButKeepsAHundredPixelsInThePageAndReopeningRecentres) {
  TzUI_Window_PDA* window = NewPDAWindow();
  TzPDA pda(window, nullptr, PDAMapClassOf<TzPDAMap_00>(), u"0001", TzString());
  pda.ToggleVisibility();
  Run(0.5f);
  ASSERT_TRUE(window->Visible());
  TzUI_Image* map = pda.Map();
  const TzRect4f start = map->Bounds();
  const TzUI_Object* page = pda.Page();
  ASSERT_FLOAT_EQ(map->Width(), 700);
  const TzPoint2f grab = page->LocalToWorld({50, 400});  // on the map, on no marker
  // Far to the left and up: the map's right and bottom stay 100 pixels inside the page.
  Move(int(grab.X), int(grab.Y));
  Down(int(grab.X), int(grab.Y));
  for (int i = 1; i <= 20; ++i) Move(int(grab.X) - 100 * i, int(grab.Y) - 100 * i);
  Up(int(grab.X) - 2000, int(grab.Y) - 2000);
  EXPECT_FLOAT_EQ(map->Right(), 100);
  EXPECT_FLOAT_EQ(map->Bottom(), 100);
  // And the other way: its left and top stay 100 pixels before the page's far edges.
  const TzPoint2f grab2 = page->LocalToWorld({50, 50});
  Move(int(grab2.X), int(grab2.Y));
  Down(int(grab2.X), int(grab2.Y));
  for (int i = 1; i <= 20; ++i) Move(int(grab2.X) + 100 * i, int(grab2.Y) + 100 * i);
  Up(int(grab2.X) + 2000, int(grab2.Y) + 2000);
  EXPECT_FLOAT_EQ(map->Left(), page->Width() - 100);
  EXPECT_FLOAT_EQ(map->Top(), page->Height() - 100);
  // Closing and opening again builds the map where it started.
  pda.ToggleVisibility();
  Run(0.5f);
  EXPECT_FALSE(window->Visible());
  pda.ToggleVisibility();
  Run(0.5f);
  EXPECT_TRUE(window->Visible());
  EXPECT_FLOAT_EQ(pda.Map()->Left(), start.Left);
  EXPECT_FLOAT_EQ(pda.Map()->Top(), start.Top);
  EXPECT_EQ(pda.ActivePage(), ppMap);
}
