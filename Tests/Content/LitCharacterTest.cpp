// A hero frame from the built archive, drawn the way the game draws characters (lit sprite
// with its normal map, frame border 1, mirrored when facing left), lit from either side.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "Core/zLog.h"
#include "Core/zStrings.h"
#include "Core/zWindow.h"
#include "Platform/zpSystem.h"
#include "Render/zGLEffects.h"
#include "Render/zGLRender.h"
#include "Render/zGLShader.h"
#include "Resources/zSFS.h"
#include "Scene/zSprites.h"
#include "VorlanPaths.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSize = 320;

class LitCharacterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    fScratch = fs::temp_directory_path() / ("vorlan-lit-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(fScratch);
    zpSetMessageBoxHandler([this](const TzString& aText, const TzString&) { fBoxes.push_back(ToUtf8(aText)); });
    SetGLShaderClass(TzGLShader::Create);
    SetGLEffectsClass(TzGLEffects::Create);
    fArchives = std::make_unique<TzSFSLoader>(FromUtf8((fs::path(VORLAN_BIN_DIR) / "Media").string()));
    TzRenderContext c;
    c.Settings.Width = kSize;
    c.Settings.Height = kSize;
    c.Settings.FullScreen = false;
    c.Settings.VSync = false;
    c.Settings.PostEffects = false;
    c.Settings.AllowTextureCache = false;
    c.MediaDir = FromUtf8(fScratch.string() + "/");
    // Sheets and shader programs come from the built archives, as in the game.
    c.LoadFile = [this](const TzString& aName) -> TzStream* { return fArchives->LoadFile(aName); };
    fRender = std::make_unique<TzGLRender>(c);
    fRender->Window()->Show();
    ASSERT_TRUE(fRender->Check()) << "the driver lacks what the renderer needs";
    fRender->LoadShadersAndEffects();
    gRender = fRender.get();
  }
  void TearDown() override {
    gRender = nullptr;
    fRender.reset();
    fArchives.reset();
    SetGLShaderClass({});
    SetGLEffectsClass({});
    zpSetMessageBoxHandler({});
    std::error_code ec;
    fs::remove_all(fScratch, ec);
  }

  struct Sides {
    double Left = 0, Right = 0;  // mean brightness of the figure's left and right contours
    int Pixels = 0;
  };

  // Brann's first idle frame at the centre of a magenta screen, one white light at aLightX
  // (world units; the figure stands at 0), facing left when aMirrored.
  Sides Draw(float aLightX, bool aMirrored) {
    Sides out;
    TzSpriteLayer layer;
    layer.Camera().SetZoom({3, 3});  // 32 pixels per unit
    layer.mEnableLightning = true;
    layer.mGlobalLightning.MinimumLevel = 0.05f;
    layer.mGlobalLightning.LightColor = {0, 0, 0};
    TzAnimTextureSprite* s = layer.NewAnim(u"Brann:idle_Color.png", u"Brann:idle_Normals.png", 0, 0, 147 * 0.007f,
                                           374 * 0.007f, 50, 147, 374, 20);
    s->SetBlending(bmAlphaForeground);
    s->mFrameOffsetBorder = 1;
    s->SetShader(stEntityLight);
    s->Pause();
    if (aMirrored) s->mFlipping = SetOf(fHorizontal);
    PzLightSource light = layer.NewLightSource();
    light->LightPosition = {aLightX, -0.3f, 0.4f};
    light->LightColor = {1, 1, 1, 1};
    light->FalloffDistance = 30;
    fRender->Flush();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    layer.Draw(0);
    fRender->Flush();
    std::vector<uint8_t> px(static_cast<size_t>(kSize) * kSize * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    auto at = [&](int x, int y) { return &px[(static_cast<size_t>(y) * kSize + x) * 4]; };
    auto figure = [&](int x, int y) {
      const uint8_t* p = at(x, y);
      return std::abs(p[0] - 255) + p[1] + std::abs(p[2] - 255) > 90;
    };
    auto brightness = [&](int x, int y) {
      const uint8_t* p = at(x, y);
      return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    };
    // Every horizontal run of the figure has a left and a right contour; the rounded shapes'
    // normals face outwards there. The outermost pixel is skipped (it blends with the ground).
    double left = 0, right = 0;
    int n = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize;) {
        if (!figure(x, y)) {
          ++x;
          continue;
        }
        int end = x;
        while (end < kSize && figure(end, y)) ++end;
        if (end - x >= 12)
          for (int k = 1; k <= 3; ++k) {
            left += brightness(x + k, y);
            right += brightness(end - 1 - k, y);
            ++n;
          }
        x = end;
      }
    if (n) {
      out.Left = left / n;
      out.Right = right / n;
    }
    out.Pixels = n;
    return out;
  }

  fs::path fScratch;
  std::vector<std::string> fBoxes;
  std::unique_ptr<TzSFSLoader> fArchives;
  std::unique_ptr<TzGLRender> fRender;
};

TEST_F(LitCharacterTest, TheSideTowardsTheLightIsBrighterFacingEitherWay) {
  for (const bool mirrored : {false, true}) {
    const Sides fromLeft = Draw(-4, mirrored), fromRight = Draw(4, mirrored);
    const char* facing = mirrored ? "facing left" : "facing right";
    ASSERT_GT(fromLeft.Pixels, 200) << facing << ": the figure did not draw";
    EXPECT_GT(fromLeft.Left, fromLeft.Right * 1.1) << facing << ", lit from the left: " << fromLeft.Left << " against " << fromLeft.Right;
    EXPECT_GT(fromRight.Right, fromRight.Left * 1.1) << facing << ", lit from the right: " << fromRight.Right << " against " << fromRight.Left;
  }
  EXPECT_TRUE(fBoxes.empty()) << fBoxes.front();
}

}  // namespace
