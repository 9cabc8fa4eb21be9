// The abstract renderer all drawing code talks to: render records, enumerations, the texture
// registry, the lighting/shading/stencil state, and the texture, shader and effects bases.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "Core/zRenderSettings.h"
#include "Core/zStrings.h"
#include "Core/zTypes.h"

class TzStream;
class TzMemoryStream;
class TzRender;
class TzRenderWindow;
class TzDisplay;
class TzTextureData;
struct TzGraphic;
class TzTextureCache;

enum TzBlendMode : uint8_t { bmNone, bmAlpha, bmAdd, bmSub, bmShadow, bmMul, bmScreen, bmSrc2Dst, bmAlphaForeground };

enum TzShaderType : uint8_t {
  stNone, stDefault, stPostEffects, stDownSample, stBlur_1, stBlur_2, stColor, stTexture, stShadow,
  stReflecTex, stReflecTexEx, stDispNoise, stDisp, stDispA, stTexAndDisp, stTexAndDispA,
  stEntityLight, stEntityLightA
};
constexpr int kShaderTypeCount = 18;

enum TzTextureKind : uint8_t { tkRGB_A0, tkRGB_A1, tkRGB_A4, tkRGB_A8, tkNormalMap };
enum TzGPUVendor : uint8_t { gvUnknown, gvNVidia, gvATI };

// Sets are bit masks over their enumerations: (1 << fHorizontal) | (1 << fVertical).
enum TzFlip : uint8_t { fHorizontal, fVertical };
using TzFlipping = uint8_t;
enum TzRenderDrawOption : uint8_t { rdoBevel, rdoShadow, rdoWireframe };
using TzRenderDrawOptions = uint8_t;
template <typename E>
constexpr uint8_t SetOf(E aItem) {
  return static_cast<uint8_t>(1u << aItem);
}
template <typename E>
constexpr bool InSet(uint8_t aSet, E aItem) {
  return (aSet & (1u << aItem)) != 0;
}

enum TzRenderStencilTestFunc : uint8_t {
  stf_Always, stf_Greater, stf_Less, stf_GreaterOrEqual, stf_LessOrEqual, stf_Equal, stf_NotEqual, stf_Never
};

// What the renderer reads of a particle system: its pool size and the live particles.
struct TzRenderParticle {
  TzPoint2f Position;
  float Angle = 0;
  TzPoint2f Scale;
  TzColor4b Color;
  float Frame = 0;
};
class TzRenderParticles {
 public:
  virtual ~TzRenderParticles() = default;
  virtual int32_t MaxCount() const = 0;
  virtual void ForEachActive(const std::function<void(const TzRenderParticle&)>& aVisit) const = 0;
};

struct TzTextureDrawRect {
  TzRect4f_ Dst;
  TzRect4f_ Src;
  float Angle = 0;
  TzColor4f Color;
  bool TextureRepeat = false;
  TzPoint2f RepeatOffset;
  TzPoint2f RepeatScale;
  TzFlipping Flipping = 0;
  bool ForceDrawOnlyShadows = false;
};

struct TzTextureDrawRectFrame {
  int32_t Frame = 0, FrameWidth = 0, FrameHeight = 0, FrameOffsetBorder = 0;
};

struct TzTextureDrawParticles {
  const TzRenderParticles* Particles = nullptr;
  TzPoint2f Emitter;
  TzColor4f EmiterColor;
  TzPoint2f Zoom;
  TzPoint2f ParticleSize;
  TzArrayOfQuad FramesCache;
};

struct TzTextureDrawFont {
  TzArrayOfQuad Dst, Src;
  TzColor4f Color;
  int32_t Count = 0;
  int32_t Index = 0;
};

struct TzRenderDrawRect {
  TzRect4f_ Dst;
  float Angle = 0;
  TzColor4f Color;
  float BorderWidth = 0;
  TzColor4f BorderColor;
  TzRenderDrawOptions Options = 0;
};

struct TzRenderDrawLine {
  TzColor4f ColorA, ColorB;
  TzPoint2f PointA, PointB;
  float LineWidth = 1;
};

struct TzRenderDrawArcSegment {
  TzColor4f Color;
  TzPoint2f CenterPoint;
  float InnerRadius = 0, OuterRadius = 0;
  float FromAngle = 0, ToAngle = 0;
  float ArcOffset = 0;
  TzRenderDrawOptions Options = 0;
  bool SoftCorners = false;
};

struct TzRenderDrawEllipse {
  TzColor4f Color;
  TzPoint2f CenterPoint;
  TzPoint2f Radius;
  float Angle = 0;
  TzRenderDrawOptions Options = 0;
};

struct TzRenderShadow {
  float Offset = 2.0f, Intensiveness = 0.5f;
};
struct TzRenderBevel {
  float Offset = 0.75f, BrightEdge = 0.7f, DarkEdge = 1.5f;
};

struct TzGlobalLightningSettings {
  float MinimumLevel = 0, Highlight = 0;
  TzPoint3f LightDirection;
  TzColor3f LightColor;
  bool UseShadowStencilTest = false;
};

struct TzLightSource {
  float fSpotInnerAngleCos = 0, fSpotOuterAngleCos = 0, fSpotInnerAngle = 0, fSpotOuterAngle = 0;
  TzPoint2f fClipNormal_A, fClipNormal_B;
  TzPoint3f LightPosition;
  TzColor4f LightColor;
  float FalloffDistance = 0, Highlight = 0, ShadowLinearFalloff = 0, ShadowLightZOffset = 0,
        ShadowLightYOffset = 0, ShadowLightXOffsetMult = 0, ShadowIntensivity = 0;
  bool UseSpot = false, CastShadows = false;
  TzPoint3f SpotDirection;
};
constexpr int kMaxLightSources = 16;

struct TzLightningSettings {
  TzGlobalLightningSettings Global;
  std::array<TzLightSource, kMaxLightSources> LightSources{};
};

struct TzRenderShadingSettings {
  float NoiseValue = 0, BlurValue = 0, ReflectionGround = 0, ReflectionScale = 0, ReflectionWavesScale = 0,
        ReduceSaturation = 0;
  bool LockColor = false, LockDisp = false, LockBlur = false, LockEntitiesRefraction = false, DropShadows = false;
  float ShadowGround = 0, ShadowMaxIntensivity = 0, PostEffectsColorAlpha = 0, GlobalObjectHightlight = 0;
};

struct TzRenderStencilTestSettings {
  int32_t Value = 0;
  uint32_t TestMask = 0, WriteMask = 0;
  TzRenderStencilTestFunc TestFunction = stf_Always;
};

struct TzPostEffectsSettings {
  TzColor3f MulColor{1, 1, 1};
  TzColor3f AddColor;
  float UpdatesInterval = 0, Accumulation = 0, Bloom = 0, BloomSceneGamma = 0, BloomGlowGamma = 0,
        BloomBackgroundReducing = 0, GeneralBlur = 0, Noise = 0, ChromaticAberration = 0;
};

// The texture name with the flag letters aFlags (upper case) forced on: "name#flags" -> "name#" +
// flags without those letters in either case + aFlags.
TzString WithTextureFlags(const TzString& aName, const TzString& aFlags);

// One image on the graphics card, shared by name through the renderer's registry and counted.
class TzTexture {
 public:
  TzTexture(TzRender* aRender, const TzString& aFileName);
  // Leaves the registry (when it is the registered object) and unbinds itself.
  virtual ~TzTexture();
  TzTexture(const TzTexture&) = delete;
  TzTexture& operator=(const TzTexture&) = delete;

  virtual void Upload(TzTextureData& aData) = 0;
  // False when the record cannot be read in full; the texture is then left empty.
  virtual bool LoadFromCache(TzStream& aStream) = 0;
  virtual void SaveToCache(TzMemoryStream& aStream) = 0;

  // Fills the texture from the cache or from the archives.
  void Prepare();
  // Fills the texture from picture file bytes (extension ".PNG" and so on).
  void PrepareFromBitmap(TzStream& aGraphic, const TzString& aFileExt);
  // Fills the texture from an already decoded picture.
  void PrepareFromBitmap(const TzGraphic& aGraphic);

  void AddRef() { ++fRefCount; }
  // Frees the texture when the count reaches 0 or less.
  void Release();

  int32_t RefCount() const { return fRefCount; }
  const TzString& FileName() const { return fFileName; }
  TzRender* Render() const { return fRender; }
  int32_t Width() const { return fWidth; }
  int32_t Height() const { return fHeight; }
  int32_t RealWidth() const { return fRealWidth; }
  int32_t RealHeight() const { return fRealHeight; }
  float ToTexCoordsX() const { return fToTexCoordsX; }
  float ToTexCoordsY() const { return fToTexCoordsY; }
  TzTextureKind Kind() const { return fKind; }
  TzTextureFilter Filter() const { return fFilter; }
  bool Compression() const { return fCompression; }
  TzTextureSizePercent TexSize() const { return fTexSize; }

 protected:
  friend class TzRender;
  // Leaves the registry and the texture units; called once by the first destructor that runs.
  void Detach();
  int32_t fRefCount = 1;
  TzTextureKind fKind = tkRGB_A0;
  TzTextureFilter fFilter = tfMipmap;
  bool fCompression = false;
  int32_t fWidth = 0, fHeight = 0;
  int32_t fRealWidth = 0, fRealHeight = 0;
  TzTextureSizePercent fTexSize = ts100;
  float fToTexCoordsX = 0, fToTexCoordsY = 0;
  TzRender* fRender;
  TzString fFileName;
};

// One shader program. The program classes themselves belong to the OpenGL shader module.
class TzShader {
 public:
  explicit TzShader(TzRender* aRender) : fRender(aRender) {}
  virtual ~TzShader() = default;
  TzShader(const TzShader&) = delete;
  TzShader& operator=(const TzShader&) = delete;

  virtual bool CheckCondition(const TzString& aName) = 0;
  virtual void AttachFragmentShader(const TzString& aSource, const TzString& aName) = 0;
  virtual void AttachVertexShader(const TzString& aSource, const TzString& aName) = 0;
  virtual bool Link(const TzString& aName) = 0;
  virtual void SetParam(const TzString& aUniformName, float aValue) = 0;
  virtual void SetParam(const TzString& aUniformName, int32_t aValue) = 0;
  virtual void SetParam(const TzString& aUniformName, bool aValue) = 0;
  virtual void SetParam(const TzString& aUniformName, float aV1, float aV2) = 0;
  virtual void SetParam(const TzString& aUniformName, float aV1, float aV2, float aV3) = 0;
  virtual void SetParam(const TzString& aUniformName, float aV1, float aV2, float aV3, float aV4) = 0;
  virtual void SetParam(const TzString& aUniformName, const TzPoint2f& aValue) = 0;
  virtual void SetParam(const TzString& aUniformName, const TzPoint3f& aValue) = 0;
  virtual void SetParam(const TzString& aUniformName, const TzPoint4f& aValue) = 0;
  virtual void SetParam(const TzString& aUniformName, const TzColor3f& aValue) = 0;
  virtual void SetParam(const TzString& aUniformName, const TzColor4f& aValue) = 0;
  // Arrays of uniforms (the light records go to the lighting shaders this way).
  virtual void SetParamArray(const TzString& aUniformName, const float* aValues, int32_t aComponents,
                             int32_t aCount) = 0;
  // Makes the program current / none current.
  virtual void Activate() = 0;
  virtual void DeActivate() = 0;

  // Reads aName + ".vs" and ".fs" (loose file in the media folder's "Shaders" folder first,
  // then the "Shaders" archive), preprocesses, attaches and links them.
  void Load(const TzString& aName);
  // The line-conditional preprocessor of shader sources.
  TzString Preprocess(const TzString& aText);

 protected:
  TzString LoadSource(const TzString& aFileName);
  TzRender* fRender;
};

// The post-processing chain; the OpenGL implementation belongs to the effects module.
class TzEffects {
 public:
  explicit TzEffects(TzRender* aRender);
  virtual ~TzEffects() = default;
  virtual void Update(float aTimeDelta) = 0;
  virtual void BeginCapture() = 0;
  virtual void EndCapture() = 0;
  virtual void Init() = 0;
  bool CaptureActive() const { return fCaptureActive; }

  TzPostEffectsSettings mSettings;

 protected:
  TzRender* fRender;
  bool fCaptureActive = false;
};

using TzTextureClass = std::function<TzTexture*(TzRender* aRender, const TzString& aFileName)>;
using TzShaderClass = std::function<std::unique_ptr<TzShader>(TzRender* aRender)>;
using TzEffectsClass = std::function<std::unique_ptr<TzEffects>(TzRender* aRender)>;
// Reads a resource ("Archive:path") from the archives: a stream the loader keeps (valid until
// its next read), or null when it is not there.
using TzLoadFileFunc = std::function<TzStream*(const TzString& aFileName)>;

// What a renderer needs from the engine. EngineRenderContext() fills it from the running
// application and engine; tests fill it themselves.
struct TzRenderContext {
  TzRenderSettings Settings;
  TzString MediaDir;             // with a trailing separator
  TzDisplay* Display = nullptr;  // null: no display mode switch and no gamma ramp
  TzLoadFileFunc LoadFile;       // empty: no archives
  std::function<float()> FrameAge;  // the frame counter's age for "NoiseAge"; empty: 0
};

class TzRender {
 public:
  explicit TzRender(const TzRenderContext& aContext);
  virtual ~TzRender();
  TzRender(const TzRender&) = delete;
  TzRender& operator=(const TzRender&) = delete;

  virtual bool Check() = 0;
  virtual void DrawTexturedFont() = 0;
  virtual void DrawTexturedRect() = 0;
  virtual void DrawTexturedParticles() = 0;
  virtual void DrawTexturedParticlesAnim() = 0;
  virtual void DrawRect() = 0;
  virtual void DrawLine() = 0;
  virtual void DrawArcSegment() = 0;
  virtual void DrawEllipse() = 0;
  virtual void DrawPoint(float aX, float aY, float aSize) = 0;
  virtual void LockScreenRegion(int32_t aX, int32_t aY, int32_t aW, int32_t aH) = 0;
  virtual void UnLockScreenRegion() = 0;
  virtual void SetShaderType(TzShaderType aShaderType) = 0;
  virtual void SetTexture0(TzTexture* aTexture) = 0;
  virtual void SetTexture1(TzTexture* aTexture) = 0;
  virtual void SetBlending(TzBlendMode aValue) = 0;

  // Draws reach the driver in batches. Flush sends what is collected; anyone who touches the
  // graphics state or the frame buffer directly calls it first.
  virtual void Flush() {}
  // Flushes and closes the frame's draw counters (the window loop calls it before presenting).
  virtual void FinishFrame() {}
  // Flushes and reads the RGBA bytes of a box of the current frame buffer (origin bottom-left,
  // rows bottom to top).
  virtual void ReadPixels(int32_t aX, int32_t aY, int32_t aW, int32_t aH, uint8_t* aRgba) = 0;

  // Texture registry.
  TzTexture* LoadTexture(const TzString& aFileName);
  // A texture from an in-memory picture (file bytes; aFileExt ".PNG", ".JPG", ".BMP").
  TzTexture* CreateTexture(const TzString& aTextureName, TzStream& aGraphic, const TzString& aFileExt,
                           bool aForceNew);
  // A texture from an already decoded picture (text, generated images).
  TzTexture* CreateTexture(const TzString& aTextureName, const TzGraphic& aGraphic, bool aForceNew);
  void ClearTextures();
  // The registered texture of that name, or null.
  TzTexture* FindTexture(const TzString& aName) const;
  size_t TextureCount() const { return fTextures.size(); }

  void Setup(TzTexture* aTexture0, TzTexture* aTexture1, TzBlendMode aBlending, TzShaderType aShaderType);
  void DrawTexturedRectFrame();
  TzRect4f_ GetTexturedRectFrame(uint16_t aFrame, uint16_t aFrameWidth, uint16_t aFrameHeight,
                                 uint16_t aFrameOffsetBorder) const;

  // Loads the shaders, initialises the effects, applies the gamma ramp and runs the window loop;
  // frees the shaders after the loop.
  void Run();
  // One shader object per type 2..17 from the shader class (none without a class).
  void LoadShaders();
  void FreeShaders();
  // The shader programs and the screen effects, ready to draw (what Run does before its loop).
  void LoadShadersAndEffects();
  void Close();
  void UpdateGCB();

  TzTextureCache* TextureCache() const { return fTextureCache.get(); }
  TzTextureData& TextureData() const { return *fTextureData; }
  TzRenderWindow* Window() const { return fWindow.get(); }
  TzGPUVendor GPUVendor() const { return fGPUVendor; }
  TzShader* Shader() const { return fShader; }
  TzShader* ShaderOf(TzShaderType aType) const { return fShaders[aType].get(); }
  TzTexture* Texture0() const { return fTexture0; }
  TzTexture* Texture1() const { return fTexture1; }
  TzEffects* Effects() const { return fEffects.get(); }
  TzShaderType ShaderType() const { return fShaderType; }
  TzBlendMode BlendMode() const { return fBlendMode; }
  const std::set<TzString, TzCaseInsensitiveLess>& InitialCacheTextures() const { return fInitialCacheTextures; }
  const TzString& MediaDir() const { return fContext.MediaDir; }
  const TzRenderContext& Context() const { return fContext; }
  int32_t Width() const;
  int32_t Height() const;

  TzTextureDrawRect mTextureDrawRect;
  TzTextureDrawRectFrame mTextureDrawRectFrame;
  TzTextureDrawParticles mTextureDrawParticles;
  TzTextureDrawFont mTextureDrawFont;
  TzRenderDrawRect mRenderDrawRect;
  TzRenderDrawLine mRenderDrawLine;
  TzRenderDrawArcSegment mRenderDrawArcSegment;
  TzRenderDrawEllipse mRenderDrawEllipse;
  TzRenderShadow mRenderShadow;
  TzRenderBevel mRenderBevel;
  TzLightningSettings mLightningSettings;
  TzRenderShadingSettings mShadingSettings;
  TzRenderStencilTestSettings mStencilSettings;
  TzRenderSettings mSettings;

  static constexpr const char16_t* kTextureListName = u"Textures.ctn";

 protected:
  friend class TzTexture;
  // Called by a texture that is being freed.
  void TextureDestroyed(TzTexture* aTexture);
  void SaveInitialCacheTextures() const;

  TzRenderContext fContext;
  TzTexture* fTexture0 = nullptr;
  TzTexture* fTexture1 = nullptr;
  TzShaderType fShaderType = stNone;
  TzShader* fShader = nullptr;
  TzBlendMode fBlendMode = bmNone;
  std::map<TzString, TzTexture*, TzCaseInsensitiveLess> fTextures;
  std::unique_ptr<TzRenderWindow> fWindow;
  TzTextureClass fTextureClass;
  TzShaderClass fShaderClass;
  std::unique_ptr<TzTextureData> fTextureData;
  std::unique_ptr<TzTextureCache> fTextureCache;
  std::unique_ptr<TzEffects> fEffects;
  std::array<std::unique_ptr<TzShader>, kShaderTypeCount> fShaders;
  std::set<TzString, TzCaseInsensitiveLess> fInitialCacheTextures;
  TzGPUVendor fGPUVendor = gvUnknown;
  bool fDestroying = false;  // no virtual calls from a texture freed by the base destructor
};

// Base names of the shader programs of types 2..17 ("PostEffects" .. "EntityLightA").
const TzString& ShaderTypeName(TzShaderType aType);

// The renderer while the engine runs it.
extern TzRender* gRender;
