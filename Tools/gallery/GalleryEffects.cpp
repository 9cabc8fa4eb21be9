/*
 * Renders a lighting and post-effects showcase to a PNG. It builds a city backdrop and sprite
 * colour and normal maps in memory, then sets global, point and spot lights and the post-effect
 * settings on a TzGLRender. Four frames are drawn inside effect capture, and only the last one is
 * saved. GalleryRenderContext and SaveGalleryFrame are shared helpers: the first builds the 800 by
 * 600 windowed context and the second reads back the back buffer. Shaders load through
 * context.LoadFile from aShaderFolder, and message boxes are routed to stderr, where they mark the
 * run failed. A temporary media folder is removed at the end whether or not drawing succeeded.
 */
#include "GalleryEffects.h"

#include <epoxy/gl.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "Core/zStreams.h"
#include "Core/zStrings.h"
#include "Core/zWindow.h"
#include "Platform/zpSystem.h"
#include "Render/zGLEffects.h"
#include "Render/zGLRender.h"
#include "Render/zGLShader.h"
#include "Resources/zPngFile.h"
#include "Resources/zTexData.h"
#include "GalleryPicture.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
// kGround is the street's top edge, where sprites stand and drop shadows fall; the water strip
// begins 10 pixels lower.
constexpr float kGround = 460, kWaterLine = 470;

// A normal (x right, y up, z out) as normal-map colour.
TzColor4f Normal(float aX, float aY, float aZ, float aAlpha = 1) {
  // Normalises the vector, then maps each component from -1..1 to 0..1. Normal(0, 0, 1) gives
  // (0.5, 0.5, 1). A zero vector falls back to that same flat colour, avoiding a division by zero.
  const float l = std::sqrt(aX * aX + aY * aY + aZ * aZ);
  if (l <= 0) return {0.5f, 0.5f, 1, aAlpha};
  return {aX / l * 0.5f + 0.5f, aY / l * 0.5f + 0.5f, aZ / l * 0.5f + 0.5f, aAlpha};
}

// Rainy city at night: sky gradient, building blocks with warm windows, a wet street.
TzGraphic Background() {
  // A fixed seed gives the same city on every run.
  std::mt19937 rng(7);
  struct Block {
    int Left, Right, Top;
  };
  std::vector<Block> blocks;
  // Blocks start at x = -20, so the first may begin off screen. Each step is 50 to 109 pixels,
  // each width 40 to 109 and each top edge 120 to 319.
  for (int x = -20; x < kWidth; x += 50 + static_cast<int>(rng() % 60))
    blocks.push_back({x, x + 40 + static_cast<int>(rng() % 70), 120 + static_cast<int>(rng() % 200)});
  // A 64 x 64 table of lit flags, about one in five set.
  std::vector<uint8_t> lit(64 * 64);
  for (auto& l : lit) l = rng() % 5 == 0;
  return GalleryPicture(kWidth, kHeight, [&](int x, int y) -> TzColor4f {
    const float t = static_cast<float>(y) / kHeight;
    TzColor4f c{0.05f + 0.08f * t, 0.06f + 0.05f * t, 0.16f + 0.1f * t, 1};
    for (const auto& b : blocks)
      if (x >= b.Left && x < b.Right && y >= b.Top && y < kGround) {
        c = {0.07f, 0.08f, 0.12f, 1};
        // Windows repeat every 14 by 18 pixels from the block's corner, with a lit pane inside
        // columns 5 to 10 and rows 6 to 12 of each cell. The lit flag is picked by absolute cell:
        // x = 100, y = 200 reads lit[7 * 64 + 11].
        const int wx = (x - b.Left) % 14, wy = (y - b.Top) % 18;
        if (wx > 4 && wx < 11 && wy > 5 && wy < 13 && lit[((x / 14) % 64) * 64 + (y / 18) % 64])
          c = {0.95f, 0.7f, 0.35f, 1};
      }
    // The street overrides any block at or below kGround, alternating in 40 by 20 tiles between
    // two blues.
    if (y >= kGround) c = {0.06f, 0.06f, 0.08f + 0.04f * ((x / 40 + y / 20) % 2), 1};
    return c;
  });
}

void DrawSprite(TzRender& aRender, float aX, float aY, float aW, float aH, float aTexW, float aTexH,
                TzColor4f aColor = {1, 1, 1, 1}, float aAngle = 0) {
  auto& r = aRender.mTextureDrawRect;
  // The draw rect is reset on each call, so no field set by an earlier sprite carries over. Src
  // spans the whole texture, from the origin to aTexW by aTexH.
  r = TzTextureDrawRect();
  r.Dst.fLeft = aX;
  r.Dst.fTop = aY;
  r.Dst.SetRight(aX + aW);
  r.Dst.SetBottom(aY + aH);
  r.Src.SetRight(aTexW);
  r.Src.SetBottom(aTexH);
  r.Color = aColor;
  r.Angle = aAngle;
  aRender.DrawTexturedRect();
}

}  // namespace

TzRenderContext GalleryRenderContext(const std::filesystem::path& aMedia, bool aPostEffects) {
  TzRenderContext context;
  context.Settings.Width = kWidth;
  context.Settings.Height = kHeight;
  context.Settings.FullScreen = false;
  context.Settings.PostEffects = aPostEffects;
  context.Settings.AllowTextureCache = false;
  // MediaDir gets a trailing slash appended to the folder path.
  context.MediaDir = FromUtf8(aMedia.string() + "/");
  return context;
}

bool SaveGalleryFrame(TzGLRender& aRender, const std::string& aPngFile) {
  aRender.Flush();
  // 800 * 600 * 4 = 1,920,000 bytes; the cast to size_t comes before the multiplication.
  std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
  // The post effects may have left their own frame buffer bound for reading.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // Reads the back buffer, which Flush has just finished drawing into.
  glReadBuffer(GL_BACK);
  aRender.ReadPixels(0, 0, kWidth, kHeight, pixels.data());
  if (WritePngFile(FromUtf8(aPngFile), {pixels.data(), kWidth, kHeight, 4, true})) return true;
  std::fprintf(stderr, "gallery: cannot write %s\n", aPngFile.c_str());
  return false;
}

bool WriteEffectsGallery(const std::string& aPngFile, const std::string& aShaderFolder) {
  std::random_device rd;
  // A random suffix gives each run its own media folder.
  const auto media = std::filesystem::temp_directory_path() / ("vorlan_gallery_fx_" + std::to_string(rd()));
  std::filesystem::create_directories(media);
  bool ok = true;
  try {
    // The shader and effect classes are registered before the renderer that uses them is built.
    SetGLShaderClass(TzGLShader::Create);
    SetGLEffectsClass(TzGLEffects::Create);
    std::unique_ptr<TzMemoryStream> source;
    TzRenderContext context = GalleryRenderContext(media, true);
    context.Settings.EffectsQuality = eqHigh;
    context.LoadFile = [&](const TzString& aName) -> TzStream* {
      const std::string name = ToUtf8(aName);
      source = std::make_unique<TzMemoryStream>();
      // Drops everything up to the first ':' in the requested name. With no ':', find returns
      // npos, and npos + 1 wraps to 0, so the whole name is used. Each call replaces source, so a
      // returned stream lives only until the next load.
      const auto path = std::filesystem::path(aShaderFolder) / name.substr(name.find(':') + 1);
      return source->LoadFromFile(FromUtf8(path.string())) ? source.get() : nullptr;
    };
    zpSetMessageBoxHandler([&](const TzString& aText, const TzString& aCaption) {
      std::fprintf(stderr, "gallery: %s %s\n", ToUtf8(aCaption).c_str(), ToUtf8(aText).c_str());
      ok = false;
    });
    TzGLRender render(context);
    render.Window()->Show();
    // A failed hardware check only warns; drawing goes on.
    if (!render.Check()) std::fprintf(stderr, "gallery: the hardware check failed; drawing anyway\n");
    render.LoadShadersAndEffects();

    TzTexture* back = render.CreateTexture(u"fx_back#0L", Background(), true);
    const TzGraphic sphereColor = GalleryPicture(128, 128, [](int x, int y) -> TzColor4f {
      // u and v run from about -1 to 1 across the 128 pixels. The disc inside the unit circle is
      // opaque, and everything outside it has alpha 0.
      const float u = (x + 0.5f) / 64 - 1, v = (y + 0.5f) / 64 - 1;
      return {0.75f, 0.45f + 0.1f * u, 0.3f, u * u + v * v < 1 ? 1.0f : 0.0f};
    });
    const TzGraphic sphereNormals = GalleryPicture(128, 128, [](int x, int y) -> TzColor4f {
      const float u = (x + 0.5f) / 64 - 1, v = (y + 0.5f) / 64 - 1, r2 = u * u + v * v;
      // The height is z = sqrt(1 - r2). v is negated because image rows grow downward while the
      // normal's y points up.
      return r2 < 1 ? Normal(u, -v, std::sqrt(1 - r2)) : Normal(0, 0, 1, 0);
    });
    const TzGraphic crateColor = GalleryPicture(128, 128, [](int, int y) -> TzColor4f {
      const bool plank = (y / 16) % 2 == 0;
      return {plank ? 0.55f : 0.48f, plank ? 0.38f : 0.32f, 0.2f, 1};
    });
    const TzGraphic crateNormals = GalleryPicture(128, 128, [](int x, int y) -> TzColor4f {
      // A 10-pixel bevel tilts the normals outward at each edge. At x = 0, nx = -1 gives
      // Normal(-1, 0, 1), about (0.15, 0.5, 0.85). Every sixteenth row adds 0.6 to y for the plank
      // seams.
      const float e = 10;
      float nx = 0, ny = 0;
      if (x < e) nx = -(e - x) / e;
      if (x >= 128 - e) nx = (x - (128 - e)) / e;
      if (y < e) ny = (e - y) / e;
      if (y >= 128 - e) ny = -(y - (128 - e)) / e;
      if (y % 16 == 0) ny += 0.6f;
      return Normal(nx, ny, 1);
    });
    const TzGraphic ripple = GalleryPicture(128, 128, [](int x, int y) -> TzColor4f {
      const float u = (x + 0.5f) / 64 - 1, v = (y + 0.5f) / 64 - 1, r = std::sqrt(u * u + v * v);
      // A ring wave: sin(18r) damped by 1 - r, with alpha fading to 0 at the rim. The centre (r =
      // 0) is left flat to avoid dividing by r.
      const float s = std::sin(r * 18) * std::max(0.0f, 1 - r);
      return r < 1 && r > 0 ? Normal(u / r * s, -v / r * s, 1, 1 - r) : Normal(0, 0, 1, 0);
    });
    const TzGraphic waterColor = GalleryPicture(8, 8, [](int, int) -> TzColor4f { return {0.55f, 0.65f, 0.8f, 1}; });
    TzTexture* sphere = render.CreateTexture(u"fx_sphere#8L", sphereColor, true);
    TzTexture* sphereN = render.CreateTexture(u"fx_sphere_n#NL", sphereNormals, true);
    TzTexture* crate = render.CreateTexture(u"fx_crate#0L", crateColor, true);
    TzTexture* crateN = render.CreateTexture(u"fx_crate_n#NL", crateNormals, true);
    TzTexture* rippleN = render.CreateTexture(u"fx_ripple#NL", ripple, true);
    TzTexture* water = render.CreateTexture(u"fx_water#0L", waterColor, true);

    auto& light = render.mLightningSettings;
    light.Global.MinimumLevel = 0.08f;
    light.Global.Highlight = 0.8f;
    light.Global.LightDirection = {0.3f, 0.2f, -0.15f};
    light.Global.LightColor = {0.5f, 0.6f, 0.9f};
    // Resets a light slot, places it at z = 30 with the given colour and falloff, and returns it
    // for further settings.
    auto point = [&](int aIndex, float aX, float aY, TzColor4f aColor, float aFalloff) -> TzLightSource& {
      TzLightSource& l = light.LightSources[aIndex];
      l = TzLightSource();
      l.LightPosition = {aX, aY, 30};
      l.LightColor = aColor;
      l.FalloffDistance = aFalloff;
      l.Highlight = 6;
      return l;
    };
    point(0, 170, 340, {1, 0.6f, 0.3f, 1}, 260);
    point(1, 640, 360, {0.4f, 0.6f, 1, 1}, 240);
    TzLightSource& lamp = point(2, 420, 190, {1, 0.9f, 0.6f, 1}, 420);
    lamp.UseSpot = true;
    lamp.SpotDirection = {0, 1, 0};
    lamp.fSpotInnerAngle = 20;
    lamp.fSpotOuterAngle = 38;
    // The cosines are stored next to the angles: about 0.940 for 20 degrees and 0.788 for 38.
    lamp.fSpotInnerAngleCos = std::cos(20 * 3.14159265f / 180);
    lamp.fSpotOuterAngleCos = std::cos(38 * 3.14159265f / 180);
    lamp.CastShadows = true;
    lamp.ShadowLinearFalloff = 160;
    lamp.ShadowLightZOffset = 60;
    lamp.ShadowLightYOffset = 0;
    lamp.ShadowLightXOffsetMult = 1;
    lamp.ShadowIntensivity = 1;
    light.LightSources[3].LightColor.A = 0;

    auto& fx = render.Effects()->mSettings;
    fx.Noise = 0.03f;
    fx.Bloom = 0.8f;
    fx.BloomSceneGamma = 1.0f;
    fx.BloomGlowGamma = 0.7f;
    fx.BloomBackgroundReducing = 1.5f;
    fx.Accumulation = 0.15f;
    fx.ChromaticAberration = 0.35f;
    fx.MulColor = {0.95f, 0.95f, 1.0f};
    fx.AddColor = {0.02f, 0.0f, 0.03f};

    std::mt19937 rng(11);
    // 24 drops with x from 0 to 799 and y from 0 to 459, seeded so they land in the same places
    // each run.
    std::vector<TzPoint2f> drops(24);
    for (auto& d : drops)
      d = {static_cast<float>(rng() % kWidth), static_cast<float>(rng() % static_cast<unsigned>(kGround))};

    // The effects advance by 0.05 s in each of the four frames, 0.2 s in all before the saved
    // frame.
    for (int frame = 0; frame < 4; ++frame) {
      render.Effects()->Update(0.05f);
      render.Effects()->BeginCapture();
      // Shading and stencil settings are reset at the start of each frame, because each pass below
      // changes them.
      render.mShadingSettings = TzRenderShadingSettings();
      render.mShadingSettings.GlobalObjectHightlight = 1;
      render.mStencilSettings = TzRenderStencilTestSettings();
      // The backdrop is drawn full screen without blending, mapping its 800 by 600 texture one to
      // one.
      render.Setup(back, nullptr, bmNone, stDefault);
      DrawSprite(render, 0, 0, kWidth, kHeight, kWidth, kHeight);

      // Refraction: a ripple over the buildings and drops on the lens.
      render.Setup(rippleN, nullptr, bmAlpha, stDispA);
      DrawSprite(render, 230, 110, 220, 220, 128, 128, {1, 1, 1, 0.9f});
      for (const auto& d : drops) DrawSprite(render, d.X, d.Y, 14, 18, 128, 128, {1, 1, 1, 0.8f});

      // Lit sprites standing on the street, with the lamp's drop shadows.
      render.mShadingSettings.DropShadows = true;
      render.mShadingSettings.ShadowGround = kGround;
      render.mShadingSettings.ShadowMaxIntensivity = 0.6f;
      render.mShadingSettings.ReduceSaturation = 0.2f;
      const struct {
        TzTexture *Color, *Normals;
        float X, Size, Angle;
      } items[] = {{sphere, sphereN, 110, 90, 0},  {crate, crateN, 250, 110, 0},  {sphere, sphereN, 390, 70, 0},
                   {crate, crateN, 500, 90, 8},    {sphere, sphereN, 640, 100, 0}};
      for (const auto& it : items) {
        render.Setup(it.Color, it.Normals, bmAlpha, stEntityLight);
        // Each sprite's bottom rests on kGround: the first sphere, with size 90, spans y = 370 to
        // 460.
        DrawSprite(render, it.X, kGround - it.Size, it.Size, it.Size, 128, 128, {1, 1, 1, 1}, it.Angle);
      }
      render.mShadingSettings = TzRenderShadingSettings();
      render.mShadingSettings.GlobalObjectHightlight = 1;

      // The water strip mirrors the street and the city with waves.
      render.mShadingSettings.ReflectionGround = kWaterLine;
      render.mShadingSettings.ReflectionScale = 1;
      render.mShadingSettings.ReflectionWavesScale = 1;
      render.mShadingSettings.NoiseValue = 0.01f;
      render.Setup(water, nullptr, bmAlpha, stReflecTexEx);
      // The water strip covers y = 470 to 600, 130 pixels, stretching the 8 by 8 texture over its
      // width.
      DrawSprite(render, 0, kWaterLine, kWidth, kHeight - kWaterLine, 8, 8);
      render.mShadingSettings = TzRenderShadingSettings();
      render.Effects()->EndCapture();
    }
    // Only the last of the four frames is saved.
    if (!SaveGalleryFrame(render, aPngFile)) ok = false;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gallery: %s\n", e.what());
    ok = false;
  }
  // Runs after both success and an exception, so the handler is unset and the folder removed in
  // every case; the error_code overload keeps a failed removal from throwing.
  zpSetMessageBoxHandler(nullptr);
  std::error_code ec;
  std::filesystem::remove_all(media, ec);
  return ok;
}
