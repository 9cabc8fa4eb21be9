// The gallery's second screen: lit sprites with normal maps under several lights and drop
// shadows, a reflecting water strip with waves, displacement ripples and drops, and the post
// effects (noise, bloom, trails, chromatic aberration, fade colours), written to a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Renders the screen in its own 800 x 600 window with post effects on, reading the shader
// programs from aShaderFolder (the ".vs" and ".fs" files). False when the PNG cannot be
// written or a program fails (the reason goes to stderr).
bool WriteEffectsGallery(const std::string& aPngFile, const std::string& aShaderFolder);

// Writes 800 x 600 RGBA bytes read back from the card (rows bottom to top) as an RGB PNG file.
bool WritePng(const std::string& aFileName, const std::vector<uint8_t>& aBottomUpRgba);
