// Packed archives (".sfs") and the set of mounted archives.
//
// Layout, integers 32-bit little-endian signed, names UTF-16LE without terminator:
//   Count, then Count times {NameLength, Name, FileAlloc, FileCompress (1 byte)}, then the
//   members' data concatenated in directory order. FileAlloc counts from the end of the
//   directory; a member's size is the next FileAlloc minus its own (the last one runs to the
//   end of the file). FileCompress 1 = zlib stream, 0 = raw bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "Core/zStreams.h"
#include "Core/zTypes.h"
#include "zHash.h"

struct TzSFS_ReadHeader {
  int32_t FileAlloc = 0;
  int32_t FileSize = 0;
  bool FileCompress = false;
};

class TzSFS_Reader {
 public:
  // Reads the directory from aSourceStream's current position; the stream is not owned and
  // must outlive the reader. A directory that does not fit the stream (bad count, name
  // length, offsets or sizes) raises EzError.
  explicit TzSFS_Reader(TzStream& aSourceStream);
  TzSFS_Reader(const TzSFS_Reader&) = delete;
  TzSFS_Reader& operator=(const TzSFS_Reader&) = delete;

  // Copies member aFileName into FileData() (position 0): stored bytes when raw or when
  // aReadAsIs, else inflated. False when there is no such member. A member that cannot be
  // read or inflated raises EzError saying why (FileData() is then empty).
  bool ReadFile(const TzString& aFileName, bool aReadAsIs = false);
  const TzSFS_ReadHeader* GetFileHeader(const TzString& aFileName) const;
  // Removes entry aIndex (name order) from the directory; the data stays in the file.
  void HideFile(int32_t aIndex);
  // Names (in name order) of the members starting with aFilesDir (case-sensitive), with the
  // prefix removed; deeper sub-folders keep their remaining path.
  void EnumFiles(const TzString& aFilesDir, std::vector<TzString>& aFilesList) const;

  const TzHash<TzSFS_ReadHeader>& Files() const { return fFiles; }
  TzMemoryStream& FileData() { return fFileData; }
  int64_t HeaderSize() const { return fHeaderSize; }

 private:
  TzHash<TzSFS_ReadHeader> fFiles;
  TzMemoryStream fFileData;
  TzStream* fSourceStream;
  int64_t fHeaderSize = 0;
  std::vector<uint8_t> fPacked;  // scratch for compressed bytes, kept between reads
};

struct TzSFS_WriteHeader {
  TzMemoryStream FileData;  // the bytes as stored
  bool FileCompress = false;
};

class TzSFS_Writer {
 public:
  // Copies all of aFileData (from its start); compresses it unless aWriteAsIs (the bytes are
  // already in stored form). Level 9 for a memory stream, zlib's default otherwise.
  // Returns the new member, or nullptr when the name is already held (that member stays).
  TzSFS_WriteHeader* AddFile(const TzString& aFileName, bool aCompress, bool aWriteAsIs, TzStream& aFileData);
  bool RemoveFile(const TzString& aFileName);
  // Writes the archive at aStream's position. EzError when it cannot be addressed with 32-bit
  // offsets.
  void Store(TzStream& aStream) const;
  // Writes the archive through a temporary file in the same folder and a rename.
  void StoreToFile(const TzString& aFileName) const;
  // Writes one member's bytes (inflated when compressed) to aFileName, atomically.
  void SaveHeaderToFile(const TzSFS_WriteHeader& aSFS_WriteHeader, const TzString& aFileName) const;

  const TzHashO<TzSFS_WriteHeader>& Files() const { return fFiles; }

 private:
  TzHashO<TzSFS_WriteHeader> fFiles;
};

class TzSFSLoader_Item {
 public:
  // Opens aFileName for reading and reads its directory; stays unconnected when the file is
  // missing or its directory is damaged (OpenError says why).
  explicit TzSFSLoader_Item(const TzString& aFileName);
  ~TzSFSLoader_Item();
  TzSFSLoader_Item(const TzSFSLoader_Item&) = delete;
  TzSFSLoader_Item& operator=(const TzSFSLoader_Item&) = delete;

  bool IsConnected() const { return fSFSReader != nullptr; }
  // Why an existing file could not be opened as an archive; empty otherwise.
  const TzString& OpenError() const { return fOpenError; }
  // Replaces or adds member aFileName (stored raw) and rewrites the archive through a
  // temporary file; the other members keep their stored bytes. An item whose file is missing
  // creates the archive. Raises EzError when the file exists but cannot be read, or cannot be
  // written (the old file stays in both cases).
  void StoreFile(const TzString& aFileName, TzStream& aFileData);

  const TzString& FileName() const { return fFileName; }
  TzSFS_Reader* SFSReader() const { return fSFSReader.get(); }

 private:
  void Open();
  void Close();

  TzString fFileName;
  std::unique_ptr<TzFileStream> fSFSStream;
  std::unique_ptr<TzSFS_Reader> fSFSReader;
  TzString fOpenError;
};

class TzSFSLoader {
 public:
  // aSFSDir: folder of the archives (the media folder).
  explicit TzSFSLoader(const TzString& aSFSDir);
  ~TzSFSLoader();
  TzSFSLoader(const TzSFSLoader&) = delete;
  TzSFSLoader& operator=(const TzSFSLoader&) = delete;

  // The mounted archive aSFSFileName (no ".sfs"), mounting it on first use; nullptr when the
  // name is not a plain file name, or the file is missing or unreadable (nothing is kept, so
  // a later call tries again; an unreadable archive is logged once).
  TzSFSLoader_Item* LoadSFS(const TzString& aSFSFileName);
  void UnLoadSFS(const TzString& aSFSFileName);
  bool IsMounted(const TzString& aSFSFileName) const { return fItems.KeyExists(aSFSFileName); }
  // Resolves "Archive:Member\Path". Returns the archive reader's data stream (valid until the
  // next read from the same archive) or nullptr when the archive or member is missing or the
  // member cannot be inflated (logged).
  TzMemoryStream* LoadFile(const TzString& aFileName);
  // Stores aFileData as member of the archive named by aFileName; false when the archive
  // cannot be mounted.
  bool StoreFile(const TzString& aFileName, TzStream& aFileData);
  void StoreWriterToFile(const TzSFS_Writer& aWriter, const TzString& aSFSFileName) const;

  const TzString& SFSDir() const { return fSFSDir; }
  // Called before each LoadFile; it may throw to abandon the load (the engine stops its
  // start-up this way when asked to exit).
  void SetOnBeforeLoad(std::function<void()> aHandler) { fOnBeforeLoad = std::move(aHandler); }

 private:
  TzHashO<TzSFSLoader_Item> fItems;
  TzString fSFSDir;
  std::unordered_set<TzString> fReported;  // archives already logged as unreadable (folded names)
  std::function<void()> fOnBeforeLoad;
};

// Largest inflated member: far above any real resource (a 4096 x 4096 RGBA picture is 64 MiB),
// far below what a small "bomb" member of zeros would claim.
constexpr size_t kSFSMaxInflatedSize = 256u << 20;

// Inflates a zlib stream (RFC 1950) into aOut (resized to the inflated size). False with
// aError set when the data is damaged or truncated, or inflates past kSFSMaxInflatedSize
// ("inflated data is too large"; refused without ever holding more than the limit).
bool zSFSInflate(const uint8_t* aData, size_t aSize, std::vector<uint8_t>& aOut, std::string& aError);
// zlib stream of aData at aLevel (0..9, or -1 for zlib's default).
std::vector<uint8_t> zSFSDeflate(const uint8_t* aData, size_t aSize, int aLevel);
// True for a member name that stays inside the folder it is extracted to: relative, no empty,
// "." or ".." parts, no drive prefix, no NUL.
bool SFSMemberNameIsSafe(const TzString& aName);
// Member name (backslashes) to a relative path with "/" separators.
TzString SFSMemberToPath(const TzString& aName);
