#include "GalleryUIScreen.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "Core/zStrings.h"
#include "GalleryEffects.h"
#include "Platform/zpFiles.h"
#include "Platform/zpFonts.h"
#include "Render/zGLRender.h"
#include "Resources/zSFS.h"

bool WriteUIScreen(const std::string& aPngFile, const std::string& aMediaDir,
                   const std::function<void(TzGLRender& aRender)>& aDraw) {
  constexpr int kWidth = 800, kHeight = 600;
  // The renderer keeps its texture list in its media folder: a private one, removed afterwards.
  std::random_device rd;
  const auto media = std::filesystem::temp_directory_path() / ("vorlan_gallery_screen_" + std::to_string(rd()));
  std::filesystem::create_directories(media);
  const TzString mediaDir = FromUtf8(aMediaDir);
  for (const TzString& name : zpFindFiles(mediaDir, u"*.ttf")) zpAddFontFile(mediaDir + name);
  zpAliasShippedFaces(mediaDir);
  bool ok = true;
  try {
    TzSFSLoader archives(mediaDir);
    TzRenderContext context;
    context.Settings.Width = kWidth;
    context.Settings.Height = kHeight;
    context.Settings.FullScreen = false;
    context.Settings.PostEffects = false;
    context.Settings.AllowTextureCache = false;
    context.MediaDir = FromUtf8(media.string() + "/");
    context.LoadFile = [&](const TzString& aName) -> TzStream* { return archives.LoadFile(aName); };
    TzGLRender render(context);
    aDraw(render);
    render.Flush();
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    render.ReadPixels(0, 0, kWidth, kHeight, pixels.data());
    if (!WritePng(aPngFile, pixels)) {
      std::fprintf(stderr, "gallery: cannot write %s\n", aPngFile.c_str());
      ok = false;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gallery: %s\n", e.what());
    ok = false;
  }
  zpClearAppFonts();
  std::error_code ec;
  std::filesystem::remove_all(media, ec);
  return ok;
}

void ForceStates(const TzGalleryStates& aStates) {
  for (const auto& [control, state] : aStates) {
    if (state == u"Disable")
      control->SetEnabled(false);
    else
      control->SetCurrentState(control->FindState(state));
  }
}
