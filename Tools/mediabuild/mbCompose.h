// Composed views of a sector's layers for a person to look at, with the coverage check.
#pragma once

#include <filesystem>

// Writes <sector>_<aspect>_<left|right>.png and ..._layout.png for the window shapes 5:4, 4:3,
// 16:9 and 21:9 at both camera extremes into aOutDir and prints a coverage table. Returns 0
// when no frame has a hole and no foreground picture shows a cut edge, 1 otherwise.
int MbCompose(const std::filesystem::path& aOutDir, const std::filesystem::path& aSectorDir);
