// The renderer set-up every benchmark window starts from: a window of the given size whose media
// folder takes the texture list, with no texture cache, no vertical sync and no post effects.
#pragma once

#include <filesystem>

#include "Core/zStrings.h"
#include "Render/zGLRender.h"

inline TzRenderContext BenchRenderContext(const std::filesystem::path& aMedia, int aWidth, int aHeight) {
  TzRenderContext c;
  c.Settings.Width = aWidth;
  c.Settings.Height = aHeight;
  c.Settings.FullScreen = false;
  c.Settings.VSync = false;
  c.Settings.PostEffects = false;
  c.Settings.AllowTextureCache = false;
  c.MediaDir = FromUtf8(aMedia.string() + "/");
  return c;
}
