// Shader sources: where they are read from and the line-conditional preprocessor.
#include <fstream>
#include <set>

#include "RenderTestUtil.h"

using namespace rtest;

namespace {

// Conditions from a set; records the sources it is given.
class SourceShader : public RecordingShader {
 public:
  // CheckCondition is true only for names found in aTrue by exact set lookup.
  SourceShader(TzRender* aRender, ShaderLog& aLog, std::set<TzString> aTrue)
      : RecordingShader(aRender, aLog), fTrue(std::move(aTrue)) {}
  bool CheckCondition(const TzString& aName) override { return fTrue.count(aName) > 0; }
  // Each attach keeps the latest source, so the test can compare the text the preprocessor
  // produced.
  void AttachVertexShader(const TzString& aSource, const TzString&) override { mVertex = aSource; }
  void AttachFragmentShader(const TzString& aSource, const TzString&) override { mFragment = aSource; }
  TzString mVertex, mFragment;

 private:
  std::set<TzString> fTrue;
};

class ShaderSource : public GLRenderTest {};

TEST_F(ShaderSource, ConditionalLinesKeptDroppedOrStripped) {
  Start();
  // Only the conditions C and 33 are true.
  SourceShader s(fRender.get(), fShaderLog, {u"C", u"33"});
  const TzString text =
      u"#version 120\n"
      u"#+C#uniform float a;\r\n"
      u"#-C#uniform float b;\n"
      u"#=33#c33;\n"
      u"#!33#not33;\n"
      u"#+41#c41;\n"
      u"#-41#not41;\n"
      u"##empty condition\n"
      u"#any#plain;\n"
      u"void main() {}";
  // Lines are kept by "#+X#" when X is true, by "#-X#" when false, by "#=X#" when true and by
  // "#!X#" when false; kept lines lose their prefix. "##" lines pass unchanged, while "#any#"
  // loses its prefix. Lines are joined with CRLF, a CR before LF is dropped, and the last line
  // gets no line break.
  EXPECT_EQ(s.Preprocess(text),
            u"#version 120\r\nuniform float a;\r\nc33;\r\nnot41;\r\n##empty condition\r\nplain;\r\nvoid main() {}");
  SourceShader none(fRender.get(), fShaderLog, {});
  // With no true conditions, only the "#-C#" line survives, and no separator is added around it.
  EXPECT_EQ(none.Preprocess(u"#+C#a\n#-C#b"), u"b");
}

TEST_F(ShaderSource, LooseFileComesBeforeTheArchive) {
  Start();
  // Loose sources are looked up under Shaders in the media directory, by shader name plus .vs or
  // .fs.
  std::filesystem::create_directories(fMedia.Path() / "Shaders");
  {
    std::ofstream f(fMedia.Path() / "Shaders" / "Color.vs", std::ios::binary);
    f << "loose vertex\n#+C#compressed";
  }
  { std::ofstream f(fMedia.Path() / "Shaders" / "Color.fs", std::ios::binary); }  // empty: not used
  auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  // Archive names use "Shaders:" followed by the file name.
  AddFile(u"Shaders:Color.vs", bytes("archive vertex"));
  AddFile(u"Shaders:Color.fs", bytes("archive fragment"));
  SourceShader s(fRender.get(), fShaderLog, {u"C"});
  s.Load(u"Color");
  EXPECT_EQ(s.mVertex, u"loose vertex\r\ncompressed");
  EXPECT_EQ(s.mFragment, u"archive fragment");
  EXPECT_EQ(fShaderLog.Loaded, std::vector<TzString>{u"Color"});
  EXPECT_TRUE(Logged(u"Load shader: Color"));
  // Neither source: empty texts are handed on.
  SourceShader missing(fRender.get(), fShaderLog, {});
  missing.Load(u"Nothing");
  EXPECT_TRUE(missing.mVertex.empty());
  EXPECT_TRUE(missing.mFragment.empty());
}

}  // namespace
