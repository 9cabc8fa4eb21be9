// Sound effects and music: samples loaded once per resource name with up to 128 positional
// playbacks each, a music play list played on forever, the master, effects and music volumes
// and the volume commands of the input.
//
// Positions are world coordinates (x right, y down). They reach the device with y turned up
// and the listener facing forward, so a sound on the hero's right is heard on the right.
//
// The device reports ended sounds and music from its own thread only as queued events;
// Update handles them on the main thread before anything else.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

#include "Core/zIniFile.h"
#include "Core/zTypes.h"
#include "Platform/zpAudio.h"
#include "Resources/zHash.h"

class TzInput;
class TzSFSLoader;
class TzSoundManager;
class TzSample;

enum TzSoundEnvironment : uint8_t {
  etGeneric,
  etPaddedcell,
  etRoom,
  etBathroom,
  etLivingroom,
  etStoneroom,
  etAuditorium,
  etConcerthall,
  etCave,
  etArena,
  etHangar,
  etCarpetedhallway,
  etHallway,
  etStonecorridor,
  etAlley,
  etForest,
  etCity,
  etMountains,
  etQuarry,
  etPlain,
  etParkinglot,
  etSewerpipe,
  etUnderwater,
  etDrugged,
  etDizzy,
  etPsychotic
};

// One playback of a sample. Owned by its sample; a one-shot sound frees itself when it ends
// (in the manager's next Update), calling mOnDestroy first.
class TzSound {
 public:
  TzSound(TzSample* aSample, bool aLoop, float aVol, float aPan);
  // Device side of freeing: a one-shot sound plays on to its end, a looping one stops.
  ~TzSound();
  TzSound(const TzSound&) = delete;
  TzSound& operator=(const TzSound&) = delete;

  void Pause();
  void Resume();
  float Vol() const { return fVol; }
  void SetVol(float aValue);
  float Pan() const { return fPan; }
  void SetPan(float aValue);
  const TzPoint3f& Position() const { return fPosition; }
  void SetPosition(const TzPoint3f& aValue);

  // Frees this sound through its sample (mOnDestroy is called); do not use it afterwards.
  void Free();

  TzSample* Sample() const { return fSample; }
  bool Looping() const { return fLoop; }
  TzpAudioHandle Channel() const { return fChannel; }
  uint64_t Id() const { return fId; }

  // Called with the sound as sender when it is freed, so owners drop their reference.
  TzNotifyEvent mOnDestroy;

 private:
  friend class TzSample;
  friend class TzSoundManager;
  void SetSpeed(float aFactor);

  TzSample* fSample;
  TzSoundManager* fManager;
  TzpAudioHandle fChannel = 0;
  TzpAudioHandle fSync = 0;  // 0 for looping sounds
  float fVol = 0;
  float fPan = 0;
  TzPoint3f fPosition;
  bool fLoop;
  uint64_t fId;
};

class TzSample {
 public:
  // Loads the resource aFileName through the manager's archive loader; a missing member shows
  // "File not found:" and leaves the handle 0 (its sounds then play nothing).
  TzSample(const TzString& aFileName, TzSoundManager* aSoundManager);
  // Frees all its sounds, then the device sample.
  ~TzSample();
  TzSample(const TzSample&) = delete;
  TzSample& operator=(const TzSample&) = delete;

  TzSound* NewSound(bool aLoop, float aVol, float aPan);
  void ClearSounds();
  // Frees aSound: it leaves the list, the last access is stamped, mOnDestroy is called.
  void FreeSound(TzSound* aSound);

  const std::vector<std::unique_ptr<TzSound>>& Sounds() const { return fSounds; }
  TzpAudioHandle Handle() const { return fSample; }
  uint32_t LastAccess() const { return fLastAccess; }
  const TzString& FileName() const { return fFileName; }
  TzSoundManager* SoundManager() const { return fSoundManager; }

 private:
  TzSoundManager* fSoundManager;
  TzpAudioHandle fSample = 0;
  std::vector<std::unique_ptr<TzSound>> fSounds;
  uint32_t fLastAccess;
  TzString fFileName;
};

class TzMusic {
 public:
  // Copies the member's bytes (the archive reader's buffer is overwritten by its next read)
  // and opens a self-freeing stream on them; a missing member shows "File not found:".
  TzMusic(const TzString& aFileName, TzSoundManager* aSoundManager);
  // No notification for a music freed by the program.
  ~TzMusic();
  TzMusic(const TzMusic&) = delete;
  TzMusic& operator=(const TzMusic&) = delete;

  void Play();
  void Stop();
  void Pause();
  void Resume();
  bool IsActive() const;  // playing or paused
  bool IsPaued() const;
  float Vol() const { return fVol; }
  void SetVol(float aValue);
  float Pan() const { return fPan; }
  void SetPan(float aValue);

  TzpAudioHandle Handle() const { return fStream; }
  const TzString& FileName() const { return fFileName; }
  uint64_t Id() const { return fId; }

 private:
  friend class TzSoundManager;

  TzSoundManager* fSoundManager;
  TzpAudioHandle fStream = 0;
  TzpAudioHandle fSync = 0;
  float fVol = 1.0f;
  float fPan = 0.5f;
  std::shared_ptr<const std::vector<uint8_t>> fBytes;
  TzString fFileName;
  uint64_t fId;
};

class TzSoundManager {
 public:
  // aSettings holds section "Sound" and must outlive the manager. aSFS (archive loader) and
  // aInput (volume commands) may be null and set later. Without aDevice the system's default
  // output is opened; without any output every call is silent.
  TzSoundManager(TzIniFile& aSettings, TzSFSLoader* aSFS, const TzInput* aInput,
                 std::unique_ptr<TzpAudioDevice> aDevice = nullptr);
  ~TzSoundManager();
  TzSoundManager(const TzSoundManager&) = delete;
  TzSoundManager& operator=(const TzSoundManager&) = delete;

  void SaveSettings();
  // Once per main-loop pass: ended sounds and music first, then unused samples, the volume
  // commands and the 3D changes.
  void Update();
  TzSound* PlaySound(const TzString& aFileName, bool aLoop);
  // The sample of a resource name, loaded on first use.
  TzSample* Sample(const TzString& aFileName);
  void ClearSamples(bool aForce);
  void Pause();
  void Resume();
  void IncVolume(float aIncValue);
  void DecVolume(float aIncValue);
  void ToggleMuteVolume();

  void AddToPlayList(const TzString& aFileName);
  void PlayMusic(const TzString& aFileName = TzString());
  void NextMusic();
  void PrewMusic();
  void PauseMusic();
  void ResumeMusic();
  void StopMusic();
  void ToggleMusic();

  float Volume() const { return fVolume; }
  void SetVolume(float aValue);
  float SoundsVolume() const { return fSoundsVolume; }
  void SetSoundsVolume(float aValue);
  float MusicVolume() const { return fMusicVolume; }
  void SetMusicVolume(float aValue);
  float SoundsSpeed() const { return fSoundsSpeed; }
  void SetSoundsSpeed(float aValue);
  TzSoundEnvironment Environment() const { return fEnvironment; }
  void SetEnvironment(TzSoundEnvironment aValue);
  bool AllowEAX() const { return fAllowEAX; }
  void SetAllowEAX(bool aValue);
  const TzPoint3f& ListenerPos() const { return fListenerPos; }
  void SetListenerPos(const TzPoint3f& aValue);
  float DistanceFactor() const { return fDistanceFactor; }
  void SetDistanceFactor(float aValue) { fDistanceFactor = aValue; }
  float DopplerFactor() const { return fDopplerFactor; }
  void SetDopplerFactor(float aValue) { fDopplerFactor = aValue; }
  int32_t PlayListPosition() const { return fPlayListPosition; }
  void SetPlayListPosition(int32_t aValue) { fPlayListPosition = aValue; }
  bool MusicRandom() const { return fMusicRandom; }
  void SetMusicRandom(bool aValue) { fMusicRandom = aValue; }
  const std::vector<TzString>& PlayList() const { return fPlayList; }

  TzMusic* Music() const { return fMusic.get(); }
  const TzHashO<TzSample>& Samples() const { return fSamples; }
  TzpAudioDevice& Device() { return *fDevice; }
  TzSFSLoader* SFS() const { return fSFS; }
  void SetSFS(TzSFSLoader* aSFS) { fSFS = aSFS; }
  void SetInput(const TzInput* aInput) { fInput = aInput; }

  // World position to the device's axes (y turned up), scaled by aScale.
  static TzPoint3f ToAudioAxes(const TzPoint3f& aWorld, float aScale);

  bool mLockKeyCommands = false;

 private:
  friend class TzSound;
  friend class TzSample;
  friend class TzMusic;

  uint64_t NewId() { return ++fLastId; }
  void ApplyGlobalVolumes(bool aMusic, bool aSounds);
  void RandomPick();
  // Frees the current music and starts the play-list entry at the position, if any.
  void StartMusicAtPosition();
  void HandleEvents();
  // A one-shot sound that will never get an end event (no channel) is freed in the next Update.
  void EndLater(uint64_t aSoundId) { fPendingEnds.push_back(aSoundId); }

  float fVolume = 1.0f;
  float fSoundsSpeed = 1.0f;
  float fDistanceFactor = 0.1f;
  float fDopplerFactor = 0.0f;
  TzHashO<TzSample> fSamples;
  std::unique_ptr<TzMusic> fMusic;
  std::vector<TzString> fPlayList;
  int32_t fPlayListPosition = 0;
  TzPoint3f fListenerPos;
  TzSoundEnvironment fEnvironment = etGeneric;
  bool fAllowEAX = true;
  float fSoundsVolume = 1.0f;
  float fMusicVolume = 1.0f;
  bool fMusicRandom = false;
  // What mute restores; full volume when nothing was muted yet.
  float fMutedVolume = 1.0f;

  TzIniFile& fSettings;
  TzSFSLoader* fSFS;
  const TzInput* fInput;
  std::unique_ptr<TzpAudioDevice> fDevice;
  uint64_t fLastId = 0;
  std::unordered_map<uint64_t, TzSound*> fLiveSounds;
  std::vector<uint64_t> fPendingEnds;
  std::mt19937 fRandom;
};

extern TzSoundManager* gSoundManager;
