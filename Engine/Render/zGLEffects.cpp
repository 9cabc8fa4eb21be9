/*
 * Owns the off-screen buffers of the post-processing chain and drives it each frame. Update
 * decides from the elapsed time whether this frame refreshes, BeginCapture redirects drawing into
 * the capture frame buffer, and EndCapture composes the captured colour and displacement onto the
 * default frame buffer with the PostEffects shader. On a refresh frame it then copies the composed
 * frame into the accumulation texture and runs a downsample and two blur passes into quarter-size
 * textures. The accumulation and final blur textures stay bound on units 2 and 3 for the shaders
 * that read them.
 */
#include "zGLEffects.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "Core/zLog.h"

namespace {

// The displacement buffer holds no refraction where it is 128 in red and green (see the
// shader sources for the encoding); blue 0 is no local blur.
constexpr GLfloat kNeutralDisplacement[4] = {128.0f / 255.0f, 128.0f / 255.0f, 0.0f, 0.0f};

// Allocates storage without data and leaves the texture bound on the active unit; rectangle
// textures take texel coordinates in 0..W and 0..H rather than 0..1.
GLuint NewRectTexture(GLint aInternalFormat, GLsizei aWidth, GLsizei aHeight, GLenum aFormat, GLenum aType,
                      GLint aFilter) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_RECTANGLE, t);
  glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, aFilter);
  glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, aFilter);
  glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_RECTANGLE, 0, aInternalFormat, aWidth, aHeight, 0, aFormat, aType, nullptr);
  return t;
}

// Leaves the new frame buffer bound; the constructor unbinds once all of them are made.
GLuint NewColorFrameBuffer(GLuint aTexture) {
  GLuint fb = 0;
  glGenFramebuffers(1, &fb);
  glBindFramebuffer(GL_FRAMEBUFFER, fb);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_RECTANGLE, aTexture, 0);
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  return fb;
}

// Binds a rectangle texture to a unit with rectangle texturing on (0: off and unbound).
void BindRect(GLenum aUnit, GLuint aTexture) {
  glActiveTexture(aUnit);
  glBindTexture(GL_TEXTURE_RECTANGLE, aTexture);
  if (aTexture)
    glEnable(GL_TEXTURE_RECTANGLE);
  else
    glDisable(GL_TEXTURE_RECTANGLE);
}

// Passes every fragment of the effect quads whatever the scene left in the stencil and masks.
void OpenPasses() {
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glStencilFunc(GL_ALWAYS, 0, 0);
  glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

}  // namespace

TzGLEffects::TzGLEffects(TzRender* aRender) : TzEffects(aRender) {
  fUpdateEffectsTimeAccumulator = 0;
  // Clamped to 1 so a zero-sized client area still gets valid textures; the quarter sizes clamp
  // the same way, so a width of 3 gives a quarter width of 1.
  fWidth = std::max(aRender->Width(), 1);
  fHeight = std::max(aRender->Height(), 1);
  const GLsizei w = fWidth, h = fHeight;
  const GLsizei w4 = std::max(w / 4, 1), h4 = std::max(h / 4, 1);

  // NewRectTexture binds on the active unit, so unit 0 is chosen first and unbound afterwards.
  glActiveTexture(GL_TEXTURE0);
  fRenderTexture_ColorData = NewRectTexture(GL_RGBA8, w, h, GL_RGBA, GL_UNSIGNED_BYTE, GL_LINEAR);
  fRenderTexture_Displacemen = NewRectTexture(GL_RGBA8, w, h, GL_RGBA, GL_UNSIGNED_BYTE, GL_NEAREST);
  fRenderTexture_Accumulation = NewRectTexture(GL_RGBA8, w, h, GL_RGBA, GL_UNSIGNED_BYTE, GL_NEAREST);
  fRenderTexture_Downsampled = NewRectTexture(GL_RGBA8, w4, h4, GL_RGBA, GL_UNSIGNED_BYTE, GL_LINEAR);
  fRenderTexture_Blur_1 = NewRectTexture(GL_RGBA8, w4, h4, GL_RGBA, GL_UNSIGNED_BYTE, GL_LINEAR);
  fRenderTexture_Blur_2 = NewRectTexture(GL_RGBA8, w4, h4, GL_RGBA, GL_UNSIGNED_BYTE, GL_LINEAR);
  fRenderTexture_DepthStencil =
      NewRectTexture(GL_DEPTH24_STENCIL8, w, h, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, GL_NEAREST);
  glBindTexture(GL_TEXTURE_RECTANGLE, 0);

  glGenFramebuffers(1, &fRenderFrameBuf);
  glBindFramebuffer(GL_FRAMEBUFFER, fRenderFrameBuf);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_RECTANGLE, fRenderTexture_ColorData, 0);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_RECTANGLE, fRenderTexture_Displacemen, 0);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_RECTANGLE,
                         fRenderTexture_DepthStencil, 0);
  const GLenum buffers[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
  // Draws into this frame buffer write output 0 to the colour texture and output 1 to the
  // displacement texture.
  glDrawBuffers(2, buffers);
  fCaptureComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (fCaptureComplete) {
    // A defined start: black picture, no displacement, empty stencil.
    glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glColorMaski(1, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Clears obey the colour and stencil write masks, so all are opened before clearing.
    glStencilMask(0xFFFFFFFFu);
    const GLfloat black[4] = {0, 0, 0, 1};
    glClearBufferfv(GL_COLOR, 0, black);
    glClearBufferfv(GL_COLOR, 1, kNeutralDisplacement);
    glClearBufferfi(GL_DEPTH_STENCIL, 0, 1.0f, 0);
  } else {
    LogAdd(u"Post effects: the capture frame buffer is not supported");
  }

  fDownsampledFrameBuf = NewColorFrameBuffer(fRenderTexture_Downsampled);
  fBlurFrameBuf_1 = NewColorFrameBuffer(fRenderTexture_Blur_1);
  fBlurFrameBuf_2 = NewColorFrameBuffer(fRenderTexture_Blur_2);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  // These two stay on their units for "PostEffects" (and the reflections).
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_RECTANGLE, fRenderTexture_Accumulation);
  glActiveTexture(GL_TEXTURE3);
  glBindTexture(GL_TEXTURE_RECTANGLE, fRenderTexture_Blur_2);
  glActiveTexture(GL_TEXTURE0);
}

TzGLEffects::~TzGLEffects() {
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  if (bound != 0) glBindFramebuffer(GL_FRAMEBUFFER, 0);
  const GLuint frameBuffers[4] = {fRenderFrameBuf, fDownsampledFrameBuf, fBlurFrameBuf_1, fBlurFrameBuf_2};
  glDeleteFramebuffers(4, frameBuffers);
  const GLuint textures[7] = {fRenderTexture_ColorData,   fRenderTexture_Displacemen, fRenderTexture_DepthStencil,
                              fRenderTexture_Accumulation, fRenderTexture_Downsampled, fRenderTexture_Blur_1,
                              fRenderTexture_Blur_2};
  glDeleteTextures(7, textures);
}

std::unique_ptr<TzEffects> TzGLEffects::Create(TzRender* aRender) { return std::make_unique<TzGLEffects>(aRender); }

void TzGLEffects::Init() {
  // Each reflection shader in turn is selected and, when Shader() returns one, gets the buffer
  // size as its reflection_size.
  for (TzShaderType type : {stReflecTex, stReflecTexEx}) {
    fRender->SetShaderType(type);
    if (TzShader* s = fRender->Shader())
      s->SetParam(u"reflection_size", static_cast<float>(fWidth), static_cast<float>(fHeight));
  }
}

void TzGLEffects::Update(float aTimeDelta) {
  // A broken step (NaN, infinite or negative) would stop the refresh for good.
  if (std::isfinite(aTimeDelta) && aTimeDelta > 0) fUpdateEffectsTimeAccumulator += aTimeDelta;
  // Example: with an interval of 0.05 and steps of 0.02, the third Update reaches 0.06, sets the
  // flag and restarts from 0; the 0.01 over the interval is dropped, not carried.
  if (fUpdateEffectsTimeAccumulator >= mSettings.UpdatesInterval) {
    fNeedUpdateEffects = true;
    fUpdateEffectsTimeAccumulator = 0;
  } else {
    fNeedUpdateEffects = false;
  }
}

void TzGLEffects::BeginCapture() {
  // Without PostEffects or a complete capture frame buffer the scene goes straight to the screen,
  // and EndCapture then does nothing because fCaptureActive stays false.
  if (!fRender->mSettings.PostEffects || !fCaptureComplete) return;
  // What was drawn before goes to the screen.
  fRender->Flush();
  glBindFramebuffer(GL_FRAMEBUFFER, fRenderFrameBuf);
  // Displacement is rewritten every frame: what the scene does not cover stays neutral.
  GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
  // The write mask of attachment 1 is saved and restored around the clear, since the clear obeys
  // it.
  glGetBooleani_v(GL_COLOR_WRITEMASK, 1, mask);
  glColorMaski(1, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearBufferfv(GL_COLOR, 1, kNeutralDisplacement);
  glColorMaski(1, mask[0], mask[1], mask[2], mask[3]);
  fCaptureActive = true;
}

void TzGLEffects::DrawScreenQuad(float aTexScale) const {
  const float w = static_cast<float>(fWidth), h = static_cast<float>(fHeight);
  // With aTexScale 4 each quad pixel steps four texels: for an 800-wide buffer the quad's first
  // 200 pixels, the width of a quarter-size target, read texels 0..800 of the full-size source.
  const float tw = w * aTexScale, th = h * aTexScale;
  // Unit 1 gets the position on the screen in 0..1 (y up) for effects that need the centre.
  glBegin(GL_QUADS);
  // Screen y 0 takes texel row th: the captured texture's origin is at the bottom, while the
  // quad's y runs down from the top.
  glMultiTexCoord2f(GL_TEXTURE0, 0, th);
  glMultiTexCoord2f(GL_TEXTURE1, 0, 1);
  glVertex2f(0, 0);
  glMultiTexCoord2f(GL_TEXTURE0, tw, th);
  glMultiTexCoord2f(GL_TEXTURE1, 1, 1);
  glVertex2f(w, 0);
  glMultiTexCoord2f(GL_TEXTURE0, tw, 0);
  glMultiTexCoord2f(GL_TEXTURE1, 1, 0);
  glVertex2f(w, h);
  glMultiTexCoord2f(GL_TEXTURE0, 0, 0);
  glMultiTexCoord2f(GL_TEXTURE1, 0, 0);
  glVertex2f(0, h);
  glEnd();
}

void TzGLEffects::EndCapture() {
  if (!fRender->mSettings.PostEffects || !fCaptureActive) return;
  // The scene's last draws go into the capture before it is composed.
  fRender->Flush();
  fCaptureActive = false;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  // Composes onto the default frame buffer: unit 0 carries the captured colour, unit 1 the
  // displacement, and the vertex colour the multiply colour.
  fRender->Setup(nullptr, nullptr, bmNone, stPostEffects);
  OpenPasses();
  BindRect(GL_TEXTURE0, fRenderTexture_ColorData);
  BindRect(GL_TEXTURE1, fRenderTexture_Displacemen);
  glColor4f(mSettings.MulColor.R, mSettings.MulColor.G, mSettings.MulColor.B, 1.0f);
  DrawScreenQuad(1.0f);
  // Rectangle texturing is turned off again on both units so later draws are not textured by it.
  BindRect(GL_TEXTURE1, 0);
  BindRect(GL_TEXTURE0, 0);

  // The refresh reads the frame just composed, so it has to follow the composition.
  if (fNeedUpdateEffects) {
    fNeedUpdateEffects = false;
    Refresh();
  }
}

void TzGLEffects::Refresh() {
  ++fRefreshCount;
  // The composed frame becomes the previous frame of the next composition.
  glActiveTexture(GL_TEXTURE2);
  // Reads from the default frame buffer bound by EndCapture into the accumulation texture that the
  // constructor left bound on unit 2.
  glCopyTexSubImage2D(GL_TEXTURE_RECTANGLE, 0, 0, 0, 0, 0, fWidth, fHeight);
  glActiveTexture(GL_TEXTURE0);

  struct Pass {
    GLuint FrameBuf, Source;
    TzShaderType Shader;
    float TexScale;
  };
  // Each pass reads the output of the one before: full-size colour to quarter size, then two
  // blurs, whose result is the texture kept on unit 3.
  const Pass passes[3] = {{fDownsampledFrameBuf, fRenderTexture_ColorData, stDownSample, 4.0f},
                          {fBlurFrameBuf_1, fRenderTexture_Downsampled, stBlur_1, 1.0f},
                          {fBlurFrameBuf_2, fRenderTexture_Blur_1, stBlur_2, 1.0f}};
  // White vertex colour so the passes are not tinted by the multiply colour EndCapture set.
  glColor4f(1, 1, 1, 1);
  for (const Pass& p : passes) {
    glBindFramebuffer(GL_FRAMEBUFFER, p.FrameBuf);
    fRender->Setup(nullptr, nullptr, bmNone, p.Shader);
    OpenPasses();
    BindRect(GL_TEXTURE0, p.Source);
    DrawScreenQuad(p.TexScale);
  }
  BindRect(GL_TEXTURE0, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
