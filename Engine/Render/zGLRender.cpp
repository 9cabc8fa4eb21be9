#include "zGLRender.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "Core/zDisplay.h"
#include "Core/zGLWnd.h"
#include "Core/zLog.h"
#include "Platform/zpSystem.h"
#include "Platform/zpTime.h"
#include "zGLTexture.h"

namespace {

TzShaderClass gShaderClass;
TzEffectsClass gEffectsClass;

constexpr float kPi = 3.14159265358979323846f;
constexpr TzQuad kUnitQuad{{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// The shared vertex arrays: allocated once, grown to the largest particle system drawn.
struct TzSharedArrays {
  TzArrayOfQuad Quads;
  std::vector<TzQuadColors4b> Colors;
  TzArrayOfQuad Tex0, Tex1, AnimTex;
};
TzSharedArrays gArrays;

void PointSharedArrays() {
  glVertexPointer(2, GL_FLOAT, 0, gArrays.Quads.data());
  glColorPointer(4, GL_UNSIGNED_BYTE, 0, gArrays.Colors.data());
  glClientActiveTexture(GL_TEXTURE1);
  glTexCoordPointer(2, GL_FLOAT, 0, gArrays.Tex1.data());
  glClientActiveTexture(GL_TEXTURE0);
  glTexCoordPointer(2, GL_FLOAT, 0, gArrays.Tex0.data());
}

// Grows the arrays to aCount quads (new unit-0 entries are the unit quad); true when they moved.
bool GrowSharedArrays(size_t aCount) {
  if (gArrays.Quads.size() >= aCount) return false;
  gArrays.Quads.resize(aCount);
  gArrays.Colors.resize(aCount);
  gArrays.Tex0.resize(aCount, kUnitQuad);
  gArrays.Tex1.resize(aCount);
  gArrays.AnimTex.resize(aCount);
  return true;
}

void BlendNone() { glDisable(GL_BLEND); }
void BlendSet(GLenum aEquation, GLenum aSrc, GLenum aDst, GLenum aSrcA, GLenum aDstA) {
  glEnable(GL_BLEND);
  glBlendEquationSeparate(aEquation, GL_FUNC_ADD);
  glBlendFuncSeparate(aSrc, aDst, aSrcA, aDstA);
}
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
  if (aAngle == 0) return {{aX - aW, aY - aH}, {aX + aW, aY - aH}, {aX + aW, aY + aH}, {aX - aW, aY + aH}};
  const float a = aAngle * kPi / 180.0f;
  const float c = std::cos(a), s = std::sin(a);
  return {{aX - aW * c + aH * s, aY - aW * s - aH * c},
          {aX + aW * c + aH * s, aY + aW * s - aH * c},
          {aX + aW * c - aH * s, aY + aW * s + aH * c},
          {aX - aW * c - aH * s, aY - aW * s + aH * c}};
}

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

uint8_t TruncByte(float aValue) { return static_cast<uint8_t>(ClampF(aValue, 0, 255)); }

// Rounded to the nearest integer, halves to even, as a point count (NaN and negatives safe).
int32_t PointCount(double aValue) {
  return static_cast<int32_t>(std::abs(ClampRound(aValue, -100000, 100000)));
}

bool Visible(float aAlpha) { return aAlpha >= 0.02f; }

void VertexQuad(const TzQuad& q, float dx = 0, float dy = 0) {
  glVertex2f(q.V1.X + dx, q.V1.Y + dy);
  glVertex2f(q.V2.X + dx, q.V2.Y + dy);
  glVertex2f(q.V3.X + dx, q.V3.Y + dy);
  glVertex2f(q.V4.X + dx, q.V4.Y + dy);
}

}  // namespace

void SetGLShaderClass(TzShaderClass aClass) { gShaderClass = std::move(aClass); }
void SetGLEffectsClass(TzEffectsClass aClass) { gEffectsClass = std::move(aClass); }

TzGLSLVersion ParseGLSLVersion(std::string_view aVersion) {
  size_t i = 0;
  while (i < aVersion.size() && !(aVersion[i] >= '0' && aVersion[i] <= '9')) ++i;
  int major = 0;
  size_t digits = 0;
  for (; i < aVersion.size() && aVersion[i] >= '0' && aVersion[i] <= '9' && digits < 4; ++i, ++digits)
    major = major * 10 + (aVersion[i] - '0');
  if (digits == 0 || i >= aVersion.size() || aVersion[i] != '.') return glslUnknown;
  ++i;
  // Minor as two digits: "4.5" and "4.50" are both 4.50, "1.1" and "1.10" both 1.10.
  int minor = 0;
  size_t minorDigits = 0;
  for (; i < aVersion.size() && aVersion[i] >= '0' && aVersion[i] <= '9'; ++i, ++minorDigits)
    if (minorDigits < 2) minor = minor * 10 + (aVersion[i] - '0');
  if (minorDigits == 0) return glslUnknown;
  if (minorDigits == 1) minor *= 10;
  const int v = major * 100 + minor;
  static const std::pair<int, TzGLSLVersion> kLevels[] = {{500, glsl50}, {410, glsl41}, {400, glsl40},
                                                           {330, glsl33}, {150, glsl15}, {140, glsl14},
                                                           {130, glsl13}, {120, glsl12}, {110, glsl11}};
  for (const auto& [level, value] : kLevels)
    if (v >= level) return value;
  return glslUnknown;
}

TzGPUVendor ParseGPUVendor(std::string_view aVendor) {
  std::string up(aVendor);
  for (char& c : up)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (up.find("NVIDIA") != std::string::npos) return gvNVidia;
  if (up.find("ATI") != std::string::npos) return gvATI;
  return gvUnknown;
}

// ---------------------------------------------------------------------------------------------

TzGLRender::TzGLRender(const TzRenderContext& aContext) : TzRender(aContext) {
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

  glBlendEquation(GL_FUNC_ADD);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnableClientState(GL_VERTEX_ARRAY);
  glClientActiveTexture(GL_TEXTURE1);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glClientActiveTexture(GL_TEXTURE0);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);

  fTextureClass = [](TzRender* aRender, const TzString& aFileName) -> TzTexture* {
    return new TzGLTexture(aRender, aFileName);
  };
  fShaderClass = gShaderClass;
  if (gEffectsClass) fEffects = gEffectsClass(this);

  glEnable(GL_LINE_SMOOTH);
  glDisable(GL_POLYGON_SMOOTH);
  glEnable(GL_STENCIL_TEST);

  GrowSharedArrays(1000);
  PointSharedArrays();

  fBlendModes = {BlendNone, BlendAlpha, BlendAdd, BlendSub, BlendShadow,
                 BlendMul, BlendScreen, BlendSrc2Dst, BlendAlphaForeground};
  glHint(GL_TEXTURE_COMPRESSION_HINT, GL_NICEST);
  GLint lights = 8;
  glGetIntegerv(GL_MAX_LIGHTS, &lights);
  fMaxFixedLights = std::clamp<GLint>(lights, 0, kMaxLightSources);
}

TzGLRender::~TzGLRender() {
  // Textures, shaders and effects are GL objects: free them while the context exists.
  fEffects.reset();
  for (auto& s : fShaders) s.reset();
  fShader = nullptr;
  ClearTextures();
  glClientActiveTexture(GL_TEXTURE1);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glClientActiveTexture(GL_TEXTURE0);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

bool TzGLRender::Check() {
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

void TzGLRender::SetBlending(TzBlendMode aValue) {
  if (aValue == fBlendMode || aValue > bmAlphaForeground) return;
  fBlendMode = aValue;
  fBlendModes[aValue]();
}

void TzGLRender::SetTextureUnit(int aUnit, TzTexture*& aSlot, TzTexture* aTexture) {
  if (aSlot == aTexture) return;
  glActiveTexture(GL_TEXTURE0 + aUnit);
  if (aTexture) {
    glBindTexture(GL_TEXTURE_2D, static_cast<TzGLTexture*>(aTexture)->Handle());
    glEnable(GL_TEXTURE_2D);
  } else {
    glDisable(GL_TEXTURE_2D);
  }
  aSlot = aTexture;
}

void TzGLRender::SetTexture0(TzTexture* aTexture) { SetTextureUnit(0, fTexture0, aTexture); }
void TzGLRender::SetTexture1(TzTexture* aTexture) { SetTextureUnit(1, fTexture1, aTexture); }

void TzGLRender::SetShaderType(TzShaderType aShaderType) {
  if (aShaderType >= kShaderTypeCount) aShaderType = stNone;
  TzShaderType t = aShaderType;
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
  if ((t == stEntityLight || t == stEntityLightA) && !mSettings.PerpixelLightning) t = stTexture;
  if (t != fShaderType) {
    fShader = fShaders[t].get();
    fShaderType = t;
    // A type without a loaded program draws with the fixed-function pipeline.
    if (fShader)
      fShader->Activate();
    else
      glUseProgram(0);
  }
  const bool colour = !(t == stDispNoise || t == stDisp || t == stDispA || mShadingSettings.LockColor);
  glColorMaski(0, colour, colour, colour, colour);
  if (t == stShadow)
    glColorMaski(1, GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  else
    glColorMaski(1, !mShadingSettings.LockDisp, !mShadingSettings.LockDisp, !mShadingSettings.LockBlur, GL_TRUE);
  UploadShaderUniforms(t);
}

void TzGLRender::UploadShaderUniforms(TzShaderType aType) {
  TzShader* s = fShader;
  if (!s) return;
  const auto& sh = mShadingSettings;
  const float noiseSeed = static_cast<float>(zpTickCount() * 0.123456);
  switch (aType) {
    case stPostEffects: {
      if (!fEffects) break;
      const auto& e = fEffects->mSettings;
      auto v = [](float x) { return x < 0.001f ? 0.0f : x; };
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
  s->SetParam(u"NormalsScale", aFlipH ? -1.0f : 1.0f, aFlipV ? -1.0f : 1.0f);
  s->SetParam(u"GlobalLightDirection", g.LightDirection.X, g.LightDirection.Y, -g.LightDirection.Z);
  s->SetParam(u"GlobalMinimumLevel", g.MinimumLevel);
  s->SetParam(u"GlobalHighlight", g.Highlight);
  s->SetParam(u"GlobalLightColor", g.LightColor);
  s->SetParam(u"GlobalObjectHightlight", mShadingSettings.GlobalObjectHightlight);

  // Drivers give 8 fixed-function lights; all 16 go to the shader as uniform arrays.
  float diffuse[kMaxLightSources * 4] = {}, position[kMaxLightSources * 4] = {},
        specular[kMaxLightSources * 4] = {}, spot[kMaxLightSources * 3] = {};
  const float height = static_cast<float>(Height());
  int32_t count = 0;
  for (; count < kMaxLightSources; ++count) {
    const TzLightSource& l = mLightningSettings.LightSources[count];
    if (l.LightColor.A == 0) break;
    float* d = diffuse + count * 4;
    float* p = position + count * 4;
    float* sp = specular + count * 4;
    float* sd = spot + count * 3;
    d[0] = l.LightColor.R, d[1] = l.LightColor.G, d[2] = l.LightColor.B, d[3] = l.LightColor.A;
    p[0] = l.LightPosition.X, p[1] = height - l.LightPosition.Y, p[2] = l.LightPosition.Z, p[3] = l.Highlight;
    if (l.UseSpot) {
      sd[0] = l.SpotDirection.X, sd[1] = l.SpotDirection.Y, sd[2] = l.SpotDirection.Z;
      sp[0] = l.fSpotInnerAngleCos, sp[1] = l.fSpotOuterAngleCos;
    } else {
      sp[0] = 3.0f, sp[1] = 3.0f;
    }
    sp[2] = l.FalloffDistance, sp[3] = l.Highlight;
    if (count < fMaxFixedLights) {
      const GLenum light = GL_LIGHT0 + count;
      glLightfv(light, GL_DIFFUSE, d);
      glLightfv(light, GL_POSITION, p);
      if (l.UseSpot) glLightfv(light, GL_SPOT_DIRECTION, sd);
      glLightfv(light, GL_SPECULAR, sp);
    }
  }
  s->SetParamArray(u"LightDiffuse", diffuse, 4, kMaxLightSources);
  s->SetParamArray(u"LightPosition", position, 4, kMaxLightSources);
  s->SetParamArray(u"LightSpecular", specular, 4, kMaxLightSources);
  s->SetParamArray(u"LightSpotDirection", spot, 3, kMaxLightSources);
  s->SetParam(u"MaxLightIndex", count);
}

void TzGLRender::ApplyStencil() {
  const auto& s = mStencilSettings;
  if (s.WriteMask != 0) {
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glStencilMask(s.WriteMask);
  } else {
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  }
  // The library compares reference to stored value, so the comparisons are mirrored.
  static const GLenum kFuncs[8] = {GL_ALWAYS, GL_LESS, GL_GREATER, GL_LEQUAL, GL_GEQUAL, GL_EQUAL, GL_NOTEQUAL, GL_NEVER};
  glStencilFunc(s.TestFunction < 8 ? kFuncs[s.TestFunction] : GL_ALWAYS, s.Value, s.TestMask);
}

void TzGLRender::SetRepeat(bool aRepeat) {
  const GLint mode = aRepeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  TzTexture* units[2] = {fTexture1, fTexture0};
  for (int i = 0; i < 2; ++i) {
    if (!units[i]) continue;
    glActiveTexture(i == 0 ? GL_TEXTURE1 : GL_TEXTURE0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mode);
  }
  glActiveTexture(GL_TEXTURE0);
}

void TzGLRender::DrawTexturedRect() {
  auto& r = mTextureDrawRect;
  if (!fTexture0 || !Visible(r.Color.A)) return;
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
  if (InSet(r.Flipping, fHorizontal)) std::swap(uL, uR);
  if (InSet(r.Flipping, fVertical)) std::swap(vT, vB);
  gArrays.Tex0[0] = {{uL, vT}, {uR, vT}, {uR, vB}, {uL, vB}};
  gArrays.Quads[0] = RotatedQuad(r.Dst.fX, r.Dst.fY, r.Dst.fHalfWidth, r.Dst.fHalfHeight, r.Angle);
  gArrays.Tex1[0] = RotatedUnit1(r.Angle);

  if (fShaderType == stEntityLight || fShaderType == stEntityLightA)
    UploadLightning(InSet(r.Flipping, fHorizontal), InSet(r.Flipping, fVertical));
  if (mShadingSettings.DropShadows && mSettings.Shadows) DrawDropShadows();

  if (!r.ForceDrawOnlyShadows) {
    ApplyStencil();
    glColor4f(r.Color.R, r.Color.G, r.Color.B, r.Color.A);
    switch (fTexture0->Kind()) {
      case tkRGB_A0:
      case tkNormalMap:
        if (fBlendMode == bmAlpha && r.Color.A == 1) SetBlending(bmNone);
        glDrawArrays(GL_QUADS, 0, 4);
        break;
      case tkRGB_A1:
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, std::max(r.Color.A * 0.5f, 0.02f));
        glDrawArrays(GL_QUADS, 0, 4);
        glDisable(GL_ALPHA_TEST);
        break;
      default: glDrawArrays(GL_QUADS, 0, 4); break;
    }
  }
  r.ForceDrawOnlyShadows = false;
  if (r.TextureRepeat) SetRepeat(false);
}

void TzGLRender::DrawDropShadows() {
  const TzBlendMode oldBlend = fBlendMode;
  const TzShaderType oldShader = fShaderType;
  const TzRenderStencilTestSettings oldStencil = mStencilSettings;
  SetBlending(bmSub);
  SetShaderType(stShadow);
  TzQuad quad;
  TzQuadColors4b colors;
  glVertexPointer(2, GL_FLOAT, 0, &quad);
  glColorPointer(4, GL_UNSIGNED_BYTE, 0, &colors);
  glEnableClientState(GL_COLOR_ARRAY);
  if (mLightningSettings.Global.UseShadowStencilTest) mStencilSettings = {1, 1, 0, stf_Equal};
  ApplyStencil();

  const TzQuad& corners = gArrays.Quads[0];
  const TzPoint2f* in[4] = {&corners.V1, &corners.V2, &corners.V3, &corners.V4};
  TzPoint2f* out[4] = {&quad.V1, &quad.V2, &quad.V3, &quad.V4};
  TzColor4b* col[4] = {&colors.V1, &colors.V2, &colors.V3, &colors.V4};
  for (const TzLightSource& l : mLightningSettings.LightSources) {
    if (!l.CastShadows) continue;
    const float g = mShadingSettings.ShadowGround + l.ShadowLightYOffset;
    bool usable = true;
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
      float k = ClampF(1 - r / l.FalloffDistance, 0, 1) * mShadingSettings.ShadowMaxIntensivity;
      if (l.UseSpot) {
        // The cone is measured along the light-to-corner direction on screen, as the lighting
        // shader measures it, so a spot casts shadows only where it shines.
        const float f = r == 0 ? 0.0f : l.SpotDirection.X * -dx / r + l.SpotDirection.Y * dy / r;
        if (f < l.fSpotInnerAngleCos) {
          if (f >= l.fSpotOuterAngleCos)
            k *= 1 - (l.fSpotInnerAngleCos - f) / (l.fSpotInnerAngleCos - l.fSpotOuterAngleCos);
          else
            k = 0;
        }
      }
      const float q = ClampF(1 - (g - y) / l.ShadowLinearFalloff, 0, 1);
      col[i]->R = TruncByte(l.LightColor.R * 255);
      col[i]->G = TruncByte(l.LightColor.G * 255);
      col[i]->B = TruncByte(l.LightColor.B * 255);
      col[i]->A = TruncByte(q * l.LightColor.A * 255 * l.ShadowIntensivity * k);
    }
    if (usable) glDrawArrays(GL_QUADS, 0, 4);
  }

  glDisableClientState(GL_COLOR_ARRAY);
  PointSharedArrays();
  SetBlending(oldBlend);
  SetShaderType(oldShader);
  mStencilSettings = oldStencil;
}

void TzGLRender::DrawTexturedFont() {
  auto& f = mTextureDrawFont;
  if (!fTexture0 || !Visible(f.Color.A) || f.Count == 0) return;
  SetTexture1(nullptr);
  glColor4f(f.Color.R, f.Color.G, f.Color.B, f.Color.A);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, fTexture0->Kind() == tkRGB_A1 ? std::max(f.Color.A * 0.5f, 0.05f) : 0.05f);
  ApplyStencil();
  const size_t n = std::min({static_cast<size_t>(std::max(f.Index, 0)), f.Dst.size(), f.Src.size()});
  if (n > 0) {
    glVertexPointer(2, GL_FLOAT, 0, f.Dst.data());
    glTexCoordPointer(2, GL_FLOAT, 0, f.Src.data());
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(n * 4));
    PointSharedArrays();
  }
  glDisable(GL_ALPHA_TEST);
}

void TzGLRender::DrawTexturedParticles() { DrawParticles(false); }
void TzGLRender::DrawTexturedParticlesAnim() { DrawParticles(true); }

void TzGLRender::DrawParticles(bool aAnimated) {
  auto& p = mTextureDrawParticles;
  if (!fTexture0 || !Visible(p.EmiterColor.A) || !p.Particles) return;
  if (aAnimated && p.FramesCache.empty()) {
    const auto& fr = mTextureDrawRectFrame;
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

  if (GrowSharedArrays(static_cast<size_t>(std::max(p.Particles->MaxCount(), 0)))) PointSharedArrays();
  gArrays.Tex0[0] = kUnitQuad;
  const size_t capacity = gArrays.Quads.size();
  const int32_t lastFrame = static_cast<int32_t>(p.FramesCache.size()) - 1;
  size_t n = 0;
  p.Particles->ForEachActive([&](const TzRenderParticle& q) {
    if (n >= capacity) return;
    const float x = q.Position.X * p.Zoom.X + p.Emitter.X, y = q.Position.Y * p.Zoom.Y + p.Emitter.Y;
    const float w = p.ParticleSize.X * 0.5f * q.Scale.X, h = p.ParticleSize.Y * 0.5f * q.Scale.Y;
    float mx = w, my = h;
    if (q.Angle != 0) mx = my = 1.42f * std::max(w, h);
    if (!(x >= -mx && x <= fRenderSize.X + mx && y >= -my && y <= fRenderSize.Y + my)) return;
    TzColor4b c;
    c.R = TruncByte(q.Color.R * p.EmiterColor.R);
    c.G = TruncByte(q.Color.G * p.EmiterColor.G);
    c.B = TruncByte(q.Color.B * p.EmiterColor.B);
    c.A = TruncByte(q.Color.A * p.EmiterColor.A);
    if (c.A == 0) return;
    gArrays.Quads[n] = RotatedQuad(x, y, w, h, q.Angle);
    gArrays.Colors[n] = {c, c, c, c};
    gArrays.Tex1[n] = RotatedUnit1(q.Angle);
    if (aAnimated) {
      const int32_t frame = static_cast<int32_t>(ClampF(q.Frame, 0, static_cast<float>(lastFrame)));
      gArrays.AnimTex[n] = p.FramesCache[static_cast<size_t>(frame)];
    }
    ++n;
  });
  if (n == 0) return;
  if (fShaderType == stEntityLight || fShaderType == stEntityLightA) UploadLightning(false, false);
  ApplyStencil();
  const bool alphaTest = fTexture0->Kind() == tkRGB_A1;
  if (alphaTest) {
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, std::max(p.EmiterColor.A * 0.5f, 0.02f));
  }
  if (aAnimated) glTexCoordPointer(2, GL_FLOAT, 0, gArrays.AnimTex.data());
  glEnableClientState(GL_COLOR_ARRAY);
  glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(n * 4));
  glDisableClientState(GL_COLOR_ARRAY);
  if (aAnimated) glTexCoordPointer(2, GL_FLOAT, 0, gArrays.Tex0.data());
  if (alphaTest) glDisable(GL_ALPHA_TEST);
}

void TzGLRender::LockScreenRegion(int32_t aX, int32_t aY, int32_t aW, int32_t aH) {
  glScissor(aX, aY, std::max(aW, 0), std::max(aH, 0));
  glEnable(GL_SCISSOR_TEST);
}

void TzGLRender::UnLockScreenRegion() { glDisable(GL_SCISSOR_TEST); }

// ---------------------------------------------------------------------------------------------
// Untextured shapes

void TzGLRender::DrawRect() {
  const auto& r = mRenderDrawRect;
  const float A = r.Color.A;
  if (!Visible(A)) return;
  SetTexture0(nullptr);
  SetTexture1(nullptr);
  ApplyStencil();
  const TzQuad q = RotatedQuad(r.Dst.fX, r.Dst.fY, r.Dst.fHalfWidth, r.Dst.fHalfHeight, r.Angle);
  auto quad = [&](float dx, float dy) {
    glBegin(GL_QUADS);
    VertexQuad(q, dx, dy);
    glEnd();
  };
  auto outline = [&](float dx, float dy) {
    glBegin(GL_LINE_LOOP);
    VertexQuad(q, dx, dy);
    glEnd();
  };
  if (InSet(r.Options, rdoShadow)) DrawShapeShadow(A, 4, 0.25f, quad);
  if (InSet(r.Options, rdoBevel)) DrawShapeBevel(r.Color, outline);
  DrawShapeFill(r.Color, quad);
  if (r.BorderWidth > 0) {
    glLineWidth(r.BorderWidth);
    glColor4f(r.BorderColor.R, r.BorderColor.G, r.BorderColor.B, r.BorderColor.A);
    outline(0, 0);
  }
}

void TzGLRender::DrawLine() {
  const auto& l = mRenderDrawLine;
  if (!Visible(l.ColorA.A) && !Visible(l.ColorB.A)) return;
  SetTexture0(nullptr);
  SetTexture1(nullptr);
  ApplyStencil();
  glLineWidth(l.LineWidth);
  glBegin(GL_LINES);
  glColor4f(l.ColorA.R, l.ColorA.G, l.ColorA.B, l.ColorA.A);
  glVertex2f(l.PointA.X, l.PointA.Y);
  glColor4f(l.ColorB.R, l.ColorB.G, l.ColorB.B, l.ColorB.A);
  glVertex2f(l.PointB.X, l.PointB.Y);
  glEnd();
}

void TzGLRender::DrawEllipse() {
  const auto& e = mRenderDrawEllipse;
  const float A = e.Color.A;
  if (!Visible(A)) return;
  SetTexture0(nullptr);
  SetTexture1(nullptr);
  ApplyStencil();
  const int32_t n = PointCount((static_cast<double>(e.Radius.X) + e.Radius.Y) * 360 * 0.001);
  // One point would need a step of 2π / 0.
  if (n < 2) return;
  std::vector<TzPoint2f> pts(static_cast<size_t>(n));
  const float d = 2 * kPi / static_cast<float>(n - 1);
  const float c = std::cos(e.Angle), s = std::sin(e.Angle);
  for (int32_t j = 0; j < n; ++j) {
    const float t = static_cast<float>(j) * d;
    pts[j] = {c * std::sin(t) * e.Radius.X + s * std::cos(t) * e.Radius.Y,
              s * std::sin(t) * e.Radius.X - c * std::cos(t) * e.Radius.Y};
  }
  const TzPoint2f& cp = e.CenterPoint;
  auto fan = [&](float dx, float dy) {
    glBegin(GL_TRIANGLE_FAN);
    glVertex2f(cp.X + dx, cp.Y + dy);
    for (const auto& p : pts) glVertex2f(cp.X + p.X + dx, cp.Y + p.Y + dy);
    glEnd();
  };
  auto outline = [&](float dx, float dy) {
    glBegin(GL_LINE_LOOP);
    for (const auto& p : pts) glVertex2f(cp.X + p.X + dx, cp.Y + p.Y + dy);
    glEnd();
  };
  if (InSet(e.Options, rdoShadow)) DrawShapeShadow(A, 4, 0.25f, fan);
  if (InSet(e.Options, rdoBevel)) DrawShapeBevel(e.Color, outline);
  DrawShapeFill(e.Color, fan);
  if (InSet(e.Options, rdoWireframe)) {
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    fan(0, 0);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // Blending back as the current mode has it.
    if (fBlendMode != bmNone) glEnable(GL_BLEND);
  }
}

void TzGLRender::DrawArcSegment() {
  const auto& a = mRenderDrawArcSegment;
  const float A = a.Color.A;
  if (!Visible(A)) return;
  SetTexture0(nullptr);
  SetTexture1(nullptr);
  ApplyStencil();
  const int32_t n = PointCount((static_cast<double>(a.ToAngle) - a.FromAngle) *
                               (static_cast<double>(a.InnerRadius) + a.OuterRadius) * 0.003);
  if (n < 2) return;
  const float outerTrim = a.OuterRadius != 0 ? a.ArcOffset * 180 / (a.OuterRadius * kPi) : 0.0f;
  // A ring without a hole has no inner edge to trim.
  const float innerTrim = a.InnerRadius != 0 ? a.ArcOffset * 180 / (a.InnerRadius * kPi) : 0.0f;
  const float soft = a.SoftCorners ? 2.0f : 0.0f;
  auto edge = [&](float aRadius, float aTrim, float aEndAdjust) {
    std::vector<TzPoint2f> pts(static_cast<size_t>(n));
    const float start = a.FromAngle + aTrim, end = a.ToAngle - aTrim;
    const float step = (end - start) / static_cast<float>(n - 1);
    for (int32_t i = 0; i < n; ++i) {
      const float phi = (start + step * static_cast<float>(i)) * kPi / 180.0f;
      const float r = (i == 0 || i == n - 1) ? aRadius + aEndAdjust : aRadius;
      pts[i] = {a.CenterPoint.X + r * std::cos(phi), a.CenterPoint.Y - r * std::sin(phi)};
    }
    return pts;
  };
  const std::vector<TzPoint2f> inner = edge(a.InnerRadius, innerTrim, -soft);
  const std::vector<TzPoint2f> outer = edge(a.OuterRadius, outerTrim, soft);
  auto strip = [&](float dx, float dy) {
    glBegin(GL_QUAD_STRIP);
    for (int32_t i = 0; i < n; ++i) {
      glVertex2f(inner[i].X + dx, inner[i].Y + dy);
      glVertex2f(outer[i].X + dx, outer[i].Y + dy);
    }
    glEnd();
  };
  auto outline = [&](float dx, float dy) {
    glBegin(GL_LINE_LOOP);
    for (int32_t i = n - 1; i >= 0; --i) glVertex2f(inner[i].X + dx, inner[i].Y + dy);
    for (int32_t i = 0; i < n; ++i) glVertex2f(outer[i].X + dx, outer[i].Y + dy);
    glEnd();
  };
  if (InSet(a.Options, rdoShadow)) DrawShapeShadow(A, 3, 0.3333f, strip);
  if (InSet(a.Options, rdoBevel)) DrawShapeBevel(a.Color, outline);
  DrawShapeFill(a.Color, strip);
}

// A soft shadow: aCopies of the shape at the shadow offset and around it, each with its share
// of the alpha.
void TzGLRender::DrawShapeShadow(float aAlpha, int aCopies, float aShare, const TzShapeDraw& aDraw) {
  const TzBlendMode old = fBlendMode;
  SetBlending(bmShadow);
  glColor4f(0, 0, 0, aAlpha * mRenderShadow.Intensiveness * aShare * aAlpha);
  const float o = mRenderShadow.Offset;
  const float offsets[4][2] = {{o + 1, o + 1}, {o - 1, o + 1}, {o + 1, o - 1}, {o + 2, o + 2}};
  for (int i = 0; i < aCopies && i < 4; ++i) aDraw(offsets[i][0], offsets[i][1]);
  SetBlending(old);
}

// The two-tone bevel: a dark outline up and left, a bright one down and right.
void TzGLRender::DrawShapeBevel(const TzColor4f& aColor, const TzShapeDraw& aOutline) {
  const float b = mRenderBevel.Offset, dk = mRenderBevel.DarkEdge, br = mRenderBevel.BrightEdge;
  const float A = aColor.A;
  glLineWidth(2);
  glColor4f(aColor.R * dk, aColor.G * dk, aColor.B * dk, A * A);
  aOutline(-b, -b);
  glColor4f(aColor.R * br, aColor.G * br, aColor.B * br, A * A);
  aOutline(b, b);
}

// The shape itself; a fully opaque alpha-blended shape skips blending.
void TzGLRender::DrawShapeFill(const TzColor4f& aColor, const TzShapeDraw& aDraw) {
  const bool opaque = aColor.A == 1 && fBlendMode == bmAlpha;
  if (opaque) glDisable(GL_BLEND);
  glColor4f(aColor.R, aColor.G, aColor.B, aColor.A);
  aDraw(0, 0);
  if (opaque) glEnable(GL_BLEND);
}

void TzGLRender::DrawPoint(float aX, float aY, float aSize) {
  GLint unit = GL_TEXTURE0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
  glDisable(GL_TEXTURE_2D);
  glColor4f(1, 1, 1, 1);
  glPointSize(aSize);
  glBegin(GL_POINTS);
  glVertex2f(aX, aY);
  glEnd();
  // Texturing back on only where a texture is bound, so the cached state stays true.
  const TzTexture* bound = unit == GL_TEXTURE1 ? fTexture1 : fTexture0;
  if (bound) glEnable(GL_TEXTURE_2D);
}
