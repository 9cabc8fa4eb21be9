// An OpenGL renderer on the (virtual) display with the shader and effects classes, the shader
// sources read from the source tree's content folder, message boxes and log lines collected.
#pragma once

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Core/zLog.h"
#include "Core/zStreams.h"
#include "Core/zStrings.h"
#include "Core/zTypes.h"
#include "Core/zWindow.h"
#include "Platform/zpSystem.h"
#include "Render/zGLEffects.h"
#include "Render/zGLRender.h"
#include "Render/zGLShader.h"
#include "Resources/zTexData.h"
#include "VorlanPaths.h"

namespace fxtest {

// Sixteen shader names; the array bound is fixed at 16, so adding or removing a name means
// changing it too.
constexpr const char* kShaderNames[16] = {"PostEffects", "DownSample",  "Blur_1",     "Blur_2",
                                          "Color",       "Texture",     "Shadow",     "ReflecTex",
                                          "ReflecTexEx", "DispNoise",   "Disp",       "DispA",
                                          "TexAndDisp",  "TexAndDispA", "EntityLight", "EntityLightA"};

// Settings that MakeRender copies into the render context; the defaults give a 320 by 240 window
// with post effects on, texture compression off and high effects quality.
struct RenderOptions {
  int Width = 320;
  int Height = 240;
  bool PostEffects = true;
  bool Compression = false;
  TzEffectsQuality Quality = eqHigh;
  std::string MediaDir;  // empty: a folder without loose shaders
};

// The red, green and blue bytes of one read pixel, each 0 to 255; alpha is dropped on reading.
struct Pixel {
  int R = 0, G = 0, B = 0;
};

// Prints "(r, g, b)", which is how Near shows both pixels in a failure message.
inline std::ostream& operator<<(std::ostream& aOut, const Pixel& aPixel) {
  return aOut << "(" << aPixel.R << ", " << aPixel.G << ", " << aPixel.B << ")";
}

class ShaderTest : public ::testing::Test {
 protected:
  // The render goes first, while the handlers still point into fBoxes and fLog, so boxes and lines
  // raised during its destruction are still collected; the error_code overload keeps a failed
  // folder removal from throwing.
  void TearDown() override {
    fRender.reset();
    zpSetMessageBoxHandler(nullptr);
    SetLogSink(nullptr);
    std::error_code ec;
    if (!fMedia.empty()) std::filesystem::remove_all(fMedia, ec);
  }

  // Can be called again in one test: the earlier render is destroyed and the collected boxes and
  // log are cleared, so each render's output is counted alone. If the ASSERT fails it returns
  // early, and fWidth and fHeight keep their earlier values.
  void MakeRender(const RenderOptions& aOptions = RenderOptions()) {
    fRender.reset();
    fBoxes.clear();
    fLog.clear();
    // Each box is stored as "caption: text".
    zpSetMessageBoxHandler([this](const TzString& aText, const TzString& aCaption) {
      fBoxes.push_back(ToUtf8(aCaption) + ": " + ToUtf8(aText));
    });
    SetLogSink([this](const TzString& aLine) { fLog.push_back(ToUtf8(aLine)); });
    // The shader and effects classes are registered before the render is built.
    SetGLShaderClass(TzGLShader::Create);
    SetGLEffectsClass(TzGLEffects::Create);
    TzRenderContext c;
    c.Settings.Width = aOptions.Width;
    c.Settings.Height = aOptions.Height;
    c.Settings.FullScreen = false;
    c.Settings.VSync = false;
    c.Settings.PostEffects = aOptions.PostEffects;
    c.Settings.AllowTextureCache = false;
    c.Settings.AllowTextureCompression = aOptions.Compression;
    c.Settings.TextureFilter = tfLinear;
    c.Settings.EffectsQuality = aOptions.Quality;
    c.MediaDir = FromUtf8(aOptions.MediaDir.empty() ? NoMediaDir() : aOptions.MediaDir);
    // Only names that start with "Shaders:" are served; rfind with position 0 tests just the
    // prefix. "Shaders:Blur_1" reads VORLAN_SOURCE_DIR + "/Content/Shaders/Blur_1". Each call
    // replaces fSource, which destroys the stream the previous call returned.
    c.LoadFile = [this](const TzString& aName) -> TzStream* {
      const std::string name = ToUtf8(aName);
      const std::string prefix = "Shaders:";
      if (name.rfind(prefix, 0) != 0) return nullptr;
      fSource = std::make_unique<TzMemoryStream>();
      const std::string path = std::string(VORLAN_SOURCE_DIR) + "/Content/Shaders/" + name.substr(prefix.size());
      if (!fSource->LoadFromFile(FromUtf8(path))) return nullptr;
      return fSource.get();
    };
    fRender = std::make_unique<TzGLRender>(c);
    // The window is shown before Check, which has to pass or the test stops here.
    fRender->Window()->Show();
    ASSERT_TRUE(fRender->Check()) << "the driver lacks what the renderer needs";
    fWidth = aOptions.Width;
    fHeight = aOptions.Height;
  }

  // A private media folder without loose shaders (the renderer writes its texture list there).
  std::string NoMediaDir() {
    // The folder is created once per fixture and reused by later renders; two random_device values
    // make the name. The returned path ends in "/".
    if (fMedia.empty()) {
      std::random_device rd;
      fMedia = std::filesystem::temp_directory_path() / ("vorlan-fx-media-" + std::to_string(rd()) + std::to_string(rd()));
      std::filesystem::create_directories(fMedia);
    }
    return fMedia.string() + "/";
  }

  // The cast relies on MakeRender having registered TzGLEffects::Create as the effects class.
  TzGLEffects& Effects() { return *static_cast<TzGLEffects*>(fRender->Effects()); }

  void ClearScreen(float aR = 0, float aG = 0, float aB = 0) {
    // Flushing first lets queued draws land before the clear. The colour mask is reset because
    // glClear honours it; only colour and stencil are cleared.
    fRender->Flush();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(aR, aG, aB, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }

  // An untextured rectangle with the default shader (the capture picks "Color").
  void FillRect(float aLeft, float aTop, float aWidth, float aHeight, TzColor4f aColor) {
    fRender->Setup(nullptr, nullptr, bmNone, stDefault);
    auto& r = fRender->mRenderDrawRect;
    // The render's shared rectangle is reset, so fields from an earlier draw do not carry over.
    r = TzRenderDrawRect();
    r.Dst.fLeft = aLeft;
    r.Dst.fTop = aTop;
    r.Dst.SetRight(aLeft + aWidth);
    r.Dst.SetBottom(aTop + aHeight);
    r.Color = aColor;
    fRender->DrawRect();
  }

  // A texture of one colour; aFlags after "#" as texture names carry them.
  // A texture from a function of the texel (x, y from the top) giving RGBA.
  TzTexture* PatternTexture(const std::string& aName, int aSize,
                            const std::function<std::array<uint8_t, 4>(int, int)>& aTexel) {
    // Texels are stored row by row, four bytes each, with row 0 at the top. With aSize 8, texel
    // (2, 1) starts at byte (1 * 8 + 2) * 4 = 40.
    TzGraphic g;
    g.Width = aSize;
    g.Height = aSize;
    g.HasAlpha = true;
    g.Pixels.resize(static_cast<size_t>(aSize) * aSize * 4);
    for (int y = 0; y < aSize; ++y)
      for (int x = 0; x < aSize; ++x) {
        const auto t = aTexel(x, y);
        std::copy(t.begin(), t.end(), g.Pixels.begin() + (static_cast<size_t>(y) * aSize + x) * 4);
      }
    return fRender->CreateTexture(FromUtf8(aName), g, true);
  }

  // Defaults to an opaque 8 by 8 texture; every texel gets the same four bytes.
  TzTexture* SolidTexture(const std::string& aName, uint8_t aR, uint8_t aG, uint8_t aB, uint8_t aA = 255,
                          int aSize = 8) {
    TzGraphic g;
    g.Width = aSize;
    g.Height = aSize;
    g.HasAlpha = true;
    g.Pixels.resize(static_cast<size_t>(aSize) * aSize * 4);
    for (size_t i = 0; i < g.Pixels.size(); i += 4) {
      g.Pixels[i] = aR;
      g.Pixels[i + 1] = aG;
      g.Pixels[i + 2] = aB;
      g.Pixels[i + 3] = aA;
    }
    return fRender->CreateTexture(FromUtf8(aName), g, true);
  }

  // Draws fTexture0 (and fTexture1) over the box with the current setup.
  void DrawQuad(float aLeft, float aTop, float aWidth, float aHeight, TzColor4f aColor = {1, 1, 1, 1},
                TzFlipping aFlipping = 0, float aAngle = 0) {
    auto& r = fRender->mTextureDrawRect;
    r = TzTextureDrawRect();
    r.Dst.fLeft = aLeft;
    r.Dst.fTop = aTop;
    r.Dst.SetRight(aLeft + aWidth);
    r.Dst.SetBottom(aTop + aHeight);
    TzTexture* t = fRender->Texture0();
    // The source rectangle covers the whole bound texture in texels, or 1 by 1 when no texture is
    // bound.
    r.Src.SetRight(t ? static_cast<float>(t->Width()) : 1.0f);
    r.Src.SetBottom(t ? static_cast<float>(t->Height()) : 1.0f);
    r.Color = aColor;
    r.Flipping = aFlipping;
    r.Angle = aAngle;
    fRender->DrawTexturedRect();
  }

  // aY counts from the top of the window; reads the screen's back buffer.
  Pixel ReadPixel(int aX, int aY) {
    fRender->Flush();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // Zero-filled, so a read that writes nothing gives black.
    unsigned char p[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL rows count from the bottom, so the row is flipped: with fHeight 240, aY 0 reads row 239.
    glReadPixels(aX, fHeight - 1 - aY, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
  }

  // One texel of a rectangle texture, aY from the bottom as the texture holds it.
  Pixel ReadRectTexel(uint32_t aTexture, int aW, int aH, int aX, int aY) {
    // The whole texture is fetched, so aW and aH must match its size or the buffer is too small.
    // Unit 4 is used and unit 0 is made active again afterwards. With aW 4, texel (1, 2) starts at
    // byte (2 * 4 + 1) * 4 = 36.
    std::vector<unsigned char> data(static_cast<size_t>(aW) * aH * 4);
    fRender->Flush();
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_RECTANGLE, aTexture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_RECTANGLE, 0, GL_RGBA, GL_UNSIGNED_BYTE, data.data());
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    glActiveTexture(GL_TEXTURE0);
    const unsigned char* p = &data[(static_cast<size_t>(aY) * aW + aX) * 4];
    return {p[0], p[1], p[2]};
  }

  // The sum of the channels, 0 to 765.
  static int Brightness(const Pixel& aPixel) { return aPixel.R + aPixel.G + aPixel.B; }

  std::filesystem::path fMedia;
  std::unique_ptr<TzGLRender> fRender;
  // Owns the stream of the latest shader load.
  std::unique_ptr<TzMemoryStream> fSource;
  std::vector<std::string> fBoxes;
  std::vector<std::string> fLog;
  // The window size, used by ReadPixel to flip rows.
  int fWidth = 0, fHeight = 0;
};

// Passes when every channel differs by at most aTolerance; got (10, 20, 30) against want (12, 20,
// 30) passes with tolerance 2 and fails with 1.
inline ::testing::AssertionResult Near(const Pixel& aGot, const Pixel& aWant, int aTolerance) {
  if (std::abs(aGot.R - aWant.R) <= aTolerance && std::abs(aGot.G - aWant.G) <= aTolerance &&
      std::abs(aGot.B - aWant.B) <= aTolerance)
    return ::testing::AssertionSuccess();
  std::ostringstream s;
  s << "got " << aGot << ", want " << aWant << " +-" << aTolerance;
  return ::testing::AssertionFailure() << s.str();
}

}  // namespace fxtest
