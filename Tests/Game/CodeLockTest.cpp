// The code lock's keypad in the UI harness, its sounds through the recording audio device: keys
// that light under the mouse and take no focus, wrong and right codes, closing and reopening,
// refused uses, a missing picture, and a lock or its carrier dying under an open pad.
#include <filesystem>
#include <random>

#include "Core/zIniFile.h"
#include "ItemsFixtures.h"
#include "Objects/zgCodeLock.h"
#include "Objects/zgWorldObjects.h"
#include "Resources/zSFS.h"
#include "Sound/FakeAudioDevice.h"
#include "Sound/zSound.h"
#include "UI/UIHarness.h"
#include "UI/zUI_Controls.h"
#include "VorlanPaths.h"

namespace {

namespace fs = std::filesystem;

// A lock whose pad opens in the harness's interface.
class TestLock : public TzCodeLock {
 public:
  using TzCodeLock::TzCodeLock;
  // Every TestLock opens its pad in the application stored in sApp, which SetUp sets and TearDown
  // clears.
  TzUI_Application* UI() const override { return sApp; }
  static inline TzUI_Application* sApp = nullptr;
};

// These are compared with the sample file names that Sounds() collects.
constexpr char16_t kButton[] = u"Sounds:Lock\\Button.wav";
constexpr char16_t kOpen[] = u"Sounds:Lock\\Open.wav";
constexpr char16_t kError[] = u"Sounds:Lock\\Error.wav";

// Loads the lock pictures from the built media archives into the harness's files, builds a sound
// manager over a recording audio device and a temporary ini file, and places a hero and a lock
// with code 17492 whose unlock action counts into mUnlocks.
class CodeLockTest : public uitest::UIHarness {
 protected:
  void SetUp() override {
    UIHarness::SetUp();
    InstallGameItems();
    fArchives = std::make_unique<TzSFSLoader>(FromUtf8((fs::path(VORLAN_BIN_DIR) / "Media").string()));
    AddMedia(u"Obj:Lock\\icon.png");
    // The pad's background and the nine digit key pictures, 1 to 9.
    for (char16_t c = u'1'; c <= u'9'; ++c) AddMedia(TzString(u"Obj:Lock\\") + c + u".png");
    // A random file name keeps runs that happen at the same time from sharing one ini file.
    fIniPath = fs::temp_directory_path() / ("vorlan_lock_" + std::to_string(std::random_device{}()) + ".ini");
    fIni = std::make_unique<TzIniFile>(FromUtf8(fIniPath.string()));
    fSounds = std::make_unique<TzSoundManager>(*fIni, fArchives.get(), nullptr, std::make_unique<TzFakeAudioDevice>());
    // Lock sounds go through this global, so it is set before the lock exists and cleared in
    // TearDown before the manager is freed.
    gSoundManager = fSounds.get();
    TestLock::sApp = mApp.get();
    mWorld = std::make_unique<TzWorld>(&mScene);
    mHero = mWorld->NewEntity<ItemHero>(0, 3);
    mScene.mHero = mHero;
    mLock = mWorld->NewEntity<TestLock>(0.5f, 3);
    mLock->mPassword = u"17492";
    mLock->mUnlockAction = [this] { ++mUnlocks; };
  }
  void TearDown() override {
    // The world, and with it the lock and any open pad, goes first, while the sound manager and
    // sApp are still set.
    mWorld.reset();
    gSoundManager = nullptr;
    fSounds.reset();
    fIni.reset();
    fs::remove(fIniPath);
    TestLock::sApp = nullptr;
    fArchives.reset();
    UIHarness::TearDown();
  }
  void AddMedia(const TzString& aName) {
    // Copies the whole archive file into the harness's file table under the same name; a failed
    // ASSERT here leaves only this helper.
    TzStream* s = fArchives->LoadFile(aName);
    ASSERT_TRUE(s) << uitest::Utf8(aName);
    std::vector<uint8_t> bytes(s->Size());
    s->SetPosition(0);
    s->ReadBuffer(bytes.data(), bytes.size());
    AddFile(aName, bytes);
  }
  // Open modalities above the main one.
  size_t OpenPads() const {
    size_t n = 0;
    // A pad that is closing or waiting to be freed counts as closed, so a fading pad does not
    // count.
    for (const auto& m : mApp->Modalities()) n += m.get() != Main() && !m->Closing() && !m->FreePending();
    return n;
  }
  TzCodeLockButton* PadKey(char16_t aChar) const {
    // With no pad open there are no keys; otherwise the key is found among the panel's children by
    // its code character.
    if (!mLock->Panel()) return nullptr;
    for (const auto& child : mLock->Panel()->Objects())
      if (auto* key = dynamic_cast<TzCodeLockButton*>(child.get()); key && key->mCodeChar == aChar) return key;
    return nullptr;
  }
  // Clicks the key's middle on the screen.
  void Press(char16_t aChar) {
    TzCodeLockButton* key = PadKey(aChar);
    ASSERT_TRUE(key) << static_cast<char>(aChar);
    const TzRect4f r = key->GetWindowRect();
    Click(static_cast<int>((r.Left + r.Right) / 2), static_cast<int>((r.Top + r.Bottom) / 2));
  }
  void Type(std::u16string_view aKeys) {
    for (char16_t c : aKeys) Press(c);
  }
  // The lock's sounds so far, by kind, in order.
  std::vector<TzString> Sounds() const {
    std::vector<TzString> list;
    // The sounds are recorded on the hero, and entries without a sample are skipped.
    for (const TzSound* s : mHero->Sounds())
      if (s->Sample()) list.push_back(s->Sample()->FileName());
    return list;
  }
  static std::vector<TzString> Repeat(const char16_t* aName, int aCount) {
    return std::vector<TzString>(static_cast<size_t>(aCount), TzString(aName));
  }
  static std::vector<TzString> Join(std::vector<TzString> aA, const std::vector<TzString>& aB) {
    aA.insert(aA.end(), aB.begin(), aB.end());
    return aA;
  }

  ItemTestScene mScene;
  std::unique_ptr<TzWorld> mWorld;
  ItemHero* mHero = nullptr;
  TestLock* mLock = nullptr;
  int mUnlocks = 0;

 private:
  std::unique_ptr<TzSFSLoader> fArchives;
  fs::path fIniPath;
  std::unique_ptr<TzIniFile> fIni;
  std::unique_ptr<TzSoundManager> fSounds;
};

}  // namespace

TEST_F(CodeLockTest, PadIsCentredWithNineKeysLitOnlyUnderTheMouse) {
  // A use returns urInteract and opens exactly one pad over the main modality.
  EXPECT_EQ(mLock->DoUsedBy(mHero), urInteract);
  ASSERT_EQ(OpenPads(), 1u);
  TzUI_Image* panel = mLock->Panel();
  ASSERT_TRUE(panel);
  EXPECT_TRUE(panel->HasFlag(ofCatchMouseClick));
  EXPECT_EQ(panel->Width(), 384);
  EXPECT_EQ(panel->Height(), 400);
  const TzRect4f r = panel->GetWindowRect();
  EXPECT_EQ(r.Left, (kWidth - 384) / 2);
  EXPECT_EQ(r.Top, (kHeight - 400) / 2);
  const struct {
    char16_t Char;
    float Left, Top;
  } keys[] = {{u'1', 106, 166}, {u'5', 169, 233}, {u'9', 232, 296}, {u'3', 232, 166}, {u'7', 106, 296}};
  for (const auto& k : keys) {
    TzCodeLockButton* key = PadKey(k.Char);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->Left(), k.Left);
    EXPECT_EQ(key->Top(), k.Top);
    EXPECT_EQ(key->Width(), 46);
    // With no normal skin and skins only for the active and pressed states, a key shows only while
    // the mouse is over it or it is pressed.
    EXPECT_EQ(key->NormalState()->Skin(), nullptr);
    EXPECT_TRUE(key->ActiveState()->Skin());
    EXPECT_TRUE(key->PressedState()->Skin());
    EXPECT_FALSE(key->HasFlag(ofCanTakeFocus));
    EXPECT_FALSE(key->HasFlag(ofTabStop));
  }
  EXPECT_EQ(panel->Objects().size(), 9u);
  // Lit under the mouse; a click gives it no focus.
  TzCodeLockButton* five = PadKey(u'5');
  const TzRect4f k = five->GetWindowRect();
  Move(static_cast<int>(k.Left + 20), static_cast<int>(k.Top + 20));
  EXPECT_EQ(five->CurrentState(), five->ActiveState());
  Press(u'5');
  EXPECT_NE(Focused(), five);
  // No message was logged while the pad was built and used.
  EXPECT_TRUE(mMessages.empty());
}

TEST_F(CodeLockTest, WrongCodeBuzzesAndClearsTheRightOneOpensOnce) {
  mLock->DoUsedBy(mHero);
  Type(u"1749");
  EXPECT_EQ(mLock->InputText(), u"1749");
  EXPECT_EQ(Sounds(), Repeat(kButton, 4));
  // 1749 followed by 3 makes 17493, a wrong code: the input is cleared and the error sound follows
  // the fifth key's sound.
  Press(u'3');
  EXPECT_EQ(mLock->InputText(), u"");
  EXPECT_EQ(Sounds(), Join(Repeat(kButton, 5), Repeat(kError, 1)));
  EXPECT_EQ(OpenPads(), 1u);
  EXPECT_EQ(mUnlocks, 0);

  Type(u"17492");
  // Each key's sound comes before what it leads to.
  EXPECT_EQ(Sounds(), Join(Join(Repeat(kButton, 5), Repeat(kError, 1)), Join(Repeat(kButton, 5), Repeat(kOpen, 1))));
  EXPECT_EQ(mUnlocks, 1);
  // The right code closes the pad at once; Run(1) then lets it be removed, leaving only the main
  // modality.
  EXPECT_EQ(OpenPads(), 0u);
  EXPECT_EQ(mLock->LockState(), clsOpened);
  Run(1);
  EXPECT_EQ(mApp->Modalities().size(), 1u);
  // An opened lock stays opened.
  EXPECT_EQ(mLock->DoUsedBy(mHero), urInteract);
  EXPECT_EQ(OpenPads(), 0u);
  EXPECT_EQ(mUnlocks, 1);
}

TEST_F(CodeLockTest, AnyKeyOrAClickBesideClosesAndTheNextUseStartsEmpty) {
  const struct {
    const char* Name;
    std::function<void()> Close;
  } ways[] = {
      {"a key", [this] { Key(u'A'); }},
      {"Escape", [this] { Key(27); }},
      {"a click beside", [this] { Click(20, 20); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.Name);
    mLock->DoUsedBy(mHero);
    ASSERT_EQ(OpenPads(), 1u);
    // 17 is typed before closing; after reopening, 492 would complete 17492 only if those digits
    // had been kept, so no unlock shows the input was dropped.
    Type(u"17");
    way.Close();
    EXPECT_EQ(OpenPads(), 0u);
    Run(1);
    EXPECT_EQ(mApp->Modalities().size(), 1u);
    EXPECT_EQ(mLock->LockState(), clsClosed);
    mLock->DoUsedBy(mHero);
    EXPECT_EQ(OpenPads(), 1u);
    EXPECT_EQ(mLock->InputText(), u"");
    Type(u"492");
    EXPECT_EQ(mUnlocks, 0);
    // Closes the pad opened at the second use so the next way starts with none open.
    mApp->CurrentModality()->Close();
    Run(1);
  }
}

TEST_F(CodeLockTest, ClicksOnThePadBesideTheKeysKeepItOpen) {
  mLock->DoUsedBy(mHero);
  const TzRect4f r = mLock->Panel()->GetWindowRect();
  // Points at the panel's corners, its top and the gaps between keys.
  for (const auto& [x, y] : {std::pair{10.0f, 10.0f}, {190.0f, 60.0f}, {370.0f, 390.0f}, {80.0f, 210.0f}, {160.0f, 220.0f}})
    Click(static_cast<int>(r.Left + x), static_cast<int>(r.Top + y));
  EXPECT_EQ(OpenPads(), 1u);
  EXPECT_EQ(mLock->InputText(), u"");
  EXPECT_TRUE(Sounds().empty());
}

TEST_F(CodeLockTest, ARefusedUseOpensNothing) {
  bool allowed = false;
  int asked = 0;
  // Each use asks mCanUse once; a refusal still returns urInteract but opens no pad.
  mLock->mCanUse = [&] {
    ++asked;
    return allowed;
  };
  EXPECT_EQ(mLock->DoUsedBy(mHero), urInteract);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(OpenPads(), 0u);
  allowed = true;
  mLock->DoUsedBy(mHero);
  EXPECT_EQ(OpenPads(), 1u);
  // A use while the pad shows opens no second one.
  mLock->DoUsedBy(mLock);
  EXPECT_EQ(OpenPads(), 1u);
}

TEST_F(CodeLockTest, AnEmptyCodeIsNeverMatched) {
  mLock->mPassword.clear();
  mLock->DoUsedBy(mHero);
  Type(u"123456789");
  EXPECT_EQ(mUnlocks, 0);
  EXPECT_EQ(OpenPads(), 1u);
  // Nine key sounds and no error sound, so with an empty code no number of keys is taken as a
  // wrong code.
  EXPECT_EQ(Sounds(), Repeat(kButton, 9));
}

TEST_F(CodeLockTest, WithoutItsPictureThePadKeepsItsSizeAndKeys) {
  // Only the background picture is removed; the key pictures stay.
  mFiles.erase(u"Obj:Lock\\icon.png");
  mLock->DoUsedBy(mHero);
  ASSERT_TRUE(mLock->Panel());
  EXPECT_EQ(mLock->Panel()->Width(), 384);
  EXPECT_EQ(mLock->Panel()->Height(), 400);
  EXPECT_EQ(mLock->Panel()->Objects().size(), 9u);
  int notFound = 0;
  for (const TzString& m : mMessages) notFound += m.find(u"File not found") != TzString::npos;
  // The missing picture is reported exactly once, and the code still opens the lock.
  EXPECT_EQ(notFound, 1);
  Type(u"17492");
  EXPECT_EQ(mUnlocks, 1);
}

TEST_F(CodeLockTest, ALockDestroyedUnderItsOpenPadClosesItAndItsKeysForgetIt) {
  mLock->DoUsedBy(mHero);
  Type(u"17");
  TzCodeLockButton* four = PadKey(u'4');
  const TzRect4f k = four->GetWindowRect();
  // Destroying the lock closes its pad and clears each key's mLock.
  mLock->Destroy();
  EXPECT_EQ(OpenPads(), 0u);
  EXPECT_FALSE(four->mLock);
  // The pad fades: a click where the key was reaches nothing of the lock.
  Click(static_cast<int>(k.Left + 20), static_cast<int>(k.Top + 20));
  mWorld->Update(0.01f);
  Run(1);
  EXPECT_EQ(mApp->Modalities().size(), 1u);
  EXPECT_EQ(mUnlocks, 0);
}

TEST_F(CodeLockTest, ABreakableCarryingTheLockDiesUnderTheOpenPad) {
  auto* block = new TzBreakable(mWorld.get());
  block->SetupBody(0.5f, 3, 1, 1);
  mLock->ChangeParent(block);
  mLock->DoUsedBy(mHero);
  Type(u"174");
  // The carrier dying at zero health destroys the lock it carries, which closes the pad.
  block->SetHealth(0);
  EXPECT_TRUE(mLock->Destroyed());
  EXPECT_EQ(OpenPads(), 0u);
  mWorld->Update(0.01f);
  Run(1);
  EXPECT_EQ(mApp->Modalities().size(), 1u);
}

TEST_F(CodeLockTest, TheUnlockActionMayRemoveTheLocksCarrierInsideTheKeysClick) {
  auto* block = new TzBreakable(mWorld.get());
  block->SetupBody(0.5f, 3, 1, 1);
  mLock->ChangeParent(block);
  const TzWeakRef<TzEntity> blockRef(block), lockRef(mLock);
  // The action destroys the carrier from inside the last key's click; the weak references show
  // that the block and the lock are both gone afterwards.
  mLock->mUnlockAction = [&] {
    ++mUnlocks;
    if (TzEntity* b = blockRef.Get()) b->Destroy();
  };
  mLock->DoUsedBy(mHero);
  Type(u"17492");
  EXPECT_EQ(mUnlocks, 1);
  EXPECT_FALSE(blockRef);
  EXPECT_FALSE(lockRef);
  EXPECT_EQ(OpenPads(), 0u);
  mWorld->Update(0.01f);
  Run(1);
  EXPECT_EQ(mApp->Modalities().size(), 1u);
}

TEST_F(CodeLockTest, TheWorldFreedFirstWithThePadOpen) {
  mLock->DoUsedBy(mHero);
  Type(u"1");
  TzCodeLockButton* seven = PadKey(u'7');
  // The hero is taken out of the scene before the world frees it, then freeing the world closes
  // the pad and clears each key's mLock.
  mScene.mHero = nullptr;
  mWorld.reset();
  EXPECT_EQ(OpenPads(), 0u);
  EXPECT_FALSE(seven->mLock);
  Run(1);
  EXPECT_EQ(mApp->Modalities().size(), 1u);
}
