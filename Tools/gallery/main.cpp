// Renders one screen with every blend mode over a patterned background, the stencil functions,
// sprite-sheet frames, repeat, flipping, rotation, the alpha test, and every shape with its
// options, then writes it to a PNG file.
//
//   gallery [output.png]      (default: gallery.png in the current folder; the effects
//                             screen goes to output_fx.png beside it, the UI screen to
//                             output_ui.png, the UI controls to output_controls.png, the
//                             game's theme to output_theme.png)
//   gallery --world DIR       the world frames (world_1.png ...) into DIR
//
// Layout: tiles of 80 x 80 pixels at x = 8 + 88 * column, y = 8 + 96 * row on an 800 x 600
// window; the background is a checker of kDark and kLight.
#include <epoxy/gl.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "Core/zStrings.h"
#include "Render/zGLRender.h"
#include "Render/zGLTexture.h"
#include "Resources/zTexData.h"
#include "GalleryControls.h"
#include "GalleryEffects.h"
#include "GalleryTheme.h"
#include "GalleryUI.h"
#include "GalleryWorld.h"
#include "Platform/zpFiles.h"

namespace {

// The window is 800 by 600 and each tile is 80 pixels square. Columns step by 88 and rows by 96,
// so nine columns end at TileX(8) + 80 = 792 and six rows end at TileY(5) + 80 = 568, both inside
// the window.
constexpr int kWidth = 800, kHeight = 600, kTile = 80;
const TzColor4b kDark{40, 50, 70, 255}, kLight{200, 190, 150, 255};

// For example, column 3 starts at x = 8 + 88 * 3 = 272 and row 2 at y = 8 + 96 * 2 = 200.
float TileX(int aColumn) { return 8.0f + 88.0f * static_cast<float>(aColumn); }
float TileY(int aRow) { return 8.0f + 96.0f * static_cast<float>(aRow); }

// Builds the rectangle from its left, top and size, setting the right and bottom edges through the
// setters rather than storing a width.
TzRect4f_ Rect(float aLeft, float aTop, float aWidth, float aHeight) {
  TzRect4f_ r;
  r.fLeft = aLeft;
  r.fTop = aTop;
  r.SetRight(aLeft + aWidth);
  r.SetBottom(aTop + aHeight);
  return r;
}

// Fills an RGBA picture, four bytes per pixel in rows, with pixel (x, y) at byte (y * width + x) *
// 4. aPixel is a plain function pointer, so only lambdas without captures can be passed; they can
// still read the namespace constants kLight and kDark.
TzGraphic Picture(int aWidth, int aHeight, bool aAlpha, TzColor4b (*aPixel)(int, int)) {
  TzGraphic g;
  g.Width = aWidth;
  g.Height = aHeight;
  g.HasAlpha = aAlpha;
  g.Pixels.resize(static_cast<size_t>(aWidth) * aHeight * 4);
  for (int y = 0; y < aHeight; ++y)
    for (int x = 0; x < aWidth; ++x) {
      const TzColor4b c = aPixel(x, y);
      uint8_t* p = &g.Pixels[(static_cast<size_t>(y) * aWidth + x) * 4];
      p[0] = c.R, p[1] = c.G, p[2] = c.B, p[3] = c.A;
    }
  return g;
}

// Keeps a reference to the renderer. Each row method loads one of the renderer's draw-state
// structs and then calls the matching Draw method. Draw paints the background first because every
// later row is drawn over it.
class Gallery {
 public:
  explicit Gallery(TzGLRender& aRender) : r(aRender) {}

  void Draw() {
    Background();
    BlendModes();
    StencilFunctions();
    FramesAndTransforms();
    Rectangles();
    EllipsesAndArcs();
  }

 private:
  // Resets mTextureDrawRect so that repeat, flipping or angle from the previous draw do not carry
  // over, then maps the whole texture onto aDst. It does not draw: callers change fields
  // afterwards and then call DrawTexturedRect themselves.
  void Tex(TzTexture* aTexture, const TzRect4f_& aDst, TzColor4f aColor = {1, 1, 1, 1}) {
    r.SetTexture0(aTexture);
    r.mTextureDrawRect = {};
    r.mTextureDrawRect.Dst = aDst;
    r.mTextureDrawRect.Src = Rect(0, 0, static_cast<float>(aTexture->Width()), static_cast<float>(aTexture->Height()));
    r.mTextureDrawRect.Color = aColor;
  }
  // Unlike Tex, this draws at once. The border colour is always white.
  void Fill(const TzRect4f_& aDst, TzColor4f aColor, TzRenderDrawOptions aOptions = 0, float aBorder = 0,
            float aAngle = 0) {
    r.mRenderDrawRect = {};
    r.mRenderDrawRect.Dst = aDst;
    r.mRenderDrawRect.Color = aColor;
    r.mRenderDrawRect.Options = aOptions;
    r.mRenderDrawRect.BorderWidth = aBorder;
    r.mRenderDrawRect.BorderColor = {1, 1, 1, 1};
    r.mRenderDrawRect.Angle = aAngle;
    r.DrawRect();
  }
  TzRect4f_ Tile(int aColumn, int aRow) { return Rect(TileX(aColumn), TileY(aRow), kTile, kTile); }

  void Background() {
    // A 2 by 2 checker stretched over the whole window with a repeat scale of 800 / 32 = 25 by 600
    // / 32 = 18.75.
    TzTexture* checker = r.CreateTexture(u"gallery_checker#0CP", Picture(2, 2, false, [](int x, int y) {
                                           return ((x + y) & 1) ? kLight : kDark;
                                         }),
                                         false);
    r.Setup(checker, nullptr, bmNone, stNone);
    Tex(checker, Rect(0, 0, kWidth, kHeight));
    r.mTextureDrawRect.TextureRepeat = true;
    r.mTextureDrawRect.RepeatScale = {kWidth / 32.0f, kHeight / 32.0f};
    r.DrawTexturedRect();
  }

  // Row 0: the nine blend modes of an orange disc with soft alpha.
  void BlendModes() {
    // Alpha falls off with the square of the distance from the centre: a = 255 * (1 - d²), where d
    // is the distance divided by 16, clamped at 0. Pixel (0, 15) lies 15.51 from the centre, so d
    // = 0.969 and a = 15; the corners get 0.
    TzTexture* disc = r.CreateTexture(u"gallery_disc#8CL", Picture(32, 32, true, [](int x, int y) {
                                        const float d = std::hypot(x - 15.5f, y - 15.5f) / 16.0f;
                                        const int a = static_cast<int>(255 * std::fmax(0.0f, 1 - d * d));
                                        return TzColor4b{230, 120, 40, static_cast<uint8_t>(a)};
                                      }),
                                      false);
    // The blend-mode value doubles as the column, which relies on the modes from bmNone to
    // bmAlphaForeground being consecutive.
    for (int m = bmNone; m <= bmAlphaForeground; ++m) {
      r.Setup(disc, nullptr, static_cast<TzBlendMode>(m), stNone);
      Tex(disc, Tile(m, 0));
      r.DrawTexturedRect();
    }
  }

  // Row 1: each stencil function with reference 4 over stripes holding 5, 4 and 3.
  void StencilFunctions() {
    TzTexture* white = r.CreateTexture(u"gallery_white#8CP", Picture(2, 2, true, [](int, int) {
                                         return TzColor4b{255, 255, 255, 255};
                                       }),
                                       false);
    // Each stencil function also serves as its own column. Three stripes about 26.7 pixels wide
    // are first drawn with function always and the values 5, 4 and 3; their red grows as 0.2, 0.4,
    // 0.6. A green band is then drawn across them, tested against 4 with the column's function, so
    // the stripes the band covers show the result of the comparison.
    for (int f = stf_Always; f <= stf_Never; ++f) {
      const TzRect4f_ t = Tile(f, 1);
      const int values[3] = {5, 4, 3};
      for (int i = 0; i < 3; ++i) {
        r.SetBlending(bmNone);
        r.mStencilSettings = {values[i], 0xFF, 0xFF, stf_Always};
        Fill(Rect(t.fLeft + i * kTile / 3.0f, t.fTop, kTile / 3.0f, kTile), {0.2f * (i + 1), 0.1f, 0.3f, 1});
      }
      r.mStencilSettings = {4, 0xFF, 0, static_cast<TzRenderStencilTestFunc>(f)};
      r.Setup(white, nullptr, bmNone, stNone);
      Tex(white, Rect(t.fLeft, t.fTop + 20, kTile, 40), {0.3f, 0.9f, 0.4f, 1});
      r.DrawTexturedRect();
      // Clears the stencil settings so that later draws are not tested against the stripes.
      r.mStencilSettings = {};
    }
  }

  // Row 2: four frames of a sheet, repeat, both flips, rotation and the one-bit alpha test.
  void FramesAndTransforms() {
    // The 64 by 64 sheet holds four 32 by 32 frames: frame = (y / 32) * 2 + x / 32, so pixel (40,
    // 10) belongs to frame 1. Each frame has a white bar moved 5 pixels further right (frame 2
    // covers lx 15..19), and its background red is 60 + 60 * frame, with green of 255 minus that.
    TzTexture* sheet = r.CreateTexture(u"gallery_sheet#0CP", Picture(64, 64, false, [](int x, int y) {
                                         const int frame = (y / 32) * 2 + x / 32;
                                         const int lx = x % 32, ly = y % 32;
                                         const bool mark = lx > 4 + frame * 5 && lx < 10 + frame * 5 && ly > 4 && ly < 28;
                                         if (mark) return TzColor4b{255, 255, 255, 255};
                                         const uint8_t v = static_cast<uint8_t>(60 + 60 * frame);
                                         return TzColor4b{v, static_cast<uint8_t>(255 - v), 90, 255};
                                       }),
                                       false);
    r.Setup(sheet, nullptr, bmNone, stNone);
    // Draws frames 0 to 3 into columns 0 to 3, with the 32s giving the sheet's cell size.
    for (int f = 0; f < 4; ++f) {
      r.mTextureDrawRect = {};
      r.mTextureDrawRect.Dst = Tile(f, 2);
      r.mTextureDrawRect.Color = {1, 1, 1, 1};
      r.mTextureDrawRectFrame = {f, 32, 32, 0};
      r.DrawTexturedRectFrame();
    }
    // The arrow points right. A shaft fills rows 6 to 9 for x < 10, and a head narrows with |y -
    // 8| < 16 - x: at x = 10 it covers y = 3..13, and at x = 15 only y = 8.
    TzTexture* arrow = r.CreateTexture(u"gallery_arrow#8CP", Picture(16, 16, true, [](int x, int y) {
                                         const bool body = (y >= 6 && y < 10 && x < 10) || (x >= 10 && std::abs(y - 8) < 16 - x);
                                         return body ? TzColor4b{240, 220, 60, 255} : TzColor4b{30, 30, 120, 255};
                                       }),
                                       false);
    r.Setup(arrow, nullptr, bmNone, stNone);
    Tex(arrow, Tile(4, 2));
    r.mTextureDrawRect.TextureRepeat = true;
    r.mTextureDrawRect.RepeatScale = {3, 3};
    r.DrawTexturedRect();
    Tex(arrow, Tile(5, 2));
    r.mTextureDrawRect.Flipping = SetOf(fHorizontal);
    r.DrawTexturedRect();
    // Tex resets the flipping set for tile 5, so tile 6 combines only a vertical flip with the 90
    // degree turn. Tile 7 likewise gets only the 30 degree turn.
    Tex(arrow, Tile(6, 2));
    r.mTextureDrawRect.Flipping = SetOf(fVertical);
    r.mTextureDrawRect.Angle = 90;
    r.DrawTexturedRect();
    Tex(arrow, Tile(7, 2));
    r.mTextureDrawRect.Angle = 30;
    r.DrawTexturedRect();
    // Alpha alternates between 255 and 60 in 4 by 4 checks, so the alpha test in column 8 has both
    // solid and faint texels to separate.
    TzTexture* cut = r.CreateTexture(u"gallery_cut#1CP", Picture(16, 16, true, [](int x, int y) {
                                       return TzColor4b{255, 80, 80, static_cast<uint8_t>(((x / 4 + y / 4) & 1) ? 255 : 60)};
                                     }),
                                     false);
    r.Setup(cut, nullptr, bmNone, stNone);
    Tex(cut, Tile(8, 2));
    r.DrawTexturedRect();
  }

  // Row 3: rectangles with every option, lines and points.
  void Rectangles() {
    // Tile 1 has only a border of width 3, and tile 4 combines shadow and bevel with a border of 2
    // turned by 20. Tile 5 is half-transparent red, so the alpha blending set here lets the
    // checker show through.
    r.SetBlending(bmAlpha);
    const TzColor4f blue{0.2f, 0.4f, 0.9f, 1};
    Fill(Tile(0, 3), blue);
    Fill(Tile(1, 3), blue, 0, 3);
    Fill(Tile(2, 3), blue, SetOf(rdoShadow));
    Fill(Tile(3, 3), blue, SetOf(rdoBevel));
    Fill(Tile(4, 3), blue, SetOf(rdoShadow) | SetOf(rdoBevel), 2, 20);
    Fill(Tile(5, 3), {0.9f, 0.3f, 0.3f, 0.5f}, SetOf(rdoShadow));
    // Three lines run across columns 6 and 7, from x = 540 to x = 700, at 10, 40 and 70 below the
    // row top. Their widths are 1, 3 and 5, and each line goes from red to blue.
    for (int i = 0; i < 3; ++i) {
      r.mRenderDrawLine = {};
      r.mRenderDrawLine.PointA = {TileX(6) + 4, TileY(3) + 10 + 30 * i};
      r.mRenderDrawLine.PointB = {TileX(7) + kTile - 4, TileY(3) + 10 + 30 * i};
      r.mRenderDrawLine.ColorA = {1, 0.2f, 0.2f, 1};
      r.mRenderDrawLine.ColorB = {0.2f, 0.4f, 1, 1};
      r.mRenderDrawLine.LineWidth = 1.0f + 2 * i;
      r.DrawLine();
    }
    // Four points at x = 727, 744, 761 and 778 with sizes 2, 4, 6 and 8.
    for (int i = 0; i < 4; ++i)
      r.DrawPoint(TileX(8) + 15 + 17 * i, TileY(3) + 40, 2.0f + 2 * i);
  }

  // Rows 4 and 5: ellipses and arcs with every option.
  void EllipsesAndArcs() {
    r.SetBlending(bmAlpha);
    const TzColor4f green{0.3f, 0.8f, 0.4f, 1};
    // The last ellipse combines all three options; column i also turns its ellipse by 0.3 * i.
    const TzRenderDrawOptions opts[5] = {0, SetOf(rdoShadow), SetOf(rdoBevel), SetOf(rdoWireframe),
                                         SetOf(rdoShadow) | SetOf(rdoBevel) | SetOf(rdoWireframe)};
    for (int i = 0; i < 5; ++i) {
      r.mRenderDrawEllipse = {};
      r.mRenderDrawEllipse.CenterPoint = {TileX(i) + kTile / 2, TileY(4) + kTile / 2};
      r.mRenderDrawEllipse.Radius = {34, 22};
      r.mRenderDrawEllipse.Angle = 0.3f * i;
      r.mRenderDrawEllipse.Color = green;
      r.mRenderDrawEllipse.Options = opts[i];
      r.DrawEllipse();
    }
    struct ArcStyle {
      float Inner, Offset;
      TzRenderDrawOptions Options;
      bool Soft;
    } arcs[] = {{20, 0, 0, false},           {20, 4, 0, false},
                {20, 0, SetOf(rdoShadow), false}, {20, 0, SetOf(rdoBevel), false},
                {20, 4, 0, true},            {0, 4, 0, false},
                {25, 2, SetOf(rdoShadow) | SetOf(rdoBevel), true}};
    // The arcs fill the cells after the five ellipses. Cell 5 is column 5 of row 4, and cell 9
    // wraps to column 0 of row 5, so the seven arcs take cells 5 to 11.
    int cell = 5;
    for (const auto& a : arcs) {
      const int column = cell % 9, row = 4 + cell / 9;
      r.mRenderDrawArcSegment = {};
      r.mRenderDrawArcSegment.CenterPoint = {TileX(column) + kTile / 2, TileY(row) + kTile / 2};
      r.mRenderDrawArcSegment.InnerRadius = a.Inner;
      r.mRenderDrawArcSegment.OuterRadius = 38;
      r.mRenderDrawArcSegment.FromAngle = -30;
      r.mRenderDrawArcSegment.ToAngle = 200;
      r.mRenderDrawArcSegment.ArcOffset = a.Offset;
      r.mRenderDrawArcSegment.Options = a.Options;
      r.mRenderDrawArcSegment.SoftCorners = a.Soft;
      r.mRenderDrawArcSegment.Color = {0.9f, 0.6f, 0.2f, 1};
      r.DrawArcSegment();
      ++cell;
    }
  }

  TzGLRender& r;
};

// "out/gallery.png" with "_ui" -> "out/gallery_ui.png".
std::string SiblingFile(const std::string& aOutput, const char* aSuffix) {
  const std::filesystem::path out(aOutput);
  return (out.parent_path() / (out.stem().string() + aSuffix + ".png")).string();
}

}  // namespace

int main(int argc, char** argv) {
  // --world needs a folder after it. The world frames then take their media from the Media folder
  // beside the program.
  if (argc > 2 && std::string(argv[1]) == "--world")
    return WriteWorldGallery(argv[2], ToUtf8(zpProgramDir()) + "Media") ? 0 : 1;
  const std::string output = argc > 1 ? argv[1] : "gallery.png";
  // The renderer keeps its texture list in its media folder: a private one, removed afterwards.
  std::random_device rd;
  // The random number in the name keeps two runs from sharing one folder.
  const auto media = std::filesystem::temp_directory_path() / ("vorlan_gallery_" + std::to_string(rd()));
  std::filesystem::create_directories(media);
  int result = 0;
  try {
    TzRenderContext context;
    context.Settings.Width = kWidth;
    context.Settings.Height = kHeight;
    context.Settings.Depth = 24;
    context.Settings.FullScreen = false;
    context.Settings.PostEffects = false;  // draw straight to the window, with a stencil buffer
    context.Settings.AllowTextureCache = false;
    // MediaDir gets a trailing slash, since the renderer is given a folder path.
    context.MediaDir = FromUtf8(media.string() + "/");
    TzGLRender render(context);
    // A failed hardware check only warns; drawing continues.
    if (!render.Check()) std::fprintf(stderr, "gallery: the hardware check failed; drawing anyway\n");
    // Clears the stencil buffer to 0 once before any drawing, so the stencil row sees only the
    // values its own stripes write.
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    // A failed save sets result to 1 but does not stop the next screen from being drawn and saved.
    auto writeScreen = [&](const std::string& aFile) {
      if (SaveGalleryFrame(render, aFile))
        std::printf("%s\n", aFile.c_str());
      else
        result = 1;
    };
    Gallery(render).Draw();
    writeScreen(output);
    // The UI screen is drawn with the same renderer context, after the first screen has been
    // saved.
    DrawUIGallery(kWidth, kHeight);
    writeScreen(SiblingFile(output, "_ui"));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gallery: %s\n", e.what());
    result = 1;
  }
  // The error_code overload does not throw, and the temporary media folder is removed whether or
  // not the try block succeeded.
  std::error_code ec;
  std::filesystem::remove_all(media, ec);
  // The second screen: lighting, water, displacement, shadows and the post effects.
  if (result == 0) {
    const std::string effectsOutput = SiblingFile(output, "_fx");
    if (WriteEffectsGallery(effectsOutput, VORLAN_SHADER_DIR)) {
      std::printf("%s\n", effectsOutput.c_str());
    } else {
      std::fprintf(stderr, "gallery: cannot write %s\n", effectsOutput.c_str());
      result = 1;
    }
  }
  // The UI controls and text.
  if (result == 0) {
    const std::string controlsOutput = SiblingFile(output, "_controls");
    // The controls and theme screens read their archives from the Media folder beside the program,
    // not from the temporary folder.
    if (WriteControlsGallery(controlsOutput, ToUtf8(zpProgramDir()) + "Media/")) {
      std::printf("%s\n", controlsOutput.c_str());
    } else {
      std::fprintf(stderr, "gallery: cannot write %s\n", controlsOutput.c_str());
      result = 1;
    }
  }
  // The game's theme.
  if (result == 0) {
    const std::string themeOutput = SiblingFile(output, "_theme");
    if (WriteThemeGallery(themeOutput, ToUtf8(zpProgramDir()) + "Media/")) {
      std::printf("%s\n", themeOutput.c_str());
    } else {
      std::fprintf(stderr, "gallery: cannot write %s\n", themeOutput.c_str());
      result = 1;
    }
  }
  return result;
}
