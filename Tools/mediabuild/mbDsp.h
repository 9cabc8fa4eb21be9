// Small signal-processing kit for the sound and music generators.
#pragma once

#include <cmath>
#include <vector>

#include "mbCommon.h"

// RBJ biquad.
class TzMbBiquad {
 public:
  enum Kind { kLowPass, kHighPass, kBandPass, kPeak };
  TzMbBiquad() = default;
  TzMbBiquad(Kind aKind, double aFreq, double aQ, double aRate, double aGainDb = 0.0) { Set(aKind, aFreq, aQ, aRate, aGainDb); }
  void Set(Kind aKind, double aFreq, double aQ, double aRate, double aGainDb = 0.0) {
    // The frequency is held between 10 Hz and 0.45 of the rate. At 44100 Hz that tops out at 19845
    // Hz.
    aFreq = MbClamp(aFreq, 10.0, aRate * 0.45);
    const double w = 2.0 * kMbPi * aFreq / aRate;
    const double cw = std::cos(w), sw = std::sin(w);
    // The bandwidth term comes from Q, so aQ must not be zero.
    const double alpha = sw / (2.0 * aQ);
    double b0 = 0, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
    switch (aKind) {
      case kLowPass: b0 = (1 - cw) / 2; b1 = 1 - cw; b2 = (1 - cw) / 2; a0 = 1 + alpha; a1 = -2 * cw; a2 = 1 - alpha; break;
      case kHighPass: b0 = (1 + cw) / 2; b1 = -(1 + cw); b2 = (1 + cw) / 2; a0 = 1 + alpha; a1 = -2 * cw; a2 = 1 - alpha; break;
      case kBandPass: b0 = alpha; b1 = 0; b2 = -alpha; a0 = 1 + alpha; a1 = -2 * cw; a2 = 1 - alpha; break;
      case kPeak: {
        // A is the square root of the linear gain: +12 dB gives A ≈ 1.995.
        const double A = std::pow(10.0, aGainDb / 40.0);
        b0 = 1 + alpha * A; b1 = -2 * cw; b2 = 1 - alpha * A; a0 = 1 + alpha / A; a1 = -2 * cw; a2 = 1 - alpha / A;
        break;
      }
    }
    // Dividing by a0 here spares Process a division per sample.
    fB0 = b0 / a0; fB1 = b1 / a0; fB2 = b2 / a0; fA1 = a1 / a0; fA2 = a2 / a0;
  }
  // Two state values carry over between calls. Set does not reset them, so retuning mid-stream
  // keeps the filter's memory.
  double Process(double x) {
    const double y = fB0 * x + fZ1;
    fZ1 = fB1 * x - fA1 * y + fZ2;
    fZ2 = fB2 * x - fA2 * y;
    return y;
  }

 private:
  double fB0 = 1, fB1 = 0, fB2 = 0, fA1 = 0, fA2 = 0, fZ1 = 0, fZ2 = 0;
};

// One-pole low-pass, cheap enough to retune every sample.
class TzMbOnePole {
 public:
  // A cutoff of 0 gives fA 0, and the output then holds its value. The default fA 1 passes input
  // straight through.
  void SetCutoff(double aFreq, double aRate) { fA = 1.0 - std::exp(-2.0 * kMbPi * aFreq / aRate); }
  double Process(double x) { return fY += fA * (x - fY); }
  double Value() const { return fY; }

 private:
  double fA = 1.0, fY = 0.0;
};

// Stereo-spreadable room: eight damped combs and four all-passes per channel. Eight combs
// and a moderate feedback keep held chords from ringing on a single comb's resonance.
class TzMbReverb {
 public:
  TzMbReverb(double aRate, double aRoomSize, double aDamping, int aSpread) {
    static const int kCombs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int kAllPasses[4] = {556, 441, 341, 225};
    const double scale = aRate / 44100.0;
    // aSpread is added before scaling by rate/44100, so two instances with different spreads get
    // different delay lengths.
    for (int i = 0; i < 8; ++i) fComb[i].assign(static_cast<size_t>((kCombs[i] + aSpread) * scale), 0.0f);
    for (int i = 0; i < 4; ++i) fAll[i].assign(static_cast<size_t>((kAllPasses[i] + aSpread) * scale), 0.0f);
    // Feedback runs from 0.7 to 0.9 as the room size goes from 0 to 1.
    fFeedback = 0.7 + 0.2 * MbClamp(aRoomSize, 0.0, 1.0);
    fDamp = aDamping;
  }
  float Process(float x) {
    double sum = 0.0;
    for (int i = 0; i < 8; ++i) {
      std::vector<float>& b = fComb[i];
      float& cell = b[fCombPos[i]];
      const double y = cell;
      // Each comb's feedback passes through a one-pole low-pass weighted by aDamping, so high
      // frequencies die sooner.
      fStore[i] = y * (1.0 - fDamp) + fStore[i] * fDamp;
      cell = static_cast<float>(x + fStore[i] * fFeedback);
      if (++fCombPos[i] >= b.size()) fCombPos[i] = 0;
      sum += y;
    }
    // The eight comb outputs are averaged before the all-pass chain.
    double out = sum * 0.125;
    for (int i = 0; i < 4; ++i) {
      std::vector<float>& b = fAll[i];
      float& cell = b[fAllPos[i]];
      const double buf = cell;
      // The all-pass uses a fixed 0.5 gain. It spreads echoes in time without changing the overall
      // level much.
      cell = static_cast<float>(out + buf * 0.5);
      out = buf - out;
      if (++fAllPos[i] >= b.size()) fAllPos[i] = 0;
    }
    return static_cast<float>(out);
  }

 private:
  std::vector<float> fComb[8], fAll[4];
  size_t fCombPos[8] = {}, fAllPos[4] = {};
  double fStore[8] = {};
  double fFeedback = 0.8, fDamp = 0.3;
};

// Returns this header's path, so a generator can list it among its Files and rebuild when it
// changes.
inline const char* MbDspFile() { return __FILE__; }

inline double MbMidiToHz(double aNote) { return 440.0 * std::pow(2.0, (aNote - 69.0) / 12.0); }

// Attack then exponential decay to -60 dB after aDecay seconds.
inline double MbEnvAD(double t, double aAttack, double aDecay) {
  if (t < 0) return 0.0;
  if (t < aAttack) return t / aAttack;
  // The 6.9 is about ln 1000, so the level reaches 1/1000 (-60 dB) at aDecay after the attack. At
  // t = aAttack it is 1.
  return std::exp(-6.9 * (t - aAttack) / aDecay);
}

// Adds aSrc into aDst starting at frame aOffset (mono).
inline void MbMixInto(std::vector<float>& aDst, const std::vector<float>& aSrc, size_t aOffset, double aGain = 1.0) {
  // Stops at the end of either buffer. Source samples past the end of aDst are dropped.
  for (size_t i = 0; i < aSrc.size() && aOffset + i < aDst.size(); ++i) aDst[aOffset + i] += static_cast<float>(aSrc[i] * aGain);
}

// Short linear fades so nothing starts or stops with a click.
inline void MbFadeEdges(std::vector<float>& aSamples, int aRate, double aFadeIn = 0.002, double aFadeOut = 0.01) {
  const size_t in = std::min(aSamples.size(), static_cast<size_t>(aFadeIn * aRate));
  const size_t out = std::min(aSamples.size(), static_cast<size_t>(aFadeOut * aRate));
  for (size_t i = 0; i < in; ++i) aSamples[i] *= static_cast<float>(i) / in;
  // The last sample gets gain 0 and the gain rises going backwards. At 44100 Hz the default
  // fade-out covers 441 samples.
  for (size_t i = 0; i < out; ++i) aSamples[aSamples.size() - 1 - i] *= static_cast<float>(i) / out;
}
