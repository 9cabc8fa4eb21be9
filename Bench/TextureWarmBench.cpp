// Warming the textures as the start scene does, one after another loaded and let go: every
// picture of Content/manifest.txt read from the texture cache against decoded from the built
// archives, in one renderer, side by side, three rounds. The cache is filled once before (its
// file in a folder of its own); the archive contender switches the cache off. Printed: seconds
// for the whole list and the cache's ratio to the archives. Needs a display
// (scripts/with-display.sh) and the built Media/.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchInterleaved.h"
#include "BenchRender.h"
#include "Core/zStrings.h"
#include "ProcessClock.h"
#include "Render/zGLRender.h"
#include "Resources/zSFS.h"
#include "Resources/zTexCache.h"
#include "VorlanPaths.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRounds = 3;

enum Contender { cCache, cArchives };
const char* const kNames[] = {"from cache", "from archives"};

struct Tally {
  double Lists = 0, CpuMs = 0, WallMs = 0;
};
std::map<int, Tally> gTally;

// The manifest's pictures, flags kept: the texture names the game loads.
std::vector<TzString> ManifestPictures() {
  std::ifstream in(fs::path(VORLAN_SOURCE_DIR) / "Content" / "manifest.txt");
  std::vector<TzString> names;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    std::string member = line.substr(0, line.find('#'));
    for (char& c : member) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* ext : {".png", ".jpg", ".jpeg", ".bmp", ".tga"})
      if (member.size() > std::strlen(ext) && member.ends_with(ext)) {
        names.push_back(FromUtf8(line));
        break;
      }
  }
  return names;
}

struct Bench {
  fs::path Dir;
  std::unique_ptr<TzSFSLoader> Archives;
  std::unique_ptr<TzGLRender> Render;
  std::vector<TzString> Names;

  Bench() {
    Dir = fs::temp_directory_path() / "vorlan_texture_warm_bench";
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    Archives = std::make_unique<TzSFSLoader>(FromUtf8((fs::path(VORLAN_BIN_DIR) / "Media").string() + "/"));
    TzRenderContext c = BenchRenderContext(Dir, 320, 240);
    c.Settings.AllowTextureCache = true;
    c.LoadFile = [this](const TzString& aName) -> TzStream* { return Archives->LoadFile(aName); };
    Render = std::make_unique<TzGLRender>(c);
    Render->Check();
    Names = ManifestPictures();
    Warm(true);  // fills the cache
    std::fprintf(stderr, "%zu pictures; cache %s: %.1f MB\n", Names.size(), ToUtf8(Render->TextureCache()->FileName()).c_str(),
                 static_cast<double>(fs::file_size(ToUtf8(Render->TextureCache()->FileName()))) / 1e6);
  }
  ~Bench() {
    Render.reset();
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }

  void Warm(bool aFromCache) {
    Render->mSettings.AllowTextureCache = aFromCache;
    for (const TzString& name : Names) {
      TzTexture* t = Render->LoadTexture(name);
      if (t) t->Release();
    }
    glFinish();
  }
};

Bench& TheBench() {
  static Bench bench;
  return bench;
}

void BM_Warm(benchmark::State& aState, Contender aWho) {
  Bench& b = TheBench();
  const double cpu0 = ProcessCpuMs(), wall0 = WallMs();
  for (auto _ : aState) b.Warm(aWho == cCache);
  Tally& t = gTally[aWho];
  t.Lists += static_cast<double>(aState.iterations());
  t.CpuMs += ProcessCpuMs() - cpu0;
  t.WallMs += WallMs() - wall0;
  aState.counters["pictures"] = static_cast<double>(b.Names.size());
}

void Register() {
  RegisterRounds(
      "BM_Warm", kRounds, {std::begin(kNames), std::end(kNames)},
      [](benchmark::State& s, int c) { BM_Warm(s, static_cast<Contender>(c)); },
      [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1); });
}

void PrintRatios() {
  const Tally& archives = gTally[cArchives];
  std::printf("\n%-14s %12s %12s %12s %12s\n", "warming", "cpu s", "wall s", "cpu/archives", "wall/archives");
  for (int c = cCache; c <= cArchives; ++c) {
    const Tally& t = gTally[c];
    if (t.Lists == 0) continue;
    const double cpu = t.CpuMs / t.Lists / 1e3, wall = t.WallMs / t.Lists / 1e3;
    const double aCpu = archives.Lists > 0 ? archives.CpuMs / archives.Lists / 1e3 : 0;
    const double aWall = archives.Lists > 0 ? archives.WallMs / archives.Lists / 1e3 : 0;
    std::printf("%-14s %12.3f %12.3f %12.2f %12.2f\n", kNames[c], cpu, wall, aCpu > 0 ? cpu / aCpu : 0.0,
                aWall > 0 ? wall / aWall : 0.0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Register();
  return RunThenPrintRatios(argc, argv, PrintRatios);
}
