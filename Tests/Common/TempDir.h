// A fresh folder under the system's temporary folder, removed with the object.
#pragma once

#include <filesystem>
#include <random>
#include <string>

#include "Core/zStrings.h"

class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    fPath = std::filesystem::temp_directory_path() / ("vorlan-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(fPath);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(fPath, ec);
  }
  const std::filesystem::path& Path() const { return fPath; }
  // The folder with a trailing separator, as the engine keeps folders.
  TzString Dir() const { return FromUtf8(fPath.string() + "/"); }
  TzString File(const std::string& aName) const { return FromUtf8((fPath / aName).string()); }

 private:
  std::filesystem::path fPath;
};
