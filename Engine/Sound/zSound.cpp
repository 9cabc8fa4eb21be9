/*
 * Loads sound effects and music from the archive and plays them on the audio device, with the
 * volume, speed, 3D and play-list state kept in the manager. TzSoundManager caches one TzSample
 * per resource name; each sample owns its TzSound playbacks, and every sound is also registered by
 * id in the manager's live map. The device reports ended sounds and freed music streams as events
 * carrying those ids, so Update must run each pass: HandleEvents frees ended sounds and advances
 * the play list, then idle samples are dropped. Sounds reach the manager through their sample, and
 * freeing runs mOnDestroy handlers that may start or free other sounds.
 */
#include "zSound.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "Core/zInput.h"
#include "Core/zStrings.h"
#include "Platform/zpSystem.h"
#include "Platform/zpTime.h"
#include "Resources/zSFS.h"

TzSoundManager* gSoundManager = nullptr;

namespace {

const char16_t* const kSection = u"Sound";
// An unused sample is freed after this many milliseconds, i.e. three minutes.
constexpr uint32_t kSampleIdleMs = 180000;
constexpr uint32_t kOutputFrequency = 48000;
const TzPoint3f kFront{0, 0, 1};
const TzPoint3f kTop{0, 1, 0};

void ShowFileNotFound(const TzString& aFileName) { zpShowMessageBox(u"File not found:" + aFileName); }

// Volumes live in 0..1; anything else read from the settings file is brought back into range.
float SaneVolume(double aValue, float aDefault) {
  // NaN or infinity falls back to the default; finite values are clamped, so 1.5 becomes 1 and
  // -0.2 becomes 0.
  if (!std::isfinite(aValue)) return aDefault;
  return static_cast<float>(std::clamp(aValue, 0.0, 1.0));
}

// Shortest text of a float that reads back as the same float ("0.8", not 0.800000011920929).
TzString FloatText(float aValue) {
  char buffer[32];
  // The std::to_chars float overload without a format writes the shortest round-trip text, which
  // fits the 32-byte buffer; result.ptr marks its end.
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), aValue);
  return FromUtf8(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}

TzPoint3f Difference(const TzPoint3f& a, const TzPoint3f& b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }

}  // namespace

// ---- TzSound -----------------------------------------------------------------------------

TzSound::TzSound(TzSample* aSample, bool aLoop, float aVol, float aPan)
    : fSample(aSample), fManager(aSample->SoundManager()), fLoop(aLoop), fId(fManager->NewId()) {
  // The channel's loop flag, pan, volume and speed are all set before ChannelPlay, so the first
  // audible output already has them.
  TzSoundManager* manager = fSample->SoundManager();
  TzpAudioDevice& device = manager->Device();
  if (fSample->Handle() != 0) fChannel = device.SampleGetChannel(fSample->Handle());
  if (fChannel != 0 && fLoop) device.ChannelSetLoop(fChannel, true);
  SetPan(aPan);
  SetVol(aVol);
  SetSpeed(manager->SoundsSpeed());
  if (fChannel != 0) device.ChannelPlay(fChannel);
  if (!fLoop) {
    // The end sync carries the id, not a pointer; HandleEvents looks the id up in the live map, so
    // an end reported after the sound was freed is skipped.
    if (fChannel != 0) fSync = device.ChannelSetEndSync(fChannel, fId);
    // Without a channel (missing file, all playbacks busy) no end will ever be reported.
    if (fSync == 0) manager->EndLater(fId);
  }
}

TzSound::~TzSound() {
  if (fChannel == 0) return;
  // Not through the sample: a destroy handler may have freed it by now.
  TzpAudioDevice& device = fManager->Device();
  // Only looping sounds are stopped; a one-shot only loses its end sync, so no event arrives for
  // an id no longer live.
  if (fLoop)
    device.ChannelStop(fChannel);
  else
    device.ChannelRemoveSync(fChannel, fSync);
}

void TzSound::Pause() {
  if (fChannel != 0) fSample->SoundManager()->Device().ChannelPause(fChannel);
}

void TzSound::Resume() {
  if (fChannel != 0) fSample->SoundManager()->Device().ChannelPlay(fChannel);
}

void TzSound::SetVol(float aValue) {
  // An equal value sends nothing to the device.
  if (aValue == fVol) return;
  fVol = aValue;
  TzSoundManager* manager = fSample->SoundManager();
  // The device gets the sound's own volume times the effects volume, e.g. 0.5 × 0.8 = 0.4.
  if (fChannel != 0) manager->Device().ChannelSetVolume(fChannel, fVol * manager->SoundsVolume());
}

void TzSound::SetPan(float aValue) {
  if (aValue == fPan) return;
  fPan = aValue;
  if (fChannel != 0) fSample->SoundManager()->Device().ChannelSetPan(fChannel, fPan);
}

void TzSound::SetPosition(const TzPoint3f& aValue) {
  TzSoundManager* manager = fSample->SoundManager();
  const TzPoint3f position = TzSoundManager::ToAudioAxes(aValue, manager->DistanceFactor());
  // The velocity is the move since the last call, scaled by the Doppler factor, which is 0 by
  // default and so gives a zero velocity.
  const TzPoint3f velocity = TzSoundManager::ToAudioAxes(Difference(aValue, fPosition), manager->DopplerFactor());
  fPosition = aValue;
  if (fChannel != 0) manager->Device().ChannelSet3DPosition(fChannel, position, velocity);
}

void TzSound::SetSpeed(float aFactor) {
  if (fChannel == 0) return;
  TzpAudioDevice& device = fSample->SoundManager()->Device();
  const uint32_t rate = device.ChannelGetDefaultFrequency(fChannel);
  // The device's default rate times the factor, truncated: 44100 at speed 1.5 gives 66150, clamped
  // to 0..1000000.
  const double wanted = std::trunc(static_cast<double>(rate) * aFactor);
  device.ChannelSetFrequency(fChannel, static_cast<uint32_t>(ClampRound(wanted, 0, 1000000)));
}

void TzSound::Free() { fSample->FreeSound(this); }

// ---- TzSample ----------------------------------------------------------------------------

TzSample::TzSample(const TzString& aFileName, TzSoundManager* aSoundManager)
    : fSoundManager(aSoundManager), fLastAccess(zpTickCount()), fFileName(aFileName) {
  // Without an archive loader the sample counts as missing.
  TzMemoryStream* data = fSoundManager->SFS() ? fSoundManager->SFS()->LoadFile(aFileName) : nullptr;
  if (!data) {
    ShowFileNotFound(aFileName);
    return;
  }
  // Up to kAudioMaxPlaybacks channels can play this sample at once.
  fSample = fSoundManager->Device().SampleLoad(data->Memory(), data->Bytes().size(), kAudioMaxPlaybacks, aFileName);
}

TzSample::~TzSample() {
  // Sounds go first, so their destructors still find a live device sample behind their channels.
  ClearSounds();
  if (fSample != 0) fSoundManager->Device().SampleFree(fSample);
}

TzSound* TzSample::NewSound(bool aLoop, float aVol, float aPan) {
  // The constructor may already call EndLater with the new id; that is harmless because the id is
  // registered below before any Update handles it.
  fSounds.push_back(std::make_unique<TzSound>(this, aLoop, aVol, aPan));
  TzSound* sound = fSounds.back().get();
  fSoundManager->fLiveSounds[sound->Id()] = sound;
  return sound;
}

void TzSample::ClearSounds() {
  while (!fSounds.empty()) FreeSound(fSounds.back().get());
}

void TzSample::FreeSound(TzSound* aSound) {
  auto it = std::find_if(fSounds.begin(), fSounds.end(), [aSound](const auto& s) { return s.get() == aSound; });
  // A sound not in this sample (already freed) is ignored, so freeing twice does nothing.
  if (it == fSounds.end()) return;
  // The sound leaves the list and the live map before its handler runs, so the handler can free or
  // play sounds without meeting it again; the local pointer keeps it alive until the function
  // returns.
  std::unique_ptr<TzSound> sound = std::move(*it);
  fSounds.erase(it);
  // Starts the idle clock that ClearSamples measures against.
  fLastAccess = zpTickCount();
  fSoundManager->fLiveSounds.erase(sound->Id());
  if (sound->mOnDestroy) sound->mOnDestroy(sound.get());
}

// ---- TzMusic -----------------------------------------------------------------------------

TzMusic::TzMusic(const TzString& aFileName, TzSoundManager* aSoundManager)
    : fSoundManager(aSoundManager), fFileName(aFileName), fId(aSoundManager->NewId()) {
  TzMemoryStream* data = fSoundManager->SFS() ? fSoundManager->SFS()->LoadFile(aFileName) : nullptr;
  if (!data) {
    ShowFileNotFound(aFileName);
    return;
  }
  // The stream reads from this shared copy, which the music keeps alive for the stream's lifetime.
  fBytes = std::make_shared<const std::vector<uint8_t>>(data->Bytes());
  TzpAudioDevice& device = fSoundManager->Device();
  fStream = device.StreamCreate(fBytes, aFileName);
  // The free sync reports this music's id when the device frees the stream itself.
  if (fStream != 0) fSync = device.StreamSetFreeSync(fStream, fId);
}

TzMusic::~TzMusic() {
  if (fStream == 0) return;
  TzpAudioDevice& device = fSoundManager->Device();
  // The sync is removed before the stream is freed, so a stream freed by the program raises no
  // event.
  device.ChannelRemoveSync(fStream, fSync);
  device.StreamFree(fStream);
}

void TzMusic::Play() {
  if (fStream != 0) fSoundManager->Device().ChannelPlay(fStream);
}

void TzMusic::Resume() { Play(); }

void TzMusic::Stop() {
  if (fStream != 0) fSoundManager->Device().ChannelStop(fStream);
}

void TzMusic::Pause() {
  if (fStream != 0) fSoundManager->Device().ChannelPause(fStream);
}

bool TzMusic::IsActive() const {
  if (fStream == 0) return false;
  const TzpChannelState state = fSoundManager->Device().ChannelIsActive(fStream);
  // A stopped or finished stream counts as inactive.
  return state == csPlaying || state == csPaused;
}

bool TzMusic::IsPaued() const {
  return fStream != 0 && fSoundManager->Device().ChannelIsActive(fStream) == csPaused;
}

void TzMusic::SetVol(float aValue) {
  fVol = aValue;
  if (fStream != 0) fSoundManager->Device().ChannelSetVolume(fStream, aValue);
}

void TzMusic::SetPan(float aValue) {
  fPan = aValue;
  if (fStream != 0) fSoundManager->Device().ChannelSetPan(fStream, aValue);
}

// ---- TzSoundManager ----------------------------------------------------------------------

TzSoundManager::TzSoundManager(TzIniFile& aSettings, TzSFSLoader* aSFS, const TzInput* aInput,
                               std::unique_ptr<TzpAudioDevice> aDevice)
    : fSettings(aSettings), fSFS(aSFS), fInput(aInput), fDevice(std::move(aDevice)), fRandom(std::random_device{}()) {
  // A device passed in takes precedence over the system default.
  if (!fDevice) fDevice = zpCreateAudioDevice();
  // Without an output device the game runs silent: every later call does nothing.
  fDevice->Init(kOutputFrequency);
  fDevice->Start();
  fDevice->Set3DFactors(1.0f, 1.0f, 10.0f);
  fAllowEAX = fSettings.ReadBool(kSection, u"AllowEAX", true);
  // Each stored volume is clamped to 0..1, with 1 when it is missing or not finite, and then all
  // three are sent to the device.
  fSoundsVolume = SaneVolume(fSettings.ReadFloat(kSection, u"SoundsVolume", 1.0), 1.0f);
  fMusicVolume = SaneVolume(fSettings.ReadFloat(kSection, u"MusicVolume", 1.0), 1.0f);
  fVolume = SaneVolume(fSettings.ReadFloat(kSection, u"Volume", 1.0), 1.0f);
  ApplyGlobalVolumes(true, true);
}

TzSoundManager::~TzSoundManager() {
  // Again while destroy handlers started new sounds: none may outlive the device.
  while (!fSamples.Empty()) ClearSamples(true);
  fPlayList.clear();
  // The music stream is freed while the device still exists; Stop and Free come last.
  fMusic.reset();
  fDevice->Stop();
  fDevice->Free();
}

TzPoint3f TzSoundManager::ToAudioAxes(const TzPoint3f& aWorld, float aScale) {
  // Only y is negated: world (3, 4, 5) at scale 0.1 becomes (0.3, -0.4, 0.5).
  return {aWorld.X * aScale, -aWorld.Y * aScale, aWorld.Z * aScale};
}

void TzSoundManager::SaveSettings() {
  fSettings.WriteBool(kSection, u"AllowEAX", fAllowEAX);
  // Volumes are written as shortest float text.
  fSettings.WriteString(kSection, u"Volume", FloatText(fVolume));
  fSettings.WriteString(kSection, u"SoundsVolume", FloatText(fSoundsVolume));
  fSettings.WriteString(kSection, u"MusicVolume", FloatText(fMusicVolume));
}

void TzSoundManager::ApplyGlobalVolumes(bool aMusic, bool aSounds) {
  if (aMusic) {
    const int32_t music = static_cast<int32_t>(
        ClampRound(static_cast<double>(fMusicVolume) * static_cast<double>(fVolume) * 10000.0, 0, 10000));
    fDevice->SetGlobalVolume(gvMusic, music);
    fDevice->SetGlobalVolume(gvStream, music);
  }
  if (aSounds) {
    const int32_t sounds = static_cast<int32_t>(
        ClampRound(static_cast<double>(fSoundsVolume) * static_cast<double>(fVolume) * 10000.0, 0, 10000));
    fDevice->SetGlobalVolume(gvSample, sounds);
  }
}

void TzSoundManager::SetVolume(float aValue) {
  // An invalid value keeps the current volume; a value equal to it changes nothing.
  aValue = SaneVolume(aValue, fVolume);
  if (aValue == fVolume) return;
  fVolume = aValue;
  ApplyGlobalVolumes(true, true);
}

void TzSoundManager::SetSoundsVolume(float aValue) {
  aValue = SaneVolume(aValue, fSoundsVolume);
  if (aValue == fSoundsVolume) return;
  fSoundsVolume = aValue;
  ApplyGlobalVolumes(false, true);
}

void TzSoundManager::SetMusicVolume(float aValue) {
  aValue = SaneVolume(aValue, fMusicVolume);
  if (aValue == fMusicVolume) return;
  fMusicVolume = aValue;
  ApplyGlobalVolumes(true, false);
}

void TzSoundManager::SetSoundsSpeed(float aValue) {
  if (aValue == fSoundsSpeed) return;
  fSoundsSpeed = aValue;
  // Playing sounds get the new speed at once; later sounds read it in their constructor.
  for (auto& entry : fSamples)
    for (auto& sound : entry.Value->Sounds()) sound->SetSpeed(aValue);
}

void TzSoundManager::SetEnvironment(TzSoundEnvironment aValue) {
  if (aValue == fEnvironment) return;
  fEnvironment = aValue;
  // With EAX off the environment is only stored.
  if (fAllowEAX) fDevice->SetEnvironment(aValue);
}

void TzSoundManager::SetAllowEAX(bool aValue) {
  if (aValue == fAllowEAX) return;
  fAllowEAX = aValue;
  // Turning EAX off resets the device to the generic environment.
  if (!aValue) fDevice->SetEnvironment(etGeneric);
}

void TzSoundManager::SetListenerPos(const TzPoint3f& aValue) {
  const TzPoint3f position = ToAudioAxes(aValue, fDistanceFactor);
  const TzPoint3f velocity = ToAudioAxes(Difference(aValue, fListenerPos), fDopplerFactor);
  fListenerPos = aValue;
  fDevice->Set3DPosition(position, velocity, kFront, kTop);
}

void TzSoundManager::IncVolume(float aIncValue) { SetVolume(std::min(fVolume + aIncValue, 1.0f)); }

// Stepping below zero lands on 0: 0.05 minus 0.1 gives 0.
void TzSoundManager::DecVolume(float aIncValue) { SetVolume(fVolume < aIncValue ? 0.0f : fVolume - aIncValue); }

void TzSoundManager::ToggleMuteVolume() {
  if (fVolume > 0) {
    // Mute remembers the current volume; unmuting from 0 restores it, or 1.0 if nothing was muted
    // yet.
    fMutedVolume = fVolume;
    SetVolume(0);
  } else {
    SetVolume(fMutedVolume);
  }
}

void TzSoundManager::Pause() { fDevice->Pause(); }

void TzSoundManager::Resume() { fDevice->Start(); }

TzSample* TzSoundManager::Sample(const TzString& aFileName) {
  // A sample whose load failed is cached as well, so its message shows once per name until idle
  // clearing drops it.
  if (TzSample* sample = fSamples.Items(aFileName)) return sample;
  auto sample = std::make_unique<TzSample>(aFileName, this);
  TzSample* result = sample.get();
  fSamples.SetItems(aFileName, std::move(sample));
  return result;
}

TzSound* TzSoundManager::PlaySound(const TzString& aFileName, bool aLoop) {
  // Full volume and pan 0.5.
  return Sample(aFileName)->NewSound(aLoop, 1.0f, 0.5f);
}

void TzSoundManager::ClearSamples(bool aForce) {
  const uint32_t now = zpTickCount();
  // Taken out of the map first and freed afterwards: freeing calls the sounds' mOnDestroy,
  // and a handler may play or clear sounds, which edits the map.
  std::vector<std::unique_ptr<TzSample>> doomed;
  for (int32_t i = fSamples.Count() - 1; i >= 0; --i) {
    TzSample* sample = fSamples.ObjectByIndex(i);
    // Only samples without sounds and idle longer than kSampleIdleMs go unless forced; the
    // unsigned difference stays right when the tick count wraps, e.g. now 100 and last 4294967200
    // give 196.
    if (aForce || (sample->Sounds().empty() && static_cast<uint32_t>(now - sample->LastAccess()) > kSampleIdleMs)) {
      doomed.push_back(std::move(fSamples.ValueByIndex(i)));
      fSamples.RemoveAt(i);
    }
  }
  for (auto& sample : doomed) sample.reset();
}

void TzSoundManager::HandleEvents() {
  std::vector<uint64_t> ended;
  // Ends queued by EndLater during this pass, e.g. from sounds started in a destroy handler, go to
  // a fresh list and wait for the next Update.
  ended.swap(fPendingEnds);
  for (const TzpAudioEvent& event : fDevice->TakeEvents()) {
    if (event.Kind == aeSoundEnded) {
      ended.push_back(event.Id);
    } else if (event.Kind == aeStreamFreed) {
      // Only the current music advances the play list; a late event of a freed one is ignored.
      if (fMusic && fMusic->Id() == event.Id) {
        // Zeroing the handles makes the destructor in StartMusicAtPosition skip the device calls.
        fMusic->fStream = 0;  // the device has freed it already
        fMusic->fSync = 0;
        NextMusic();
      }
    }
  }
  for (uint64_t id : ended) {
    auto it = fLiveSounds.find(id);
    // Each id is looked up again because an earlier handler in this loop may have freed the sound.
    if (it == fLiveSounds.end()) continue;  // freed by its owner meanwhile
    TzSound* sound = it->second;
    sound->Sample()->FreeSound(sound);
  }
}

void TzSoundManager::Update() {
  HandleEvents();
  ClearSamples(false);
  if (!mLockKeyCommands && fInput) {
    // Each volume command acts only when its State is 1; the steps are 0.1.
    if (fInput->mCommandsInfo[icVolumeInc].State == 1) IncVolume(0.1f);
    if (fInput->mCommandsInfo[icVolumeDec].State == 1) DecVolume(0.1f);
    if (fInput->mCommandsInfo[icVolumeMute].State == 1) ToggleMuteVolume();
  }
  fDevice->Apply3D();
}

void TzSoundManager::AddToPlayList(const TzString& aFileName) { fPlayList.push_back(aFileName); }

void TzSoundManager::RandomPick() {
  const int32_t count = static_cast<int32_t>(fPlayList.size());
  // With fewer than two entries the position is left as is.
  if (count < 2) return;
  fRandom.seed(std::random_device{}());
  std::uniform_int_distribution<int32_t> pick(0, count - 1);
  int32_t position = fPlayListPosition;
  while (position == fPlayListPosition) position = pick(fRandom);
  fPlayListPosition = position;
}

void TzSoundManager::PlayMusic(const TzString& aFileName) {
  if (!aFileName.empty()) {
    // Names are compared with SameText; a new name is appended and selected.
    auto it = std::find_if(fPlayList.begin(), fPlayList.end(),
                           [&aFileName](const TzString& s) { return SameText(s, aFileName); });
    if (it == fPlayList.end()) {
      fPlayList.push_back(aFileName);
      fPlayListPosition = static_cast<int32_t>(fPlayList.size()) - 1;
    } else {
      fPlayListPosition = static_cast<int32_t>(it - fPlayList.begin());
    }
  } else if (fMusicRandom) {
    RandomPick();
  }
  StartMusicAtPosition();
}

void TzSoundManager::StartMusicAtPosition() {
  fMusic.reset();
  // An out-of-range position, including an empty list, leaves no music.
  if (fPlayListPosition >= 0 && fPlayListPosition < static_cast<int32_t>(fPlayList.size())) {
    fMusic = std::make_unique<TzMusic>(fPlayList[static_cast<size_t>(fPlayListPosition)], this);
    fMusic->SetVol(fMusicVolume);
    fMusic->Play();
  }
}

void TzSoundManager::NextMusic() {
  if (fMusicRandom)
    RandomPick();
  else
    ++fPlayListPosition;
  // Past the end wraps to the first entry; an empty list gives 0 and nothing starts.
  if (fPlayListPosition >= static_cast<int32_t>(fPlayList.size())) fPlayListPosition = 0;
  // The pick above is the one: a second pick could land on the track that just played.
  StartMusicAtPosition();
}

void TzSoundManager::PrewMusic() {
  if (fMusicRandom)
    RandomPick();
  else
    --fPlayListPosition;
  // Before the start wraps to the last entry; for an empty list that is -1 and nothing starts.
  if (fPlayListPosition < 0) fPlayListPosition = static_cast<int32_t>(fPlayList.size()) - 1;
  StartMusicAtPosition();
}

void TzSoundManager::PauseMusic() {
  if (fMusic) fMusic->Pause();
}

void TzSoundManager::ResumeMusic() {
  if (fMusic) fMusic->Resume();
}

void TzSoundManager::StopMusic() {
  if (fMusic) fMusic->Stop();
}

void TzSoundManager::ToggleMusic() {
  if (!fMusic) return;
  // A paused music resumes, a playing one pauses, and a stopped one is left alone.
  if (fMusic->IsPaued())
    fMusic->Play();
  else if (fMusic->IsActive())
    fMusic->Pause();
}
