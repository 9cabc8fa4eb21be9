// The OpenGL renderer: vertex-array quads on two texture units, blend modes, stencil rules,
// lighting uniforms, drop shadows, untextured shapes and the hardware check.
#pragma once

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "Core/zApplication.h"
#include "Core/zCounter.h"
#include "Core/zDisplay.h"
#include "Core/zEngn.h"
#include "Resources/zSFS.h"
#include "zGLBatch.h"
#include "zGLPlainProgram.h"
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
  void Flush() override;
  void FinishFrame() override;
  void ReadPixels(int32_t aX, int32_t aY, int32_t aW, int32_t aH, uint8_t* aRgba) override;

  TzGLSLVersion GLSLVersion() const { return fGLSLVersion; }
  const TzPoint2f& RenderSize() const { return fRenderSize; }
  // Draws and quads sent so far in this frame / in the last finished frame.
  const TzRenderCounters& FrameCounters() const { return fCounters; }
  const TzRenderCounters& LastFrameCounters() const { return fLastFrameCounters; }
  // True while the plain draws go through the renderer's own program (false: the classic
  // pipeline, when the program could not be built).
  bool PlainProgramActive() const { return fPlain != nullptr; }

 private:
  // What a collected draw needs besides the bound textures, blend mode and program: a draw
  // with another state flushes first.
  struct TzDrawState {
    uint32_t Mode = 0x0004;  // triangles, lines or points
    float Size = 1;          // line width or point size
    float AlphaRef = -1;     // alpha test threshold; < 0: no test
    bool BlendOff = false;   // blending off for this draw only
    bool Wireframe = false;
    uint8_t TexOff = 0;      // texture units switched off for this draw (bit per unit)
    TzRenderStencilTestSettings Stencil;
    bool operator==(const TzDrawState& aOther) const;
  };
  // A shape's points with its fill triangles and its outline lines as indices into them.
  struct TzShape {
    std::vector<TzPoint2f> Points;
    std::vector<uint32_t> Fill, Outline;
  };
  // The lighting values last sent to the lighting program.
  struct TzLightUpload {
    float NormalsScale[2];
    float Global[9];
    float Diffuse[kMaxLightSources * 4], Position[kMaxLightSources * 4], Specular[kMaxLightSources * 4],
        Spot[kMaxLightSources * 3];
    int32_t Count;
    uint8_t UseSpot[kMaxLightSources];
  };

  bool CheckHardware();
  // Once, after the hardware check (or before the first draw when nobody checks).
  void BuildPlainProgram();
  TzDrawState DrawState(uint32_t aMode, float aAlphaRef = -1) const;
  void Use(const TzDrawState& aState);
  // False when a corner is not finite: the quad is left out.
  bool AddQuad(const TzQuad& aCorners, const TzQuad& aTex0, const TzQuad& aTex1, TzColor4b aColor);
  bool AddQuad(const TzQuad& aCorners, const TzQuad& aTex0, const TzQuad& aTex1, const TzColor4b (&aColors)[4]);
  void AddShape(const std::vector<TzPoint2f>& aPoints, const std::vector<uint32_t>& aIndices, float aDx, float aDy,
                const TzColor4f& aColor);
  void UntexturedStart();
  void DrawShape(const TzShape& aShape, TzRenderDrawOptions aOptions, const TzColor4f& aColor, int aShadowCopies,
                 float aShadowShare);
  void DrawShapeOutline(const TzShape& aShape, float aWidth, float aDx, float aDy, const TzColor4f& aColor);
  void UploadShaderUniforms(TzShaderType aType);
  void UploadLightning(bool aFlipH, bool aFlipV);
  void DrawDropShadows(const TzQuad& aCorners, const TzQuad& aTex0, const TzQuad& aTex1);
  void DrawParticles(bool aAnimated);
  void SetTextureUnit(int aUnit, TzTexture*& aSlot, TzTexture* aTexture);
  void SetRepeat(bool aRepeat);

  std::array<void (*)(), 9> fBlendModes{};
  TzPoint2f fRenderSize;
  TzGLSLVersion fGLSLVersion = glslUnknown;
  int32_t fMaxFixedLights = 8;

  std::unique_ptr<TzGLBatch> fBatch;
  std::unique_ptr<TzGLPlainProgram> fPlain;
  bool fPlainTried = false;
  TzDrawState fPending, fLastState;
  int fPendingActiveUnit = 0;
  uint8_t fColorMasks = 0xFF;
  TzLightUpload fLights{};
  bool fLightsUploaded = false;
  TzRenderCounters fCounters, fLastFrameCounters;
  bool fCountersLogged = false;
};
