/*
 * Implements a 2D sprite layer. Sprites of several kinds (textured, tiled pattern, sheet-animated,
 * plain rectangle and particle emitters) live in a layer that owns them, sorts them by a z key,
 * draws them from the smallest sort key to the largest each frame and deletes those marked dead.
 * Each sprite's draw copies its shading, stencil, lights, textures and destination box into shared
 * render state on gRender, then calls one renderer draw routine. A camera per layer maps global
 * units to window pixels from the layer's view port, the camera position and zoom, and the client
 * size. The factories create sprites in the layer and derive their bounds from texture sizes.
 */
#include "Scene/zSprites.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Core/zStrings.h"
#include "Core/zSysUtils.h"
#include "Core/zUtils.h"
#include "Core/zWindow.h"
#include "Scene/zPartMask.h"

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;

// The whole part of a non-negative frame position or ratio, as a frame number.
int64_t WholePart(double aValue) { return ClampRound(std::trunc(aValue), 0, 0x7FFFFFFF); }

// The last client size with both sides positive, so a momentary zero size from the window falls
// back to the previous good size rather than to the render settings.
TzPoint2i gLastClientSize;

}  // namespace

// Prefers the live window client size, then the last positive size seen, and only then the
// configured render width and height (default-constructed settings when there is no renderer).
TzPoint2i SceneClientSize() {
  if (gRender && gRender->Window()) {
    const int32_t w = gRender->Window()->ClientWidth(), h = gRender->Window()->ClientHeight();
    if (w > 0 && h > 0) gLastClientSize = {w, h};
  }
  if (gLastClientSize.X > 0 && gLastClientSize.Y > 0) return gLastClientSize;
  const TzRenderSettings settings = gRender ? gRender->mSettings : TzRenderSettings{};
  return {settings.Width, settings.Height};
}

// The sizes and half sizes are stored before SetX and SetY are called, so those setters see the
// final size.
TzRect4f_ RectOfCentre(float aX, float aY, float aWidth, float aHeight) {
  TzRect4f_ r;
  r.fWidth = aWidth;
  r.fHeight = aHeight;
  r.fHalfWidth = aWidth * 0.5f;
  r.fHalfHeight = aHeight * 0.5f;
  r.SetX(aX);
  r.SetY(aY);
  return r;
}

// The angle is in degrees in the XY plane: 0 points along +X and 90 along +Y. The clip normals are
// recomputed so the spot test follows the new direction.
void SetSpotDirection(TzLightSource& aLight, float aAngle) {
  const float a = aAngle * kDegToRad;
  aLight.SpotDirection = {std::cos(a), std::sin(a), 0};
  UpdateSpotClipNormals(aLight);
}

// Normalises the direction in the plane, skipping the divide when the length is 0 or already 1. It
// then rotates the direction by 90 degrees plus the outer angle, one way for A and the other way
// for B, giving the normals of the cone's two edges. For example, direction (1,0) with an outer
// angle of 30 gives A = (-0.5, 0.866) and B = (-0.5, -0.866), so a point 30 degrees off the axis
// lies on A's zero line.
void UpdateSpotClipNormals(TzLightSource& aLight) {
  float x = aLight.SpotDirection.X, y = aLight.SpotDirection.Y;
  const float length = std::sqrt(x * x + y * y);
  if (length != 0 && length != 1) {
    x /= length;
    y /= length;
  }
  aLight.fClipNormal_A = {x, y};
  aLight.fClipNormal_B = {x, y};
  if (aLight.fSpotOuterAngle == 0) return;
  const float t = aLight.fSpotOuterAngle * kDegToRad;
  const float c = std::cos(t), s = std::sin(t);
  aLight.fClipNormal_A = {y * c - x * s, x * c + y * s};
  aLight.fClipNormal_B = {-x * s - y * c, y * s - x * c};
}

// ---------------------------------------------------------------------------------------------
// TzSprite

TzSprite::TzSprite(TzSpriteLayer* aSpriteLayer) : fSpriteLayer(aSpriteLayer) {
  // The layer hands out a running id for the low 24 bits of the z key; SetZOrder later puts the
  // user z order into the top byte.
  fZOrder = aSpriteLayer->TakeZID();
  mShadingSettings.NoiseValue = 0.02f;
  mShadingSettings.ReflectionScale = 1;
  mShadingSettings.ReflectionWavesScale = 1;
  mShadingSettings.ShadowMaxIntensivity = 0.4f;
  mShadingSettings.PostEffectsColorAlpha = 1;
  mShadingSettings.GlobalObjectHightlight = 1;
  // The stencil test always passes and both masks are full, so a new sprite is not held back by
  // the stencil until it is configured.
  mStencilSettings.Value = 0;
  mStencilSettings.TestMask = 0xFFFFFFFF;
  mStencilSettings.WriteMask = 0xFFFFFFFF;
  mStencilSettings.TestFunction = stf_Always;
}

// Only marks the sprite; the layer deletes it on a later Draw pass. The callback runs inside Die,
// while the sprite still exists.
void TzSprite::Die() {
  fIsDead = true;
  if (mOnDie) mOnDie(this);
}

// fLifeTimeEffect runs from 1 at birth to 0 at mLifeTime, and below 0 after that. For example,
// mLifeTime 2 at age 0.5 gives 0.75. It feeds the scale, alpha and light-intensity effects.
void TzSprite::LifeTimeStep(float aTimeDelta) {
  fAge += aTimeDelta;
  fLifeTimeEffect = 1 - fAge / mLifeTime;
  // A sprite that already died in its draw (an animation's end) is not told twice.
  if (fAge >= mLifeTime && !fIsDead) Die();
}

// Replaces only the top byte of the key and keeps the id in the low 24 bits. For example, id 5
// with z order 2 becomes 0x02000005.
void TzSprite::SetZOrder(uint8_t aValue) {
  if (aValue == ZOrder()) return;
  fZOrder = (fZOrder & 0x00FFFFFFu) | (static_cast<uint32_t>(aValue) << 24);
  fSpriteLayer->NeedSortSprites();
}

// stReflecTex locks both displacement and blur. The four displacement shaders unlock displacement
// only and leave blur as it was. Other shaders change neither lock.
void TzSprite::SetShader(TzShaderType aShader) {
  mShaderType = aShader;
  if (aShader == stReflecTex) {
    mShadingSettings.LockDisp = true;
    mShadingSettings.LockBlur = true;
  } else if (aShader == stReflecTexEx || aShader == stDispNoise || aShader == stDisp || aShader == stDispA) {
    mShadingSettings.LockDisp = false;
  }
}

// Copies the sprite's settings into the renderer, then converts the two ground lines from global Y
// to pixel Y with the camera's scale and offset. For example, 100 px per unit, an offset of 50 and
// a ground at 3 give 250.
void TzSprite::ApplyShadingAndStencil() const {
  const TzSpriteLayerCamera& camera = fSpriteLayer->Camera();
  gRender->mStencilSettings = mStencilSettings;
  gRender->mShadingSettings = mShadingSettings;
  const float zy = camera.ZoomToPixels().Y, oy = camera.PixelsOffset().Y;
  gRender->mShadingSettings.ReflectionGround = mShadingSettings.ReflectionGround * zy - oy;
  gRender->mShadingSettings.ShadowGround = mShadingSettings.ShadowGround * zy - oy;
}

// Only the two entity-light shaders use per-sprite lights, and only while the layer has lighting
// enabled.
void TzSprite::ApplyLightsWhenLit() {
  if ((mShaderType == stEntityLight || mShaderType == stEntityLightA) && fSpriteLayer->mEnableLightning)
    SetupLights();
}

// ---------------------------------------------------------------------------------------------
// TzBoxedSprite

TzBoxedSprite::TzBoxedSprite(TzSpriteLayer* aSpriteLayer) : TzSprite(aSpriteLayer) {
  // The default box is a one-unit square centred at (0.5, 0.5).
  mBounds = RectOfCentre(0.5f, 0.5f, 1, 1);
}

TzBoxedSprite::~TzBoxedSprite() {
  // The light is owned by the layer's list; removing it from there frees it.
  if (mLightSource) fSpriteLayer->DeleteLightSource(mLightSource);
}

// Any blend mode other than none, alpha and alpha-foreground locks displacement and blur. Setting
// one of those three afterwards does not unlock them.
void TzBoxedSprite::SetBlending(TzBlendMode aBlendMode) {
  mBlendMode = aBlendMode;
  if (aBlendMode != bmNone && aBlendMode != bmAlpha && aBlendMode != bmAlphaForeground) {
    mShadingSettings.LockDisp = true;
    mShadingSettings.LockBlur = true;
  }
}

void TzBoxedSprite::FitToTop() {
  const TzRect4f_& vp = fSpriteLayer->ViewPort();
  // Moves the centre down half a height from the view port's top, so the box's top edge meets it;
  // X is unchanged.
  mBounds.SetY(vp.fTop + mBounds.fHeight / 2);
}

// Tests against the camera's view port in global units. When |mAngle| is 1 or more, the box is
// tested as a square with half side halfWidth + halfHeight around its centre, which covers the box
// at any rotation. Below that, the box edges are tested directly. Edges that only touch count as
// visible.
bool TzBoxedSprite::IsVisible() const {
  const TzRect4f_& vp = fSpriteLayer->Camera().ViewPort();
  if (std::fabs(mAngle) >= 1) {
    const float r = mBounds.fHalfWidth + mBounds.fHalfHeight;
    return mBounds.fX + r >= vp.fLeft && mBounds.fX - r <= vp.fRight && mBounds.fY + r >= vp.fTop &&
           mBounds.fY - r <= vp.fBottom;
  }
  return vp.fLeft <= mBounds.fRight && vp.fRight >= mBounds.fLeft && vp.fTop <= mBounds.fBottom &&
         vp.fBottom >= mBounds.fTop;
}

TzRect4f_ TzBoxedSprite::ScreenBox() const { return fSpriteLayer->Camera().GlobalToPixels(mBounds); }

// Fills the renderer's light table with the layer's lights that can reach this sprite, in list
// order, converted to pixels. A light is skipped when its alpha is 0, when it lies farther than
// the sprite's larger half size plus its falloff distance, or, for a spot, when it fails either
// edge test. For example, half sizes 1 and 0.5 with a falloff of 2 give a reach of 3, so an offset
// of (2,2) passes because 8 <= 9. An alpha of 0 in the next slot marks the end of the table.
void TzBoxedSprite::SetupLights() {
  const TzSpriteLayerCamera& camera = fSpriteLayer->Camera();
  auto& slots = gRender->mLightningSettings.LightSources;
  const float r = std::max(mBounds.fHalfWidth, mBounds.fHalfHeight);
  const float zx = camera.ZoomToPixels().X;
  size_t taken = 0;
  for (const auto& light : fSpriteLayer->LightSources()) {
    if (taken == slots.size()) return;  // a full table has no end marker
    if (light->LightColor.A == 0) continue;
    const float dx = light->LightPosition.X - mBounds.fX, dy = light->LightPosition.Y - mBounds.fY;
    const float reach = r + light->FalloffDistance;
    if (dx * dx + dy * dy > reach * reach) continue;
    if (light->UseSpot) {
      bool outside = false;
      for (const TzPoint2f* normal : {&light->fClipNormal_B, &light->fClipNormal_A}) {
        // The sprite is treated as a disc of radius r: the offset to the light is taken from the
        // centre shifted r along the edge normal.
        float px = dx - r * normal->X, py = dy - r * normal->Y;
        const float length = std::sqrt(px * px + py * py);
        if (length != 1 && length != 0) {
          px /= length;
          py /= length;
        }
        if (normal->X * px + normal->Y * py > 0) {
          outside = true;
          break;
        }
      }
      if (outside) continue;
    }
    // The light is copied whole, then its position goes to pixels and its distance-like fields are
    // scaled by the horizontal zoom only.
    TzLightSource& slot = slots[taken++];
    slot = *light;
    slot.LightPosition = camera.GlobalToPixels(light->LightPosition);
    slot.FalloffDistance *= zx;
    slot.ShadowLinearFalloff *= zx;
    slot.ShadowLightZOffset *= zx;
    slot.ShadowLightYOffset *= zx;
  }
  if (taken < slots.size()) slots[taken].LightColor.A = 0;
}

// Returns whether the caller should draw. A sprite that drops shadows is still processed off
// screen, with ForceDrawOnlyShadows telling the renderer to draw only its shadow. A sprite without
// shadows is dropped when it is off screen.
bool TzBoxedSprite::BeginTexturedDraw() {
  const bool visible = IsVisible();
  const bool shadowsOnly = mShadingSettings.DropShadows;
  if (shadowsOnly) {
    gRender->mTextureDrawRect.ForceDrawOnlyShadows = !visible;
  } else if (!visible) {
    return false;
  }
  ApplyShadingAndStencil();
  ApplyLightsWhenLit();
  if (shadowsOnly && gRender->mTextureDrawRect.ForceDrawOnlyShadows &&
      gRender->mLightningSettings.LightSources[0].LightColor.A == 0) {
    gRender->mTextureDrawRect.ForceDrawOnlyShadows = false;  // no light in reach casts a shadow
    return false;
  }
  return true;
}

// With the light-intensity effect, the attached light fades with the sprite: its alpha is the life
// effect, 1 at birth and 0 at mLifeTime.
void TzBoxedSprite::ApplyLifeTimeLight() {
  if (InSet(mLifeTimeEffect, lteLightIntensivity) && mLightSource) mLightSource->LightColor.A = fLifeTimeEffect;
}

TzColor4f TzBoxedSprite::DrawColor() const { return mColor * mMulColor; }

// ---------------------------------------------------------------------------------------------
// TzCustomTextureSprite

TzString NormalMapName(const TzString& aName) { return WithTextureFlags(aName, u"N"); }

namespace {

// Replaces the texture in aSlot by the one named aName (none for the empty name).
void ReplaceTexture(TzTexture*& aSlot, const TzString& aName) {
  // When the loaded file name already matches, the texture is kept without a reload. This includes
  // an empty slot asked for the empty name.
  const TzString current = aSlot ? aSlot->FileName() : TzString();
  if (SameText(current, aName)) return;
  if (aSlot) {
    // The slot is cleared before Release, so it never points at a released texture.
    TzTexture* old = aSlot;
    aSlot = nullptr;
    old->Release();
  }
  // The empty name leaves the slot null.
  if (!aName.empty()) aSlot = gRender->LoadTexture(aName);
}

}  // namespace

TzCustomTextureSprite::~TzCustomTextureSprite() {
  if (fTexture0) fTexture0->Release();
  if (fTexture1) fTexture1->Release();
}

void TzCustomTextureSprite::SetImage0(const TzString& aName) { ReplaceTexture(fTexture0, aName); }

void TzCustomTextureSprite::SetImage1(const TzString& aName) { ReplaceTexture(fTexture1, aName); }

// With a first name, slot 0 gets that name and slot 1 gets the second name with the N flag from
// NormalMapName. Without a first name, the N-flagged second name goes into slot 0 and slot 1 is
// emptied. For example, ("", "hero") puts NormalMapName("hero") into slot 0.
void TzCustomTextureSprite::SetupImages(const TzString& aFileName0, const TzString& aFileName1) {
  if (!aFileName0.empty()) {
    SetImage0(aFileName0);
    SetImage1(aFileName1.empty() ? TzString() : NormalMapName(aFileName1));
  } else {
    SetImage0(aFileName1.empty() ? TzString() : NormalMapName(aFileName1));
    SetImage1(TzString());
  }
}

TzString TzCustomTextureSprite::Image0() const { return fTexture0 ? fTexture0->FileName() : TzString(); }

TzString TzCustomTextureSprite::Image1() const { return fTexture1 ? fTexture1->FileName() : TzString(); }

void TzCustomTextureSprite::ApplyTextures() const {
  gRender->SetTexture1(fTexture1);
  gRender->SetTexture0(fTexture0);
  gRender->SetBlending(mBlendMode);
  gRender->SetShaderType(mShaderType);
}

// A texture with a zero side counts as no picture, which stops both image draws and particle
// simulation.
bool TzCustomTextureSprite::HasPicture() const {
  return fTexture0 && fTexture0->Width() > 0 && fTexture0->Height() > 0;
}

// ---------------------------------------------------------------------------------------------
// TzTextureSprite

bool TzTextureSprite::BeginImageDraw() {
  // BeginTexturedDraw sets shading, stencil and lights before the textures and the draw rectangle
  // are filled in.
  if (!HasPicture() || !BeginTexturedDraw()) return false;
  ApplyLifeTimeLight();
  ApplyTextures();
  auto& r = gRender->mTextureDrawRect;
  r.Dst = ScreenBox();
  // Scaling by the life effect keeps the centre. For example, a 100 by 50 px box at an effect of
  // 0.5 draws 50 by 25 px around the same point.
  if (InSet(mLifeTimeEffect, lteScale))
    r.Dst = RectOfCentre(r.Dst.fX, r.Dst.fY, r.Dst.fWidth * fLifeTimeEffect, r.Dst.fHeight * fLifeTimeEffect);
  r.Angle = mAngle;
  r.Flipping = mFlipping;
  r.Color = DrawColor();
  if (InSet(mLifeTimeEffect, lteAlpha)) r.Color.A *= fLifeTimeEffect;
  return true;
}

void TzTextureSprite::Draw(float) {
  if (!BeginImageDraw()) return;
  auto& r = gRender->mTextureDrawRect;
  TzRect4f_ src;
  // The far edges are set at the last pixel index, for example 255 for a 256-pixel-wide texture.
  src.SetRight(static_cast<float>(fTexture0->Width() - 1));
  src.SetBottom(static_cast<float>(fTexture0->Height() - 1));
  r.Src = src;
  r.TextureRepeat = mTextureRepeat;
  r.RepeatOffset = mRepeatOffset;
  r.RepeatScale = mRepeatScale;
  gRender->DrawTexturedRect();
}

// ---------------------------------------------------------------------------------------------
// TzPatternTextureSprite

void TzPatternTextureSprite::Draw(float) {
  if (!HasPicture()) return;
  if (!BeginTexturedDraw()) return;
  ApplyTextures();
  auto& r = gRender->mTextureDrawRect;
  r.Dst = ScreenBox();
  // The source is the destination box itself, in pixels, shifted by mRepeatOffset, with repeat on.
  // The part of the pattern that shows therefore follows the box's screen position.
  r.Src = RectOfCentre(r.Dst.fX + mRepeatOffset.X, r.Dst.fY + mRepeatOffset.Y, r.Dst.fWidth, r.Dst.fHeight);
  r.Angle = mAngle;
  r.Color = DrawColor();
  r.TextureRepeat = true;
  // The offset is already in the source rectangle; none may be left over from another sprite.
  r.RepeatOffset = {0, 0};
  r.RepeatScale = mRepeatScale;
  r.Flipping = mFlipping;
  gRender->DrawTexturedRect();
}

// ---------------------------------------------------------------------------------------------
// TzSheetFrames

uint32_t SheetFramesCount(const TzTexture* aTexture, uint16_t aFrameWidth, uint16_t aFrameHeight) {
  if (!aTexture || aFrameWidth == 0 || aFrameHeight == 0) return 0;
  const double columns = static_cast<double>(aTexture->Width()) / aFrameWidth;
  const double rows = static_cast<double>(aTexture->Height()) / aFrameHeight;
  return static_cast<uint32_t>(WholePart(columns * rows));
}

void TzSheetFrames::SetAnimStopToLastFrame() {
  fAnimStop = static_cast<uint16_t>(FramesCount() - 1);  // 0xFFFF without frames
}

// Resets the range to the whole sheet, the position to 0 and the speed to 10.
void TzSheetFrames::RestartFrames() {
  fAnimStart = 0;
  SetAnimStopToLastFrame();
  fAnimPos = 0;
  mAnimSpeed = 10;
  FramesChanged();
}

void TzSheetFrames::SetFrameWidth(uint16_t aValue) {
  fFrameWidth = aValue;
  SetAnimStopToLastFrame();
  FramesChanged();
}

void TzSheetFrames::SetFrameHeight(uint16_t aValue) {
  fFrameHeight = aValue;
  SetAnimStopToLastFrame();
  FramesChanged();
}

// The start is clamped to the last frame and to fAnimStop, and kept at least 0. For example, 8
// frames with a stop of 5 and a request of 7 give 5. The position is pulled up to the new start.
void TzSheetFrames::SetAnimStart(uint16_t aValue) {
  int64_t v = aValue;
  v = std::min<int64_t>(v, static_cast<int64_t>(FramesCount()) - 1);
  v = std::max<int64_t>(std::min<int64_t>(v, fAnimStop), 0);
  fAnimStart = static_cast<uint16_t>(v);
  if (fAnimPos < fAnimStart) fAnimPos = fAnimStart;
  FramesChanged();
}

// The stop is clamped to the last frame, then never set below the start, so the start wins on a
// short sheet. For example, 4 frames with a start of 2 and a request of 9 give 3. The position is
// pulled down to the new stop.
void TzSheetFrames::SetAnimStop(uint16_t aValue) {
  int64_t v = aValue;
  v = std::min<int64_t>(v, static_cast<int64_t>(FramesCount()) - 1);
  v = std::max<int64_t>(v, fAnimStart);
  fAnimStop = static_cast<uint16_t>(v);
  if (fAnimPos >= fAnimStop) fAnimPos = fAnimStop;
  FramesChanged();
}

void TzSheetFrames::SetAnimPos(float aValue) {
  fAnimPos = std::clamp(aValue, static_cast<float>(fAnimStart), static_cast<float>(fAnimStop));
  // A NaN value passes through std::clamp unchanged and is replaced here by the start.
  if (std::isnan(fAnimPos)) fAnimPos = fAnimStart;
}

// Truncates the position; for example, 3.9 is frame 3.
uint16_t TzSheetFrames::AnimFrame() const { return static_cast<uint16_t>(WholePart(fAnimPos)); }

// ---------------------------------------------------------------------------------------------
// TzAnimTextureSprite

void TzAnimTextureSprite::SetImage0(const TzString& aName) {
  TzTextureSprite::SetImage0(aName);
  RestartFrames();
  fNewAnim = true;
  mAnimActive = true;
}

// Resumes from the current position, but restarts from the start frame, with a fresh frame
// callback, if it had stopped on the stop frame.
void TzAnimTextureSprite::Play() {
  mAnimActive = true;
  if (AnimFrame() == fAnimStop) {
    fAnimPos = fAnimStart;
    fNewAnim = true;
  }
}

// Rewinds to the start; while inactive, the next Animate copies that frame into fFrame.
void TzAnimTextureSprite::Stop() {
  mAnimActive = false;
  fAnimPos = fAnimStart;
}

// Advances the position by |speed| × delta; mBackPlay sets the direction, not the sign of the
// speed. Passing the stop frame either loops back to the start, flipping the direction for
// ping-pong, or parks on the stop frame, calls mOnStop and may die. While playing back, the shown
// frame is mirrored within the range: with a start of 2 and a stop of 5, position frame 3 shows 4.
// Any callback may kill the sprite, so each one is followed by an IsDead check.
void TzAnimTextureSprite::Animate(float aTimeDelta) {
  if (!mAnimActive) {
    fFrame = AnimFrame();
    return;
  }
  if (fNewAnim) {
    fNewAnim = false;
    RunCallback(mOnFrame);
    if (IsDead()) return;
  }
  fAnimPos += std::fabs(mAnimSpeed) * aTimeDelta;
  // Only passing the whole part of the stop frame counts: with a stop of 5, a position of 5.99
  // still shows frame 5.
  if (WholePart(fAnimPos) > fAnimStop) {
    if (mAnimLoop) {
      fAnimPos = fAnimStart;
      if (mPingPong) mBackPlay = !mBackPlay;
    } else {
      mAnimActive = false;
      fAnimPos = fAnimStop;
      RunCallback(mOnStop);
      if (IsDead()) return;
      if (mAutoDie) Die();
    }
  }
  const uint16_t previous = fFrame;
  fFrame = AnimFrame();
  if (mBackPlay) fFrame = static_cast<uint16_t>(fAnimStop + fAnimStart - fFrame);
  if (fFrame != previous) {
    RunCallback(mOnFrame);
    if (IsDead()) return;
  }
  // A pause frame of 0 means none. The test uses the displayed frame, so mirrored frames count.
  if (mAutoPauseFrame > 0 && mAutoPauseFrame == fFrame) Pause();
  if (mAutoPauseFrameEx > 0 && mAutoPauseFrameEx == fFrame) Pause();
}

void TzAnimTextureSprite::RunCallback(const TzCallbackObj& aCallback) {
  // From a copy: the callback may replace the sprite's callbacks (a character changing its
  // animation), which would free the one running.
  if (!aCallback) return;
  const TzCallbackObj callback = aCallback;
  callback();
}

void TzAnimTextureSprite::Draw(float aTimeDelta) {
  if (!fTexture0) return;
  // The animation runs on while the sprite is off screen.
  Animate(aTimeDelta);
  if (!BeginImageDraw()) return;
  auto& r = gRender->mTextureDrawRect;
  r.TextureRepeat = false;
  // The renderer takes the source rectangle from the frame.
  r.Src = RectOfCentre(0, 0, static_cast<float>(fTexture0->Width() - 1), static_cast<float>(fTexture0->Height() - 1));
  auto& f = gRender->mTextureDrawRectFrame;
  f.Frame = fFrame;
  f.FrameWidth = fFrameWidth;
  f.FrameHeight = fFrameHeight;
  f.FrameOffsetBorder = mFrameOffsetBorder;
  gRender->DrawTexturedRectFrame();
}

// ---------------------------------------------------------------------------------------------
// TzRect4fSprite

void TzRect4fSprite::Draw(float) {
  // There is no shadow-only path here: an off-screen rectangle draws nothing. Both textures are
  // unbound, and the border colour is tinted by mMulColor only.
  if (!IsVisible()) return;
  ApplyLifeTimeLight();
  ApplyShadingAndStencil();
  ApplyLightsWhenLit();
  gRender->SetTexture0(nullptr);
  gRender->SetTexture1(nullptr);
  gRender->SetBlending(mBlendMode);
  gRender->SetShaderType(mShaderType);
  auto& r = gRender->mRenderDrawRect;
  r.Dst = ScreenBox();
  r.Angle = mAngle;
  r.Color = DrawColor();
  r.Options = mOptions;
  r.BorderWidth = mBorderWidth;
  r.BorderColor = mMulColor * mBorderColor;
  gRender->DrawRect();
}

// ---------------------------------------------------------------------------------------------
// TzSpriteLayerCamera

TzSpriteLayerCamera::TzSpriteLayerCamera(TzSpriteLayer* aSpriteLayer) : fSpriteLayer(aSpriteLayer) {
  // The layer's view port must already be set; TzSpriteLayer's constructor sets it before creating
  // the camera.
  UpdateViewPort();
}

void TzSpriteLayerCamera::SetPosition(const TzPoint2f& aValue) {
  fPosition = aValue;
  UpdateViewPort();
}

void TzSpriteLayerCamera::DoMove(float aX, float aY) {
  fPosition.X += aX;
  fPosition.Y += aY;
  UpdateViewPort();
}

void TzSpriteLayerCamera::DoZoomedMove(float aX, float aY) {
  // The step is scaled by the inverse zoom, so at zoom 2 the camera moves half as far as DoMove
  // would.
  fPosition.X += aX * fInvZoom.X;
  fPosition.Y += aY * fInvZoom.Y;
  UpdateViewPort();
}

void TzSpriteLayerCamera::SetZoom(const TzPoint2f& aValue) {
  // Each axis is accepted only strictly between 0.01 and 100. An out-of-range axis keeps its old
  // zoom while the other axis still changes.
  if (aValue.X > 0.01f && aValue.X < 100) {
    fZoom.X = aValue.X;
    fInvZoom.X = 1 / aValue.X;
  }
  if (aValue.Y > 0.01f && aValue.Y < 100) {
    fZoom.Y = aValue.Y;
    fInvZoom.Y = 1 / aValue.Y;
  }
  UpdateViewPort();
}

// Relative: 0.1 grows both axes by 10% and -0.1 shrinks them by 10%, each result still passing
// SetZoom's range check.
void TzSpriteLayerCamera::DoZoom(float aZoom) { SetZoom({fZoom.X * (1 + aZoom), fZoom.Y * (1 + aZoom)}); }

// The layer view port is moved by the camera position, then its centre and size are divided by the
// zoom. Pixels per unit are the client size over the view size, and the offset is the view's left
// and top in pixels, so the view's top-left lands at pixel 0. For example, a view 16 wide on a
// 1280 px client gives 80 px per unit.
void TzSpriteLayerCamera::UpdateViewPort() {
  const TzRect4f_& layer = fSpriteLayer->ViewPort();
  fViewPort = RectOfCentre((layer.fX + fPosition.X) * fInvZoom.X, (layer.fY + fPosition.Y) * fInvZoom.Y,
                           layer.fWidth * fInvZoom.X, layer.fHeight * fInvZoom.Y);
  const TzPoint2i client = SceneClientSize();
  fZoomToPixels = {client.X / fViewPort.fWidth, client.Y / fViewPort.fHeight};
  fPixelsOffset = {fViewPort.fLeft * fZoomToPixels.X, fViewPort.fTop * fZoomToPixels.Y};
}

TzPoint2f TzSpriteLayerCamera::GlobalToPixels(float aX, float aY) const {
  return {aX * fZoomToPixels.X - fPixelsOffset.X, aY * fZoomToPixels.Y - fPixelsOffset.Y};
}

TzPoint3f TzSpriteLayerCamera::GlobalToPixels(const TzPoint3f& aPoint) const {
  const TzPoint2f p = GlobalToPixels(aPoint.X, aPoint.Y);
  return {p.X, p.Y, aPoint.Z};
}

TzRect4f_ TzSpriteLayerCamera::GlobalToPixels(const TzRect4f_& aRect) const {
  const TzPoint2f centre = GlobalToPixels(aRect.fX, aRect.fY);
  return RectOfCentre(centre.X, centre.Y, aRect.fWidth * fZoomToPixels.X, aRect.fHeight * fZoomToPixels.Y);
}

// Scale only, with no offset, for sizes and distances.
TzPoint2f TzSpriteLayerCamera::GlobalToPixels_(float aX, float aY) const {
  return {aX * fZoomToPixels.X, aY * fZoomToPixels.Y};
}

TzPoint2f TzSpriteLayerCamera::PixelsToGlobal(float aX, float aY) const {
  // The inverse of the point form of GlobalToPixels.
  return {(aX + fPixelsOffset.X) / fZoomToPixels.X, (aY + fPixelsOffset.Y) / fZoomToPixels.Y};
}

// ---------------------------------------------------------------------------------------------
// TzSpriteLayer

TzSpriteLayer::TzSpriteLayer() {
  const TzPoint2i client = SceneClientSize();
  // The view port is 10 units high and centred at the origin, with its width following the
  // client's aspect: 1920 by 1080 gives 17.78 by 10.
  const float width = client.Y > 0 ? 10.0f * client.X / client.Y : 10.0f;
  fViewPort = RectOfCentre(0, 0, width, 10);
  fCamera = std::make_unique<TzSpriteLayerCamera>(this);
  mGlobalLightning.MinimumLevel = 0;
  mGlobalLightning.Highlight = 1;
  mGlobalLightning.LightDirection = {0, 0, 0};
  mGlobalLightning.LightColor = {1, 1, 1};
  mGlobalLightning.UseShadowStencilTest = false;
}

TzSpriteLayer::~TzSpriteLayer() {
  Clear();  // sprites first: boxed sprites delete their own lights
  while (!fLightSources.empty()) fLightSources.pop_back();
}

void TzSpriteLayer::Clear() {
  // One at a time from the end: a destructor may still look at the layer's list.
  while (!fSprites.empty()) {
    // The sprite is moved out and popped before it is destroyed, so during its destructor the list
    // no longer holds it.
    std::unique_ptr<TzSprite> sprite = std::move(fSprites.back());
    fSprites.pop_back();
    sprite.reset();
  }
}

// Every new id marks the list for sorting, since the new sprite is not yet in order. Ids wrap
// after 24 bits.
uint32_t TzSpriteLayer::TakeZID() {
  const uint32_t id = fZIDGen & 0x00FFFFFFu;
  ++fZIDGen;
  fNeedSortSprites = true;
  return id;
}

void TzSpriteLayer::SetViewPort(const TzRect4f_& aValue) {
  fViewPort = aValue;
  // The camera derives its view from the layer's, so it is refreshed at once.
  fCamera->UpdateViewPort();
}

// Sorts only after a z key changed or an id was taken. Dead sprites are removed when reached, so
// one killed in its own draw or LifeTimeStep goes in the next frame. LifeTimeStep also runs for
// inactive sprites.
void TzSpriteLayer::Draw(float aTimeDelta) {
  if (!mActive) return;
  if (fNeedSortSprites) {
    fNeedSortSprites = false;
    std::sort(fSprites.begin(), fSprites.end(),
              [](const std::unique_ptr<TzSprite>& a, const std::unique_ptr<TzSprite>& b) {
                return a->SortKey() > b->SortKey();
              });
  }
  if (mEnableLightning) {
    gRender->mLightningSettings.Global = mGlobalLightning;
    gRender->mLightningSettings.Global.LightDirection.Z = -mGlobalLightning.LightDirection.Z;
  }
  // By index from the end: sprites made meanwhile are appended and wait for the next frame.
  for (size_t i = fSprites.size(); i-- > 0;) {
    TzSprite* sprite = fSprites[i].get();
    if (sprite->IsDead()) {
      std::unique_ptr<TzSprite> dead = std::move(fSprites[i]);
      // Erasing index i shifts only the later entries, which were already visited, so the
      // countdown stays correct.
      fSprites.erase(fSprites.begin() + static_cast<std::ptrdiff_t>(i));
      dead.reset();
      continue;
    }
    if (sprite->mActive) sprite->Draw(aTimeDelta);
    sprite->LifeTimeStep(aTimeDelta);
  }
}

PzLightSource TzSpriteLayer::NewLightSource() {
  auto light = std::make_unique<TzLightSource>();
  // New lights start with an alpha of 0, so SetupLights skips them until a colour with alpha is
  // set. The returned pointer stays valid until DeleteLightSource or the layer's destruction.
  light->LightColor = {1, 1, 1, 0};
  light->FalloffDistance = 1;
  light->Highlight = 1;
  light->ShadowLinearFalloff = 1.5f;
  light->ShadowLightZOffset = 1.5f;
  light->ShadowLightYOffset = 0;
  light->ShadowLightXOffsetMult = 1;
  light->ShadowIntensivity = 1;
  fLightSources.push_back(std::move(light));
  return fLightSources.back().get();
}

void TzSpriteLayer::DeleteLightSource(PzLightSource aLightSource) {
  // Frees the matching light; a pointer that is not in the list removes nothing.
  std::erase_if(fLightSources, [aLightSource](const std::unique_ptr<TzLightSource>& l) { return l.get() == aLightSource; });
}

void TzSpriteLayer::UpdateParticlesMaskScale(TzParticlesAreaMask& aMask, float aWidth, float aHeight) const {
  const int32_t w = aMask.MaskData().Width(), h = aMask.MaskData().Height();
  if (w <= 0 || h <= 0) return;
  const float y = aHeight / static_cast<float>(h);
  // The scale maps mask pixels to the given size. kSizeAspectOfOther for the width reuses the
  // height scale. For example, a mask 50 px high and a height of 5 give 0.1.
  aMask.mMaskScale = {aWidth == kSizeAspectOfOther ? y : aWidth / static_cast<float>(w), y};
}

// ---------------------------------------------------------------------------------------------
// Factories

namespace {

// A size argument of NewImage: non-negative sizes as given, small negative values divide the
// texture's pixels, large negative values take its share of a reference screen, and the
// sentinels take the view port or keep the texture's aspect.
float ImageWidth(float aWidth, float aHeight, float tw, float th, float zx, float aViewWidth) {
  if (aWidth >= 0) return aWidth;
  // For example, -2 with a 256 px texture at 64 px per unit gives 256 / (2 × 64) = 2 units.
  if (aWidth > -10) return tw / (std::fabs(aWidth) * zx);
  if (aWidth == kSizeViewPort) return aViewWidth;
  if (aWidth == kSizeAspectOfOther) return std::fabs(aHeight) / th * tw;
  // For example, -1920 for a 480 px texture on a view 16 wide gives 480 / 1920 × 16 = 4 units.
  return tw / std::fabs(aWidth) * aViewWidth;
}

float ImageHeight(float aWidth, float aHeight, float aComputedWidth, float tw, float th, float zy,
                  float aViewHeight) {
  if (aHeight >= 0) return aHeight;
  if (aHeight > -10) return th / (std::fabs(aHeight) * zy);
  if (aHeight == kSizeViewPort) return aViewHeight;
  // kSizeKeepAspect is handled only for the height, where it follows the width just computed.
  if (aHeight == kSizeKeepAspect) return aComputedWidth / tw * th;
  if (aHeight == kSizeAspectOfOther) return std::fabs(aWidth) / tw * th;
  return th / std::fabs(aHeight) * aViewHeight;
}

}  // namespace

TzTextureSprite* TzSpriteLayer::NewImage(const TzString& aImage0, const TzString& aImage1, float aPosX, float aPosY,
                                         float aWidth, float aHeight, uint8_t aZOrder) {
  auto* sprite = NewSprite<TzTextureSprite>();
  sprite->SetupImages(aImage0, aImage1);
  sprite->SetZOrder(aZOrder);
  TzTexture* texture = sprite->Texture0();
  // Without a texture, the sprite keeps its default box.
  if (!texture) return sprite;
  const float tw = static_cast<float>(texture->Width()), th = static_cast<float>(texture->Height());
  // Sizes use the camera's pixels per unit at the time of creation.
  const TzPoint2f& zoom = fCamera->ZoomToPixels();
  const float w = ImageWidth(aWidth, aHeight, tw, th, zoom.X, fViewPort.fWidth);
  const float h = ImageHeight(aWidth, aHeight, w, tw, th, zoom.Y, fViewPort.fHeight);
  sprite->mBounds = RectOfCentre(aPosX, aPosY, w, h);
  return sprite;
}

TzTextureSprite* TzSpriteLayer::NewImage_(const TzString& aImage0, const TzString& aImage1, float aPosX,
                                          float aPosY, float aWidth, float aHeight, uint8_t aZOrder) {
  auto* sprite = NewSprite<TzTextureSprite>();
  sprite->SetupImages(aImage0, aImage1);
  sprite->SetZOrder(aZOrder);
  // Like NewImage, but position and size are divided by 120 and otherwise taken as given; for
  // example, 240 becomes 2.
  if (sprite->Texture0()) sprite->mBounds = RectOfCentre(aPosX / 120, aPosY / 120, aWidth / 120, aHeight / 120);
  return sprite;
}

TzPatternTextureSprite* TzSpriteLayer::NewPattern(const TzString& aImage0, const TzString& aImage1, float aPosX,
                                                  float aPosY, float aWidth, float aHeight, uint8_t aZOrder) {
  auto* sprite = NewSprite<TzPatternTextureSprite>();
  sprite->SetupImages(aImage0, aImage1);
  sprite->SetZOrder(aZOrder);
  sprite->mBounds = RectOfCentre(aPosX, aPosY, aWidth == kPatternSizeViewPort ? fViewPort.fWidth : aWidth,
                                 aHeight == kPatternSizeViewPort ? fViewPort.fHeight : aHeight);
  return sprite;
}

TzRect4fSprite* TzSpriteLayer::NewRect(const TzColor4f& aColor, float aPosX, float aPosY, float aWidth,
                                       float aHeight, uint8_t aZOrder) {
  auto* sprite = NewSprite<TzRect4fSprite>();
  sprite->mColor = aColor;
  sprite->SetZOrder(aZOrder);
  sprite->mBounds = RectOfCentre(aPosX, aPosY, aWidth == kSizeViewPort ? fViewPort.fWidth : aWidth,
                                 aHeight == kSizeViewPort ? fViewPort.fHeight : aHeight);
  return sprite;
}

TzAnimTextureSprite* TzSpriteLayer::NewAnim(const TzString& aImage0, const TzString& aImage1, float aPosX,
                                            float aPosY, float aWidth, float aHeight, uint8_t aZOrder,
                                            uint16_t aPatternWidth, uint16_t aPatternHeight, float aAnimSpeed) {
  auto* sprite = NewSprite<TzAnimTextureSprite>();
  sprite->SetupImages(aImage0, aImage1);
  sprite->SetZOrder(aZOrder);
  sprite->mBounds = RectOfCentre(aPosX, aPosY, aWidth, aHeight);
  sprite->SetFrameWidth(aPatternWidth);
  sprite->SetFrameHeight(aPatternHeight);
  sprite->mAnimSpeed = aAnimSpeed;
  return sprite;
}

TzAnimTextureSprite* TzSpriteLayer::NewAnim_(const TzString& aImage0, const TzString& aImage1, float aPosX,
                                             float aPosY, float aWidth, float aHeight, uint8_t aZOrder,
                                             uint16_t aPatternWidth, uint16_t aPatternHeight, float aAnimSpeed) {
  return NewAnim(aImage0, aImage1, aPosX / 120, aPosY / 120, aWidth / 120, aHeight / 120, aZOrder, aPatternWidth,
                 aPatternHeight, aAnimSpeed);
}

TzAnimTextureSprite* TzSpriteLayer::NewAnimF(const TzString& aImage0, const TzString& aImage1, float aPosX,
                                             float aPosY, float aWidth, float aHeight, uint8_t aZOrder,
                                             uint16_t aHorFrames, uint16_t aVertFrames, float aAnimSpeed) {
  // Created with 1 by 1 frames; the frame size then becomes the texture size divided by the
  // counts. For example, 512 by 256 with 4 by 2 frames gives 128 by 128 cells.
  auto* sprite = NewAnim(aImage0, aImage1, aPosX, aPosY, aWidth, aHeight, aZOrder, 1, 1, aAnimSpeed);
  TzTexture* texture = sprite->Texture0();
  // Without a texture or with no frames there is nothing to divide: the cell stays as it is.
  if (texture && aHorFrames > 0 && aVertFrames > 0) {
    sprite->SetFrameWidth(static_cast<uint16_t>(texture->Width() / aHorFrames));
    sprite->SetFrameHeight(static_cast<uint16_t>(texture->Height() / aVertFrames));
  }
  return sprite;
}

// ---------------------------------------------------------------------------------------------
// TzParticlesSprite

TzParticlesSprite::TzParticlesSprite(TzSpriteLayer* aSpriteLayer) : TzCustomTextureSprite(aSpriteLayer) {}

TzParticlesSprite::~TzParticlesSprite() = default;

// Replaces any earlier particle system.
void TzParticlesSprite::InitParticles(int32_t aMaxCount) { fParticles = std::make_unique<TzParticles>(aMaxCount); }

static uint8_t ColorByte(float aComponent) {
  // Maps 0..1 to a byte by truncation: 0.5 gives 127.
  return static_cast<uint8_t>(ClampRound(std::trunc(aComponent * 255.0f), 0, 255));
}

void TzParticlesSprite::AddParticlesState(float aStartAge, float aScale, float aColorR, float aColorG, float aColorB,
                                          float aColorA) {
  AddParticlesStateEx(aStartAge, aScale, aScale, aColorR, aColorG, aColorB, aColorA);
}

void TzParticlesSprite::AddParticlesStateEx(float aStartAge, float aScaleX, float aScaleY, float aColorR,
                                            float aColorG, float aColorB, float aColorA) {
  // Adding a state before InitParticles creates a system for 100 particles.
  if (!fParticles) InitParticles(100);
  TzParticleState key;
  key.StartAge = aStartAge;
  key.Scale = {aScaleX, aScaleY};
  key.Color = {ColorByte(aColorR), ColorByte(aColorG), ColorByte(aColorB), ColorByte(aColorA)};
  fParticles->AddState(key);
}

void TzParticlesSprite::SetInterpolation(float aMinimumUpdatesPerSecondCount) {
  // For example, 60 gives a fixed step of 1/60 s in Simulate; 0 gives infinity, which Simulate
  // treats as no fixed step.
  fDeltaInterpolationStep = 1.0f / aMinimumUpdatesPerSecondCount;
}

// The count due is the rate times the accumulated time, truncated. The emitted share of time is
// subtracted, so fractions carry over: 30 per second over 0.1 s gives 3 and leaves 0.1 - 3/30 = 0.
// A random amount from Random over n × aRandomDelayEffect is then held back.
int32_t TzParticlesSprite::TimeEmit(float aCountPerSec, float aRandomDelayEffect) {
  if (!std::isfinite(aCountPerSec) || aCountPerSec <= 0) return 0;
  const int32_t n = static_cast<int32_t>(WholePart(aCountPerSec * fLastEmitTime));
  if (n == 0) return 0;
  fLastEmitTime -= static_cast<float>(n) / aCountPerSec;
  const int64_t spread = std::isfinite(aRandomDelayEffect) ? WholePart(n * aRandomDelayEffect) : 0;
  return n - static_cast<int32_t>(Random(static_cast<uint32_t>(spread)));
}

// Runs the emitter through its whole life in 0.1 s steps, LifeTime × 10 plus one steps, calling
// mOnUpdate each step so it can emit. For example, a LifeTime of 2 gives 21 steps. A negative or
// NaN life runs no steps.
void TzParticlesSprite::PreWarm() {
  const float k = std::trunc(fParticles->mEmitter.LifeTime * 10.0f);
  if (!(k >= 0)) return;
  for (int64_t i = 0; i <= static_cast<int64_t>(k); ++i) {
    if (mOnUpdate) mOnUpdate(*this);
    fParticles->Update(0.1f);
    fLastEmitTime += 0.1f;
  }
}

bool TzParticlesSprite::Simulate(float aTimeDelta) {
  if (!fParticles || !HasPicture()) return false;
  const float dt = SaneTimeDelta(aTimeDelta);
  if (!fParticles->ActiveParticles()) PreWarm();
  if (mOnUpdate) mOnUpdate(*this);
  const float s = fDeltaInterpolationStep;
  if (s > 0 && std::isfinite(s)) {
    fDeltaAccumulator += dt;
    while (fDeltaAccumulator > s) {
      fDeltaAccumulator -= s;
      fParticles->Update(s);
    }
  } else {
    fParticles->Update(dt);
  }
  fLastEmitTime += dt;
  return true;
}

// With a cache, the animated path is used. The renderer fills the cache on the first draw and that
// result is copied back, so later frames pass it in again.
void TzParticlesSprite::DrawParticles(TzArrayOfQuad* aFramesCache) {
  ApplyLifeTimeLight();
  ApplyShadingAndStencil();
  ApplyLightsWhenLit();
  ApplyTextures();
  const TzSpriteLayerCamera& camera = fSpriteLayer->Camera();
  const TzPoint2f zoom = camera.ZoomToPixels();
  auto& d = gRender->mTextureDrawParticles;
  d.Particles = fParticles.get();
  d.Emitter = camera.GlobalToPixels(mBounds.fX, mBounds.fY);
  d.ParticleSize = {mBounds.fWidth * zoom.X, mBounds.fHeight * zoom.Y};
  d.Zoom = zoom;
  d.EmiterColor = DrawColor();
  if (!aFramesCache) {
    d.FramesCache.clear();
    gRender->DrawTexturedParticles();
    return;
  }
  d.FramesCache = *aFramesCache;
  gRender->DrawTexturedParticlesAnim();
  if (aFramesCache->empty()) *aFramesCache = d.FramesCache;
}

void TzParticlesSprite::DieWhenEmpty() {
  if (mAutoDie) Die();
}

// When the last particle is gone, the sprite dies only with mAutoDie; otherwise it stays and the
// next Simulate prewarms again.
void TzParticlesSprite::Draw(float aTimeDelta) {
  if (!Simulate(aTimeDelta)) return;
  if (fParticles->ActiveParticles())
    DrawParticles(nullptr);
  else
    DieWhenEmpty();
}

// Unlike the boxed version, this takes every light in the sprite's own list with no reach or spot
// test, and scales only the falloff.
void TzParticlesSprite::SetupLights() {
  const TzSpriteLayerCamera& camera = fSpriteLayer->Camera();
  auto& slots = gRender->mLightningSettings.LightSources;
  size_t taken = 0;
  for (const PzLightSource light : fLightSources) {
    if (taken == slots.size()) return;  // a full table has no end marker
    TzLightSource& slot = slots[taken++];
    slot = *light;
    slot.LightPosition = camera.GlobalToPixels(light->LightPosition);
    slot.FalloffDistance *= camera.ZoomToPixels().X;
  }
  if (taken < slots.size()) slots[taken].LightColor.A = 0;
}

// ---------------------------------------------------------------------------------------------
// TzAnimParticlesSprite

TzAnimParticlesSprite::TzAnimParticlesSprite(TzSpriteLayer* aSpriteLayer)
    : TzParticlesSprite(aSpriteLayer), TzSheetFrames(fTexture0) {
  // Animated particle sprites do not die when they run empty unless this is changed.
  mAutoDie = false;
}

void TzAnimParticlesSprite::SetImage0(const TzString& aName) {
  TzParticlesSprite::SetImage0(aName);
  RestartFrames();
  // A zero-sized texture is reported to the user; it also makes HasPicture false, so nothing is
  // simulated.
  if (fTexture0 && (fTexture0->Width() == 0 || fTexture0->Height() == 0))
    ShowMessageBox(u"Texture \"" + aName + u"\"have zero size!");
}

// A particle whose age equals the delta counts as born this step. With mRandomFirstFrame it gets a
// random start frame and does not advance. Other particles advance by delta × speed. Looping
// subtracts the frame count once, so 8 frames at 8.3 becomes 0.3; without looping, frames stop at
// the count.
void TzAnimParticlesSprite::AdvanceFrames(float aTimeDelta) {
  const uint32_t frames = FramesCount();
  const float f = static_cast<float>(frames);
  for (PzParticle p = Particles()->ActiveParticles(); p; p = p->Next) {
    if (mRandomFirstFrame && p->Age == aTimeDelta) {
      // A sheet without frames keeps frame 0: there is nothing to pick from.
      if (frames > 0) p->Frame = static_cast<float>(Random(frames));
      continue;
    }
    p->Frame += aTimeDelta * mAnimSpeed;
    if (mAnimLoop) {
      if (p->Frame > f) p->Frame -= f;
    } else if (p->Frame >= f) {
      p->Frame = f;
    }
  }
}

void TzAnimParticlesSprite::Draw(float aTimeDelta) {
  if (!Simulate(aTimeDelta)) return;
  if (!Particles()->ActiveParticles()) {
    DieWhenEmpty();
    return;
  }
  AdvanceFrames(SaneTimeDelta(aTimeDelta));
  // Frame sizes go to the renderer only while the cache is still empty, that is, until
  // DrawParticles has filled it.
  if (fFramesCache.empty()) {
    auto& frame = gRender->mTextureDrawRectFrame;
    frame.FrameWidth = fFrameWidth;
    frame.FrameHeight = fFrameHeight;
    frame.FrameOffsetBorder = mFrameOffsetBorder;
  }
  DrawParticles(&fFramesCache);
}
