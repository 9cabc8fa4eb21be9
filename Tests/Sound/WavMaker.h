// Small PCM WAV files made in code, and the archive the sound tests load them from.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Core/zStreams.h"
#include "Core/zStrings.h"
#include "Resources/zSFS.h"

// 16-bit PCM: a sine of aToneHz at aAmplitude (0..1) on every channel; with aRightOnly the
// left channel is silent.
inline std::vector<uint8_t> MakeWav(int aChannels, int aRate, int aFrames, double aToneHz = 440.0,
                                    double aAmplitude = 0.5, bool aRightOnly = false) {
  TzMemoryStream s;
  const uint32_t dataSize = static_cast<uint32_t>(aFrames * aChannels * 2);
  s.WriteBuffer("RIFF", 4);
  s.WriteU32(36 + dataSize);
  s.WriteBuffer("WAVEfmt ", 8);
  s.WriteU32(16);
  s.WriteU16(1);
  s.WriteU16(static_cast<uint16_t>(aChannels));
  s.WriteU32(static_cast<uint32_t>(aRate));
  s.WriteU32(static_cast<uint32_t>(aRate * aChannels * 2));
  s.WriteU16(static_cast<uint16_t>(aChannels * 2));
  s.WriteU16(16);
  s.WriteBuffer("data", 4);
  s.WriteU32(dataSize);
  for (int i = 0; i < aFrames; ++i) {
    const double v = aAmplitude * std::sin(2.0 * M_PI * aToneHz * i / aRate);
    const auto sample = static_cast<int16_t>(std::lrint(v * 32767.0));
    for (int c = 0; c < aChannels; ++c) {
      const bool silent = aRightOnly && c == 0;
      s.WriteU16(static_cast<uint16_t>(silent ? 0 : sample));
    }
  }
  return s.Bytes();
}

// Writes aMembers as archive aName + ".sfs" into aDir.
inline void WriteArchive(const std::filesystem::path& aDir, const std::string& aName,
                         const std::map<std::string, std::vector<uint8_t>>& aMembers) {
  TzSFS_Writer writer;
  for (const auto& [name, bytes] : aMembers) {
    TzMemoryStream data(bytes);
    writer.AddFile(FromUtf8(name), true, false, data);
  }
  writer.StoreToFile(FromUtf8((aDir / (aName + ".sfs")).string()));
}

inline std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& aPath) {
  TzMemoryStream s;
  s.LoadFromFile(FromUtf8(aPath.string()));
  return s.Bytes();
}
