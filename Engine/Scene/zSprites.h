// Sprites (textured, patterned, animated, plain rectangles), the sprite layer that owns, sorts,
// draws and ages them, the layer's camera, and the layer's light records.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Core/zTypes.h"
#include "Render/zRender.h"
#include "Scene/zParticles.h"

class TzParticlesAreaMask;
class TzSpriteLayer;
class TzSpriteLayerCamera;

// A light of a layer. The layer allocates the record and keeps it at a stable address; sprites
// only point at it.
using PzLightSource = TzLightSource*;

enum TzSpriteLifeTimeEffectMember : uint8_t { lteAlpha, lteScale, lteLightIntensivity };
// A set of TzSpriteLifeTimeEffectMember (SetOf / InSet).
using TzSpriteLifeTimeEffect = uint8_t;

// Size arguments of the layer's factories that stand for something other than a size.
constexpr float kSizeViewPort = -99997;        // the layer view port's width or height
constexpr float kSizeKeepAspect = -99998;      // height from the computed width and the texture
constexpr float kSizeAspectOfOther = -99999;   // from the other argument and the texture's aspect
constexpr float kPatternSizeViewPort = -99999;  // NewPattern: the view port's width or height

// The window's client size for view ports, cameras and the UI: the last non-empty size seen,
// else the render settings' Width and Height (a minimised window has an empty client area).
TzPoint2i SceneClientSize();

// A rectangle record from its centre and size.
TzRect4f_ RectOfCentre(float aX, float aY, float aWidth, float aHeight);

// Points a spot light at aAngle degrees (clockwise on screen) and recomputes its clip normals.
void SetSpotDirection(TzLightSource& aLight, float aAngle);
// The two edge normals of the spot cone, from the direction and the outer angle.
void UpdateSpotClipNormals(TzLightSource& aLight);

// One drawable thing of a layer. Made by the layer (TzSpriteLayer::NewSprite and the factories),
// which owns it; a sprite ends by dying and is freed by the layer's next pass.
class TzSprite {
 public:
  explicit TzSprite(TzSpriteLayer* aSpriteLayer);
  virtual ~TzSprite() = default;
  TzSprite(const TzSprite&) = delete;
  TzSprite& operator=(const TzSprite&) = delete;

  virtual void Draw(float aTimeDelta) = 0;
  virtual void SetupLights() {}

  void Die();
  // Drawn once more, then dies at the following lifetime step.
  void DieOnRender() { mLifeTime = 0; }
  // Run by the layer right after each draw of a live sprite (also when it is not active).
  void LifeTimeStep(float aTimeDelta);

  uint8_t ZOrder() const { return static_cast<uint8_t>(fZOrder >> 24); }
  void SetZOrder(uint8_t aValue);
  void SetShader(TzShaderType aShader);

  TzSpriteLayer* SpriteLayer() const { return fSpriteLayer; }
  // Sort key: z-order in bits 24..31 above the layer's creation counter.
  uint32_t SortKey() const { return fZOrder; }
  bool IsDead() const { return fIsDead; }
  float Age() const { return fAge; }
  float LifeTimeEffect() const { return fLifeTimeEffect; }

  bool mActive = true;
  TzSpriteLifeTimeEffect mLifeTimeEffect = 0;
  float mLifeTime = 3.4e38f;
  TzShaderType mShaderType = stDefault;
  TzRenderShadingSettings mShadingSettings;
  TzRenderStencilTestSettings mStencilSettings;
  TzNotifyEvent mOnDie;
  void* mUserData = nullptr;

 protected:
  // Copies stencil and shading settings into the renderer, the two grounds mapped to pixels.
  void ApplyShadingAndStencil() const;
  // The layer's lights, for the lighting shaders when the layer lights its sprites.
  void ApplyLightsWhenLit();

  TzSpriteLayer* fSpriteLayer;
  uint32_t fZOrder = 0;
  bool fIsDead = false;
  float fAge = 0;
  float fLifeTimeEffect = 0;
};

// A box in world units with angle, colours, blending, flipping, an optional own light, light
// gathering and view culling.
class TzBoxedSprite : public TzSprite {
 public:
  explicit TzBoxedSprite(TzSpriteLayer* aSpriteLayer);
  // Deletes the sprite's own light from the layer.
  ~TzBoxedSprite() override;

  void SetupLights() override;
  void SetBlending(TzBlendMode aBlendMode);
  void FitToTop();
  // Whether the box can be seen through the layer's camera (loosely from 1 degree of angle on).
  bool IsVisible() const;
  // The box on the screen, in pixels.
  TzRect4f_ ScreenBox() const;

  TzRect4f_ mBounds;
  float mAngle = 0;
  TzColor4f mColor{1, 1, 1, 1};
  TzColor4f mMulColor{1, 1, 1, 1};
  TzBlendMode mBlendMode = bmAlpha;
  TzFlipping mFlipping = 0;
  PzLightSource mLightSource = nullptr;

 protected:
  // The shared set-up of textured and pattern draws: culling (an off-screen sprite with drop
  // shadows may still cast one into view), renderer settings, lights. False: draw nothing.
  bool BeginTexturedDraw();
  void ApplyLifeTimeLight();
  TzColor4f DrawColor() const;
};

// Up to two textures: the picture and its normal map. Holds one reference on each.
class TzCustomTextureSprite : public TzBoxedSprite {
 public:
  using TzBoxedSprite::TzBoxedSprite;
  ~TzCustomTextureSprite() override;

  virtual void SetImage0(const TzString& aName);
  virtual void SetImage1(const TzString& aName);
  // aFileName1 is a normal map: it is loaded with the flag N.
  void SetupImages(const TzString& aFileName0, const TzString& aFileName1);

  TzString Image0() const;
  TzString Image1() const;
  TzTexture* Texture0() const { return fTexture0; }
  TzTexture* Texture1() const { return fTexture1; }

 protected:
  // The textures and the sprite's blending and shader on the renderer.
  void ApplyTextures() const;
  // A picture that is missing or could not be read has no pixels and is not drawn.
  bool HasPicture() const;

  TzTexture* fTexture0 = nullptr;
  TzTexture* fTexture1 = nullptr;
};

// The name with the flag N forced: "name#flags" -> "name#" + flags without N/n + "N".
TzString NormalMapName(const TzString& aName);

// One image, optionally tiled in texture coordinates.
class TzTextureSprite : public TzCustomTextureSprite {
 public:
  using TzCustomTextureSprite::TzCustomTextureSprite;
  void Draw(float aTimeDelta) override;

  bool mTextureRepeat = false;
  TzPoint2f mRepeatOffset;
  TzPoint2f mRepeatScale{1, 1};

 protected:
  // The shared start of a draw of the picture: culling, renderer settings, textures, and the
  // draw record's screen box, colour and flipping. False: nothing to draw.
  bool BeginImageDraw();
};

// An image tiled in screen pixels: the pattern stays fixed to the screen while the box moves.
class TzPatternTextureSprite : public TzCustomTextureSprite {
 public:
  using TzCustomTextureSprite::TzCustomTextureSprite;
  void Draw(float aTimeDelta) override;

  TzPoint2f mRepeatScale{1, 1};
  TzPoint2f mRepeatOffset;  // pixels
};

// Frames of a picture's cells of FrameWidth x FrameHeight pixels (its real ratio; 0 without a
// picture).
uint32_t SheetFramesCount(const TzTexture* aTexture, uint16_t aFrameWidth, uint16_t aFrameHeight);

// The frames of a sprite sheet: the cell size, the range played and the position in it. The
// sheet is the sprite's first texture, read through the reference given at construction.
class TzSheetFrames {
 public:
  TzSheetFrames(const TzSheetFrames&) = delete;
  TzSheetFrames& operator=(const TzSheetFrames&) = delete;

  uint32_t FramesCount() const { return SheetFramesCount(fSheet, fFrameWidth, fFrameHeight); }
  uint16_t FrameWidth() const { return fFrameWidth; }
  uint16_t FrameHeight() const { return fFrameHeight; }
  // Each also sets the range end to the last frame.
  void SetFrameWidth(uint16_t aValue);
  void SetFrameHeight(uint16_t aValue);
  uint16_t AnimStart() const { return fAnimStart; }
  uint16_t AnimStop() const { return fAnimStop; }
  // Kept inside the frames and the range; the position follows.
  void SetAnimStart(uint16_t aValue);
  void SetAnimStop(uint16_t aValue);
  float AnimPos() const { return fAnimPos; }
  void SetAnimPos(float aValue);
  uint16_t AnimFrame() const;
  float GetAnimationTime() const { return (fAnimStop - fAnimStart) / mAnimSpeed; }

  float mAnimSpeed = 0;
  int32_t mFrameOffsetBorder = 0;
  bool mAnimLoop = true;

 protected:
  explicit TzSheetFrames(TzTexture* const& aSheet) : fSheet(aSheet) {}
  ~TzSheetFrames() = default;
  // All frames from the first at 10 frames per second, after a new picture.
  void RestartFrames();
  // After a change of the cell size or the range.
  virtual void FramesChanged() {}

  float fAnimPos = 0;
  uint16_t fAnimStart = 0, fAnimStop = 0;
  uint16_t fFrameWidth = 1, fFrameHeight = 1;

 private:
  void SetAnimStopToLastFrame();

  TzTexture* const& fSheet;
};

// Frames of a sprite sheet, animated.
class TzAnimTextureSprite : public TzTextureSprite, public TzSheetFrames {
 public:
  explicit TzAnimTextureSprite(TzSpriteLayer* aSpriteLayer) : TzTextureSprite(aSpriteLayer), TzSheetFrames(fTexture0) {}
  void Draw(float aTimeDelta) override;
  // Restarts the animation from frame 0 at 10 frames per second.
  void SetImage0(const TzString& aName) override;

  // The frame the last draw showed.
  uint16_t Frame() const { return fFrame; }

  void Play();
  void Pause() { mAnimActive = false; }
  void Resume() { mAnimActive = true; }
  void Stop();

  TzCallbackObj mOnStop;
  TzCallbackObj mOnFrame;
  int32_t mAutoPauseFrame = 0;
  int32_t mAutoPauseFrameEx = 0;
  bool mAnimActive = true;
  bool mAutoDie = false;
  bool mBackPlay = false;
  bool mPingPong = false;

 private:
  // Advances the frames; a callback that kills the sprite ends the step: a dead sprite runs
  // no further callbacks.
  void Animate(float aTimeDelta);
  static void RunCallback(const TzCallbackObj& aCallback);

  uint16_t fFrame = 0;
  bool fNewAnim = false;
};

// An untextured rectangle.
class TzRect4fSprite : public TzBoxedSprite {
 public:
  using TzBoxedSprite::TzBoxedSprite;
  void Draw(float aTimeDelta) override;

  TzRenderDrawOptions mOptions = 0;
  float mBorderWidth = 0;
  TzColor4f mBorderColor;
};

class TzParticlesSprite;
using TzParticlesUpdateCallback = std::function<void(TzParticlesSprite& aParticles)>;

// A particle system in a layer: stepped every draw, fed by its owner through mOnUpdate, drawn
// by the renderer in one call. Its lights belong to whoever added them.
class TzParticlesSprite : public TzCustomTextureSprite {
 public:
  explicit TzParticlesSprite(TzSpriteLayer* aSpriteLayer);
  ~TzParticlesSprite() override;

  void Draw(float aTimeDelta) override;
  // Copies the sprite's own lights, in order, into the renderer's slots.
  void SetupLights() override;

  // A new system of aMaxCount records; the keys of the old one are gone.
  void InitParticles(int32_t aMaxCount);
  // Colour components 0..1; a system of 100 records is made when there is none.
  void AddParticlesState(float aStartAge, float aScale, float aColorR, float aColorG, float aColorB, float aColorA);
  void AddParticlesStateEx(float aStartAge, float aScaleX, float aScaleY, float aColorR, float aColorG,
                           float aColorB, float aColorA);
  // The simulation steps at least this often per second, in fixed steps.
  void SetInterpolation(float aMinimumUpdatesPerSecondCount);
  // How many particles to emit now at aCountPerSec; aRandomDelayEffect withholds up to that
  // share of them (withheld ones are not carried over).
  int32_t TimeEmit(float aCountPerSec, float aRandomDelayEffect);

  TzParticles* Particles() const { return fParticles.get(); }
  std::vector<PzLightSource>& LightSources() { return fLightSources; }
  float LastEmitTime() const { return fLastEmitTime; }
  float DeltaAccumulator() const { return fDeltaAccumulator; }

  bool mAutoDie = true;
  TzParticlesUpdateCallback mOnUpdate;

 protected:
  // Pre-warming, the owner's emission and the step. False: no system or no picture, nothing runs.
  bool Simulate(float aTimeDelta);
  // Hands the live particles to the renderer; with aFramesCache, as frames of a sheet.
  void DrawParticles(TzArrayOfQuad* aFramesCache);
  // After a draw without live particles.
  void DieWhenEmpty();

 private:
  void PreWarm();

  std::unique_ptr<TzParticles> fParticles;
  float fLastEmitTime = 0;
  float fDeltaAccumulator = 0;
  float fDeltaInterpolationStep = 0;
  std::vector<PzLightSource> fLightSources;
};

// Particles drawn as frames of a sprite sheet. The drawing uses all frames; the range and the
// position are only kept.
class TzAnimParticlesSprite : public TzParticlesSprite, public TzSheetFrames {
 public:
  explicit TzAnimParticlesSprite(TzSpriteLayer* aSpriteLayer);

  void Draw(float aTimeDelta) override;
  // Also restarts the range at 10 frames per second; a picture of no size is reported.
  void SetImage0(const TzString& aName) override;

  const TzArrayOfQuad& FramesCache() const { return fFramesCache; }

  bool mRandomFirstFrame = false;

 protected:
  void FramesChanged() override { fFramesCache.clear(); }

 private:
  void AdvanceFrames(float aTimeDelta);

  TzArrayOfQuad fFramesCache;
};

// Maps a layer's world units to window pixels; moves and zooms over the layer.
class TzSpriteLayerCamera {
 public:
  explicit TzSpriteLayerCamera(TzSpriteLayer* aSpriteLayer);

  TzSpriteLayer* SpriteLayer() const { return fSpriteLayer; }
  const TzPoint2f& Position() const { return fPosition; }
  void SetPosition(const TzPoint2f& aValue);
  void DoMove(float aX, float aY);
  // Moves by screen-sized steps whatever the zoom.
  void DoZoomedMove(float aX, float aY);
  const TzPoint2f& Zoom() const { return fZoom; }
  const TzPoint2f& InvZoom() const { return fInvZoom; }
  // Per axis a value in the open range (0.01, 100) is taken, others leave that axis alone.
  void SetZoom(const TzPoint2f& aValue);
  // Zoom times (1 + aZoom) on both axes.
  void DoZoom(float aZoom);
  // The world rectangle in view, the pixels per world unit, the offset subtracted after scaling.
  const TzRect4f_& ViewPort() const { return fViewPort; }
  const TzPoint2f& ZoomToPixels() const { return fZoomToPixels; }
  const TzPoint2f& PixelsOffset() const { return fPixelsOffset; }
  void UpdateViewPort();

  TzPoint2f GlobalToPixels(float aX, float aY) const;
  TzPoint2f GlobalToPixels(const TzPoint2f& aPoint) const { return GlobalToPixels(aPoint.X, aPoint.Y); }
  TzPoint3f GlobalToPixels(const TzPoint3f& aPoint) const;
  TzRect4f_ GlobalToPixels(const TzRect4f_& aRect) const;
  TzPoint2f GlobalToPixels_(float aX, float aY) const;
  TzPoint2f GlobalToPixels_(const TzPoint2f& aSize) const { return GlobalToPixels_(aSize.X, aSize.Y); }
  TzPoint2f PixelsToGlobal(float aX, float aY) const;
  TzPoint2f PixelsToGlobal(const TzPoint2f& aPoint) const { return PixelsToGlobal(aPoint.X, aPoint.Y); }

 private:
  TzSpriteLayer* fSpriteLayer;
  TzPoint2f fZoom{1, 1};
  TzPoint2f fInvZoom{1, 1};
  TzPoint2f fPosition;
  TzRect4f_ fViewPort;
  TzPoint2f fZoomToPixels;
  TzPoint2f fPixelsOffset;
};

// One plane of a scene: sprites sorted by z-order, a view port 10 units high, a camera, lights.
class TzSpriteLayer {
 public:
  TzSpriteLayer();
  ~TzSpriteLayer();
  TzSpriteLayer(const TzSpriteLayer&) = delete;
  TzSpriteLayer& operator=(const TzSpriteLayer&) = delete;

  // Makes a sprite of class TSprite in this layer (constructor arguments after the layer); the
  // layer owns it. A sprite made during the layer's draw is first drawn in the next frame.
  template <class TSprite, class... TArgs>
  TSprite* NewSprite(TArgs&&... aArgs) {
    auto sprite = std::make_unique<TSprite>(this, std::forward<TArgs>(aArgs)...);
    TSprite* result = sprite.get();
    fSprites.push_back(std::move(sprite));
    return result;
  }

  // Frees every sprite, the last first.
  void Clear();
  // Draws the live active sprites from the lowest sort key up, frees the dead, ages the rest.
  void Draw(float aTimeDelta);

  PzLightSource NewLightSource();
  void DeleteLightSource(PzLightSource aLightSource);
  // Stretches the mask over aWidth x aHeight world units; aWidth kSizeAspectOfOther keeps the
  // mask's pixels square. A mask without a picture keeps its scale.
  void UpdateParticlesMaskScale(TzParticlesAreaMask& aMask, float aWidth, float aHeight) const;

  // Sizes in world units; negative sizes take the texture's size (see the .cpp).
  TzTextureSprite* NewImage(const TzString& aImage0, const TzString& aImage1, float aPosX, float aPosY, float aWidth,
                            float aHeight, uint8_t aZOrder);
  // Position and size in 1/120 of a world unit.
  TzTextureSprite* NewImage_(const TzString& aImage0, const TzString& aImage1, float aPosX, float aPosY,
                             float aWidth, float aHeight, uint8_t aZOrder);
  TzPatternTextureSprite* NewPattern(const TzString& aImage0, const TzString& aImage1, float aPosX, float aPosY,
                                     float aWidth, float aHeight, uint8_t aZOrder);
  TzRect4fSprite* NewRect(const TzColor4f& aColor, float aPosX, float aPosY, float aWidth, float aHeight,
                          uint8_t aZOrder);
  TzAnimTextureSprite* NewAnim(const TzString& aImage0, const TzString& aImage1, float aPosX, float aPosY,
                               float aWidth, float aHeight, uint8_t aZOrder, uint16_t aPatternWidth,
                               uint16_t aPatternHeight, float aAnimSpeed);
  TzAnimTextureSprite* NewAnim_(const TzString& aImage0, const TzString& aImage1, float aPosX, float aPosY,
                                float aWidth, float aHeight, uint8_t aZOrder, uint16_t aPatternWidth,
                                uint16_t aPatternHeight, float aAnimSpeed);
  // The cell size is the texture's size divided by the frame counts.
  TzAnimTextureSprite* NewAnimF(const TzString& aImage0, const TzString& aImage1, float aPosX, float aPosY,
                                float aWidth, float aHeight, uint8_t aZOrder, uint16_t aHorFrames,
                                uint16_t aVertFrames, float aAnimSpeed);

  const std::vector<std::unique_ptr<TzSprite>>& Items() const { return fSprites; }
  TzSpriteLayerCamera& Camera() { return *fCamera; }
  const TzSpriteLayerCamera& Camera() const { return *fCamera; }
  const TzRect4f_& ViewPort() const { return fViewPort; }
  void SetViewPort(const TzRect4f_& aValue);
  const std::vector<std::unique_ptr<TzLightSource>>& LightSources() const { return fLightSources; }

  // Used by sprites: the next creation number, and a change of z-order.
  uint32_t TakeZID();
  void NeedSortSprites() { fNeedSortSprites = true; }

  bool mActive = true;
  TzGlobalLightningSettings mGlobalLightning;
  bool mEnableLightning = false;

 private:
  std::vector<std::unique_ptr<TzLightSource>> fLightSources;
  std::vector<std::unique_ptr<TzSprite>> fSprites;
  TzRect4f_ fViewPort;
  std::unique_ptr<TzSpriteLayerCamera> fCamera;
  bool fNeedSortSprites = false;
  uint32_t fZIDGen = 0;
};
