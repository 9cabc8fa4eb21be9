// Sprites drawn through a layer into a real window: order, the view edge, patterns fixed to the
// screen, missing pictures, shadows of off-screen sprites, lighting.
#include "SceneTestUtil.h"
#include "Shaders/ShaderFixture.h"

using namespace scenetest;
using rtest::Near;
using rtest::Rgba;

namespace {

// 128 pixels over 10 units: 12.8 pixels per unit, world 0 at pixel 64.
constexpr float kPx = 12.8f;

}  // namespace

TEST_F(SpriteTest, HigherZOrderDrawsOnTopWhateverTheCreationOrder) {
  TzSpriteLayer layer;
  layer.NewRect({1, 0, 0, 1}, -1, 0, 4, 4, 10);  // red, made first
  layer.NewRect({0, 1, 0, 1}, 1, 0, 4, 4, 5);    // green, made second, lower
  Clear();
  layer.Draw(0.01f);
  EXPECT_TRUE(Near(At(64, 64), {255, 0, 0})) << At(64, 64);   // the overlap
  EXPECT_TRUE(Near(At(90, 64), {0, 255, 0})) << At(90, 64);   // green alone
  EXPECT_TRUE(Near(At(40, 64), {255, 0, 0})) << At(40, 64);
  EXPECT_TRUE(Near(At(64, 100), {0, 0, 0})) << At(64, 100);   // outside both
}

TEST_F(SpriteTest, SpriteAcrossTheViewEdgeDrawsItsVisiblePart) {
  AddTexture(u"T:blue", 4, 4, {0, 0, 255, 255});
  TzSpriteLayer layer;
  layer.NewImage(u"T:blue", u"", -5.5f, 0, 2, 2, 1);   // x -6.5..-4.5: half a unit inside
  layer.NewImage(u"T:blue", u"", 6.1f, 0, 2, 2, 1);    // x 5.1..7.1: wholly outside
  layer.Camera().SetPosition({0, 3});                   // world y 3 at the centre
  Clear();
  layer.Draw(0.01f);
  EXPECT_TRUE(Near(At(2, 22), {0, 0, 255})) << At(2, 22);   // inside the visible strip
  EXPECT_TRUE(Near(At(10, 22), {0, 0, 0})) << At(10, 22);   // past its right edge
  EXPECT_TRUE(Near(At(125, 22), {0, 0, 0})) << At(125, 22);
}

TEST_F(SpriteTest, PatternStaysFixedToTheScreenWhileItsBoxMoves) {
  // 32 texels: red on the left half, blue on the right, one texel per pixel on the screen.
  Texture(u"T:stripes#C", rtest::MakeGraphic(32, 32, true, [](int x, int) {
            return x < 16 ? rtest::Byte4(255, 0, 0) : rtest::Byte4(0, 0, 255);
          }));
  TzSpriteLayer layer;
  auto* pattern = layer.NewPattern(u"T:stripes#C", u"", 0, 0, 6, 6, 1);  // pixels 25.6..102.4
  struct Step {
    float BoxX, OffsetX;
    Rgba At36, At52;
  } steps[] = {
      {0, 0, {255, 0, 0}, {0, 0, 255}},
      {0.5f, 0, {255, 0, 0}, {0, 0, 255}},   // the box moved 6.4 pixels, the stripes did not
      {-0.3f, 0, {255, 0, 0}, {0, 0, 255}},
      {0, 16, {0, 0, 255}, {255, 0, 0}},     // the offset shifts them by half a period
  };
  for (const auto& s : steps) {
    pattern->mBounds.SetX(s.BoxX);
    pattern->mRepeatOffset = {s.OffsetX, 0};
    Clear();
    layer.Draw(0.01f);
    EXPECT_TRUE(Near(At(36, 64), s.At36, 8)) << s.BoxX << "/" << s.OffsetX << ": " << At(36, 64);
    EXPECT_TRUE(Near(At(52, 64), s.At52, 8)) << s.BoxX << "/" << s.OffsetX << ": " << At(52, 64);
  }
  EXPECT_EQ(fRender->mTextureDrawRect.RepeatOffset.X, 0);  // nothing left for the next sprite
}

TEST_F(SpriteTest, FramePastTheSheetGridDrawsNothing) {
  // 512 x 256 in cells of 100: 13 frames by the sprite's count, 10 in the renderer's grid.
  AddTexture(u"T:sheet", 512, 256, {255, 0, 0, 255});
  TzSpriteLayer layer;
  auto* anim = layer.NewAnim(u"T:sheet", u"", 0, 0, 4, 4, 1, 100, 100, 10);
  ASSERT_EQ(anim->FramesCount(), 13u);
  anim->mAnimActive = false;
  for (const auto& [frame, drawn] : {std::pair{3, true}, {9, true}, {10, false}, {12, false}}) {
    anim->SetAnimPos(static_cast<float>(frame));
    Clear();
    layer.Draw(0.01f);
    EXPECT_EQ(anim->Frame(), frame);
    EXPECT_EQ(Near(At(64, 64), {255, 0, 0}), drawn) << "frame " << frame << ": " << At(64, 64);
  }
}

TEST_F(SpriteTest, MissingPictureIsReportedAndDrawsNothing) {
  TzSpriteLayer layer;
  auto* sprite = layer.NewImage(u"Nowhere:missing.png", u"", 0, 0, 4, 4, 1);
  auto* anim = layer.NewAnim(u"Nowhere:sheet.png", u"", 0, 0, 4, 4, 1, 8, 8, 10);
  ASSERT_NE(sprite->Texture0(), nullptr);  // an empty texture stands in
  ASSERT_FALSE(fMessages.empty());
  EXPECT_NE(ToUtf8(fMessages.front()).find("missing.png"), std::string::npos);
  EXPECT_EQ(anim->FramesCount(), 0u);
  Clear();
  layer.Draw(0.1f);
  EXPECT_TRUE(Near(At(64, 64), {0, 0, 0})) << At(64, 64);
}

class DropShadowTest : public SpriteTest {
 protected:
  void TearDown() override {
    fLayer.reset();  // before the renderer
    SpriteTest::TearDown();
  }
  // A white screen, and a white sprite above the view with drop shadows and the lighting shader
  // in a lit layer; the light above it throws its shadow onto a ground at world y 3.
  void Scene(float aLightAlpha, float aSpriteY) {
    fRender->mSettings.Shadows = true;
    fLayer = std::make_unique<TzSpriteLayer>();
    fLayer->mEnableLightning = true;
    AddTexture(u"T:white", 4, 4, {255, 255, 255, 255});
    fLayer->NewRect({1, 1, 1, 1}, 0, 0, -99997, -99997, 0);  // the backdrop, drawn first
    fSprite = fLayer->NewImage(u"T:white", u"", 0, aSpriteY, 1, 1, 5);
    fSprite->mColor = {1, 0.5f, 0, 1};
    fSprite->SetShader(stEntityLight);
    fSprite->mShadingSettings.DropShadows = true;
    fSprite->mShadingSettings.ShadowGround = 3;
    fSprite->mShadingSettings.ShadowMaxIntensivity = 1;
    PzLightSource light = fLayer->NewLightSource();
    light->LightPosition = {0, aSpriteY - 1, 0};
    light->LightColor = {1, 1, 1, aLightAlpha};
    light->CastShadows = true;
    light->FalloffDistance = 50;
    light->ShadowLinearFalloff = 100;
    light->ShadowLightZOffset = 0.1f;
    light->ShadowLightXOffsetMult = 0.05f;
    Clear();
    fLayer->Draw(0.01f);
  }
  std::unique_ptr<TzSpriteLayer> fLayer;
  TzTextureSprite* fSprite = nullptr;
};

TEST_F(DropShadowTest, OffScreenSpriteStillCastsItsShadowIntoView) {
  Scene(1, -6);  // the sprite spans y -6.5..-5.5, above the view's top at -5
  const Rgba ground = At(64, 118);
  EXPECT_LT(ground.R, 120) << "no shadow on the ground: " << ground;
  EXPECT_TRUE(Near(At(64, 2), {255, 255, 255})) << At(64, 2);
  EXPECT_TRUE(Near(At(10, 60), {255, 255, 255})) << "shadow only below the sprite: " << At(10, 60);
  EXPECT_FALSE(fRender->mTextureDrawRect.ForceDrawOnlyShadows);
}

TEST_F(DropShadowTest, OffScreenSpriteWithoutALightInReachDrawsNothing) {
  Scene(0, -6);
  EXPECT_TRUE(Near(At(64, 118), {255, 255, 255})) << At(64, 118);
  EXPECT_FALSE(fRender->mTextureDrawRect.ForceDrawOnlyShadows);
}

TEST_F(DropShadowTest, VisibleSpriteDrawsItselfAndItsShadow) {
  Scene(1, -4);  // y -4.5..-3.5: in view
  const int spriteY = static_cast<int>(-4 * kPx + 64);
  EXPECT_TRUE(Near(At(64, spriteY), {255, 128, 0}, 3)) << At(64, spriteY);
  EXPECT_LT(At(64, 112).R, 150) << At(64, 112);
}

namespace {

class LitLayerTest : public fxtest::ShaderTest {
 protected:
  void SetUp() override {
    fxtest::RenderOptions o;
    o.Width = 160;
    o.Height = 160;  // 16 pixels per unit
    o.PostEffects = false;
    MakeRender(o);
    fRender->LoadShadersAndEffects();
    gRender = fRender.get();
  }
  void TearDown() override {
    gRender = nullptr;
    ShaderTest::TearDown();
  }
};

}  // namespace

TEST_F(LitLayerTest, SpriteNearALightIsLitAndOneOutOfReachKeepsTheAmbientLevel) {
  SolidTexture("T:white#LC", 255, 255, 255);
  PatternTexture("T:flat#LCN", 8, [](int, int) { return std::array<uint8_t, 4>{128, 128, 255, 255}; });
  {
    TzSpriteLayer layer;
    layer.mEnableLightning = true;
    layer.mGlobalLightning.MinimumLevel = 0.1f;
    for (float x : {-3.0f, 3.0f}) {
      auto* sprite = layer.NewImage(u"T:white#LC", u"T:flat#LC", x, 0, 2, 2, 1);
      sprite->SetShader(stEntityLight);
      sprite->SetBlending(bmNone);
    }
    PzLightSource light = layer.NewLightSource();
    light->LightPosition = {-3, 0, 0.5f};
    light->LightColor = {1, 1, 1, 1};
    light->FalloffDistance = 2;
    ClearScreen();
    layer.Draw(0.01f);
    const fxtest::Pixel lit = ReadPixel(32, 80), dark = ReadPixel(128, 80);
    EXPECT_GT(lit.R, 150) << lit;
    EXPECT_LT(dark.R, 60) << dark;
    EXPECT_GT(dark.R, 10) << "the ambient level still shows: " << dark;
  }
  EXPECT_TRUE(fBoxes.empty()) << fBoxes.front();
}

TEST_F(LitLayerTest, LitParticleShowsOnlyNearItsOwnLight) {
  SolidTexture("T:white#LC", 255, 255, 255);
  PatternTexture("T:flat#LCN", 8, [](int, int) { return std::array<uint8_t, 4>{128, 128, 255, 255}; });
  {
    TzSpriteLayer layer;
    layer.mEnableLightning = true;
    layer.mGlobalLightning.MinimumLevel = 0.1f;
    // Two clouds of one particle each, a light over each; only the left cloud owns its light.
    std::vector<TzParticlesSprite*> clouds;
    std::vector<PzLightSource> lights;
    for (float x : {-3.0f, 3.0f}) {
      auto* cloud = layer.NewSprite<TzParticlesSprite>();
      cloud->SetupImages(u"T:white#LC", u"T:flat#LC");
      cloud->SetShader(stEntityLight);
      cloud->SetBlending(bmNone);
      cloud->mBounds = RectOfCentre(x, 0, 2, 2);
      cloud->InitParticles(4);
      cloud->AddParticlesState(0, 1, 1, 1, 1, 1);
      cloud->Particles()->mEmitter.LifeTime = 5;
      cloud->Particles()->EmitSimple(1);
      PzLightSource light = layer.NewLightSource();
      light->LightPosition = {x, 0, 0.5f};
      light->LightColor = {1, 1, 1, 1};
      light->FalloffDistance = 2;
      clouds.push_back(cloud);
      lights.push_back(light);
    }
    clouds[0]->LightSources().push_back(lights[0]);
    ClearScreen();
    layer.Draw(0.01f);
    const fxtest::Pixel lit = ReadPixel(32, 80), unlit = ReadPixel(128, 80), outside = ReadPixel(80, 80);
    EXPECT_GT(lit.R, 150) << lit;
    EXPECT_LT(unlit.R, 60) << "a layer light the cloud does not own: " << unlit;
    EXPECT_GT(unlit.R, 10) << "the ambient level still shows: " << unlit;
    EXPECT_LT(outside.R, 5) << "between the clouds: " << outside;
  }
  EXPECT_TRUE(fBoxes.empty()) << fBoxes.front();
}
