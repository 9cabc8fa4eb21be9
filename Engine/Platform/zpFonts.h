// Fonts for this process only: the media folder's font files are registered at start, and the
// family names the game asks for can be served by faces we ship.
#pragma once

#include <vector>

#include "../Core/zTypes.h"

// Registers the font file for this process. False when the file cannot be read as a font.
bool zpAddFontFile(const TzString& aPath);
// Asks for family aFamily (letter case ignored) are answered with the font file aFile.
void zpAddFontAlias(const TzString& aFamily, const TzString& aFile);
// The font file for aFamily: an alias first, then the system's best match (which may be
// another family when none has that name; aExactFamily tells). Empty when there is no font.
TzString zpFindFontFile(const TzString& aFamily, bool* aExactFamily = nullptr);
// The files registered with zpAddFontFile that are in use.
std::vector<TzString> zpAppFontFiles();
// Forgets the registered files and the aliases.
void zpClearAppFonts();
