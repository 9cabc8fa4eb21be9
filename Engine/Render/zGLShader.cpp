/*
 * Compiles shader sources into one OpenGL program, links and validates it, and uploads uniform
 * values while skipping any that have not changed. Each source becomes a compiled shader object
 * attached to the program. Link refuses a program with nothing attached, clears both caches and
 * points the samplers tex_0..tex_4 at units 0..4. Every SetParam goes through UniformLocation,
 * which caches one location per name regardless of case, and then through Changed, which compares
 * the bytes with the last upload. Activate, DeActivate, Link and every changed uniform flush the
 * renderer first, so collected draws render under the state they were collected with.
 */
#include "zGLShader.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Core/zLog.h"
#include "Core/zStrings.h"
#include "Platform/zpSystem.h"

namespace {

// The driver's log is read into a buffer of this size.
constexpr GLsizei kErrorTextSize = 4000;

// Clamps non-finite values before they are compared or uploaded: NaN becomes 0 and 1.0f/0 becomes
// 1000, while finite values pass through unchanged.
float Finite(float aValue) {
  if (std::isnan(aValue)) return 0.0f;
  if (std::isinf(aValue)) return aValue > 0 ? TzGLShader::kMaxUniformValue : -TzGLShader::kMaxUniformValue;
  return aValue;
}

}  // namespace

// Case is folded once up front, so "c" also selects compression. A level name is true when the
// detected level is at or above it: with glsl33 detected, "15" gives true and "41" gives false.
// glslUnknown is the lowest enumerator, so it fails every level name.
bool GLShaderCondition(const TzString& aName, bool aAllowTextureCompression, TzGLSLVersion aGLSLVersion) {
  const TzString name = UpperCase(aName);
  if (name == u"C") return aAllowTextureCompression;
  static const std::pair<const char16_t*, TzGLSLVersion> kLevels[] = {
      {u"11", glsl11}, {u"12", glsl12}, {u"13", glsl13}, {u"14", glsl14},
      {u"15", glsl15}, {u"33", glsl33}, {u"41", glsl41}, {u"50", glsl50}};
  for (const auto& [text, level] : kLevels)
    if (name == text) return aGLSLVersion >= level;
  return true;
}

TzGLShader::TzGLShader(TzRender* aRender)
    : TzShader(aRender), fProgramObj(glCreateProgram()), fErrorText(new char[kErrorTextSize]) {}

// A zero handle skips both calls. The program is unbound only when it is the current one, so any
// other program that is bound stays bound.
TzGLShader::~TzGLShader() {
  if (fProgramObj != 0) {
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    if (static_cast<GLuint>(current) == fProgramObj) glUseProgram(0);
    glDeleteProgram(fProgramObj);
  }
}

std::unique_ptr<TzShader> TzGLShader::Create(TzRender* aRender) { return std::make_unique<TzGLShader>(aRender); }

// With a null renderer compression counts as not allowed. A renderer that is not TzGLRender gives
// glslUnknown, which makes every level name false.
bool TzGLShader::CheckCondition(const TzString& aName) {
  const auto* gl = dynamic_cast<const TzGLRender*>(fRender);
  return GLShaderCondition(aName, fRender && fRender->mSettings.AllowTextureCompression,
                           gl ? gl->GLSLVersion() : glslUnknown);
}

// On success nothing is read or shown. The log buffer is allocated once in the constructor and
// reused for every failure.
bool TzGLShader::CheckStatus(uint32_t aObject, uint32_t aStatus, bool aIsProgram, const TzString& aName) {
  GLint ok = GL_FALSE;
  if (aIsProgram)
    glGetProgramiv(aObject, aStatus, &ok);
  else
    glGetShaderiv(aObject, aStatus, &ok);
  if (ok == GL_TRUE) return true;
  GLsizei length = 0;
  fErrorText[0] = '\0';
  if (aIsProgram)
    glGetProgramInfoLog(aObject, kErrorTextSize, &length, fErrorText.get());
  else
    glGetShaderInfoLog(aObject, kErrorTextSize, &length, fErrorText.get());
  // The driver's reported length is trusted only inside the buffer; any other value gives an empty
  // log, so the view never reads past the buffer.
  if (length < 0 || length >= kErrorTextSize) length = 0;
  const TzString log = FromCp1251(std::string_view(fErrorText.get(), static_cast<size_t>(length)));
  zpShowMessageBox(log, u"Shader \"" + aName + u"\" errors!");
  LogAdd(u"Shader: " + aName);
  LogAdd(log);
  return false;
}

// An empty source attaches nothing, so a program can be built from a single stage. The text is
// passed with an explicit length, so no terminator is needed. A shader that fails to compile is
// reported and never attached.
void TzGLShader::AttachShader(uint32_t aType, const TzString& aSource, const TzString& aName) {
  if (aSource.empty()) return;
  const std::string text = ToCp1251(aSource);
  const GLuint shader = glCreateShader(aType);
  const GLchar* sources[1] = {text.c_str()};
  const GLint lengths[1] = {static_cast<GLint>(text.size())};
  glShaderSource(shader, 1, sources, lengths);
  glCompileShader(shader);
  if (CheckStatus(shader, GL_COMPILE_STATUS, false, aName)) glAttachShader(fProgramObj, shader);
  // Attached objects live on with the program; a failed one goes now.
  glDeleteShader(shader);
}

void TzGLShader::AttachVertexShader(const TzString& aSource, const TzString& aName) {
  AttachShader(GL_VERTEX_SHADER, aSource, aName);
}

void TzGLShader::AttachFragmentShader(const TzString& aSource, const TzString& aName) {
  AttachShader(GL_FRAGMENT_SHADER, aSource, aName);
}

bool TzGLShader::Link(const TzString& aName) {
  GLint attached = 0;
  glGetProgramiv(fProgramObj, GL_ATTACHED_SHADERS, &attached);
  if (attached == 0) {
    // Drivers link an empty program as the fixed pipeline; a program without any source is
    // still a missing shader and is reported as one.
    const TzString text = u"No vertex or fragment source.";
    zpShowMessageBox(text, u"Shader \"" + aName + u"\" errors!");
    LogAdd(u"Shader: " + aName);
    LogAdd(text);
    return false;
  }
  // Collected draws may still use this program, so they go out before linking replaces it.
  fRender->Flush();
  glLinkProgram(fProgramObj);
  if (!CheckStatus(fProgramObj, GL_LINK_STATUS, true, aName)) return false;
  // Relinking moves uniforms: forget every cached location and value.
  fUniforms.clear();
  fValues.clear();
  glUseProgram(fProgramObj);
  // glUniform writes to the program in use, so the program is bound for these calls. Because the
  // caches were just cleared, each sampler value is uploaded. Afterwards no program is left
  // current.
  for (int32_t unit = 0; unit <= 4; ++unit) SetParam(u"tex_" + IntToStr(unit), unit);
  glUseProgram(0);
  // Validation runs against the current GL state and is reported like a failed link.
  glValidateProgram(fProgramObj);
  return CheckStatus(fProgramObj, GL_VALIDATE_STATUS, true, aName);
}

void TzGLShader::Activate() {
  fRender->Flush();
  glUseProgram(fProgramObj);
}

void TzGLShader::DeActivate() {
  fRender->Flush();
  glUseProgram(0);
}

// operator[] creates an empty entry the first time a location is seen, so the first upload to any
// location always counts as changed, because size 0 differs from aBytes.
bool TzGLShader::Changed(int32_t aLocation, const void* aValue, size_t aBytes) {
  std::vector<uint8_t>& last = fValues[aLocation];
  if (last.size() == aBytes && std::memcmp(last.data(), aValue, aBytes) == 0) return false;
  // Draws collected under the old value go first.
  fRender->Flush();
  const auto* bytes = static_cast<const uint8_t*>(aValue);
  last.assign(bytes, bytes + aBytes);
  return true;
}

// Misses are cached as -1 too, so the slower scan below runs at most once per name.
int32_t TzGLShader::UniformLocation(const TzString& aUniformName) {
  auto it = fUniforms.find(aUniformName);
  if (it != fUniforms.end()) return it->second;
  const std::string name = ToCp1251(aUniformName);
  GLint location = glGetUniformLocation(fProgramObj, name.c_str());
  if (location < 0) {
    // Uniform names compare without regard to letter case; the driver's lookup does not.
    GLint count = 0, longest = 0;
    glGetProgramiv(fProgramObj, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(fProgramObj, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
    // The buffer has at least one byte, so data() stays writable even when the longest name length
    // reads 0.
    std::string active(static_cast<size_t>(std::max(longest, 1)), '\0');
    for (GLint i = 0; i < count && location < 0; ++i) {
      GLsizei length = 0;
      GLint size = 0;
      GLenum type = 0;
      glGetActiveUniform(fProgramObj, static_cast<GLuint>(i), static_cast<GLsizei>(active.size()), &length, &size,
                         &type, active.data());
      std::string found(active.data(), static_cast<size_t>(std::max(length, 0)));
      // Array uniforms are listed as "name[0]". Stripping the suffix lets "Lights" match
      // "lights[0]", and the plain name then looks up element 0.
      if (found.size() > 3 && found.compare(found.size() - 3, 3, "[0]") == 0) found.resize(found.size() - 3);
      if (SameText(FromCp1251(found), aUniformName)) location = glGetUniformLocation(fProgramObj, found.c_str());
    }
  }
  fUniforms.emplace(aUniformName, location);
  return location;
}

// An unknown uniform returns before Changed, so nothing is cached for location -1.
void TzGLShader::SetParam(const TzString& aUniformName, float aValue) {
  const GLint l = UniformLocation(aUniformName);
  const float v = Finite(aValue);
  if (l >= 0 && Changed(l, &v, sizeof v)) glUniform1f(l, v);
}

void TzGLShader::SetParam(const TzString& aUniformName, int32_t aValue) {
  const GLint l = UniformLocation(aUniformName);
  if (l >= 0 && Changed(l, &aValue, sizeof aValue)) glUniform1i(l, aValue);
}

void TzGLShader::SetParam(const TzString& aUniformName, bool aValue) {
  const GLint l = UniformLocation(aUniformName);
  // A bool is stored as the int 0 or 1, so setting true after the int 1 on the same location
  // counts as unchanged.
  const int32_t v = aValue ? 1 : 0;
  if (l >= 0 && Changed(l, &v, sizeof v)) glUniform1i(l, v);
}

void TzGLShader::SetParam(const TzString& aUniformName, float aV1, float aV2) {
  const GLint l = UniformLocation(aUniformName);
  const float v[2] = {Finite(aV1), Finite(aV2)};
  if (l >= 0 && Changed(l, v, sizeof v)) glUniform2fv(l, 1, v);
}

void TzGLShader::SetParam(const TzString& aUniformName, float aV1, float aV2, float aV3) {
  const GLint l = UniformLocation(aUniformName);
  const float v[3] = {Finite(aV1), Finite(aV2), Finite(aV3)};
  if (l >= 0 && Changed(l, v, sizeof v)) glUniform3fv(l, 1, v);
}

void TzGLShader::SetParam(const TzString& aUniformName, float aV1, float aV2, float aV3, float aV4) {
  const GLint l = UniformLocation(aUniformName);
  const float v[4] = {Finite(aV1), Finite(aV2), Finite(aV3), Finite(aV4)};
  if (l >= 0 && Changed(l, v, sizeof v)) glUniform4fv(l, 1, v);
}

void TzGLShader::SetParam(const TzString& aUniformName, const TzPoint2f& aValue) {
  SetParam(aUniformName, aValue.X, aValue.Y);
}

void TzGLShader::SetParam(const TzString& aUniformName, const TzPoint3f& aValue) {
  SetParam(aUniformName, aValue.X, aValue.Y, aValue.Z);
}

void TzGLShader::SetParam(const TzString& aUniformName, const TzPoint4f& aValue) {
  SetParam(aUniformName, aValue.X, aValue.Y, aValue.Z, aValue.W);
}

void TzGLShader::SetParam(const TzString& aUniformName, const TzColor3f& aValue) {
  SetParam(aUniformName, aValue.R, aValue.G, aValue.B);
}

void TzGLShader::SetParam(const TzString& aUniformName, const TzColor4f& aValue) {
  SetParam(aUniformName, aValue.R, aValue.G, aValue.B, aValue.A);
}

// Copies aComponents * aCount floats and clamps each one, then compares the whole block: 3
// components x 4 entries is 12 floats, or 48 bytes. A component count other than 1 to 4 uploads
// nothing.
void TzGLShader::SetParamArray(const TzString& aUniformName, const float* aValues, int32_t aComponents,
                               int32_t aCount) {
  if (!aValues || aCount <= 0) return;
  const GLint l = UniformLocation(aUniformName);
  if (l < 0) return;
  std::vector<float> values(aValues, aValues + static_cast<size_t>(aComponents) * static_cast<size_t>(aCount));
  for (float& v : values) v = Finite(v);
  if (!Changed(l, values.data(), values.size() * sizeof(float))) return;
  switch (aComponents) {
    case 1: glUniform1fv(l, aCount, values.data()); break;
    case 2: glUniform2fv(l, aCount, values.data()); break;
    case 3: glUniform3fv(l, aCount, values.data()); break;
    case 4: glUniform4fv(l, aCount, values.data()); break;
    default: break;
  }
}
