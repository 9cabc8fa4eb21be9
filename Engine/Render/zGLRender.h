// The OpenGL renderer: vertex-array quads on two texture units, blend modes, stencil rules,
// lighting uniforms, drop shadows, untextured shapes and the hardware check.
#pragma once

#include <array>
#include <functional>
#include <string_view>

#include "Core/zApplication.h"
#include "Core/zCounter.h"
#include "Core/zDisplay.h"
#include "Core/zEngn.h"
#include "Resources/zSFS.h"
#include "zRender.h"

enum TzGLSLVersion : uint8_t { glslUnknown, glsl11, glsl12, glsl13, glsl14, glsl15, glsl33, glsl40, glsl41, glsl50 };

// The shading-language level of a driver's version string: its leading "major.minor" number
// gives the highest listed level not above it ("4.50" -> glsl41); unreadable -> glslUnknown.
TzGLSLVersion ParseGLSLVersion(std::string_view aVersion);
// "NVIDIA" -> gvNVidia, else "ATI" -> gvATI (upper-cased vendor string), else gvUnknown.
TzGPUVendor ParseGPUVendor(std::string_view aVendor);

// The shader and effects classes the OpenGL renderer instantiates; until they are set, every
// shader type draws without a program and there is no post-effects capture.
void SetGLShaderClass(TzShaderClass aClass);
void SetGLEffectsClass(TzEffectsClass aClass);

// The renderer's context in the running game: settings from the application's settings file
// (screen defaults from the display), the media folder, the engine's display, archives and
// frame counter.
inline TzRenderContext EngineRenderContext() {
  TzRenderContext c;
  const TzDeviceMode screen = gEngine->Display().CurrentDeviceMode();
  c.Settings = ReadRenderSettings(gApp->Settings(), {screen.Width, screen.Height, screen.Depth, screen.Freeq});
  c.MediaDir = gApp->MediaDir();
  c.Display = &gEngine->Display();
  c.LoadFile = [](const TzString& aFileName) -> TzStream* { return gEngine->SFS().LoadFile(aFileName); };
  c.FrameAge = [] { return gEngine->Counter().Age(); };
  return c;
}

class TzGLRender : public TzRender {
 public:
  // For the running engine (EngineRenderContext).
  TzGLRender() : TzGLRender(EngineRenderContext()) {}
  // Switches the display mode (full screen), opens the window and the context.
  explicit TzGLRender(const TzRenderContext& aContext);
  ~TzGLRender() override;

  bool Check() override;
  void DrawTexturedFont() override;
  void DrawTexturedRect() override;
  void DrawTexturedParticles() override;
  void DrawTexturedParticlesAnim() override;
  void DrawRect() override;
  void DrawLine() override;
  void DrawArcSegment() override;
  void DrawEllipse() override;
  void DrawPoint(float aX, float aY, float aSize) override;
  void LockScreenRegion(int32_t aX, int32_t aY, int32_t aW, int32_t aH) override;
  void UnLockScreenRegion() override;
  void SetShaderType(TzShaderType aShaderType) override;
  void SetTexture0(TzTexture* aTexture) override;
  void SetTexture1(TzTexture* aTexture) override;
  void SetBlending(TzBlendMode aValue) override;

  TzGLSLVersion GLSLVersion() const { return fGLSLVersion; }
  const TzPoint2f& RenderSize() const { return fRenderSize; }

 private:
  void ApplyStencil();
  void UploadShaderUniforms(TzShaderType aType);
  void UploadLightning(bool aFlipH, bool aFlipV);
  void DrawDropShadows();
  void DrawParticles(bool aAnimated);
  void SetTextureUnit(int aUnit, TzTexture*& aSlot, TzTexture* aTexture);
  void SetRepeat(bool aRepeat);
  // The style options every shape shares; aDraw draws the shape moved by (dx, dy).
  using TzShapeDraw = std::function<void(float aDx, float aDy)>;
  void DrawShapeShadow(float aAlpha, int aCopies, float aShare, const TzShapeDraw& aDraw);
  void DrawShapeBevel(const TzColor4f& aColor, const TzShapeDraw& aOutline);
  void DrawShapeFill(const TzColor4f& aColor, const TzShapeDraw& aDraw);

  std::array<void (*)(), 9> fBlendModes{};
  TzPoint2f fRenderSize;
  TzGLSLVersion fGLSLVersion = glslUnknown;
  int32_t fMaxFixedLights = 8;
};
