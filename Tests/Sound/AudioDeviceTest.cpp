// The sound manager on the real audio library: the null output (plays in real time, heard by
// nobody) and the loopback output (mixed only when the test asks, so it can listen).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "Core/zLog.h"
#include "Platform/zpSystem.h"
#include "Sound/zSound.h"
#include "WavMaker.h"
#include "VorlanPaths.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kRate = 48000;  // what the manager opens the output at

struct TzLevels {
  double Left = 0, Right = 0;
};

class AudioDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ALSOFT_DRIVERS", "null", 0);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    fDir = fs::temp_directory_path() / (std::string("vorlan_audio_") + info->name() + "_" + std::to_string(std::random_device{}()));
    fs::remove_all(fDir);
    fs::create_directories(fDir);
    const auto mp3 = ReadWholeFile(fs::path(VORLAN_SOURCE_DIR) / "Tests/Sound/data/tone.mp3");
    ASSERT_FALSE(mp3.empty());
    WriteArchive(fDir, "Sounds",
                 {{"beep.wav", MakeWav(1, 22050, 22050 / 5)},
                  {"tone.mp3", mp3},
                  {"long.wav", MakeWav(1, kRate, kRate)},
                  {"stereo.wav", MakeWav(2, 44100, 44100 / 2, 440.0, 0.5, true)}});
    WriteArchive(fDir, "Music",
                 {{"a.wav", MakeWav(2, 44100, 44100 / 4, 440.0)},
                  {"b.wav", MakeWav(2, 44100, 44100 / 4, 880.0)},
                  {"tone.mp3", mp3}});
    fIni = std::make_unique<TzIniFile>(FromUtf8((fDir / "zSettings.ini").string()));
    fSFS = std::make_unique<TzSFSLoader>(FromUtf8(fDir.string()));
    zpSetMessageBoxHandler([this](const TzString& aText, const TzString&) { fMessages.push_back(aText); });
    SetLogSink([this](const TzString& aLine) { fLog.push_back(aLine); });
  }
  void TearDown() override {
    fManager.reset();
    fSFS.reset();
    fIni.reset();
    SetLogSink(nullptr);
    zpSetMessageBoxHandler(nullptr);
    fs::remove_all(fDir);
  }

  void CreateNull() {
    auto device = zpCreateAudioDevice();
    fDevice = device.get();
    fManager = std::make_unique<TzSoundManager>(*fIni, fSFS.get(), nullptr, std::move(device));
  }
  void CreateLoopback() {
    auto device = zpCreateLoopbackAudioDevice();
    fDevice = device.get();
    fManager = std::make_unique<TzSoundManager>(*fIni, fSFS.get(), nullptr, std::move(device));
  }

  // Mixes aFrames on the loopback output; RMS of each side.
  TzLevels Render(uint32_t aFrames) {
    std::vector<float> buffer(static_cast<size_t>(aFrames) * 2);
    EXPECT_TRUE(fDevice->RenderFrames(buffer.data(), aFrames));
    TzLevels levels;
    for (uint32_t i = 0; i < aFrames; ++i) {
      levels.Left += buffer[i * 2] * buffer[i * 2];
      levels.Right += buffer[i * 2 + 1] * buffer[i * 2 + 1];
    }
    levels.Left = std::sqrt(levels.Left / aFrames);
    levels.Right = std::sqrt(levels.Right / aFrames);
    return levels;
  }

  // Real-time playback on the null output: passes until aDone, with a generous cap so a
  // fault ends the test instead of hanging it.
  template <typename F>
  bool RunPassesUntil(F aDone) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!aDone()) {
      if (std::chrono::steady_clock::now() > giveUp) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      fManager->Update();
    }
    return true;
  }

  fs::path fDir;
  std::unique_ptr<TzIniFile> fIni;
  std::unique_ptr<TzSFSLoader> fSFS;
  TzpAudioDevice* fDevice = nullptr;
  std::unique_ptr<TzSoundManager> fManager;
  std::vector<TzString> fMessages;
  std::vector<TzString> fLog;
};

TEST_F(AudioDeviceTest, WavAndMp3MembersDecodePlayAndEndOnTheMainThread) {
  CreateNull();
  const auto mainThread = std::this_thread::get_id();
  for (const char16_t* name : {u"Sounds:beep.wav", u"Sounds:tone.mp3"}) {
    SCOPED_TRACE(ToUtf8(name));
    TzSound* sound = fManager->PlaySound(name, false);
    ASSERT_NE(sound->Sample()->Handle(), 0u) << "not decoded";
    ASSERT_NE(sound->Channel(), 0u);
    EXPECT_EQ(fDevice->ChannelIsActive(sound->Channel()), csPlaying);
    EXPECT_GT(fDevice->ChannelGetDefaultFrequency(sound->Channel()), 0u);
    bool destroyed = false;
    std::thread::id destroyedOn;
    sound->mOnDestroy = [&](void*) {
      destroyed = true;
      destroyedOn = std::this_thread::get_id();
    };
    TzSample* sample = sound->Sample();
    ASSERT_TRUE(RunPassesUntil([&] { return destroyed; })) << "the end never arrived";
    EXPECT_EQ(destroyedOn, mainThread);
    EXPECT_TRUE(sample->Sounds().empty());
  }
  EXPECT_TRUE(fMessages.empty());
}

TEST_F(AudioDeviceTest, MusicStreamsAndAdvancesToTheNextTrackOnTheNullOutput) {
  CreateNull();
  for (const char16_t* name : {u"Music:a.wav", u"Music:tone.mp3", u"Music:b.wav"}) fManager->AddToPlayList(name);
  fManager->PlayMusic();
  ASSERT_NE(fManager->Music()->Handle(), 0u);
  EXPECT_TRUE(fManager->Music()->IsActive());
  ASSERT_TRUE(RunPassesUntil([&] { return fManager->Music()->FileName() == u"Music:tone.mp3"; }));
  ASSERT_NE(fManager->Music()->Handle(), 0u) << "the MP3 stream did not open";
  ASSERT_TRUE(RunPassesUntil([&] { return fManager->Music()->FileName() == u"Music:b.wav"; }));
  EXPECT_TRUE(fMessages.empty());
}

// The main thread switches, pauses and re-balances music and frees sounds while the device
// thread decodes streams and reports ends (some already queued for sounds freed meanwhile).
// Every sound is destroyed once, on the main thread; run under the thread checker as well.
TEST_F(AudioDeviceTest, FreeingMusicAndSoundsWhileTheDeviceThreadRunsIsSafe) {
  CreateNull();
  for (const char16_t* name : {u"Music:a.wav", u"Music:tone.mp3", u"Music:b.wav"}) fManager->AddToPlayList(name);
  const auto mainThread = std::this_thread::get_id();
  std::vector<TzSound*> alive;
  int created = 0, destroyed = 0, destroyedElsewhere = 0;
  for (int i = 0; i < 200; ++i) {
    switch (i % 5) {
      case 0: fManager->NextMusic(); break;
      case 1: fManager->Music()->SetPan(i % 2 ? 0.0f : 1.0f); break;  // decodes again from here
      case 2: fManager->PlayMusic(u"Music:tone.mp3"); break;
      case 3: fManager->Pause(); break;
      case 4: fManager->Resume(); break;
    }
    TzSound* sound = fManager->PlaySound(i % 2 ? u"Sounds:beep.wav" : u"Sounds:tone.mp3", false);
    ++created;
    alive.push_back(sound);
    sound->mOnDestroy = [&](void* aSender) {
      ++destroyed;
      if (std::this_thread::get_id() != mainThread) ++destroyedElsewhere;
      alive.erase(std::remove(alive.begin(), alive.end(), static_cast<TzSound*>(aSender)), alive.end());
    };
    // The oldest may have ended already, with its end waiting in the queue.
    if (i % 3 == 0) alive.front()->Free();
    fManager->Update();
  }
  ASSERT_TRUE(RunPassesUntil([&] { return alive.empty(); }));
  EXPECT_EQ(destroyed, created);
  EXPECT_EQ(destroyedElsewhere, 0);
  for (const auto& entry : fManager->Samples()) EXPECT_TRUE(entry.Value->Sounds().empty());
  fManager.reset();
  EXPECT_EQ(destroyed, created);
  EXPECT_TRUE(fMessages.empty());
}

TEST_F(AudioDeviceTest, ASoundOnTheHerosRightIsLouderOnTheRight) {
  CreateLoopback();
  struct Case {
    float Offset;
    bool RightLouder;
  };
  for (const Case c : {Case{20.0f, true}, Case{-20.0f, false}}) {
    SCOPED_TRACE(c.Offset);
    fManager->SetListenerPos({100, 50, 0});
    TzSound* sound = fManager->PlaySound(u"Sounds:long.wav", true);
    ASSERT_NE(sound->Channel(), 0u);
    sound->SetPosition({100 + c.Offset, 50, 0});
    fManager->Update();
    Render(kRate / 20);  // let the panning settle
    const TzLevels levels = Render(kRate / 5);
    const double louder = c.RightLouder ? levels.Right : levels.Left;
    const double quieter = c.RightLouder ? levels.Left : levels.Right;
    EXPECT_GT(louder, 0.01);
    EXPECT_GT(louder, 2.0 * quieter) << "left " << levels.Left << " right " << levels.Right;
    sound->Free();
  }
}

TEST_F(AudioDeviceTest, TheEndIsHandledInUpdateNotWhenTheDeviceNoticesIt) {
  CreateLoopback();
  TzSound* sound = fManager->PlaySound(u"Sounds:beep.wav", false);  // 0.2 s
  TzSample* sample = sound->Sample();
  const auto mainThread = std::this_thread::get_id();
  std::thread::id destroyedOn;
  int destroyed = 0;
  sound->mOnDestroy = [&](void*) {
    ++destroyed;
    destroyedOn = std::this_thread::get_id();
  };
  const TzLevels playing = Render(kRate / 10);
  EXPECT_GT(playing.Left, 0.01);
  Render(kRate / 2);
  // The device has seen the end; the sound stays until the main thread's pass.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(sample->Sounds().size(), 1u);
  fManager->Update();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(destroyedOn, mainThread);
  EXPECT_TRUE(sample->Sounds().empty());
  const TzLevels after = Render(kRate / 10);
  EXPECT_LT(after.Left, 1e-4);
}

TEST_F(AudioDeviceTest, MusicAdvancesWhenTheTrackEnds) {
  CreateLoopback();
  fManager->AddToPlayList(u"Music:a.wav");  // 0.25 s each
  fManager->AddToPlayList(u"Music:b.wav");
  fManager->PlayMusic();
  ASSERT_NE(fManager->Music()->Handle(), 0u);
  const TzLevels first = Render(kRate / 10);
  EXPECT_GT(first.Left, 0.05);
  EXPECT_GT(first.Right, 0.05);
  bool advanced = false;
  for (int i = 0; i < 40 && !advanced; ++i) {
    Render(kRate / 20);
    fManager->Update();
    advanced = fManager->Music()->FileName() == u"Music:b.wav";
  }
  ASSERT_TRUE(advanced);
  const TzLevels second = Render(kRate / 10);
  EXPECT_GT(second.Left, 0.05);
}

TEST_F(AudioDeviceTest, MusicVolumeAndBalanceReachTheOutput) {
  CreateLoopback();
  fManager->PlayMusic(u"Music:tone.mp3");
  ASSERT_NE(fManager->Music()->Handle(), 0u);
  Render(kRate / 20);
  const TzLevels full = Render(kRate / 20);
  EXPECT_GT(full.Left, 0.05);
  fManager->SetMusicVolume(0.5f);  // globally (the music's own volume was set when it started)
  Render(kRate / 20);
  const TzLevels half = Render(kRate / 20);
  EXPECT_NEAR(half.Left / full.Left, 0.5, 0.1);
  // Balance right: the left side fades once the queued audio has played.
  fManager->PlayMusic(u"Music:a.wav");
  fManager->Music()->SetPan(1.0f);
  Render(kRate / 20);
  const TzLevels right = Render(kRate / 20);
  EXPECT_GT(right.Right, 0.02);
  EXPECT_LT(right.Left, right.Right * 0.1);
}

TEST_F(AudioDeviceTest, StereoSamplesAreMixedDownToMonoWithALogLine) {
  CreateLoopback();
  TzSound* sound = fManager->PlaySound(u"Sounds:stereo.wav", true);  // tone on the right only
  ASSERT_NE(sound->Sample()->Handle(), 0u);
  EXPECT_NE(std::find(fLog.begin(), fLog.end(), u"Sound mixed down to mono: Sounds:stereo.wav"), fLog.end());
  sound->SetPosition({0, 0, 0});  // where the listener is: heard on both sides
  const TzLevels levels = Render(kRate / 10);
  EXPECT_GT(levels.Left, 0.02);
  EXPECT_NEAR(levels.Left, levels.Right, levels.Right * 0.1);
}

TEST_F(AudioDeviceTest, ASampleHasAtMost128PlaybacksAtOnce) {
  CreateLoopback();
  std::vector<TzSound*> sounds;
  for (int i = 0; i < 128; ++i) sounds.push_back(fManager->PlaySound(u"Sounds:long.wav", false));
  for (TzSound* s : sounds) ASSERT_NE(s->Channel(), 0u);
  TzSound* extra = fManager->PlaySound(u"Sounds:long.wav", false);
  EXPECT_EQ(extra->Channel(), 0u);
  TzSample* sample = extra->Sample();
  EXPECT_EQ(sample->Sounds().size(), 129u);
  fManager->Update();  // the one that never played is freed
  EXPECT_EQ(sample->Sounds().size(), 128u);
  // Once the playbacks end there is room again.
  Render(kRate + kRate / 10);
  fManager->Update();
  EXPECT_TRUE(sample->Sounds().empty());
  EXPECT_NE(fManager->PlaySound(u"Sounds:long.wav", false)->Channel(), 0u);
}

TEST_F(AudioDeviceTest, ReverbPresetsAddARoomToThreeDimensionalSounds) {
  CreateLoopback();
  TzSound* sound = fManager->PlaySound(u"Sounds:beep.wav", false);
  sound->SetPosition({0, 0, 0});
  Render(kRate / 5);
  const TzLevels dryTail = Render(kRate / 5);
  EXPECT_LT(dryTail.Left, 1e-4);  // generic is dry: silence after the end
  fManager->SetEnvironment(etCave);
  fManager->PlaySound(u"Sounds:beep.wav", false)->SetPosition({0, 0, 0});
  Render(kRate / 5);
  const TzLevels wetTail = Render(kRate / 5);
  EXPECT_GT(wetTail.Left, 1e-3);  // the cave rings on
}

TEST_F(AudioDeviceTest, PausingTheOutputSilencesEverythingUntilItResumes) {
  CreateLoopback();
  TzSound* sound = fManager->PlaySound(u"Sounds:long.wav", true);
  sound->SetPosition({0, 0, 0});
  fManager->PlayMusic(u"Music:a.wav");
  EXPECT_GT(Render(kRate / 20).Left, 0.05);
  fManager->Pause();
  const TzLevels paused = Render(kRate / 20);
  EXPECT_LT(paused.Left, 1e-4);
  EXPECT_LT(paused.Right, 1e-4);
  // What starts during the pause waits for the output too.
  TzSound* late = fManager->PlaySound(u"Sounds:beep.wav", false);
  late->SetPosition({0, 0, 0});
  EXPECT_LT(Render(kRate / 20).Left, 1e-4);
  fManager->Resume();
  EXPECT_GT(Render(kRate / 20).Left, 0.05);
  EXPECT_EQ(sound->Sample()->Sounds().size(), 1u);
  EXPECT_EQ(late->Sample()->Sounds().size(), 1u);  // the beep has not ended while paused
}

TEST_F(AudioDeviceTest, BadBytesLoadNothing) {
  CreateLoopback();
  const std::vector<uint8_t> junk = {'R', 'I', 'F', 'F', 0xFF, 0xFF, 0xFF, 0x7F, 'W', 'A', 'V', 'E', 1, 2, 3};
  EXPECT_EQ(fDevice->SampleLoad(junk.data(), junk.size(), 128, u"junk"), 0u);
  EXPECT_EQ(fDevice->SampleLoad(nullptr, 0, 128, u"empty"), 0u);
  EXPECT_EQ(fDevice->StreamCreate(std::make_shared<const std::vector<uint8_t>>(junk), u"junk"), 0u);
  const auto wav = MakeWav(1, 22050, 100);
  EXPECT_EQ(fDevice->SampleLoad(wav.data(), 40, 128, u"cut"), 0u);  // header without data
}

TEST(AudioDeviceWithoutOutput, EveryCallIsANoOp) {
  auto device = zpCreateLoopbackAudioDevice();  // never opened
  const auto wav = MakeWav(1, 22050, 2205);
  EXPECT_EQ(device->SampleLoad(wav.data(), wav.size(), 128, u"x"), 0u);
  EXPECT_EQ(device->SampleGetChannel(1), 0u);
  EXPECT_FALSE(device->ChannelPlay(1));
  EXPECT_EQ(device->ChannelIsActive(1), csStopped);
  EXPECT_EQ(device->StreamCreate(std::make_shared<const std::vector<uint8_t>>(wav), u"x"), 0u);
  EXPECT_FALSE(device->Pause());
  EXPECT_FALSE(device->Start());
  device->SetGlobalVolume(gvSample, 5000);
  device->SetEnvironment(5);
  device->Set3DPosition({}, {}, {0, 0, 1}, {0, 1, 0});
  float buffer[8];
  EXPECT_FALSE(device->RenderFrames(buffer, 4));
  EXPECT_TRUE(device->TakeEvents().empty());
  device->Free();
}

// The output goes away while music plays (a file output that cannot write: the library then
// stops every source and starts none again). The stream must stop decoding instead of racing
// through the play list, the loss is logged once, and ended sounds are still reported. Runs in
// a process of its own, as the library reads its output choice once per process.
[[noreturn]] void PlayOnALostOutput() {
  const fs::path dir = fs::temp_directory_path() / ("vorlan_audio_lost_" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  std::ofstream(dir / "alsoft.conf") << "[wave]\nfile = /dev/full\n";
  setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);
  setenv("ALSOFT_DRIVERS", "wave", 1);
  WriteArchive(dir, "Sounds", {{"blip.wav", MakeWav(1, 22050, 22050 / 50)}});
  WriteArchive(dir, "Music",
               {{"a.wav", MakeWav(2, 44100, 44100 * 5, 440.0)}, {"b.wav", MakeWav(2, 44100, 44100 * 5, 880.0)}});
  const TzString lostLine = u"Sound output lost: playing on silent";
  std::vector<TzString> log;
  SetLogSink([&log](const TzString& aLine) { log.push_back(aLine); });
  zpSetMessageBoxHandler([](const TzString& aText, const TzString&) {
    std::fprintf(stderr, "message box: %s\n", ToUtf8(aText).c_str());
  });
  std::string failure;
  {
    TzIniFile ini(FromUtf8((dir / "zSettings.ini").string()));
    TzSFSLoader sfs(FromUtf8(dir.string()));
    TzSoundManager manager(ini, &sfs, nullptr, zpCreateAudioDevice());
    // Passes of the main loop until aDone, with a cap so a fault ends the run.
    const auto until = [&manager](auto aDone) {
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!aDone()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        manager.Update();
      }
      return true;
    };
    const auto lostCount = [&] { return std::count(log.begin(), log.end(), lostLine); };
    manager.AddToPlayList(u"Music:a.wav");
    manager.AddToPlayList(u"Music:b.wav");
    manager.PlayMusic();
    if (manager.Music()->Handle() == 0) {
      failure = "the file output did not open";
    } else if (!until([&] { return lostCount() > 0; })) {
      failure = "the loss was never logged";
    } else {
      // Each end is seen by a pass of the device thread that began after the sound started,
      // so twenty sounds in a row give it far more passes than a runaway decoder needs to get
      // through a five-second track.
      for (int i = 0; i < 20 && failure.empty(); ++i) {
        bool ended = false;
        manager.PlaySound(u"Sounds:blip.wav", false)->mOnDestroy = [&ended](void*) { ended = true; };
        if (!until([&] { return ended; })) failure = "a sound on the lost output never ended";
      }
      if (failure.empty() && manager.Music()->FileName() != u"Music:a.wav")
        failure = "the play list ran on: " + ToUtf8(manager.Music()->FileName());
      if (failure.empty() && lostCount() != 1) failure = "the loss was logged more than once";
    }
  }
  SetLogSink(nullptr);
  zpSetMessageBoxHandler(nullptr);
  fs::remove_all(dir);
  std::fprintf(stderr, "%s\n", failure.empty() ? "lost output handled" : failure.c_str());
  std::exit(failure.empty() ? 0 : 1);
}

TEST(AudioOutputLost, StreamsStopDecodingWhileEndedSoundsAreStillReported) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(PlayOnALostOutput(), ::testing::ExitedWithCode(0), "lost output handled");
}

}  // namespace
