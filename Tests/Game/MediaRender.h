// The built archives and a small renderer on the virtual display drawing from them: what the
// game's world tests need to run characters and objects with their real pictures. Pictures
// named in Hidden load as missing files.
#pragma once

#include <filesystem>
#include <memory>
#include <set>

#include "Core/zStrings.h"
#include "Render/zGLEffects.h"
#include "Render/zGLRender.h"
#include "Render/zGLShader.h"
#include "Resources/zSFS.h"
#include "VorlanPaths.h"

class TestMediaRender {
 public:
  TestMediaRender() {
    namespace fs = std::filesystem;
    SetGLShaderClass(TzGLShader::Create);
    SetGLEffectsClass(TzGLEffects::Create);
    fArchives = std::make_unique<TzSFSLoader>(FromUtf8((fs::path(VORLAN_BIN_DIR) / "Media").string()));
    TzRenderContext c;
    c.Settings.Width = 160;
    c.Settings.Height = 160;
    c.Settings.FullScreen = false;
    c.Settings.VSync = false;
    c.Settings.PostEffects = false;
    c.Settings.AllowTextureCache = false;
    c.MediaDir = FromUtf8((fs::temp_directory_path() / "").string());
    c.LoadFile = [this](const TzString& aName) -> TzStream* {
      return Hidden.count(aName) ? nullptr : fArchives->LoadFile(aName);
    };
    fRender = std::make_unique<TzGLRender>(c);
  }
  ~TestMediaRender() {
    if (gRender == fRender.get()) gRender = nullptr;
    fRender.reset();
    fArchives.reset();
    SetGLShaderClass({});
    SetGLEffectsClass({});
  }
  // Checks the driver, loads the shaders and makes this the renderer of the process.
  bool Start() {
    if (!fRender->Check()) return false;
    fRender->LoadShadersAndEffects();
    gRender = fRender.get();
    return true;
  }
  TzSFSLoader* Archives() const { return fArchives.get(); }

  std::set<TzString, TzCaseInsensitiveLess> Hidden;

 private:
  std::unique_ptr<TzSFSLoader> fArchives;
  std::unique_ptr<TzGLRender> fRender;
};
