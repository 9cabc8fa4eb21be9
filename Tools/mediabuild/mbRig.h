// Character rigs (Content/<Archive>/*.rig): the tools that show what they make.
#pragma once

#include <filesystem>

// One strip per sheet of every rig in aArchiveDir: the frames side by side with the floor row
// and the origin column drawn and the key frames marked.
void MbRigStrips(const std::filesystem::path& aArchiveDir, const std::filesystem::path& aOutDir);
// Every character of aContentDir standing side by side as a black silhouette at its size on a
// 1080-pixel-high screen, so they can be told apart by shape.
void MbRigLineup(const std::filesystem::path& aContentDir, const std::filesystem::path& aOutFile);
