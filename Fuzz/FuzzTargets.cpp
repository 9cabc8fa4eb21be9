// One libFuzzer entry point per target, chosen by a compile definition.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "Core/zRenderSettings.h"
#include "Core/zStreams.h"
#include "Core/zStrings.h"
#include "Resources/zSFS.h"
#include "Resources/zTexCache.h"
#include "Resources/zTexData.h"

namespace {

// Folder of the cache target's file; never freed, so it outlives the exit handler.
[[maybe_unused]] std::filesystem::path* gCacheDir = nullptr;

[[maybe_unused]] void DecodeAndResample(void (TzTextureData::*aDecoder)(const uint8_t*, size_t), const uint8_t* aData,
                                        size_t aSize) {
  TzTextureData d;
  try {
    (d.*aDecoder)(aData, aSize);
  } catch (const EzError&) {
    if (d.Data() || d.Width() || d.Height()) __builtin_trap();  // a failed decode leaves nothing
    return;
  }
  if (!d.Data() || d.DataSize() != static_cast<uint32_t>(d.Width()) * static_cast<uint32_t>(d.Height()) * 4)
    __builtin_trap();
  d.ResizeToMipLevel();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
#if defined(VORLAN_FUZZ_SFS)
  TzMemoryStream archive(std::vector<uint8_t>(aData, aData + aSize));
  try {
    TzSFS_Reader reader(archive);
    std::vector<TzString> names;
    reader.EnumFiles(u"", names);
    for (const TzString& name : names) {
      const TzSFS_ReadHeader* h = reader.GetFileHeader(name);
      if (!h || h->FileAlloc < 0 || h->FileSize < 0 ||
          reader.HeaderSize() + h->FileAlloc + h->FileSize > static_cast<int64_t>(aSize))
        __builtin_trap();  // the directory was checked against the file
      try {
        reader.ReadFile(name, true);
        reader.ReadFile(name);
      } catch (const EzError&) {
      }
    }
    if (reader.Files().Count() > 0) reader.HideFile(0);
  } catch (const EzError&) {
  }
#elif defined(VORLAN_FUZZ_BMP)
  TzTextureData d;
  try {
    if (d.Load_BMP(aData, aSize)) d.ResizeToMipLevel();
  } catch (const EzError&) {
  }
#elif defined(VORLAN_FUZZ_PNG)
  DecodeAndResample(&TzTextureData::Load_PNG, aData, aSize);
#elif defined(VORLAN_FUZZ_JPG)
  DecodeAndResample(&TzTextureData::Load_JPG, aData, aSize);
#elif defined(VORLAN_FUZZ_TEXCACHE)
  // The input is the cache file after its settings record; the real file path is exercised
  // (open, scan, cut, read back every indexed entry).
  static const std::filesystem::path& dir = *[] {
    std::random_device rd;
    gCacheDir = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                          ("vorlan_fuzz_cache_" + std::to_string(rd()) + std::to_string(rd())));
    std::filesystem::create_directories(*gCacheDir);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(*gCacheDir, ec);
    });
    return gCacheDir;
  }();
  TzRenderSettings settings;
  uint8_t record[kRenderSettingsRecordSize];
  RenderSettingsToRecord(settings, record);
  std::vector<uint8_t> file(record, record + sizeof record);
  file.insert(file.end(), aData, aData + aSize);
  const TzString mediaDir = FromUtf8(dir.string() + "/");
  WriteFileAtomic(mediaDir + u"Textures.cch", file.data(), file.size());
  TzMemoryStream scan(std::vector<uint8_t>(aData, aData + aSize));
  TzHash<uint64_t> index;
  TzTextureCache::ScanEntries(scan, index);
  TzTextureCache cache(settings, mediaDir);
  for (const auto& e : index) {
    if (!cache.GetTexture(e.Key)) __builtin_trap();  // every sound entry reads back
  }
  cache.Data().Clear();
  cache.Data().WriteU32(0xC0FFEE);
  cache.StoreTexture(u"fuzz");
#endif
  return 0;
}
