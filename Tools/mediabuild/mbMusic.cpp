// Procedural dark ambient: a slow chord pad over a sub drone, sparse bells, an optional lead,
// rain and distant thunder, all through one stereo room.
#include <algorithm>
#include <stdexcept>

#include "mbDsp.h"

namespace {

// One rate for every oscillator, filter, reverb and the output.
constexpr int kRate = 44100;

// Semitone offsets of the seven scale degrees above the root for each accepted mode name; any
// other name throws.
std::vector<int> ModeSteps(const std::string& aMode) {
  if (aMode == "aeolian") return {0, 2, 3, 5, 7, 8, 10};
  if (aMode == "phrygian") return {0, 1, 3, 5, 7, 8, 10};
  if (aMode == "dorian") return {0, 2, 3, 5, 7, 9, 10};
  if (aMode == "harmonic") return {0, 2, 3, 5, 7, 8, 11};
  if (aMode == "locrian") return {0, 1, 3, 5, 6, 8, 10};
  throw std::runtime_error("music: unknown mode " + aMode);
}

// Semitones above the root of scale degree aDegree (may exceed one octave).
int Degree(const std::vector<int>& aSteps, int aDegree) {
  const int n = static_cast<int>(aSteps.size());
  // Floor division keeps negative degrees right: with 7 steps, degree 9 gives oct 1 and steps[2] +
  // 12; degree -1 gives oct -1 and steps[6] - 12, which is -2 in aeolian.
  const int oct = aDegree >= 0 ? aDegree / n : -((-aDegree + n - 1) / n);
  return aSteps[aDegree - oct * n] + 12 * oct;
}

// Dry stereo buses plus send buses; Music mixes the sends through the reverbs at the end. All four
// vectors must already hold frames samples, since Add indexes them directly.
struct TzTrack {
  std::vector<float> L, R;
  std::vector<float> SendL, SendR;  // into the room
  // Adds to what is already there, so voices sum. aSend scales the same signal into the send, and
  // 0 keeps a voice dry.
  void Add(size_t i, double aL, double aR, double aSend) {
    L[i] += static_cast<float>(aL);
    R[i] += static_cast<float>(aR);
    SendL[i] += static_cast<float>(aL * aSend);
    SendR[i] += static_cast<float>(aR * aSend);
  }
};

// Section intensity 0..1 over the track: quiet start, a swell in the middle, a long tail.
double Intensity(double t, double aLen) {
  // Rises over the first quarter, swells with a sine that peaks at the middle, and falls to 0 over
  // the last 15%. At x 0.5 this is 0.6 + 0.4·sin(π/2) = 1.0; at x 0.3, with both ramps at full, it
  // is 0.6 + 0.4·sin(π/6) = 0.8.
  const double x = t / aLen;
  return MbSmoothStep(0.0, 0.25, x) * (0.6 + 0.4 * std::sin(kMbPi * MbClamp((x - 0.2) / 0.6, 0.0, 1.0))) *
         (1.0 - MbSmoothStep(0.85, 1.0, x));
}

// Reads parameters with defaults, adds each voice into the track at its sample positions, then
// mixes through the reverbs, a soft clip and a DC filter. All random draws come from one generator
// seeded by the job, so inserting or reordering a draw changes every voice drawn after it.
TzMbAudio Music(const TzMbJob& aJob) {
  const auto& p = aJob.Params;
  const double seconds = p.Num("seconds", 180);
  const int root = p.Int("root", 45);  // MIDI note of the key
  const std::vector<int> steps = ModeSteps(p.Str("mode", "aeolian"));
  const double chordLen = p.Num("chord", 12.0);
  const double brightness = p.Num("brightness", 0.5);
  const double bells = p.Num("bells", 0.5);
  const double lead = p.Num("lead", 0.0);
  const double rain = p.Num("rain", 0.3);
  const double thunder = p.Num("thunder", 0.0);
  const double pulse = p.Num("pulse", 0.0);
  const std::string progressionText = p.Str("progression", "0 5 2 6");
  if (seconds < 10 || seconds > 600) throw std::runtime_error("music: seconds out of range");

  std::vector<int> progression;
  // Every digit character is one degree and anything else is skipped: "0 5 2 6" gives {0, 5, 2,
  // 6}, and "12" gives {1, 2}.
  for (size_t i = 0; i < progressionText.size(); ++i) {
    if (progressionText[i] >= '0' && progressionText[i] <= '9') progression.push_back(progressionText[i] - '0');
  }
  if (progression.empty()) throw std::runtime_error("music: empty progression");

  TzMbRandom rng(aJob.Seed);
  const size_t frames = static_cast<size_t>(seconds * kRate);
  TzTrack tr{std::vector<float>(frames), std::vector<float>(frames), std::vector<float>(frames), std::vector<float>(frames)};

  // Pad and sub drone, one chord at a time with overlapping swells.
  const int chords = static_cast<int>(std::ceil(seconds / chordLen));
  // The overlap is at most 4 s or 40% of a chord. With the 12 s default, chord 1 sounds from 8 s
  // to 28 s, fading in and out across its overlaps.
  const double overlap = std::min(4.0, chordLen * 0.4);
  for (int c = 0; c < chords; ++c) {
    const int deg = progression[c % progression.size()];
    // Degree, third and fifth one octave above the root, plus degree + 1 two octaves up, which the
    // loop plays at half gain.
    std::vector<double> notes = {
        static_cast<double>(root + 12 + Degree(steps, deg)), static_cast<double>(root + 12 + Degree(steps, deg + 2)),
        static_cast<double>(root + 12 + Degree(steps, deg + 4)), static_cast<double>(root + 24 + Degree(steps, deg + 1))};
    const double t0 = c * chordLen - overlap, t1 = (c + 1) * chordLen + overlap;
    const size_t s0 = static_cast<size_t>(std::max(0.0, t0) * kRate);
    const size_t s1 = std::min(frames, static_cast<size_t>(t1 * kRate));
    // Two phases per note, one per side, detuned ±0.4% below, with random starting points.
    double phase[8];
    for (double& ph : phase) ph = rng.Uniform();
    double subPhase = 0.0;
    // % 12 folds the degree into one octave before dropping an octave below the root: root 45,
    // aeolian degree 9 gives 15 % 12 = 3, which is MIDI 36.
    const double subHz = MbMidiToHz(root - 12 + Degree(steps, deg) % 12);
    TzMbBiquad fl, fr;
    for (size_t i = s0; i < s1; ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double env = MbSmoothStep(t0, t0 + 2 * overlap, t) * (1.0 - MbSmoothStep(t1 - 2 * overlap, t1, t));
      // Coefficients are recomputed every 64 samples, starting at i == s0, so the filters are set
      // before their first Process. With brightness 0.5 the cutoff spans 300 Hz up to 300 +
      // 1300·1.5 = 2250 Hz.
      if ((i - s0) % 64 == 0) {
        const double lfo = 0.5 + 0.5 * std::sin(2 * kMbPi * t / 23.0 + c);
        const double cut = 300.0 + (600.0 + 1400.0 * brightness) * lfo * (0.5 + Intensity(t, seconds));
        fl.Set(TzMbBiquad::kLowPass, cut, 0.9, kRate);
        fr.Set(TzMbBiquad::kLowPass, cut * 1.05, 0.9, kRate);
      }
      double l = 0.0, r = 0.0;
      for (int k = 0; k < 4; ++k) {
        const double hz = MbMidiToHz(notes[k]);
        phase[2 * k] += hz * 1.004 / kRate;
        phase[2 * k + 1] += hz * 0.996 / kRate;
        phase[2 * k] -= std::floor(phase[2 * k]);
        phase[2 * k + 1] -= std::floor(phase[2 * k + 1]);
        const double g = k == 3 ? 0.5 : 1.0;
        l += (2.0 * phase[2 * k] - 1.0) * g;
        r += (2.0 * phase[2 * k + 1] - 1.0) * g;
      }
      subPhase += subHz / kRate;
      subPhase -= std::floor(subPhase);
      const double sub = std::sin(2 * kMbPi * subPhase) * 0.35 * (0.6 + 0.4 * Intensity(t, seconds));
      const double padL = fl.Process(l) * 0.09, padR = fr.Process(r) * 0.09;
      // Held chords stay dry: a room would ring on whichever partials meet its resonances.
      tr.Add(i, (padL + sub) * env, (padR + sub) * env, 0.0);
    }
  }

  // Bells: two-operator FM, sparse, panned, mostly into the room.
  const int bellNotes = static_cast<int>(seconds * bells * 0.35);
  // The count is attempts: 180 s at bells 0.5 gives 31. Each attempt is kept with probability 0.3
  // + intensity at its start, so an attempt is always kept where intensity reaches 0.7.
  for (int b = 0; b < bellNotes; ++b) {
    const double t0 = rng.Range(4.0, seconds - 6.0);
    if (rng.Uniform() > 0.3 + Intensity(t0, seconds)) continue;
    const int chordDeg = progression[static_cast<int>(t0 / chordLen) % progression.size()];
    // Adding 0, 2 or 4 degrees to the chord's degree picks one of its triad tones, placed three
    // octaves above the root.
    const int pick = (rng.Below(3) * 2) + chordDeg;  // a chord tone
    const double hz = MbMidiToHz(root + 36 + Degree(steps, pick));
    const double pan = rng.Range(0.2, 0.8), vel = rng.Range(0.04, 0.1);
    const double dur = 4.0;
    const size_t s0 = static_cast<size_t>(t0 * kRate), n = static_cast<size_t>(dur * kRate);
    for (size_t i = 0; i < n && s0 + i < frames; ++i) {
      const double t = static_cast<double>(i) / kRate;
      // The FM index decays from 2 over about a third of a second, so the bright start settles
      // towards a sine. The 3.5× modulator gives inharmonic partials.
      const double index = 2.0 * std::exp(-3.0 * t);
      const double v = std::sin(2 * kMbPi * hz * t + index * std::sin(2 * kMbPi * hz * 3.5 * t)) * MbEnvAD(t, 0.003, dur) * vel;
      tr.Add(s0 + i, v * (1.0 - pan), v * pan, 0.9);
    }
  }

  // Lead: a slow, breathy line in the middle of the track.
  if (lead > 0.0) {
    // Notes fill the span from 30% to 80% of the track, each followed by a gap of 0.5 to 3 s.
    double t = seconds * 0.3;
    int deg = 4;
    while (t < seconds * 0.8) {
      const double dur = rng.Range(2.5, 5.0);
      deg = std::clamp(deg + rng.Below(5) - 2, 0, 9);
      const double hz = MbMidiToHz(root + 24 + Degree(steps, deg));
      const size_t s0 = static_cast<size_t>(t * kRate), n = static_cast<size_t>(dur * kRate);
      double ph = 0.0;
      TzMbOnePole breath;
      breath.SetCutoff(1200, kRate);
      for (size_t i = 0; i < n && s0 + i < frames; ++i) {
        const double tt = static_cast<double>(i) / kRate;
        // 4.8 Hz vibrato of ±0.6%, faded in between 0.5 s and 1.5 s into the note.
        ph += hz * (1.0 + 0.006 * std::sin(2 * kMbPi * 4.8 * tt) * MbSmoothStep(0.5, 1.5, tt)) / kRate;
        ph -= std::floor(ph);
        // Triangle from the phase: -1 at phase 0, 1 at 0.5.
        const double tri = 1.0 - 4.0 * std::fabs(ph - 0.5);
        const double env = MbSmoothStep(0.0, 0.6, tt) * (1.0 - MbSmoothStep(dur - 1.2, dur, tt));
        const double v = (tri * 0.8 + breath.Process(rng.Signed()) * 0.3) * env * 0.08 * lead;
        tr.Add(s0 + i, v * 0.55, v * 0.45, 0.6);
      }
      t += dur + rng.Range(0.5, 3.0);
    }
  }

  // Heartbeat-like low pulse.
  if (pulse > 0.0) {
    const double period = p.Num("pulse_period", 1.6);
    for (double t = seconds * 0.2; t < seconds * 0.85; t += period) {
      for (int k = 0; k < 2; ++k) {
        // Two beats per period, the second 0.22 s later at 0.6 gain. Each beat's pitch falls from
        // 75 Hz towards 45 Hz.
        const size_t s0 = static_cast<size_t>((t + k * 0.22) * kRate), n = static_cast<size_t>(0.35 * kRate);
        double ph = 0.0;
        for (size_t i = 0; i < n && s0 + i < frames; ++i) {
          const double tt = static_cast<double>(i) / kRate;
          ph += (45.0 + 30.0 * std::exp(-tt * 30.0)) / kRate;
          const double v = std::sin(2 * kMbPi * ph) * MbEnvAD(tt, 0.004, 0.25) * 0.25 * pulse * (k == 0 ? 1.0 : 0.6) *
                           Intensity(t, seconds);
          tr.Add(s0 + i, v, v, 0.2);
        }
      }
    }
  }

  // Rain and distant thunder.
  {
    TzMbBiquad hl(TzMbBiquad::kHighPass, 600, 0.7, kRate), hr(TzMbBiquad::kHighPass, 600, 0.7, kRate);
    TzMbBiquad ll(TzMbBiquad::kLowPass, 5000, 0.7, kRate), lr(TzMbBiquad::kLowPass, 5000, 0.7, kRate);
    for (size_t i = 0; i < frames; ++i) {
      const double t = static_cast<double>(i) / kRate;
      // Rain gain starts at half and reaches full over the first 8 s, then fades over the last 6
      // s.
      const double g = rain * 0.05 * (0.5 + 0.5 * MbSmoothStep(0.0, 8.0, t)) * (1.0 - MbSmoothStep(seconds - 6, seconds, t));
      // Separate noise per side, band-limited between the 600 Hz high-pass and the 5 kHz low-pass.
      tr.Add(i, ll.Process(hl.Process(rng.Signed())) * g, lr.Process(hr.Process(rng.Signed())) * g, 0.1);
    }
    // thunder·3 strikes per minute: 180 s at thunder 1 gives 9.
    const int strikes = static_cast<int>(seconds / 60.0 * thunder * 3.0);
    for (int k = 0; k < strikes; ++k) {
      const double t0 = rng.Range(10.0, seconds - 12.0), dur = 7.0;
      TzMbOnePole brown, lump;
      brown.SetCutoff(80, kRate);
      lump.SetCutoff(2.0, kRate);
      const size_t s0 = static_cast<size_t>(t0 * kRate), n = static_cast<size_t>(dur * kRate);
      for (size_t i = 0; i < n && s0 + i < frames; ++i) {
        const double tt = static_cast<double>(i) / kRate;
        // A 0.8 s swell and a decay over the 7 s strike, scaled by slowly wandering noise
        // low-passed at 2 Hz so the rumble comes in lumps.
        const double env = MbSmoothStep(0.0, 0.8, tt) * std::exp(-3.0 * tt / dur) * (0.3 + std::fabs(lump.Process(rng.Signed() * 6.0)));
        const double v = brown.Process(rng.Signed()) * 8.0 * env * 0.25 * thunder;
        tr.Add(s0 + i, v, v * 0.8, 0.5);
      }
    }
  }

  // The last argument differs between the two reverbs, so the left and right tails differ even
  // though they share one send.
  TzMbReverb rvL(kRate, 0.92, 0.45, 0), rvR(kRate, 0.92, 0.45, 23);
  TzMbAudio a;
  a.Rate = kRate;
  a.Channels = 2;
  a.PeakDb = -3.0;
  a.Samples.resize(frames * 2);
  TzMbBiquad dcL(TzMbBiquad::kHighPass, 25, 0.7, kRate), dcR(TzMbBiquad::kHighPass, 25, 0.7, kRate);
  for (size_t i = 0; i < frames; ++i) {
    // One mono send into both rooms: held chords then colour both sides alike.
    const float send = (tr.SendL[i] + tr.SendR[i]) * 0.25f;
    const double wetL = rvL.Process(send), wetR = rvR.Process(send);
    const double fade = MbSmoothStep(0.0, 3.0, static_cast<double>(i) / kRate) *
                        (1.0 - MbSmoothStep(seconds - 5.0, seconds, static_cast<double>(i) / kRate));
    // tanh with drive 1.2 soft-limits the sum, the 25 Hz high-pass then removes offset, and the
    // fade is applied last so the ends reach zero.
    a.Samples[2 * i] = static_cast<float>(dcL.Process(std::tanh((tr.L[i] + wetL * 1.2) * 1.2)) * fade);
    a.Samples[2 * i + 1] = static_cast<float>(dcR.Process(std::tanh((tr.R[i] + wetR * 1.2) * 1.2)) * fade);
  }
  return a;
}

}  // namespace

// Registers Music under the recipe name "ambient_track".
void RegisterMusicGenerators(TzMbRegistry& aRegistry) { aRegistry["ambient_track"] = {nullptr, Music, 200, {__FILE__, MbDspFile()}}; }
