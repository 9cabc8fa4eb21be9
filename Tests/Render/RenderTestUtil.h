// Shared fixture of the renderer tests: a real OpenGL renderer in a small window, an
// in-memory archive, captured log lines and message boxes, and framebuffer read-back.
#pragma once

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Common/TempDir.h"
#include "Core/zLog.h"
#include "Core/zStreams.h"
#include "Core/zStrings.h"
#include "Platform/zpSystem.h"
#include "Render/zGLRender.h"
#include "Render/zGLTexture.h"
#include "Resources/zTexData.h"

namespace rtest {

using ::TempDir;

// Pixel read back from the framebuffer, one 0 to 255 value per channel; A defaults to 255, so a
// colour written with three values counts as opaque.
struct Rgba {
  int R = 0, G = 0, B = 0, A = 255;
};
inline std::ostream& operator<<(std::ostream& os, const Rgba& c) {
  return os << "(" << c.R << ", " << c.G << ", " << c.B << ", " << c.A << ")";
}
// Compares only R, G and B, each within aTolerance, and ignores alpha. With the default tolerance
// 2, (125, 129, 255) matches (127, 127, 255), but (124, 127, 255) does not.
inline bool Near(const Rgba& a, const Rgba& b, int aTolerance = 2) {
  return std::abs(a.R - b.R) <= aTolerance && std::abs(a.G - b.G) <= aTolerance && std::abs(a.B - b.B) <= aTolerance;
}

inline TzColor4f Color(float r, float g, float b, float a = 1) { return {r, g, b, a}; }
// static_cast to uint8_t keeps each value modulo 256, so 300 becomes 44. Callers such as x * 4 for
// x up to 63 stay at or below 252.
inline TzColor4b Byte4(int r, int g, int b, int a = 255) {
  return {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), static_cast<uint8_t>(a)};
}

// A rectangle record from left, top, width and height.
inline TzRect4f_ RectLTWH(float aLeft, float aTop, float aWidth, float aHeight) {
  // Left and top are set directly, while right and bottom are absolute coordinates set through the
  // setters. RectLTWH(20, 20, 40, 30) gives right 60 and bottom 50.
  TzRect4f_ r;
  r.fLeft = aLeft;
  r.fTop = aTop;
  r.SetRight(aLeft + aWidth);
  r.SetBottom(aTop + aHeight);
  return r;
}

// Builds tightly packed RGBA rows, top row first, with 4 bytes per pixel whatever aHasAlpha says.
// aPixel is called once per pixel in row-major order.
inline TzGraphic MakeGraphic(int aWidth, int aHeight, bool aHasAlpha,
                             const std::function<TzColor4b(int x, int y)>& aPixel) {
  TzGraphic g;
  g.Width = aWidth;
  g.Height = aHeight;
  g.HasAlpha = aHasAlpha;
  // The size_t cast comes before the multiplication, so the byte count is computed in size_t and
  // not in int.
  g.Pixels.resize(static_cast<size_t>(aWidth) * aHeight * 4);
  for (int y = 0; y < aHeight; ++y)
    for (int x = 0; x < aWidth; ++x) {
      const TzColor4b c = aPixel(x, y);
      // Byte offset of pixel (x, y). For example, (2, 1) in a 3-wide picture starts at (1 * 3 + 2)
      // * 4 = 20.
      uint8_t* p = &g.Pixels[(static_cast<size_t>(y) * aWidth + x) * 4];
      p[0] = c.R, p[1] = c.G, p[2] = c.B, p[3] = c.A;
    }
  return g;
}

// A 24-bit (or 32-bit with alpha) bottom-up BMP file.
inline std::vector<uint8_t> MakeBmp(const TzGraphic& g) {
  // The file stores 3 bytes per pixel, or 4 when the graphic has alpha.
  const int bpp = g.HasAlpha ? 4 : 3;
  // BMP rows are padded up to a multiple of 4 bytes. Width 3 at 3 bytes per pixel gives 9, which
  // becomes (9 + 3) & ~3 = 12.
  const uint32_t rowSize = (static_cast<uint32_t>(g.Width) * bpp + 3) & ~3u;
  const uint32_t dataSize = rowSize * static_cast<uint32_t>(g.Height);
  // 54 bytes is a 14-byte file header plus a 40-byte info header. Padding bytes and the header
  // fields not written below stay zero, which includes compression 0.
  std::vector<uint8_t> b(54 + dataSize, 0);
  // Writes v little-endian, as BMP headers require.
  auto u32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  // Fields in order: total file size, pixel data offset 54, info header size 40, width, and a
  // positive height that marks a bottom-up file. Then planes 1 at offset 26, bits per pixel at 28
  // and image data size at 34.
  u32(2, static_cast<uint32_t>(b.size()));
  u32(10, 54);
  u32(14, 40);
  u32(18, static_cast<uint32_t>(g.Width));
  u32(22, static_cast<uint32_t>(g.Height));
  b[26] = 1;
  b[28] = static_cast<uint8_t>(bpp * 8);
  u32(34, dataSize);
  for (int y = 0; y < g.Height; ++y) {
    // Picture row y goes to file row Height - 1 - y. In a 2-row picture the top row lands at
    // offset 54 + rowSize.
    uint8_t* row = &b[54 + rowSize * static_cast<uint32_t>(g.Height - 1 - y)];
    for (int x = 0; x < g.Width; ++x) {
      const uint8_t* p = &g.Pixels[(static_cast<size_t>(y) * g.Width + x) * 4];
      // BMP stores each pixel as blue, green, red (then alpha), so R and B swap places.
      row[x * bpp + 0] = p[2];
      row[x * bpp + 1] = p[1];
      row[x * bpp + 2] = p[0];
      if (bpp == 4) row[x * bpp + 3] = p[3];
    }
  }
  return b;
}

// Particles for the particle draws.
class FakeParticles : public TzRenderParticles {
 public:
  // Reports the largest number of particles ever added. Entries removed straight from the public
  // mParticles do not lower it.
  int32_t MaxCount() const override { return fMaxCount; }
  void ForEachActive(const std::function<void(const TzRenderParticle&)>& aVisit) const override {
    for (const auto& p : mParticles) aVisit(p);
  }
  // One aScale value is used for both axes.
  void Add(float aX, float aY, TzColor4b aColor, float aFrame = 0, float aAngle = 0, float aScale = 1) {
    TzRenderParticle p;
    p.Position = {aX, aY};
    p.Color = aColor;
    p.Frame = aFrame;
    p.Angle = aAngle;
    p.Scale = {aScale, aScale};
    mParticles.push_back(p);
    fMaxCount = std::max<int32_t>(fMaxCount, static_cast<int32_t>(mParticles.size()));
  }
  std::vector<TzRenderParticle> mParticles;

 private:
  int32_t fMaxCount = 0;
};

// Records what the renderer sets on a shader; every type's program writes into one log.
struct ShaderLog {
  // Each SetParam replaces the stored vector for its name, and names compare case-insensitively.
  // Loaded lists the names passed to Link, in order. Alive counts the RecordingShader objects now
  // living.
  std::map<TzString, std::vector<float>, TzCaseInsensitiveLess> Params;
  std::vector<TzString> Loaded;
  int Alive = 0;
};
// Shader that accepts every condition, throws away its sources, always links and writes every
// parameter into a shared ShaderLog.
class RecordingShader : public TzShader {
 public:
  // Alive goes up here and back down in the destructor, so a test can check that the renderer's
  // shaders were destroyed.
  RecordingShader(TzRender* aRender, ShaderLog& aLog) : TzShader(aRender), fLog(aLog) { ++fLog.Alive; }
  ~RecordingShader() override { --fLog.Alive; }
  bool CheckCondition(const TzString&) override { return true; }
  void AttachFragmentShader(const TzString&, const TzString&) override {}
  void AttachVertexShader(const TzString&, const TzString&) override {}
  bool Link(const TzString& aName) override {
    fLog.Loaded.push_back(aName);
    return true;
  }
  // Every overload stores floats: ints are converted, bool becomes 1 or 0, and vectors and colours
  // keep their component order.
  void SetParam(const TzString& n, float v) override { fLog.Params[n] = {v}; }
  void SetParam(const TzString& n, int32_t v) override { fLog.Params[n] = {static_cast<float>(v)}; }
  void SetParam(const TzString& n, bool v) override { fLog.Params[n] = {v ? 1.0f : 0.0f}; }
  void SetParam(const TzString& n, float a, float b) override { fLog.Params[n] = {a, b}; }
  void SetParam(const TzString& n, float a, float b, float c) override { fLog.Params[n] = {a, b, c}; }
  void SetParam(const TzString& n, float a, float b, float c, float d) override { fLog.Params[n] = {a, b, c, d}; }
  void SetParam(const TzString& n, const TzPoint2f& v) override { fLog.Params[n] = {v.X, v.Y}; }
  void SetParam(const TzString& n, const TzPoint3f& v) override { fLog.Params[n] = {v.X, v.Y, v.Z}; }
  void SetParam(const TzString& n, const TzPoint4f& v) override { fLog.Params[n] = {v.X, v.Y, v.Z, v.W}; }
  void SetParam(const TzString& n, const TzColor3f& v) override { fLog.Params[n] = {v.R, v.G, v.B}; }
  void SetParam(const TzString& n, const TzColor4f& v) override { fLog.Params[n] = {v.R, v.G, v.B, v.A}; }
  // Copies aComponents * aCount floats. For example, 3 components times 2 entries gives 6 values.
  void SetParamArray(const TzString& n, const float* aValues, int32_t aComponents, int32_t aCount) override {
    fLog.Params[n].assign(aValues, aValues + static_cast<size_t>(aComponents) * aCount);
  }
  void Activate() override {}
  void DeActivate() override {}

 private:
  // Only a reference is held, so the log must outlive the shader. In the fixture, fShaderLog is
  // declared before fRender and so is destroyed after it.
  ShaderLog& fLog;
};

// Effects whose capture the test switches.
class FakeEffects : public TzEffects {
 public:
  using TzEffects::TzEffects;
  void Update(float) override {}
  // Only the inherited capture flag changes, so tests can switch capture without doing any
  // drawing.
  void BeginCapture() override { fCaptureActive = true; }
  void EndCapture() override { fCaptureActive = false; }
  // Counts Init calls so a test can see how often the renderer initialised the effects.
  void Init() override { ++mInits; }
  int mInits = 0;
};

// Builds a real renderer on demand and serves it files from the fFiles map. It also collects
// message boxes and log lines, and reads pixels back.
class GLRenderTest : public ::testing::Test {
 protected:
  // The window is 128 x 128 pixels; Settings() uses these sizes.
  static constexpr int kW = 128, kH = 128;

  // The hooks go in before any renderer starts, so messages and log lines from startup are
  // captured too.
  void SetUp() override {
    zpSetMessageBoxHandler([this](const TzString& aText, const TzString&) { fMessages.push_back(aText); });
    SetLogSink([this](const TzString& aText) { fLog.push_back(aText); });
  }
  // The renderer is destroyed while the capturing hooks are still installed. Then the shader and
  // effects factories and the hooks are reset to empty, so the next test starts without this
  // fixture's lambdas, which capture this.
  void TearDown() override {
    fRender.reset();
    SetGLShaderClass({});
    SetGLEffectsClass({});
    zpSetMessageBoxHandler({});
    SetLogSink({});
  }

  // Windowed, with a stencil buffer (no post effects), no cache unless asked.
  static TzRenderSettings Settings() {
    // Depth 24 is set explicitly. Texture size and filter keep their defaults unless a test
    // changes them.
    TzRenderSettings s;
    s.Width = kW;
    s.Height = kH;
    s.Depth = 24;
    s.Freeq = 60;
    s.FullScreen = false;
    s.PostEffects = false;
    s.AllowTextureCache = false;
    return s;
  }
  // LoadFile looks names up in fFiles case-insensitively and returns nullptr for unknown ones. A
  // found stream is rewound to 0 first, so a second load reads from the start. The fixture keeps
  // ownership of the stream.
  TzRenderContext Context(const TzRenderSettings& aSettings) {
    TzRenderContext c;
    c.Settings = aSettings;
    c.MediaDir = fMedia.Dir();
    c.LoadFile = [this](const TzString& aName) -> TzStream* {
      auto it = fFiles.find(aName);
      if (it == fFiles.end()) return nullptr;
      it->second->SetPosition(0);
      return it->second.get();
    };
    return c;
  }
  // The old renderer is destroyed before the new one is built, so only one exists at a time. The
  // returned reference stays valid until the next Start or TearDown.
  TzGLRender& Start(const TzRenderSettings& aSettings = Settings()) {
    fRender.reset();
    fRender = std::make_unique<TzGLRender>(Context(aSettings));
    return *fRender;
  }
  // Replaces any earlier file of the same name, compared case-insensitively.
  void AddFile(const TzString& aName, const std::vector<uint8_t>& aBytes) {
    fFiles[aName] = std::make_unique<TzMemoryStream>(aBytes);
  }

  // Clears colour and stencil (the renderer itself never clears).
  void Clear(Rgba aColor = {0, 0, 0, 255}) {
    // Before Start, fRender is null and Flush is skipped.
    if (fRender) fRender->Flush();
    // glClear honours the scissor test and the write masks, so all of them are opened to reach
    // every pixel and every stencil bit.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(aColor.R / 255.0f, aColor.G / 255.0f, aColor.B / 255.0f, aColor.A / 255.0f);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  // The pixel at window coordinates (origin top-left).
  Rgba At(int aX, int aY) {
    // At converts a top-left origin to GL's bottom-left read origin: row 0 of a 128-high window
    // reads GL row 127. A coordinate out of range fails the test, but the read still happens.
    const int w = static_cast<int>(fRender->RenderSize().X), h = static_cast<int>(fRender->RenderSize().Y);
    EXPECT_TRUE(aX >= 0 && aX < w && aY >= 0 && aY < h) << "pixel outside the window: " << aX << ", " << aY;
    uint8_t p[4] = {};
    fRender->ReadPixels(aX, h - 1 - aY, 1, 1, p);
    return {p[0], p[1], p[2], p[3]};
  }
  // An untextured opaque rectangle, blending off.
  void Fill(float aLeft, float aTop, float aWidth, float aHeight, TzColor4f aColor) {
    auto& r = *fRender;
    // Blending, stencil settings and the rectangle record are all reset, so state left by earlier
    // draws cannot change the fill.
    r.SetBlending(bmNone);
    r.mStencilSettings = {};
    r.mRenderDrawRect = {};
    r.mRenderDrawRect.Dst = RectLTWH(aLeft, aTop, aWidth, aHeight);
    r.mRenderDrawRect.Color = aColor;
    r.DrawRect();
  }
  // false means "not forced". Creating a texture under a name already registered returns that
  // texture, as ForcedDuplicateStaysOutsideTheRegistry shows.
  TzTexture* Texture(const TzString& aName, const TzGraphic& aGraphic) {
    return fRender->CreateTexture(aName, aGraphic, false);
  }
  // One solid-colour texture of 4 x 4 pixels.
  TzTexture* Solid(const TzString& aName, TzColor4b aColor, bool aHasAlpha = true) {
    // Every pixel gets the same colour; aHasAlpha only sets the graphic's flag.
    return Texture(aName, MakeGraphic(4, 4, aHasAlpha, [&](int, int) { return aColor; }));
  }
  // Draws aTexture over the rectangle with the record's other fields at their defaults.
  void DrawTex(TzTexture* aTexture, float aLeft, float aTop, float aWidth, float aHeight,
               TzColor4f aColor = {1, 1, 1, 1}) {
    auto& r = *fRender;
    r.SetTexture0(aTexture);
    r.mTextureDrawRect = {};
    r.mTextureDrawRect.Dst = RectLTWH(aLeft, aTop, aWidth, aHeight);
    // The source rectangle covers the whole picture in pixels, from (0, 0) to Width x Height.
    r.mTextureDrawRect.Src = RectLTWH(0, 0, static_cast<float>(aTexture->Width()), static_cast<float>(aTexture->Height()));
    r.mTextureDrawRect.Color = aColor;
    r.DrawTexturedRect();
  }
  // Renderer whose shader types all record into fShaderLog.
  TzGLRender& StartRecording(const TzRenderSettings& aSettings = Settings()) {
    // The factory must be in place before Start so that the shaders the renderer creates are
    // RecordingShaders. LoadShaders then adds each linked name to fShaderLog.Loaded.
    SetGLShaderClass([this](TzRender* aRender) { return std::make_unique<RecordingShader>(aRender, fShaderLog); });
    Start(aSettings);
    fRender->LoadShaders();
    return *fRender;
  }
  // The lookup is case-insensitive. A name never set gives an empty vector.
  std::vector<float> Param(const TzString& aName) const {
    auto it = fShaderLog.Params.find(aName);
    return it == fShaderLog.Params.end() ? std::vector<float>{} : it->second;
  }
  // A line matches only as a whole, with exact case.
  bool Logged(const TzString& aLine) const {
    for (const auto& l : fLog)
      if (l == aLine) return true;
    return false;
  }

  // Temporary directory passed to the renderer as its media directory. Tests write loose shader
  // files and Textures.ctn into it.
  TempDir fMedia;
  std::map<TzString, std::unique_ptr<TzMemoryStream>, TzCaseInsensitiveLess> fFiles;
  std::vector<TzString> fMessages, fLog;
  ShaderLog fShaderLog;
  std::unique_ptr<TzGLRender> fRender;
};

}  // namespace rtest
