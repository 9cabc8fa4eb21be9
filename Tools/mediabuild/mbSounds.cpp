// Sound effects, synthesised from noise, oscillators, resonant modes, filters and envelopes.
#include <algorithm>
#include <stdexcept>

#include "mbDsp.h"

namespace {

// One sample rate for every buffer size, filter setup and time-to-sample conversion in this file.
constexpr int kRate = 44100;

// A mono buffer with the building blocks every effect uses.
class TzSynth {
 public:
  // The length is aSeconds*kRate truncated, all zeros; 0.6 s gives 26460 samples. fRng is declared
  // before fBuf, so it is built first, matching this initializer order.
  TzSynth(double aSeconds, uint64_t aSeed) : fRng(aSeed), fBuf(static_cast<size_t>(aSeconds * kRate), 0.0f) {}

  TzMbRandom& Rng() { return fRng; }
  std::vector<float>& Buf() { return fBuf; }
  // Negative times clamp to sample 0.
  size_t Index(double t) const { return static_cast<size_t>(std::max(0.0, t) * kRate); }

  // Filtered noise with an attack/decay envelope.
  void Noise(double t0, double aDur, double aAttack, double aDecay, TzMbBiquad::Kind aKind, double aFreq, double aQ,
             double aGain) {
    // Each call has fresh filter state and adds into the buffer, so calls mix. The envelope time
    // starts at 0 at t0. Writing stops at the buffer's end, so events that run past it are cut.
    TzMbBiquad f(aKind, aFreq, aQ, kRate);
    const size_t s = Index(t0), n = static_cast<size_t>(aDur * kRate);
    for (size_t i = 0; i < n && s + i < fBuf.size(); ++i) {
      const double t = static_cast<double>(i) / kRate;
      fBuf[s + i] += static_cast<float>(f.Process(fRng.Signed()) * MbEnvAD(t, aAttack, aDecay) * aGain);
    }
  }
  // Noise through a filter whose centre glides exponentially from aF0 to aF1.
  void NoiseSweep(double t0, double aDur, double aAttack, double aDecay, TzMbBiquad::Kind aKind, double aF0, double aF1,
                  double aQ, double aGain) {
    TzMbBiquad f;
    const size_t s = Index(t0), n = static_cast<size_t>(aDur * kRate);
    for (size_t i = 0; i < n && s + i < fBuf.size(); ++i) {
      const double t = static_cast<double>(i) / kRate;
      // Coefficients are recomputed every 32 samples (about 0.73 ms) rather than every sample. The
      // glide is exponential, so halfway through 900 to 2600 Hz the centre sits at their geometric
      // mean of about 1530 Hz.
      if (i % 32 == 0) f.Set(aKind, aF0 * std::pow(aF1 / aF0, t / aDur), aQ, kRate);
      fBuf[s + i] += static_cast<float>(f.Process(fRng.Signed()) * MbEnvAD(t, aAttack, aDecay) * aGain);
    }
  }
  // A tone gliding from aF0 to aF1; aShape 0 sine, 1 saw-ish (odd and even harmonics), 2 square-ish.
  void Tone(double t0, double aDur, double aF0, double aF1, double aAttack, double aDecay, double aGain, int aShape = 0,
            double aVibratoHz = 0.0, double aVibratoDepth = 0.0) {
    const size_t s = Index(t0), n = static_cast<size_t>(aDur * kRate);
    double phase = 0.0;
    for (size_t i = 0; i < n && s + i < fBuf.size(); ++i) {
      const double t = static_cast<double>(i) / kRate;
      // The same exponential glide: Medical's 300 to 900 Hz rush over 2 s is at 300*sqrt(3), about
      // 520 Hz, after 1 s.
      double f = aF0 * std::pow(aF1 / aF0, t / aDur);
      if (aVibratoHz > 0) f *= 1.0 + aVibratoDepth * std::sin(2 * kMbPi * aVibratoHz * t);
      // Phase is accumulated per sample rather than computed from f*t, so a changing frequency
      // never jumps the waveform. Keeping it in [0, 1) holds its precision.
      phase += f / kRate;
      phase -= std::floor(phase);
      double v = std::sin(2 * kMbPi * phase);
      // Shape 1 adds harmonics 2, 3 and 4 at 0.5, 0.33 and 0.25. Shape 2 squashes the sine through
      // tanh(4v) toward a soft square.
      if (aShape == 1) v = v + 0.5 * std::sin(4 * kMbPi * phase) + 0.33 * std::sin(6 * kMbPi * phase) + 0.25 * std::sin(8 * kMbPi * phase);
      if (aShape == 2) v = std::tanh(4.0 * v);
      fBuf[s + i] += static_cast<float>(v * MbEnvAD(t, aAttack, aDecay) * aGain);
    }
  }
  // Struck object: a few exponentially decaying partials plus a short noise contact.
  void Modes(double t0, const std::vector<double>& aFreqs, double aDecay, double aGain, double aBright = 0.5) {
    // Every partial runs 1.2*aDecay seconds.
    const size_t s = Index(t0), n = static_cast<size_t>(aDecay * 1.2 * kRate);
    for (size_t k = 0; k < aFreqs.size(); ++k) {
      const double f = aFreqs[k];
      // Partial k gets amplitude aGain*aBright^k/(1+0.3k) and decay aDecay/(1+0.5k), so higher
      // partials are quieter and shorter. In Gun's empty click ({2400, 5100}, decay 0.02, gain
      // 0.3, bright 0.5) the second partial has amplitude about 0.115 and decay about 0.013.
      const double amp = aGain * std::pow(aBright, static_cast<double>(k)) / (1.0 + 0.3 * k);
      const double decay = aDecay / (1.0 + 0.5 * k);
      // Each partial starts at a random phase, so partials do not all peak together at the strike.
      const double ph = fRng.Uniform();
      for (size_t i = 0; i < n && s + i < fBuf.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        fBuf[s + i] += static_cast<float>(amp * std::sin(2 * kMbPi * (f * t + ph)) * MbEnvAD(t, 0.0005, decay));
      }
    }
    // The contact noise is centred at twice the first partial, or at 1000 Hz when no frequencies
    // are given.
    Noise(t0, 0.01, 0.0005, 0.006, TzMbBiquad::kBandPass, aFreqs.empty() ? 1000 : aFreqs[0] * 2, 0.8, aGain * 0.5);
  }
  // A very short filtered impulse.
  void Click(double t0, double aFreq, double aGain) { Noise(t0, 0.012, 0.0002, 0.004, TzMbBiquad::kBandPass, aFreq, 1.5, aGain); }

  // Glottal pulse train through formant filters: voices of the dog.
  void Voice(double t0, double aDur, double aF0, double aF1, const std::vector<double>& aFormants, double aAttack,
             double aRelease, double aGain, double aRough = 0.0, double aBreath = 0.1, double aVibrato = 0.0) {
    std::vector<TzMbBiquad> formants;
    // Band-pass formants with Q 6 run in parallel on the same source and are summed.
    for (double f : aFormants) formants.emplace_back(TzMbBiquad::kBandPass, f, 6.0, kRate);
    const size_t s = Index(t0), n = static_cast<size_t>(aDur * kRate);
    double phase = 0.0, jitter = 1.0;
    for (size_t i = 0; i < n && s + i < fBuf.size(); ++i) {
      const double t = static_cast<double>(i) / kRate;
      double f = aF0 * std::pow(aF1 / aF0, t / aDur) * jitter * (1.0 + aVibrato * std::sin(2 * kMbPi * 5.5 * t));
      phase += f / kRate;
      // The pitch jitter of up to ±4% is drawn once per cycle, when the phase wraps, so each
      // period has its own length.
      if (phase >= 1.0) {
        phase -= 1.0;
        jitter = 1.0 + 0.04 * fRng.Signed();
      }
      // Each cycle starts with a spike that decays with the phase; the -0.08 pulls the average of
      // a cycle nearer zero.
      const double pulse = std::exp(-phase * 12.0) - 0.08;
      double src = pulse + aBreath * fRng.Signed();
      // aRough scales the amplitude down by as much as aRough, wobbling at about 27 Hz with a
      // little random phase.
      if (aRough > 0) src *= 1.0 - aRough * (0.5 + 0.5 * std::sin(2 * kMbPi * 27.0 * t + fRng.Signed() * 0.3));
      double out = 0.0;
      for (auto& fm : formants) out += fm.Process(src);
      // A linear ramp up over aAttack and down over the last aRelease seconds, capped at 1. Both
      // are divisors, so they need nonzero values.
      double env = std::min(1.0, t / aAttack) * std::min(1.0, (aDur - t) / aRelease);
      fBuf[s + i] += static_cast<float>(out * env * aGain);
    }
  }

  // LowPass and HighPass filter the whole buffer, so they belong after all the events are added.
  void LowPass(double aFreq) {
    TzMbBiquad f(TzMbBiquad::kLowPass, aFreq, 0.7, kRate);
    for (float& v : fBuf) v = static_cast<float>(f.Process(v));
  }
  void HighPass(double aFreq) {
    TzMbBiquad f(TzMbBiquad::kHighPass, aFreq, 0.7, kRate);
    for (float& v : fBuf) v = static_cast<float>(f.Process(v));
  }
  // Room: mixes a reverb of the whole buffer back in.
  void Room(double aMix, double aSize, double aDamp = 0.4) {
    TzMbReverb r(kRate, aSize, aDamp, 0);
    // The reverb is fed 0.3 of each sample and its output is added at aMix; the dry signal stays
    // at full level.
    for (float& v : fBuf) v = static_cast<float>(v + aMix * r.Process(v * 0.3f));
  }
  void SoftClip(double aDrive) {
    // Dividing by tanh(aDrive) keeps a full-scale sample at ±1. With drive 2 a sample of 0.5
    // becomes about 0.79.
    for (float& v : fBuf) v = static_cast<float>(std::tanh(aDrive * v) / std::tanh(aDrive));
  }

  TzMbAudio Take(double aPeakDb = -1.0) {
    // Drop the silent tail: a sample that ends 60 dB under its peak is over.
    float peak = 0.0f;
    for (float v : fBuf) peak = std::max(peak, std::fabs(v));
    size_t end = fBuf.size();
    while (end > 0 && std::fabs(fBuf[end - 1]) < peak * 0.001f) --end;
    fBuf.resize(std::min(fBuf.size(), end + static_cast<size_t>(0.02 * kRate)));
    MbFadeEdges(fBuf, kRate, 0.001, 0.02);
    TzMbAudio a;
    a.Rate = kRate;
    // The buffer is moved out, so a TzSynth is spent after Take.
    a.Samples = std::move(fBuf);
    a.PeakDb = aPeakDb;
    return a;
  }

 private:
  TzMbRandom fRng;
  std::vector<float> fBuf;
};

using BQ = TzMbBiquad;

TzMbAudio Step(const TzMbJob& aJob) {
  const std::string surface = aJob.Params.Str("surface", "ground");
  TzSynth s(0.6, aJob.Seed);
  auto& r = s.Rng();
  // One draw shared by all the centre frequencies below shifts the whole step together, so
  // repeated steps differ.
  const double v = r.Range(0.9, 1.1);
  if (surface == "ground") {
    s.Noise(0.0, 0.2, 0.003, 0.07, BQ::kLowPass, 500 * v, 0.9, 0.9);
    for (int i = 0; i < 14; ++i) s.Click(0.005 + r.Range(0.0, 0.09), r.Range(2000, 5500), r.Range(0.1, 0.35));
    s.Noise(0.01, 0.12, 0.01, 0.06, BQ::kBandPass, 2500 * v, 0.7, 0.25);
  } else if (surface == "wood") {
    s.Modes(0.0, {160 * v, 395 * v, 870 * v, 1530 * v}, 0.12, 0.7, 0.6);
    s.Noise(0.0, 0.15, 0.002, 0.05, BQ::kLowPass, 700, 0.8, 0.5);
    // Only odd variants get the creak.
    if (aJob.Variant % 2 == 1) s.Tone(0.03, 0.18, 420 * v, 380 * v, 0.03, 0.1, 0.04, 1);  // a board creaks
  } else if (surface == "water") {
    s.NoiseSweep(0.0, 0.35, 0.015, 0.14, BQ::kBandPass, 900 * v, 2600 * v, 1.2, 0.8);
    s.Noise(0.0, 0.1, 0.002, 0.04, BQ::kLowPass, 400, 0.8, 0.4);
    for (int i = 0; i < 5; ++i) {
      const double f = r.Range(500, 1100);
      s.Tone(0.03 + r.Range(0.0, 0.2), 0.05, f, f * 1.8, 0.003, 0.03, r.Range(0.05, 0.15));
    }
  } else if (surface == "metal") {
    s.Modes(0.0, {480 * v, 1265 * v, 2210 * v, 3420 * v, 4870 * v}, 0.3, 0.45, 0.8);
    s.Noise(0.0, 0.12, 0.002, 0.05, BQ::kLowPass, 600, 0.8, 0.5);
  } else {
    throw std::runtime_error("step: unknown surface " + surface);
  }
  // The high-pass runs after every surface's events, over the whole mix.
  s.HighPass(60);
  return s.Take();
}

TzMbAudio Punch(const TzMbJob& aJob) {
  const std::string kind = aJob.Params.Str("kind", "body");
  TzSynth s(0.45, aJob.Seed);
  auto& r = s.Rng();
  if (kind == "body") {
    s.Tone(0.0, 0.25, r.Range(80, 100), 45, 0.002, 0.14, 0.9);
    s.Noise(0.0, 0.1, 0.001, 0.04, BQ::kLowPass, r.Range(1400, 2200), 0.8, 0.8);
    s.Noise(0.005, 0.12, 0.005, 0.06, BQ::kBandPass, 350, 1.0, 0.5);
  } else if (kind == "def") {
    s.Noise(0.0, 0.08, 0.0005, 0.025, BQ::kBandPass, r.Range(1000, 1600), 1.2, 1.0);
    s.Modes(0.0, {r.Range(190, 240), r.Range(520, 600)}, 0.08, 0.5, 0.5);
    s.Tone(0.0, 0.12, 120, 60, 0.002, 0.07, 0.4);
  } else {
    throw std::runtime_error("punch: unknown kind " + kind);
  }
  s.Room(0.2, 0.2);
  return s.Take();
}

TzMbAudio Zap(const TzMbJob& aJob) {
  TzSynth s(aJob.Params.Num("seconds", 0.5), aJob.Seed);
  auto& r = s.Rng();
  // The length is read back from the buffer, so it reflects the truncated sample count.
  const double len = s.Buf().size() / static_cast<double>(kRate);
  double t = 0.0;
  while (t < len * 0.8) {
    s.Noise(t, 0.02, 0.0003, r.Range(0.002, 0.01), BQ::kHighPass, r.Range(2500, 6000), 0.7, r.Range(0.3, 1.0));
    // The gap between sparks is stretched by 1 + 3t/len: at half the length it is 2.5 times wider,
    // so the crackle thins out. No new spark starts after 0.8 of the length.
    t += r.Range(0.002, 0.03) * (1.0 + 3.0 * t / len);
  }
  // Shape 2 is the square-ish tone: a steady 100 Hz buzz under the sparks.
  s.Tone(0.0, len * 0.6, 100, 100, 0.005, len * 0.3, 0.15, 2);
  return s.Take();
}

TzMbAudio CrateCrash(const TzMbJob& aJob) {
  TzSynth s(1.4, aJob.Seed);
  auto& r = s.Rng();
  s.Tone(0.0, 0.4, 90, 45, 0.002, 0.25, 0.8);
  s.Noise(0.0, 0.3, 0.002, 0.12, BQ::kLowPass, 900, 0.8, 0.7);
  for (int i = 0; i < 26; ++i) {
    const double t = r.Range(0.0, 0.7) * r.Uniform();
    const double f = r.Range(180, 700);
    s.Modes(t, {f, f * r.Range(2.3, 2.8), f * r.Range(5.0, 6.1)}, r.Range(0.04, 0.12), r.Range(0.15, 0.5), 0.5);
  }
  for (int i = 0; i < 60; ++i) s.Click(r.Range(0.0, 0.9), r.Range(2000, 7000), r.Range(0.05, 0.2));  // splinters
  s.Room(0.3, 0.3);
  return s.Take();
}

// Rain that loops: made longer than needed and the overhang cross-faded into the start.
TzMbAudio RainLoop(const TzMbJob& aJob) {
  const double seconds = aJob.Params.Num("seconds", 10.0);
  const double fade = 1.0;
  // The extra second at the end is the overhang that gets blended into the start.
  TzSynth s(seconds + fade, aJob.Seed);
  auto& r = s.Rng();
  auto& b = s.Buf();
  TzMbBiquad hp(BQ::kHighPass, 350, 0.7, kRate), lp(BQ::kLowPass, 7000, 0.7, kRate), body(BQ::kBandPass, 900, 0.5, kRate);
  TzMbOnePole slow;
  slow.SetCutoff(0.7, kRate);
  for (size_t i = 0; i < b.size(); ++i) {
    const double n = r.Signed();
    // Noise is smoothed by a 0.7 Hz one-pole and passed through tanh, so the level drifts slowly
    // between 0.6 and 1.0.
    const double swell = 0.8 + 0.2 * std::tanh(slow.Process(r.Signed() * 40.0));
    b[i] += static_cast<float>((lp.Process(hp.Process(n)) * 0.35 + body.Process(n) * 0.25) * swell);
  }
  // 90 drops per second across the whole buffer: 11 s gives 990.
  const int drops = static_cast<int>((seconds + fade) * 90);
  for (int i = 0; i < drops; ++i) s.Click(r.Range(0.0, seconds + fade - 0.02), r.Range(1500, 8000), r.Range(0.05, 0.4));
  // Gutter trickle.
  for (int i = 0; i < static_cast<int>(seconds * 3); ++i) {
    const double f = r.Range(700, 1400);
    s.Tone(r.Range(0.0, seconds + fade - 0.1), 0.06, f, f * 1.5, 0.005, 0.03, r.Range(0.02, 0.06));
  }
  const size_t n = static_cast<size_t>(seconds * kRate), x = static_cast<size_t>(fade * kRate);
  // The first fade seconds are blended with the overhang: the start rises by sin while b[n+i]
  // falls by cos. At i = 0 the sample equals b[n], which continues from b[n-1] when playback
  // wraps. Because sin² + cos² = 1, uncorrelated noise keeps its power across the join.
  for (size_t i = 0; i < x; ++i) {
    const double w = static_cast<double>(i) / x;  // equal-power join
    b[i] = static_cast<float>(b[i] * std::sin(0.5 * kMbPi * w) + b[n + i] * std::cos(0.5 * kMbPi * w));
  }
  // Take is skipped here; its tail trim and edge fades would break the seamless loop, so the audio
  // is built by hand.
  b.resize(n);
  TzMbAudio a;
  a.Rate = kRate;
  a.Loop = true;
  a.PeakDb = aJob.Params.Num("peak", -3.0);
  a.Samples = std::move(b);
  return a;
}

TzMbAudio Thunder(const TzMbJob& aJob) {
  const double distance = aJob.Params.Num("distance", 0.5);  // 0 close .. 1 far
  TzSynth s(aJob.Params.Num("seconds", 6.0), aJob.Seed);
  auto& r = s.Rng();
  auto& b = s.Buf();
  const double len = b.size() / static_cast<double>(kRate);
  // The crack is made only when distance is under 0.6, and it gets quieter as distance grows.
  if (distance < 0.6) {
    s.Noise(0.0, 0.5, 0.001, 0.15, BQ::kHighPass, 800, 0.7, 1.0 - distance);  // the crack
    for (int i = 0; i < 30; ++i) s.Click(r.Range(0.0, 0.3), r.Range(1000, 5000), 0.5 * (1.0 - distance));
  }
  // Rumble: brown noise with slow, lumpy amplitude.
  TzMbOnePole brown, lump;
  // The cutoffs fall with distance. At 0.5 the brown noise is smoothed at 160 Hz and low-passed at
  // 750 Hz, and the rumble starts at 0.2 s.
  brown.SetCutoff(60 + 200 * (1.0 - distance), kRate);
  lump.SetCutoff(3.0, kRate);
  TzMbBiquad lp(BQ::kLowPass, 300 + 900 * (1.0 - distance), 0.7, kRate);
  const double start = distance * 0.4;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double m = std::fabs(lump.Process(r.Signed() * 8.0));
    // The rumble fades in over 0.3 s from start, then decays by e^-3 over the buffer's length.
    const double env = MbSmoothStep(start, start + 0.3, t) * std::exp(-3.0 * (t - start) / len);
    b[i] += static_cast<float>(lp.Process(brown.Process(r.Signed()) * 20.0) * env * (0.4 + m) * 0.6);
  }
  s.Room(0.4, 0.9, 0.6);
  s.HighPass(25);
  return s.Take();
}

TzMbAudio WallBreak(const TzMbJob& aJob) {
  TzSynth s(3.5, aJob.Seed);
  auto& r = s.Rng();
  s.Tone(0.0, 0.8, 70, 32, 0.005, 0.6, 1.0);
  s.Noise(0.0, 1.2, 0.003, 0.5, BQ::kLowPass, 500, 0.8, 1.0);
  for (int i = 0; i < 90; ++i) {
    // Debris times lie between 0.05 and 2.25 s.
    const double t = 0.05 + 2.2 * std::pow(r.Uniform(), 1.6);
    const double f = r.Range(250, 1400);
    // The gain factor falls from about 1.18 at 0.05 s to 0.3 at 2.25 s, so later debris is
    // quieter.
    s.Modes(t, {f, f * r.Range(1.9, 2.6)}, r.Range(0.02, 0.07), r.Range(0.1, 0.5) * (1.2 - t / 2.5), 0.4);
  }
  s.Noise(0.2, 3.0, 0.4, 2.0, BQ::kBandPass, 3000, 0.5, 0.12);  // dust settling
  s.Room(0.4, 0.7);
  TzMbAudio a = s.Take(-3.0);
  return a;
}

TzMbAudio Shot(const TzMbJob& aJob) {
  TzSynth s(0.9, aJob.Seed);
  auto& r = s.Rng();
  s.Noise(0.0, 0.05, 0.0002, 0.012, BQ::kHighPass, 1500, 0.7, 1.0);
  s.Noise(0.0, 0.3, 0.0005, 0.09, BQ::kLowPass, r.Range(1300, 1900), 0.8, 1.0);
  s.Tone(0.0, 0.3, r.Range(120, 150), 45, 0.001, 0.15, 0.9);
  s.Click(0.003, 3500, 0.6);  // the slide
  // Clipping comes before the room, so the reverb tail is added unclipped.
  s.SoftClip(2.0);
  s.Room(0.6, 0.6, 0.5);
  return s.Take();
}

TzMbAudio Gun(const TzMbJob& aJob) {
  const std::string kind = aJob.Params.Str("kind", "empty");
  // The length is set by kind before the branch; an unknown kind throws after the synth is built.
  TzSynth s(kind == "empty" ? 0.25 : 1.1, aJob.Seed);
  if (kind == "empty") {
    s.Click(0.0, 3200, 0.8);
    s.Modes(0.0, {2400, 5100}, 0.02, 0.3, 0.5);
    s.Click(0.045, 1800, 0.6);
  } else if (kind == "reload") {
    s.Click(0.0, 2500, 0.6);  // magazine out
    s.NoiseSweep(0.02, 0.12, 0.02, 0.06, BQ::kBandPass, 2000, 3500, 2.0, 0.25);
    s.Modes(0.35, {900, 2100, 3900}, 0.05, 0.8, 0.6);  // magazine in
    s.Click(0.35, 1400, 0.8);
    s.NoiseSweep(0.68, 0.15, 0.03, 0.07, BQ::kBandPass, 1800, 4200, 2.5, 0.35);  // slide back
    s.Modes(0.84, {1200, 2700, 4600}, 0.06, 0.9, 0.6);  // and home
    s.Click(0.84, 3000, 0.9);
  } else {
    throw std::runtime_error("gun: unknown kind " + kind);
  }
  s.Room(0.15, 0.2);
  return s.Take();
}

const std::vector<double> kGrowlFormants = {450, 1100, 2400};

TzMbAudio Dog(const TzMbJob& aJob) {
  const std::string kind = aJob.Params.Str("kind", "attack");
  auto& p = aJob.Params;
  TzSynth s(p.Num("seconds", 1.2), aJob.Seed);
  auto& r = s.Rng();
  if (kind == "attack") {
    s.Voice(0.0, 1.0, 110, 95, kGrowlFormants, 0.05, 0.2, 0.5, 0.6, 0.25);
    s.Voice(0.1, 0.16, 520, 300, {700, 1500, 2800}, 0.01, 0.06, 0.9, 0.0, 0.15);  // bark
    s.Voice(0.55, 0.15, 480, 280, {700, 1500, 2800}, 0.01, 0.06, 0.8, 0.0, 0.15);
  } else if (kind == "belly" || kind == "legs") {
    const double pitch = kind == "belly" ? 90 : 125;
    s.Voice(0.0, 0.9, pitch, pitch * 0.9, kGrowlFormants, 0.03, 0.2, 0.6, 0.7, 0.3);
    for (double t : {0.25, 0.6}) {
      s.Click(t, 2200, 0.9);  // jaws snap
      s.Modes(t, {r.Range(900, 1200), r.Range(2400, 2900)}, 0.03, 0.4, 0.5);
    }
  } else if (kind == "jump") {
    s.Noise(0.0, 0.25, 0.03, 0.1, BQ::kBandPass, 900, 1.0, 0.6);  // huff
    s.Voice(0.02, 0.2, 180, 140, kGrowlFormants, 0.02, 0.08, 0.3, 0.3, 0.5);
    s.Tone(0.45, 0.25, 80, 45, 0.003, 0.12, 0.8);  // landing
    s.Noise(0.45, 0.15, 0.002, 0.05, BQ::kLowPass, 800, 0.8, 0.5);
  } else if (kind == "death") {
    s.Voice(0.0, 0.35, 950, 520, {900, 1800, 3000}, 0.01, 0.08, 0.9, 0.0, 0.1);  // yelp
    s.Voice(0.45, 1.2, 620, 380, {700, 1400, 2600}, 0.1, 0.5, 0.5, 0.3, 0.2, 0.03);  // whimper
    s.Noise(1.6, 0.5, 0.1, 0.3, BQ::kBandPass, 700, 1.0, 0.15);  // last breath
  } else if (kind == "howl") {
    // The second call runs until 0.1 s before the buffer ends; with the default 1.2 s it lasts 0.3
    // s.
    const double len = s.Buf().size() / static_cast<double>(kRate);
    s.Voice(0.0, 0.8, 380, 640, {400, 950, 2400}, 0.2, 0.05, 0.7, 0.0, 0.05, 0.01);
    s.Voice(0.8, len - 0.9, 640, 430, {380, 880, 2300}, 0.05, 1.2, 0.7, 0.0, 0.05, 0.02);
    s.Room(0.8, 0.95, 0.5);
    // The howl returns early with its own large room and a -3 dB peak, skipping the high-pass and
    // small room that the other kinds get.
    return s.Take(-3.0);
  } else {
    throw std::runtime_error("dog: unknown kind " + kind);
  }
  s.HighPass(50);
  s.Room(0.15, 0.3);
  return s.Take();
}

TzMbAudio Molotov(const TzMbJob& aJob) {
  TzSynth s(2.2, aJob.Seed);
  auto& r = s.Rng();
  s.Noise(0.0, 0.2, 0.0005, 0.06, BQ::kHighPass, 2500, 0.7, 0.8);
  for (int i = 0; i < 40; ++i) {
    const double f = r.Range(2500, 7500);
    s.Modes(r.Range(0.0, 0.35) * r.Uniform(), {f, f * r.Range(1.4, 1.7)}, r.Range(0.05, 0.2), r.Range(0.05, 0.25), 0.6);
  }
  s.NoiseSweep(0.05, 2.1, 0.15, 1.2, BQ::kLowPass, 250, 2500, 0.8, 1.0);  // the fire catches
  for (int i = 0; i < 50; ++i) s.Click(r.Range(0.3, 2.0), r.Range(1500, 5000), r.Range(0.05, 0.2));
  s.Room(0.25, 0.4);
  return s.Take();
}

TzMbAudio Medical(const TzMbJob& aJob) {
  const std::string kind = aJob.Params.Str("kind", "injection");
  if (kind == "injection") {
    TzSynth s(0.6, aJob.Seed);
    s.Click(0.0, 2800, 0.7);
    s.Noise(0.02, 0.4, 0.02, 0.22, BQ::kHighPass, 3500, 0.7, 0.6);  // pneumatic hiss
    s.Modes(0.02, {3300, 6100}, 0.03, 0.2, 0.5);
    return s.Take();
  }
  if (kind == "adrenalin") {
    TzSynth s(2.4, aJob.Seed);
    double t = 0.0, beat = 0.75;
    for (int i = 0; i < 4; ++i) {
      s.Tone(t, 0.25, 70, 45, 0.005, 0.12, 0.9);         // lub
      s.Tone(t + 0.16, 0.2, 60, 40, 0.005, 0.1, 0.6);    // dub
      t += beat;
      // Each gap is 0.7 of the last, so beats start at 0, 0.75, 1.275 and 1.6425 s and speed up
      // like a racing heart.
      beat *= 0.7;
    }
    s.Tone(0.2, 2.0, 300, 900, 0.8, 1.6, 0.12, 1);  // rising rush
    return s.Take();
  }
  throw std::runtime_error("medical: unknown kind " + kind);
}

TzMbAudio Lock(const TzMbJob& aJob) {
  const std::string kind = aJob.Params.Str("kind", "button");
  if (kind == "button") {
    TzSynth s(0.2, aJob.Seed);
    s.Click(0.0, 2500, 0.6);
    s.Tone(0.005, 0.1, 1250, 1250, 0.003, 0.06, 0.5);
    return s.Take();
  }
  if (kind == "open") {
    TzSynth s(0.9, aJob.Seed);
    s.Tone(0.0, 0.18, 880, 880, 0.005, 0.12, 0.5);
    s.Tone(0.14, 0.35, 1320, 1320, 0.005, 0.25, 0.5);
    s.Modes(0.4, {320, 780, 1650}, 0.15, 0.7, 0.6);  // the bolt
    s.Click(0.4, 1500, 0.7);
    return s.Take();
  }
  if (kind == "error") {
    TzSynth s(0.55, aJob.Seed);
    // Two square-ish tones 13 Hz apart beat against each other for a harsh buzz; the low-pass then
    // softens the edges.
    s.Tone(0.0, 0.45, 220, 220, 0.005, 0.35, 0.4, 2);
    s.Tone(0.0, 0.45, 233, 233, 0.005, 0.35, 0.3, 2);
    s.LowPass(3000);
    return s.Take();
  }
  if (kind == "gate") {
    TzSynth s(2.6, aJob.Seed);
    auto& r = s.Rng();
    s.Modes(0.0, {210, 560, 1180}, 0.2, 0.8, 0.6);  // latch
    s.NoiseSweep(0.15, 1.8, 0.2, 1.3, BQ::kBandPass, 700, 450, 6.0, 0.8);  // grating slides
    // Vibrato at 9 Hz with 5% depth makes the sawtooth grind wobble.
    s.Tone(0.15, 1.7, 180, 150, 0.2, 1.2, 0.1, 1, 9.0, 0.05);              // grind
    for (int i = 0; i < 12; ++i) s.Click(r.Range(0.2, 1.8), r.Range(1500, 4000), r.Range(0.1, 0.3));
    s.Modes(1.9, {140, 390, 830, 1710}, 0.45, 1.0, 0.7);  // and stops
    s.Room(0.3, 0.5);
    return s.Take();
  }
  throw std::runtime_error("lock: unknown kind " + kind);
}

TzMbAudio Ui(const TzMbJob& aJob) {
  const std::string kind = aJob.Params.Str("kind", "click");
  TzSynth s(0.15, aJob.Seed);
  if (kind == "hint") {
    s.Tone(0.0, 0.08, 1900, 2100, 0.003, 0.04, 0.5);
    s.Tone(0.0, 0.08, 3800, 4200, 0.003, 0.02, 0.1);
  } else if (kind == "click") {
    s.Click(0.0, 3000, 0.8);
    s.Tone(0.0, 0.06, 700, 500, 0.001, 0.03, 0.5);
  } else {
    throw std::runtime_error("ui: unknown kind " + kind);
  }
  return s.Take();
}

}  // namespace

void RegisterSoundGenerators(TzMbRegistry& aRegistry) {
  // The generator goes in the second slot and the first is left null; every entry here lists this
  // file and MbDspFile() as its sources.
  aRegistry["step"] = {nullptr, Step, 1, {__FILE__, MbDspFile()}};
  aRegistry["punch"] = {nullptr, Punch, 1, {__FILE__, MbDspFile()}};
  aRegistry["zap"] = {nullptr, Zap, 1, {__FILE__, MbDspFile()}};
  aRegistry["crate_crash"] = {nullptr, CrateCrash, 2, {__FILE__, MbDspFile()}};
  aRegistry["rain_loop"] = {nullptr, RainLoop, 8, {__FILE__, MbDspFile()}};
  aRegistry["thunder"] = {nullptr, Thunder, 4, {__FILE__, MbDspFile()}};
  aRegistry["wall_break"] = {nullptr, WallBreak, 4, {__FILE__, MbDspFile()}};
  aRegistry["shot"] = {nullptr, Shot, 1, {__FILE__, MbDspFile()}};
  aRegistry["gun"] = {nullptr, Gun, 1, {__FILE__, MbDspFile()}};
  aRegistry["dog"] = {nullptr, Dog, 2, {__FILE__, MbDspFile()}};
  aRegistry["molotov"] = {nullptr, Molotov, 3, {__FILE__, MbDspFile()}};
  aRegistry["medical"] = {nullptr, Medical, 1, {__FILE__, MbDspFile()}};
  aRegistry["lock"] = {nullptr, Lock, 1, {__FILE__, MbDspFile()}};
  aRegistry["ui"] = {nullptr, Ui, 1, {__FILE__, MbDspFile()}};
}
