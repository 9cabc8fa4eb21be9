// The start scene, the game menu with its main menu, and the settings window's pages: what
// they read, write, show and start.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "Common/TempDir.h"
#include "Core/zDisplay.h"
#include "Core/zEngn.h"
#include "Core/zIniFile.h"
#include "Core/zInput.h"
#include "Core/zLangUtils.h"
#include "Menus/zgGameMenu.h"
#include "Menus/zgInit.h"
#include "Menus/zgMainMenu.h"
#include "Menus/zgSettingsMenu.h"
#include "Menus/zgSettings_Controls.h"
#include "Platform/zpGamepad.h"
#include "Menus/zgSettings_Display.h"
#include "Menus/zgSettings_Game.h"
#include "Menus/zgSettings_Graphics.h"
#include "Menus/zgSettings_Sound.h"
#include "Platform/zpKeys.h"
#include "Resources/zTexCache.h"
#include "Scene/SceneTestUtil.h"
#include "Scene/zAnimation.h"
#include "Sound/FakeAudioDevice.h"
#include "Sound/zSound.h"
#include "Sector/zSectorScene.h"
#include "Sector/zgGameStatus.h"
#include "Slides/zgI_001.h"
#include "UI/zUI_Controls.h"
#include "UI/zUI_SkinEdit.h"
#include "Window/FakeDisplayDevice.h"
#include "zgScenes.h"

using namespace scenetest;
namespace fs = std::filesystem;

namespace {

// Time passed to each Update, so 200 frames make the ten seconds the flicker test waits for a
// flash.
constexpr float kStep = 0.05f;

// Registered as the sector scene for "9901" in SetUp, so a LastSector of "9901" has a class to
// start; its Update does nothing, so it stays idle once made.
class SavedSector : public TzScene {
 public:
  void Update(float) override {}
};

// Only the direct children of aParent are searched, and the caption must match exactly; otherwise
// the result is nullptr.
TzUI_Button* Button(TzUI_Object* aParent, const TzString& aCaption) {
  for (const auto& child : aParent->Objects())
    if (auto* button = dynamic_cast<TzUI_Button*>(child.get()); button && button->CaptionText() == aCaption)
      return button;
  return nullptr;
}

// The top modality's message or query window, if one is open.
TzUI_Window_DialogSmall* Dialog(TzUI_Application* aUI) {
  // Only the top modality's direct children are searched, and the first dialog found is returned.
  for (const auto& child : aUI->CurrentModality()->Objects())
    if (auto* dialog = dynamic_cast<TzUI_Window_DialogSmall*>(child.get())) return dialog;
  return nullptr;
}

// Labels of ten or fewer code units are passed over, so the first longer label is taken as the
// message; a null dialog or no such label gives an empty string.
TzString DialogText(TzUI_Window_DialogSmall* aDialog) {
  if (!aDialog) return TzString();
  for (const auto& child : aDialog->Objects())
    if (auto* label = dynamic_cast<TzUI_Label*>(child.get()); label && label->Text().size() > 10) return label->Text();
  return TzString();
}

// Members are built in the order they are declared, so fDir must stay ahead of fSettings, fInput
// and fStatus, which all take their paths from it.
class MenusTest : public SpriteTest {
 protected:
  void SetUp() override {
    // Set before SpriteTest::SetUp, so anything made during that setup already gets the fake
    // effects class.
    SetGLEffectsClass([](TzRender* aRender) { return std::make_unique<rtest::FakeEffects>(aRender); });
    SpriteTest::SetUp();
    // Makes FindSceneClass(u"TzsI_001") resolve for the new-game tests.
    RegisterGameScenes();
    TzSectorScene::Reg(u"TzsS_9901", SceneClassOf<SavedSector>());
    // The menus reach the game status through this global, so it points at the fixture's status
    // for the whole test.
    gGameStatus = &fStatus;
    // Sound and the last target are null here; the sound test and the language test install their
    // own targets.
    SetSettingsTargets(TzgSettingsTargets{&fSettings, &fInput, nullptr, fRender.get(), nullptr});
  }
  void TearDown() override {
    // Scenes go first, while the settings targets and gGameStatus they were built against still
    // point at the fixture's objects.
    fScenes.reset();
    SetSettingsTargets(std::nullopt);
    // Drops the Shift source the cache test installs, so later tests see no key held.
    zpSetKeyStateSource({});
    gGameStatus = nullptr;
    SpriteTest::TearDown();
  }
  // The renderer again, after the texture list aNames was written to the media folder.
  void RestartWithTextureList(const std::vector<TzString>& aNames, bool aCache = false) {
    // Scenes are cleared before the renderer goes, so none is left holding textures of a renderer
    // that no longer exists.
    fScenes->Clear();
    fRender.reset();  // it writes its own list as it goes
    // Written after the reset, so the list the renderer kept writing cannot overwrite this one.
    SaveTextureList(fMedia.Dir() + u"Textures.ctn", TzTextureNames(aNames.begin(), aNames.end()));
    TzRenderSettings settings = Settings();
    settings.AllowTextureCache = aCache;
    Start(settings);
    // The new renderer becomes the process's renderer, replacing the one just freed.
    gRender = fRender.get();
  }
  // Needs at least one scene: the last item in the list is taken as the one on top.
  TzScene* Top() const { return fScenes->Items(fScenes->Count() - 1); }
  // A pad button pressed and released, delivered as the engine does.
  void Pad(uint8_t aButton) {
    // Press, then release, so a field or menu sees one whole button stroke.
    DeliverPadButton(*fScenes, aButton, true);
    DeliverPadButton(*fScenes, aButton, false);
  }
  // One frame runs before the menu is returned, so each test starts from a menu that has been
  // updated once.
  TzsGameMenu* Menu() {
    auto* menu = fScenes->New<TzsGameMenu>();
    fScenes->Update(kStep);
    return menu;
  }
  // Dead, or already freed by the frame's sweep.
  bool Ended(const TzScene* aScene) const {
    // While the scene is still listed, its dead flag decides; once it is no longer found, the
    // frame's sweep has freed it, and that also counts as ended.
    for (size_t i = 0; i < fScenes->Count(); ++i)
      if (fScenes->Items(i) == aScene) return aScene->IsDead();
    return true;
  }
  // Only the file's existence matters to the menus under test, so one byte will do; "0003" becomes
  // Save/0003.sav.
  void WriteSave(const std::string& aName) {
    fs::create_directories(fDir.Path() / "Save");
    std::ofstream(fDir.Path() / "Save" / (aName + ".sav")) << "x";
  }
  bool SaveExists(const std::string& aName) const { return fs::exists(fDir.Path() / "Save" / (aName + ".sav")); }

  TempDir fDir;
  TzIniFile fSettings{fDir.File("zSettings.ini")};
  TzInput fInput{fSettings, {}, {}};
  // The status's save folder is the same Save folder that WriteSave fills.
  TzgGameStatus fStatus{fDir.Dir() + u"Save/", fSettings};
  // Owned here, not by SpriteTest, so TearDown can free it before the globals are reset.
  std::unique_ptr<TzScenes> fScenes = std::make_unique<TzScenes>();
};

}  // namespace

TEST_F(MenusTest, TheStartGaugeRunsFromTwentyToOneHundredTwentyAndTheMenuFollowsTheLastTexture) {
  std::vector<TzString> names;
  // The hundred names UI:missing0.png to UI:missing99.png name no real files, so each frame meets
  // one missing texture.
  for (int i = 0; i < 100; ++i) names.push_back(u"UI:missing" + IntToStr(i) + u".png");
  RestartWithTextureList(names);
  auto* init = fScenes->New<TzsInit>();
  // The gauge maximum is 120: 20 to start with, plus one step for each of the 100 names.
  EXPECT_EQ(init->ProgressGauge()->MaxValue(), 120);
  for (int k = 1; k <= 100; ++k) {
    fScenes->Update(kStep);
    ASSERT_FALSE(init->IsDead()) << k;
    // Each frame loads one name, so after frame k the gauge shows 20 + k: 21 after the first frame
    // and 120 after the hundredth.
    EXPECT_EQ(init->ProgressGauge()->Progress(), 20 + k);
    EXPECT_EQ(init->Counter(), k);
  }
  // The 101st frame finds nothing left to load and ends the scene.
  fScenes->Update(kStep);
  EXPECT_TRUE(Ended(init));
  // One more frame is needed before the successor shows up as the top scene.
  fScenes->Update(kStep);
  EXPECT_NE(dynamic_cast<TzsGameMenu*>(Top()), nullptr);
}

TEST_F(MenusTest, AnEmptyTextureListEndsTheStartSceneInItsFirstFrame) {
  // With nothing to load, the start scene has no step to take and ends at once.
  RestartWithTextureList({});
  auto* init = fScenes->New<TzsInit>();
  fScenes->Update(kStep);
  EXPECT_TRUE(Ended(init));
}

TEST_F(MenusTest, ShiftSkipsWhatTheCacheHoldsAndOnlyThat) {
  const std::vector<TzString> names = {u"UI:a.png", u"UI:b.png", u"UI:c.png"};
  {
    // Entries that do not read back: a texture made from one would say so in the log.
    TzRenderSettings settings = Settings();
    settings.AllowTextureCache = true;
    TzTextureCache cache(settings, fMedia.Dir());
    // Only a and b go into the cache; c stays out, so it is loaded from the media either way.
    for (const TzString& name : {names[0], names[1]}) {
      cache.Data().Clear();
      cache.Data().WriteU32(0xC0FFEE);
      // Each name is stored with the payload just written, after Clear removed the one before.
      cache.StoreTexture(name);
    }
  }
  // Both passes start from the same cache, since RestartWithTextureList builds a new renderer each
  // time.
  for (const bool shift : {false, true}) {
    RestartWithTextureList(names, true);
    ASSERT_TRUE(gRender->TextureCache()->TextureCached(names[0]));
    // Shift reads as held only in the second pass; no other key is ever down.
    zpSetKeyStateSource([shift](uint16_t aKey) { return shift && aKey == VK_SHIFT; });
    fLog.clear();
    auto* init = fScenes->New<TzsInit>();
    // Four frames cover the three names plus the frame that ends the scene.
    for (int i = 0; i < 4; ++i) fScenes->Update(kStep);
    EXPECT_TRUE(Ended(init));
    const auto logged = [&](const TzString& aLine) { return std::count(fLog.begin(), fLog.end(), aLine); };
    // Without Shift, each cached entry is read once and logs that it is unreadable; with Shift
    // held, it is skipped and logs nothing.
    EXPECT_EQ(logged(u"Texture cache entry unreadable: UI:a.png"), shift ? 0 : 1) << shift;
    EXPECT_EQ(logged(u"Texture cache entry unreadable: UI:b.png"), shift ? 0 : 1) << shift;
    // Not in the cache: loaded (and missing) either way.
    EXPECT_EQ(std::count(fMessages.begin(), fMessages.end(), TzString(u"File not found \"UI:c.png\"")), 1) << shift;
    // Cleared so the second pass counts its own missing-file message.
    fMessages.clear();
  }
}

TEST_F(MenusTest, TheFlickerDrivesTheLitPictureAndTheHighlight) {
  // The two samples fall from 4.0 at value 0 to 2.2 at value 0.9.
  EXPECT_FLOAT_EQ(TzsGameMenu::HighlightOf(0), 4.0f);
  EXPECT_FLOAT_EQ(TzsGameMenu::HighlightOf(0.9f), 2.2f);
  auto* menu = Menu();
  ASSERT_EQ(menu->Anim()->StatesCount(), 24u);
  bool sawFlash = false;
  // 200 frames of 0.05 make ten seconds of flicker.
  for (int i = 0; i < 200; ++i) {
    fScenes->Update(kStep);
    const float v = menu->Anim()->mValues.at(0);
    sawFlash = sawFlash || v > 0.1f;
    // The lit picture's alpha is the animation's first value, unchanged, and the highlight is
    // derived from that same value each frame.
    ASSERT_EQ(menu->BK2()->mColor.A, v);
    ASSERT_FLOAT_EQ(menu->Sprites_Main()->mGlobalLightning.Highlight, TzsGameMenu::HighlightOf(v));
  }
  EXPECT_TRUE(sawFlash) << "ten seconds without a flash";
}

TEST_F(MenusTest, NewGameWithoutSavesStartsTheComicAtOnce) {
  auto* menu = Menu();
  // With no save on disk, the click starts the comic without asking first.
  Button(menu->Menu(), u"Новая игра")->Click();
  EXPECT_EQ(Dialog(menu->UI()), nullptr);
  EXPECT_EQ(menu->NextScene(), FindSceneClass(u"TzsI_001"));
  // Once a successor is chosen, the menu locks.
  EXPECT_TRUE(menu->mLocked);
}

TEST_F(MenusTest, NewGameWithSavesAsksOnceAndNoKeepsEverything) {
  WriteSave("0003");
  // LastSector is set as well, so the test can show that Cancel leaves it untouched.
  fSettings.WriteString(u"GameStatus", u"LastSector", u"0003");
  auto* menu = Menu();
  TzUI_Button* newGame = Button(menu->Menu(), u"Новая игра");
  newGame->Click();
  TzUI_Window_DialogSmall* query = Dialog(menu->UI());
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(DialogText(query), u"Вы хотите начать новую игру?\r\nВесь предыдущий прогресс будет потерян!");
  // Counted while the query is open, so a second query would show up as one more modality.
  const size_t modalities = menu->UI()->Modalities().size();
  newGame->Click();
  EXPECT_EQ(menu->UI()->Modalities().size(), modalities) << "a second query";
  Button(query, u"Cancel")->Click();
  // One frame lets the closed query leave the modality stack.
  fScenes->Update(kStep);
  EXPECT_EQ(Dialog(menu->UI()), nullptr);
  EXPECT_TRUE(SaveExists("0003"));
  // Cancel keeps the last sector as well as the save file.
  EXPECT_EQ(fStatus.LastSector(), u"0003");
  EXPECT_EQ(menu->NextScene(), nullptr);
  // The menu is unlocked again, so its buttons answer.
  EXPECT_FALSE(menu->mLocked);
}

TEST_F(MenusTest, YesDeletesTheSavesOnceAndNoLaterClickChangesTheSuccessor) {
  WriteSave("0003");
  auto* menu = Menu();
  Button(menu->Menu(), u"Новая игра")->Click();
  TzUI_Button* yes = Button(Dialog(menu->UI()), u"OK");
  // OK is the query's Yes: it removes the saves and picks the comic.
  yes->Click();
  EXPECT_FALSE(SaveExists("0003"));
  EXPECT_EQ(menu->NextScene(), FindSceneClass(u"TzsI_001"));
  // A save made meanwhile survives a second Yes; the credits do not take over the fade.
  WriteSave("0004");
  // This second Yes, made after the successor was chosen, deletes nothing; the credits and
  // continue clicks after it leave the successor as it is.
  yes->Click();
  Button(menu->Menu(), u"Об авторах")->Click();
  Button(menu->Menu(), u"Продолжить игру")->Click();
  EXPECT_TRUE(SaveExists("0004"));
  EXPECT_EQ(menu->NextScene(), FindSceneClass(u"TzsI_001"));
}

TEST_F(MenusTest, ContinueStartsTheLastSectorOrSaysThereIsNone) {
  const struct {
    const char16_t* LastSector;
    bool Found;
  } cases[] = {{u"9901", true}, {u"", false}, {u"9999", false}, {u"../x", false}};
  for (const auto& c : cases) {
    // Each case gets a fresh menu, so a message left by the case before cannot be found again.
    fScenes->Clear();
    fSettings.WriteString(u"GameStatus", u"LastSector", c.LastSector);
    auto* menu = Menu();
    Button(menu->Menu(), u"Продолжить игру")->Click();
    if (c.Found) {
      // "9901" finds the class registered as TzsS_9901 in SetUp.
      EXPECT_EQ(menu->NextScene(), SceneClassOf<SavedSector>()) << ToUtf8(c.LastSector);
      EXPECT_EQ(Dialog(menu->UI()), nullptr);
    } else {
      EXPECT_EQ(menu->NextScene(), nullptr) << ToUtf8(c.LastSector);
      TzUI_Window_DialogSmall* message = Dialog(menu->UI());
      ASSERT_NE(message, nullptr) << ToUtf8(c.LastSector);
      EXPECT_EQ(DialogText(message), u"Сохраненный прогрес не найден!\r\nНачните новую игру пожалуйста!");
    }
  }
}

namespace {

// The settings window opened from the main menu, and its page of the moment.
struct SettingsHarness {
  TzsGameMenu* Menu;
  TzsSettingsWindow* Window = nullptr;
  void Open() {
    Button(Menu->Menu(), u"Настройки")->Click();
    // When several settings windows are present, the loop keeps the last one it meets.
    for (const auto& child : Menu->UI()->CurrentModality()->Objects())
      if (auto* w = dynamic_cast<TzsSettingsWindow*>(child.get())) Window = w;
  }
  template <class T>
  T* Page() const {
    // Gives null when the page shown is of another type, which is how the tests check which page
    // is up.
    return dynamic_cast<T*>(Window->Page());
  }
  // The window opened on its controls page.
  TzsControlsSettingsWindow* OpenControls() {
    Open();
    // Tab 2 is the controls page; elsewhere, tab 1 is graphics, 3 game, 4 sound and 6 display.
    Window->TabButton(2)->Click();
    return Page<TzsControlsSettingsWindow>();
  }
};

}  // namespace

TEST_F(MenusTest, TheGraphicsPageWritesOnlyWhatChangedAndAsksForARestartOnlyForTheMode) {
  const struct {
    const char* What;
    std::function<void(TzsGraphicsSettingsWindow*)> Change;
    bool Written, Restart;
    int Filter;  // -1: not written
  } cases[] = {
      {"untouched", [](TzsGraphicsSettingsWindow*) {}, false, false, -1},
      {"filter", [](TzsGraphicsSettingsWindow* p) { p->TexFilter()->SetText(u"Линейная"); }, true, false, 1},
      {"resolution", [](TzsGraphicsSettingsWindow* p) { p->Resolution()->SetText(u"1280x1024"); }, true, true, 2},
      {"full screen", [](TzsGraphicsSettingsWindow* p) { p->FullScreen()->Click(); }, true, true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // Each case starts with no scenes and an empty settings file, so what was written can only
    // come from that case's change.
    fScenes->Clear();
    fs::remove(fDir.Path() / "zSettings.ini");
    fSettings.Reload();
    SettingsHarness h{Menu()};
    h.Open();
    ASSERT_NE(h.Window, nullptr);
    auto* graphics = h.Page<TzsGraphicsSettingsWindow>();
    ASSERT_NE(graphics, nullptr);
    // A freshly built page reports nothing changed.
    EXPECT_FALSE(graphics->Changed());
    c.Change(graphics);
    const size_t modalities = h.Menu->UI()->Modalities().size();
    // Leaving the page for the game tab stores the graphics page; only a mode change adds the
    // restart message as one more modality.
    h.Window->TabButton(3)->Click();
    EXPECT_NE(h.Page<TzsGameSettingsWindow>(), nullptr);
    EXPECT_EQ(h.Menu->UI()->Modalities().size(), modalities + (c.Restart ? 1 : 0));
    if (c.Restart) {
      EXPECT_EQ(DialogText(Dialog(h.Menu->UI())), TzsSettingsWindow::RestartMessage());
    }
    // The Render section appears only when something changed, so an untouched page writes nothing.
    EXPECT_EQ(fSettings.SectionExists(u"Render"), c.Written);
    // "Линейная" is stored as 1; when only the mode changes, the filter is written as 2.
    EXPECT_EQ(fSettings.ReadInteger(u"Render", u"TextureFilter", -1), c.Filter);
  }
}

TEST_F(MenusTest, GraphicsValuesAreSavedAsThePageShowsThem) {
  fSettings.WriteString(u"Render", u"Width", u"800");
  fSettings.WriteString(u"Render", u"Height", u"600");
  fSettings.WriteBool(u"Render", u"FullScreen", false);
  // Filter 7 is shown as "Карты деталей", and later checks show it kept as 7.
  fSettings.WriteInteger(u"Render", u"TextureFilter", 7);
  // A stored "50" is shown as "50%", and stored back as "50".
  fSettings.WriteString(u"Render", u"TextureSize", u"50");
  SettingsHarness h{Menu()};
  h.Open();
  auto* graphics = h.Page<TzsGraphicsSettingsWindow>();
  EXPECT_EQ(graphics->Resolution()->Text(), u"800x600");
  EXPECT_EQ(graphics->TexFilter()->Text(), u"Карты деталей");
  EXPECT_EQ(graphics->TexSize()->Text(), u"50%");
  // Windowed: no refresh rate to choose.
  EXPECT_FALSE(graphics->Freeq()->Visible());
  EXPECT_FALSE(graphics->FreeqLabel()->Visible());
  // A resolution with no height part: Width becomes "1024" and Height is written empty.
  graphics->Resolution()->SetText(u"1024");
  graphics->TexFilter()->SetText(u"Что-то");
  // "Средне" is stored as effects quality 1.
  graphics->EffectsQuality()->SetText(u"Средне");
  // The resolution changed, so closing raises the restart message before the window goes.
  h.Window->CloseClick(nullptr);
  // The restart message first; the window closes when it goes.
  TzUI_Window_DialogSmall* message = Dialog(h.Menu->UI());
  ASSERT_NE(message, nullptr);
  EXPECT_TRUE(h.Window->Alive());
  Button(message, u"OK")->Click();
  // Three frames let the message and the settings window leave, down to the menu's own modality.
  for (int i = 0; i < 3; ++i) fScenes->Update(kStep);
  EXPECT_EQ(h.Menu->UI()->Modalities().size(), 1u) << "the settings stayed open";
  EXPECT_EQ(fSettings.ReadString(u"Render", u"Width", u""), u"1024");
  EXPECT_EQ(fSettings.ReadString(u"Render", u"Height", u"?"), u"");
  EXPECT_EQ(fSettings.ReadInteger(u"Render", u"TextureFilter", -1), 7) << "an unknown filter text is not written";
  EXPECT_EQ(fSettings.ReadInteger(u"Render", u"EffectsQuality", -1), 1);
  EXPECT_EQ(fSettings.ReadString(u"Render", u"TextureSize", u""), u"50");
}

TEST_F(MenusTest, KeyFieldsIgnoreEscapeTakeOtherKeysAndTheStandardKeysAreStored) {
  fSettings.WriteString(u"Input", u"Jump", u"X");
  // Loaded again so fInput holds the X just written for Jump.
  fInput.LoadFromFile();
  SettingsHarness h{Menu()};
  auto* controls = h.OpenControls();
  ASSERT_NE(controls, nullptr);
  TzUI_HotKeyInput* jump = controls->Field(icJump);
  EXPECT_EQ(jump->Key(), 'X');
  // Escape is refused, the call returns false, and the binding stays X.
  EXPECT_FALSE(jump->DoKeyDown({VK_ESCAPE, 0}));
  EXPECT_EQ(jump->Key(), 'X');
  EXPECT_TRUE(controls->Field(icAttack)->DoKeyDown({'Q', 0}));
  EXPECT_EQ(controls->Field(icAttack)->Key(), 'Q');
  // Moving to another tab stores the controls page into fInput and the settings file.
  h.Window->TabButton(1)->Click();
  EXPECT_EQ(fInput.mCommandsMap[icAttack], 'Q');
  EXPECT_EQ(fSettings.ReadString(u"Input", u"Attack", u""), u"Q");

  h.Window->TabButton(2)->Click();
  // The page is fetched again rather than reused from before.
  controls = h.Page<TzsControlsSettingsWindow>();
  Button(controls, u"Стандартные")->Click();
  EXPECT_EQ(controls->Field(icJump)->Key(), VK_SPACE);
  h.Window->TabButton(1)->Click();
  // The standard Jump key, the space bar, is stored by its name "Space".
  EXPECT_EQ(fSettings.ReadString(u"Input", u"Jump", u""), u"Space");
  EXPECT_EQ(fSettings.ReadString(u"Input", u"Attack", u""), TzInput::DefaultKeyName(icAttack));
}

TEST_F(MenusTest, PadFieldsWaitWhenPressedTakeTheNextPadButtonAndTheStandardButtonsAreStored) {
  fSettings.WriteString(u"Gamepad", u"Jump", u"B");
  fInput.LoadFromFile();
  SettingsHarness h{Menu()};
  auto* controls = h.OpenControls();
  ASSERT_NE(controls, nullptr);
  TzUI_Application* ui = h.Menu->UI();
  TzUI_Modality* settings = ui->CurrentModality();
  TzUI_PadButtonInput* jump = controls->PadField(icJump);
  EXPECT_EQ(jump->Button(), pbB);
  EXPECT_EQ(jump->CaptionText(), u"B");
  // VolumeMute has no pad button bound, so its caption is empty.
  EXPECT_EQ(controls->PadField(icVolumeMute)->CaptionText(), u"");

  TzUI_PadButtonInput* attack = controls->PadField(icAttack);
  attack->SetFocus();
  Pad(pbY);  // not waiting: the press only passes by
  EXPECT_EQ(attack->Button(), pbX);
  Pad(pbA);  // A is Enter: the field waits
  // While waiting, the caption shows "..." until the next pad button arrives.
  EXPECT_TRUE(attack->Waiting());
  EXPECT_EQ(attack->CaptionText(), u"...");
  // B binds; the Escape it also stands for neither closes the window nor moves on.
  Pad(pbB);
  EXPECT_EQ(attack->Button(), pbB);
  EXPECT_EQ(attack->CaptionText(), u"B");
  EXPECT_FALSE(attack->Waiting());
  // The settings window is still the top modality, so B did not act as Escape.
  EXPECT_EQ(ui->CurrentModality(), settings);
  EXPECT_EQ(ui->FocusedObject(), attack);
  // A starts a wait again, and the D-pad press binds instead of moving the focus.
  Pad(pbA);
  Pad(pbDPadDown);
  EXPECT_EQ(attack->Button(), pbDPadDown);
  EXPECT_EQ(ui->FocusedObject(), attack);

  // Escape, or leaving the field, ends a wait unchanged.
  attack->Click();
  // Escape is handled by the waiting field and ends the wait, leaving D-Down bound.
  EXPECT_TRUE(ui->HandleKeyDown(VK_ESCAPE, 0));
  EXPECT_FALSE(attack->Waiting());
  EXPECT_EQ(attack->CaptionText(), u"D-Down");
  EXPECT_EQ(ui->CurrentModality(), settings);
  attack->Click();
  // Moving the focus to another field also ends the wait, with nothing bound.
  controls->PadField(icBlock)->SetFocus();
  EXPECT_FALSE(attack->Waiting());
  EXPECT_EQ(attack->CaptionText(), u"D-Down");
  // Delete clears the focused Block field to no button, which is stored as an empty string.
  EXPECT_TRUE(ui->HandleKeyDown(VK_DELETE, 0));
  EXPECT_EQ(controls->PadField(icBlock)->Button(), kNoPadButton);

  // On a key field the D-pad moves on and binds nothing; the keyboard's own arrow binds.
  TzUI_HotKeyInput* key = controls->Field(icAttack);
  key->SetFocus();
  Pad(pbDPadDown);
  // The key field keeps its standard key, the first character of its default name.
  EXPECT_EQ(key->Key(), TzInput::DefaultKeyName(icAttack)[0]);
  EXPECT_NE(ui->FocusedObject(), key);
  key->SetFocus();
  EXPECT_TRUE(ui->HandleKeyDown(VK_DOWN, 0));
  EXPECT_EQ(key->Key(), VK_DOWN);

  h.Window->TabButton(1)->Click();
  // Leaving the page stores the pad bindings: D-Down as "DPadDown", the cleared Block as empty,
  // and Jump untouched as "B".
  EXPECT_EQ(fInput.mPadMap[icAttack], pbDPadDown);
  EXPECT_EQ(fSettings.ReadString(u"Gamepad", u"Attack", u"?"), u"DPadDown");
  EXPECT_EQ(fSettings.ReadString(u"Gamepad", u"Block", u"?"), u"");
  EXPECT_EQ(fSettings.ReadString(u"Gamepad", u"Jump", u"?"), u"B");

  h.Window->TabButton(2)->Click();
  controls = h.Page<TzsControlsSettingsWindow>();
  Button(controls, u"Стандартные")->Click();
  // The standard buttons bind Jump to A.
  EXPECT_EQ(controls->PadField(icJump)->Button(), pbA);
  EXPECT_EQ(controls->PadField(icAlternative)->CaptionText(), u"LB");  // short: the field is narrow
  // B on a field that is not waiting is Escape as anywhere: the window closes and stores the page.
  controls->PadField(icJump)->SetFocus();
  Pad(pbB);
  EXPECT_NE(ui->CurrentModality(), settings);
  // Closing stored the standard buttons: Jump as "A" and Block as "RightShoulder".
  EXPECT_EQ(fSettings.ReadString(u"Gamepad", u"Jump", u""), u"A");
  EXPECT_EQ(fSettings.ReadString(u"Gamepad", u"Block", u""), u"RightShoulder");
}

TEST_F(MenusTest, ThePadDrivesTheMainMenuFromItsFirstButton) {
  TzsGameMenu* menu = Menu();
  TzUI_Application* ui = menu->UI();
  // The first button has the focus from the start; a click into nothing drops it and Down
  // brings it back.
  EXPECT_EQ(ui->FocusedObject(), Button(menu->Menu(), u"Новая игра"));
  // With the focus dropped, the first Down goes to the first button rather than the second.
  ui->CurrentModality()->SetFocusedObject(nullptr);
  Pad(pbDPadDown);
  EXPECT_EQ(ui->FocusedObject(), Button(menu->Menu(), u"Новая игра"));
  Pad(pbDPadDown);
  EXPECT_EQ(ui->FocusedObject(), Button(menu->Menu(), u"Продолжить игру"));
  Pad(pbDPadUp);
  // Up returns to "Новая игра", and A clicks it; with no saves, that starts the comic.
  Pad(pbA);
  // One frame runs before the successor is checked.
  fScenes->Update(kStep);
  EXPECT_EQ(menu->NextScene(), FindSceneClass(u"TzsI_001"));
}

TEST_F(MenusTest, AFreshGamePageShowsTheCounterUntickedAndStoresIt) {
  SettingsHarness h{Menu()};
  h.Open();
  h.Window->TabButton(3)->Click();
  auto* game = h.Page<TzsGameSettingsWindow>();
  ASSERT_NE(game, nullptr);
  // On a fresh settings file the counter shows unticked, while subtitles and dialogs show ticked.
  EXPECT_FALSE(game->ShowFPS()->Down());
  EXPECT_TRUE(game->ShowSubtitles()->Down());
  EXPECT_TRUE(game->ShowDialogs()->Down());
  // Leaving for tab 5 stores the game page.
  h.Window->TabButton(5)->Click();
  // The defaults passed are the opposite of the expected values, so a match proves that the values
  // were written.
  EXPECT_FALSE(fSettings.ReadBool(u"Game", u"ShowFPS", true));
  EXPECT_TRUE(fSettings.ReadBool(u"Game", u"ShowSubtitles", false));
}

TEST_F(MenusTest, TheGamePageListsTheLanguagesAndAChoiceTurnsTheWindowToItAtOnce) {
  TempDir dir;
  TzLanguage english, russian;
  // English gets three translations; Russian maps each text to itself, so switching back restores
  // the original captions.
  for (const auto& [text, translation] : {std::pair<TzString, TzString>{u"Графика", u"Graphics"},
                                          {u"Закрыть", u"Close"}, {u"Настройки игры", u"Game settings"}}) {
    english.SetTranslation(text, translation);
    russian.SetTranslation(text, text);
  }
  english.SaveToFile(dir.File("English.lng"));
  russian.SaveToFile(dir.File("Russian.lng"));
  std::vector<TzString> switched;
  // The window lists languages from dir, starts on "Russian", and calls the function on a switch;
  // the function records the name and loads that language file into gLanguage.
  SetSettingsTargets(TzgSettingsTargets{&fSettings, &fInput, nullptr, fRender.get(), nullptr, dir.Dir(), u"Russian",
                                        [&](const TzString& aLanguage) {
                                          switched.push_back(aLanguage);
                                          gLanguage->LoadFromFile(dir.Dir() + aLanguage + u".lng");
                                        }});
  // gLanguage is cleared when the test leaves, even when an ASSERT ends it early, so later tests
  // see untranslated text.
  struct Restore {
    ~Restore() { gLanguage->Clear(); }
  } restore;

  SettingsHarness h{Menu()};
  h.Open();
  h.Window->TabButton(3)->Click();
  auto* game = h.Page<TzsGameSettingsWindow>();
  ASSERT_NE(game, nullptr);
  std::vector<TzString> items = game->Language()->Items();
  // Sorted so the check does not depend on the order the files are listed in.
  std::sort(items.begin(), items.end());
  EXPECT_EQ(items, (std::vector<TzString>{u"English", u"Russian"}));
  EXPECT_EQ(game->Language()->Text(), u"Russian");
  EXPECT_TRUE(switched.empty()) << "building the page switches nothing";

  // A choice switches at once: the function runs once, and the tabs, the close button and the
  // caption turn English without the window closing.
  game->Language()->SetText(u"English");
  EXPECT_EQ(switched, std::vector<TzString>{u"English"});
  EXPECT_EQ(h.Window->TabButton(1)->CaptionText(), u"Graphics");
  EXPECT_EQ(h.Window->CloseButton()->CaptionText(), u"Close");
  EXPECT_EQ(h.Window->Caption()->Text(), u"Game settings");
  auto* rebuilt = h.Page<TzsGameSettingsWindow>();
  ASSERT_NE(rebuilt, nullptr);
  // The page is built anew after the switch, so the old pointer no longer points at the page
  // shown.
  EXPECT_NE(rebuilt, game) << "the page is built again in the new language";
  EXPECT_EQ(rebuilt->Language()->Text(), u"English");
  // The choice is also stored under System/Language.
  EXPECT_EQ(fSettings.ReadString(u"System", u"Language", u""), u"English");

  rebuilt->Language()->SetText(u"Russian");
  EXPECT_EQ(h.Window->TabButton(1)->CaptionText(), u"Графика") << "and back";
}

TEST_F(MenusTest, DisplayBarsActAtOnceClampWhatTheyShowAndStoreZeroGamma) {
  // Out-of-range and unreadable stored values: the bars show them clamped.
  fSettings.WriteString(u"Render", u"Contrast", u"500");
  fSettings.WriteString(u"Render", u"Brightness", u"garbage");
  SettingsHarness h{Menu()};
  h.Open();
  h.Window->TabButton(6)->Click();
  auto* display = h.Page<TzsDisplaySettingsWindow>();
  ASSERT_NE(display, nullptr);
  // A contrast of 500 shows as 200, the top of the bar; "garbage" brightness shows as 100.
  EXPECT_EQ(TrackBarValue(display->Contrast()), 200);
  EXPECT_EQ(TrackBarValue(display->Brightness()), 100);
  EXPECT_EQ(display->GammaLabel()->Text(), u"100%");
  display->Gamma()->SetPosition(0);
  // The renderer gets the new gamma at once, without leaving the page.
  EXPECT_EQ(gRender->mSettings.Gamma, 0);
  EXPECT_EQ(display->GammaLabel()->Text(), u"0%");
  display->Gamma()->SetPosition(57);
  // Gamma moves in steps of 5, so a position of 57 lands on 55.
  EXPECT_EQ(gRender->mSettings.Gamma, 55) << "steps of 5";
  display->Gamma()->SetPosition(0);
  h.Window->TabButton(1)->Click();
  // Zero is stored as 0, not dropped; the contrast is stored as the clamped 200.
  EXPECT_EQ(fSettings.ReadInteger(u"Render", u"Gamma", -1), 0);
  EXPECT_EQ(fSettings.ReadInteger(u"Render", u"Contrast", -1), 200);
}

TEST_F(MenusTest, TheSoundPageTurnsTheDevicesVolumesAtOnceAndStoresThem) {
  auto device = std::make_unique<TzFakeAudioDevice>();
  TzFakeAudioDevice* heard = device.get();
  // The fake device records the volumes the manager sets, so the checks below read what would be
  // heard.
  TzSoundManager sound(fSettings, nullptr, nullptr, std::move(device));
  // The sound target is installed only here; the fixture's targets have none.
  SetSettingsTargets(TzgSettingsTargets{&fSettings, &fInput, &sound, fRender.get(), nullptr});
  SettingsHarness h{Menu()};
  h.Open();
  h.Window->TabButton(4)->Click();
  auto* page = h.Page<TzsSoundSettingsWindow>();
  ASSERT_NE(page, nullptr);
  // While the sound page is open, the manager locks its volume key commands.
  EXPECT_TRUE(sound.mLockKeyCommands) << "the volume keys rest while the page is open";
  EXPECT_EQ(TrackBarValue(page->Volume()), 100);
  // Each bar is heard while it moves: the general one scales both the others.
  page->Volume()->SetPosition(50);
  // At 50% the general bar sets each group to 5000, which puts full volume at 10000.
  EXPECT_EQ(heard->mGlobal[gvSample], 5000);
  EXPECT_EQ(heard->mGlobal[gvMusic], 5000);
  EXPECT_EQ(heard->mGlobal[gvStream], 5000);
  EXPECT_EQ(page->VolumeLabel()->Text(), u"50%");
  page->MusicVolume()->SetPosition(20);
  // Music at 20% under a 50% general bar: 10000 × 0.5 × 0.2 = 1000; streams follow music, and
  // samples keep 5000.
  EXPECT_EQ(heard->mGlobal[gvMusic], 1000);
  EXPECT_EQ(heard->mGlobal[gvStream], 1000);
  EXPECT_EQ(heard->mGlobal[gvSample], 5000);
  page->SoundsVolume()->SetPosition(0);
  // Sounds at 0 silence the samples only; music keeps its 1000.
  EXPECT_EQ(heard->mGlobal[gvSample], 0);
  EXPECT_EQ(heard->mGlobal[gvMusic], 1000);
  // Leaving the page stores the three and gives the keys back.
  h.Window->TabButton(1)->Click();
  EXPECT_FALSE(sound.mLockKeyCommands);
  // The three bars are stored as fractions: 0.5, 0.2 and 0.
  EXPECT_NEAR(fSettings.ReadFloat(u"Sound", u"Volume", -1), 0.5, 1e-6);
  EXPECT_NEAR(fSettings.ReadFloat(u"Sound", u"MusicVolume", -1), 0.2, 1e-6);
  EXPECT_NEAR(fSettings.ReadFloat(u"Sound", u"SoundsVolume", -1), 0, 1e-6);
}

namespace {

bool SameRamp(const TzGammaRamp& a, const TzGammaRamp& b) {
  // Compares all 256 entries of each of the three channels.
  return std::equal(a.R, a.R + 256, b.R) && std::equal(a.G, a.G + 256, b.G) && std::equal(a.B, a.B + 256, b.B);
}

}  // namespace

TEST_F(MenusTest, TheDisplayBarsSetTheScreensGammaRampAtOnce) {
  // Screen and display are declared before the renderer that uses them, so they outlive it until
  // the clean-up at the end.
  FakeScreen screen;
  TzDisplay display(std::make_unique<FakeDevice>(screen));
  std::vector<TzGammaRamp>& ramps = screen.GammaWrites;
  fScenes->Clear();
  fRender.reset();
  TzRenderContext context = Context(Settings());
  context.Display = &display;
  // Rebuilt on this display, so the gamma ramps the page sets end up in screen.GammaWrites.
  fRender = std::make_unique<TzGLRender>(context);
  gRender = fRender.get();
  // The settings targets now point at the new renderer, not at the one just freed.
  SetSettingsTargets(TzgSettingsTargets{&fSettings, &fInput, nullptr, fRender.get(), nullptr});
  SettingsHarness h{Menu()};
  h.Open();
  h.Window->TabButton(6)->Click();
  auto* page = h.Page<TzsDisplaySettingsWindow>();
  ASSERT_NE(page, nullptr);
  // Ramps written while the window opened are dropped, so only the bar moves count.
  ramps.clear();
  page->Brightness()->SetPosition(150);
  ASSERT_FALSE(ramps.empty()) << "the brightness waited";
  // The ramp's arguments are gamma, contrast and brightness: after brightness 150 it is (100, 100,
  // 150).
  EXPECT_TRUE(SameRamp(ramps.back(), TzDisplay::GCBRamp(100, 100, 150)));
  // Also shows that the ramp actually moved away from the neutral (100, 100, 100).
  EXPECT_FALSE(SameRamp(ramps.back(), TzDisplay::GCBRamp(100, 100, 100)));
  page->Gamma()->SetPosition(55);
  EXPECT_TRUE(SameRamp(ramps.back(), TzDisplay::GCBRamp(55, 100, 150)));
  page->Contrast()->SetPosition(0);
  EXPECT_TRUE(SameRamp(ramps.back(), TzDisplay::GCBRamp(55, 0, 150)));
  // The scenes and the renderer go while the display they use is still alive, and gRender no
  // longer points at the freed renderer.
  fScenes->Clear();
  fRender.reset();
  gRender = nullptr;
}
