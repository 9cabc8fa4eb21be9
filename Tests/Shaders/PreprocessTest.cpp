// The line-conditional preprocessor of shader sources and the conditions it asks about.
#include <gtest/gtest.h>

#include <string>

#include "Common/SilentShader.h"
#include "Core/zStrings.h"
#include "Render/zGLShader.h"

namespace {

// A shader without a graphics context: only the preprocessor and the conditions.
class ConditionShader : public SilentShader {
 public:
  ConditionShader(bool aCompression, TzGLSLVersion aVersion)
      : SilentShader(nullptr), fCompression(aCompression), fVersion(aVersion) {}
  bool CheckCondition(const TzString& aName) override { return GLShaderCondition(aName, fCompression, fVersion); }

 private:
  bool fCompression;
  TzGLSLVersion fVersion;
};

std::string Prep(const std::string& aText, bool aCompression, TzGLSLVersion aVersion) {
  ConditionShader s(aCompression, aVersion);
  return ToUtf8(s.Preprocess(FromUtf8(aText)));
}

struct ConditionCase {
  const char* Name;
  bool Compression;
  TzGLSLVersion Version;
  bool Want;
};

TEST(ShaderCondition, NamesCompressionAndLanguageLevels) {
  const ConditionCase cases[] = {
      {"C", true, glslUnknown, true},   {"C", false, glsl50, false},   {"c", true, glsl11, true},
      {"11", false, glsl11, true},      {"11", false, glslUnknown, false}, {"12", false, glsl11, false},
      {"13", false, glsl14, true},      {"14", false, glsl13, false},  {"15", false, glsl15, true},
      {"33", false, glsl15, false},     {"33", false, glsl33, true},   {"33", false, glsl41, true},
      {"41", false, glsl40, false},     {"41", false, glsl41, true},   {"50", false, glsl41, false},
      {"50", false, glsl50, true},
      // Names outside the list are always true, also levels the list leaves out.
      {"40", false, glslUnknown, true}, {"X", false, glslUnknown, true}, {"", false, glslUnknown, true},
      {"CC", false, glslUnknown, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GLShaderCondition(FromUtf8(c.Name), c.Compression, c.Version), c.Want)
        << "'" << c.Name << "' compression " << c.Compression << " level " << int(c.Version);
}

struct LineCase {
  const char* Source;
  bool Compression;
  TzGLSLVersion Version;
  const char* Want;
};

TEST(ShaderPreprocess, SingleLines) {
  const LineCase cases[] = {
      // "+" and "=" keep the rest when the condition holds, else drop the line.
      {"#+C#uniform float a;", true, glsl41, "uniform float a;"},
      {"#+C#uniform float a;", false, glsl41, ""},
      {"#=C#uniform float a;", true, glsl41, "uniform float a;"},
      {"#=C#uniform float a;", false, glsl41, ""},
      // "-" and "!" the other way round.
      {"#-C#uniform float a;", true, glsl41, ""},
      {"#-C#uniform float a;", false, glsl41, "uniform float a;"},
      {"#!C#uniform float a;", true, glsl41, ""},
      {"#!C#uniform float a;", false, glsl41, "uniform float a;"},
      {"#-33#varying vec2 v;", false, glsl15, "varying vec2 v;"},
      {"#-33#varying vec2 v;", false, glsl33, ""},
      {"#+33#in vec2 v;", false, glsl41, "in vec2 v;"},
      {"#+c#  n.z = 1.0;", true, glsl41, "  n.z = 1.0;"},
      // Any other condition just loses its marker.
      {"#note#float x;", false, glslUnknown, "float x;"},
      // A directive without a second "#", an empty condition and plain lines stay as they are.
      {"#version 120", true, glsl41, "#version 120"},
      {"#extension GL_ARB_texture_rectangle : enable", true, glsl41, "#extension GL_ARB_texture_rectangle : enable"},
      {"##float x;", true, glsl41, "##float x;"},
      {"float y; # not a marker #", true, glsl41, "float y; # not a marker #"},
      {" #+C#float x;", false, glsl41, " #+C#float x;"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Prep(c.Source, c.Compression, c.Version), c.Want) << c.Source;
}

TEST(ShaderPreprocess, WholeSourceKeepsOrderAndJoinsWithCrLf) {
  const std::string source =
      "#version 120\n"
      "uniform sampler2D tex_1;\n"
      "#+C#float z = 0.0;\n"
      "#-C#float z = 1.0;\n"
      "#-33#// below 3.3\n"
      "void main() {}\n";
  EXPECT_EQ(Prep(source, true, glsl41),
            "#version 120\r\nuniform sampler2D tex_1;\r\nfloat z = 0.0;\r\nvoid main() {}\r\n");
  EXPECT_EQ(Prep(source, false, glsl15),
            "#version 120\r\nuniform sampler2D tex_1;\r\nfloat z = 1.0;\r\n// below 3.3\r\nvoid main() {}\r\n");
  // CR LF input gives the same lines.
  std::string crlf;
  for (char ch : source) {
    if (ch == '\n') crlf += '\r';
    crlf += ch;
  }
  EXPECT_EQ(Prep(crlf, true, glsl41), Prep(source, true, glsl41));
}

TEST(ShaderPreprocess, ConditionalLinesNestedInsideSourceDirectives) {
  // The shading language's own #if blocks pass through; the marked lines inside them are
  // decided on their own.
  const std::string source =
      "#ifdef GL_ARB_texture_rectangle\n"
      "#+C#  a();\n"
      "#-C#  b();\n"
      "#if __VERSION__ >= 130\n"
      "#+41#  c();\n"
      "#endif\n"
      "#endif";
  EXPECT_EQ(Prep(source, true, glsl41),
            "#ifdef GL_ARB_texture_rectangle\r\n  a();\r\n#if __VERSION__ >= 130\r\n  c();\r\n#endif\r\n#endif");
  EXPECT_EQ(Prep(source, false, glsl33),
            "#ifdef GL_ARB_texture_rectangle\r\n  b();\r\n#if __VERSION__ >= 130\r\n#endif\r\n#endif");
}

TEST(ShaderPreprocess, EmptySourceStaysEmpty) {
  EXPECT_EQ(Prep("", true, glsl41), "");
  EXPECT_EQ(Prep("#+C#only", false, glsl41), "");
}

}  // namespace
