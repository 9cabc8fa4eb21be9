/*
 * Reads the current OpenGL context's driver strings and extension names and writes the system
 * block of the log. Every query starts from glGetString, which returns null when no context is
 * current, so the results come back empty in that case instead of failing.
 */
#include "zSysInfo.h"

#include <epoxy/gl.h>

#include "zLog.h"
#include "zStrings.h"
#include "zUtils.h"
#include "Platform/zpSystem.h"

namespace {
TzString GLText(GLenum aName) {
  const auto* text = reinterpret_cast<const char*>(glGetString(aName));
  return text ? FromUtf8(text) : TzString();
}
}  // namespace

TzDriverInfo ReadDriverInfo() {
  return {GLText(GL_VENDOR), GLText(GL_RENDERER), GLText(GL_VERSION), GLText(GL_SHADING_LANGUAGE_VERSION)};
}

std::vector<TzString> ReadGLExtensions() {
  std::vector<TzString> names;
  if (!glGetString(GL_VERSION)) return names;  // no current context
  // From 3.0 on the list is indexed (core profiles have no single string).
  if (epoxy_gl_version() >= 30) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i)
      if (const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i))))
        names.push_back(FromUtf8(name));
    return names;
  }
  const TzString all = GLText(GL_EXTENSIONS);
  size_t start = 0;
  // Splits the space-separated list of older contexts; empty pieces from doubled or trailing
  // spaces are dropped.
  while (start < all.size()) {
    size_t end = all.find(u' ', start);
    if (end == TzString::npos) end = all.size();
    if (end > start) names.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

void LogSystemInfo() {
  const TzDriverInfo info = ReadDriverInfo();
  LogAddDelimiter();
  LogAdd(u"System Info...");
  LogAdd(u"Vorlan version: " + GetFileVersionString() + u" - " + zpDateString(GetExeFileDate()) + u" ");
  LogAdd(u"Vendor: " + info.Vendor);
  LogAdd(u"Renderer: " + info.Renderer);
  LogAdd(u"OpenGL version: " + info.Version);
  LogAdd(u"GLSL version: " + info.GLSLVersion);
  LogAddDelimiter();
}
