// Helpers shared by the resource tests: temporary folders and hand-built little-endian bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Common/TempDir.h"
#include "Core/zLog.h"
#include "Core/zStrings.h"
#include "Core/zTypes.h"

namespace restest {

using Bytes = std::vector<uint8_t>;

// A fresh folder under the test temp dir, removed at the end of the test.
using ::TempDir;

inline void WriteBytes(const std::filesystem::path& aPath, const Bytes& aBytes) {
  std::filesystem::create_directories(aPath.parent_path());
  std::ofstream f(aPath, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(aBytes.data()), static_cast<std::streamsize>(aBytes.size()));
}

inline Bytes ReadBytes(const std::filesystem::path& aPath) {
  std::ifstream f(aPath, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline Bytes Text(const std::string& aText) { return Bytes(aText.begin(), aText.end()); }

// Little-endian byte builder for fixtures.
struct LE {
  Bytes b;
  LE& I32(int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    return *this;
  }
  LE& U16(uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
    return *this;
  }
  LE& U8(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  LE& Name(const TzString& s) {
    for (char16_t c : s) U16(c);
    return *this;
  }
  LE& Raw(const Bytes& v) {
    b.insert(b.end(), v.begin(), v.end());
    return *this;
  }
};

// Collects log lines for the life of the object.
class LogCapture {
 public:
  LogCapture() {
    SetLogSink([this](const TzString& aLine) { fLines.push_back(ToUtf8(aLine)); });
  }
  ~LogCapture() { SetLogSink({}); }
  const std::vector<std::string>& Lines() const { return fLines; }
  bool Contains(const std::string& aText) const {
    for (const auto& l : fLines)
      if (l.find(aText) != std::string::npos) return true;
    return false;
  }

 private:
  std::vector<std::string> fLines;
};

}  // namespace restest
