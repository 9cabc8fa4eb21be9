// The sixteen programs build on the driver, are loaded in order by the renderer's run, and
// the shader class reports failures, caches uniform locations and never uploads infinities.
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>

#include "ShaderFixture.h"

namespace fxtest {
namespace {

struct BuildCase {
  bool PostEffects;
  bool Compression;
};

// For each of the four combinations of post effects and compression, a fresh renderer loads every
// program, and each shader type from stPostEffects up to kShaderTypeCount must have a linked,
// validated program with exactly two attached shaders. kShaderNames is indexed by i -
// stPostEffects, so its first name belongs to stPostEffects.
TEST_F(ShaderTest, EveryProgramCompilesLinksAndValidates) {
  const BuildCase cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("post effects ") + (c.PostEffects ? "on" : "off") + ", compression " +
                 (c.Compression ? "on" : "off"));
    RenderOptions o;
    o.PostEffects = c.PostEffects;
    o.Compression = c.Compression;
    MakeRender(o);
    fRender->LoadShadersAndEffects();
    // fBoxes collects the message boxes shown so far; an empty list means loading raised none.
    EXPECT_TRUE(fBoxes.empty()) << fBoxes.front();
    for (int i = stPostEffects; i < kShaderTypeCount; ++i) {
      // dynamic_cast gives null for a shader that is not a TzGLShader, which the ASSERT_NE then
      // reports with its index.
      auto* s = dynamic_cast<TzGLShader*>(fRender->ShaderOf(static_cast<TzShaderType>(i)));
      ASSERT_NE(s, nullptr) << i;
      GLint linked = 0, validated = 0, shaders = 0;
      glGetProgramiv(s->ProgramObj(), GL_LINK_STATUS, &linked);
      glGetProgramiv(s->ProgramObj(), GL_VALIDATE_STATUS, &validated);
      glGetProgramiv(s->ProgramObj(), GL_ATTACHED_SHADERS, &shaders);
      EXPECT_EQ(linked, GL_TRUE) << kShaderNames[i - stPostEffects];
      EXPECT_EQ(validated, GL_TRUE) << kShaderNames[i - stPostEffects];
      EXPECT_EQ(shaders, 2) << kShaderNames[i - stPostEffects];
    }
    // The samplers sit on their units: tex_i on unit i.
    auto* post = static_cast<TzGLShader*>(fRender->ShaderOf(stPostEffects));
    // Units 0 to 3 are checked: each sampler uniform tex_0 … tex_3 of the post-effects program
    // must hold its own unit number.
    for (int unit = 0; unit <= 3; ++unit) {
      GLint value = -1;
      glGetUniformiv(post->ProgramObj(), post->UniformLocation(u"tex_" + IntToStr(unit)), &value);
      EXPECT_EQ(value, unit);
    }
    // One error check after all the queries: none of the GL calls above may have left an error
    // pending.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

// The render callback records the light shader and closes the window during the first frame, so
// exactly one frame runs. The log must then list sixteen loads in kShaderNames order, and once Run
// returns every shader slot, counted from 0 rather than from stPostEffects, must be null again.
TEST_F(ShaderTest, RunLoadsAllSixteenInOrderAndFreesThemAfterTheLoop) {
  MakeRender();
  TzShader* seen = nullptr;
  int frames = 0;
  fRender->Window()->SetOnRender([&] {
    seen = fRender->ShaderOf(stEntityLightA);
    ++frames;
    fRender->Close();
  });
  fRender->Run();
  EXPECT_EQ(frames, 1);
  EXPECT_NE(seen, nullptr);
  std::vector<std::string> loads;
  for (const auto& line : fLog)
    if (line.rfind("Load shader: ", 0) == 0) loads.push_back(line.substr(13));
  ASSERT_EQ(loads.size(), 16u);
  for (size_t i = 0; i < loads.size(); ++i) EXPECT_EQ(loads[i], kShaderNames[i]);
  EXPECT_TRUE(fBoxes.empty()) << fBoxes.front();
  for (int i = 0; i < kShaderTypeCount; ++i) EXPECT_EQ(fRender->ShaderOf(static_cast<TzShaderType>(i)), nullptr);
}

// Each test gets its own temporary directory with a Shaders subfolder, and Options points MediaDir
// at it so that files written there are seen by the renderer.
class LooseShaderTest : public ShaderTest {
 protected:
  void SetUp() override {
    std::random_device rd;
    // Two random_device draws in the name keep separate runs from sharing a directory.
    fDir = std::filesystem::temp_directory_path() / ("vorlan-fx-loose-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(fDir / "Shaders");
  }
  void TearDown() override {
    // The base TearDown runs first, so the renderer goes away before its media directory is
    // deleted. The error_code overload of remove_all reports failure instead of throwing.
    ShaderTest::TearDown();
    std::error_code ec;
    std::filesystem::remove_all(fDir, ec);
  }
  void WriteLoose(const std::string& aName, const std::string& aText) {
    // Binary mode writes the text's "\n" line ends unchanged.
    std::ofstream(fDir / "Shaders" / aName, std::ios::binary) << aText;
  }
  RenderOptions Options() {
    RenderOptions o;
    // MediaDir is given with a trailing "/" after the directory path.
    o.MediaDir = fDir.string() + "/";
    return o;
  }
  std::filesystem::path fDir;
};

// The loose Texture.fs declares a LooseOnly uniform, so a location of 0 or more proves that the
// loose source was compiled. The empty Color.fs is passed over, and finding PEColorAlpha shows
// that the archive member was used instead.
TEST_F(LooseShaderTest, LooseFileWinsOverTheArchiveMember) {
  WriteLoose("Texture.fs",
             "#version 120\nuniform float LooseOnly;\nvoid main() { gl_FragData[0] = vec4(LooseOnly); }\n");
  // An empty loose file does not count: the archive member is used.
  WriteLoose("Color.fs", "");
  MakeRender(Options());
  fRender->LoadShadersAndEffects();
  EXPECT_TRUE(fBoxes.empty()) << fBoxes.front();
  auto* texture = static_cast<TzGLShader*>(fRender->ShaderOf(stTexture));
  EXPECT_GE(texture->UniformLocation(u"LooseOnly"), 0);
  auto* color = static_cast<TzGLShader*>(fRender->ShaderOf(stColor));
  EXPECT_GE(color->UniformLocation(u"PEColorAlpha"), 0);
}

// The vertex source compiles and the fragment source names an undefined identifier. The first
// message box must start with the shader's error prefix and carry the driver text naming that
// identifier. The log line directly after "Shader: Broken" must hold the same driver text.
TEST_F(LooseShaderTest, CompileAndLinkFailuresShowTheDriverLogAndGoOn) {
  WriteLoose("Broken.vs", "#version 120\nvoid main() { gl_Position = gl_Vertex; }\n");
  WriteLoose("Broken.fs", "#version 120\nvoid main() { gl_FragColor = undefined_name; }\n");
  MakeRender(Options());
  TzGLShader broken(fRender.get());
  broken.Load(u"Broken");
  // The fragment program fails to compile; linking without it then fails too.
  ASSERT_GE(fBoxes.size(), 1u);
  EXPECT_EQ(fBoxes[0].rfind("Shader \"Broken\" errors!: ", 0), 0u) << fBoxes[0];
  EXPECT_NE(fBoxes[0].find("undefined_name"), std::string::npos) << fBoxes[0];
  auto shaderLine = std::find(fLog.begin(), fLog.end(), "Shader: Broken");
  ASSERT_NE(shaderLine, fLog.end());
  ASSERT_NE(shaderLine + 1, fLog.end());
  EXPECT_NE((shaderLine + 1)->find("undefined_name"), std::string::npos);

  // A name with no sources at all: nothing attached, the empty program fails to link.
  fBoxes.clear();
  // With no sources under this name, loading still creates a program object, and that object must
  // report a failed link.
  TzGLShader missing(fRender.get());
  missing.Load(u"NoSuchProgram");
  ASSERT_EQ(fBoxes.size(), 1u);
  EXPECT_EQ(fBoxes[0].rfind("Shader \"NoSuchProgram\" errors!", 0), 0u) << fBoxes[0];
  // The variable starts as GL_TRUE, so the test also fails if the query never writes it.
  GLint linked = GL_TRUE;
  glGetProgramiv(missing.ProgramObj(), GL_LINK_STATUS, &linked);
  EXPECT_EQ(linked, GL_FALSE);
}

// Uniform locations are cached by name without regard to case. The three SetParam calls whose
// names differ only in case cost a single lookup. The missing uniform resolves to -1, and setting
// it leaves no GL error. "accumulation" adds a second lookup, and reading it back as
// "Accumulation" hits the cache, giving before + 2.
TEST_F(ShaderTest, UniformLocationsAreAskedOnceAndCompareWithoutCase) {
  MakeRender();
  fRender->LoadShadersAndEffects();
  auto* post = static_cast<TzGLShader*>(fRender->ShaderOf(stPostEffects));
  // The program is activated first, since the uniform calls act on the program currently in use.
  post->Activate();
  const size_t before = post->UniformLookups();
  post->SetParam(u"NoSuchUniform", 1.0f);
  post->SetParam(u"NoSuchUniform", 2.0f);
  post->SetParam(u"nosuchuniform", 3, 4);
  EXPECT_EQ(post->UniformLookups(), before + 1);
  EXPECT_EQ(post->UniformLocation(u"NOSUCHUNIFORM"), -1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  post->SetParam(u"accumulation", 0.25f);
  GLfloat got = 0;
  glGetUniformfv(post->ProgramObj(), post->UniformLocation(u"Accumulation"), &got);
  EXPECT_FLOAT_EQ(got, 0.25f);
  EXPECT_EQ(post->UniformLookups(), before + 2);
  post->DeActivate();
}

struct OverloadCase {
  const char* Uniform;
  std::function<void(TzShader&)> Set;
  std::vector<float> Want;
};

// Each case sets one uniform through one SetParam overload and reads it back. Positive and
// negative infinity arrive as 1000 and -1000, and NaN arrives as 0, component by component.
TEST_F(ShaderTest, EveryOverloadSetsItsComponentsAndInfinitiesStayFinite) {
  MakeRender();
  fRender->LoadShadersAndEffects();
  auto* post = static_cast<TzGLShader*>(fRender->ShaderOf(stPostEffects));
  auto* light = static_cast<TzGLShader*>(fRender->ShaderOf(stEntityLight));
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    TzGLShader* Shader;
    const char16_t* Uniform;
    std::function<void(TzShader&, const TzString&)> Set;
    std::vector<float> Want;
  };
  const Case cases[] = {
      {post, u"BloomValue", [](TzShader& s, const TzString& n) { s.SetParam(n, 0.75f); }, {0.75f}},
      {post, u"BloomValue", [&](TzShader& s, const TzString& n) { s.SetParam(n, inf); }, {1000.0f}},
      {post, u"BloomValue", [&](TzShader& s, const TzString& n) { s.SetParam(n, -inf); }, {-1000.0f}},
      {post, u"BloomValue", [&](TzShader& s, const TzString& n) { s.SetParam(n, nan); }, {0.0f}},
      {post, u"BloomSceneGamma", [&](TzShader& s, const TzString& n) { s.SetParam(n, inf, inf, 2.0f, nan); },
       {1000.0f, 1000.0f, 2.0f, 0.0f}},
      {post, u"AddColor", [](TzShader& s, const TzString& n) { s.SetParam(n, TzColor4f{0.1f, 0.2f, 0.3f, 0.4f}); },
       {0.1f, 0.2f, 0.3f, 0.4f}},
      {post, u"AddColor", [](TzShader& s, const TzString& n) { s.SetParam(n, TzPoint4f{1, 2, 3, 4}); }, {1, 2, 3, 4}},
      {light, u"NormalsScale", [](TzShader& s, const TzString& n) { s.SetParam(n, -1.0f, 1.0f); }, {-1, 1}},
      {light, u"NormalsScale", [](TzShader& s, const TzString& n) { s.SetParam(n, TzPoint2f{2, -3}); }, {2, -3}},
      {light, u"GlobalLightColor", [](TzShader& s, const TzString& n) { s.SetParam(n, 0.5f, 0.25f, 1.0f); },
       {0.5f, 0.25f, 1.0f}},
      {light, u"GlobalLightColor", [](TzShader& s, const TzString& n) { s.SetParam(n, TzColor3f{0.1f, 0.2f, 0.3f}); },
       {0.1f, 0.2f, 0.3f}},
      {light, u"GlobalLightDirection", [](TzShader& s, const TzString& n) { s.SetParam(n, TzPoint3f{1, 2, 3}); },
       {1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Uniform));
    c.Shader->Activate();
    c.Set(*c.Shader, c.Uniform);
    // The buffer is prefilled with -7; only the first Want.size() components are compared.
    GLfloat got[4] = {-7, -7, -7, -7};
    glGetUniformfv(c.Shader->ProgramObj(), c.Shader->UniformLocation(c.Uniform), got);
    for (size_t i = 0; i < c.Want.size(); ++i) EXPECT_FLOAT_EQ(got[i], c.Want[i]) << "component " << i;
  }
  // Integers and Booleans.
  light->Activate();
  light->SetParam(u"MaxLightIndex", 5);
  GLint count = 0;
  glGetUniformiv(light->ProgramObj(), light->UniformLocation(u"MaxLightIndex"), &count);
  EXPECT_EQ(count, 5);
  auto* waves = static_cast<TzGLShader*>(fRender->ShaderOf(stReflecTexEx));
  // The Boolean overload must store 1 for true and 0 for false.
  for (bool value : {true, false}) {
    waves->Activate();
    waves->SetParam(u"LockEntitiesRefraction", value);
    GLint flag = -1;
    glGetUniformiv(waves->ProgramObj(), waves->UniformLocation(u"LockEntitiesRefraction"), &flag);
    EXPECT_EQ(flag, value ? 1 : 0);
  }
  // Arrays: the light records.
  float diffuse[16 * 4];
  // There are 16 light records of 4 floats holding 0 to 63. Element 5 is record 1, component 1; it
  // is set to infinity and reads back as 1000. Record 1 starts at element 4, so its components 0
  // and 3 are 4 and 7.
  for (int i = 0; i < 64; ++i) diffuse[i] = static_cast<float>(i);
  diffuse[5] = inf;
  light->Activate();
  light->SetParamArray(u"LightDiffuse", diffuse, 4, 16);
  GLfloat second[4] = {};
  // The array element is looked up directly with glGetUniformLocation, outside the shader's cache.
  glGetUniformfv(light->ProgramObj(), glGetUniformLocation(light->ProgramObj(), "LightDiffuse[1]"), second);
  EXPECT_FLOAT_EQ(second[0], 4.0f);
  EXPECT_FLOAT_EQ(second[1], 1000.0f);
  EXPECT_FLOAT_EQ(second[3], 7.0f);
  light->DeActivate();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace fxtest
