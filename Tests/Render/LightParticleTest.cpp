// Shader selection and uniforms, lighting records, drop shadows, particles and text quads.
#include <algorithm>

#include "Core/zWindow.h"
#include "RenderTestUtil.h"

using namespace rtest;

namespace {

const Rgba kGrey{200, 200, 200}, kWhite{255, 255, 255}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255},
    kBlack{0, 0, 0};

// ---------------------------------------------------------------------------------------------
// Shader types and uniforms

class ShaderState : public GLRenderTest {
 protected:
  FakeEffects* StartWithEffects() {
    SetGLEffectsClass([](TzRender* aRender) { return std::make_unique<FakeEffects>(aRender); });
    StartRecording();
    return static_cast<FakeEffects*>(fRender->Effects());
  }
  std::array<bool, 4> Mask(int aBuffer) {
    GLboolean m[4] = {};
    glGetBooleani_v(GL_COLOR_WRITEMASK, static_cast<GLuint>(aBuffer), m);
    return {m[0] != 0, m[1] != 0, m[2] != 0, m[3] != 0};
  }
};

// The expected type depends on whether effects capture is on and which textures are bound: with
// capture off every case gives stNone, and with capture on no texture gives stColor, texture 0
// alone gives stTexture, the same texture in both slots gives stTexAndDisp, and the other
// combinations give stDispA.
TEST_F(ShaderState, DefaultTypeFollowsCaptureAndBoundTextures) {
  FakeEffects* fx = StartWithEffects();
  ASSERT_NE(fx, nullptr);
  // A fresh FakeEffects starts with an update interval of 0.01.
  EXPECT_FLOAT_EQ(fx->mSettings.UpdatesInterval, 0.01f);
  const TzGraphic g = MakeGraphic(4, 4, true, [](int, int) { return Byte4(1, 2, 3); });
  TzTexture* tex = fRender->CreateTexture(u"t#8CP", g, false);
  TzTexture* normals = fRender->CreateTexture(u"n#NCP", g, false);
  struct Case {
    bool Capture;
    TzTexture *T0, *T1;
    TzShaderType Expected;
  } cases[] = {{false, tex, nullptr, stNone},    {false, nullptr, nullptr, stNone}, {true, tex, nullptr, stTexture},
               {true, tex, tex, stTexAndDisp},   {true, nullptr, nullptr, stColor}, {true, normals, nullptr, stDispA},
               {true, nullptr, tex, stDispA},    {true, normals, tex, stDispA}};
  // Each case toggles capture before calling Setup with stDefault, so the result shows how
  // stDefault is resolved under that capture state.
  for (const auto& c : cases) {
    if (c.Capture)
      fx->BeginCapture();
    else
      fx->EndCapture();
    fRender->Setup(c.T0, c.T1, bmAlpha, stDefault);
    EXPECT_EQ(fRender->ShaderType(), c.Expected) << "capture " << c.Capture << " t0 " << (c.T0 != nullptr);
    // The bound program must be the one for the resolved type, not the one for stDefault.
    EXPECT_EQ(fRender->Shader(), fRender->ShaderOf(c.Expected));
  }
  // Without per-pixel lighting the lighting types draw as plain textures.
  fRender->SetShaderType(stEntityLightA);
  EXPECT_EQ(fRender->ShaderType(), stEntityLightA);
  auto s = Settings();
  s.PerpixelLightning = false;
  // Restarting with per-pixel lighting turned off rebuilds the renderer, so the next SetShaderType
  // falls back from stEntityLight to stTexture.
  StartRecording(s);
  fRender->SetShaderType(stEntityLight);
  EXPECT_EQ(fRender->ShaderType(), stTexture);
}

// Buffer 0 takes the colour and buffer 1 takes the other channels. Displacement types write only
// buffer 1, stShadow writes only buffer 0, and LockColor blocks buffer 0. LockDisp clears red and
// green of buffer 1, LockBlur clears blue, and with both only alpha is left.
TEST_F(ShaderState, ColourMasksOfBothDrawBuffers) {
  StartRecording();
  auto& sh = fRender->mShadingSettings;
  using M = std::array<bool, 4>;
  const M all{true, true, true, true}, none{false, false, false, false};
  struct Case {
    TzShaderType Type;
    bool LockColor, LockDisp, LockBlur;
    M Buffer0, Buffer1;
  } cases[] = {{stTexture, false, false, false, all, all},
               {stDisp, false, false, false, none, all},
               {stDispNoise, false, false, false, none, all},
               {stDispA, false, false, false, none, all},
               {stTexture, true, false, false, none, all},
               {stShadow, false, false, false, all, none},
               {stColor, false, true, false, all, M{false, false, true, true}},
               {stColor, false, false, true, all, M{true, true, false, true}},
               {stNone, false, true, true, all, M{false, false, false, true}}};
  for (const auto& c : cases) {
    sh.LockColor = c.LockColor;
    sh.LockDisp = c.LockDisp;
    sh.LockBlur = c.LockBlur;
    fRender->SetShaderType(c.Type);
    EXPECT_EQ(Mask(0), c.Buffer0) << "type " << int(c.Type);
    EXPECT_EQ(Mask(1), c.Buffer1) << "type " << int(c.Type);
  }
  // Applied on every call, also without a change of type.
  sh = {};
  fRender->SetShaderType(stNone);
  EXPECT_EQ(Mask(1), all);
}

// Each uniform is checked right after SetShaderType for the type that uses it, so a value the type
// does not set would show up as missing or stale.
TEST_F(ShaderState, UniformsOfEachTypeAreSetOnEveryCall) {
  FakeEffects* fx = StartWithEffects();
  auto& sh = fRender->mShadingSettings;
  sh.BlurValue = 0.25f;
  sh.PostEffectsColorAlpha = 0.75f;
  sh.ReflectionScale = 2;
  sh.ReflectionGround = 300;
  sh.ReflectionWavesScale = 4;
  sh.LockEntitiesRefraction = true;
  sh.NoiseValue = 0.125f;
  sh.ReduceSaturation = 0.5f;
  fRender->SetShaderType(stColor);
  EXPECT_EQ(Param(u"Blur"), std::vector<float>{0.25f});
  EXPECT_EQ(Param(u"PEColorAlpha"), std::vector<float>{0.75f});
  // Changing BlurValue and setting the same type again must update the uniform; a cached type
  // would leave 0.25.
  sh.BlurValue = 0.5f;
  fRender->SetShaderType(stColor);
  EXPECT_EQ(Param(u"Blur"), std::vector<float>{0.5f});

  fRender->SetShaderType(stReflecTexEx);
  EXPECT_EQ(Param(u"ReflectionScale"), std::vector<float>{2});
  EXPECT_EQ(Param(u"ReflectionGround"), std::vector<float>{300});
  EXPECT_EQ(Param(u"ReflectionWavesScale"), std::vector<float>{4});
  EXPECT_EQ(Param(u"LockEntitiesRefraction"), std::vector<float>{1});
  EXPECT_EQ(Param(u"NoiseValue"), std::vector<float>{0.125f});
  // NoiseAge changes over time, so only its presence as a single float is checked.
  EXPECT_EQ(Param(u"NoiseAge").size(), 1u);

  fRender->SetShaderType(stEntityLight);
  EXPECT_EQ(Param(u"ReduceSaturation"), std::vector<float>{0.5f});

  // texel_size is 1 / width and 1 / height of texture 0, so a 4 x 8 texture gives 0.25 and 0.125.
  fRender->SetTexture0(fRender->CreateTexture(u"s#8CP", MakeGraphic(4, 8, true, [](int, int) { return Byte4(0, 0, 0); }), false));
  fRender->SetShaderType(stShadow);
  EXPECT_EQ(Param(u"texel_size"), (std::vector<float>{0.25f, 0.125f}));

  auto& e = fx->mSettings;
  e.Noise = 0.5f;
  e.Accumulation = 0.5f;
  e.Bloom = 2;
  e.BloomSceneGamma = 2;
  e.BloomGlowGamma = 4;
  e.BloomBackgroundReducing = 0.3f;
  e.ChromaticAberration = 0.0005f;
  e.GeneralBlur = 0.2f;
  e.AddColor = {0.1f, 0.2f, 0.3f};
  // For these settings the post-effects uniforms come out as follows. Noise 0.5 gives 0.25. The
  // gammas arrive as reciprocals spread over four components, so 2 gives 0.5 and 4 gives 0.25. An
  // aberration of 0.0005 arrives as 0. AddColor gets alpha 1 appended.
  fRender->SetShaderType(stPostEffects);
  EXPECT_EQ(Param(u"NoiseValue"), std::vector<float>{0.25f});
  EXPECT_EQ(Param(u"BloomValue"), std::vector<float>{2});
  EXPECT_EQ(Param(u"BloomSceneGamma"), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(Param(u"BloomGlowGamma"), (std::vector<float>{0.25f, 0.25f, 0.25f, 0.25f}));
  EXPECT_EQ(Param(u"ChromaticAberration"), std::vector<float>{0});
  EXPECT_EQ(Param(u"GeneralBlur"), std::vector<float>{0.2f});
  EXPECT_EQ(Param(u"AddColor"), (std::vector<float>{0.1f, 0.2f, 0.3f, 1}));
  // Noise 0.001 zeroes both the noise value and the seed, and Bloom 0 gives BloomValue 0.
  // BloomSceneGamma is erased from the log first, so its absence proves it is not sent when bloom
  // is off.
  e.Noise = 0.001f;
  e.Bloom = 0;
  fShaderLog.Params.erase(u"BloomSceneGamma");
  fRender->SetShaderType(stPostEffects);
  EXPECT_EQ(Param(u"NoiseValue"), std::vector<float>{0});
  EXPECT_EQ(Param(u"NoiseSeed"), std::vector<float>{0});
  EXPECT_EQ(Param(u"BloomValue"), std::vector<float>{0});
  EXPECT_TRUE(Param(u"BloomSceneGamma").empty());
}

// Closing from the render callback ends Run after one frame; the effects must have been
// initialised exactly once.
TEST_F(ShaderState, RunInitialisesEffects) {
  FakeEffects* fx = StartWithEffects();
  fRender->Window()->SetOnRender([this] { fRender->Close(); });
  fRender->Run();
  EXPECT_EQ(fx->mInits, 1);
}

// ---------------------------------------------------------------------------------------------
// Lighting records and drop shadows

class Lighting : public GLRenderTest {
 protected:
  void SetUp() override {
    GLRenderTest::SetUp();
  }
  // A solid white sprite makes sprite pixels read white and leaves the ground grey, so shadow
  // darkening is easy to tell apart.
  TzTexture* Sprite() { return Solid(u"sprite#8CP", Byte4(255, 255, 255)); }
  // Every one of the kMaxLightSources records is cleared first, so lights from an earlier call do
  // not linger. The first aCount records get values derived from their index so each array slot
  // can be matched, and only light 0 is a spot.
  void SetLights(int aCount) {
    auto& ls = fRender->mLightningSettings.LightSources;
    for (int i = 0; i < kMaxLightSources; ++i) {
      ls[i] = {};
      if (i >= aCount) continue;
      ls[i].LightColor = Color(0.1f * i, 0.5f, 1.0f, 1.0f);
      ls[i].LightPosition = {10.0f * i, 20.0f + i, 30.0f};
      ls[i].Highlight = 0.5f + i;
      ls[i].FalloffDistance = 100.0f + i;
      if (i == 0) {
        ls[i].UseSpot = true;
        ls[i].fSpotInnerAngleCos = 0.9f;
        ls[i].fSpotOuterAngleCos = 0.8f;
        ls[i].SpotDirection = {0, 1, 0};
      }
    }
  }
  // The drop-shadow scene: a 20 x 20 sprite at (54, 40) lit from (64, aLightY), ground at 100;
  // lit from above, its corners at y 60 and 40 land at 106.7 and 115.
  void DrawLitSprite(float aLightY, bool aOnlyShadows = false, float aLightX = 64,
                     const TzPoint2f* aSpotDirection = nullptr) {
    auto& r = *fRender;
    auto& l = r.mLightningSettings.LightSources[0];
    // The light record is reset so spot settings from an earlier call do not carry over into a
    // non-spot draw.
    l = {};
    l.LightPosition = {aLightX, aLightY, 0};
    if (aSpotDirection) {
      l.UseSpot = true;
      l.SpotDirection = {aSpotDirection->X, aSpotDirection->Y, 0};
      l.fSpotInnerAngleCos = 0.95f;
      l.fSpotOuterAngleCos = 0.9f;
    }
    l.LightColor = Color(1, 1, 1, 1);
    // A shadow needs CastShadows on the light as well as DropShadows in the shading settings.
    l.CastShadows = true;
    l.FalloffDistance = 1000;
    l.ShadowLinearFalloff = 1000;
    l.ShadowLightZOffset = 10;
    l.ShadowLightXOffsetMult = 0.5f;
    l.ShadowIntensivity = 1;
    r.mShadingSettings.DropShadows = true;
    r.mShadingSettings.ShadowGround = 100;
    r.mShadingSettings.ShadowMaxIntensivity = 1;
    r.SetBlending(bmAlpha);
    r.SetTexture0(Sprite());
    // The draw rect is reset so fields such as Flipping from earlier draws do not change the
    // result.
    r.mTextureDrawRect = {};
    r.mTextureDrawRect.Dst = RectLTWH(54, 40, 20, 20);
    r.mTextureDrawRect.Src = RectLTWH(0, 0, 4, 4);
    r.mTextureDrawRect.Color = Color(1, 1, 1);
    r.mTextureDrawRect.ForceDrawOnlyShadows = aOnlyShadows;
    r.DrawTexturedRect();
  }
};

// Ten lights are set but all arrays hold 64 floats, which is 16 records of 4.
TEST_F(Lighting, SixteenLightRecordsReachTheShaderAsArrays) {
  StartRecording();
  SetLights(10);
  auto& g = fRender->mLightningSettings.Global;
  g.LightDirection = {1, 2, 3};
  g.MinimumLevel = 0.2f;
  g.Highlight = 0.3f;
  g.LightColor = {0.4f, 0.5f, 0.6f};
  fRender->mShadingSettings.GlobalObjectHightlight = 0.7f;
  fRender->Setup(Sprite(), nullptr, bmAlpha, stEntityLight);
  fRender->mTextureDrawRect = {};
  fRender->mTextureDrawRect.Dst = RectLTWH(0, 0, 10, 10);
  fRender->mTextureDrawRect.Color = Color(1, 1, 1);
  fRender->mTextureDrawRect.Flipping = SetOf(fHorizontal);
  fRender->DrawTexturedRect();
  EXPECT_EQ(Param(u"MaxLightIndex"), std::vector<float>{10});
  // The horizontal flip mirrors the normals' X, giving -1, 1.
  EXPECT_EQ(Param(u"NormalsScale"), (std::vector<float>{-1, 1}));
  // The Z of the global direction is negated: 3 arrives as -3.
  EXPECT_EQ(Param(u"GlobalLightDirection"), (std::vector<float>{1, 2, -3}));
  EXPECT_EQ(Param(u"GlobalMinimumLevel"), std::vector<float>{0.2f});
  EXPECT_EQ(Param(u"GlobalHighlight"), std::vector<float>{0.3f});
  EXPECT_EQ(Param(u"GlobalLightColor"), (std::vector<float>{0.4f, 0.5f, 0.6f}));
  EXPECT_EQ(Param(u"GlobalObjectHightlight"), std::vector<float>{0.7f});
  const auto pos = Param(u"LightPosition"), diff = Param(u"LightDiffuse"), specular = Param(u"LightSpecular");
  ASSERT_EQ(pos.size(), 64u);
  ASSERT_EQ(diff.size(), 64u);
  ASSERT_EQ(specular.size(), 64u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_FLOAT_EQ(pos[i * 4 + 0], 10.0f * i) << i;
    // Light Y is measured from the bottom: light 1 at y 21 arrives as kH - 21. The fourth position
    // component carries Highlight, the diffuse X carries the red of the colour, and the specular Z
    // carries FalloffDistance.
    EXPECT_FLOAT_EQ(pos[i * 4 + 1], kH - (20.0f + i)) << i;
    EXPECT_FLOAT_EQ(pos[i * 4 + 2], 30) << i;
    EXPECT_FLOAT_EQ(pos[i * 4 + 3], 0.5f + i) << i;
    EXPECT_FLOAT_EQ(diff[i * 4 + 0], 0.1f * i) << i;
    EXPECT_FLOAT_EQ(specular[i * 4 + 2], 100.0f + i) << i;
  }
  // Spot lights carry their cone cosines; the others 3, 3.
  EXPECT_FLOAT_EQ(specular[0], 0.9f);
  // Light 0 is the spot, so specular 0 and 1 hold its inner and outer cosines 0.9 and 0.8, while
  // light 1 at indices 4 and 5 holds 3, 3.
  EXPECT_FLOAT_EQ(specular[1], 0.8f);
  EXPECT_FLOAT_EQ(specular[4], 3);
  EXPECT_FLOAT_EQ(specular[5], 3);
  // Index 1 is the Y of light 0's spot direction.
  EXPECT_EQ(Param(u"LightSpotDirection").at(1), 1.0f);
  // The lights the driver has also get the fixed-function records; no light beyond them is asked for.
  GLfloat d[4] = {};
  // Light 3's red is 0.1 x 3 = 0.3.
  glGetLightfv(GL_LIGHT3, GL_DIFFUSE, d);
  EXPECT_FLOAT_EQ(d[0], 0.3f);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // The first dark light ends the list.
  SetLights(16);
  // Light 4 gets alpha 0, so the count stops at 4 even though 16 lights are filled.
  fRender->mLightningSettings.LightSources[4].LightColor.A = 0;
  fRender->DrawTexturedRect();
  EXPECT_EQ(Param(u"MaxLightIndex"), std::vector<float>{4});
  // With all 16 lit the count reaches 16.
  SetLights(16);
  fRender->DrawTexturedRect();
  EXPECT_EQ(Param(u"MaxLightIndex"), std::vector<float>{16});
}

TEST_F(Lighting, OtherTypesGetNoLightingUniforms) {
  StartRecording();
  SetLights(3);
  fRender->Setup(Sprite(), nullptr, bmAlpha, stTexture);
  fRender->mTextureDrawRect = {};
  fRender->mTextureDrawRect.Color = Color(1, 1, 1);
  fRender->DrawTexturedRect();
  EXPECT_TRUE(Param(u"MaxLightIndex").empty());
}

// The sprite spans x 54 to 74 and y 40 to 60 with the light straight above its centre, so y 111
// lies inside the projected band from 106.7 to 115, while y 103, y 118 and x 40 lie outside it.
TEST_F(Lighting, DropShadowIsProjectedToTheGround) {
  Start();
  Clear(kGrey);
  DrawLitSprite(0);
  EXPECT_TRUE(Near(At(64, 50), kWhite)) << "the sprite: " << At(64, 50);
  // The shadow lies between the projected corners, subtracted from the ground.
  EXPECT_LT(At(64, 111).R, 40) << At(64, 111);
  EXPECT_TRUE(Near(At(64, 103), kGrey)) << At(64, 103);
  EXPECT_TRUE(Near(At(64, 118), kGrey)) << At(64, 118);
  EXPECT_TRUE(Near(At(40, 111), kGrey)) << At(40, 111);
  // The renderer's state is back as it was.
  EXPECT_EQ(fRender->BlendMode(), bmAlpha);
  EXPECT_EQ(fRender->ShaderType(), stNone);
  EXPECT_EQ(fRender->mStencilSettings.TestFunction, stf_Always);
}

// A spot casts shadows only where it shines: from (20, 0) towards the sprite down and to the
// right, not down and to the left (the cone is the one the lighting shader lights).
TEST_F(Lighting, SpotLightCastsShadowsInsideItsConeOnly) {
  // k makes both spot directions unit diagonals.
  Start();
  const float k = std::sqrt(0.5f);
  const TzPoint2f towards{k, k}, away{-k, k};
  Clear(kGrey);
  DrawLitSprite(0, true, 20, &towards);
  // x 85 lies in the shadow thrown right of the sprite by a light at x 20.
  EXPECT_LT(At(85, 111).R, 60) << "inside the cone: " << At(85, 111);
  Clear(kGrey);
  DrawLitSprite(0, true, 20, &away);
  EXPECT_TRUE(Near(At(85, 111), kGrey)) << "outside the cone: " << At(85, 111);
}

TEST_F(Lighting, DropShadowOptions) {
  Start();
  // Only the shadows.
  Clear(kGrey);
  DrawLitSprite(0, true);
  EXPECT_TRUE(Near(At(64, 50), kGrey)) << At(64, 50);
  EXPECT_LT(At(64, 111).R, 40);
  // The flag is cleared by the draw, so it applies to one draw only.
  EXPECT_FALSE(fRender->mTextureDrawRect.ForceDrawOnlyShadows);

  // The setting turns them off.
  auto s = Settings();
  s.Shadows = false;
  // Restarting with Shadows off must suppress the shadow even though the light and DropShadows ask
  // for it.
  Start(s);
  Clear(kGrey);
  DrawLitSprite(0);
  EXPECT_TRUE(Near(At(64, 111), kGrey)) << At(64, 111);

  // A light at the height of a corner projects nothing (no division by zero).
  Start();
  Clear(kGrey);
  // The bottom edge of the sprite is at y 60, the same height as the light. The ground below is
  // sampled every 6 pixels and must stay grey, without a GL error.
  DrawLitSprite(60);
  for (int y = 62; y < kH; y += 6) EXPECT_TRUE(Near(At(64, y), kGrey)) << y << ": " << At(64, y);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // With the stencil test the shadow falls only where the stencil holds 1.
  Clear(kGrey);
  // The grey rectangle over the ground's left part, x 0 to 63, is drawn with these stencil
  // settings; by the test's own comment that area holds 1 afterwards.
  fRender->mStencilSettings = {1, 0xFF, 0xFF, stf_Always};
  fRender->mRenderDrawRect = {};
  fRender->mRenderDrawRect.Dst = RectLTWH(0, 100, 64, 28);
  fRender->mRenderDrawRect.Color = Color(200 / 255.0f, 200 / 255.0f, 200 / 255.0f);
  fRender->DrawRect();
  // The stencil settings are reset, so only UseShadowStencilTest restricts the shadow.
  fRender->mStencilSettings = {};
  fRender->mLightningSettings.Global.UseShadowStencilTest = true;
  DrawLitSprite(0);
  // x 58 lies over the marked part and x 70 does not.
  EXPECT_LT(At(58, 111).R, 40) << At(58, 111);
  EXPECT_TRUE(Near(At(70, 111), kGrey)) << At(70, 111);
  EXPECT_TRUE(Near(At(64, 50), kWhite)) << "the sprite keeps its own stencil rule";
  // The stencil settings are restored after the shadow pass.
  EXPECT_EQ(fRender->mStencilSettings.TestFunction, stf_Always);
  EXPECT_EQ(fRender->mStencilSettings.TestMask, 0u);
}

// ---------------------------------------------------------------------------------------------
// Particles and text

class Particles : public GLRenderTest {
 protected:
  // Clearing to black and drawing with bmNone writes colours unblended, so a pixel equals texture
  // x particle colour x emitter colour.
  void SetUp() override {
    GLRenderTest::SetUp();
    Start();
    Clear();
    fRender->SetBlending(bmNone);
  }
  // With ParticleSize 8 and zoom 1, a particle's quad spans 4 pixels each side of its position:
  // one at 20 covers 16 to 24, so 23 is lit and 26 is not.
  void Draw(TzTexture* aTexture, const FakeParticles& aParticles, bool aAnimated = false,
            TzColor4f aEmitterColor = {1, 1, 1, 1}) {
    auto& p = fRender->mTextureDrawParticles;
    p.Particles = &aParticles;
    p.Emitter = {0, 0};
    p.EmiterColor = aEmitterColor;
    p.Zoom = {1, 1};
    p.ParticleSize = {8, 8};
    fRender->SetTexture0(aTexture);
    if (aAnimated)
      fRender->DrawTexturedParticlesAnim();
    else
      fRender->DrawTexturedParticles();
  }
  // 2 x 2 frames of 2 x 2 pixels: red, green / blue, white.
  TzTexture* Sheet() {
    return Texture(u"sheet#0CP", MakeGraphic(4, 4, false, [](int x, int y) {
                     // i numbers the 2 x 2 quadrants row by row; for example pixel (3, 1) gives 0
                     // x 2 + 1 = 1, green.
                     const int i = (y / 2) * 2 + x / 2;
                     return i == 0 ? Byte4(255, 0, 0) : i == 1 ? Byte4(0, 255, 0) : i == 2 ? Byte4(0, 0, 255) : Byte4(255, 255, 255);
                   }));
  }
};

TEST_F(Particles, EachLiveParticleIsAColouredQuad) {
  TzTexture* white = Solid(u"p#8CP", Byte4(255, 255, 255));
  FakeParticles ps;
  ps.Add(20, 20, Byte4(255, 128, 0, 255));
  ps.Add(60, 20, Byte4(0, 255, 255, 0));  // transparent: skipped
  ps.Add(100, 20, Byte4(255, 255, 255, 255), 0, 45, 2);
  // The emitter colour multiplies the particle colour. (255, 128, 0) keeps its values because its
  // blue is 0, while white becomes (255, 255, 127).
  Draw(white, ps, false, Color(1, 1, 0.5f, 1));
  EXPECT_TRUE(Near(At(20, 20), Rgba{255, 128, 0})) << At(20, 20);
  EXPECT_TRUE(Near(At(23, 23), Rgba{255, 128, 0})) << At(23, 23);
  EXPECT_TRUE(Near(At(26, 20), kBlack)) << At(26, 20);
  EXPECT_TRUE(Near(At(60, 20), kBlack)) << At(60, 20);
  // Scale 2 and 45 degrees: a diamond of half diagonal 8 x 1.41.
  EXPECT_TRUE(Near(At(100, 10), Rgba{255, 255, 127})) << At(100, 10);
  EXPECT_TRUE(Near(At(93, 13), kBlack)) << At(93, 13);
  // Emitter alpha below 0.02: nothing.
  Clear();
  Draw(white, ps, false, Color(1, 1, 1, 0.01f));
  EXPECT_TRUE(Near(At(20, 20), kBlack));
}

TEST_F(Particles, MoreThanAThousandParticlesInOneDraw) {
  TzTexture* white = Solid(u"p#8CP", Byte4(255, 255, 255));
  FakeParticles ps;
  // 1500 particles: a 50 x 30 grid of 2-pixel steps, plus some far off screen.
  for (int i = 0; i < 1500; ++i) ps.Add(4.0f + 2 * (i % 50), 4.0f + 2 * (i / 50), Byte4(0, 255, 0));
  for (int i = 0; i < 20; ++i) ps.Add(-500, 5000, Byte4(255, 0, 0));
  auto& p = fRender->mTextureDrawParticles;
  p.ParticleSize = {1, 1};
  p.Particles = &ps;
  p.EmiterColor = Color(1, 1, 1);
  p.Zoom = {1, 1};
  p.Emitter = {0.5f, 0.5f};
  fRender->SetTexture0(white);
  fRender->DrawTexturedParticles();
  EXPECT_TRUE(Near(At(4, 4), kGreen)) << At(4, 4);
  EXPECT_TRUE(Near(At(4 + 2 * 49, 4 + 2 * 29), kGreen)) << "the last particle";
  EXPECT_TRUE(Near(At(5, 5), kBlack));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Particles, AnimatedParticlesTakeTheirFrameAndClampIt) {
  TzTexture* sheet = Sheet();
  fRender->mTextureDrawRectFrame = {0, 2, 2, 0};
  // The cache is cleared so it is rebuilt from the frame setting just made.
  fRender->mTextureDrawParticles.FramesCache.clear();
  FakeParticles ps;
  // A fractional frame 2.7 selects frame 2.
  ps.Add(20, 20, Byte4(255, 255, 255), 2.7f);  // frame 2: blue
  ps.Add(40, 20, Byte4(255, 255, 255), 1);     // green
  ps.Add(60, 20, Byte4(255, 255, 255), 99);    // past the last frame: the last one, white
  ps.Add(80, 20, Byte4(255, 255, 255), -5);    // before the first: red
  Draw(sheet, ps, true);
  const TzArrayOfQuad& cache = fRender->mTextureDrawParticles.FramesCache;
  // A 4 x 4 sheet of 2 x 2 frames gives 4 frames. Frame 3 is the lower right one, so its texture
  // coordinates start at X 0.5 and reach Y 1.0.
  ASSERT_EQ(cache.size(), 4u);
  EXPECT_FLOAT_EQ(cache[3].V1.X, 0.5f);
  EXPECT_FLOAT_EQ(cache[3].V3.Y, 1.0f);
  EXPECT_TRUE(Near(At(20, 20), kBlue)) << At(20, 20);
  EXPECT_TRUE(Near(At(40, 20), kGreen)) << At(40, 20);
  EXPECT_TRUE(Near(At(60, 20), kWhite)) << At(60, 20);
  EXPECT_TRUE(Near(At(80, 20), kRed)) << At(80, 20);
  // Plain particles afterwards use the whole texture again.
  Clear();
  FakeParticles one;
  one.Add(20, 60, Byte4(255, 255, 255));
  // The plain quad covers 16 to 24 with the whole sheet, so (18, 58) falls in the red quadrant and
  // (22, 62) in the white one.
  Draw(sheet, one);
  EXPECT_TRUE(Near(At(18, 58), kRed)) << At(18, 58);
  EXPECT_TRUE(Near(At(22, 62), kWhite)) << At(22, 62);
}

TEST_F(Particles, AnimatedParticlesWithoutFramesDrawNothing) {
  TzTexture* sheet = Sheet();
  FakeParticles ps;
  ps.Add(20, 20, Byte4(255, 255, 255), 0);
  // These frame settings either have a zero size or are larger than the 4 x 4 sheet; each must
  // leave the cache empty and draw nothing.
  for (const TzTextureDrawRectFrame& f : {TzTextureDrawRectFrame{0, 0, 2, 0}, TzTextureDrawRectFrame{0, 2, 0, 0},
                                          TzTextureDrawRectFrame{0, 8, 8, 0}}) {
    fRender->mTextureDrawRectFrame = f;
    fRender->mTextureDrawParticles.FramesCache.clear();
    Draw(sheet, ps, true);
    EXPECT_TRUE(fRender->mTextureDrawParticles.FramesCache.empty());
    EXPECT_TRUE(Near(At(20, 20), kBlack)) << f.FrameWidth << " x " << f.FrameHeight;
  }
}

TEST_F(Particles, TextQuadsDrawIndexGlyphs) {
  // The glyph texture is 2 x 1: the left texel is opaque white and the right one is transparent.
  TzTexture* glyphs = Texture(u"font#8CP", MakeGraphic(2, 1, true, [](int x, int) {
                                return x == 0 ? Byte4(255, 255, 255, 255) : Byte4(255, 255, 255, 0);
                              }));
  auto& f = fRender->mTextureDrawFont;
  f = {};
  const TzQuad full{{0, 0}, {0.5f, 0}, {0.5f, 1}, {0, 1}};  // the opaque texel
  const TzQuad clear{{0.5f, 0}, {1, 0}, {1, 1}, {0.5f, 1}};  // the transparent texel
  f.Dst = {TzQuad{{10, 10}, {30, 10}, {30, 30}, {10, 30}}, TzQuad{{40, 10}, {60, 10}, {60, 30}, {40, 30}},
           TzQuad{{70, 10}, {90, 10}, {90, 30}, {70, 30}}};
  f.Src = {full, clear, full};
  f.Color = Color(1, 0, 0);
  // Index 2 limits the draw to the first two of the three quads.
  f.Count = 3;
  f.Index = 2;
  fRender->SetTexture1(glyphs);
  fRender->SetTexture0(glyphs);
  fRender->DrawTexturedFont();
  // DrawTexturedFont unbinds texture 1.
  EXPECT_EQ(fRender->Texture1(), nullptr);
  EXPECT_TRUE(Near(At(20, 20), kRed)) << At(20, 20);
  EXPECT_TRUE(Near(At(50, 20), kBlack)) << "transparent texels are alpha-tested away";
  EXPECT_TRUE(Near(At(80, 20), kBlack)) << "beyond Index";
  // An Index larger than the arrays draws what there is.
  f.Index = 50;
  f.Color = Color(0, 1, 0);
  fRender->DrawTexturedFont();
  EXPECT_TRUE(Near(At(80, 20), kGreen)) << At(80, 20);
  // Count 0 draws nothing; the single-quad draws use the shared arrays again.
  f.Count = 0;
  f.Color = Color(0, 0, 1);
  // Because Count 0 draws nothing, (20, 20) keeps the green from the previous draw.
  fRender->DrawTexturedFont();
  EXPECT_TRUE(Near(At(20, 20), kGreen));
  // Point (2, 110) lies in the left half of the 20-pixel rect at (0, 100), so it samples the
  // opaque white texel; the whole texture is used again.
  DrawTex(glyphs, 0, 100, 20, 20);
  EXPECT_TRUE(Near(At(2, 110), kWhite)) << At(2, 110);
}

}  // namespace
