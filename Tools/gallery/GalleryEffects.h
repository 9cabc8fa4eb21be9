// The gallery's second screen: lit sprites with normal maps under several lights and drop
// shadows, a reflecting water strip with waves, displacement ripples and drops, and the post
// effects (noise, bloom, trails, chromatic aberration, fade colours), written to a PNG file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Render/zRender.h"

class TzGLRender;

// Renders the screen in its own 800 x 600 window with post effects on, reading the shader
// programs from aShaderFolder (the ".vs" and ".fs" files). False when the PNG cannot be
// written or a program fails (the reason goes to stderr).
bool WriteEffectsGallery(const std::string& aPngFile, const std::string& aShaderFolder);

// The context of an 800 x 600 gallery window: no full screen, no texture cache, the renderer's
// texture list kept in aMedia (a private folder the caller removes afterwards).
TzRenderContext GalleryRenderContext(const std::filesystem::path& aMedia, bool aPostEffects);

// Reads the window's drawn frame back and writes it as an RGB PNG file; false, with the reason on
// stderr, when the file cannot be written.
bool SaveGalleryFrame(TzGLRender& aRender, const std::string& aPngFile);
