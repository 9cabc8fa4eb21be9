// A device that records every call and plays nothing; tests end sounds and streams by hand.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/zStrings.h"
#include "Platform/zpAudio.h"

// Records calls as text lines and keeps samples, channels and streams in maps keyed by handle;
// nothing plays, so ends arrive only through EndChannel and EndStream.
class TzFakeAudioDevice : public TzpAudioDevice {
 public:
  // One record per sample channel or stream, both kept in mChannels.
  struct Channel {
    TzpAudioHandle Sample = 0;  // 0 for streams
    bool Loop = false;
    bool Playing = false;
    bool Paused = false;
    bool Stopped = false;
    float Volume = 1;
    float Pan = 0;
    // Set to 22050 for sample channels and 44100 for streams when created.
    uint32_t Frequency = 0;
    TzPoint3f Position;
    // The handle of the current end or free sync, 0 when none is set; SyncId is what the event
    // later carries.
    TzpAudioHandle Sync = 0;
    uint64_t SyncId = 0;
  };

  bool Init(uint32_t aFrequency) override {
    Log("Init " + std::to_string(aFrequency));
    return true;
  }
  bool Start() override {
    Log("Start");
    return true;
  }
  bool Pause() override {
    Log("Pause");
    return true;
  }
  void Stop() override { Log("Stop"); }
  void Free() override { Log("Free"); }
  void Set3DFactors(float aDistance, float aRollOff, float aDoppler) override {
    Log("Set3DFactors " + Num(aDistance) + " " + Num(aRollOff) + " " + Num(aDoppler));
  }
  // aKind indexes a three-entry array, so it must be 0 to 2; -1 in mGlobal means never set.
  void SetGlobalVolume(TzpGlobalVolume aKind, int32_t aValue) override {
    mGlobal[aKind] = aValue;
    Log("SetGlobalVolume " + std::to_string(aKind) + " " + std::to_string(aValue));
  }
  void Set3DPosition(const TzPoint3f& aPosition, const TzPoint3f& aVelocity, const TzPoint3f& aFront,
                     const TzPoint3f& aTop) override {
    mListener = aPosition;
    mListenerVelocity = aVelocity;
    mFront = aFront;
    mTop = aTop;
    Log("Set3DPosition");
  }
  // Only counted, not logged.
  void Apply3D() override { ++mApplyCount; }
  void SetEnvironment(int32_t aEnvironment) override {
    mEnvironments.push_back(aEnvironment);
    Log("SetEnvironment " + std::to_string(aEnvironment));
  }
  TzpAudioHandle SampleLoad(const void* aData, size_t aSize, uint32_t aMaxPlaybacks, const TzString& aName) override {
    // The call is logged before null or empty data is refused, so tests see rejected loads too;
    // accepted bytes are copied into mSamples.
    Log("SampleLoad " + ToUtf8(aName) + " " + std::to_string(aSize) + " " + std::to_string(aMaxPlaybacks));
    if (!aData || aSize == 0) return 0;
    // Samples, channels, syncs and streams share one counter, so handles start at 1 and are never
    // reused: a load gives 1, its channel 2 and an end sync on it 3.
    const TzpAudioHandle h = ++mLastHandle;
    mSamples[h] = std::string(static_cast<const char*>(aData), aSize);
    return h;
  }
  void SampleFree(TzpAudioHandle aSample) override {
    Log("SampleFree " + std::to_string(aSample));
    // Channels made from the sample keep their records.
    mSamples.erase(aSample);
  }
  TzpAudioHandle SampleGetChannel(TzpAudioHandle aSample) override {
    // mRefuseChannels lets a test make channel creation fail; an unknown sample also gives 0.
    if (!mSamples.count(aSample) || mRefuseChannels) return 0;
    const TzpAudioHandle h = ++mLastHandle;
    mChannels[h].Sample = aSample;
    mChannels[h].Frequency = 22050;
    return h;
  }
  void ChannelSetLoop(TzpAudioHandle aChannel, bool aLoop) override {
    if (auto* c = Find(aChannel)) c->Loop = aLoop;
  }
  bool ChannelPlay(TzpAudioHandle aChannel) override {
    auto* c = Find(aChannel);
    if (!c) return false;
    c->Playing = true;
    c->Paused = false;
    c->Stopped = false;
    return true;
  }
  // Playing stays true, so ChannelIsActive reports csPaused rather than csStopped.
  bool ChannelPause(TzpAudioHandle aChannel) override {
    auto* c = Find(aChannel);
    if (!c) return false;
    c->Paused = true;
    return true;
  }
  bool ChannelStop(TzpAudioHandle aChannel) override {
    auto* c = Find(aChannel);
    if (!c) return false;
    c->Playing = false;
    c->Stopped = true;
    Log("ChannelStop " + std::to_string(aChannel));
    return true;
  }
  TzpChannelState ChannelIsActive(TzpAudioHandle aChannel) override {
    auto* c = Find(aChannel);
    if (!c || !c->Playing) return csStopped;
    return c->Paused ? csPaused : csPlaying;
  }
  void ChannelSetVolume(TzpAudioHandle aChannel, float aVolume) override {
    if (auto* c = Find(aChannel)) c->Volume = aVolume;
  }
  void ChannelSetPan(TzpAudioHandle aChannel, float aPan) override {
    if (auto* c = Find(aChannel)) c->Pan = aPan;
  }
  // Always 22050 for a known handle, whatever Frequency holds.
  uint32_t ChannelGetDefaultFrequency(TzpAudioHandle aChannel) override { return Find(aChannel) ? 22050 : 0; }
  void ChannelSetFrequency(TzpAudioHandle aChannel, uint32_t aFrequency) override {
    if (auto* c = Find(aChannel)) c->Frequency = aFrequency;
  }
  void ChannelSet3DPosition(TzpAudioHandle aChannel, const TzPoint3f& aPosition, const TzPoint3f&) override {
    if (auto* c = Find(aChannel)) c->Position = aPosition;
  }
  // A second call replaces the earlier sync and returns a new handle.
  TzpAudioHandle ChannelSetEndSync(TzpAudioHandle aChannel, uint64_t aId) override {
    auto* c = Find(aChannel);
    if (!c) return 0;
    c->Sync = ++mLastHandle;
    c->SyncId = aId;
    return c->Sync;
  }
  TzpAudioHandle StreamSetFreeSync(TzpAudioHandle aStream, uint64_t aId) override {
    // Streams live in mChannels too, so a free sync is the same record as an end sync.
    return ChannelSetEndSync(aStream, aId);
  }
  void ChannelRemoveSync(TzpAudioHandle aChannel, TzpAudioHandle aSync) override {
    Log("ChannelRemoveSync " + std::to_string(aChannel));
    // A stale sync handle leaves the current sync in place.
    if (auto* c = Find(aChannel); c && c->Sync == aSync) c->Sync = 0;
  }
  TzpAudioHandle StreamCreate(std::shared_ptr<const std::vector<uint8_t>> aBytes, const TzString& aName) override {
    Log("StreamCreate " + ToUtf8(aName));
    if (!aBytes || aBytes->empty()) return 0;
    // A stream is a mChannels entry with Sample 0; its name stays in mStreamNames even after
    // StreamFree.
    const TzpAudioHandle h = ++mLastHandle;
    mChannels[h].Frequency = 44100;
    mStreamBytes[h] = aBytes;
    mStreamNames[h] = aName;
    return h;
  }
  // Queues no event, unlike EndStream.
  void StreamFree(TzpAudioHandle aStream) override {
    Log("StreamFree " + std::to_string(aStream));
    mChannels.erase(aStream);
    mStreamBytes.erase(aStream);
  }
  std::vector<TzpAudioEvent> TakeEvents() override {
    std::vector<TzpAudioEvent> events;
    // Swapping hands over the queued events and leaves the queue empty, so each event is taken
    // once.
    events.swap(mEvents);
    return events;
  }

  // What the device thread would do when a one-shot channel reaches its end.
  void EndChannel(TzpAudioHandle aChannel) {
    auto* c = Find(aChannel);
    if (!c) return;
    c->Playing = false;
    // The channel record stays; an event is queued only when a sync was set.
    if (c->Sync != 0) mEvents.push_back({aeSoundEnded, c->SyncId});
  }
  // What the device thread would do when a stream reaches its end: it frees itself.
  void EndStream(TzpAudioHandle aStream) {
    auto* c = Find(aStream);
    if (!c) return;
    // The event is queued before the record goes, while SyncId can still be read.
    if (c->Sync != 0) mEvents.push_back({aeStreamFreed, c->SyncId});
    mChannels.erase(aStream);
    mStreamBytes.erase(aStream);
  }
  Channel* Find(TzpAudioHandle aChannel) {
    auto it = mChannels.find(aChannel);
    return it == mChannels.end() ? nullptr : &it->second;
  }
  bool Logged(const std::string& aLine) const {
    for (const auto& l : mLog)
      if (l == aLine) return true;
    return false;
  }

  // Cleared with the device, unlike mJournal.
  std::vector<std::string> mLog;
  std::map<TzpAudioHandle, std::string> mSamples;
  std::map<TzpAudioHandle, Channel> mChannels;
  std::map<TzpAudioHandle, std::shared_ptr<const std::vector<uint8_t>>> mStreamBytes;
  std::map<TzpAudioHandle, TzString> mStreamNames;
  std::vector<TzpAudioEvent> mEvents;
  std::vector<int32_t> mEnvironments;
  int32_t mGlobal[3] = {-1, -1, -1};
  TzPoint3f mListener, mListenerVelocity, mFront, mTop;
  int mApplyCount = 0;
  bool mRefuseChannels = false;
  // The calls, also readable after the device is gone.
  std::shared_ptr<std::vector<std::string>> mJournal = std::make_shared<std::vector<std::string>>();
  TzpAudioHandle mLastHandle = 0;

 private:
  void Log(const std::string& aLine) {
    mLog.push_back(aLine);
    if (mJournal) mJournal->push_back(aLine);
  }
  // Formats with %g, so 1 gives "1" and 0.5 gives "0.5".
  static std::string Num(float aValue) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", static_cast<double>(aValue));
    return b;
  }
};
