/*
 * Keeps already prepared textures in one append-only file beside the media archives, so that later
 * runs can read them back instead of preparing them again. The constructor decides whether the
 * existing file can be reused. It rebuilds the file when it is missing, older than an .sfs archive
 * or shorter than the settings record, or when its compression, texture size or filter byte
 * differs. Otherwise ScanEntries indexes the file and a damaged tail is cut off. GetTexture and
 * StoreTexture move one entry at a time between the file and the shared fData stream, using the
 * offsets in fCacheHash, and both return false when no stream is open.
 */
#include "zTexCache.h"

#include <filesystem>

#include "Core/zLog.h"
#include "Core/zStrings.h"
#include "Core/zUtils.h"
#include "Platform/zpFiles.h"

namespace {

// Returns the file's last write time and sets aOk to false when it cannot be read, in which case
// the returned time is not meaningful.
std::filesystem::file_time_type ModifiedTime(const TzString& aPath, bool& aOk) {
  std::error_code ec;
  const auto t = std::filesystem::last_write_time(std::filesystem::path(ToUtf8(aPath)), ec);
  aOk = !ec;
  return t;
}

// Whether any archive of the media folder was written after the cache file (full precision of
// the file system, so an archive rebuilt within the same second still counts).
bool CacheIsStale(const TzString& aMediaDir, const TzString& aCacheFile) {
  bool ok = false;
  const auto cacheTime = ModifiedTime(aCacheFile, ok);
  // A cache whose time cannot be read counts as stale, so it is rebuilt.
  if (!ok) return true;
  for (const TzString& name : zpFindFiles(aMediaDir, u"*.sfs")) {
    bool archiveOk = false;
    const auto t = ModifiedTime(aMediaDir + name, archiveOk);
    // An archive whose time cannot be read is skipped rather than forcing a rebuild.
    if (archiveOk && t > cacheTime) return true;
  }
  return false;
}

}  // namespace

TzTextureCache::TzTextureCache(const TzRenderSettings& aRenderSettings, const TzString& aMediaDir) {
  TzString dir = aMediaDir;
  // The delimiter is added only when it is missing, so a folder given with or without it yields
  // the same path; an empty folder yields the bare file name.
  if (!dir.empty() && dir.back() != kPathDelim) dir += kPathDelim;
  fFileName = dir + u"Textures.cch";
  uint8_t record[kRenderSettingsRecordSize];
  RenderSettingsToRecord(aRenderSettings, record);
  try {
    // Staleness is checked before opening, so an outdated file is replaced rather than scanned.
    if (!zpFileExists(fFileName) || CacheIsStale(dir, fFileName)) {
      CreateNew(record);
      return;
    }
    fCacheStream = std::make_unique<TzFileStream>(fFileName, fmOpenReadWrite);
    uint8_t stored[kRenderSettingsRecordSize];
    // A short read means the file cannot even hold the settings record, and it is recreated just
    // as on a mismatch.
    const bool whole = fCacheStream->Read(stored, sizeof stored) == sizeof stored;
    // Only these three bytes are compared, so the other settings bytes may change without
    // discarding cached textures.
    if (!whole || stored[kCacheRecordCompression] != record[kCacheRecordCompression] ||
        stored[kCacheRecordTextureSize] != record[kCacheRecordTextureSize] ||
        stored[kCacheRecordTextureFilter] != record[kCacheRecordTextureFilter]) {
      // The handle is released before CreateNew replaces the file.
      fCacheStream.reset();
      CreateNew(record);
      return;
    }
    // The Read above left the position just past the settings record, so the scan starts at the
    // first entry.
    const uint64_t end = ScanEntries(*fCacheStream, fCacheHash);
    if (end < fCacheStream->Size()) {
      // A torn or damaged tail: keep what is sound, drop the rest.
      LogAdd(u"Texture cache cut at offset " + UIntToStr(end) + u" of " + UIntToStr(fCacheStream->Size()));
      // After truncating, the next append starts right after the last sound entry, and every
      // offset found by the scan stays valid.
      fCacheStream->Truncate(end);
    }
  } catch (const EzError& e) {
    // Any stream error disables the cache: with no stream and an empty index, lookups miss and
    // stores fail.
    LogAdd(u"Texture cache disabled: " + FromUtf8(e.what()));
    fCacheStream.reset();
    fCacheHash.Clear();
  }
}

TzTextureCache::~TzTextureCache() = default;

// Empties the index, writes a file holding only the settings record and reopens it for appending;
// any failure propagates to the constructor's handler.
void TzTextureCache::CreateNew(const uint8_t* aRecord) {
  fCacheHash.Clear();
  // A new file replaces the old one by a rename, then entries are appended to it.
  WriteFileAtomic(fFileName, aRecord, kRenderSettingsRecordSize);
  fCacheStream = std::make_unique<TzFileStream>(fFileName, fmOpenReadWrite);
}

// Each entry takes 8 bytes of length fields, 2 bytes per name unit and its data. Example: a 5-unit
// name with 100 data bytes at pos 40 gives sizeField 40 + 4 + 10 = 54, and the next entry starts
// at 54 + 4 + 100 = 158.
uint64_t TzTextureCache::ScanEntries(TzStream& aStream, TzHash<uint64_t>& aIndex) {
  const uint64_t size = aStream.Size();
  uint64_t pos = aStream.Position();
  std::vector<TzHash<uint64_t>::TzEntry> entries;
  while (pos < size) {
    const uint64_t left = size - pos;
    // Fewer than 8 bytes cannot hold the two length fields.
    if (left < 8) break;
    aStream.SetPosition(pos);
    const int32_t len = aStream.ReadI32();
    // The length is checked before the name is read, so a damaged huge length allocates nothing.
    if (len < 0 || 2 * static_cast<uint64_t>(len) > left - 8) break;
    TzString name = aStream.ReadUtf16(static_cast<size_t>(len));
    const uint64_t sizeField = pos + 4 + 2 * static_cast<uint64_t>(len);
    const int32_t dataSize = aStream.ReadI32();
    // The data must fit between its DataSize field and the end of the file; otherwise this entry's
    // start becomes the cut point.
    if (dataSize < 0 || static_cast<uint64_t>(dataSize) > size - sizeField - 4) break;
    entries.push_back({std::move(name), sizeField});
    pos = sizeField + 4 + static_cast<uint64_t>(dataSize);
  }
  // The last entry of a name wins: hand them over newest first, and the first one is kept.
  std::vector<TzHash<uint64_t>::TzEntry> newestFirst(std::make_move_iterator(entries.rbegin()),
                                                     std::make_move_iterator(entries.rend()));
  aIndex.Assign(std::move(newestFirst));
  // This is the start of the first entry that did not fit, or the stream size when every entry
  // fit.
  return pos;
}

// Clears fData first, so a miss leaves it empty. The stored offset points at the DataSize field
// and is checked against the current file end before reading.
bool TzTextureCache::GetTexture(const TzString& aFileName) {
  fData.Clear();
  const uint64_t* offset = fCacheHash.Find(aFileName);
  if (!offset || !fCacheStream) return false;
  try {
    const uint64_t size = fCacheStream->Size();
    if (*offset + 4 > size) return false;
    fCacheStream->SetPosition(*offset);
    const int32_t dataSize = fCacheStream->ReadI32();
    if (dataSize < 0 || static_cast<uint64_t>(dataSize) > size - *offset - 4) return false;
    fData.SetSize(static_cast<size_t>(dataSize));
    fCacheStream->ReadBuffer(fData.Memory(), static_cast<size_t>(dataSize));
  } catch (const EzError&) {
    fData.Clear();
    return false;
  }
  // Rewinds so that the caller reads the texture from its first byte.
  fData.SetPosition(0);
  return true;
}

// Builds the whole entry in memory and writes it in one call at the file end; on failure the file
// is cut back to its old end, so no partial entry is left behind.
bool TzTextureCache::StoreTexture(const TzString& aFileName) {
  if (!fCacheStream) return false;
  uint64_t end = 0;
  try {
    end = fCacheStream->Size();
    // DataSize is stored as an int32, so a larger record cannot be represented.
    if (fData.Size() > static_cast<uint64_t>(INT32_MAX)) throw EzError("texture record is too large");
    TzMemoryStream entry;
    entry.WriteI32(static_cast<int32_t>(aFileName.size()));
    entry.WriteUtf16(aFileName);
    entry.WriteI32(static_cast<int32_t>(fData.Size()));
    if (fData.Size()) entry.WriteBuffer(fData.Memory(), static_cast<size_t>(fData.Size()));
    fCacheStream->SetPosition(end);
    fCacheStream->WriteBuffer(entry.Memory(), static_cast<size_t>(entry.Size()));
    fCacheStream->Flush();
    // The offset is the old end plus 4 for NameLength plus 2 per UTF-16 unit; it is indexed only
    // after Flush succeeded.
    fCacheHash.Put(aFileName, end + 4 + 2 * static_cast<uint64_t>(aFileName.size()));
    return true;
  } catch (const EzError& e) {
    LogAdd(u"Texture cache entry not stored: " + aFileName + u": " + FromUtf8(e.what()));
    try {
      // A failed truncate is ignored; the store is still reported as failed.
      fCacheStream->Truncate(end);
    } catch (const EzError&) {
    }
    return false;
  }
}

TzTextureNames LoadTextureList(const TzString& aFileName) {
  TzTextureNames names;
  // Empty lines are skipped, and the case-insensitive set drops names that differ only in case.
  for (const TzString& line : SplitLines(LoadFileToString(aFileName)))
    if (!line.empty()) names.insert(line);
  return names;
}

void SaveTextureList(const TzString& aFileName, const TzTextureNames& aNames) {
  std::string text;
  for (const TzString& name : aNames) {
    text += ToUtf8(name);  // the system code page here is UTF-8
    // Each name ends with CR LF.
    text += "\r\n";
  }
  WriteFileAtomic(aFileName, text.data(), text.size());
}
