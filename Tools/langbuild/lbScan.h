// Finds the game's Russian texts in its C++ sources: every string literal holding a Cyrillic
// letter, adjacent literals joined as the compiler joins them, comments skipped.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "Core/zTypes.h"

struct TzFoundText {
  TzString Text;     // the literal's value, as the program holds it
  std::string File;  // where it stands
  int Line = 0;      // of its first piece
};

// The Cyrillic literals of one source text. A literal the scanner cannot read (unterminated,
// bad escape) is reported in aErrors as "FILE:LINE: what".
std::vector<TzFoundText> ScanSource(std::string_view aSource, const std::string& aFileName,
                                    std::vector<std::string>& aErrors);

// Every .h and .cpp below the given folders, in a stable order; file names relative to aRoot.
std::vector<TzFoundText> ScanTree(const std::filesystem::path& aRoot, const std::vector<std::string>& aFolders,
                                  std::vector<std::string>& aErrors);

bool HasCyrillic(const TzString& aText);

// The folders whose sources hold the game's texts.
const std::vector<std::string>& GameTextFolders();
