// The demo scene: its eight layers follow one camera at their own parallax and zoom together.
#include <cmath>

#include "Levels/zgDemo.h"
#include "Render/RenderTestUtil.h"
#include "Scene/zScenes.h"

namespace {

class DemoTest : public rtest::GLRenderTest {
 protected:
  void SetUp() override {
    GLRenderTest::SetUp();
    Start();
    gRender = fRender.get();
  }
  void TearDown() override {
    fScenes.reset();  // before the renderer its sprites hold textures of
    // Cleared before the base teardown so the global never points at a renderer already freed.
    gRender = nullptr;
    GLRenderTest::TearDown();
  }
  std::unique_ptr<TzScenes> fScenes = std::make_unique<TzScenes>();
};

}  // namespace

TEST_F(DemoTest, LayersSitAtTheirParallaxOffsetsAfterThePan) {
  auto* demo = fScenes->New<TzsDemo>();
  // 200 updates of 1/60 s run about 3.3 seconds of scene time, enough for the camera to pan and
  // zoom.
  for (int i = 0; i < 200; ++i) fScenes->Update(1.0f / 60);
  const TzPoint2f main = demo->Sprites_Main()->Camera().Position();
  ASSERT_GT(std::fabs(main.X), 1.0f) << "the camera has not panned";
  const struct {
    TzStdSceneLayer Layer;
    float Factor;
  } layers[] = {{slBackground_Sky, 0.82f}, {slBackground_Far, 0.92f}, {slBackground_Middle, 0.96f},
                {slBackground_Near, 1.0f}, {slForeground_Far, 1.0f}, {slForeground_Near, 1.1f}};
  // Each layer's X must equal the main camera's X times its factor: a main X of 10 puts the sky at
  // 8.2 and the near foreground at 11.
  for (const auto& l : layers) {
    const auto& camera = demo->Layer(l.Layer)->Camera();
    EXPECT_NEAR(camera.Position().X, main.X * l.Factor, 1e-4f) << static_cast<int>(l.Layer);
    // Zoom carries no factor: every listed layer matches the main camera.
    EXPECT_NEAR(camera.Zoom().X, demo->Sprites_Main()->Camera().Zoom().X, 1e-5f) << static_cast<int>(l.Layer);
  }
  // Checked so that the equal zooms above are not all just the default of 1.
  EXPECT_NE(demo->Sprites_Main()->Camera().Zoom().X, 1.0f) << "the camera has not zoomed";
  // The screen layer stays put.
  EXPECT_EQ(demo->Sprites_Screen()->Camera().Position().X, 0);
  EXPECT_EQ(demo->Sprites_Screen()->Camera().Zoom().X, 1);
}
