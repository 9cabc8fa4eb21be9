// The faces the game ships, aliased to the families it asks for as the game does at start:
// from the built media folder, or from the system folders the build copies them from.
#pragma once

#include <filesystem>
#include <string>

#include "Core/zStrings.h"
#include "Platform/zpFonts.h"

namespace shipped {

// Full path of a shipped face file, or empty when it is nowhere.
inline std::string FontPath(const std::string& aFile) {
  namespace fs = std::filesystem;
  const fs::path media = fs::path(VORLAN_BIN_DIR) / "Media" / aFile;
  if (fs::exists(media)) return media.string();
  for (const char* dir : {"dejavu", "comfortaa", "fonts-oldstandard"}) {
    const fs::path system = fs::path("/usr/share/fonts/truetype") / dir / aFile;
    if (fs::exists(system)) return system.string();
  }
  return {};
}

// Registers the faces and the three family aliases; false when a face is missing.
inline bool RegisterFonts() {
  bool all = true;
  for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "Comfortaa-Regular.ttf", "Comfortaa-Bold.ttf",
                           "OldStandard-Italic.ttf", "OldStandard-Bold.ttf"}) {
    const std::string path = FontPath(file);
    all = all && !path.empty() && zpAddFontFile(FromUtf8(path));
  }
  zpAddFontAlias(u"Tahoma", FromUtf8(FontPath("DejaVuSans.ttf")));
  zpAddFontAlias(u"JakobCTT", FromUtf8(FontPath("Comfortaa-Regular.ttf")));
  zpAddFontAlias(u"Cranberry Cyr", FromUtf8(FontPath("OldStandard-Italic.ttf")));
  return all;
}

}  // namespace shipped
