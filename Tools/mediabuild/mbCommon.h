// Shared pieces of the media builder: deterministic random numbers, recipe parameters and the
// generator registry.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

constexpr double kMbPi = 3.14159265358979323846;

// Same seed, same numbers on every machine. std:: distributions are not used because their
// output differs between standard libraries.
class TzMbRandom {
 public:
  explicit TzMbRandom(uint64_t aSeed) : fState(aSeed ^ 0x9E3779B97F4A7C15ull) {}
  uint64_t Next() {
    uint64_t z = (fState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // [0, 1)
  double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  double Range(double aMin, double aMax) { return aMin + (aMax - aMin) * Uniform(); }
  // [-1, 1)
  double Signed() { return 2.0 * Uniform() - 1.0; }
  int Below(int aCount) { return aCount <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(aCount)); }

 private:
  uint64_t fState;
};

// FNV-1a, for seeds derived from member names.
inline uint64_t MbHash(std::string_view aText) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : aText) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// key=value pairs of one recipe line. Every key must be read by the generator: a key nobody
// read is a typo and fails the build.
class TzMbParams {
 public:
  void Set(const std::string& aKey, const std::string& aValue) { fValues[aKey] = aValue; }
  bool Has(const std::string& aKey) const;
  double Num(const std::string& aKey, double aDefault) const;
  int Int(const std::string& aKey, int aDefault) const;
  std::string Str(const std::string& aKey, const std::string& aDefault) const;
  // Keys set but never read.
  std::vector<std::string> Unused() const;

 private:
  std::map<std::string, std::string> fValues;
  mutable std::set<std::string> fUsed;
};

// One member to generate.
struct TzMbJob {
  std::string Member;     // member name with backslashes
  std::string Generator;  // generator name
  std::string Recipe;     // recipe file and line, for messages
  TzMbParams Params;
  int Variant = 0;        // index from a {a..b} expansion
  uint64_t Seed = 0;      // from the member name and the "seed" parameter
  std::string Dir;        // the archive folder, for generators that read its files
  // What the picture must be, from "expect=WxH" or "cells=WxH:N" (whole grid, at least N
  // cells); checked on generated pictures and dropped-in files alike. 0: not given.
  int ExpectWidth = 0, ExpectHeight = 0;
  int CellWidth = 0, CellHeight = 0, MinCells = 0;
};

// Pictures: straight (not premultiplied) RGBA floats in 0..1, rows top to bottom.
struct TzMbImage {
  int Width = 0;
  int Height = 0;
  bool HasAlpha = true;
  std::vector<float> Pixels;  // 4 per pixel

  TzMbImage() = default;
  TzMbImage(int aWidth, int aHeight, bool aHasAlpha = true)
      : Width(aWidth), Height(aHeight), HasAlpha(aHasAlpha), Pixels(static_cast<size_t>(aWidth) * aHeight * 4, 0.0f) {}
  float* At(int aX, int aY) { return &Pixels[(static_cast<size_t>(aY) * Width + aX) * 4]; }
  const float* At(int aX, int aY) const { return &Pixels[(static_cast<size_t>(aY) * Width + aX) * 4]; }
};

// Sounds: float samples in -1..1, interleaved when stereo.
struct TzMbAudio {
  int Rate = 44100;
  int Channels = 1;
  bool Loop = false;          // the end joins the start
  double PeakDb = -1.0;       // the level the encoder normalises the peak to
  std::vector<float> Samples;
  size_t Frames() const { return Channels > 0 ? Samples.size() / Channels : 0; }
};

using TzMbPictureFn = std::function<TzMbImage(const TzMbJob&)>;
using TzMbSoundFn = std::function<TzMbAudio(const TzMbJob&)>;

struct TzMbGenerator {
  TzMbPictureFn Picture;  // exactly one of the two is set
  TzMbSoundFn Sound;
  double Cost = 1.0;      // rough relative run time, to start slow jobs first
  std::vector<std::string> Files;  // its source files, so the build remakes what they change
};

using TzMbRegistry = std::map<std::string, TzMbGenerator>;

void RegisterPictureGenerators(TzMbRegistry& aRegistry);
void RegisterSoundGenerators(TzMbRegistry& aRegistry);
void RegisterMusicGenerators(TzMbRegistry& aRegistry);
void RegisterUiGenerators(TzMbRegistry& aRegistry);
void RegisterSlideGenerators(TzMbRegistry& aRegistry);
void RegisterRigGenerators(TzMbRegistry& aRegistry);
void RegisterObjectGenerators(TzMbRegistry& aRegistry);
void RegisterSectorGenerators(TzMbRegistry& aRegistry);
const TzMbRegistry& MbRegistry();

// True for a member name that stays inside its folder (no "..", no absolute path).
bool MbIsSafeMember(const std::string& aMember);
// Whole file; std::runtime_error when it cannot be read.
std::vector<uint8_t> MbReadFile(const std::string& aPath);

inline double MbClamp(double aValue, double aMin, double aMax) {
  return aValue < aMin ? aMin : (aValue > aMax ? aMax : aValue);
}
inline double MbSmoothStep(double aEdge0, double aEdge1, double aX) {
  double t = MbClamp((aX - aEdge0) / (aEdge1 - aEdge0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}
inline double MbLerp(double a, double b, double t) { return a + (b - a) * t; }
