/*
 * Implements the OpenGL renderer, which collects textured rects, font glyphs, particles and
 * untextured shapes into one shared batch of quads, triangles, lines and points. Each draw first
 * describes its GL state as a TzDrawState and passes it to Use, which keeps collecting while that
 * state is unchanged. Flush sends the batch when the state, blending, textures, shader, colour
 * masks or scissor change. Flush draws with the built-in plain program when no scene program is
 * current, and with the fixed-function pipeline otherwise. SetShaderType picks and feeds scene
 * programs, and UploadLightning sends light data only when it differs from the last upload.
 */
#include "zGLRender.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Core/zDisplay.h"
#include "Core/zGLWnd.h"
#include "Core/zLog.h"
#include "Platform/zpSystem.h"
#include "Platform/zpTime.h"
#include "zGLTexture.h"

namespace {

// Factories installed through SetGLShaderClass and SetGLEffectsClass; the constructor reads them,
// so they must be set before a TzGLRender is built to take effect.
TzShaderClass gShaderClass;
TzEffectsClass gEffectsClass;

constexpr float kPi = 3.14159265358979323846f;
// Texture coordinates covering the whole texture; untextured and non-animated particle quads use
// it as texture set 0.
constexpr TzQuad kUnitQuad{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
// Set to 1, the renderer draws with the classic pipeline instead of its own program.
constexpr const char* kFixedFunctionEnv = "VORLAN_FIXED_FUNCTION";

void BlendNone() { glDisable(GL_BLEND); }
// Only the colour equation varies; the alpha equation is always an add, and each mode below picks
// its own colour and alpha factors.
void BlendSet(GLenum aEquation, GLenum aSrc, GLenum aDst, GLenum aSrcA, GLenum aDstA) {
  glEnable(GL_BLEND);
  glBlendEquationSeparate(aEquation, GL_FUNC_ADD);
  glBlendFuncSeparate(aSrc, aDst, aSrcA, aDstA);
}
// Unlike the other modes, alpha blending sums the source and destination alpha (both factors one),
// so the stored alpha only grows.
void BlendAlpha() { BlendSet(GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE); }
void BlendAdd() { BlendSet(GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_DST_ALPHA); }
void BlendSub() { BlendSet(GL_FUNC_REVERSE_SUBTRACT, GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_DST_ALPHA); }
void BlendShadow() { BlendSet(GL_FUNC_ADD, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_DST_ALPHA); }
void BlendMul() { BlendSet(GL_FUNC_ADD, GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_DST_ALPHA); }
void BlendScreen() { BlendSet(GL_FUNC_ADD, GL_ONE, GL_ONE_MINUS_SRC_COLOR, GL_ZERO, GL_DST_ALPHA); }
void BlendSrc2Dst() { BlendSet(GL_FUNC_ADD, GL_SRC_COLOR, GL_ONE, GL_ZERO, GL_DST_ALPHA); }
void BlendAlphaForeground() {
  BlendSet(GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO);
}

// Corners of a rectangle of centre (aX, aY) and half sizes (aW, aH) turned by aAngle degrees.
TzQuad RotatedQuad(float aX, float aY, float aW, float aH, float aAngle) {
  // The angle-0 shortcut gives exact corners, with no sin/cos rounding, for the common unrotated
  // sprite; corners run clockwise on screen from the top left.
  if (aAngle == 0) return {{aX - aW, aY - aH}, {aX + aW, aY - aH}, {aX + aW, aY + aH}, {aX - aW, aY + aH}};
  // Degrees to radians; at 90 degrees c is about 0 and s about 1, so V1 becomes about (aX + aH, aY
  // - aW).
  const float a = aAngle * kPi / 180.0f;
  const float c = std::cos(a), s = std::sin(a);
  return {{aX - aW * c + aH * s, aY - aW * s - aH * c},
          {aX + aW * c + aH * s, aY + aW * s - aH * c},
          {aX + aW * c - aH * s, aY + aW * s + aH * c},
          {aX - aW * c - aH * s, aY - aW * s + aH * c}};
}

// The second texture-coordinate set carries the sprite's rotation as a unit direction, the same on
// all four corners; at angle 0 it is (1, 0), at 90 degrees about (0, -1) because the angle is
// negated.
TzQuad RotatedUnit1(float aAngle) {
  if (aAngle == 0) return {{1, 0}, {1, 0}, {1, 0}, {1, 0}};
  const float a = -aAngle * kPi / 180.0f;
  const TzPoint2f p{std::cos(a), std::sin(a)};
  return {p, p, p, p};
}

// NaN-safe clamp into [aMin, aMax]; NaN gives aMin.
float ClampF(float aValue, float aMin, float aMax) {
  if (!(aValue >= aMin)) return aMin;
  return aValue > aMax ? aMax : aValue;
}

// Truncates rather than rounds: 254.9 gives 254, negatives and NaN give 0.
uint8_t TruncByte(float aValue) { return static_cast<uint8_t>(ClampF(aValue, 0, 255)); }

// Rounded to the nearest integer, halves to even, as a point count (NaN and negatives safe).
int32_t PointCount(double aValue) {
  return static_cast<int32_t>(std::abs(ClampRound(aValue, -100000, 100000)));
}

// Anything with alpha below 0.02 is treated as invisible and never reaches the batch.
bool Visible(float aAlpha) { return aAlpha >= 0.02f; }

// Colour channel as the driver would store it: clamped to 0..1, rounded (NaN gives 0).
uint8_t ColorByte(float aValue) { return static_cast<uint8_t>(ClampF(aValue * 255.0f + 0.5f, 0, 255)); }
TzColor4b ToBytes(const TzColor4f& aColor) {
  return {ColorByte(aColor.R), ColorByte(aColor.G), ColorByte(aColor.B), ColorByte(aColor.A)};
}

// Every corner finite: x - x is 0 for finite values and NaN for NaN and infinities.
bool FiniteQuad(const TzQuad& q) {
  const float s = (q.V1.X - q.V1.X) + (q.V1.Y - q.V1.Y) + (q.V2.X - q.V2.X) + (q.V2.Y - q.V2.Y) +
                  (q.V3.X - q.V3.X) + (q.V3.Y - q.V3.Y) + (q.V4.X - q.V4.X) + (q.V4.Y - q.V4.Y);
  return s == 0;
}

// Draw states compare stencil settings field by field, so two settings that differ only in fields
// not listed here share a batch.
bool SameStencil(const TzRenderStencilTestSettings& a, const TzRenderStencilTestSettings& b) {
  return a.Value == b.Value && a.TestMask == b.TestMask && a.WriteMask == b.WriteMask &&
         a.TestFunction == b.TestFunction;
}

}  // namespace

void SetGLShaderClass(TzShaderClass aClass) { gShaderClass = std::move(aClass); }
void SetGLEffectsClass(TzEffectsClass aClass) { gEffectsClass = std::move(aClass); }

// Takes the first digit run as the major version (up to four digits), which must be followed by
// '.' and at least one minor digit, or the result is glslUnknown. Example: "4.60 NVIDIA" gives 4 *
// 100 + 60 = 460, and the first level not above 460 in the descending table is 410, so glsl41.
TzGLSLVersion ParseGLSLVersion(std::string_view aVersion) {
  size_t i = 0;
  while (i < aVersion.size() && !(aVersion[i] >= '0' && aVersion[i] <= '9')) ++i;
  int major = 0;
  size_t digits = 0;
  for (; i < aVersion.size() && aVersion[i] >= '0' && aVersion[i] <= '9' && digits < 4; ++i, ++digits)
    major = major * 10 + (aVersion[i] - '0');
  // A fifth major digit also ends up here, because the character after the fourth digit is then a
  // digit and not '.'.
  if (digits == 0 || i >= aVersion.size() || aVersion[i] != '.') return glslUnknown;
  ++i;
  // Minor as two digits: "4.5" and "4.50" are both 4.50, "1.1" and "1.10" both 1.10.
  int minor = 0;
  size_t minorDigits = 0;
  // Minor digits beyond the second are read past but ignored: "3.300" is still 330.
  for (; i < aVersion.size() && aVersion[i] >= '0' && aVersion[i] <= '9'; ++i, ++minorDigits)
    if (minorDigits < 2) minor = minor * 10 + (aVersion[i] - '0');
  if (minorDigits == 0) return glslUnknown;
  if (minorDigits == 1) minor *= 10;
  const int v = major * 100 + minor;
  // Levels must stay in descending order, because the loop returns the first one the version
  // reaches.
  static const std::pair<int, TzGLSLVersion> kLevels[] = {{500, glsl50}, {410, glsl41}, {400, glsl40},
                                                           {330, glsl33}, {150, glsl15}, {140, glsl14},
                                                           {130, glsl13}, {120, glsl12}, {110, glsl11}};
  for (const auto& [level, value] : kLevels)
    if (v >= level) return value;
  return glslUnknown;
}

// The match is on upper-cased ASCII, and NVIDIA is tested before ATI, so a string holding both
// gives gvNVidia.
TzGPUVendor ParseGPUVendor(std::string_view aVendor) {
  std::string up(aVendor);
  for (char& c : up)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (up.find("NVIDIA") != std::string::npos) return gvNVidia;
  if (up.find("ATI") != std::string::npos) return gvATI;
  return gvUnknown;
}

// ---------------------------------------------------------------------------------------------
// ---------------------------------------------------------------------------------------------

bool TzGLRender::TzDrawState::operator==(const TzDrawState& a) const {
  // Use compares the pending state with this operator; every field a draw can set must be listed
  // here, or draws with different settings would be merged into one batch.
  return Mode == a.Mode && Size == a.Size && AlphaRef == a.AlphaRef && BlendOff == a.BlendOff &&
         Wireframe == a.Wireframe && TexOff == a.TexOff && SameStencil(Stencil, a.Stencil);
}

TzGLRender::TzGLRender(const TzRenderContext& aContext) : TzRender(aContext) {
  // The display mode changes only for full screen and only when the context supplies a display.
  if (mSettings.FullScreen && fContext.Display) {
    TzDeviceMode mode;
    mode.Width = mSettings.Width;
    mode.Height = mSettings.Height;
    mode.Depth = mSettings.Depth;
    mode.Freeq = mSettings.Freeq;
    fContext.Display->SetDisplayMode(mode);
  }
  fRenderSize = {static_cast<float>(mSettings.Width), static_cast<float>(mSettings.Height)};
  auto window = std::make_unique<TzGLWindow>();
  window->InitWindow(&mSettings);
  fWindow = std::move(window);

  // The classic alpha blend is set up front; SetBlending switches only when the requested mode
  // differs from fBlendMode.
  glBlendEquation(GL_FUNC_ADD);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // The vertex arrays (and the buffer they read) belong to the batch.
  fBatch = std::make_unique<TzGLBatch>();

  // Every texture this renderer loads is a TzGLTexture, which SetTextureUnit relies on when it
  // reads the GL handle.
  fTextureClass = [](TzRender* aRender, const TzString& aFileName) -> TzTexture* {
    return new TzGLTexture(aRender, aFileName);
  };
  fShaderClass = gShaderClass;
  if (gEffectsClass) fEffects = gEffectsClass(this);

  glEnable(GL_LINE_SMOOTH);
  glDisable(GL_POLYGON_SMOOTH);
  glEnable(GL_STENCIL_TEST);

  // SetBlending indexes this table by the blend mode value, so the order must follow the
  // enumeration from bmNone to bmAlphaForeground.
  fBlendModes = {BlendNone, BlendAlpha, BlendAdd, BlendSub, BlendShadow,
                 BlendMul, BlendScreen, BlendSrc2Dst, BlendAlphaForeground};
  glHint(GL_TEXTURE_COMPRESSION_HINT, GL_NICEST);
  // The 8 stays as the fallback if the query writes nothing; the clamp keeps the fixed-function
  // light loop within the kMaxLightSources arrays.
  GLint lights = 8;
  glGetIntegerv(GL_MAX_LIGHTS, &lights);
  fMaxFixedLights = std::clamp<GLint>(lights, 0, kMaxLightSources);
}

TzGLRender::~TzGLRender() {
  // Pending draws go out first, while the batch, textures and programs they use still exist.
  Flush();
  // Textures, shaders and effects are GL objects: free them while the context exists.
  fEffects.reset();
  for (auto& s : fShaders) s.reset();
  fShader = nullptr;
  ClearTextures();
  glUseProgram(0);
  fPlain.reset();
  // The batch goes last, after every call above that may flush into it.
  fBatch.reset();
}

// The plain program is built even when the hardware check fails; only the check's result is
// returned.
bool TzGLRender::Check() {
  const bool ok = CheckHardware();
  BuildPlainProgram();
  return ok;
}

// Each failed requirement is logged and shown to the user, and the first one ends the check with
// false.
bool TzGLRender::CheckHardware() {
  const auto* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
  fGPUVendor = ParseGPUVendor(vendor ? vendor : "");
  const auto* glsl = reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION));
  fGLSLVersion = ParseGLSLVersion(glsl ? glsl : "");

  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (maxSize < 8192) {
    const TzString text = u"Texture size 8192x8192 not supported!";
    LogAdd(text);
    zpShowMessageBox(text);
    return false;
  }
  for (const char* ext : {"GL_EXT_framebuffer_object", "GL_EXT_draw_buffers2", "GL_ARB_shader_objects",
                          "GL_EXT_packed_depth_stencil"}) {
    if (!epoxy_has_gl_extension(ext)) {
      const TzString text = u"Extension not supported " + FromUtf8(ext) + u"!";
      LogAdd(text);
      zpShowMessageBox(text);
      return false;
    }
  }
  if (fGLSLVersion == glslUnknown) {
    zpShowMessageBox(u"Unsupported version of GLSL!");
    return false;
  }
  return true;
}

void TzGLRender::BuildPlainProgram() {
  // Runs at most once, from Check or from the first Flush; a failed build is not retried, so plain
  // draws then stay on the fixed-function pipeline.
  if (fPlainTried) return;
  fPlainTried = true;
  const char* forced = std::getenv(kFixedFunctionEnv);
  // Only the exact value "1" forces the fixed-function path; any other value builds the program.
  if (forced && std::strcmp(forced, "1") == 0) {
    LogAdd(u"Render: plain draws through the fixed-function pipeline (" + FromUtf8(kFixedFunctionEnv) + u"=1)");
    return;
  }
  auto plain = std::make_unique<TzGLPlainProgram>();
  TzString error;
  if (!plain->Build(error)) {
    LogAdd(u"Render: built-in program failed, plain draws through the fixed-function pipeline: " + error);
    return;
  }
  // fPlain stays null unless the build succeeds, and Flush treats a null fPlain as "use the
  // classic pipeline".
  fPlain = std::move(plain);
  LogAdd(u"Render: plain draws through the built-in program");
}

void TzGLRender::SetBlending(TzBlendMode aValue) {
  // Values past bmAlphaForeground would index past the table, so they are ignored together with
  // repeats of the current mode.
  if (aValue == fBlendMode || aValue > bmAlphaForeground) return;
  // Blending applies to the whole batch, so draws collected under the old mode are sent first.
  Flush();
  fBlendMode = aValue;
  fBlendModes[aValue]();
}

void TzGLRender::SetTextureUnit(int aUnit, TzTexture*& aSlot, TzTexture* aTexture) {
  if (aSlot == aTexture) return;
  Flush();
  // Leaves aUnit as the active texture unit; later code that changes texture parameters must
  // select its own unit.
  glActiveTexture(GL_TEXTURE0 + aUnit);
  if (aTexture) {
    glBindTexture(GL_TEXTURE_2D, static_cast<TzGLTexture*>(aTexture)->Handle());
    // The enable is fixed-function state; the plain program decides per variant whether to sample
    // the unit.
    glEnable(GL_TEXTURE_2D);
  } else {
    glDisable(GL_TEXTURE_2D);
  }
  aSlot = aTexture;
}

void TzGLRender::SetTexture0(TzTexture* aTexture) { SetTextureUnit(0, fTexture0, aTexture); }
void TzGLRender::SetTexture1(TzTexture* aTexture) { SetTextureUnit(1, fTexture1, aTexture); }

void TzGLRender::SetShaderType(TzShaderType aShaderType) {
  // Out-of-range types fall back to stNone before being used to index fShaders.
  if (aShaderType >= kShaderTypeCount) aShaderType = stNone;
  TzShaderType t = aShaderType;
  // stDefault resolves from the bound textures: with no active effects capture it is stNone; a
  // non-normal-map texture 0 gives stTexture, or stTexAndDisp when texture 1 is also bound; no
  // textures give stColor; any other combination gives stDispA.
  if (t == stDefault) {
    if (!fEffects || !fEffects->CaptureActive())
      t = stNone;
    else if (fTexture0 && fTexture0->Kind() != tkNormalMap)
      t = fTexture1 ? stTexAndDisp : stTexture;
    else if (!fTexture0 && !fTexture1)
      t = stColor;
    else
      t = stDispA;
  }
  // Per-pixel lighting off turns the entity-light types into plain texturing, before the
  // comparison below, so switching the setting changes the program.
  if ((t == stEntityLight || t == stEntityLightA) && !mSettings.PerpixelLightning) t = stTexture;
  if (t != fShaderType) {
    Flush();
    fShader = fShaders[t].get();
    fShaderType = t;
    // A new program has not seen the lights, so the next UploadLightning must send them even if
    // they are unchanged.
    fLightsUploaded = false;
    // A type without a loaded program draws with the fixed-function pipeline (or the
    // renderer's own program, chosen when the draws are sent).
    if (fShader)
      fShader->Activate();
    else
      glUseProgram(0);
  }
  const bool colour = !(t == stDispNoise || t == stDisp || t == stDispA || mShadingSettings.LockColor);
  // Bit layout follows the glColorMaski calls below: 0xF is buffer 0's colour, 0x30 buffer 1's red
  // and green (disp), 0x40 its blue (blur), 0x80 its alpha. Example: stTexture with nothing locked
  // gives 0xFF; stShadow gives at most 0x0F.
  const uint8_t masks = static_cast<uint8_t>((colour ? 0xF : 0) |
                                             (t == stShadow ? 0 : (!mShadingSettings.LockDisp ? 0x30 : 0) |
                                                                      (!mShadingSettings.LockBlur ? 0x40 : 0) | 0x80));
  // Set on every call (others may have changed them); collected draws go first when they differ.
  if (masks != fColorMasks) Flush();
  fColorMasks = masks;
  glColorMaski(0, colour, colour, colour, colour);
  if (t == stShadow)
    glColorMaski(1, GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  else
    glColorMaski(1, !mShadingSettings.LockDisp, !mShadingSettings.LockDisp, !mShadingSettings.LockBlur, GL_TRUE);
  // Uniforms are sent on every call, even when the type did not change, so settings changed since
  // the last call reach the program.
  UploadShaderUniforms(t);
}

void TzGLRender::UploadShaderUniforms(TzShaderType aType) {
  TzShader* s = fShader;
  if (!s) return;
  const auto& sh = mShadingSettings;
  // A seed derived from the tick count varies the noise pattern from call to call.
  const float noiseSeed = static_cast<float>(zpTickCount() * 0.123456);
  switch (aType) {
    case stPostEffects: {
      if (!fEffects) break;
      const auto& e = fEffects->mSettings;
      // Values below 0.001 are sent as exactly 0.
      auto v = [](float x) { return x < 0.001f ? 0.0f : x; };
      // Accumulation damps the noise: Accumulation 0.75 with Noise 0.2 gives 0.05, still above the
      // cut-off.
      const float n = (1 - e.Accumulation) * e.Noise;
      if (n < 0.001f) {
        s->SetParam(u"NoiseValue", 0.0f);
        s->SetParam(u"NoiseSeed", 0.0f);
      } else {
        s->SetParam(u"NoiseValue", n);
        s->SetParam(u"NoiseSeed", noiseSeed);
      }
      if (e.Bloom < 0.001f) {
        s->SetParam(u"BloomValue", 0.0f);
      } else {
        s->SetParam(u"BloomValue", e.Bloom);
        // Scenes often leave the gammas at 0: a tiny (or NaN) gamma is a large finite inverse.
        const auto inverse = [](float aGamma) { return aGamma > 0.001f ? 1 / aGamma : 1000.0f; };
        const float sg = inverse(e.BloomSceneGamma), gg = inverse(e.BloomGlowGamma);
        s->SetParam(u"BloomSceneGamma", sg, sg, sg, sg);
        s->SetParam(u"BloomGlowGamma", gg, gg, gg, gg);
        s->SetParam(u"BloomBackgroundReducing", e.BloomBackgroundReducing);
      }
      s->SetParam(u"Accumulation", v(e.Accumulation));
      s->SetParam(u"ChromaticAberration", v(e.ChromaticAberration));
      s->SetParam(u"GeneralBlur", v(e.GeneralBlur));
      s->SetParam(u"AddColor", e.AddColor.R, e.AddColor.G, e.AddColor.B, 1.0f);
      break;
    }
    case stColor:
      s->SetParam(u"Blur", sh.BlurValue);
      s->SetParam(u"PEColorAlpha", sh.PostEffectsColorAlpha);
      break;
    case stTexture:
    case stDisp:
    case stDispA:
    case stTexAndDisp:
    case stTexAndDispA: s->SetParam(u"Blur", sh.BlurValue); break;
    case stShadow:
      // Size zero would divide by zero; with a 512 x 256 texture the texel size is 1/512 by 1/256.
      if (fTexture0 && fTexture0->RealWidth() > 0 && fTexture0->RealHeight() > 0)
        s->SetParam(u"texel_size", 1.0f / fTexture0->RealWidth(), 1.0f / fTexture0->RealHeight());
      break;
    case stReflecTex:
      s->SetParam(u"ReflectionScale", sh.ReflectionScale);
      s->SetParam(u"ReflectionGround", sh.ReflectionGround);
      s->SetParam(u"NoiseValue", sh.NoiseValue);
      s->SetParam(u"NoiseSeed", noiseSeed);
      break;
    case stReflecTexEx:
      s->SetParam(u"ReflectionScale", sh.ReflectionScale);
      s->SetParam(u"ReflectionGround", sh.ReflectionGround);
      s->SetParam(u"ReflectionWavesScale", sh.ReflectionWavesScale);
      s->SetParam(u"LockEntitiesRefraction", sh.LockEntitiesRefraction);
      s->SetParam(u"NoiseValue", sh.NoiseValue);
      s->SetParam(u"NoiseSeed", noiseSeed);
      // FrameAge is optional in the context; without it the noise age is 0.
      s->SetParam(u"NoiseAge", fContext.FrameAge ? fContext.FrameAge() : 0.0f);
      break;
    case stDispNoise:
      s->SetParam(u"NoiseValue", sh.NoiseValue);
      s->SetParam(u"NoiseSeed", noiseSeed);
      break;
    case stEntityLight:
    case stEntityLightA:
      s->SetParam(u"ReduceSaturation", sh.ReduceSaturation);
      s->SetParam(u"Blur", sh.BlurValue);
      break;
    default: break;
  }
}

void TzGLRender::UploadLightning(bool aFlipH, bool aFlipV) {
  TzShader* s = fShader;
  if (!s) return;
  const auto& g = mLightningSettings.Global;
  // Value-initialised, so slots past the last light stay zero and the memcmp below compares them
  // as equal.
  TzLightUpload u{};
  u.NormalsScale[0] = aFlipH ? -1.0f : 1.0f;
  u.NormalsScale[1] = aFlipV ? -1.0f : 1.0f;
  // The global light's Z is sent negated.
  u.Global[0] = g.LightDirection.X, u.Global[1] = g.LightDirection.Y, u.Global[2] = -g.LightDirection.Z;
  u.Global[3] = g.MinimumLevel, u.Global[4] = g.Highlight;
  u.Global[5] = g.LightColor.R, u.Global[6] = g.LightColor.G, u.Global[7] = g.LightColor.B;
  u.Global[8] = mShadingSettings.GlobalObjectHightlight;
  // Drivers give 8 fixed-function lights; all 16 go to the shader as uniform arrays.
  const float height = static_cast<float>(Height());
  int32_t count = 0;
  for (; count < kMaxLightSources; ++count) {
    const TzLightSource& l = mLightningSettings.LightSources[count];
    // The first light with alpha 0 ends the list; lights after it are not sent.
    if (l.LightColor.A == 0) break;
    float* d = u.Diffuse + count * 4;
    float* p = u.Position + count * 4;
    float* sp = u.Specular + count * 4;
    float* sd = u.Spot + count * 3;
    d[0] = l.LightColor.R, d[1] = l.LightColor.G, d[2] = l.LightColor.B, d[3] = l.LightColor.A;
    // Y is flipped against the render height: height 600 and light Y 100 give 500.
    p[0] = l.LightPosition.X, p[1] = height - l.LightPosition.Y, p[2] = l.LightPosition.Z, p[3] = l.Highlight;
    if (l.UseSpot) {
      sd[0] = l.SpotDirection.X, sd[1] = l.SpotDirection.Y, sd[2] = l.SpotDirection.Z;
      sp[0] = l.fSpotInnerAngleCos, sp[1] = l.fSpotOuterAngleCos;
    } else {
      // Without a spot both cosines are 3, above any cosine, which is at most 1.
      sp[0] = 3.0f, sp[1] = 3.0f;
    }
    sp[2] = l.FalloffDistance, sp[3] = l.Highlight;
    u.UseSpot[count] = l.UseSpot ? 1 : 0;
  }
  u.Count = count;
  // Sprites under the same lights share one draw: nothing to send when nothing changed.
  if (fLightsUploaded && std::memcmp(&u, &fLights, sizeof u) == 0) return;
  // Uniforms belong to the program of the whole batch, so draws collected with the old lights are
  // sent first.
  Flush();
  fLights = u;
  fLightsUploaded = true;
  s->SetParam(u"NormalsScale", u.NormalsScale[0], u.NormalsScale[1]);
  s->SetParam(u"GlobalLightDirection", u.Global[0], u.Global[1], u.Global[2]);
  s->SetParam(u"GlobalMinimumLevel", g.MinimumLevel);
  s->SetParam(u"GlobalHighlight", g.Highlight);
  s->SetParam(u"GlobalLightColor", g.LightColor);
  s->SetParam(u"GlobalObjectHightlight", mShadingSettings.GlobalObjectHightlight);
  // Fixed-function lights are filled only up to the driver's count, while the uniform arrays below
  // always carry kMaxLightSources entries.
  for (int32_t i = 0; i < count && i < fMaxFixedLights; ++i) {
    const GLenum light = GL_LIGHT0 + i;
    glLightfv(light, GL_DIFFUSE, u.Diffuse + i * 4);
    glLightfv(light, GL_POSITION, u.Position + i * 4);
    if (u.UseSpot[i]) glLightfv(light, GL_SPOT_DIRECTION, u.Spot + i * 3);
    glLightfv(light, GL_SPECULAR, u.Specular + i * 4);
  }
  s->SetParamArray(u"LightDiffuse", u.Diffuse, 4, kMaxLightSources);
  s->SetParamArray(u"LightPosition", u.Position, 4, kMaxLightSources);
  s->SetParamArray(u"LightSpecular", u.Specular, 4, kMaxLightSources);
  s->SetParamArray(u"LightSpotDirection", u.Spot, 3, kMaxLightSources);
  s->SetParam(u"MaxLightIndex", count);
}

// ---------------------------------------------------------------------------------------------
// Batching

TzGLRender::TzDrawState TzGLRender::DrawState(uint32_t aMode, float aAlphaRef) const {
  // Only mode, alpha reference and stencil are set; size, blending-off, wireframe and texture-off
  // keep their defaults, and callers set them on the returned copy.
  TzDrawState s;
  s.Mode = aMode;
  s.AlphaRef = aAlphaRef;
  s.Stencil = mStencilSettings;
  return s;
}

// With an empty batch the new state simply replaces the pending one at no cost; with collected
// draws a differing state sends them first.
void TzGLRender::Use(const TzDrawState& aState) {
  if (fBatch->Empty()) {
    fPending = aState;
  } else if (!(aState == fPending)) {
    Flush();
    fPending = aState;
  }
}

bool TzGLRender::AddQuad(const TzQuad& aCorners, const TzQuad& aTex0, const TzQuad& aTex1, TzColor4b aColor) {
  // One colour spread over the four corners.
  const TzColor4b colors[4] = {aColor, aColor, aColor, aColor};
  return AddQuad(aCorners, aTex0, aTex1, colors);
}

bool TzGLRender::AddQuad(const TzQuad& aCorners, const TzQuad& aTex0, const TzQuad& aTex1,
                         const TzColor4b (&aColors)[4]) {
  // A broken corner would spoil the whole draw it shares: the quad is left out.
  if (!FiniteQuad(aCorners)) return false;
  // The corners are checked before the batch grows, so a rejected quad leaves no vertices behind.
  TzBatchVertex* v = fBatch->AddQuad();
  const TzPoint2f* p[4] = {&aCorners.V1, &aCorners.V2, &aCorners.V3, &aCorners.V4};
  const TzPoint2f* t0[4] = {&aTex0.V1, &aTex0.V2, &aTex0.V3, &aTex0.V4};
  const TzPoint2f* t1[4] = {&aTex1.V1, &aTex1.V2, &aTex1.V3, &aTex1.V4};
  for (int i = 0; i < 4; ++i) v[i] = {p[i]->X, p[i]->Y, t0[i]->X, t0[i]->Y, t1[i]->X, t1[i]->Y, aColors[i]};
  return true;
}

void TzGLRender::AddShape(const std::vector<TzPoint2f>& aPoints, const std::vector<uint32_t>& aIndices, float aDx,
                          float aDy, const TzColor4f& aColor) {
  // The whole shape is dropped if any shifted point is not finite, so no partial shape enters the
  // batch.
  for (const TzPoint2f& p : aPoints)
    if (!std::isfinite(p.X + aDx) || !std::isfinite(p.Y + aDy)) return;
  // The batch returns the index of the first new vertex, and the shape's own indices are offset by
  // it.
  uint32_t base = 0;
  TzBatchVertex* v = fBatch->AddVertices(aPoints.size(), base);
  const TzColor4b c = ToBytes(aColor);
  // Texture set 0 is (0, 0) and set 1 is (1, 0), the same direction as an unrotated sprite.
  for (const TzPoint2f& p : aPoints) *v++ = {p.X + aDx, p.Y + aDy, 0, 0, 1, 0, c};
  for (uint32_t i : aIndices) fBatch->AddIndex(base + i);
}

void TzGLRender::Flush() {
  if (!fBatch || fBatch->Empty()) return;
  // The plain program is built lazily here, when a context is surely current, if Check was never
  // called.
  if (!fPlainTried) BuildPlainProgram();
  const TzDrawState& s = fPending;
  const auto& st = s.Stencil;
  // Stencil writes happen only with a non-zero write mask, and then replace the stored value with
  // the reference wherever the tests pass.
  if (st.WriteMask != 0) {
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glStencilMask(st.WriteMask);
  } else {
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  }
  // The library compares reference to stored value, so the comparisons are mirrored.
  static const GLenum kFuncs[8] = {GL_ALWAYS, GL_LESS, GL_GREATER, GL_LEQUAL, GL_GEQUAL, GL_EQUAL, GL_NOTEQUAL, GL_NEVER};
  // Functions past the table's eight entries test as GL_ALWAYS.
  glStencilFunc(st.TestFunction < 8 ? kFuncs[st.TestFunction] : GL_ALWAYS, st.Value, st.TestMask);
  if (s.Mode == GL_LINES) glLineWidth(s.Size);
  if (s.Mode == GL_POINTS) glPointSize(s.Size);
  if (s.BlendOff) glDisable(GL_BLEND);
  if (s.Wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);

  // TexOff bit 1 turns off unit 0 and bit 2 unit 1 for this batch only, without unbinding the
  // textures.
  const bool tex0 = fTexture0 && !(s.TexOff & 1), tex1 = fTexture1 && !(s.TexOff & 2);
  // The renderer's own program serves every draw without a scene program.
  const bool plain = fPlain && !fShader;
  if (plain) {
    fPlain->Use(tex0, tex1, s.AlphaRef, Width(), Height());
  } else {
    // A negative alpha reference means no alpha test, in the fixed-function path as in the plain
    // program.
    if (s.AlphaRef >= 0) {
      glEnable(GL_ALPHA_TEST);
      glAlphaFunc(GL_GREATER, s.AlphaRef);
    }
    for (int unit = 0; unit < 2; ++unit)
      if (s.TexOff & (1 << unit)) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glDisable(GL_TEXTURE_2D);
      }
  }

  // The batch draws with the pending mode and adds to this frame's counters.
  fBatch->Draw(s.Mode, fCounters);

  if (plain) {
    // Between draws no program is current, as the shader type has it.
    glUseProgram(0);
  } else {
    // The state is put back as it was before this batch, so the next batch starts from blend mode,
    // textures and fill mode as SetBlending and SetTextureUnit left them.
    if (s.AlphaRef >= 0) glDisable(GL_ALPHA_TEST);
    for (int unit = 0; unit < 2; ++unit)
      if ((s.TexOff & (1 << unit)) && (unit == 0 ? fTexture0 : fTexture1)) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glEnable(GL_TEXTURE_2D);
      }
    // The units toggled above leave another unit active; DrawPoint records which unit was active
    // before so it can be restored.
    if (s.TexOff) glActiveTexture(GL_TEXTURE0 + fPendingActiveUnit);
  }
  if (s.Wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  // Blending comes back only when the current blend mode is not bmNone, whose setting disabled it.
  if (s.BlendOff && fBlendMode != bmNone) glEnable(GL_BLEND);
  // Kept so a point drawn into an empty batch can reuse the stencil state of the last sent draw.
  fLastState = s;
}

void TzGLRender::FinishFrame() {
  Flush();
  fLastFrameCounters = fCounters;
  // Counters restart at each frame; fLastFrameCounters keeps the totals of the frame just
  // finished.
  fCounters = {};
  // Only the first frame that drew anything is logged.
  if (!fCountersLogged && fLastFrameCounters.Draws > 0) {
    fCountersLogged = true;
    LogAdd(u"Render: first frame " + IntToStr(static_cast<int32_t>(fLastFrameCounters.Draws)) + u" draws, " +
           IntToStr(static_cast<int32_t>(fLastFrameCounters.Quads)) + u" quads");
  }
}

void TzGLRender::ReadPixels(int32_t aX, int32_t aY, int32_t aW, int32_t aH, uint8_t* aRgba) {
  // Collected draws go out first, so the pixels read include them.
  Flush();
  if (aW <= 0 || aH <= 0 || !aRgba) return;
  // Rows are read tightly packed, so aRgba needs aW * aH * 4 bytes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(aX, aY, aW, aH, GL_RGBA, GL_UNSIGNED_BYTE, aRgba);
}

// Wrap modes are texture state: the draws collected before a change go first.
void TzGLRender::SetRepeat(bool aRepeat) {
  Flush();
  const GLint mode = aRepeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  // Applies to the textures currently bound on both units, unit 1 first; the wrap mode stays on
  // those textures after the call.
  TzTexture* units[2] = {fTexture1, fTexture0};
  for (int i = 0; i < 2; ++i) {
    if (!units[i]) continue;
    glActiveTexture(i == 0 ? GL_TEXTURE1 : GL_TEXTURE0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mode);
  }
  // Unit 0 is left active whichever units were touched.
  glActiveTexture(GL_TEXTURE0);
}

// ---------------------------------------------------------------------------------------------
// Textured draws

void TzGLRender::DrawTexturedRect() {
  auto& r = mTextureDrawRect;
  if (!fTexture0 || !Visible(r.Color.A)) return;
  // tx and ty turn pixel positions into texture coordinates. Each edge is moved half a texel
  // inward: with tx = 1/128, a source from 0 to 64 gives uL = 0.5/128 and uR = 63.5/128.
  const float tx = fTexture0->ToTexCoordsX(), ty = fTexture0->ToTexCoordsY();
  float uL = (r.Src.fLeft + 0.5f) * tx, uR = (r.Src.fRight - 0.5f) * tx;
  float vT = (r.Src.fTop + 0.5f) * ty, vB = (r.Src.fBottom - 0.5f) * ty;
  if (r.TextureRepeat) {
    SetRepeat(true);
    uL = uL * r.RepeatScale.X + r.RepeatOffset.X;
    uR = uR * r.RepeatScale.X + r.RepeatOffset.X;
    vT = vT * r.RepeatScale.Y + r.RepeatOffset.Y;
    vB = vB * r.RepeatScale.Y + r.RepeatOffset.Y;
  }
  // Flipping swaps the texture coordinates, not the corners, so the quad keeps its place and
  // rotation.
  if (InSet(r.Flipping, fHorizontal)) std::swap(uL, uR);
  if (InSet(r.Flipping, fVertical)) std::swap(vT, vB);
  const TzQuad tex0{{uL, vT}, {uR, vT}, {uR, vB}, {uL, vB}};
  const TzQuad corners = RotatedQuad(r.Dst.fX, r.Dst.fY, r.Dst.fHalfWidth, r.Dst.fHalfHeight, r.Angle);
  const TzQuad tex1 = RotatedUnit1(r.Angle);

  // Lights are uploaded with the flip signs, so the normals of a flipped sprite are mirrored too.
  if (fShaderType == stEntityLight || fShaderType == stEntityLightA)
    UploadLightning(InSet(r.Flipping, fHorizontal), InSet(r.Flipping, fVertical));
  // Shadows are added before the sprite, so the sprite draws over its own shadow.
  if (mShadingSettings.DropShadows && mSettings.Shadows) DrawDropShadows(corners, tex0, tex1);

  if (!r.ForceDrawOnlyShadows) {
    float alphaRef = -1;
    switch (fTexture0->Kind()) {
      case tkRGB_A0:
      case tkNormalMap:
        // An opaque texture drawn at full alpha needs no blending; the mode stays bmNone after
        // this call.
        if (fBlendMode == bmAlpha && r.Color.A == 1) SetBlending(bmNone);
        break;
      // Example: alpha 1 tests at 0.5, alpha 0.03 at the 0.02 floor.
      case tkRGB_A1: alphaRef = std::max(r.Color.A * 0.5f, 0.02f); break;
      default: break;
    }
    Use(DrawState(GL_TRIANGLES, alphaRef));
    AddQuad(corners, tex0, tex1, ToBytes(r.Color));
  }
  // The shadows-only request lasts for one call.
  r.ForceDrawOnlyShadows = false;
  if (r.TextureRepeat) SetRepeat(false);
}

void TzGLRender::DrawDropShadows(const TzQuad& aCorners, const TzQuad& aTex0, const TzQuad& aTex1) {
  // Shadows draw subtractively with the shadow program, and blend, shader and stencil are put back
  // at the end.
  const TzBlendMode oldBlend = fBlendMode;
  const TzShaderType oldShader = fShaderType;
  const TzRenderStencilTestSettings oldStencil = mStencilSettings;
  SetBlending(bmSub);
  SetShaderType(stShadow);
  if (mLightningSettings.Global.UseShadowStencilTest) mStencilSettings = {1, 1, 0, stf_Equal};
  Use(DrawState(GL_TRIANGLES));

  TzQuad quad;
  TzColor4b colors[4];
  const TzPoint2f* in[4] = {&aCorners.V1, &aCorners.V2, &aCorners.V3, &aCorners.V4};
  TzPoint2f* out[4] = {&quad.V1, &quad.V2, &quad.V3, &quad.V4};
  for (const TzLightSource& l : mLightningSettings.LightSources) {
    if (!l.CastShadows) continue;
    // Corners are projected away from the light onto the line g. Example: light at (100, 0),
    // corner (150, 200), g = 300: delta is 100, d is 200, X = 150 + 25 * ShadowLightXOffsetMult
    // and Y = 300 + 0.5 * ShadowLightZOffset.
    const float g = mShadingSettings.ShadowGround + l.ShadowLightYOffset;
    bool usable = true;
    // A single unusable corner drops the whole quad for this light.
    for (int i = 0; i < 4 && usable; ++i) {
      const float x = in[i]->X, y = in[i]->Y;
      const float delta = g - y;
      const float d = std::abs(y - l.LightPosition.Y);
      // A corner at the light's own height has no projection.
      if (!(d > 1e-4f)) {
        usable = false;
        break;
      }
      out[i]->X = x - (l.LightPosition.X - x) * delta / d * l.ShadowLightXOffsetMult;
      out[i]->Y = g + delta * l.ShadowLightZOffset / d;

      const float dx = l.LightPosition.X - x, dy = y - l.LightPosition.Y;
      const float r = std::sqrt(dx * dx + dy * dy);
      // ClampF also handles a zero falloff distance: r / 0 gives infinity or NaN, and both become
      // 0.
      float k = ClampF(1 - r / l.FalloffDistance, 0, 1) * mShadingSettings.ShadowMaxIntensivity;
      if (l.UseSpot) {
        // The cone is measured along the light-to-corner direction on screen, as the lighting
        // shader measures it, so a spot casts shadows only where it shines.
        const float f = r == 0 ? 0.0f : l.SpotDirection.X * -dx / r + l.SpotDirection.Y * dy / r;
        // Between the two cone cosines the shadow fades linearly: inner 0.9, outer 0.7 and f 0.8
        // scale k by 1 - 0.1 / 0.2 = 0.5; outside the outer cosine k is 0.
        if (f < l.fSpotInnerAngleCos) {
          if (f >= l.fSpotOuterAngleCos)
            k *= 1 - (l.fSpotInnerAngleCos - f) / (l.fSpotInnerAngleCos - l.fSpotOuterAngleCos);
          else
            k = 0;
        }
      }
      // Shadows fade with the corner's distance above the ground line over ShadowLinearFalloff.
      const float q = ClampF(1 - (g - y) / l.ShadowLinearFalloff, 0, 1);
      colors[i].R = TruncByte(l.LightColor.R * 255);
      colors[i].G = TruncByte(l.LightColor.G * 255);
      colors[i].B = TruncByte(l.LightColor.B * 255);
      // Alpha multiplies the linear falloff, the light's alpha, the light's intensity and the
      // distance and spot factor k.
      colors[i].A = TruncByte(q * l.LightColor.A * 255 * l.ShadowIntensivity * k);
    }
    if (usable) AddQuad(quad, aTex0, aTex1, colors);
  }

  SetBlending(oldBlend);
  SetShaderType(oldShader);
  mStencilSettings = oldStencil;
}

void TzGLRender::DrawTexturedFont() {
  auto& f = mTextureDrawFont;
  if (!fTexture0 || !Visible(f.Color.A) || f.Count == 0) return;
  SetTexture1(nullptr);
  // Glyphs always get an alpha test, at least 0.05, so glyph edges below it are dropped.
  Use(DrawState(GL_TRIANGLES, fTexture0->Kind() == tkRGB_A1 ? std::max(f.Color.A * 0.5f, 0.05f) : 0.05f));
  // The glyph count is Index capped by both lists; a negative Index draws nothing.
  const size_t n = std::min({static_cast<size_t>(std::max(f.Index, 0)), f.Dst.size(), f.Src.size()});
  const TzColor4b c = ToBytes(f.Color);
  // Src entries are used directly as texture coordinates of the glyphs.
  for (size_t i = 0; i < n; ++i) AddQuad(f.Dst[i], f.Src[i], RotatedUnit1(0), c);
}

void TzGLRender::DrawTexturedParticles() { DrawParticles(false); }
void TzGLRender::DrawTexturedParticlesAnim() { DrawParticles(true); }

void TzGLRender::DrawParticles(bool aAnimated) {
  auto& p = mTextureDrawParticles;
  if (!fTexture0 || !Visible(p.EmiterColor.A) || !p.Particles) return;
  // The frame table is built once, on the first animated draw, and kept while it is non-empty.
  // Example: a 256 x 128 sheet of 64 x 64 frames gives 4 columns by 2 rows, and frame 5 starts at
  // (64, 64).
  if (aAnimated && p.FramesCache.empty()) {
    const auto& fr = mTextureDrawRectFrame;
    // Only the low 16 bits of the frame size are used.
    const int32_t fw = fr.FrameWidth & 0xFFFF, fh = fr.FrameHeight & 0xFFFF;
    if (fw > 0 && fh > 0) {
      const int32_t columns = fTexture0->Width() / fw, rows = fTexture0->Height() / fh;
      const float tx = fTexture0->ToTexCoordsX(), ty = fTexture0->ToTexCoordsY();
      for (int32_t i = 0; i < columns * rows; ++i) {
        const float x = static_cast<float>((i % columns) * fw), y = static_cast<float>((i / columns) * fh);
        p.FramesCache.push_back({{x * tx, y * ty}, {(x + fw) * tx, y * ty}, {(x + fw) * tx, (y + fh) * ty},
                                 {x * tx, (y + fh) * ty}});
      }
    }
  }
  // Frame size 0 or a sheet smaller than one frame: no frame to draw.
  if (aAnimated && p.FramesCache.empty()) return;

  // The lighting of the first visible particle goes with the whole system.
  bool started = false;
  const float alphaRef = fTexture0->Kind() == tkRGB_A1 ? std::max(p.EmiterColor.A * 0.5f, 0.02f) : -1.0f;
  // With no frame table this is -1, but it is used only for animated draws, which return above
  // when the table is empty.
  const int32_t lastFrame = static_cast<int32_t>(p.FramesCache.size()) - 1;
  p.Particles->ForEachActive([&](const TzRenderParticle& q) {
    const float x = q.Position.X * p.Zoom.X + p.Emitter.X, y = q.Position.Y * p.Zoom.Y + p.Emitter.Y;
    const float w = p.ParticleSize.X * 0.5f * q.Scale.X, h = p.ParticleSize.Y * 0.5f * q.Scale.Y;
    float mx = w, my = h;
    // A rotated particle is culled against 1.42 times its larger half size, a bound on its half
    // diagonal.
    if (q.Angle != 0) mx = my = 1.42f * std::max(w, h);
    // Written as a negated range test so a NaN position is culled too.
    if (!(x >= -mx && x <= fRenderSize.X + mx && y >= -my && y <= fRenderSize.Y + my)) return;
    TzColor4b c;
    c.R = TruncByte(q.Color.R * p.EmiterColor.R);
    c.G = TruncByte(q.Color.G * p.EmiterColor.G);
    c.B = TruncByte(q.Color.B * p.EmiterColor.B);
    c.A = TruncByte(q.Color.A * p.EmiterColor.A);
    // Particles whose combined alpha truncates to 0 add nothing and are skipped.
    if (c.A == 0) return;
    // State and lights are set once per system, at its first visible particle, so the whole system
    // shares one batch state.
    if (!started) {
      started = true;
      if (fShaderType == stEntityLight || fShaderType == stEntityLightA) UploadLightning(false, false);
      Use(DrawState(GL_TRIANGLES, alphaRef));
    }
    const TzQuad* tex0 = &kUnitQuad;
    if (aAnimated) {
      // Frame numbers are clamped into the table; NaN gives frame 0.
      const int32_t frame = static_cast<int32_t>(ClampF(q.Frame, 0, static_cast<float>(lastFrame)));
      tex0 = &p.FramesCache[static_cast<size_t>(frame)];
    }
    AddQuad(RotatedQuad(x, y, w, h, q.Angle), *tex0, RotatedUnit1(q.Angle), c);
  });
}

void TzGLRender::LockScreenRegion(int32_t aX, int32_t aY, int32_t aW, int32_t aH) {
  Flush();
  // Negative sizes become an empty region.
  glScissor(aX, aY, std::max(aW, 0), std::max(aH, 0));
  glEnable(GL_SCISSOR_TEST);
}

void TzGLRender::UnLockScreenRegion() {
  Flush();
  glDisable(GL_SCISSOR_TEST);
}

// ---------------------------------------------------------------------------------------------
// Untextured shapes

namespace {

// Index lists of the shapes' primitives over their point lists.
std::vector<uint32_t> QuadIndices(uint32_t aQuads) {
  std::vector<uint32_t> ix;
  for (uint32_t q = 0; q < aQuads; ++q)
    for (uint32_t i : {0u, 1u, 3u, 1u, 2u, 3u}) ix.push_back(q * 4 + i);
  return ix;
}
// A fan around point 0 through points 1..n-1.
std::vector<uint32_t> FanIndices(uint32_t aPoints) {
  std::vector<uint32_t> ix;
  // n points give n - 2 triangles; fewer than three points give none.
  for (uint32_t i = 2; i < aPoints; ++i) ix.insert(ix.end(), {0, i - 1, i});
  return ix;
}
// A closed outline through points aFirst.. in order.
std::vector<uint32_t> LoopIndices(uint32_t aFirst, uint32_t aPoints) {
  std::vector<uint32_t> ix;
  // Index pairs for GL_LINES; the last pair joins the last point back to aFirst.
  for (uint32_t i = 0; i < aPoints; ++i) ix.insert(ix.end(), {aFirst + i, aFirst + (i + 1) % aPoints});
  return ix;
}

}  // namespace

void TzGLRender::UntexturedStart() {
  // Untextured shapes unbind both units, which flushes the batch if textures were bound.
  SetTexture0(nullptr);
  SetTexture1(nullptr);
}

void TzGLRender::DrawRect() {
  const auto& r = mRenderDrawRect;
  const float A = r.Color.A;
  if (!Visible(A)) return;
  UntexturedStart();
  const TzQuad q = RotatedQuad(r.Dst.fX, r.Dst.fY, r.Dst.fHalfWidth, r.Dst.fHalfHeight, r.Angle);
  // The rectangle's fill is one quad and its outline the four sides.
  const TzShape shape{{q.V1, q.V2, q.V3, q.V4}, QuadIndices(1), LoopIndices(0, 4)};
  DrawShape(shape, r.Options, r.Color, 4, 0.25f);
  // The border is drawn as lines of BorderWidth pixels over the fill.
  if (r.BorderWidth > 0) DrawShapeOutline(shape, r.BorderWidth, 0, 0, r.BorderColor);
}

void TzGLRender::DrawLine() {
  const auto& l = mRenderDrawLine;
  // A line is skipped only when both ends are invisible; each end keeps its own colour along the
  // line.
  if (!Visible(l.ColorA.A) && !Visible(l.ColorB.A)) return;
  UntexturedStart();
  if (!std::isfinite(l.PointA.X) || !std::isfinite(l.PointA.Y) || !std::isfinite(l.PointB.X) ||
      !std::isfinite(l.PointB.Y))
    return;
  TzDrawState s = DrawState(GL_LINES);
  s.Size = l.LineWidth;
  Use(s);
  uint32_t base = 0;
  TzBatchVertex* v = fBatch->AddVertices(2, base);
  v[0] = {l.PointA.X, l.PointA.Y, 0, 0, 1, 0, ToBytes(l.ColorA)};
  v[1] = {l.PointB.X, l.PointB.Y, 0, 0, 1, 0, ToBytes(l.ColorB)};
  fBatch->AddIndex(base);
  fBatch->AddIndex(base + 1);
}

void TzGLRender::DrawEllipse() {
  const auto& e = mRenderDrawEllipse;
  const float A = e.Color.A;
  if (!Visible(A)) return;
  UntexturedStart();
  // About 0.36 points per unit of summed radii: radii 50 and 50 give 36 points.
  const int32_t n = PointCount((static_cast<double>(e.Radius.X) + e.Radius.Y) * 360 * 0.001);
  // One point would need a step of 2π / 0.
  if (n < 2) return;
  // Point 0 is the centre, the outline follows.
  TzShape shape;
  shape.Points.resize(static_cast<size_t>(n) + 1);
  shape.Points[0] = e.CenterPoint;
  // The step divides a full turn by n - 1, so the last outline point lands on the first and closes
  // the ring.
  const float d = 2 * kPi / static_cast<float>(n - 1);
  // e.Angle goes to cos and sin directly, so it is in radians, unlike the degree angles of rects
  // and arcs.
  const float c = std::cos(e.Angle), s = std::sin(e.Angle);
  for (int32_t j = 0; j < n; ++j) {
    const float t = static_cast<float>(j) * d;
    shape.Points[j + 1] = {e.CenterPoint.X + c * std::sin(t) * e.Radius.X + s * std::cos(t) * e.Radius.Y,
                           e.CenterPoint.Y + s * std::sin(t) * e.Radius.X - c * std::cos(t) * e.Radius.Y};
  }
  // The fan around the centre gives n - 1 triangles over the n + 1 points.
  shape.Fill = FanIndices(static_cast<uint32_t>(n) + 1);
  shape.Outline = LoopIndices(1, static_cast<uint32_t>(n));
  DrawShape(shape, e.Options, e.Color, 4, 0.25f);
  if (InSet(e.Options, rdoWireframe)) {
    // The fill's triangles as lines, white, blending off.
    TzDrawState w = DrawState(GL_TRIANGLES);
    // The wireframe goes as its own batch with blending off, drawn over the fill.
    w.BlendOff = true;
    w.Wireframe = true;
    Use(w);
    AddShape(shape.Points, shape.Fill, 0, 0, {1, 1, 1, 1});
  }
}

void TzGLRender::DrawArcSegment() {
  const auto& a = mRenderDrawArcSegment;
  const float A = a.Color.A;
  if (!Visible(A)) return;
  UntexturedStart();
  // Points grow with the angle span and the radii: 0 to 90 degrees with radii 40 and 60 give 90 *
  // 100 * 0.003 = 27; a reversed span still gives a positive count.
  const int32_t n = PointCount((static_cast<double>(a.ToAngle) - a.FromAngle) *
                               (static_cast<double>(a.InnerRadius) + a.OuterRadius) * 0.003);
  if (n < 2) return;
  // ArcOffset is a length turned into degrees at each radius: offset 5 at radius 60 is 5 * 180 /
  // (60 * pi), about 4.8 degrees.
  const float outerTrim = a.OuterRadius != 0 ? a.ArcOffset * 180 / (a.OuterRadius * kPi) : 0.0f;
  // A ring without a hole has no inner edge to trim.
  const float innerTrim = a.InnerRadius != 0 ? a.ArcOffset * 180 / (a.InnerRadius * kPi) : 0.0f;
  // Soft corners pull the inner end points 2 inward and push the outer ones 2 outward.
  const float soft = a.SoftCorners ? 2.0f : 0.0f;
  // Points 0..n-1 are the inner edge, n..2n-1 the outer one.
  TzShape shape;
  auto edge = [&](float aRadius, float aTrim, float aEndAdjust) {
    const float start = a.FromAngle + aTrim, end = a.ToAngle - aTrim;
    const float step = (end - start) / static_cast<float>(n - 1);
    for (int32_t i = 0; i < n; ++i) {
      const float phi = (start + step * static_cast<float>(i)) * kPi / 180.0f;
      const float r = (i == 0 || i == n - 1) ? aRadius + aEndAdjust : aRadius;
      // Y is subtracted, so growing angles turn counter-clockwise on a screen whose Y points down.
      shape.Points.push_back({a.CenterPoint.X + r * std::cos(phi), a.CenterPoint.Y - r * std::sin(phi)});
    }
  };
  edge(a.InnerRadius, innerTrim, -soft);
  edge(a.OuterRadius, outerTrim, soft);
  const auto un = static_cast<uint32_t>(n);
  // The strip's quads: inner i, outer i, outer i+1, inner i+1.
  for (uint32_t i = 0; i + 1 < un; ++i)
    for (uint32_t k : {i, un + i, i + 1, un + i, un + i + 1, i + 1}) shape.Fill.push_back(k);
  // The outline: inner edge from end to start, then outer edge from start to end.
  std::vector<uint32_t> loop;
  for (uint32_t i = un; i-- > 0;) loop.push_back(i);
  for (uint32_t i = 0; i < un; ++i) loop.push_back(un + i);
  // Consecutive loop entries become line pairs, with the last joined to the first, which closes
  // the outline between the two edges.
  for (size_t i = 0; i < loop.size(); ++i) shape.Outline.insert(shape.Outline.end(), {loop[i], loop[(i + 1) % loop.size()]});
  DrawShape(shape, a.Options, a.Color, 3, 0.3333f);
}

// The style options every shape shares, then the fill.
void TzGLRender::DrawShape(const TzShape& aShape, TzRenderDrawOptions aOptions, const TzColor4f& aColor,
                           int aShadowCopies, float aShadowShare) {
  const float A = aColor.A;
  if (InSet(aOptions, rdoShadow)) {
    // A soft shadow: copies of the shape at the shadow offset and around it, each with its
    // share of the alpha.
    const TzBlendMode old = fBlendMode;
    SetBlending(bmShadow);
    Use(DrawState(GL_TRIANGLES));
    // The alpha is squared and scaled: A 0.8, intensity 0.5 and share 0.25 give 0.8 * 0.5 * 0.25 *
    // 0.8 = 0.08 per copy.
    const TzColor4f shadow{0, 0, 0, A * mRenderShadow.Intensiveness * aShadowShare * A};
    const float o = mRenderShadow.Offset;
    const float offsets[4][2] = {{o + 1, o + 1}, {o - 1, o + 1}, {o + 1, o - 1}, {o + 2, o + 2}};
    // At most four copies, one per row of the offset table, whatever aShadowCopies asks for.
    for (int i = 0; i < aShadowCopies && i < 4; ++i) AddShape(aShape.Points, aShape.Fill, offsets[i][0], offsets[i][1], shadow);
    SetBlending(old);
  }
  if (InSet(aOptions, rdoBevel)) {
    // The two-tone bevel: a dark outline up and left, a bright one down and right.
    const float b = mRenderBevel.Offset, dk = mRenderBevel.DarkEdge, br = mRenderBevel.BrightEdge;
    // Bevel edges are two-pixel outlines drawn before the fill, with alpha squared as for the
    // shadows.
    DrawShapeOutline(aShape, 2, -b, -b, {aColor.R * dk, aColor.G * dk, aColor.B * dk, A * A});
    DrawShapeOutline(aShape, 2, b, b, {aColor.R * br, aColor.G * br, aColor.B * br, A * A});
  }
  // A fully opaque alpha-blended shape skips blending.
  TzDrawState fill = DrawState(GL_TRIANGLES);
  // Comparing with exactly 1 means only fully opaque alpha-blended shapes skip blending.
  fill.BlendOff = A == 1 && fBlendMode == bmAlpha;
  Use(fill);
  AddShape(aShape.Points, aShape.Fill, 0, 0, aColor);
}

void TzGLRender::DrawShapeOutline(const TzShape& aShape, float aWidth, float aDx, float aDy,
                                  const TzColor4f& aColor) {
  TzDrawState s = DrawState(GL_LINES);
  s.Size = aWidth;
  Use(s);
  AddShape(aShape.Points, aShape.Outline, aDx, aDy, aColor);
}

void TzGLRender::DrawPoint(float aX, float aY, float aSize) {
  // The active unit is read back from GL, as callers may have changed it outside this class.
  GLint unit = GL_TEXTURE0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
  // No stencil rules of its own: the point goes with the stencil state of the draw before it.
  TzDrawState s = fBatch->Empty() ? fLastState : fPending;
  s.Mode = GL_POINTS;
  s.Size = aSize;
  s.AlphaRef = -1;
  s.BlendOff = s.Wireframe = false;
  // Texturing off on the active unit only.
  s.TexOff = unit == GL_TEXTURE1 ? 2 : 1;
  Use(s);
  // Flush makes this unit active again after re-enabling the units it turned off.
  fPendingActiveUnit = unit == GL_TEXTURE1 ? 1 : 0;
  // The state is switched before the position is checked, so even a skipped point may flush the
  // batch.
  if (!std::isfinite(aX) || !std::isfinite(aY)) return;
  uint32_t base = 0;
  TzBatchVertex* v = fBatch->AddVertices(1, base);
  v[0] = {aX, aY, 0, 0, 1, 0, {255, 255, 255, 255}};
  fBatch->AddIndex(base);
}
