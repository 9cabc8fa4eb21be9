// UI text, side by side:
//  - a page of 2 000 glyphs laid out and drawn by DrawText (word breaking on) against the
//    renderer drawing the same quads already computed: what layout costs on top of the draw;
//  - the first use of a page (new container: rasterise, lay out, upload the atlas) against
//    drawing it again from the cached atlas, for a Latin and a Cyrillic page.
// Needs an X display with OpenGL (scripts/with-display.sh).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <filesystem>
#include <memory>

#include "Core/zStrings.h"
#include "Render/zGLRender.h"
#include "Tests/Common/ShippedFonts.h"
#include "UI/zUI_Fonts.h"
#include "BenchRender.h"

namespace {

constexpr int kW = 640, kH = 480;
constexpr size_t kGlyphs = 2000;

const TzString kLatin = u"Rain falls on the dark city while the street lights burn warm against the cold blue. ";
const TzString kCyrillic = u"Дождь идёт над тёмным городом, фонари горят тёплым светом на холодной синеве. ";

TzString Page(const TzString& aSentence) {
  TzString page;
  while (page.size() < kGlyphs) page += aSentence;
  page.resize(kGlyphs);
  return page;
}

struct TextScene {
  std::filesystem::path Media;
  std::unique_ptr<TzGLRender> Render;

  TextScene() {
    shipped::RegisterFonts();
    Media = std::filesystem::temp_directory_path() / ("vorlan_bench_uitext_" + std::to_string(getpid()));
    std::filesystem::create_directories(Media);
    TzRenderContext c = BenchRenderContext(Media, kW, kH);
    Render = std::make_unique<TzGLRender>(c);
  }
  ~TextScene() {
    Render.reset();
    zpClearAppFonts();
    std::error_code ec;
    std::filesystem::remove_all(Media, ec);
  }
};

const TzColor4f kWhite{1, 1, 1, 1};

void DrawPage(TzUI_Font& aFont, const TzString& aPage) {
  TzRect4f rect{0, 0, float(kW), float(kH)};
  aFont.DrawText(aPage, &kWhite, rect, nullptr, DT_WORDBREAK);
}

void BM_DrawText2000Glyphs(benchmark::State& state) {
  TextScene scene;
  TzUI_FontManager manager;
  auto font = manager.CreateFont(u"Tahoma", 8);
  const TzString page = Page(kLatin);
  DrawPage(*font, page);
  for (auto _ : state) {
    DrawPage(*font, page);
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kGlyphs);
}
BENCHMARK(BM_DrawText2000Glyphs)->Unit(benchmark::kMicrosecond);

void BM_DrawTexturedFontPrecomputed(benchmark::State& state) {
  TextScene scene;
  TzUI_FontManager manager;
  auto font = manager.CreateFont(u"Tahoma", 8);
  DrawPage(*font, Page(kLatin));  // leaves its quads in the font record
  TzTexture* atlas = font->Container()->Texture();
  for (auto _ : state) {
    scene.Render->Setup(atlas, nullptr, bmAlpha, stDefault);
    scene.Render->DrawTexturedFont();
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kGlyphs);
}
BENCHMARK(BM_DrawTexturedFontPrecomputed)->Unit(benchmark::kMicrosecond);

void FirstUse(benchmark::State& state, const TzString& aSentence) {
  TextScene scene;
  const TzString page = Page(aSentence);
  for (auto _ : state) {
    TzUI_FontManager manager;  // a fresh container every time
    auto font = manager.CreateFont(u"Tahoma", 8);
    DrawPage(*font, page);
    glFinish();
  }
}
void Cached(benchmark::State& state, const TzString& aSentence) {
  TextScene scene;
  const TzString page = Page(aSentence);
  TzUI_FontManager manager;
  auto font = manager.CreateFont(u"Tahoma", 8);
  DrawPage(*font, page);
  for (auto _ : state) {
    DrawPage(*font, page);
    glFinish();
  }
}
void BM_FirstUseLatin(benchmark::State& state) { FirstUse(state, kLatin); }
void BM_CachedLatin(benchmark::State& state) { Cached(state, kLatin); }
void BM_FirstUseCyrillic(benchmark::State& state) { FirstUse(state, kCyrillic); }
void BM_CachedCyrillic(benchmark::State& state) { Cached(state, kCyrillic); }
BENCHMARK(BM_FirstUseLatin)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CachedLatin)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstUseCyrillic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CachedCyrillic)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
