/*
 * Reads and writes .sfs archives and mounts them by name so that "Archive:Member" names can be
 * loaded. The reader checks the directory against the stream's size, derives each member's size
 * from the offsets, and keeps the entries in a name-sorted TzHash. ReadFile copies or inflates one
 * member into a data stream that every read reuses. Storing a member reads every other member in
 * stored form, rebuilds the whole archive with a TzSFS_Writer and writes it atomically; the item
 * then reopens to read the new file. zSFSInflate bounds both memory use and the output size.
 */
#include "zSFS.h"

#include <zlib.h>

#include <limits>
#include <string>

#include "Core/zLog.h"
#include "Core/zStrings.h"
#include "Platform/zpFiles.h"

namespace {

// Largest offset or size the format's signed 32-bit fields can hold; the sums are compared in
// 64-bit arithmetic so they cannot wrap before the check.
constexpr int64_t kMaxOffset = std::numeric_limits<int32_t>::max();
// Smallest directory entry: NameLength, FileAlloc, FileCompress with an empty name.
constexpr int64_t kMinEntrySize = 4 + 4 + 1;

// Each directory check fails through here, so the reader's constructor throws and no half-built
// reader remains.
[[noreturn]] void BadDirectory(const char* aWhy) { throw EzError(std::string("bad archive directory: ") + aWhy); }

// Inflates into aOut[aOutPos..] until the stream ends or aOut is full; with aCountOnly the
// output goes to a small scratch window and only its length is added to aOutPos. Stops with
// Z_MEM_ERROR once more than aLimit bytes came out.
int InflateInto(z_stream& aStream, const uint8_t* aData, size_t aSize, std::vector<uint8_t>& aOut, size_t& aOutPos,
                bool aCountOnly, size_t aLimit) {
  // The counting pass writes into this window again and again and never reads it.
  uint8_t scratch[16 * 1024];
  int rc = Z_OK;
  while (true) {
    uint8_t* out = aCountOnly ? scratch : aOut.data() + aOutPos;
    const size_t room = aCountOnly ? sizeof scratch : aOut.size() - aOutPos;
    if (room == 0) return Z_OK;  // buffer full, stream not ended
    // zlib's avail fields are uInt, so each call gets at most 1 GiB of room and of input, and the
    // loop supplies the rest.
    const uInt outChunk = static_cast<uInt>(std::min<size_t>(room, 1u << 30));
    // The remaining input is measured from next_in, so the caller must have set next_in inside
    // aData before the first call.
    const uInt inChunk = static_cast<uInt>(std::min<size_t>(aData + aSize - aStream.next_in, 1u << 30));
    aStream.avail_in = inChunk;
    aStream.next_out = out;
    aStream.avail_out = outChunk;
    rc = inflate(&aStream, Z_NO_FLUSH);
    aOutPos += outChunk - aStream.avail_out;
    // The limit is checked after every call, so the counting pass stops at most 16 KiB past it and
    // never holds more than its window.
    if (aOutPos > aLimit) return Z_MEM_ERROR;
    if (rc == Z_STREAM_END) return rc;
    // Z_BUF_ERROR with output room left means zlib could not progress because the input ran out;
    // with a full window the loop just continues.
    if (rc == Z_BUF_ERROR && aStream.avail_out != 0) return rc;  // input ended before the stream did
    if (rc != Z_OK) return rc;
  }
}

}  // namespace

bool zSFSInflate(const uint8_t* aData, size_t aSize, std::vector<uint8_t>& aOut, std::string& aError) {
  // The data does not say how large it inflates. A first pass fills a buffer of a few times
  // the packed size, which holds ordinary members whole; a member that outgrows it is counted
  // through a small window, the buffer is dropped, and a second pass fills one of the exact
  // size. So no two large buffers live at once, and nothing grows past the limit.
  const size_t kLimit = kSFSMaxInflatedSize;
  // First buffer: 1 MiB packed gives 4 MiB, 100 bytes packed gives 4096 bytes, and no first buffer
  // exceeds 64 MiB.
  const size_t kFirstPassMax = 64u << 20;
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) {
    aError = "zlib cannot start";
    aOut.clear();
    return false;
  }
  // zlib's input pointer is non-const, but inflate only reads through it.
  zs.next_in = const_cast<Bytef*>(aData);
  aOut.resize(std::min(kFirstPassMax, std::max<size_t>(aSize * 4, 4096)));
  size_t outPos = 0;
  int rc = InflateInto(zs, aData, aSize, aOut, outPos, false, kLimit);
  // Z_OK here means the first buffer filled before the stream ended, so counting continues the
  // same stream and outPos keeps growing.
  if (rc == Z_OK) {
    rc = InflateInto(zs, aData, aSize, aOut, outPos, true, kLimit);
    if (rc == Z_STREAM_END) {
      // Example: 1 MiB packed inflating to 10 MiB fills the 4 MiB buffer, counting adds 6 MiB, and
      // the second pass decodes into 10 MiB plus the spare byte.
      const size_t total = outPos;
      // Swapping with an empty vector releases the first buffer's memory, which clear would keep,
      // before the exact buffer is allocated.
      std::vector<uint8_t>().swap(aOut);
      aOut.resize(total + 1);  // room to spare, so the stream's end is seen with the last byte
      outPos = 0;
      // inflateReset keeps next_in, so the input pointer is set back to the start by hand.
      inflateReset(&zs);
      zs.next_in = const_cast<Bytef*>(aData);
      rc = InflateInto(zs, aData, aSize, aOut, outPos, false, kLimit);
      if (rc == Z_OK) rc = Z_DATA_ERROR;  // cannot happen: the same stream ended at this size
    }
  }
  // Taken before inflateEnd releases the stream's state.
  const char* msg = zs.msg;
  inflateEnd(&zs);
  if (rc == Z_STREAM_END) {
    // Trims the first buffer's unused tail, or the second pass's spare byte.
    aOut.resize(outPos);
    return true;
  }
  // On failure aOut is emptied and its memory released.
  std::vector<uint8_t>().swap(aOut);
  if (rc == Z_BUF_ERROR)
    aError = "compressed data is truncated";
  else if (rc == Z_MEM_ERROR)
    aError = "inflated data is too large";
  else
    aError = std::string("compressed data is damaged") + (msg ? std::string(" (") + msg + ")" : std::string());
  return false;
}

std::vector<uint8_t> zSFSDeflate(const uint8_t* aData, size_t aSize, int aLevel) {
  // compressBound is compress2's worst-case output size, so a single call always has room.
  uLongf outSize = compressBound(static_cast<uLong>(aSize));
  std::vector<uint8_t> out(outSize);
  // Gives compress2 a valid pointer when aSize is 0.
  static const uint8_t kEmpty = 0;
  if (compress2(out.data(), &outSize, aSize ? aData : &kEmpty, static_cast<uLong>(aSize), aLevel) != Z_OK)
    throw EzError("zlib compression failed");
  // compress2 stores the actual length in outSize.
  out.resize(outSize);
  return out;
}

bool SFSMemberNameIsSafe(const TzString& aName) {
  if (aName.empty() || aName.find(u'\0') != TzString::npos) return false;
  size_t start = 0;
  bool first = true;
  while (true) {
    // Both separators split the name: "a/b\c" gives parts "a", "b" and "c".
    const size_t sep = aName.find_first_of(u"\\/", start);
    const std::u16string_view part =
        std::u16string_view(aName).substr(start, sep == TzString::npos ? TzString::npos : sep - start);
    // Rejects a leading separator ("/x"), a trailing one ("a/"), doubled separators and dot parts
    // such as "a\..\b".
    if (part.empty() || part == u"." || part == u"..") return false;
    // Only the first part is checked, so "C:" is refused at the start.
    if (first && part.size() == 2 && part[1] == u':') return false;  // drive prefix
    first = false;
    if (sep == TzString::npos) return true;
    start = sep + 1;
  }
}

// Only swaps separators; the name is not checked.
TzString SFSMemberToPath(const TzString& aName) {
  TzString path = aName;
  for (char16_t& c : path)
    if (c == u'\\') c = u'/';
  return path;
}

// ---------------------------------------------------------------------------------------------
// TzSFS_Reader

TzSFS_Reader::TzSFS_Reader(TzStream& aSourceStream) : fSourceStream(&aSourceStream) {
  // The directory may start mid-stream, so all room is measured from the current position.
  const int64_t streamSize = static_cast<int64_t>(aSourceStream.Size());
  const int64_t start = static_cast<int64_t>(aSourceStream.Position());
  if (streamSize - start < 4) BadDirectory("no entry count");
  const int32_t count = aSourceStream.ReadI32();
  // Each entry takes at least 9 bytes: 100 bytes after the count allow at most 11 entries, which
  // also keeps the reserve below small.
  if (count < 0 || count > (streamSize - start - 4) / kMinEntrySize) BadDirectory("entry count does not fit the file");

  struct TzRaw {
    TzString Name;
    int32_t Alloc;
    bool Compress;
  };
  std::vector<TzRaw> raw;
  raw.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    // The room left is measured again for each entry, so every later check sees the bytes actually
    // remaining.
    const int64_t left = streamSize - static_cast<int64_t>(aSourceStream.Position());
    if (left < kMinEntrySize) BadDirectory("directory is truncated");
    const int32_t len = aSourceStream.ReadI32();
    // After the 4-byte length, the entry needs 2*len name bytes plus 5 more, within left-4 bytes;
    // that is 2*len <= left-9.
    if (len < 0 || 2 * static_cast<int64_t>(len) > left - kMinEntrySize) BadDirectory("name length does not fit the file");
    TzRaw e;
    e.Name = aSourceStream.ReadUtf16(static_cast<size_t>(len));
    e.Alloc = aSourceStream.ReadI32();
    const uint8_t compress = aSourceStream.ReadU8();
    if (compress > 1) BadDirectory("unknown storage flag");
    e.Compress = compress == 1;
    raw.push_back(std::move(e));
  }
  // An absolute stream position, including any bytes before start, so ReadFile can seek straight
  // to fHeaderSize + FileAlloc.
  fHeaderSize = static_cast<int64_t>(aSourceStream.Position());
  const int64_t dataSize = streamSize - fHeaderSize;

  std::vector<TzHash<TzSFS_ReadHeader>::TzEntry> entries;
  entries.reserve(raw.size());
  // Sizes come from directory order, before sorting: offsets 0, 100, 250 with dataSize 300 give
  // sizes 100, 150 and 50.
  for (size_t i = 0; i < raw.size(); ++i) {
    const int64_t alloc = raw[i].Alloc;
    const int64_t next = i + 1 < raw.size() ? raw[i + 1].Alloc : dataSize;
    if (alloc < 0 || alloc > dataSize) BadDirectory("member offset lies outside the file");
    if (next < alloc) BadDirectory("member offsets are not in ascending order");
    // Keeps the int32_t cast of FileSize exact.
    if (next - alloc > kMaxOffset) BadDirectory("member is too large");
    TzSFS_ReadHeader h;
    h.FileAlloc = raw[i].Alloc;
    h.FileSize = static_cast<int32_t>(next - alloc);
    h.FileCompress = raw[i].Compress;
    entries.push_back({std::move(raw[i].Name), h});
  }
  // Sorts by name; of duplicate names, the one listed first in the directory is kept.
  fFiles.Assign(std::move(entries));
}

bool TzSFS_Reader::ReadFile(const TzString& aFileName, bool aReadAsIs) {
  // The output is FileData's own buffer; it is cleared first, so a missing member leaves it empty.
  std::vector<uint8_t>& out = fFileData.Bytes();
  out.clear();
  fFileData.SetPosition(0);
  const TzSFS_ReadHeader* h = fFiles.Find(aFileName);
  if (!h) return false;
  const size_t size = static_cast<size_t>(h->FileSize);
  try {
    fSourceStream->SetPosition(static_cast<uint64_t>(fHeaderSize + h->FileAlloc));
    if (!h->FileCompress || aReadAsIs) {
      out.resize(size);
      fSourceStream->ReadBuffer(out.data(), size);
    } else {
      // fPacked keeps its capacity, so repeated reads do not allocate again.
      fPacked.resize(size);
      fSourceStream->ReadBuffer(fPacked.data(), size);
      std::string why;
      if (!zSFSInflate(fPacked.data(), size, out, why)) throw EzError(why);
    }
  } catch (const EzError& e) {
    out.clear();
    fFileData.SetPosition(0);
    throw EzError(u"Cannot read member \"" + aFileName + u"\": " + FromUtf8(e.what()));
  }
  fFileData.SetPosition(0);
  return true;
}

const TzSFS_ReadHeader* TzSFS_Reader::GetFileHeader(const TzString& aFileName) const { return fFiles.Find(aFileName); }

void TzSFS_Reader::HideFile(int32_t aIndex) {
  // An out-of-range index is ignored; each removal shifts the later indices down by one.
  if (aIndex >= 0 && aIndex < fFiles.Count()) fFiles.RemoveAt(aIndex);
}

void TzSFS_Reader::EnumFiles(const TzString& aFilesDir, std::vector<TzString>& aFilesList) const {
  aFilesList.clear();
  // A case-sensitive prefix test, unlike the map's lookups; an empty aFilesDir lists every member.
  for (const auto& e : fFiles)
    if (e.Key.size() >= aFilesDir.size() && e.Key.compare(0, aFilesDir.size(), aFilesDir) == 0)
      aFilesList.push_back(e.Key.substr(aFilesDir.size()));
}

// ---------------------------------------------------------------------------------------------
// TzSFS_Writer

TzSFS_WriteHeader* TzSFS_Writer::AddFile(const TzString& aFileName, bool aCompress, bool aWriteAsIs,
                                         TzStream& aFileData) {
  // Checked before anything is copied, so a duplicate name costs no read.
  if (fFiles.KeyExists(aFileName)) return nullptr;
  auto header = std::make_unique<TzSFS_WriteHeader>();
  header->FileCompress = aCompress;
  // Any stream that is not a memory stream is copied in full from its start, which moves its
  // position.
  auto* memory = dynamic_cast<TzMemoryStream*>(&aFileData);
  TzMemoryStream copy;
  if (!memory) {
    aFileData.SetPosition(0);
    copy.CopyFrom(aFileData, aFileData.Size());
    memory = &copy;
  }
  const std::vector<uint8_t>& src = memory->Bytes();
  if (aCompress && !aWriteAsIs) {
    // Best compression for data handed over in memory, zlib's default for other streams.
    const int level = memory == &copy ? Z_DEFAULT_COMPRESSION : Z_BEST_COMPRESSION;
    header->FileData.Bytes() = zSFSDeflate(src.data(), src.size(), level);
  } else if (memory == &copy) {
    // The temporary copy is moved, not copied a second time.
    header->FileData.Bytes() = std::move(copy.Bytes());
  } else {
    // A caller's memory stream is copied, so it stays unchanged; this is what lets StoreFile pass
    // the reader's reused data stream.
    header->FileData.Bytes() = src;
  }
  header->FileData.SetPosition(0);
  TzSFS_WriteHeader* result = header.get();
  // Add cannot fail after the KeyExists check; result stays valid while the map owns the member.
  fFiles.Add(aFileName, std::move(header));
  return result;
}

bool TzSFS_Writer::RemoveFile(const TzString& aFileName) { return fFiles.Remove(aFileName); }

void TzSFS_Writer::Store(TzStream& aStream) const {
  // Everything must be addressable by the format's 32-bit fields (and readable back, so the
  // last member too) before a byte is written.
  int64_t total = 0;
  for (const auto& e : fFiles) {
    const int64_t size = static_cast<int64_t>(e.Value->FileData.Size());
    // total before the add is this member's offset, so each offset and size written below fits 32
    // bits.
    if (total > kMaxOffset || size > kMaxOffset || e.Key.size() > static_cast<size_t>(kMaxOffset))
      throw EzError("Archive too large for 32-bit offsets");
    total += size;
  }
  aStream.WriteI32(fFiles.Count());
  int64_t alloc = 0;
  for (const auto& e : fFiles) {
    aStream.WriteI32(static_cast<int32_t>(e.Key.size()));
    aStream.WriteUtf16(e.Key);
    // Running offsets: sizes 10, 0 and 5 give offsets 0, 10 and 10.
    aStream.WriteI32(static_cast<int32_t>(alloc));
    aStream.WriteU8(e.Value->FileCompress ? 1 : 0);
    alloc += static_cast<int64_t>(e.Value->FileData.Size());
  }
  // Data follows the directory in the same name order, so each offset matches its bytes.
  for (const auto& e : fFiles) {
    const auto& bytes = e.Value->FileData.Bytes();
    if (!bytes.empty()) aStream.WriteBuffer(bytes.data(), bytes.size());
  }
}

void TzSFS_Writer::StoreToFile(const TzString& aFileName) const {
  TzMemoryStream out;
  // The archive is built in memory first, so a size error throws before the file is touched.
  Store(out);
  WriteFileAtomic(aFileName, out.Memory(), out.Size());
}

void TzSFS_Writer::SaveHeaderToFile(const TzSFS_WriteHeader& aSFS_WriteHeader, const TzString& aFileName) const {
  const auto& bytes = aSFS_WriteHeader.FileData.Bytes();
  // Raw members go out exactly as stored.
  if (!aSFS_WriteHeader.FileCompress) {
    WriteFileAtomic(aFileName, bytes.data(), bytes.size());
    return;
  }
  std::vector<uint8_t> plain;
  std::string why;
  // Inflating is bounded by kSFSMaxInflatedSize like any member read.
  if (!zSFSInflate(bytes.data(), bytes.size(), plain, why)) throw EzError(u"Cannot inflate \"" + aFileName + u"\": " + FromUtf8(why));
  WriteFileAtomic(aFileName, plain.data(), plain.size());
}

// ---------------------------------------------------------------------------------------------
// TzSFSLoader_Item

TzSFSLoader_Item::TzSFSLoader_Item(const TzString& aFileName) : fFileName(aFileName) { Open(); }

TzSFSLoader_Item::~TzSFSLoader_Item() { Close(); }

void TzSFSLoader_Item::Open() {
  fOpenError.clear();
  // A missing file leaves the item unconnected with an empty error, so the loader does not log it.
  if (!zpFileExists(fFileName)) return;
  try {
    fSFSStream = std::make_unique<TzFileStream>(fFileName, fmOpenRead);
    fSFSReader = std::make_unique<TzSFS_Reader>(*fSFSStream);
  } catch (const EzError& e) {
    fOpenError = FromUtf8(e.what());
    // Drops a stream that opened before its directory failed.
    Close();
  }
}

void TzSFSLoader_Item::Close() {
  // The reader goes first because it points at the stream.
  fSFSReader.reset();
  fSFSStream.reset();
}

void TzSFSLoader_Item::StoreFile(const TzString& aFileName, TzStream& aFileData) {
  // Members of an archive that cannot be read would be lost by the rewrite.
  if (!fSFSReader && zpFileExists(fFileName))
    throw EzError(u"Archive \"" + fFileName + u"\" cannot be read; it is not rewritten");
  TzSFS_Writer writer;
  if (fSFSReader) {
    // Collect names first: ReadFile reuses the reader's data stream.
    std::vector<TzString> names;
    for (const auto& e : fSFSReader->Files())
      if (!SameText(e.Key, aFileName)) names.push_back(e.Key);
    for (const TzString& name : names) {
      const bool compress = fSFSReader->GetFileHeader(name)->FileCompress;
      // Read as stored, so compressed members are not inflated and compressed again; their flag is
      // copied.
      fSFSReader->ReadFile(name, true);
      writer.AddFile(name, compress, true, fSFSReader->FileData());
    }
    // Frees the last copied member's bytes.
    fSFSReader->FileData().Clear();
  }
  // The new member is stored raw.
  writer.AddFile(aFileName, false, false, aFileData);
  // The new archive replaces the old one by a rename, so a failed write leaves it intact.
  writer.StoreToFile(fFileName);
  // Reopening reads the new file and directory; if that fails, the item stays unconnected with
  // OpenError set.
  Close();
  Open();
}

// ---------------------------------------------------------------------------------------------
// TzSFSLoader

TzSFSLoader::TzSFSLoader(const TzString& aSFSDir) : fSFSDir(aSFSDir) {
  // Guarantees a trailing delimiter, so archive names can be appended directly.
  if (!fSFSDir.empty() && fSFSDir.back() != kPathDelim) fSFSDir += kPathDelim;
}

TzSFSLoader::~TzSFSLoader() { fItems.Clear(); }

TzSFSLoader_Item* TzSFSLoader::LoadSFS(const TzString& aSFSFileName) {
  // The map lookup ignores letter case, so any spelling finds a mounted archive.
  if (TzSFSLoader_Item* item = fItems.Items(aSFSFileName)) return item;
  // Archive names come from data: they must stay in the media folder.
  if (!zpIsPlainFileName(aSFSFileName)) return nullptr;
  const TzString path = zpResolveCaseInsensitive(fSFSDir, aSFSFileName + u".sfs");
  auto item = std::make_unique<TzSFSLoader_Item>(path);
  if (!item->IsConnected()) {
    // Tried again on every lookup (the file may be mended meanwhile), but told once a run.
    if (!item->OpenError().empty() && fReported.insert(UpperCase(aSFSFileName)).second)
      LogAdd(u"Archive \"" + path + u"\" cannot be read: " + item->OpenError());
    // The unconnected item is destroyed here, so nothing is cached.
    return nullptr;
  }
  TzSFSLoader_Item* result = item.get();
  fItems.SetItems(aSFSFileName, std::move(item));
  return result;
}

// Freeing the item closes its file; pointers from earlier LoadSFS or LoadFile calls for it are no
// longer valid.
void TzSFSLoader::UnLoadSFS(const TzString& aSFSFileName) { fItems.Remove(aSFSFileName); }

TzMemoryStream* TzSFSLoader::LoadFile(const TzString& aFileName) {
  // An exception from the handler propagates out of LoadFile.
  if (fOnBeforeLoad) fOnBeforeLoad();
  // "Sounds:Menu\Click.wav" splits into archive "Sounds" and member "Menu\Click.wav"; only the
  // first colon splits.
  const TzDelimitedParts parts = SplitAtFirst(aFileName, u':');
  if (parts.RightPart.empty()) return nullptr;
  TzSFSLoader_Item* item = LoadSFS(parts.LeftPart);
  if (!item) return nullptr;
  try {
    // False means the archive has no such member.
    if (!item->SFSReader()->ReadFile(parts.RightPart)) return nullptr;
  } catch (const EzError& e) {
    // A damaged member is logged on every attempt, unlike an unreadable archive.
    LogAdd(u"\"" + aFileName + u"\" is treated as missing. " + FromUtf8(e.what()));
    return nullptr;
  }
  return &item->SFSReader()->FileData();
}

bool TzSFSLoader::StoreFile(const TzString& aFileName, TzStream& aFileData) {
  const TzDelimitedParts parts = SplitAtFirst(aFileName, u':');
  if (parts.RightPart.empty()) return false;
  TzSFSLoader_Item* item = LoadSFS(parts.LeftPart);
  if (!item) return false;
  // The item's EzError is not caught here, so a failed rewrite reaches the caller.
  item->StoreFile(parts.RightPart, aFileData);
  return true;
}

void TzSFSLoader::StoreWriterToFile(const TzSFS_Writer& aWriter, const TzString& aSFSFileName) const {
  if (!zpIsPlainFileName(aSFSFileName)) throw EzError(u"Bad archive name \"" + aSFSFileName + u"\"");
  // The path is built as given; unlike LoadSFS, the file name's case is not resolved.
  aWriter.StoreToFile(fSFSDir + aSFSFileName + u".sfs");
}
