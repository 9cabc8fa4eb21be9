// Start-up of the renderer: construction, the hardware check, the main loop and shut-down.
#include "Common/SilentShader.h"
#include "Core/zGLWnd.h"
#include "RenderTestUtil.h"

using namespace rtest;

namespace {

struct GLSLCase {
  const char* Text;
  TzGLSLVersion Expected;
};

// The leading major.minor number maps to the highest known level not above it: 4.50 gives glsl41,
// 3.00 gives glsl15 and 6.00 gives glsl50. Text after the number is ignored. A number without
// digits after the dot, or one below 1.10, is unknown.
TEST(GLSLVersion, LeadingNumberPicksHighestLevelNotAbove) {
  const GLSLCase cases[] = {
      {"1.10", glsl11}, {"1.20", glsl12}, {"1.30", glsl13}, {"1.40", glsl14}, {"1.50", glsl15},
      {"3.30", glsl33}, {"4.00", glsl40}, {"4.10", glsl41}, {"5.00", glsl50},
      // Drivers of today, refused by a substring test.
      {"4.50", glsl41}, {"4.60", glsl41}, {"4.6", glsl41}, {"4.20 - Build 27.20", glsl41},
      {"3.00", glsl15}, {"2.10", glsl15}, {"3.40", glsl33}, {"1.35", glsl13}, {"6.00", glsl50},
      {"1.50 NVIDIA via Cg compiler", glsl15}, {"OpenGL ES GLSL ES 3.20", glsl15},
      // Unreadable or below every level.
      {"", glslUnknown}, {"abc", glslUnknown}, {"4", glslUnknown}, {"4.", glslUnknown}, {"1.00", glslUnknown},
      {"0.9", glslUnknown}};
  for (const auto& c : cases) EXPECT_EQ(ParseGLSLVersion(c.Text), c.Expected) << "\"" << c.Text << "\"";
}

TEST(GPUVendor, FromVendorString) {
  EXPECT_EQ(ParseGPUVendor("NVIDIA Corporation"), gvNVidia);
  // The vendor match ignores case.
  EXPECT_EQ(ParseGPUVendor("nvidia"), gvNVidia);
  EXPECT_EQ(ParseGPUVendor("ATI Technologies Inc."), gvATI);
  EXPECT_EQ(ParseGPUVendor("Mesa/X.org"), gvUnknown);
  EXPECT_EQ(ParseGPUVendor(""), gvUnknown);
}

class RenderStart : public GLRenderTest {};

TEST_F(RenderStart, CheckPassesOnThisDriverAndReadsVendor) {
  auto& r = Start();
  EXPECT_TRUE(r.Check());
  // The hardware check must leave no messages.
  EXPECT_TRUE(fMessages.empty()) << ToUtf8(fMessages.front());
  // Mesa reports 4.50: the level below it, not an unknown version.
  const std::string glsl = reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION));
  EXPECT_EQ(r.GLSLVersion(), ParseGLSLVersion(glsl));
  EXPECT_NE(r.GLSLVersion(), glslUnknown);
  EXPECT_EQ(r.GPUVendor(), ParseGPUVendor(reinterpret_cast<const char*>(glGetString(GL_VENDOR))));
}

TEST_F(RenderStart, WindowHasTheSettingsSizeAndTheStateStartsClean) {
  auto& r = Start();
  EXPECT_EQ(r.Width(), kW);
  EXPECT_EQ(r.Height(), kH);
  EXPECT_EQ(r.BlendMode(), bmNone);
  EXPECT_EQ(r.ShaderType(), stNone);
  EXPECT_EQ(r.Texture0(), nullptr);
  EXPECT_EQ(r.Texture1(), nullptr);
  EXPECT_EQ(r.Effects(), nullptr);
  // Default shadow and bevel values on a fresh start.
  EXPECT_FLOAT_EQ(r.mRenderShadow.Offset, 2.0f);
  EXPECT_FLOAT_EQ(r.mRenderShadow.Intensiveness, 0.5f);
  EXPECT_FLOAT_EQ(r.mRenderBevel.Offset, 0.75f);
  EXPECT_FLOAT_EQ(r.mRenderBevel.BrightEdge, 0.7f);
  EXPECT_FLOAT_EQ(r.mRenderBevel.DarkEdge, 1.5f);
  EXPECT_EQ(gRender, &r);
  GLint stencil = 0;
  glGetIntegerv(GL_STENCIL_BITS, &stencil);
  // The stencil tests elsewhere need at least 8 stencil bits.
  EXPECT_GE(stencil, 8);
}

TEST_F(RenderStart, RunDrawsFramesUntilCloseAndFreesShaders) {
  // A recording shader class: every program is loaded by its base name and freed after the loop.
  struct Probe {
    std::vector<TzString> Loaded;
    int Alive = 0;
  } probe;
  class RecShader : public SilentShader {
   public:
    RecShader(TzRender* aRender, Probe& aProbe) : SilentShader(aRender), fProbe(aProbe) { ++fProbe.Alive; }
    ~RecShader() override { --fProbe.Alive; }
    bool Link(const TzString& aName) override {
      fProbe.Loaded.push_back(aName);
      return true;
    }

   private:
    Probe& fProbe;
  };
  SetGLShaderClass([&probe](TzRender* aRender) { return std::make_unique<RecShader>(aRender, probe); });
  auto& r = Start();
  ASSERT_TRUE(r.Check());
  int frames = 0;
  r.Window()->SetOnRender([&] {
    // All 16 programs must exist during every frame.
    EXPECT_EQ(probe.Alive, 16);
    if (++frames == 3) r.Close();
  });
  r.Run();
  EXPECT_EQ(frames, 3);
  const std::vector<TzString> expected = {u"PostEffects", u"DownSample", u"Blur_1", u"Blur_2", u"Color", u"Texture",
                                          u"Shadow", u"ReflecTex", u"ReflecTexEx", u"DispNoise", u"Disp", u"DispA",
                                          u"TexAndDisp", u"TexAndDispA", u"EntityLight", u"EntityLightA"};
  // The programs are linked by name in this order.
  EXPECT_EQ(probe.Loaded, expected);
  // After Run returns, every shader object has been destroyed and none is bound.
  EXPECT_EQ(probe.Alive, 0);
  EXPECT_EQ(r.Shader(), nullptr);
  EXPECT_TRUE(Logged(u"Load shader: EntityLightA"));
}

TEST_F(RenderStart, RunWithoutShaderClassStillRunsTheLoop) {
  auto& r = Start();
  int frames = 0;
  r.Window()->SetOnRender([&] {
    if (++frames == 2) r.Close();
  });
  r.Run();
  EXPECT_EQ(frames, 2);
  // Every type then draws with the fixed-function pipeline.
  r.SetShaderType(stTexture);
  EXPECT_EQ(r.ShaderType(), stTexture);
  EXPECT_EQ(r.Shader(), nullptr);
  GLint program = -1;
  // Program 0 shows that no GLSL program is bound.
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  EXPECT_EQ(program, 0);
}

}  // namespace
