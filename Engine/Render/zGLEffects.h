// The post-processing chain: the scene is captured into a colour and a displacement buffer and
// composed onto the screen by "PostEffects" with the previous frame and a blurred quarter-size
// copy, which are refreshed at the interval of the effects quality.
#pragma once

#include <cstdint>
#include <memory>

#include "zRender.h"

class TzGLEffects : public TzEffects {
 public:
  // Needs a current OpenGL context; the buffers keep the window's client size of this moment.
  explicit TzGLEffects(TzRender* aRender);
  ~TzGLEffects() override;

  // The class reference the OpenGL renderer instantiates (SetGLEffectsClass).
  static std::unique_ptr<TzEffects> Create(TzRender* aRender);

  void Update(float aTimeDelta) override;
  void BeginCapture() override;
  void EndCapture() override;
  void Init() override;

  // True when the last Update reached the interval: the coming EndCapture refreshes the
  // accumulation copy and the blur chain.
  bool NeedUpdateEffects() const { return fNeedUpdateEffects; }
  // How many refreshes ran since construction.
  uint32_t RefreshCount() const { return fRefreshCount; }
  // False when the driver refused the capture frame buffer (then nothing is captured).
  bool CaptureComplete() const { return fCaptureComplete; }
  int32_t Width() const { return fWidth; }
  int32_t Height() const { return fHeight; }
  uint32_t CaptureFrameBuffer() const { return fRenderFrameBuf; }
  uint32_t ColorTexture() const { return fRenderTexture_ColorData; }
  uint32_t DisplacementTexture() const { return fRenderTexture_Displacemen; }
  uint32_t AccumulationTexture() const { return fRenderTexture_Accumulation; }
  uint32_t DownsampledTexture() const { return fRenderTexture_Downsampled; }
  uint32_t BlurTexture() const { return fRenderTexture_Blur_2; }

 private:
  // Draws the W x H screen quad with texel coordinates scaled by aTexScale.
  void DrawScreenQuad(float aTexScale) const;
  void Refresh();

  uint32_t fRenderFrameBuf = 0;
  uint32_t fRenderTexture_ColorData = 0;
  uint32_t fRenderTexture_Displacemen = 0;
  uint32_t fRenderTexture_DepthStencil = 0;
  uint32_t fDownsampledFrameBuf = 0;
  uint32_t fBlurFrameBuf_1 = 0;
  uint32_t fBlurFrameBuf_2 = 0;
  uint32_t fRenderTexture_Accumulation = 0;
  uint32_t fRenderTexture_Downsampled = 0;
  uint32_t fRenderTexture_Blur_1 = 0;
  uint32_t fRenderTexture_Blur_2 = 0;
  int32_t fWidth = 0;
  int32_t fHeight = 0;
  float fUpdateEffectsTimeAccumulator = 0;
  bool fNeedUpdateEffects = false;
  bool fCaptureComplete = false;
  uint32_t fRefreshCount = 0;
};
