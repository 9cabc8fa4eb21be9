// The game's theme screen: every control dressed by the theme in its states, a query over the
// darkened backdrop, a menu with a submenu, a track bar, a gauge, an edit with Cyrillic text and
// its caret, an open combo, a three-part hint and the four cursors, drawn with the UI archive.
#pragma once

#include <string>

// Writes the screen to aPngFile; aMediaDir holds the archives and the shipped faces.
bool WriteThemeGallery(const std::string& aPngFile, const std::string& aMediaDir);
