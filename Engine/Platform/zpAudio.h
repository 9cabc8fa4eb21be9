// The audio device: 3D samples with a bounded number of playbacks, self-freeing music streams,
// global volumes 0..10000, listener and source positions, room reverb presets, device pause.
// Positions and vectors are in left-handed audio axes (x right, y up, z forward).
//
// End-of-sound and stream-freed notifications are never delivered on the device's thread: the
// device queues them by the id the caller registered, and the caller drains the queue on its
// own thread with TakeEvents.
//
// Without an output device every call does nothing and returns 0 / false, so the game runs
// silent. An output lost while playing (unplugged, sound server gone) is logged once; streams
// then stay where they are, undecoded, and ended sounds are still reported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "../Core/zTypes.h"

using TzpAudioHandle = uint32_t;  // 0 = none

enum TzpGlobalVolume : uint8_t { gvSample, gvStream, gvMusic };

// What a channel is doing (the numbering callers compare against).
enum TzpChannelState : uint8_t { csStopped = 0, csPlaying = 1, csStalled = 2, csPaused = 3 };

enum TzpAudioEventKind : uint8_t {
  aeSoundEnded,  // a one-shot channel with an end sync finished playing
  aeStreamFreed  // a stream reached its end and freed itself
};

struct TzpAudioEvent {
  TzpAudioEventKind Kind;
  uint64_t Id;  // what the caller registered with the sync
};

// Most playbacks one sample may have at once.
constexpr uint32_t kAudioMaxPlaybacks = 128;
// Environments 0..25; 0 is generic and dry.
constexpr int32_t kAudioEnvironmentCount = 26;

class TzpAudioDevice {
 public:
  virtual ~TzpAudioDevice() = default;

  // Opens the output at aFrequency and starts it. False when there is no device.
  virtual bool Init(uint32_t aFrequency) = 0;
  // Starts or resumes the whole output.
  virtual bool Start() = 0;
  // Pauses the whole output (every channel keeps its place).
  virtual bool Pause() = 0;
  // Stops the output; Free closes the device (every sample and stream goes with it).
  virtual void Stop() = 0;
  virtual void Free() = 0;

  // aDistance: metres per unit; aRollOff: distance attenuation; aDoppler: Doppler strength.
  virtual void Set3DFactors(float aDistance, float aRollOff, float aDoppler) = 0;
  // aValue in 0..10000 (clamped).
  virtual void SetGlobalVolume(TzpGlobalVolume aKind, int32_t aValue) = 0;
  virtual void Set3DPosition(const TzPoint3f& aPosition, const TzPoint3f& aVelocity, const TzPoint3f& aFront,
                             const TzPoint3f& aTop) = 0;
  // Makes the 3D changes since the last call take effect.
  virtual void Apply3D() = 0;
  // Room reverb preset 0..25 for the 3D channels; 0 (generic) is dry.
  virtual void SetEnvironment(int32_t aEnvironment) = 0;

  // Decodes a whole file (WAV, OGG, MP3, …) from memory into a 3D sample; stereo is mixed down
  // to mono. aName only names the sample in log lines. 0 when the bytes cannot be decoded.
  virtual TzpAudioHandle SampleLoad(const void* aData, size_t aSize, uint32_t aMaxPlaybacks,
                                    const TzString& aName) = 0;
  // Stops the sample's channels and frees it.
  virtual void SampleFree(TzpAudioHandle aSample) = 0;
  // A new channel of the sample; 0 when all its playbacks are in use.
  virtual TzpAudioHandle SampleGetChannel(TzpAudioHandle aSample) = 0;

  // Channels: sample channels and streams alike.
  virtual void ChannelSetLoop(TzpAudioHandle aChannel, bool aLoop) = 0;
  // Starts, or resumes a paused channel.
  virtual bool ChannelPlay(TzpAudioHandle aChannel) = 0;
  virtual bool ChannelPause(TzpAudioHandle aChannel) = 0;
  // Stops the channel. A stopped stream stays until it is freed; play continues it.
  virtual bool ChannelStop(TzpAudioHandle aChannel) = 0;
  virtual TzpChannelState ChannelIsActive(TzpAudioHandle aChannel) = 0;
  // Own volume 0..1 (times the channel kind's global volume).
  virtual void ChannelSetVolume(TzpAudioHandle aChannel, float aVolume) = 0;
  // Balance −1..1 for streams; 3D channels ignore it (their position places them).
  virtual void ChannelSetPan(TzpAudioHandle aChannel, float aPan) = 0;
  virtual uint32_t ChannelGetDefaultFrequency(TzpAudioHandle aChannel) = 0;
  // Playback rate in Hz; 0 restores the default.
  virtual void ChannelSetFrequency(TzpAudioHandle aChannel, uint32_t aFrequency) = 0;
  virtual void ChannelSet3DPosition(TzpAudioHandle aChannel, const TzPoint3f& aPosition,
                                    const TzPoint3f& aVelocity) = 0;
  // Queues aeSoundEnded(aId) once when a one-shot channel ends. Returns the sync, 0 on failure.
  virtual TzpAudioHandle ChannelSetEndSync(TzpAudioHandle aChannel, uint64_t aId) = 0;
  // Queues aeStreamFreed(aId) when the stream frees itself at its end (not when freed by
  // StreamFree). Returns the sync, 0 on failure.
  virtual TzpAudioHandle StreamSetFreeSync(TzpAudioHandle aStream, uint64_t aId) = 0;
  virtual void ChannelRemoveSync(TzpAudioHandle aChannel, TzpAudioHandle aSync) = 0;

  // A stream decoded in chunks on the device's thread while it plays; it frees itself when it
  // ends. The device keeps aBytes alive as long as it reads them. 0 when they cannot be decoded.
  virtual TzpAudioHandle StreamCreate(std::shared_ptr<const std::vector<uint8_t>> aBytes, const TzString& aName) = 0;
  virtual void StreamFree(TzpAudioHandle aStream) = 0;

  // The notifications queued since the last call, oldest first.
  virtual std::vector<TzpAudioEvent> TakeEvents() = 0;

  // Loopback devices only: mixes aFrames stereo float frames into aBuffer (interleaved L, R).
  virtual bool RenderFrames(float* aBuffer, uint32_t aFrames) {
    (void)aBuffer;
    (void)aFrames;
    return false;
  }
};

// The system's default output device (ALSOFT_DRIVERS picks the back end).
std::unique_ptr<TzpAudioDevice> zpCreateAudioDevice();
// A device that renders only when asked (RenderFrames), for tests that listen to the output.
std::unique_ptr<TzpAudioDevice> zpCreateLoopbackAudioDevice();
