/*
 * Runs one UI screen of the gallery. It registers the media folder's fonts and creates a private
 * temporary folder for the renderer's texture list. It then builds a renderer that reads files
 * from the archives, lets the caller draw and saves the frame. The fonts are unregistered and the
 * folder removed whether or not drawing throws. ForceStates applies the named states collected by
 * a screen.
 */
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
  // The renderer keeps its texture list in its media folder: a private one, removed afterwards.
  std::random_device rd;
  // A random suffix keeps concurrent runs from sharing one folder.
  const auto media = std::filesystem::temp_directory_path() / ("vorlan_gallery_screen_" + std::to_string(rd()));
  std::filesystem::create_directories(media);
  const TzString mediaDir = FromUtf8(aMediaDir);
  for (const TzString& name : zpFindFiles(mediaDir, u"*.ttf")) zpAddFontFile(mediaDir + name);
  zpAliasShippedFaces(mediaDir);
  bool ok = true;
  try {
    TzSFSLoader archives(mediaDir);
    TzRenderContext context = GalleryRenderContext(media, false);
    context.LoadFile = [&](const TzString& aName) -> TzStream* { return archives.LoadFile(aName); };
    TzGLRender render(context);
    aDraw(render);
    ok = SaveGalleryFrame(render, aPngFile);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gallery: %s\n", e.what());
    ok = false;
  }
  zpClearAppFonts();
  std::error_code ec;
  // The error-code overload keeps a failed removal from throwing; the failure is ignored.
  std::filesystem::remove_all(media, ec);
  return ok;
}

void ForceStates(const TzGalleryStates& aStates) {
  for (const auto& [control, state] : aStates) {
    // "Disable" is never looked up as a state; every other name goes through FindState.
    if (state == u"Disable")
      control->SetEnabled(false);
    else
      control->SetCurrentState(control->FindState(state));
  }
}
