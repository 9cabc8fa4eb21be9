// Resource reading throughput against the libraries used directly:
//   archive members through TzSFSLoader.LoadFile vs. the same bytes read and inflated with zlib;
//   PNG and JPEG through TzTextureData.Load vs. libpng / libjpeg-turbo decoding to RGBA.
// Compare the bytes_per_second of each *_Engine line with its *_Direct line.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "Core/zStreams.h"
#include "Core/zStrings.h"
#include "Resources/zSFS.h"
#include "Resources/zTexData.h"
#include "Tests/Resources/PictureFixtures.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// ---- A large archive: 120 members of 2 MiB (240 MiB of content), every other one compressed.

constexpr int kMembers = 120;
// 2u << 20 is 2 MiB, 2097152 bytes, so the 120 members hold 251658240 bytes of content.
constexpr size_t kMemberSize = 2u << 20;

// Built once and shared by both archive benchmarks. It writes Big.sfs into a fresh temporary
// directory and then reads the archive back, recording each member's name, whether it is
// compressed, its absolute file offset and its stored size. The direct benchmark uses these
// records to reach each member with plain file reads, and ContentBytes is the expected total that
// both benchmarks check against.
struct TzBigArchive {
  fs::path Dir;
  std::vector<TzString> Names;
  std::vector<bool> Compressed;
  std::vector<int64_t> Offsets;  // absolute, in the file
  // The size as stored in the archive, i.e. the packed size for compressed members, which is the
  // number of bytes the direct read must fetch.
  std::vector<int32_t> StoredSizes;
  uint64_t ContentBytes = 0;

  TzBigArchive() {
    std::random_device rd;
    // The random suffix gives each process its own directory, and the destructor removes it again.
    Dir = fs::temp_directory_path() / ("vorlan_bench_" + std::to_string(rd()));
    fs::create_directories(Dir);
    // The fixed seed makes the member bytes, and so the archive, the same on every run.
    std::mt19937 rng(7);
    TzSFS_Writer w;
    for (int i = 0; i < kMembers; ++i) {
      // Picture-like bytes: smooth runs with noise, about 3:1 under zlib.
      Bytes data(kMemberSize);
      uint8_t v = 0;
      for (size_t k = 0; k < data.size(); ++k) {
        // On about one byte in eight, the value steps up by 0 to 15 and wraps past 255; the other
        // bytes repeat it.
        if ((rng() & 7) == 0) v = static_cast<uint8_t>(v + (rng() & 15));
        data[k] = v;
      }
      const TzString name = u"Data\\member" + IntToStr(i) + u".bin";
      // Odd members are deflated and even ones stored as they are.
      const bool compress = i % 2 == 1;
      TzMemoryStream stored(compress ? zSFSDeflate(data.data(), data.size(), 1) : data);
      w.AddFile(name, compress, true, stored);
      ContentBytes += data.size();
    }
    w.StoreToFile(FromUtf8((Dir / "Big.sfs").string()));
    TzFileStream f(FromUtf8((Dir / "Big.sfs").string()), fmOpenRead);
    TzSFS_Reader r(f);
    for (const auto& e : r.Files()) {
      Names.push_back(e.Key);
      Compressed.push_back(e.Value.FileCompress);
      // The recorded member position is relative to the end of the header, so the header size is
      // added to get a file offset usable with fseek.
      Offsets.push_back(r.HeaderSize() + e.Value.FileAlloc);
      StoredSizes.push_back(e.Value.FileSize);
    }
  }
  ~TzBigArchive() {
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
};

// The static is constructed on the first call, so the 240 MiB archive is written only when an
// archive benchmark runs. It is removed at program exit.
TzBigArchive& BigArchive() {
  static TzBigArchive archive;
  return archive;
}

void BM_Archive_Engine(benchmark::State& aState) {
  TzBigArchive& a = BigArchive();
  TzSFSLoader loader(FromUtf8(a.Dir.string()));
  for (auto _ : aState) {
    uint64_t total = 0;
    for (const TzString& name : a.Names) {
      // The Big: prefix plus the member's path is the name passed to the loader rooted at the
      // archive's directory.
      TzMemoryStream* s = loader.LoadFile(u"Big:" + name);
      // A null result counts as zero bytes, so a missing member surfaces as the size error below.
      total += s ? s->Size() : 0;
    }
    // Both compressed and stored members must come back at full size; any shortfall marks the run
    // as failed.
    if (total != a.ContentBytes) aState.SkipWithError("wrong size read");
    benchmark::DoNotOptimize(total);
  }
  aState.SetBytesProcessed(static_cast<int64_t>(aState.iterations() * a.ContentBytes));
}

void BM_Archive_Direct(benchmark::State& aState) {
  TzBigArchive& a = BigArchive();
  std::FILE* f = std::fopen((a.Dir / "Big.sfs").c_str(), "rb");
  // The buffers live outside the loop, so after the first pass the resizes no longer allocate.
  Bytes packed, out;
  for (auto _ : aState) {
    uint64_t total = 0;
    for (size_t i = 0; i < a.Names.size(); ++i) {
      packed.resize(static_cast<size_t>(a.StoredSizes[i]));
      std::fseek(f, static_cast<long>(a.Offsets[i]), SEEK_SET);
      if (std::fread(packed.data(), 1, packed.size(), f) != packed.size()) aState.SkipWithError("read");
      if (a.Compressed[i]) {
        out.resize(kMemberSize);  // the size is known here; the engine has to discover it
        uLongf n = static_cast<uLongf>(out.size());
        // n goes in as the capacity of out and comes back as the number of bytes inflated.
        if (uncompress(out.data(), &n, packed.data(), static_cast<uLong>(packed.size())) != Z_OK)
          aState.SkipWithError("inflate");
        total += n;
      } else {
        // Stored members count their raw size, which equals the content size.
        total += packed.size();
      }
    }
    benchmark::DoNotOptimize(total);
  }
  std::fclose(f);
  aState.SetBytesProcessed(static_cast<int64_t>(aState.iterations() * a.ContentBytes));
}

// ---- Pictures: 1024 x 1024, painted-looking gradients with noise.

Bytes PictureRgba(int aSide) {
  // Seed 3 makes the picture the same for the PNG and JPEG benchmarks and on every run.
  std::mt19937 rng(3);
  Bytes p(static_cast<size_t>(aSide) * aSide * 4);
  for (int y = 0; y < aSide; ++y)
    for (int x = 0; x < aSide; ++x) {
      uint8_t* px = &p[(static_cast<size_t>(y) * aSide + x) * 4];
      px[0] = static_cast<uint8_t>((x / 4 + (rng() & 7)));
      px[1] = static_cast<uint8_t>((y / 4 + (rng() & 7)));
      px[2] = static_cast<uint8_t>(((x + y) / 8 + (rng() & 3)));
      // Alpha falls from 255 at x = 0 to 128 at x = 1023.
      px[3] = static_cast<uint8_t>(255 - (x / 8));
    }
  return p;
}

// Drops every fourth byte, turning RGBA into RGB for the JPEG encoder: 4 MiB in, 3 MiB out.
Bytes Rgb(const Bytes& aRgba) {
  Bytes out;
  out.reserve(aRgba.size() / 4 * 3);
  for (size_t i = 0; i < aRgba.size(); i += 4) out.insert(out.end(), aRgba.begin() + i, aRgba.begin() + i + 3);
  return out;
}

constexpr int kSide = 1024;

// Encoded once, on first use, and reused by every iteration, so encoding is never timed.
const Bytes& PngFile() {
  static const Bytes file = restest::EncodePng(kSide, kSide, true, PictureRgba(kSide));
  return file;
}
const Bytes& JpegFile() {
  static const Bytes file = restest::EncodeJpeg(kSide, kSide, Rgb(PictureRgba(kSide)), 90);
  return file;
}

void BM_Png_Engine(benchmark::State& aState) {
  TzMemoryStream m(PngFile());
  TzTextureData d;
  for (auto _ : aState) {
    // Rewinds the stream, since each Load reads the same file from the start.
    m.SetPosition(0);
    if (!d.Load(m, u".PNG")) aState.SkipWithError("decode");
    benchmark::DoNotOptimize(d.Data());
  }
  // Throughput counts decoded RGBA bytes, 1024 × 1024 × 4 per picture, the same measure the direct
  // decoders report.
  aState.SetBytesProcessed(static_cast<int64_t>(aState.iterations()) * kSide * kSide * 4);
}

struct TzPngSource {
  const uint8_t* Data;
  size_t Size, Pos;
};

// A libpng read callback that serves bytes from the in-memory file. A request past the end raises
// png_error, which jumps back to the setjmp in DecodePngDirect.
void PngRead(png_structp aPng, png_bytep aOut, png_size_t aCount) {
  auto* s = static_cast<TzPngSource*>(png_get_io_ptr(aPng));
  if (s->Pos + aCount > s->Size) png_error(aPng, "read past end");
  std::memcpy(aOut, s->Data + s->Pos, aCount);
  s->Pos += aCount;
}

// libpng's classic interface: expand to 8-bit RGBA, decode all rows into one buffer.
bool DecodePngDirect(const Bytes& aFile, Bytes& aOut, std::vector<png_bytep>& aRows) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  TzPngSource src{aFile.data(), aFile.size(), 0};
  // setjmp is placed before any call that can raise an error; on an error, control returns here,
  // frees the structs and reports failure.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &src, PngRead);
  png_read_info(png, info);
  // These transforms bring any input to 8-bit RGBA: palette and low-depth samples are expanded,
  // 16-bit samples cut to 8, grey turned into RGB, and an opaque alpha byte added after the colour
  // where none is present.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  // Updates the info to the transformed format before rows are laid out for it.
  png_read_update_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  aOut.resize(static_cast<size_t>(w) * h * 4);
  aRows.resize(h);
  // Row pointers index into aOut at 4 bytes per pixel. Both aOut and aRows come from the caller
  // and are reused across iterations.
  for (png_uint_32 y = 0; y < h; ++y) aRows[y] = aOut.data() + static_cast<size_t>(y) * w * 4;
  png_read_image(png, aRows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

void BM_Png_Direct(benchmark::State& aState) {
  Bytes out;
  std::vector<png_bytep> rows;
  for (auto _ : aState) {
    if (!DecodePngDirect(PngFile(), out, rows)) aState.SkipWithError("decode");
    benchmark::DoNotOptimize(out.data());
  }
  aState.SetBytesProcessed(static_cast<int64_t>(aState.iterations()) * kSide * kSide * 4);
}

void BM_Jpeg_Engine(benchmark::State& aState) {
  TzMemoryStream m(JpegFile());
  TzTextureData d;
  for (auto _ : aState) {
    m.SetPosition(0);
    if (!d.Load(m, u".JPG")) aState.SkipWithError("decode");
    benchmark::DoNotOptimize(d.Data());
  }
  aState.SetBytesProcessed(static_cast<int64_t>(aState.iterations()) * kSide * kSide * 4);
}

void BM_Jpeg_Direct(benchmark::State& aState) {
  const Bytes& file = JpegFile();
  Bytes out;
  for (auto _ : aState) {
    jpeg_decompress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    // JCS_EXT_RGBA is a libjpeg-turbo extension that writes 4 bytes per pixel, matching the buffer
    // size set below.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    out.resize(static_cast<size_t>(info.output_width) * info.output_height * 4);
    while (info.output_scanline < info.output_height) {
      // output_scanline is advanced by jpeg_read_scanlines, so each call decodes into the next row
      // of out.
      JSAMPROW row = out.data() + static_cast<size_t>(info.output_scanline) * info.output_width * 4;
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    benchmark::DoNotOptimize(out.data());
  }
  aState.SetBytesProcessed(static_cast<int64_t>(aState.iterations()) * kSide * kSide * 4);
}

}  // namespace

// One archive pass reads about 240 MiB, and MinTime(2.0) lets each archive benchmark measure for
// at least two seconds.
BENCHMARK(BM_Archive_Engine)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Archive_Direct)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Png_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Png_Direct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jpeg_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jpeg_Direct)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
