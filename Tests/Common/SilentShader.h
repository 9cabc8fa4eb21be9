// A shader that compiles nothing and accepts every parameter: the base for test shaders that
// record or decide only what their test looks at.
#pragma once

#include "Render/zRender.h"

class SilentShader : public TzShader {
 public:
  using TzShader::TzShader;
  bool CheckCondition(const TzString&) override { return true; }
  void AttachFragmentShader(const TzString&, const TzString&) override {}
  void AttachVertexShader(const TzString&, const TzString&) override {}
  bool Link(const TzString&) override { return true; }
  void SetParam(const TzString&, float) override {}
  void SetParam(const TzString&, int32_t) override {}
  void SetParam(const TzString&, bool) override {}
  void SetParam(const TzString&, float, float) override {}
  void SetParam(const TzString&, float, float, float) override {}
  void SetParam(const TzString&, float, float, float, float) override {}
  void SetParam(const TzString&, const TzPoint2f&) override {}
  void SetParam(const TzString&, const TzPoint3f&) override {}
  void SetParam(const TzString&, const TzPoint4f&) override {}
  void SetParam(const TzString&, const TzColor3f&) override {}
  void SetParam(const TzString&, const TzColor4f&) override {}
  void SetParamArray(const TzString&, const float*, int32_t, int32_t) override {}
  void Activate() override {}
  void DeActivate() override {}
};
