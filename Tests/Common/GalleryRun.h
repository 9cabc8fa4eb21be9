// Runs the gallery tool into a folder and reads back the screens it writes there.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Core/zStreams.h"
#include "Core/zStrings.h"
#include "Resources/zTexData.h"
#include "VorlanPaths.h"

namespace gallery {

// Writes aDir/shot.png and its sibling screens (shot_fx.png, shot_ui.png, shot_controls.png).
inline ::testing::AssertionResult Run(const std::filesystem::path& aDir) {
  const std::string command =
      std::string("\"") + VORLAN_BIN_DIR + "/gallery\" \"" + (aDir / "shot.png").string() + "\" >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return ::testing::AssertionFailure() << command << " failed";
  return ::testing::AssertionSuccess();
}

// Reads one 800 x 600 screen: aSuffix "" for the renderer's, "_ui", "_controls", ...
inline ::testing::AssertionResult LoadScreen(const std::filesystem::path& aDir, const std::string& aSuffix,
                                             TzTextureData& aPng) {
  const std::string path = (aDir / ("shot" + aSuffix + ".png")).string();
  TzMemoryStream file;
  if (!file.LoadFromFile(FromUtf8(path)) || !aPng.Load(file, u".PNG"))
    return ::testing::AssertionFailure() << "cannot read " << path;
  if (aPng.Width() != 800 || aPng.Height() != 600)
    return ::testing::AssertionFailure() << path << " is " << aPng.Width() << " x " << aPng.Height();
  return ::testing::AssertionSuccess();
}

// The RGBA bytes of pixel (aX, aY).
inline const uint8_t* Pixel(const TzTextureData& aPng, int aX, int aY) {
  return aPng.Data() + (static_cast<size_t>(aY) * aPng.Width() + aX) * 4;
}

}  // namespace gallery
