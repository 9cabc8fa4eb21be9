// One OpenGL shader program: compile, link and validate with the status message box, the
// preprocessor conditions, and uniform values through a cached location table.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "zGLRender.h"
#include "zRender.h"

// The truth of one preprocessor condition name (already without its "+", "-", "=" or "!"):
// "C" -> texture compression allowed; "11" .. "50" -> the shading language is at least that
// level; any other name (also an empty one) -> true. Letter case does not matter.
bool GLShaderCondition(const TzString& aName, bool aAllowTextureCompression, TzGLSLVersion aGLSLVersion);

class TzGLShader : public TzShader {
 public:
  // Needs a current OpenGL context: creates the program object.
  explicit TzGLShader(TzRender* aRender);
  ~TzGLShader() override;

  // The class reference the OpenGL renderer instantiates (SetGLShaderClass).
  static std::unique_ptr<TzShader> Create(TzRender* aRender);

  bool CheckCondition(const TzString& aName) override;
  void AttachFragmentShader(const TzString& aSource, const TzString& aName) override;
  void AttachVertexShader(const TzString& aSource, const TzString& aName) override;
  bool Link(const TzString& aName) override;
  // Non-finite values are never uploaded: NaN becomes 0 and an infinity +-kMaxUniformValue.
  void SetParam(const TzString& aUniformName, float aValue) override;
  void SetParam(const TzString& aUniformName, int32_t aValue) override;
  void SetParam(const TzString& aUniformName, bool aValue) override;
  void SetParam(const TzString& aUniformName, float aV1, float aV2) override;
  void SetParam(const TzString& aUniformName, float aV1, float aV2, float aV3) override;
  void SetParam(const TzString& aUniformName, float aV1, float aV2, float aV3, float aV4) override;
  void SetParam(const TzString& aUniformName, const TzPoint2f& aValue) override;
  void SetParam(const TzString& aUniformName, const TzPoint3f& aValue) override;
  void SetParam(const TzString& aUniformName, const TzPoint4f& aValue) override;
  void SetParam(const TzString& aUniformName, const TzColor3f& aValue) override;
  void SetParam(const TzString& aUniformName, const TzColor4f& aValue) override;
  void SetParamArray(const TzString& aUniformName, const float* aValues, int32_t aComponents,
                     int32_t aCount) override;
  void Activate() override;
  void DeActivate() override;

  uint32_t ProgramObj() const { return fProgramObj; }
  // The cached location of a uniform (-1: the program has none); asks the driver once per name.
  int32_t UniformLocation(const TzString& aUniformName);
  // How many names were asked from the driver so far.
  size_t UniformLookups() const { return fUniforms.size(); }

  // The largest magnitude an infinite uniform value is uploaded as (1 / 0.001: the inverse of
  // the smallest gamma that still counts).
  static constexpr float kMaxUniformValue = 1000.0f;

 private:
  void AttachShader(uint32_t aType, const TzString& aSource, const TzString& aName);
  // Reads the status; when it is not success shows the driver's log and writes the two log lines.
  bool CheckStatus(uint32_t aObject, uint32_t aStatus, bool aIsProgram, const TzString& aName);

  // Whether a uniform's value differs from the one it last got (then collected draws are sent
  // first and the new value remembered).
  bool Changed(int32_t aLocation, const void* aValue, size_t aBytes);

  uint32_t fProgramObj = 0;
  std::unique_ptr<char[]> fErrorText;
  std::map<TzString, int32_t, TzCaseInsensitiveLess> fUniforms;
  std::map<int32_t, std::vector<uint8_t>> fValues;
};
