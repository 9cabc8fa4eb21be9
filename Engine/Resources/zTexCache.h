// The texture cache file "Textures.cch" in the media folder: the 40-byte render settings
// record of the run that created it, then entries appended one after another:
//   NameLength (int32), Name (UTF-16LE), DataSize (int32), Data (the texture's record).
// The last entry of a name wins. The file is discarded when an archive of the media folder
// is newer or when the texture size, compression or filter setting changed.
#pragma once

#include <cstdint>
#include <memory>
#include <set>

#include "Core/zRenderSettings.h"
#include "Core/zStreams.h"
#include "Core/zStrings.h"
#include "Core/zTypes.h"
#include "zHash.h"

class TzTextureCache {
 public:
  // Opens or creates aMediaDir + "Textures.cch". A cache that cannot be opened logs why and
  // then only misses.
  TzTextureCache(const TzRenderSettings& aRenderSettings, const TzString& aMediaDir);
  ~TzTextureCache();
  TzTextureCache(const TzTextureCache&) = delete;
  TzTextureCache& operator=(const TzTextureCache&) = delete;

  // Reads the entry of aFileName into Data() (position 0). False when absent or when the
  // entry cannot be read in full.
  bool GetTexture(const TzString& aFileName);
  bool TextureCached(const TzString& aFileName) const { return fCacheHash.KeyExists(aFileName); }
  // Appends Data() as the entry of aFileName. False (logged) when the file cannot be written;
  // the file then keeps its earlier entries.
  bool StoreTexture(const TzString& aFileName);
  void Reset() {}

  TzMemoryStream& Data() { return fData; }
  const TzString& FileName() const { return fFileName; }

  // Scans the entries of aStream from its position to its end into aIndex (name -> offset of
  // the DataSize field). Returns the offset where the well-formed entries end: the stream's
  // size, or the start of the first entry that does not fit.
  static uint64_t ScanEntries(TzStream& aStream, TzHash<uint64_t>& aIndex);

 private:
  void CreateNew(const uint8_t* aRecord);

  TzString fFileName;
  std::unique_ptr<TzFileStream> fCacheStream;
  TzHash<uint64_t> fCacheHash;
  TzMemoryStream fData;
};

// The three settings bytes that decide whether cached textures can be reused.
constexpr size_t kCacheRecordCompression = 20;
constexpr size_t kCacheRecordTextureSize = 21;
constexpr size_t kCacheRecordTextureFilter = 22;

// The texture list "Textures.ctn": names of the textures prepared at the next start, one per
// line, sorted; a missing file is an empty list.
using TzTextureNames = std::set<TzString, TzCaseInsensitiveLess>;
TzTextureNames LoadTextureList(const TzString& aFileName);
// Written atomically; EzError when it cannot be.
void SaveTextureList(const TzString& aFileName, const TzTextureNames& aNames);
