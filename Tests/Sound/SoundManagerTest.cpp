/*
 * Checks the sound manager against a recording fake audio device: settings-driven start-up
 * volumes, the volume and mute keys, sample loading and delayed unloading, one-shot and looping
 * sounds, 3D positions, environments and the music play list. Each test builds a fresh media
 * folder of archives, then calls Create, which wires an ini file, an archive loader, an input
 * object and the manager together. Device events only take effect in the manager's Update, so
 * tests queue an end or event first and then call Update. The fixture's clock and message-box
 * hooks let tests move time by hand and read the error texts shown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>

#include "Core/zInput.h"
#include "Platform/zpSystem.h"
#include "Platform/zpTime.h"
#include "Sound/zSound.h"
#include "FakeAudioDevice.h"
#include "WavMaker.h"

namespace {

namespace fs = std::filesystem;

// A media folder with "Sounds" and "Music" archives, a settings file, an injected clock, the
// message boxes caught, and a manager on the recording device.
class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The random suffix keeps runs of the same test from sharing a folder; remove_all clears any
    // leftover before the archives are written.
    fDir = fs::temp_directory_path() / (std::string("vorlan_sound_") + info->name() + "_" + std::to_string(std::random_device{}()));
    fs::remove_all(fDir);
    fs::create_directories(fDir);
    WriteArchive(fDir, "Sounds",
                 {{"Shoots\\noammo.wav", {1, 2, 3, 4}}, {"door.wav", {5, 6, 7}}, {"step.wav", {8, 9}}});
    WriteArchive(fDir, "Music", {{"one.mp3", {11, 11, 11}}, {"two.mp3", {22, 22}}, {"three.mp3", {33}}});
    fSettingsFile = FromUtf8((fDir / "zSettings.ini").string());
    // Every time read by the engine comes from fTick, so tests move time by assigning it,
    // including across the 32-bit wrap.
    zpSetTickCountSource([this] { return fTick; });
    // Captures the text of each message box so the tests can count and compare the "File not
    // found" reports instead of showing a dialog.
    zpSetMessageBoxHandler([this](const TzString& aText, const TzString&) { fMessages.push_back(aText); });
  }
  void TearDown() override {
    // Close runs while the clock and message hooks still point into this fixture, so a manager
    // that reads the time or reports a problem while being destroyed still reaches live members.
    Close();
    // Both hooks capture this; clearing them stops later code from calling into a fixture that no
    // longer exists.
    zpSetTickCountSource(nullptr);
    zpSetMessageBoxHandler(nullptr);
    fs::remove_all(fDir);
  }

  void WriteSettings(const std::string& aText) {
    // Must run before Create, because TzIniFile reads the file when it is constructed.
    FILE* f = std::fopen((fDir / "zSettings.ini").string().c_str(), "wb");
    // On failure ASSERT_NE returns from this function only, so the test goes on without the
    // settings file.
    ASSERT_NE(f, nullptr);
    std::fwrite(aText.data(), 1, aText.size(), f);
    std::fclose(f);
  }

  // In the order the engine frees them (the input saves its keys into the settings).
  void Close() {
    // The manager holds references to the ini file, the loader and the input, so it has to go
    // before any of them.
    fManager.reset();
    fInput.reset();
    fSFS.reset();
    fIni.reset();
  }

  // Order matters: the input and the manager take the ini file, loader and input by reference or
  // pointer, so each must exist before the next is built.
  void Create() {
    fIni = std::make_unique<TzIniFile>(fSettingsFile);
    fSFS = std::make_unique<TzSFSLoader>(FromUtf8(fDir.string()));
    fInput = std::make_unique<TzInput>(
        *fIni, [this](uint16_t aKey) { return fHeld.count(aKey) > 0; }, [] { return true; });
    auto device = std::make_unique<TzFakeAudioDevice>();
    // A plain pointer kept for inspection; ownership moves into the manager on the next line, so
    // it dangles once fManager is reset.
    fDevice = device.get();
    fManager = std::make_unique<TzSoundManager>(*fIni, fSFS.get(), fInput.get(), std::move(device));
  }

  // One main-loop pass: input, then sound.
  void Pass() {
    // The input must see the key state before the manager reacts to it, as in the engine's loop.
    fInput->Update(0.02f);
    fManager->Update();
  }
  // A key pressed in one pass and released in the next.
  void Press(uint16_t aKey) {
    fHeld.insert(aKey);
    // Two passes give the input one down edge and one up edge, which is what the manager counts as
    // a single press.
    Pass();
    fHeld.erase(aKey);
    Pass();
  }

  fs::path fDir;
  TzString fSettingsFile;
  // A non-zero starting tick keeps "last access" times distinct from a zero default.
  uint32_t fTick = 1000;
  std::vector<TzString> fMessages;
  std::set<uint16_t> fHeld;
  std::unique_ptr<TzIniFile> fIni;
  std::unique_ptr<TzSFSLoader> fSFS;
  std::unique_ptr<TzInput> fInput;
  TzFakeAudioDevice* fDevice = nullptr;
  std::unique_ptr<TzSoundManager> fManager;
};

// Key codes fed through fHeld for the volume up, volume down and mute commands.
constexpr uint16_t kNumPlus = 0x6B, kNumMinus = 0x6D, kNumStar = 0x6A;

TEST_F(SoundManagerTest, StartsTheOutputAndSetsTheGlobalVolumesFromTheSettings) {
  WriteSettings("[Sound]\nVolume=0.8\nSoundsVolume=0.5\nMusicVolume=0.25\nAllowEAX=0\n");
  Create();
  EXPECT_TRUE(fDevice->Logged("Init 48000"));
  EXPECT_TRUE(fDevice->Logged("Start"));
  EXPECT_TRUE(fDevice->Logged("Set3DFactors 1 1 10"));
  // The global levels are scaled to 0..10000: 0.8 master x 0.5 effects x 10000 = 4000.
  EXPECT_EQ(fDevice->mGlobal[gvSample], 4000);
  // 0.8 master x 0.25 music x 10000 = 2000; the stream level below uses the same music volume.
  EXPECT_EQ(fDevice->mGlobal[gvMusic], 2000);
  EXPECT_EQ(fDevice->mGlobal[gvStream], 2000);
  EXPECT_FALSE(fManager->AllowEAX());
  EXPECT_FLOAT_EQ(fManager->Volume(), 0.8f);
}

TEST_F(SoundManagerTest, VolumeZeroInTheSettingsStartsSilent) {
  WriteSettings("[Sound]\nVolume=0\n");
  Create();
  EXPECT_EQ(fManager->Volume(), 0.0f);
  EXPECT_EQ(fDevice->mGlobal[gvSample], 0);
  EXPECT_EQ(fDevice->mGlobal[gvMusic], 0);
  EXPECT_EQ(fDevice->mGlobal[gvStream], 0);
}

TEST_F(SoundManagerTest, VolumeOutOfRangeInTheSettingsIsBroughtIntoRange) {
  // Each value tests one clamp: 7 is above the range, -2 below it, and nan is not a number at all.
  WriteSettings("[Sound]\nVolume=7\nSoundsVolume=-2\nMusicVolume=nan\n");
  Create();
  EXPECT_EQ(fManager->Volume(), 1.0f);
  EXPECT_EQ(fManager->SoundsVolume(), 0.0f);
  EXPECT_EQ(fManager->MusicVolume(), 1.0f);
  // Both master and music end at 1, so the stream level is 1 x 1 x 10000.
  EXPECT_EQ(fDevice->mGlobal[gvStream], 10000);
}

TEST_F(SoundManagerTest, VolumeKeysActOncePerPress) {
  struct Case {
    float Start;
    uint16_t Key;
    int Presses;
    float Expected;
    int32_t SampleVolume;
  };
  // Each press moves the master volume by 0.1 and clamps to 0..1: 0.5 + 3 x 0.1 = 0.8 gives 8000,
  // 0.95 + 0.1 stops at 1, 0.05 - 0.1 stops at 0.
  const Case cases[] = {
      {0.5f, kNumPlus, 3, 0.8f, 8000},  {0.95f, kNumPlus, 1, 1.0f, 10000}, {1.0f, kNumPlus, 2, 1.0f, 10000},
      {0.5f, kNumMinus, 2, 0.3f, 3000}, {0.05f, kNumMinus, 1, 0.0f, 0},
  };
  Create();
  for (const auto& c : cases) {
    // Each case starts from its own volume, so earlier cases do not carry over.
    fManager->SetVolume(c.Start);
    for (int i = 0; i < c.Presses; ++i) Press(c.Key);
    EXPECT_NEAR(fManager->Volume(), c.Expected, 1e-5) << c.Start << " key " << c.Key;
    EXPECT_EQ(fDevice->mGlobal[gvSample], c.SampleVolume) << c.Start << " key " << c.Key;
  }
  // Held down over several passes it is still one press.
  fManager->SetVolume(0.5f);
  fHeld.insert(kNumPlus);
  // Five passes with the key still down still give one step, 0.5 to 0.6, because only the down
  // edge counts.
  for (int i = 0; i < 5; ++i) Pass();
  fHeld.clear();
  EXPECT_NEAR(fManager->Volume(), 0.6f, 1e-5);
  // Locked while the controls page edits keys.
  fManager->mLockKeyCommands = true;
  // Neither volume up nor mute may act while the lock is set, so the volume stays where the held
  // key left it.
  Press(kNumPlus);
  Press(kNumStar);
  EXPECT_NEAR(fManager->Volume(), 0.6f, 1e-5);
}

TEST_F(SoundManagerTest, MuteTogglesAndRestoresTheLastVolume) {
  Create();
  fManager->SetVolume(0.7f);
  // Mute drops to 0 and remembers 0.7, so a second mute brings the level back to 7000.
  Press(kNumStar);
  EXPECT_EQ(fManager->Volume(), 0.0f);
  EXPECT_EQ(fDevice->mGlobal[gvSample], 0);
  Press(kNumStar);
  EXPECT_FLOAT_EQ(fManager->Volume(), 0.7f);
  EXPECT_EQ(fDevice->mGlobal[gvSample], 7000);
  // Turned down to 0 by hand, mute brings back what was last remembered.
  fManager->SetVolume(0.0f);
  // The remembered value is not overwritten by a manual 0, so mute restores 0.7 rather than
  // staying silent.
  fManager->ToggleMuteVolume();
  EXPECT_FLOAT_EQ(fManager->Volume(), 0.7f);
}

TEST_F(SoundManagerTest, MuteFromASilentStartRestoresFullVolume) {
  WriteSettings("[Sound]\nVolume=0\n");
  Create();
  // Nothing non-zero was ever remembered, so unmuting falls back to full volume.
  fManager->ToggleMuteVolume();
  EXPECT_EQ(fManager->Volume(), 1.0f);
}

TEST_F(SoundManagerTest, CategoryVolumesActGloballyAndPerChannel) {
  WriteSettings("[Sound]\nSoundsVolume=0.5\nMusicVolume=0.4\n");
  Create();
  TzSound* sound = fManager->PlaySound(u"Sounds:door.wav", false);
  ASSERT_NE(sound->Channel(), 0u);
  EXPECT_FLOAT_EQ(fDevice->Find(sound->Channel())->Volume, 0.5f);  // 1.0 x effects volume
  EXPECT_EQ(fDevice->mGlobal[gvSample], 5000);
  // The channel volume is the sound's own volume times the effects volume: 0.5 x 0.5 = 0.25.
  sound->SetVol(0.5f);
  EXPECT_FLOAT_EQ(fDevice->Find(sound->Channel())->Volume, 0.25f);
  fManager->PlayMusic(u"Music:one.mp3");
  ASSERT_NE(fManager->Music(), nullptr);
  // Music is a stream, so it is found by the music's handle rather than by a sound channel.
  EXPECT_FLOAT_EQ(fDevice->Find(fManager->Music()->Handle())->Volume, 0.4f);
  EXPECT_EQ(fDevice->mGlobal[gvStream], 4000);
}

TEST_F(SoundManagerTest, PlaySoundLoadsEachSampleOnceWhateverTheLetterCase) {
  Create();
  // The same member is named with different letter case in the archive name and the path, and the
  // second play loops.
  TzSound* a = fManager->PlaySound(u"Sounds:Shoots\\noammo.wav", false);
  TzSound* b = fManager->PlaySound(u"sounds:SHOOTS\\NOAMMO.WAV", true);
  // Sample lookup ignores letter case, so both plays share one loaded sample with two sounds on
  // separate channels.
  EXPECT_EQ(fManager->Samples().Count(), 1);
  EXPECT_EQ(a->Sample(), b->Sample());
  EXPECT_EQ(a->Sample()->Sounds().size(), 2u);
  EXPECT_NE(a->Channel(), b->Channel());
  const auto sample = fDevice->mSamples.begin();
  EXPECT_EQ(fDevice->mSamples.size(), 1u);
  // The device received exactly the four bytes stored in the archive for this member.
  EXPECT_EQ(sample->second, std::string("\x01\x02\x03\x04", 4));
  EXPECT_TRUE(fDevice->Logged("SampleLoad Sounds:Shoots\\noammo.wav 4 128"));
  // New playbacks: volume 1 (x effects volume 1), pan 0.5, playing, only the one-shot synced.
  const auto* ca = fDevice->Find(a->Channel());
  EXPECT_EQ(ca->Volume, 1.0f);
  EXPECT_EQ(ca->Pan, 0.5f);
  EXPECT_TRUE(ca->Playing);
  EXPECT_FALSE(ca->Loop);
  // Only the one-shot gets an end sync, since a looping sound never ends by itself.
  EXPECT_NE(ca->Sync, 0u);
  const auto* cb = fDevice->Find(b->Channel());
  EXPECT_TRUE(cb->Loop);
  EXPECT_EQ(cb->Sync, 0u);
  EXPECT_TRUE(fMessages.empty());
}

TEST_F(SoundManagerTest, OneShotSoundLeavesItsSampleWhenItEndsAndTheSampleGoesThreeMinutesLater) {
  Create();
  TzSound* sound = fManager->PlaySound(u"Sounds:door.wav", false);
  TzSample* sample = sound->Sample();
  int destroyed = 0;
  // The destroy callback is told which sound is going, so a handler can match it against the
  // pointer it holds.
  sound->mOnDestroy = [&](void* aSender) {
    EXPECT_EQ(aSender, sound);
    ++destroyed;
  };
  // Ending the channel only queues an event at the device; the manager reacts in Update.
  fDevice->EndChannel(sound->Channel());
  EXPECT_EQ(sample->Sounds().size(), 1u);  // nothing happens off the main thread's Update
  // The end is handled at tick 5000, which becomes the sample's last access time and starts its
  // unload countdown.
  fTick = 5000;
  fManager->Update();
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(sample->Sounds().empty());
  EXPECT_EQ(sample->LastAccess(), 5000u);
  // Three minutes after the end, not yet; a moment later it is unloaded.
  fTick = 5000 + 180000;
  fManager->Update();
  EXPECT_EQ(fManager->Samples().Count(), 1);
  fTick = 5000 + 180001;
  fManager->Update();
  EXPECT_EQ(fManager->Samples().Count(), 0);
  EXPECT_TRUE(fDevice->mSamples.empty());
  // Unloading the sample does not destroy the already ended sound a second time.
  EXPECT_EQ(destroyed, 1);
}

TEST_F(SoundManagerTest, SampleUnloadingSurvivesTheTickCounterWrapping) {
  // Starts 256 ticks before the 32-bit counter wraps, so the later tick values go past 0.
  fTick = 0xFFFFFF00u;
  Create();
  fManager->PlaySound(u"Sounds:door.wav", true)->Free();
  // In unsigned arithmetic this tick is 99744, yet the elapsed time must read as 100000, which is
  // still short of the limit.
  fTick = 0xFFFFFF00u + 100000;  // wrapped past 0
  fManager->Update();
  EXPECT_EQ(fManager->Samples().Count(), 1);
  fTick = 0xFFFFFF00u + 180001;
  fManager->Update();
  EXPECT_EQ(fManager->Samples().Count(), 0);
}

TEST_F(SoundManagerTest, ASampleWithALiveSoundStaysLoaded) {
  Create();
  TzSound* loop = fManager->PlaySound(u"Sounds:step.wav", true);
  // Ten times the unload delay passes with the sound still alive, and the sample must stay loaded
  // anyway.
  fTick += 10 * 180000;
  fManager->Update();
  EXPECT_EQ(fManager->Samples().Count(), 1);
  ASSERT_EQ(loop->Sample()->Sounds().size(), 1u);
  // Freeing a looping sound stops it; a one-shot one only loses its end sync.
  const TzpAudioHandle loopChannel = loop->Channel();
  loop->Free();
  EXPECT_TRUE(fDevice->Find(loopChannel)->Stopped);
  TzSound* once = fManager->PlaySound(u"Sounds:step.wav", false);
  const TzpAudioHandle onceChannel = once->Channel();
  // A freed one-shot keeps playing to its end; only its sync is removed, so no end event can reach
  // the freed sound.
  once->Free();
  EXPECT_FALSE(fDevice->Find(onceChannel)->Stopped);
  EXPECT_EQ(fDevice->Find(onceChannel)->Sync, 0u);
}

TEST_F(SoundManagerTest, LateEndOfASoundFreedByItsOwnerIsIgnored) {
  Create();
  TzSound* sound = fManager->PlaySound(u"Sounds:door.wav", false);
  const TzpAudioHandle channel = sound->Channel();
  const uint64_t id = sound->Id();
  int destroyed = 0;
  sound->mOnDestroy = [&](void*) { ++destroyed; };
  // A second sound on the same sample shows that the stale event cannot remove the wrong entry.
  TzSound* other = fManager->PlaySound(u"Sounds:door.wav", false);
  sound->Free();
  EXPECT_EQ(destroyed, 1);
  // The device had already queued the end when the owner freed it.
  fDevice->mEvents.push_back({aeSoundEnded, id});
  fManager->Update();
  EXPECT_EQ(destroyed, 1);
  ASSERT_EQ(other->Sample()->Sounds().size(), 1u);
  EXPECT_EQ(other->Sample()->Sounds()[0].get(), other);
  // The freed one-shot's channel is still at the device, since freeing a one-shot does not stop
  // it.
  EXPECT_NE(fDevice->Find(channel), nullptr);
}

TEST_F(SoundManagerTest, MissingSoundShowsFileNotFoundAndItsSoundsDoNotLinger) {
  Create();
  TzSound* sound = fManager->PlaySound(u"Sounds:nothere.wav", false);
  ASSERT_EQ(fMessages.size(), 1u);
  EXPECT_EQ(fMessages[0], u"File not found:Sounds:nothere.wav");
  // A missing file still leaves a sample entry, with handle 0, and a sound with no channel.
  EXPECT_EQ(sound->Sample()->Handle(), 0u);
  EXPECT_EQ(sound->Channel(), 0u);
  TzSample* sample = sound->Sample();
  fManager->PlaySound(u"Sounds:nothere.wav", false);
  // The second play finds the existing silent sample, so no second message is shown.
  EXPECT_EQ(fMessages.size(), 1u);  // the sample exists now, silent
  EXPECT_EQ(sample->Sounds().size(), 2u);
  // Sounds without a channel are released on the next Update, so they do not pile up on the silent
  // sample.
  fManager->Update();
  EXPECT_TRUE(sample->Sounds().empty());
  // An unknown archive is reported the same way.
  fManager->PlaySound(u"Nowhere:x.wav", false);
  ASSERT_EQ(fMessages.size(), 2u);
  EXPECT_EQ(fMessages[1], u"File not found:Nowhere:x.wav");
}

TEST_F(SoundManagerTest, SoundThatGetsNoChannelIsFreedAtTheNextUpdate) {
  Create();
  // The fake device refuses every channel request from here on.
  fDevice->mRefuseChannels = true;  // all playbacks of the sample busy
  TzSound* sound = fManager->PlaySound(u"Sounds:door.wav", false);
  bool destroyed = false;
  sound->mOnDestroy = [&](void*) { destroyed = true; };
  EXPECT_EQ(sound->Channel(), 0u);
  // A sound that never got a channel is destroyed at the next Update, with its callback run.
  fManager->Update();
  EXPECT_TRUE(destroyed);
}

TEST_F(SoundManagerTest, PositionsReachTheDeviceWithTheHerosRightOnTheRight) {
  Create();
  // World units are scaled by 0.1 and Y is negated for the device: (10, 5, 0) becomes (1, -0.5,
  // 0).
  fManager->SetListenerPos({10, 5, 0});
  EXPECT_FLOAT_EQ(fDevice->mListener.X, 1.0f);
  EXPECT_FLOAT_EQ(fDevice->mListener.Y, -0.5f);
  EXPECT_FLOAT_EQ(fDevice->mListener.Z, 0.0f);
  // Facing forward with y up: +x is the listener's right in the device's left-handed axes.
  EXPECT_EQ(fDevice->mFront.Z, 1.0f);
  EXPECT_EQ(fDevice->mTop.Y, 1.0f);
  EXPECT_EQ(fDevice->mListenerVelocity.X, 0.0f);  // Doppler factor 0
  TzSound* sound = fManager->PlaySound(u"Sounds:door.wav", true);
  // The same mapping holds for sounds: (12, 3, 0) becomes (1.2, -0.3).
  sound->SetPosition({12, 3, 0});
  const auto& p = fDevice->Find(sound->Channel())->Position;
  EXPECT_FLOAT_EQ(p.X, 1.2f);
  EXPECT_FLOAT_EQ(p.Y, -0.3f);
  fManager->SetDopplerFactor(2.0f);
  // With a Doppler factor of 2, moving the listener one unit along x gives a device velocity of 2
  // on x, where the factor of 0 above gave 0.
  fManager->SetListenerPos({11, 5, 0});
  EXPECT_FLOAT_EQ(fDevice->mListenerVelocity.X, 2.0f);
  fManager->Update();
  // 3D changes are committed to the device during Update.
  EXPECT_GT(fDevice->mApplyCount, 0);
}

TEST_F(SoundManagerTest, EnvironmentsApplyOnlyWithEaxAllowed) {
  Create();
  fManager->SetEnvironment(etCave);
  // Asking for the environment already set sends nothing a second time.
  fManager->SetEnvironment(etCave);
  fManager->SetAllowEAX(false);
  fManager->SetEnvironment(etCity);
  fManager->SetAllowEAX(true);
  fManager->SetEnvironment(etPsychotic);
  // Four requests give only three device calls, and Environment() reports the last request
  // whatever EAX allows.
  EXPECT_EQ(fDevice->mEnvironments, (std::vector<int32_t>{8, 0, 25}));
  EXPECT_EQ(fManager->Environment(), etPsychotic);
}

TEST_F(SoundManagerTest, SpeedChangesEveryLivePlayback) {
  Create();
  TzSound* a = fManager->PlaySound(u"Sounds:door.wav", true);
  TzSound* b = fManager->PlaySound(u"Sounds:step.wav", true);
  // The speed is applied to every live playback at once, and new playbacks start at the same
  // speed.
  fManager->SetSoundsSpeed(1.5f);
  // 33075 is 22050 x 1.5.
  EXPECT_EQ(fDevice->Find(a->Channel())->Frequency, 33075u);
  EXPECT_EQ(fDevice->Find(b->Channel())->Frequency, 33075u);
  TzSound* c = fManager->PlaySound(u"Sounds:door.wav", true);
  EXPECT_EQ(fDevice->Find(c->Channel())->Frequency, 33075u);
}

TEST_F(SoundManagerTest, SaveSettingsWritesTheVolumesWithADot) {
  Create();
  fManager->SetVolume(0.8f);
  fManager->SetSoundsVolume(0.3f);
  fManager->SetAllowEAX(false);
  // Volumes are written with a dot as decimal separator, and the music volume left at its default
  // is written as 1.
  fManager->SaveSettings();
  TzIniFile reread(fSettingsFile);
  EXPECT_EQ(reread.ReadString(u"Sound", u"Volume", u""), u"0.8");
  EXPECT_EQ(reread.ReadString(u"Sound", u"SoundsVolume", u""), u"0.3");
  EXPECT_EQ(reread.ReadString(u"Sound", u"MusicVolume", u""), u"1");
  EXPECT_EQ(reread.ReadString(u"Sound", u"AllowEAX", u""), u"0");
}

TEST_F(SoundManagerTest, DestroyFreesEverySoundAndClosesTheDevice) {
  Create();
  int destroyed = 0;
  for (const char16_t* name : {u"Sounds:door.wav", u"Sounds:step.wav"})
    fManager->PlaySound(name, true)->mOnDestroy = [&](void*) { ++destroyed; };
  fManager->PlayMusic(u"Music:two.mp3");
  const std::string stream = std::to_string(fManager->Music()->Handle());
  // The journal is taken before the reset, because the device it belongs to goes with the manager.
  const auto journal = fDevice->mJournal;
  fManager.reset();
  EXPECT_EQ(destroyed, 2);
  const auto at = [&](const std::string& aLine) {
    return std::find(journal->begin(), journal->end(), aLine) - journal->begin();
  };
  const auto size = static_cast<ptrdiff_t>(journal->size());
  ASSERT_GE(size, 2);
  // The output is stopped and freed only after every sound and stream is gone, so these two lines
  // close the journal.
  EXPECT_EQ((*journal)[size - 2], "Stop");
  EXPECT_EQ((*journal)[size - 1], "Free");
  // The music stream is freed before the output is stopped.
  EXPECT_LT(at("StreamFree " + stream), size - 2);
  // One sample free per loaded sample and one channel stop per looping sound.
  EXPECT_EQ(std::count_if(journal->begin(), journal->end(),
                          [](const std::string& l) { return l.rfind("SampleFree", 0) == 0; }),
            2);
  EXPECT_EQ(std::count_if(journal->begin(), journal->end(),
                          [](const std::string& l) { return l.rfind("ChannelStop", 0) == 0; }),
            2);
}

// A destroy handler may start another sound while samples are being force-freed (also while
// the manager itself goes): the new sample is a sound entry of its own and nothing is corrupted.
TEST_F(SoundManagerTest, ADestroyHandlerThatPlaysASoundDuringAForcedClearIsSafe) {
  struct Case {
    const char* Name;
    bool DestroyManager;
  };
  // The same handler runs once under a forced clear and once under the manager's destruction.
  for (const Case c : {Case{"forced clear", false}, Case{"manager destroyed", true}}) {
    SCOPED_TRACE(c.Name);
    Create();
    TzSoundManager* manager = fManager.get();
    int replays = 0;
    TzSound* replayed = nullptr;
    TzSound* loop = manager->PlaySound(u"Sounds:step.wav", true);
    const TzpAudioHandle loopSample = loop->Sample()->Handle();
    // The handler plays a new sound, which creates a new sample while the samples are still being
    // freed.
    loop->mOnDestroy = [&replays, &replayed, manager](void*) {
      ++replays;
      replayed = manager->PlaySound(u"Sounds:door.wav", false);
    };
    const auto journal = fDevice->mJournal;
    const auto sampleFrees = [&journal] {
      return std::count_if(journal->begin(), journal->end(),
                           [](const std::string& l) { return l.rfind("SampleFree", 0) == 0; });
    };
    if (c.DestroyManager) {
      fManager.reset();
      // Both the looped sample and the one created by the handler are freed, and the output is
      // still freed last.
      EXPECT_EQ(sampleFrees(), 2);
      ASSERT_FALSE(journal->empty());
      EXPECT_EQ(journal->back(), "Free");
    } else {
      // Only the looped sample is freed; the sample created by the handler survives with its sound
      // and a valid handle.
      fManager->ClearSamples(true);
      EXPECT_EQ(sampleFrees(), 1);
      EXPECT_NE(std::find(journal->begin(), journal->end(), "SampleFree " + std::to_string(loopSample)),
                journal->end());
      ASSERT_EQ(fManager->Samples().Count(), 1);
      EXPECT_EQ(fManager->Samples().KeyByIndex(0), u"Sounds:door.wav");
      TzSample* door = fManager->Samples().ObjectByIndex(0);
      ASSERT_NE(door, nullptr);
      ASSERT_EQ(door->Sounds().size(), 1u);
      EXPECT_EQ(door->Sounds()[0].get(), replayed);
      EXPECT_NE(door->Handle(), 0u);
      fManager.reset();
      EXPECT_EQ(sampleFrees(), 2);
    }
    EXPECT_EQ(replays, 1);
    EXPECT_NE(replayed, nullptr);
    // Releases the loader, input and ini file too, so the next case's Create starts fresh.
    Close();
  }
}

// A destroy handler that force-frees the samples frees the very sample its sound belonged to,
// while that sample is still in the middle of freeing the sound.
TEST_F(SoundManagerTest, ADestroyHandlerMayFreeTheSampleOfItsOwnSound) {
  struct Case {
    const char* Name;
    bool EndedByTheDevice;
  };
  // The sound goes once through the device's end event handled in Update and once through its
  // owner's Free.
  for (const Case c : {Case{"end handled in Update", true}, Case{"freed by its owner", false}}) {
    SCOPED_TRACE(c.Name);
    Create();
    TzSoundManager* manager = fManager.get();
    TzSound* sound = manager->PlaySound(u"Sounds:door.wav", false);
    const TzpAudioHandle channel = sound->Channel();
    const std::string sampleFree = "SampleFree " + std::to_string(sound->Sample()->Handle());
    int destroyed = 0;
    // The handler frees every sample, including the one whose sound is being destroyed at that
    // moment.
    sound->mOnDestroy = [&destroyed, manager](void*) {
      ++destroyed;
      manager->ClearSamples(true);
    };
    if (c.EndedByTheDevice) {
      fDevice->EndChannel(channel);
      fManager->Update();
    } else {
      sound->Free();
    }
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(fManager->Samples().Count(), 0);
    EXPECT_TRUE(fDevice->Logged(sampleFree));
    // The sound's end sync is removed even though its sample was cleared from inside its own
    // destroy handler.
    EXPECT_TRUE(fDevice->Logged("ChannelRemoveSync " + std::to_string(channel)));
    Close();
  }
}

TEST_F(SoundManagerTest, PlayListWrapsAroundInOrder) {
  Create();
  for (const char16_t* name : {u"Music:one.mp3", u"Music:two.mp3", u"Music:three.mp3"})
    fManager->AddToPlayList(name);
  // A name already on the list is found ignoring letter case and played at its own position
  // instead of being appended.
  fManager->PlayMusic(u"music:THREE.mp3");  // found, not appended
  EXPECT_EQ(fManager->PlayList().size(), 3u);
  EXPECT_EQ(fManager->PlayListPosition(), 2);
  // Next from the last entry wraps to the first.
  fManager->NextMusic();
  EXPECT_EQ(fManager->PlayListPosition(), 0);
  ASSERT_NE(fManager->Music(), nullptr);
  EXPECT_EQ(fManager->Music()->FileName(), u"Music:one.mp3");
  EXPECT_EQ(fDevice->mStreamNames[fManager->Music()->Handle()], u"Music:one.mp3");
  EXPECT_TRUE(fDevice->Find(fManager->Music()->Handle())->Playing);
  // Previous from the first entry wraps to the last.
  fManager->PrewMusic();
  EXPECT_EQ(fManager->PlayListPosition(), 2);
  EXPECT_EQ(fManager->Music()->FileName(), u"Music:three.mp3");
  fManager->PrewMusic();
  EXPECT_EQ(fManager->Music()->FileName(), u"Music:two.mp3");
  // Only one stream lives at a time.
  EXPECT_EQ(fDevice->mStreamBytes.size(), 1u);
  // A new name joins the list at its end.
  fManager->PlayMusic(u"Music:four.mp3");
  EXPECT_EQ(fManager->PlayList().size(), 4u);
  EXPECT_EQ(fManager->PlayListPosition(), 3);
  ASSERT_EQ(fMessages.size(), 1u);
  EXPECT_EQ(fMessages[0], u"File not found:Music:four.mp3");
  EXPECT_FALSE(fManager->Music()->IsActive());
}

TEST_F(SoundManagerTest, RandomPickNeverRepeatsTheCurrentTrack) {
  Create();
  fManager->SetMusicRandom(true);
  fManager->AddToPlayList(u"Music:one.mp3");
  // With random play, this picks from the play list.
  fManager->PlayMusic();
  // A single entry gives nothing else to choose, so the position stays at 0 even after Next.
  EXPECT_EQ(fManager->PlayListPosition(), 0);  // one entry: nothing to pick from
  fManager->NextMusic();
  EXPECT_EQ(fManager->PlayListPosition(), 0);
  for (const char16_t* name : {u"Music:two.mp3", u"Music:three.mp3"}) {
    fManager->AddToPlayList(name);
    std::set<int32_t> seen;
    // Previous, Next and a plain Play are all random picks here; each of the 200 must move off the
    // current entry and land inside the list.
    for (int i = 0; i < 200; ++i) {
      const int32_t before = fManager->PlayListPosition();
      if (i % 3 == 0)
        fManager->PrewMusic();
      else if (i % 3 == 1)
        fManager->NextMusic();
      else
        fManager->PlayMusic();
      ASSERT_NE(fManager->PlayListPosition(), before) << "pick " << i;
      ASSERT_LT(fManager->PlayListPosition(), static_cast<int32_t>(fManager->PlayList().size()));
      seen.insert(fManager->PlayListPosition());
    }
    // Over 200 picks every entry is reached, so the random choice covers the whole list.
    EXPECT_EQ(seen.size(), fManager->PlayList().size());
  }
}

TEST_F(SoundManagerTest, EndedMusicStartsTheNextTrackAndLateEventsAreIgnored) {
  Create();
  for (const char16_t* name : {u"Music:one.mp3", u"Music:two.mp3"}) fManager->AddToPlayList(name);
  fManager->PlayMusic();
  const TzpAudioHandle first = fManager->Music()->Handle();
  const uint64_t firstId = fManager->Music()->Id();
  // The device only queues the end; the track changes during Update.
  fDevice->EndStream(first);
  EXPECT_EQ(fManager->Music()->FileName(), u"Music:one.mp3");
  fManager->Update();
  ASSERT_NE(fManager->Music(), nullptr);
  EXPECT_EQ(fManager->Music()->FileName(), u"Music:two.mp3");
  // A stream that ended on its own has already freed itself, so the manager must not free it
  // again.
  EXPECT_FALSE(fDevice->Logged("StreamFree " + std::to_string(first)));  // it freed itself
  // An event of a music the program replaced meanwhile changes nothing.
  fDevice->mEvents.push_back({aeStreamFreed, firstId});
  fManager->Update();
  EXPECT_EQ(fManager->Music()->FileName(), u"Music:two.mp3");
  // The list plays on forever.
  fDevice->EndStream(fManager->Music()->Handle());
  fManager->Update();
  EXPECT_EQ(fManager->Music()->FileName(), u"Music:one.mp3");
}

TEST_F(SoundManagerTest, MusicKeepsItsOwnBytesWhileTheArchiveReadsOn) {
  Create();
  fManager->PlayMusic(u"Music:one.mp3");
  const TzpAudioHandle stream = fManager->Music()->Handle();
  ASSERT_NE(stream, 0u);
  // The next read from the same archive reuses the reader's buffer.
  TzMemoryStream* other = fSFS->LoadFile(u"Music:two.mp3");
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(other->Bytes(), (std::vector<uint8_t>{22, 22}));
  // The stream still holds the first track's bytes, so the music kept its own copy.
  EXPECT_EQ(*fDevice->mStreamBytes[stream], (std::vector<uint8_t>{11, 11, 11}));
}

TEST_F(SoundManagerTest, MusicPauseResumeToggleAndStop) {
  Create();
  fManager->PlayMusic(u"Music:one.mp3");
  TzMusic* music = fManager->Music();
  EXPECT_TRUE(music->IsActive());
  EXPECT_FALSE(music->IsPaued());
  // Toggling pauses and resumes, and a paused music still counts as active.
  fManager->ToggleMusic();
  EXPECT_TRUE(music->IsPaued());
  EXPECT_TRUE(music->IsActive());
  fManager->ToggleMusic();
  EXPECT_FALSE(music->IsPaued());
  fManager->PauseMusic();
  fManager->ResumeMusic();
  EXPECT_FALSE(music->IsPaued());
  fManager->StopMusic();
  EXPECT_FALSE(music->IsActive());
  EXPECT_EQ(fManager->Music(), music);  // stopping does not move the play list
}

}  // namespace
