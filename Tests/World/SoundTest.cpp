// Sounds started through entities: kept while they play, dropped when they end, freed with
// the entity; footsteps by floor material; a missing sound is reported and silent.
#include <filesystem>
#include <random>
#include <set>

#include "Core/zIniFile.h"
#include "Core/zUtils.h"
#include "Platform/zpSystem.h"
#include "Sound/FakeAudioDevice.h"
#include "Sound/WavMaker.h"
#include "Sound/zSound.h"
#include "WorldFixtures.h"

namespace {

namespace fs = std::filesystem;

class EntitySoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A random suffix keeps repeated or concurrent runs from sharing a folder.
    fDir = fs::temp_directory_path() / ("vorlan_world_sound_" + std::to_string(std::random_device{}()));
    fs::create_directories(fDir);
    std::map<std::string, std::vector<uint8_t>> members;
    // Six step files are written for each material folder, although the footstep test shows ground
    // uses fewer of them.
    for (int i = 0; i < 6; ++i) {
      members["Steps\\ground\\Step" + std::to_string(i) + ".wav"] = MakeWav(1, 22050, 100);
      members["Steps\\wood\\Step" + std::to_string(i) + ".wav"] = MakeWav(1, 22050, 100);
    }
    members["loop.wav"] = MakeWav(1, 22050, 100);
    WriteArchive(fDir, "Sounds", members);
    // Message boxes are captured instead of shown, so the missing-sound test can read them.
    zpSetMessageBoxHandler([this](const TzString& aText, const TzString&) { fMessages.push_back(aText); });
    fIni = std::make_unique<TzIniFile>(FromUtf8((fDir / "zSettings.ini").string()));
    fSFS = std::make_unique<TzSFSLoader>(FromUtf8(fDir.string()));
    auto device = std::make_unique<TzFakeAudioDevice>();
    fDevice = device.get();
    // The fake device is moved into the manager; fDevice keeps a raw pointer so tests can end its
    // channels.
    fManager = std::make_unique<TzSoundManager>(*fIni, fSFS.get(), nullptr, std::move(device));
    // Entities start sounds through this global, so it must point at the manager before any sound
    // plays.
    gSoundManager = fManager.get();
  }
  void TearDown() override {
    // The world goes first so entities free their sounds while the manager still exists, and the
    // global is cleared before the manager is destroyed.
    fWorld.reset();
    gSoundManager = nullptr;
    fManager.reset();
    fSFS.reset();
    fIni.reset();
    zpSetMessageBoxHandler(nullptr);
    fs::remove_all(fDir);
  }

  fs::path fDir;
  std::vector<TzString> fMessages;
  std::unique_ptr<TzIniFile> fIni;
  std::unique_ptr<TzSFSLoader> fSFS;
  TzFakeAudioDevice* fDevice = nullptr;
  std::unique_ptr<TzSoundManager> fManager;
  // Built when the fixture is constructed, before SetUp runs.
  std::unique_ptr<WorldFixture> fWorld = std::make_unique<WorldFixture>();
};

}  // namespace

TEST_F(EntitySoundTest, SoundsLiveWhileTheyPlay) {
  auto* e = fWorld->Add<Crate>(1, 2);
  struct Listener : TzObject {
    using TzObject::TzObject;
    void OnNotify(TzObjectNotify n) override { Sounds += n == onSound; }
    int Sounds = 0;
  };
  auto* l = new Listener(fWorld->World.get());
  // Routes the entity's notifications to the listener, which counts one onSound for each started
  // sound.
  e->SendNotifyTo(l);
  TzSound* s = e->PlaySound(u"Sounds:loop.wav", 0.3f, false);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(l->Sounds, 1);
  EXPECT_EQ(s->Vol(), 0.3f);
  EXPECT_EQ(s->Position().X, 1);
  EXPECT_EQ(s->Position().Y, 2);
  ASSERT_EQ(e->Sounds().size(), 1u);
  e->SetPosition({3, 2});
  EXPECT_EQ(s->Position().X, 3);  // sounds follow the entity
  // Ending the channel on the fake device marks the sound as finished; the manager's Update is
  // what then drops it from the entity's list.
  fDevice->EndChannel(s->Channel());
  fManager->Update();
  EXPECT_TRUE(e->Sounds().empty());
}

// Destroying the entity frees what still plays; the sounds' notices do not reach it.
TEST_F(EntitySoundTest, DestroyFreesPlayingSounds) {
  auto* e = fWorld->Add<Crate>(0, 0);
  TzSound* looped = e->PlaySound(u"Sounds:loop.wav", 1, true);
  e->PlaySound(u"Sounds:loop.wav", 1, false);
  TzSample* sample = looped->Sample();
  // Both sounds share one sample, so its list holds two.
  ASSERT_EQ(sample->Sounds().size(), 2u);
  e->Destroy();
  EXPECT_TRUE(sample->Sounds().empty());
  EXPECT_TRUE(e->Sounds().empty());
  // Stepping the world and the manager afterwards shows that no notice from the freed sounds
  // reaches the destroyed entity.
  fWorld->Run(1);
  fManager->Update();
}

TEST_F(EntitySoundTest, FootstepsByMaterial) {
  struct Case {
    TzFixtureMaterial Floor;
    const char16_t* Folder;
    int Variants;
  };
  // Ground is expected to use four variants although six files exist, wood uses six, and concrete
  // plays nothing.
  for (const Case& c : {Case{fmGround, u"ground", 4}, {fmWood, u"wood", 6}, {fmConcrete, nullptr, 0}}) {
    WorldFixture w(false);
    w.Walls->AddWall(c.Floor, true, 0, 4.7f, 20, 1, 0, fmmNone);
    // Placed at 3.95 so it stands on the wall whose top face is at 4.2.
    auto* ch = w.Add<TestCharacter>(0, 3.95f);
    ASSERT_EQ(ch->StandingOnMaterial(), c.Floor);
    std::set<TzString> names;
    for (int i = 0; i < 60; ++i) {
      ch->PlayFootSteps();
      if (!ch->Sounds().empty()) {
        names.insert(ch->Sounds().back()->Sample()->FileName());
        // Footsteps always play at volume 0.5.
        EXPECT_EQ(ch->Sounds().back()->Vol(), 0.5f);
      }
    }
    if (!c.Folder) {
      EXPECT_TRUE(names.empty());
      continue;
    }
    EXPECT_EQ(static_cast<int>(names.size()), c.Variants);  // 60 draws meet every variant
    for (const TzString& n : names)
      EXPECT_TRUE(StartsText(TzString(u"Sounds:Steps\\") + c.Folder + u"\\Step", n)) << ToUtf8(n);
  }
  // Concrete's silence is not a missing file, since no message is raised.
  EXPECT_TRUE(fMessages.empty());
}

// The variants come from the engine's seeded source: the same seed, the same steps (a
// scripted run sounds the same every time).
TEST_F(EntitySoundTest, FootstepVariantsRepeatWithTheSeed) {
  WorldFixture w(false);
  w.Walls->AddWall(fmWood, true, 0, 4.7f, 20, 1, 0, fmmNone);
  auto* ch = w.Add<TestCharacter>(0, 3.95f);
  ASSERT_EQ(ch->StandingOnMaterial(), fmWood);
  auto steps = [&] {
    // Seeded inside the lambda so both runs start from the same state.
    RandSeed(1234);
    std::vector<TzString> names;
    for (int i = 0; i < 30; ++i) {
      ch->PlayFootSteps();
      if (!ch->Sounds().empty()) names.push_back(ch->Sounds().back()->Sample()->FileName());
    }
    return names;
  };
  const std::vector<TzString> first = steps();
  // More than one distinct name is required, so the equality below cannot be met by a constant
  // choice.
  EXPECT_GT(std::set<TzString>(first.begin(), first.end()).size(), 1u);
  EXPECT_EQ(steps(), first);
}

TEST_F(EntitySoundTest, MissingSoundIsReportedAndSilent) {
  auto* ch = fWorld->Add<TestCharacter>(0, 3.95f);
  // The archive holds no kick sounds, so the message names the missing file and no sound is kept.
  ch->PlayKickSound(1);
  ASSERT_EQ(fMessages.size(), 1u);
  EXPECT_TRUE(StartsText(u"File not found:Sounds:Kick\\p_", fMessages[0])) << ToUtf8(fMessages[0]);
  // After Update the entity holds no sound from the failed play.
  fManager->Update();
  EXPECT_TRUE(ch->Sounds().empty());
  PlaySparkSound(ch, 1);
  // A second missing file adds its own message at the end of the list.
  EXPECT_TRUE(StartsText(u"File not found:Sounds:Surround\\kz", fMessages.back()));
}
