// The faces the game ships, registered from the built media folder and aliased to the families
// the game asks for, as the game does at start.
#pragma once

#include <string>

#include "Core/zStrings.h"
#include "Platform/zpFiles.h"
#include "Platform/zpFonts.h"
#include "VorlanPaths.h"

namespace shipped {

inline TzString MediaDir() { return FromUtf8(std::string(VORLAN_BIN_DIR) + "/Media/"); }

// Full path of a shipped face file.
inline std::string FontPath(const std::string& aFile) { return ToUtf8(MediaDir()) + aFile; }

// Registers the faces and the family aliases; false when a face is missing or unreadable.
inline bool RegisterFonts() {
  bool all = true;
  for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "Comfortaa-Regular.ttf", "Comfortaa-Bold.ttf",
                           "OldStandard-Italic.ttf", "OldStandard-Bold.ttf"})
    all = zpAddFontFile(MediaDir() + FromUtf8(file)) && all;
  zpAliasShippedFaces(MediaDir());
  return all;
}

}  // namespace shipped
