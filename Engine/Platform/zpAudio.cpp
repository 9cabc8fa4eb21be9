/*
 * Implements the platform audio device on OpenAL and libsndfile. Short sounds are decoded whole
 * from memory, mixed down to mono 16-bit and kept in one buffer that every playback channel of
 * that sample shares. Music streams are decoded chunk by chunk into four rotating buffers, with
 * the balance applied as each chunk is decoded. One mutex guards all state. A worker thread
 * started by Init wakes every 10 ms to refill streams, notice a lost output and reap finished
 * sample channels, queuing events that TakeEvents hands to the caller. Samples, channels, streams
 * and syncs all draw handles from one counter, with 0 meaning none, and Free joins the worker
 * before deleting every library object.
 */
#include "zpAudio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx-presets.h>
#include <AL/efx.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "../Core/zLog.h"
#include "../Core/zStrings.h"

namespace {

// Decoded samples longer than this are refused: a damaged or hostile file must not make us
// allocate without bound.
constexpr int64_t kMaxSampleSeconds = 600;
// Files with a channel count or rate outside these bounds are refused by TzDecoder, which also
// bounds the float chunk buffers sized from the channel count.
constexpr int kMaxChannels = 8;
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 384000;
// Streams: buffers queued per stream and frames per buffer (about 0.7 s ahead at 44.1 kHz).
constexpr int kStreamBuffers = 4;
constexpr sf_count_t kStreamChunkFrames = 8192;
// The worker's wake period is far shorter than one 8192-frame buffer, about 186 ms at 44.1 kHz, so
// a played buffer is refilled long before the queue runs dry.
constexpr auto kStreamPeriod = std::chrono::milliseconds(10);

// ---- decoding from memory ----------------------------------------------------------------

struct TzMemFile {
  // Cursor over bytes owned elsewhere; nothing is copied, so the bytes must outlive every read.
  const uint8_t* Data = nullptr;
  sf_count_t Size = 0;
  sf_count_t Pos = 0;
};

// Reports the whole byte count as the file length.
sf_count_t MemLength(void* aUser) { return static_cast<TzMemFile*>(aUser)->Size; }

// SEEK_SET keeps base 0. A target before the start or past the end is refused with -1 and Pos
// stays put; for example, with Size 100 and Pos 40, SEEK_CUR -50 gives -10 and fails. Seeking
// exactly to Size is allowed.
sf_count_t MemSeek(sf_count_t aOffset, int aWhence, void* aUser) {
  auto* f = static_cast<TzMemFile*>(aUser);
  sf_count_t base = 0;
  if (aWhence == SEEK_CUR) base = f->Pos;
  if (aWhence == SEEK_END) base = f->Size;
  const sf_count_t target = base + aOffset;
  if (target < 0 || target > f->Size) return -1;
  f->Pos = target;
  return f->Pos;
}

// Copies at most what remains: with Size 100 and Pos 90, a request for 32 bytes copies 10 and
// leaves Pos at 100. The next call returns 0, which libsndfile reads as the end of the data.
sf_count_t MemRead(void* aBuffer, sf_count_t aCount, void* aUser) {
  auto* f = static_cast<TzMemFile*>(aUser);
  if (aCount <= 0 || f->Pos >= f->Size) return 0;
  const sf_count_t n = std::min(aCount, f->Size - f->Pos);
  std::memcpy(aBuffer, f->Data + f->Pos, static_cast<size_t>(n));
  f->Pos += n;
  return n;
}

// Writes are refused; decoders only open with SFM_READ.
sf_count_t MemWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t MemTell(void* aUser) { return static_cast<TzMemFile*>(aUser)->Pos; }

// The entries are in the field order of SF_VIRTUAL_IO: length, seek, read, write, tell.
SF_VIRTUAL_IO gMemIO = {MemLength, MemSeek, MemRead, MemWrite, MemTell};

// One open decoder over bytes the caller keeps alive.
class TzDecoder {
 public:
  // fMem is filled before sf_open_virtual because libsndfile reads the header through it while
  // opening. Its address stays with the open file, so the decoder is not copied, and streams keep
  // theirs behind a unique_ptr.
  TzDecoder(const uint8_t* aData, size_t aSize) {
    fMem.Data = aData;
    fMem.Size = static_cast<sf_count_t>(aSize);
    SF_INFO info{};
    if (aData == nullptr || aSize == 0) return;
    fFile = sf_open_virtual(&gMemIO, SFM_READ, &info, &fMem);
    if (!fFile) return;
    // An out-of-range format is closed at once, so IsOpen is false and callers report the file as
    // not recognised.
    if (info.channels < 1 || info.channels > kMaxChannels || info.samplerate < kMinRate ||
        info.samplerate > kMaxRate) {
      sf_close(fFile);
      fFile = nullptr;
      return;
    }
    fChannels = info.channels;
    fRate = info.samplerate;
  }
  ~TzDecoder() {
    if (fFile) sf_close(fFile);
  }
  TzDecoder(const TzDecoder&) = delete;
  TzDecoder& operator=(const TzDecoder&) = delete;

  bool IsOpen() const { return fFile != nullptr; }
  int Channels() const { return fChannels; }
  int Rate() const { return fRate; }
  // True only when libsndfile lands exactly on aFrame; sf_seek returns -1 on failure, which never
  // equals a valid frame.
  bool Seek(sf_count_t aFrame) { return sf_seek(fFile, aFrame, SEEK_SET) == aFrame; }
  // Interleaved float frames; 0 at the end or on a decoding error.
  sf_count_t Read(float* aFrames, sf_count_t aCount) {
    // Counts are in frames, so aFrames must have room for aCount times Channels floats.
    const sf_count_t n = sf_readf_float(fFile, aFrames, aCount);
    return n > 0 ? n : 0;
  }

 private:
  TzMemFile fMem;
  SNDFILE* fFile = nullptr;
  int fChannels = 0;
  int fRate = 0;
};

// NaN fails the self-comparison and becomes silence. Other values are clamped and scaled by 32767:
// 0.5 gives 16384 and -1 gives -32767, so -32768 is never produced.
int16_t ToPcm16(float aValue) {
  if (!(aValue == aValue)) return 0;  // NaN
  const float v = std::clamp(aValue, -1.0f, 1.0f);
  return static_cast<int16_t>(std::lrint(v * 32767.0f));
}

// ---- environments ------------------------------------------------------------------------

const EFXEAXREVERBPROPERTIES kEnvironments[kAudioEnvironmentCount] = {
    EFX_REVERB_PRESET_GENERIC,        EFX_REVERB_PRESET_PADDEDCELL,   EFX_REVERB_PRESET_ROOM,
    EFX_REVERB_PRESET_BATHROOM,       EFX_REVERB_PRESET_LIVINGROOM,   EFX_REVERB_PRESET_STONEROOM,
    EFX_REVERB_PRESET_AUDITORIUM,     EFX_REVERB_PRESET_CONCERTHALL,  EFX_REVERB_PRESET_CAVE,
    EFX_REVERB_PRESET_ARENA,          EFX_REVERB_PRESET_HANGAR,       EFX_REVERB_PRESET_CARPETEDHALLWAY,
    EFX_REVERB_PRESET_HALLWAY,        EFX_REVERB_PRESET_STONECORRIDOR, EFX_REVERB_PRESET_ALLEY,
    EFX_REVERB_PRESET_FOREST,         EFX_REVERB_PRESET_CITY,         EFX_REVERB_PRESET_MOUNTAINS,
    EFX_REVERB_PRESET_QUARRY,         EFX_REVERB_PRESET_PLAIN,        EFX_REVERB_PRESET_PARKINGLOT,
    EFX_REVERB_PRESET_SEWERPIPE,      EFX_REVERB_PRESET_UNDERWATER,   EFX_REVERB_PRESET_DRUGGED,
    EFX_REVERB_PRESET_DIZZY,          EFX_REVERB_PRESET_PSYCHOTIC,
};

// Left-handed audio axes to the library's right-handed ones.
void ToAL(const TzPoint3f& aValue, ALfloat aOut[3]) {
  // Only Z changes sign: (1, 2, 3) becomes (1, 2, -3). The listener's front and top vectors get
  // the same flip, so positions and facing stay consistent with each other.
  aOut[0] = aValue.X;
  aOut[1] = aValue.Y;
  aOut[2] = -aValue.Z;
}

using TzSetThreadContext = ALCboolean(ALC_APIENTRY*)(ALCcontext*);

// ---- the device --------------------------------------------------------------------------

class TzpOpenALDevice final : public TzpAudioDevice {
 public:
  // Nothing is opened here; fLoopback only chooses, in Init, between a real output and a renderer
  // that writes into caller buffers.
  explicit TzpOpenALDevice(bool aLoopback) : fLoopback(aLoopback) {}
  // Free stops the worker thread before the context it uses is destroyed.
  ~TzpOpenALDevice() override { Free(); }

  bool Init(uint32_t aFrequency) override;
  bool Start() override;
  bool Pause() override;
  void Stop() override;
  void Free() override;
  void Set3DFactors(float aDistance, float aRollOff, float aDoppler) override;
  void SetGlobalVolume(TzpGlobalVolume aKind, int32_t aValue) override;
  void Set3DPosition(const TzPoint3f& aPosition, const TzPoint3f& aVelocity, const TzPoint3f& aFront,
                     const TzPoint3f& aTop) override;
  void Apply3D() override;
  void SetEnvironment(int32_t aEnvironment) override;
  TzpAudioHandle SampleLoad(const void* aData, size_t aSize, uint32_t aMaxPlaybacks, const TzString& aName) override;
  void SampleFree(TzpAudioHandle aSample) override;
  TzpAudioHandle SampleGetChannel(TzpAudioHandle aSample) override;
  void ChannelSetLoop(TzpAudioHandle aChannel, bool aLoop) override;
  bool ChannelPlay(TzpAudioHandle aChannel) override;
  bool ChannelPause(TzpAudioHandle aChannel) override;
  bool ChannelStop(TzpAudioHandle aChannel) override;
  TzpChannelState ChannelIsActive(TzpAudioHandle aChannel) override;
  void ChannelSetVolume(TzpAudioHandle aChannel, float aVolume) override;
  void ChannelSetPan(TzpAudioHandle aChannel, float aPan) override;
  uint32_t ChannelGetDefaultFrequency(TzpAudioHandle aChannel) override;
  void ChannelSetFrequency(TzpAudioHandle aChannel, uint32_t aFrequency) override;
  void ChannelSet3DPosition(TzpAudioHandle aChannel, const TzPoint3f& aPosition, const TzPoint3f& aVelocity) override;
  TzpAudioHandle ChannelSetEndSync(TzpAudioHandle aChannel, uint64_t aId) override;
  TzpAudioHandle StreamSetFreeSync(TzpAudioHandle aStream, uint64_t aId) override;
  void ChannelRemoveSync(TzpAudioHandle aChannel, TzpAudioHandle aSync) override;
  TzpAudioHandle StreamCreate(std::shared_ptr<const std::vector<uint8_t>> aBytes, const TzString& aName) override;
  void StreamFree(TzpAudioHandle aStream) override;
  std::vector<TzpAudioEvent> TakeEvents() override;
  bool RenderFrames(float* aBuffer, uint32_t aFrames) override;

 private:
  // Rate is the decoded rate, later the base for pitch changes. Channels lists the live playback
  // handles and is capped at MaxPlaybacks by SampleGetChannel.
  struct TzSampleRec {
    ALuint Buffer = 0;
    uint32_t Rate = 0;
    uint32_t MaxPlaybacks = 0;
    std::vector<TzpAudioHandle> Channels;
  };
  // Bytes shares ownership of the encoded data so the decoder's pointer stays valid for the
  // stream's whole life. Scratch holds one chunk of interleaved floats and Pcm one chunk of stereo
  // 16-bit samples.
  struct TzStreamState {
    std::shared_ptr<const std::vector<uint8_t>> Bytes;
    std::unique_ptr<TzDecoder> Decoder;
    ALuint Buffers[kStreamBuffers] = {};
    sf_count_t BufferFrames[kStreamBuffers] = {};  // frames in each buffer, same order
    sf_count_t DecodedFrames = 0;                  // from the start of the file
    bool Eof = false;
    bool Running = false;  // wanted playing (not stopped, not paused)
    bool Paused = false;
    std::vector<float> Scratch;
    std::vector<int16_t> Pcm;
  };
  // A sample playback or a stream; Stream is set only for streams. Sync is nonzero while an end or
  // free event is wanted, and SyncId is the id that event carries.
  struct TzChannelRec {
    TzpAudioHandle Sample = 0;  // 0 for a stream
    ALuint Source = 0;
    uint32_t Rate = 0;
    float Volume = 1;
    float Pan = 0;
    bool Started = false;
    uint64_t SyncId = 0;
    TzpAudioHandle Sync = 0;
    std::unique_ptr<TzStreamState> Stream;
  };

  // True from a successful Init until Free; every public entry point returns early without it.
  bool Ready() const { return fContext != nullptr; }
  void MakeCurrent();
  // The handle counter is pre-incremented, and if it wraps to 0 it is incremented once more, so 0
  // keeps meaning "no handle".
  TzpAudioHandle NewHandle() { return ++fLastHandle == 0 ? ++fLastHandle : fLastHandle; }
  TzChannelRec* FindChannel(TzpAudioHandle aChannel);
  ALuint AcquireSource(bool aSpatial);
  void ReleaseSource(ALuint aSource);
  void ApplyGain(const TzChannelRec& aChannel);
  void DropChannel(TzpAudioHandle aChannel);
  // Sample channels that finished: their end syncs fire, their sources go back to the pool.
  void ReapEnded(TzpAudioHandle aOnlySample);
  bool FillStreamBuffer(TzChannelRec& aChannel, ALuint aBuffer);
  void StartStream(TzChannelRec& aChannel);
  // Decodes again from the frame being heard, so a new balance is heard at once.
  void RestartStreamAtPlayPosition(TzChannelRec& aChannel);
  void ServiceStreams();
  // False once the output is gone (unplugged, server died): the library then stops every
  // source and plays none again, so refilling and restarting streams would only decode the
  // play list at full speed.
  bool OutputConnected();
  void ThreadMain();
  void LoadEfx();

  // Fixed at construction; decides how Init opens the device and whether RenderFrames can work.
  const bool fLoopback;
  // Guards every field below. Each public method takes it, and the worker holds it for a whole
  // service pass, so library calls never interleave between threads.
  std::mutex fMutex;
  // Used only to wake the worker early when Free sets fQuit.
  std::condition_variable fWake;
  std::thread fThread;
  bool fQuit = false;

  ALCdevice* fDevice = nullptr;
  ALCcontext* fContext = nullptr;
  // When the thread-local context extension exists, each thread selects the context for itself
  // without touching the process-wide current context.
  TzSetThreadContext fSetThreadContext = nullptr;
  // Found only for loopback devices; RenderFrames refuses to run without it.
  LPALCRENDERSAMPLESSOFT fRenderSamples = nullptr;
  LPALCDEVICEPAUSESOFT fDevicePause = nullptr;
  LPALCDEVICERESUMESOFT fDeviceResume = nullptr;
  // Set by Pause and cleared by Start. While it is set the worker skips its passes, and newly
  // played channels are held paused.
  bool fPaused = false;
  bool fHasDisconnect = false;  // the device can tell whether it is still connected
  bool fLost = false;           // the output is gone for good: streams are no longer decoded
  bool fLostLogged = false;
  std::vector<TzpAudioHandle> fHeldByPause;  // channels to play again when the output resumes

  // EFX
  LPALGENEFFECTS fGenEffects = nullptr;
  LPALDELETEEFFECTS fDeleteEffects = nullptr;
  LPALEFFECTI fEffecti = nullptr;
  LPALEFFECTF fEffectf = nullptr;
  LPALEFFECTFV fEffectfv = nullptr;
  LPALGENAUXILIARYEFFECTSLOTS fGenSlots = nullptr;
  LPALDELETEAUXILIARYEFFECTSLOTS fDeleteSlots = nullptr;
  // fSloti doubles as the EFX flag. It is non-null only when every entry point was found and the
  // effect and slot were created, and the rest of the code tests it alone.
  LPALAUXILIARYEFFECTSLOTI fSloti = nullptr;
  // One reverb effect and one slot, shared by all spatial sources through their auxiliary send.
  ALuint fEffect = 0;
  ALuint fSlot = 0;

  // Kept so sources taken from the pool later get the current roll-off.
  float fRollOff = 1;
  // Indexed by TzpGlobalVolume on a 0 to 10000 scale, where 10000 leaves a channel's own volume
  // unchanged in ApplyGain.
  int32_t fGlobal[3] = {10000, 10000, 10000};
  TzpAudioHandle fLastHandle = 0;
  std::unordered_map<TzpAudioHandle, TzSampleRec> fSamples;
  std::unordered_map<TzpAudioHandle, TzChannelRec> fChannels;
  // Stopped sources with no buffer attached. AcquireSource reuses them before generating new ones.
  std::vector<ALuint> fFreeSources;
  // Filled under the mutex by the worker and by RenderFrames; drained by TakeEvents.
  std::vector<TzpAudioEvent> fEvents;
};

// With the thread-local extension the context is set for the calling thread on every call.
// Otherwise the process-wide context is switched only when another one is current.
void TzpOpenALDevice::MakeCurrent() {
  if (fSetThreadContext)
    fSetThreadContext(fContext);
  else if (alcGetCurrentContext() != fContext)
    alcMakeContextCurrent(fContext);
}

// Calling it again after success does nothing and returns true.
bool TzpOpenALDevice::Init(uint32_t aFrequency) {
  std::lock_guard lock(fMutex);
  if (fContext) return true;
  // Out-of-range requests are pulled into 8000 to 192000 Hz: 0 becomes 8000 and 500000 becomes
  // 192000.
  const ALCint frequency = static_cast<ALCint>(std::clamp<uint32_t>(aFrequency, 8000, 192000));
  if (fLoopback) {
    // A loopback device needs ALC_SOFT_loopback, and it is opened without a device name.
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    fDevice = open ? open(nullptr) : nullptr;
    // The render entry point is looked up on the device just opened; RenderFrames relies on it.
    if (fDevice)
      fRenderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(fDevice, "alcRenderSamplesSOFT"));
  } else {
    fDevice = alcOpenDevice(nullptr);
  }
  if (!fDevice) return false;
  // More sources than the default: 128 playbacks per sample, several samples at once.
  std::vector<ALCint> attributes = {ALC_FREQUENCY, frequency, ALC_MONO_SOURCES, 1024, ALC_STEREO_SOURCES, 16,
                                    ALC_MAX_AUXILIARY_SENDS, 1};
  // A loopback device has no output format of its own, so the context is told to render stereo
  // float. This matches RenderFrames writing two floats per frame.
  if (fLoopback) {
    attributes.insert(attributes.end(),
                      {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT});
  }
  // The attribute list is terminated by a zero.
  attributes.push_back(0);
  fContext = alcCreateContext(fDevice, attributes.data());
  // The device is closed and cleared, so a later Init starts from nothing.
  if (!fContext) {
    alcCloseDevice(fDevice);
    fDevice = nullptr;
    return false;
  }
  if (alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context"))
    fSetThreadContext = reinterpret_cast<TzSetThreadContext>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
  // Device pause is optional; Pause also pauses each playing source, so it works without it.
  if (alcIsExtensionPresent(fDevice, "ALC_SOFT_pause_device")) {
    fDevicePause = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(fDevice, "alcDevicePauseSOFT"));
    fDeviceResume = reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(fDevice, "alcDeviceResumeSOFT"));
  }
  fHasDisconnect = alcIsExtensionPresent(fDevice, "ALC_EXT_disconnect") != ALC_FALSE;
  // Cleared so that, after a Free and a new Init, a lost output is detected and logged again.
  fLost = false;
  fLostLogged = false;
  // The context must be current before the distance model and EFX objects are set up, since both
  // act on the current context.
  MakeCurrent();
  // With each source's reference distance of 1, gain is 1 / (1 + rolloff × (d − 1)); at roll-off 1
  // and distance 5 that is 0.2. Distances below 1 are clamped to 1.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  LoadEfx();
  fQuit = false;
  // Started last, once all state is ready. The worker first locks fMutex, which this method still
  // holds, so it runs only after Init returns.
  fThread = std::thread([this] { ThreadMain(); });
  return true;
}

// EFX is all or nothing: it needs the device extension and every entry point listed here.
void TzpOpenALDevice::LoadEfx() {
  if (!alcIsExtensionPresent(fDevice, "ALC_EXT_EFX")) return;
  fGenEffects = reinterpret_cast<LPALGENEFFECTS>(alGetProcAddress("alGenEffects"));
  fDeleteEffects = reinterpret_cast<LPALDELETEEFFECTS>(alGetProcAddress("alDeleteEffects"));
  fEffecti = reinterpret_cast<LPALEFFECTI>(alGetProcAddress("alEffecti"));
  fEffectf = reinterpret_cast<LPALEFFECTF>(alGetProcAddress("alEffectf"));
  fEffectfv = reinterpret_cast<LPALEFFECTFV>(alGetProcAddress("alEffectfv"));
  fGenSlots = reinterpret_cast<LPALGENAUXILIARYEFFECTSLOTS>(alGetProcAddress("alGenAuxiliaryEffectSlots"));
  fDeleteSlots = reinterpret_cast<LPALDELETEAUXILIARYEFFECTSLOTS>(alGetProcAddress("alDeleteAuxiliaryEffectSlots"));
  fSloti = reinterpret_cast<LPALAUXILIARYEFFECTSLOTI>(alGetProcAddress("alAuxiliaryEffectSloti"));
  // Any missing entry point leaves fSloti null, and the rest of the code then treats reverb as
  // absent.
  if (!fGenEffects || !fDeleteEffects || !fEffecti || !fEffectf || !fEffectfv || !fGenSlots || !fDeleteSlots ||
      !fSloti) {
    fSloti = nullptr;
    return;
  }
  // Clears any stale error so the check below reflects only these three calls.
  alGetError();
  fGenEffects(1, &fEffect);
  fEffecti(fEffect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
  fGenSlots(1, &fSlot);
  // On failure, whatever was created is deleted and fSloti is nulled, so no source is ever
  // attached to a broken slot.
  if (alGetError() != AL_NO_ERROR) {
    if (fSlot) fDeleteSlots(1, &fSlot);
    if (fEffect) fDeleteEffects(1, &fEffect);
    fSlot = fEffect = 0;
    fSloti = nullptr;
  }
}

// Resumes only the channels that Pause, or ChannelPlay during a pause, held back. Handles dropped
// in the meantime are skipped because FindChannel no longer finds them.
bool TzpOpenALDevice::Start() {
  std::lock_guard lock(fMutex);
  if (!Ready()) return false;
  if (!fPaused) return true;
  MakeCurrent();
  if (fDeviceResume) fDeviceResume(fDevice);
  for (TzpAudioHandle h : fHeldByPause)
    if (TzChannelRec* channel = FindChannel(h)) alSourcePlay(channel->Source);
  fHeldByPause.clear();
  fPaused = false;
  return true;
}

bool TzpOpenALDevice::Pause() {
  std::lock_guard lock(fMutex);
  if (!Ready()) return false;
  if (fPaused) return true;
  MakeCurrent();
  // The channels are paused one by one as well: not every output can pause as a whole.
  for (auto& [handle, channel] : fChannels) {
    ALint state = AL_STOPPED;
    alGetSourcei(channel.Source, AL_SOURCE_STATE, &state);
    // Only sources that were playing are recorded, so a channel paused on its own stays paused
    // when Start resumes the output.
    if (state != AL_PLAYING) continue;
    alSourcePause(channel.Source);
    fHeldByPause.push_back(handle);
  }
  if (fDevicePause) fDevicePause(fDevice);
  fPaused = true;
  return true;
}

// Streams are marked not running so the worker will not restart them. Sample channels that had
// been played end up in AL_STOPPED and are dropped by the next ReapEnded.
void TzpOpenALDevice::Stop() {
  std::lock_guard lock(fMutex);
  if (!Ready()) return;
  MakeCurrent();
  for (auto& [handle, channel] : fChannels) {
    alSourceStop(channel.Source);
    if (channel.Stream) channel.Stream->Running = false;
  }
}

// fQuit is set under the lock, but the join happens outside it, because the worker needs the lock
// to see fQuit and leave its loop.
void TzpOpenALDevice::Free() {
  {
    std::lock_guard lock(fMutex);
    if (!fContext) return;
    fQuit = true;
  }
  fWake.notify_all();
  if (fThread.joinable()) fThread.join();
  // From here on only this thread uses the library, since the worker has exited.
  std::lock_guard lock(fMutex);
  MakeCurrent();
  for (auto& [handle, channel] : fChannels) {
    alSourceStop(channel.Source);
    alSourcei(channel.Source, AL_BUFFER, 0);
    alDeleteSources(1, &channel.Source);
    if (channel.Stream) alDeleteBuffers(kStreamBuffers, channel.Stream->Buffers);
  }
  fChannels.clear();
  // Pooled sources are deleted as well as the ones held by channels.
  if (!fFreeSources.empty()) alDeleteSources(static_cast<ALsizei>(fFreeSources.size()), fFreeSources.data());
  fFreeSources.clear();
  for (auto& [handle, sample] : fSamples) alDeleteBuffers(1, &sample.Buffer);
  fSamples.clear();
  if (fSlot) fDeleteSlots(1, &fSlot);
  if (fEffect) fDeleteEffects(1, &fEffect);
  fSlot = fEffect = 0;
  // The thread-local context and then the process-wide one are released before the context is
  // destroyed.
  if (fSetThreadContext) fSetThreadContext(nullptr);
  if (alcGetCurrentContext() == fContext) alcMakeContextCurrent(nullptr);
  alcDestroyContext(fContext);
  alcCloseDevice(fDevice);
  fContext = nullptr;
  fDevice = nullptr;
  // Events not yet taken are discarded.
  fEvents.clear();
}

// A negative factor leaves that setting unchanged. The distance factor is applied only when EFX is
// available, since AL_METERS_PER_UNIT belongs to that extension.
void TzpOpenALDevice::Set3DFactors(float aDistance, float aRollOff, float aDoppler) {
  std::lock_guard lock(fMutex);
  if (!Ready()) return;
  MakeCurrent();
  if (aDistance > 0 && fSloti) alListenerf(AL_METERS_PER_UNIT, aDistance);
  if (aRollOff >= 0) {
    fRollOff = aRollOff;
    // Streams are skipped because their sources keep roll-off 0.
    for (auto& [handle, channel] : fChannels)
      if (!channel.Stream) alSourcef(channel.Source, AL_ROLLOFF_FACTOR, fRollOff);
  }
  if (aDoppler >= 0) alDopplerFactor(aDoppler);
}

void TzpOpenALDevice::SetGlobalVolume(TzpGlobalVolume aKind, int32_t aValue) {
  std::lock_guard lock(fMutex);
  // Kinds past gvMusic are ignored. The value is stored before the Ready check, so a volume set
  // before Init still applies to channels created later.
  if (aKind > gvMusic) return;
  fGlobal[aKind] = std::clamp(aValue, 0, 10000);
  if (!Ready()) return;
  MakeCurrent();
  // Reapplies the gain of every channel; ApplyGain chooses the stream or sample volume for each.
  for (auto& [handle, channel] : fChannels) ApplyGain(channel);
}

// Orientation is six floats: the front vector, then the top vector, both flipped by ToAL.
void TzpOpenALDevice::Set3DPosition(const TzPoint3f& aPosition, const TzPoint3f& aVelocity, const TzPoint3f& aFront,
                                    const TzPoint3f& aTop) {
  std::lock_guard lock(fMutex);
  if (!Ready()) return;
  MakeCurrent();
  ALfloat p[3], v[3], o[6];
  ToAL(aPosition, p);
  ToAL(aVelocity, v);
  ToAL(aFront, o);
  ToAL(aTop, o + 3);
  alListenerfv(AL_POSITION, p);
  alListenerfv(AL_VELOCITY, v);
  alListenerfv(AL_ORIENTATION, o);
}

void TzpOpenALDevice::Apply3D() {
  // Position changes take effect as they are made; nothing is deferred.
}

void TzpOpenALDevice::SetEnvironment(int32_t aEnvironment) {
  std::lock_guard lock(fMutex);
  // Indexes outside the preset table are ignored, as is every call when reverb is unavailable.
  if (!Ready() || !fSloti || aEnvironment < 0 || aEnvironment >= kAudioEnvironmentCount) return;
  MakeCurrent();
  // Index 0 detaches the effect, so sources still send to the slot but hear no reverb.
  if (aEnvironment == 0) {
    fSloti(fSlot, AL_EFFECTSLOT_EFFECT, AL_EFFECT_NULL);
    return;
  }
  // Each preset field is copied into the single shared effect before it is attached.
  const EFXEAXREVERBPROPERTIES& r = kEnvironments[aEnvironment];
  fEffectf(fEffect, AL_EAXREVERB_DENSITY, r.flDensity);
  fEffectf(fEffect, AL_EAXREVERB_DIFFUSION, r.flDiffusion);
  fEffectf(fEffect, AL_EAXREVERB_GAIN, r.flGain);
  fEffectf(fEffect, AL_EAXREVERB_GAINHF, r.flGainHF);
  fEffectf(fEffect, AL_EAXREVERB_GAINLF, r.flGainLF);
  fEffectf(fEffect, AL_EAXREVERB_DECAY_TIME, r.flDecayTime);
  fEffectf(fEffect, AL_EAXREVERB_DECAY_HFRATIO, r.flDecayHFRatio);
  fEffectf(fEffect, AL_EAXREVERB_DECAY_LFRATIO, r.flDecayLFRatio);
  fEffectf(fEffect, AL_EAXREVERB_REFLECTIONS_GAIN, r.flReflectionsGain);
  fEffectf(fEffect, AL_EAXREVERB_REFLECTIONS_DELAY, r.flReflectionsDelay);
  fEffectfv(fEffect, AL_EAXREVERB_REFLECTIONS_PAN, r.flReflectionsPan);
  fEffectf(fEffect, AL_EAXREVERB_LATE_REVERB_GAIN, r.flLateReverbGain);
  fEffectf(fEffect, AL_EAXREVERB_LATE_REVERB_DELAY, r.flLateReverbDelay);
  fEffectfv(fEffect, AL_EAXREVERB_LATE_REVERB_PAN, r.flLateReverbPan);
  fEffectf(fEffect, AL_EAXREVERB_ECHO_TIME, r.flEchoTime);
  fEffectf(fEffect, AL_EAXREVERB_ECHO_DEPTH, r.flEchoDepth);
  fEffectf(fEffect, AL_EAXREVERB_MODULATION_TIME, r.flModulationTime);
  fEffectf(fEffect, AL_EAXREVERB_MODULATION_DEPTH, r.flModulationDepth);
  fEffectf(fEffect, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, r.flAirAbsorptionGainHF);
  fEffectf(fEffect, AL_EAXREVERB_HFREFERENCE, r.flHFReference);
  fEffectf(fEffect, AL_EAXREVERB_LFREFERENCE, r.flLFReference);
  fEffectf(fEffect, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, r.flRoomRolloffFactor);
  fEffecti(fEffect, AL_EAXREVERB_DECAY_HFLIMIT, r.iDecayHFLimit);
  // The slot copies the effect's parameters when it is attached.
  fSloti(fSlot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(fEffect));
}

TzpAudioHandle TzpOpenALDevice::SampleLoad(const void* aData, size_t aSize, uint32_t aMaxPlaybacks,
                                           const TzString& aName) {
  std::lock_guard lock(fMutex);
  // A sample allowed no playbacks is refused outright.
  if (!Ready() || aMaxPlaybacks == 0) return 0;
  TzDecoder decoder(static_cast<const uint8_t*>(aData), aSize);
  if (!decoder.IsOpen()) {
    LogAdd(u"Sound format not recognised: " + aName);
    return 0;
  }
  const int channels = decoder.Channels();
  // The length limit in frames: at 44100 Hz, 600 s gives 26,460,000 frames.
  const int64_t maxFrames = kMaxSampleSeconds * decoder.Rate();
  // One read buffer of 4096 interleaved frames, so a chunk of a stereo file is 8192 floats.
  std::vector<float> chunk(static_cast<size_t>(4096 * channels));
  std::vector<int16_t> pcm;
  for (;;) {
    const sf_count_t n = decoder.Read(chunk.data(), 4096);
    if (n == 0) break;
    // Each frame is mixed down by averaging its channels: a stereo frame (0.8, -0.2) becomes 0.3,
    // which gives 9830 in 16-bit.
    for (sf_count_t i = 0; i < n; ++i) {
      float sum = 0;
      for (int c = 0; c < channels; ++c) sum += chunk[static_cast<size_t>(i * channels + c)];
      pcm.push_back(ToPcm16(sum / static_cast<float>(channels)));
    }
    // Checked after each chunk, so a file can pass the limit by up to 4096 frames before it is
    // refused.
    if (static_cast<int64_t>(pcm.size()) > maxFrames) {
      LogAdd(u"Sound too long: " + aName);
      return 0;
    }
  }
  if (pcm.empty()) {
    LogAdd(u"Sound is empty: " + aName);
    return 0;
  }
  if (channels > 1) LogAdd(u"Sound mixed down to mono: " + aName);
  MakeCurrent();
  // Clears any stale error so the check below covers only the buffer creation and upload.
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(int16_t)),
               decoder.Rate());
  if (alGetError() != AL_NO_ERROR) {
    if (buffer) alDeleteBuffers(1, &buffer);
    return 0;
  }
  const TzpAudioHandle handle = NewHandle();
  TzSampleRec& sample = fSamples[handle];
  sample.Buffer = buffer;
  sample.Rate = static_cast<uint32_t>(decoder.Rate());
  // The playback limit is also capped by kAudioMaxPlaybacks.
  sample.MaxPlaybacks = std::min(aMaxPlaybacks, kAudioMaxPlaybacks);
  return handle;
}

void TzpOpenALDevice::SampleFree(TzpAudioHandle aSample) {
  std::lock_guard lock(fMutex);
  auto it = fSamples.find(aSample);
  if (!Ready() || it == fSamples.end()) return;
  MakeCurrent();
  // A copy of the handle list is needed because DropChannel removes each handle from the live list
  // while the loop runs.
  const std::vector<TzpAudioHandle> channels = it->second.Channels;
  for (TzpAudioHandle c : channels) DropChannel(c);
  alDeleteBuffers(1, &it->second.Buffer);
  fSamples.erase(it);
}

TzpAudioHandle TzpOpenALDevice::SampleGetChannel(TzpAudioHandle aSample) {
  std::lock_guard lock(fMutex);
  auto it = fSamples.find(aSample);
  if (!Ready() || it == fSamples.end()) return 0;
  MakeCurrent();
  // A full sample first reaps its finished channels. With MaxPlaybacks 3 and one of three channels
  // ended, that channel is dropped and the new one is allowed; if all three still play, 0 is
  // returned.
  if (it->second.Channels.size() >= it->second.MaxPlaybacks) ReapEnded(aSample);
  if (it->second.Channels.size() >= it->second.MaxPlaybacks) return 0;
  // A spatial source: positioned in the world, subject to roll-off and sent to the reverb slot.
  const ALuint source = AcquireSource(true);
  if (!source) return 0;
  alSourcei(source, AL_BUFFER, static_cast<ALint>(it->second.Buffer));
  const TzpAudioHandle handle = NewHandle();
  TzChannelRec& channel = fChannels[handle];
  channel.Sample = aSample;
  channel.Source = source;
  channel.Rate = it->second.Rate;
  // The global sample volume applies from the start, even before the caller sets a volume.
  ApplyGain(channel);
  it->second.Channels.push_back(handle);
  return handle;
}

// Every property is reset because a pooled source still carries the settings of its previous use.
ALuint TzpOpenALDevice::AcquireSource(bool aSpatial) {
  ALuint source = 0;
  if (!fFreeSources.empty()) {
    source = fFreeSources.back();
    fFreeSources.pop_back();
  } else {
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return 0;
  }
  const ALfloat zero[3] = {0, 0, 0};
  alSourcei(source, AL_LOOPING, AL_FALSE);
  alSourcef(source, AL_PITCH, 1.0f);
  alSourcef(source, AL_GAIN, 1.0f);
  alSourcefv(source, AL_POSITION, zero);
  alSourcefv(source, AL_VELOCITY, zero);
  // A very large maximum distance means the clamped model keeps attenuating with distance instead
  // of stopping at a fixed range.
  alSourcef(source, AL_MAX_DISTANCE, 1.0e6f);
  alSourcef(source, AL_REFERENCE_DISTANCE, 1.0f);
  if (aSpatial) {
    alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
    alSourcef(source, AL_ROLLOFF_FACTOR, fRollOff);
    if (fSloti) alSource3i(source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(fSlot), 0, AL_FILTER_NULL);
  } else {
    // Music: heard as it is, beside the listener and without the room.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    if (fSloti) alSource3i(source, AL_AUXILIARY_SEND_FILTER, AL_EFFECTSLOT_NULL, 0, AL_FILTER_NULL);
  }
  return source;
}

// The source is stopped and its buffer detached before pooling, so the buffer can later be deleted
// and the source reused cleanly.
void TzpOpenALDevice::ReleaseSource(ALuint aSource) {
  alSourceStop(aSource);
  alSourcei(aSource, AL_BUFFER, 0);
  fFreeSources.push_back(aSource);
}

// The gain is the channel volume times the global volume over 10000: volume 0.5 with a global of
// 8000 gives 0.4.
void TzpOpenALDevice::ApplyGain(const TzChannelRec& aChannel) {
  const int32_t global = fGlobal[aChannel.Stream ? gvStream : gvSample];
  alSourcef(aChannel.Source, AL_GAIN, std::max(0.0f, aChannel.Volume) * static_cast<float>(global) / 10000.0f);
}

TzpOpenALDevice::TzChannelRec* TzpOpenALDevice::FindChannel(TzpAudioHandle aChannel) {
  auto it = fChannels.find(aChannel);
  return it == fChannels.end() ? nullptr : &it->second;
}

// A stream's queue is cleared and its buffers deleted before its source goes back to the pool. A
// stream's Sample is 0, which is never a sample handle, so the list lookup finds nothing.
void TzpOpenALDevice::DropChannel(TzpAudioHandle aChannel) {
  auto it = fChannels.find(aChannel);
  if (it == fChannels.end()) return;
  TzChannelRec& channel = it->second;
  if (channel.Stream) {
    alSourceStop(channel.Source);
    alSourcei(channel.Source, AL_BUFFER, 0);
    alDeleteBuffers(kStreamBuffers, channel.Stream->Buffers);
  }
  ReleaseSource(channel.Source);
  if (auto s = fSamples.find(channel.Sample); s != fSamples.end()) {
    auto& list = s->second.Channels;
    list.erase(std::remove(list.begin(), list.end(), aChannel), list.end());
  }
  fChannels.erase(it);
}

// Only played sample channels whose source is AL_STOPPED are taken; a looping source stays playing
// and is never reaped. Handles are collected first because DropChannel erases from fChannels.
void TzpOpenALDevice::ReapEnded(TzpAudioHandle aOnlySample) {
  std::vector<TzpAudioHandle> ended;
  for (auto& [handle, channel] : fChannels) {
    if (channel.Stream || !channel.Started) continue;
    if (aOnlySample != 0 && channel.Sample != aOnlySample) continue;
    ALint state = AL_STOPPED;
    alGetSourcei(channel.Source, AL_SOURCE_STATE, &state);
    if (state != AL_STOPPED) continue;
    if (channel.Sync != 0) fEvents.push_back({aeSoundEnded, channel.SyncId});
    ended.push_back(handle);
  }
  for (TzpAudioHandle h : ended) DropChannel(h);
}

void TzpOpenALDevice::ChannelSetLoop(TzpAudioHandle aChannel, bool aLoop) {
  std::lock_guard lock(fMutex);
  TzChannelRec* channel = FindChannel(aChannel);
  // Streams are excluded.
  if (!Ready() || !channel || channel->Stream) return;
  MakeCurrent();
  alSourcei(channel->Source, AL_LOOPING, aLoop ? AL_TRUE : AL_FALSE);
}

// A paused stream resumes its queued audio. A stopped stream restarts through StartStream from
// wherever its decoder stands, since ChannelStop keeps the decoder's place. A playing sample
// channel is not restarted.
bool TzpOpenALDevice::ChannelPlay(TzpAudioHandle aChannel) {
  std::lock_guard lock(fMutex);
  TzChannelRec* channel = FindChannel(aChannel);
  if (!Ready() || !channel) return false;
  MakeCurrent();
  if (channel->Stream) {
    TzStreamState& s = *channel->Stream;
    if (s.Paused) {
      s.Paused = false;
      s.Running = true;
      alSourcePlay(channel->Source);
    } else if (!s.Running) {
      StartStream(*channel);
    }
  } else {
    ALint state = AL_INITIAL;
    alGetSourcei(channel->Source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) alSourcePlay(channel->Source);
    channel->Started = true;
  }
  if (fPaused) {
    // Started while the output is paused: it starts with the output.
    alSourcePause(channel->Source);
    // A channel is held at most once, so Start plays it only once.
    if (std::find(fHeldByPause.begin(), fHeldByPause.end(), aChannel) == fHeldByPause.end())
      fHeldByPause.push_back(aChannel);
  }
  return true;
}

// A stream that is not running reports false. The channel is removed from the held list so Start
// does not resume it.
bool TzpOpenALDevice::ChannelPause(TzpAudioHandle aChannel) {
  std::lock_guard lock(fMutex);
  TzChannelRec* channel = FindChannel(aChannel);
  if (!Ready() || !channel) return false;
  MakeCurrent();
  if (channel->Stream) {
    if (!channel->Stream->Running) return false;
    channel->Stream->Running = false;
    channel->Stream->Paused = true;
  }
  alSourcePause(channel->Source);
  fHeldByPause.erase(std::remove(fHeldByPause.begin(), fHeldByPause.end(), aChannel), fHeldByPause.end());
  return true;
}

// A sample channel is dropped, and its handle becomes invalid. A stream keeps its handle and can
// be played again.
bool TzpOpenALDevice::ChannelStop(TzpAudioHandle aChannel) {
  std::lock_guard lock(fMutex);
  TzChannelRec* channel = FindChannel(aChannel);
  if (!Ready() || !channel) return false;
  MakeCurrent();
  if (channel->Stream) {
    // The decoder keeps its place; the queued audio is dropped.
    channel->Stream->Running = false;
    channel->Stream->Paused = false;
    alSourceStop(channel->Source);
    alSourcei(channel->Source, AL_BUFFER, 0);
    return true;
  }
  DropChannel(aChannel);
  return true;
}

// Streams report the state they were asked for, not the source's state, so a stream paused only by
// the device-wide Pause still reads as playing.
TzpChannelState TzpOpenALDevice::ChannelIsActive(TzpAudioHandle aChannel) {
  std::lock_guard lock(fMutex);
  TzChannelRec* channel = FindChannel(aChannel);
  if (!Ready() || !channel) return csStopped;
  if (channel->Stream) {
    if (channel->Stream->Paused) return csPaused;
    return channel->Stream->Running ? csPlaying : csStopped;
  }
  MakeCurrent();
  ALint state = AL_STOPPED;
  alGetSourcei(channel->Source, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING) return csPlaying;
  if (state == AL_PAUSED) return csPaused;
  return csStopped;
}

void TzpOpenALDevice::ChannelSetVolume(TzpAudioHandle aChannel, float aVolume) {
  std::lock_guard lock(fMutex);
  TzChannelRec* channel = FindChannel(aChannel);
  if (!Ready() || !channel) return;
  MakeCurrent();
  // NaN becomes 0, other values are clamped to 0 to 1.
  channel->Volume = (aVolume == aVolume) ? std::clamp(aVolume, 0.0f, 1.0f) : 0.0f;
  ApplyGain(*channel);
}

void TzpOpenALDevice::ChannelSetPan(TzpAudioHandle aChannel, float aPan) {
  std::lock_guard lock(fMutex);
  TzChannelRec* channel = FindChannel(aChannel);
  if (!Ready() || !channel) return;
  // Streams apply it as they decode; 3D channels are placed by their position.
  const float pan = (aPan == aPan) ? std::clamp(aPan, -1.0f, 1.0f) : 0.0f;
  // An unchanged pan returns early, so repeated calls do not restart the stream's decoding. For
  // sample channels the value is only stored.
  if (pan == channel->Pan) return;
  channel->Pan = pan;
  if (channel->Stream && channel->Stream->Running) {
    MakeCurrent();
    RestartStreamAtPlayPosition(*channel);
  }
}

uint32_t TzpOpenALDevice::ChannelGetDefaultFrequency(TzpAudioHandle aChannel) {
  std::lock_guard lock(fMutex);
  TzChannelRec* channel = FindChannel(aChannel);
  // The rate recorded when the channel was created, or 0 for an unknown handle or before Init.
  return Ready() && channel ? channel->Rate : 0;
}

void TzpOpenALDevice::ChannelSetFrequency(TzpAudioHandle aChannel, uint32_t aFrequency) {
  std::lock_guard lock(fMutex);
  TzChannelRec* channel = FindChannel(aChannel);
  if (!Ready() || !channel || channel->Rate == 0) return;
  MakeCurrent();
  // Pitch is the requested rate over the recorded one: 22050 on a 44100 Hz channel gives 0.5. A
  // request of 0 resets to 1, and extremes are clamped, so 1,000,000 on 44100 gives 10.
  const float pitch = aFrequency == 0 ? 1.0f : static_cast<float>(aFrequency) / static_cast<float>(channel->Rate);
  alSourcef(channel->Source, AL_PITCH, std::clamp(pitch, 0.05f, 10.0f));
}

void TzpOpenALDevice::ChannelSet3DPosition(TzpAudioHandle aChannel, const TzPoint3f& aPosition,
                                           const TzPoint3f& aVelocity) {
  std::lock_guard lock(fMutex);
  TzChannelRec* channel = FindChannel(aChannel);
  // Streams play relative to the listener and ignore positions.
  if (!Ready() || !channel || channel->Stream) return;
  MakeCurrent();
  ALfloat p[3], v[3];
  ToAL(aPosition, p);
  ToAL(aVelocity, v);
  alSourcefv(channel->Source, AL_POSITION, p);
  alSourcefv(channel->Source, AL_VELOCITY, v);
}

// A new sync replaces any earlier one on the channel. ReapEnded reports it once the channel has
// ended.
TzpAudioHandle TzpOpenALDevice::ChannelSetEndSync(TzpAudioHandle aChannel, uint64_t aId) {
  std::lock_guard lock(fMutex);
  TzChannelRec* channel = FindChannel(aChannel);
  if (!Ready() || !channel || channel->Stream) return 0;
  channel->SyncId = aId;
  channel->Sync = NewHandle();
  return channel->Sync;
}

// Reported by ServiceStreams when the stream has played to its end and is dropped.
TzpAudioHandle TzpOpenALDevice::StreamSetFreeSync(TzpAudioHandle aStream, uint64_t aId) {
  std::lock_guard lock(fMutex);
  TzChannelRec* channel = FindChannel(aStream);
  if (!Ready() || !channel || !channel->Stream) return 0;
  channel->SyncId = aId;
  channel->Sync = NewHandle();
  return channel->Sync;
}

void TzpOpenALDevice::ChannelRemoveSync(TzpAudioHandle aChannel, TzpAudioHandle aSync) {
  std::lock_guard lock(fMutex);
  TzChannelRec* channel = FindChannel(aChannel);
  // Only the matching sync handle clears it, so an old sync handle cannot remove a newer one.
  if (!channel || aSync == 0 || channel->Sync != aSync) return;
  channel->Sync = 0;
  channel->SyncId = 0;
}

// The bytes are moved into the state before the decoder is built, so the decoder points into
// memory that the stream itself keeps alive.
TzpAudioHandle TzpOpenALDevice::StreamCreate(std::shared_ptr<const std::vector<uint8_t>> aBytes,
                                             const TzString& aName) {
  std::lock_guard lock(fMutex);
  if (!Ready() || !aBytes || aBytes->empty()) return 0;
  auto state = std::make_unique<TzStreamState>();
  state->Bytes = std::move(aBytes);
  state->Decoder = std::make_unique<TzDecoder>(state->Bytes->data(), state->Bytes->size());
  if (!state->Decoder->IsOpen()) {
    LogAdd(u"Music format not recognised: " + aName);
    return 0;
  }
  MakeCurrent();
  alGetError();
  alGenBuffers(kStreamBuffers, state->Buffers);
  if (alGetError() != AL_NO_ERROR) return 0;
  const ALuint source = AcquireSource(false);
  if (!source) {
    alDeleteBuffers(kStreamBuffers, state->Buffers);
    return 0;
  }
  // Scratch holds one chunk of input frames; Pcm holds the same frame count in stereo, since the
  // output is always two channels.
  state->Scratch.resize(static_cast<size_t>(kStreamChunkFrames * state->Decoder->Channels()));
  state->Pcm.resize(static_cast<size_t>(kStreamChunkFrames * 2));
  const TzpAudioHandle handle = NewHandle();
  TzChannelRec& channel = fChannels[handle];
  channel.Source = source;
  channel.Rate = static_cast<uint32_t>(state->Decoder->Rate());
  channel.Stream = std::move(state);
  ApplyGain(channel);
  return handle;
}

// Only stream handles are accepted, and dropping a stream here queues no event.
void TzpOpenALDevice::StreamFree(TzpAudioHandle aStream) {
  std::lock_guard lock(fMutex);
  TzChannelRec* channel = FindChannel(aStream);
  if (!Ready() || !channel || !channel->Stream) return;
  MakeCurrent();
  DropChannel(aStream);
}

// After the end of the file nothing more is read. False means this buffer was not queued.
bool TzpOpenALDevice::FillStreamBuffer(TzChannelRec& aChannel, ALuint aBuffer) {
  TzStreamState& s = *aChannel.Stream;
  if (s.Eof) return false;
  const int channels = s.Decoder->Channels();
  const sf_count_t n = s.Decoder->Read(s.Scratch.data(), kStreamChunkFrames);
  if (n == 0) {
    s.Eof = true;
    return false;
  }
  // Balance: a positive pan lowers the left side, a negative one the right.
  const float left = aChannel.Pan > 0 ? 1.0f - aChannel.Pan : 1.0f;
  const float right = aChannel.Pan < 0 ? 1.0f + aChannel.Pan : 1.0f;
  for (sf_count_t i = 0; i < n; ++i) {
    const float* frame = &s.Scratch[static_cast<size_t>(i * channels)];
    const float l = frame[0];
    // A mono file fills both sides with the same value; channels past the second are not heard.
    const float r = channels > 1 ? frame[1] : frame[0];
    s.Pcm[static_cast<size_t>(i * 2)] = ToPcm16(l * left);
    s.Pcm[static_cast<size_t>(i * 2 + 1)] = ToPcm16(r * right);
  }
  alBufferData(aBuffer, AL_FORMAT_STEREO16, s.Pcm.data(), static_cast<ALsizei>(n * 2 * sizeof(int16_t)),
               static_cast<ALsizei>(aChannel.Rate));
  // The frame count is recorded by buffer name so RestartStreamAtPlayPosition can tell how much
  // decoded audio is still unheard.
  for (int i = 0; i < kStreamBuffers; ++i)
    if (s.Buffers[i] == aBuffer) s.BufferFrames[i] = n;
  s.DecodedFrames += n;
  alSourceQueueBuffers(aChannel.Source, 1, &aBuffer);
  return true;
}

// Stopping and detaching clears any old queue, then up to four chunks are queued from the
// decoder's current place. A stream already at its end queues nothing, so the next service pass
// finds it stopped, empty and ended, and frees it.
void TzpOpenALDevice::StartStream(TzChannelRec& aChannel) {
  TzStreamState& s = *aChannel.Stream;
  alSourceStop(aChannel.Source);
  alSourcei(aChannel.Source, AL_BUFFER, 0);
  for (ALuint buffer : s.Buffers)
    if (!FillStreamBuffer(aChannel, buffer)) break;
  s.Running = true;
  s.Paused = false;
  alSourcePlay(aChannel.Source);
}

void TzpOpenALDevice::RestartStreamAtPlayPosition(TzChannelRec& aChannel) {
  TzStreamState& s = *aChannel.Stream;
  ALint queued = 0, offset = 0;
  alGetSourcei(aChannel.Source, AL_BUFFERS_QUEUED, &queued);
  alGetSourcei(aChannel.Source, AL_SAMPLE_OFFSET, &offset);
  // Created before the stop so that every queued buffer, played or not, can be unqueued and
  // counted.
  std::vector<ALuint> buffers(static_cast<size_t>(queued));
  sf_count_t queuedFrames = 0;
  alSourceStop(aChannel.Source);
  if (queued > 0) alSourceUnqueueBuffers(aChannel.Source, queued, buffers.data());
  for (ALuint b : buffers)
    for (int i = 0; i < kStreamBuffers; ++i)
      if (s.Buffers[i] == b) queuedFrames += s.BufferFrames[i];
  // The heard position is decoded frames minus queued frames plus the offset into the queue. For
  // example, 40000 decoded, 32768 queued and offset 1000 gives 8232.
  const sf_count_t heard = std::max<sf_count_t>(0, s.DecodedFrames - queuedFrames + offset);
  if (!s.Decoder->Seek(heard)) {
    // Not seekable: the queued audio is lost, the new balance starts with the next chunk.
    s.Decoder->Seek(s.DecodedFrames);
  } else {
    s.DecodedFrames = heard;
    s.Eof = false;
  }
  for (ALuint buffer : s.Buffers)
    if (!FillStreamBuffer(aChannel, buffer)) break;
  alSourcePlay(aChannel.Source);
  // Re-paused at once if the output is paused, so the refill is heard only when Start resumes it.
  if (fPaused) alSourcePause(aChannel.Source);
}

// Each played buffer is unqueued and refilled. After the end of the file, FillStreamBuffer queues
// nothing, so the queue shrinks until the source stops empty.
void TzpOpenALDevice::ServiceStreams() {
  std::vector<TzpAudioHandle> finished;
  for (auto& [handle, channel] : fChannels) {
    if (!channel.Stream || !channel.Stream->Running) continue;
    ALint processed = 0;
    alGetSourcei(channel.Source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
      ALuint buffer = 0;
      alSourceUnqueueBuffers(channel.Source, 1, &buffer);
      FillStreamBuffer(channel, buffer);
    }
    ALint state = AL_STOPPED, queued = 0;
    alGetSourcei(channel.Source, AL_SOURCE_STATE, &state);
    alGetSourcei(channel.Source, AL_BUFFERS_QUEUED, &queued);
    // Playing and paused sources are left alone.
    if (state == AL_PLAYING || state == AL_PAUSED) continue;
    if (queued > 0) {
      alSourcePlay(channel.Source);  // ran dry before we refilled it: go on
    } else if (channel.Stream->Eof) {
      finished.push_back(handle);
    }
  }
  for (TzpAudioHandle h : finished) {
    // Every collected handle is still in the map, since nothing was dropped during the scan.
    TzChannelRec& channel = fChannels[h];
    if (channel.Sync != 0) fEvents.push_back({aeStreamFreed, channel.SyncId});
    DropChannel(h);
  }
}

bool TzpOpenALDevice::OutputConnected() {
  // Without the disconnect extension, the output is always taken as connected.
  if (!fHasDisconnect) return true;
  ALCint connected = ALC_TRUE;
  alcGetIntegerv(fDevice, ALC_CONNECTED, 1, &connected);
  return connected != ALC_FALSE;
}

void TzpOpenALDevice::ThreadMain() {
  std::unique_lock lock(fMutex);
  while (!fQuit) {
    // The wait releases the mutex, so callers run between passes; the thread holds it for the
    // whole pass.
    fWake.wait_for(lock, kStreamPeriod, [this] { return fQuit; });
    if (fQuit) break;
    // While the output is paused nothing is serviced or reaped.
    if (fPaused) continue;
    MakeCurrent();
    // Once set, fLost stays set until the next Init.
    if (!fLost && !OutputConnected()) fLost = true;
    if (!fLost) ServiceStreams();
    // Ended sounds are still reported, so their objects do not pile up in the game.
    ReapEnded(0);
  }
  // Clears this thread's context before the thread exits.
  if (fSetThreadContext) fSetThreadContext(nullptr);
}

std::vector<TzpAudioEvent> TzpOpenALDevice::TakeEvents() {
  std::vector<TzpAudioEvent> events;
  bool logLost = false;
  {
    std::lock_guard lock(fMutex);
    // Swapping leaves fEvents empty, so each event is delivered once.
    events.swap(fEvents);
    logLost = fLost && !fLostLogged;
    if (logLost) fLostLogged = true;
  }
  // Logged here, on the caller's thread: the log is not the device thread's to write.
  if (logLost) LogAdd(u"Sound output lost: playing on silent");
  return events;
}

// aBuffer must hold aFrames × 2 floats, matching the stereo float format set in Init for loopback.
bool TzpOpenALDevice::RenderFrames(float* aBuffer, uint32_t aFrames) {
  std::lock_guard lock(fMutex);
  if (!Ready() || !fRenderSamples || !aBuffer) return false;
  MakeCurrent();
  // Mixed in slices so streams are refilled between them as they would be in real time.
  constexpr uint32_t kSlice = 256;
  for (uint32_t done = 0; done < aFrames; done += kSlice) {
    // 600 frames are rendered as slices of 256, 256 and 88.
    const uint32_t n = std::min(kSlice, aFrames - done);
    fRenderSamples(fDevice, aBuffer + static_cast<size_t>(done) * 2, static_cast<ALCsizei>(n));
    if (!fLost && !OutputConnected()) fLost = true;
    if (!fLost) ServiceStreams();
  }
  // Finished sample channels are reaped once, after all slices.
  ReapEnded(0);
  return true;
}

}  // namespace

// A device on the default real output.
std::unique_ptr<TzpAudioDevice> zpCreateAudioDevice() { return std::make_unique<TzpOpenALDevice>(false); }

// A loopback device that renders only through RenderFrames.
std::unique_ptr<TzpAudioDevice> zpCreateLoopbackAudioDevice() { return std::make_unique<TzpOpenALDevice>(true); }
