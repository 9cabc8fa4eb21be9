// Preparing the same set of pictures cold (PNG decode, mipmaps, compression by the driver) and
// warm (driver-native records from the texture cache), side by side. Needs an X display with
// OpenGL (scripts/with-display.sh).
#include <benchmark/benchmark.h>
#include <png.h>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Core/zStreams.h"
#include "Core/zStrings.h"
#include "Render/zGLRender.h"
#include "BenchRender.h"

namespace {

constexpr int kPictures = 6;
constexpr int kSide = 512;

// A painted-looking picture: gradients and noise, so PNG and the compressor have work to do.
std::vector<uint8_t> MakePng(int aSeed, bool aAlpha) {
  std::mt19937 rng(static_cast<uint32_t>(aSeed));
  std::vector<uint8_t> rgba(static_cast<size_t>(kSide) * kSide * 4);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      uint8_t* p = &rgba[(static_cast<size_t>(y) * kSide + x) * 4];
      const int n = static_cast<int>(rng() % 24);
      p[0] = static_cast<uint8_t>((x * 255 / kSide + n + aSeed * 40) & 255);
      p[1] = static_cast<uint8_t>((y * 255 / kSide + n) & 255);
      p[2] = static_cast<uint8_t>(((x ^ y) & 63) + 100 + n);
      p[3] = aAlpha ? static_cast<uint8_t>(255 - ((x + y) * 255 / (2 * kSide))) : 255;
    }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kSide;
  image.height = kSide;
  image.format = aAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  std::vector<uint8_t> src = rgba;
  if (!aAlpha) {
    src.resize(static_cast<size_t>(kSide) * kSide * 3);
    for (size_t i = 0; i < static_cast<size_t>(kSide) * kSide; ++i)
      for (int c = 0; c < 3; ++c) src[i * 3 + c] = rgba[i * 4 + c];
  }
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, src.data(), 0, nullptr);
  std::vector<uint8_t> out(size);
  png_image_write_to_memory(&image, out.data(), &size, 0, src.data(), 0, nullptr);
  out.resize(size);
  return out;
}

struct Scene {
  std::filesystem::path Media;
  std::map<TzString, std::unique_ptr<TzMemoryStream>, TzCaseInsensitiveLess> Files;
  std::vector<TzString> Names;

  Scene() {
    std::random_device rd;
    Media = std::filesystem::temp_directory_path() / ("vorlan_bench_render_" + std::to_string(rd()));
    std::filesystem::create_directories(Media);
    for (int i = 0; i < kPictures; ++i) {
      const TzString file = u"Pics:picture" + IntToStr(i) + u".png";
      Files[file] = std::make_unique<TzMemoryStream>(MakePng(i, i % 2 == 1));
      // Mipmapped and compressed, as level pictures are by default.
      Names.push_back(file + (i % 2 == 1 ? u"#8" : u""));
    }
  }
  ~Scene() {
    std::error_code ec;
    std::filesystem::remove_all(Media, ec);
  }
  std::unique_ptr<TzGLRender> Render(bool aCache) {
    TzRenderContext c = BenchRenderContext(Media, 64, 64);
    c.Settings.AllowTextureCache = aCache;
    c.LoadFile = [this](const TzString& aName) -> TzStream* {
      auto it = Files.find(aName);
      return it == Files.end() ? nullptr : it->second.get();
    };
    return std::make_unique<TzGLRender>(c);
  }
  // Loads every picture and frees it again, so the next pass prepares it anew.
  void PrepareAll(TzRender& aRender) {
    for (const TzString& name : Names) {
      TzTexture* t = aRender.LoadTexture(name);
      benchmark::DoNotOptimize(t->RealWidth());
      t->Release();
    }
  }
};

void BM_PrepareCold(benchmark::State& state) {
  Scene scene;
  auto render = scene.Render(false);
  for (auto _ : state) scene.PrepareAll(*render);
  state.SetItemsProcessed(state.iterations() * kPictures);
}
BENCHMARK(BM_PrepareCold)->Unit(benchmark::kMillisecond);

void BM_PrepareWarm(benchmark::State& state) {
  Scene scene;
  {
    // The first start fills the cache file.
    auto first = scene.Render(true);
    scene.PrepareAll(*first);
  }
  auto render = scene.Render(true);
  for (auto _ : state) scene.PrepareAll(*render);
  state.SetItemsProcessed(state.iterations() * kPictures);
}
BENCHMARK(BM_PrepareWarm)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
