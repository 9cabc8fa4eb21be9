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
