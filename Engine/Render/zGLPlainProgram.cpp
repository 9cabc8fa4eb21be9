/*
 * Builds a shader program for each entry of fVariants, where bit 0 of the index enables texture
 * unit 0, bit 1 texture unit 1 and bit 2 the alpha test, and Use selects the entry that matches a
 * draw. SetGLPlainProgramSource replaces the built-in sources for later Build calls. Build makes
 * either every variant or none, and Use switches the program and uploads the screen and alpha
 * uniforms only when they change.
 */
#include "zGLPlainProgram.h"

#include <epoxy/gl.h>

#include <utility>

namespace {

// Pixel position to clip space as the window's projection has it: origin top-left, y down.
constexpr const char* kVertexSource = R"(
uniform vec4 Screen;
attribute vec2 Position;
attribute vec4 Color;
attribute vec2 Tex0;
attribute vec2 Tex1;
varying vec4 vColor;
varying vec2 vTex0;
varying vec2 vTex1;
void main() {
  gl_Position = vec4(Position.x * Screen.x + Screen.z, Position.y * Screen.y + Screen.w, 0.0, 1.0);
  vColor = Color;
  vTex0 = Tex0;
  vTex1 = Tex1;
}
)";

// Both texture units modulate, as the classic pipeline's default environment does.
constexpr const char* kFragmentSource = R"(
uniform sampler2D Texture0;
uniform sampler2D Texture1;
uniform float AlphaRef;
varying vec4 vColor;
varying vec2 vTex0;
varying vec2 vTex1;
void main() {
  vec4 c = vColor;
#ifdef TEXTURE0
  c *= texture2D(Texture0, vTex0);
#endif
#ifdef TEXTURE1
  c *= texture2D(Texture1, vTex1);
#endif
#ifdef ALPHA_TEST
  if (c.a <= AlphaRef) discard;
#endif
  gl_FragColor = c;
}
)";

// When either one is non-empty both replace the built-in sources, so an override has to supply
// both stages.
std::string gVertexOverride, gFragmentOverride;

// Compiles one stage; 0 and the driver's log on failure.
GLuint Compile(GLenum aType, const std::string& aSource, std::string& aLog) {
  const GLuint s = glCreateShader(aType);
  const char* text = aSource.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = GL_FALSE;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return s;
  // The driver's message is cut to at most 1023 characters.
  char log[1024] = {};
  glGetShaderInfoLog(s, sizeof log, nullptr, log);
  aLog = log;
  glDeleteShader(s);
  return 0;
}

}  // namespace

void SetGLPlainProgramSource(std::string aVertex, std::string aFragment) {
  gVertexOverride = std::move(aVertex);
  gFragmentOverride = std::move(aFragment);
}

TzGLPlainProgram::~TzGLPlainProgram() { Free(); }

void TzGLPlainProgram::Free() {
  for (TzVariant& v : fVariants) {
    if (v.Program) glDeleteProgram(v.Program);
    v = TzVariant();
  }
  fReady = false;
}

bool TzGLPlainProgram::Build(TzString& aError) {
  Free();
  const bool custom = !gVertexOverride.empty() || !gFragmentOverride.empty();
  const std::string vertex = custom ? gVertexOverride : kVertexSource;
  const std::string fragment = custom ? gFragmentOverride : kFragmentSource;
  for (size_t i = 0; i < fVariants.size(); ++i) {
    // Example: index 5 (binary 101) gets TEXTURE0 and ALPHA_TEST but not TEXTURE1; the version
    // line has to come before the source, so the defines are prepended.
    std::string defines = "#version 120\n";
    if (i & 1) defines += "#define TEXTURE0\n";
    if (i & 2) defines += "#define TEXTURE1\n";
    if (i & 4) defines += "#define ALPHA_TEST\n";
    std::string log;
    const GLuint vs = Compile(GL_VERTEX_SHADER, defines + vertex, log);
    const GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, defines + fragment, log) : 0;
    GLint linked = GL_FALSE;
    const GLuint p = glCreateProgram();
    if (vs && fs) {
      glAttachShader(p, vs);
      glAttachShader(p, fs);
      // Locations are fixed before linking so they match the generic arrays TzGLBatch points with
      // the same constants.
      glBindAttribLocation(p, kAttribPosition, "Position");
      glBindAttribLocation(p, kAttribColor, "Color");
      glBindAttribLocation(p, kAttribTex0, "Tex0");
      glBindAttribLocation(p, kAttribTex1, "Tex1");
      glLinkProgram(p);
      glGetProgramiv(p, GL_LINK_STATUS, &linked);
      if (linked != GL_TRUE) {
        char text[1024] = {};
        glGetProgramInfoLog(p, sizeof text, nullptr, text);
        log = text;
      }
    }
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    // Stored even on failure, so the Free below deletes this program along with the earlier
    // variants.
    fVariants[i].Program = p;
    if (linked != GL_TRUE) {
      while (!log.empty() && (log.back() == '\n' || log.back() == '\r')) log.pop_back();
      aError = FromUtf8(log.empty() ? std::string("no message from the driver") : log);
      Free();
      return false;
    }
    // The samplers are set once here, and the previously current program is restored so Build
    // leaves the caller's program in place.
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    glUseProgram(p);
    glUniform1i(glGetUniformLocation(p, "Texture0"), 0);
    glUniform1i(glGetUniformLocation(p, "Texture1"), 1);
    glUseProgram(static_cast<GLuint>(current));
    // A location of -1, for a uniform the source does not use, makes the later glUniform calls do
    // nothing.
    fVariants[i].ScreenLoc = glGetUniformLocation(p, "Screen");
    fVariants[i].AlphaRefLoc = glGetUniformLocation(p, "AlphaRef");
  }
  fReady = true;
  return true;
}

void TzGLPlainProgram::Use(bool aTexture0, bool aTexture1, float aAlphaRef, int32_t aWidth, int32_t aHeight) {
  TzVariant& v = fVariants[(aTexture0 ? 1 : 0) | (aTexture1 ? 2 : 0) | (aAlphaRef >= 0 ? 4 : 0)];
  glUseProgram(v.Program);
  // Each variant keeps its own last size because uniforms belong to the program, not to the
  // context.
  if (v.Width != aWidth || v.Height != aHeight) {
    v.Width = aWidth;
    v.Height = aHeight;
    // The same terms as the window's orthographic projection, so edges land on the same pixels.
    const float w = aWidth > 0 ? static_cast<float>(aWidth) : 1.0f, h = aHeight > 0 ? static_cast<float>(aHeight) : 1.0f;
    // Example: width 800 gives an x scale of 0.0025, so pixel 0 maps to -1 and pixel 800 to +1; y
    // is negated so row 0 lands at the top (+1).
    glUniform4f(v.ScreenLoc, 2.0f / w, -2.0f / h, -1.0f, 1.0f);
  }
  // A negative aAlphaRef selects a variant without the alpha test; otherwise fragments pass only
  // when their alpha is above AlphaRef.
  if (aAlphaRef >= 0 && v.AlphaRef != aAlphaRef) {
    v.AlphaRef = aAlphaRef;
    glUniform1f(v.AlphaRefLoc, aAlphaRef);
  }
}
