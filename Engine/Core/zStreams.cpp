/*
 * Moves bytes between a memory buffer or a C stdio file and typed values. TzStream's ReadBuffer
 * and WriteBuffer wrap each subclass's virtual Read and Write, and every typed reader and writer
 * goes through them, so a short transfer raises EzError instead of yielding a partial value.
 * Integers are built byte by byte in little-endian order, whatever the host's byte order.
 * TzMemoryStream keeps its own vector and position, while TzFileStream leaves position and size to
 * the FILE it opens in its constructor and closes in its destructor.
 */
#include "zStreams.h"

#include <cstring>

#include "zStrings.h"
#include "../Platform/zpFiles.h"

void TzStream::ReadBuffer(void* aBuffer, size_t aCount) {
  // Read may return fewer bytes at the end of data; any shortfall becomes an error here, so
  // callers never get half-filled buffers.
  if (Read(aBuffer, aCount) != aCount) throw EzError("Stream read error");
}

void TzStream::WriteBuffer(const void* aBuffer, size_t aCount) {
  if (Write(aBuffer, aCount) != aCount) throw EzError("Stream write error");
}

namespace {
// Byte i supplies bits 8*i and up, so the bytes 0x34 0x12 read as uint16_t give 0x1234; shifting
// in the unsigned type keeps the sign out of the arithmetic.
template <typename T>
T ReadLE(TzStream& s) {
  uint8_t b[sizeof(T)];
  s.ReadBuffer(b, sizeof b);
  std::make_unsigned_t<T> v = 0;
  for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<std::make_unsigned_t<T>>(b[i]) << (8 * i);
  return static_cast<T>(v);
}
template <typename T>
void WriteLE(TzStream& s, T aValue) {
  uint8_t b[sizeof(T)];
  auto v = static_cast<std::make_unsigned_t<T>>(aValue);
  for (size_t i = 0; i < sizeof(T); ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
  s.WriteBuffer(b, sizeof b);
}
}  // namespace

uint8_t TzStream::ReadU8() { return ReadLE<uint8_t>(*this); }
uint16_t TzStream::ReadU16() { return ReadLE<uint16_t>(*this); }
int32_t TzStream::ReadI32() { return ReadLE<int32_t>(*this); }
uint32_t TzStream::ReadU32() { return ReadLE<uint32_t>(*this); }
int64_t TzStream::ReadI64() { return ReadLE<int64_t>(*this); }
// Copies the 32 bits unchanged, so NaN payloads and negative zero round-trip with WriteF32.
float TzStream::ReadF32() {
  uint32_t bits = ReadU32();
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}
void TzStream::WriteU8(uint8_t v) { WriteLE(*this, v); }
void TzStream::WriteU16(uint16_t v) { WriteLE(*this, v); }
void TzStream::WriteI32(int32_t v) { WriteLE(*this, v); }
void TzStream::WriteU32(uint32_t v) { WriteLE(*this, v); }
void TzStream::WriteI64(int64_t v) { WriteLE(*this, v); }
void TzStream::WriteF32(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  WriteU32(bits);
}

TzString TzStream::ReadUtf16(size_t aLength) {
  // Checks the whole length first, so a corrupt length fails before the string is allocated or any
  // byte consumed.
  if (aLength * 2 > Remaining()) throw EzError("Stream read error");
  TzString s(aLength, u'\0');
  for (size_t i = 0; i < aLength; ++i) s[i] = ReadU16();
  return s;
}

void TzStream::WriteUtf16(const TzString& aText) {
  for (char16_t c : aText) WriteU16(c);
}

uint64_t TzStream::CopyFrom(TzStream& aSource, uint64_t aCount) {
  // With 0 the count is taken once from the source's remaining bytes; an empty source copies
  // nothing and returns 0.
  if (aCount == 0) aCount = aSource.Remaining();
  uint8_t buf[65536];
  uint64_t done = 0;
  while (done < aCount) {
    // At most 64 KiB per pass: 150000 bytes go as 65536, 65536 and 18928. If the source runs
    // short, ReadBuffer throws after earlier chunks are already written.
    const size_t want = static_cast<size_t>(std::min<uint64_t>(sizeof buf, aCount - done));
    aSource.ReadBuffer(buf, want);
    WriteBuffer(buf, want);
    done += want;
  }
  return done;
}

size_t TzMemoryStream::Read(void* aBuffer, size_t aCount) {
  // A position set beyond the end reads nothing rather than failing.
  if (fPosition >= fBytes.size()) return 0;
  const size_t n = static_cast<size_t>(std::min<uint64_t>(aCount, fBytes.size() - fPosition));
  if (n) std::memcpy(aBuffer, fBytes.data() + fPosition, n);
  fPosition += n;
  return n;
}

size_t TzMemoryStream::Write(const void* aBuffer, size_t aCount) {
  if (aCount == 0) return 0;
  const uint64_t end = fPosition + aCount;
  // Writing past the end grows the vector; resize zero-fills the bytes between the old end and
  // fPosition.
  if (end > fBytes.size()) fBytes.resize(static_cast<size_t>(end));
  std::memcpy(fBytes.data() + fPosition, aBuffer, aCount);
  fPosition = end;
  return aCount;
}

void TzMemoryStream::SetSize(size_t aSize) {
  fBytes.resize(aSize);
  if (fPosition > aSize) fPosition = aSize;
}

void TzMemoryStream::Clear() {
  fBytes.clear();
  fBytes.shrink_to_fit();
  fPosition = 0;
}

bool TzMemoryStream::LoadFromFile(const TzString& aFileName) {
  std::FILE* f = std::fopen(ToUtf8(aFileName).c_str(), "rb");
  if (!f) return false;
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  if (!ok) return false;
  // The stream is replaced only after a complete, error-free read, so a failed load keeps the old
  // contents and position.
  fBytes = std::move(bytes);
  fPosition = 0;
  return true;
}

void TzMemoryStream::SaveToFile(const TzString& aFileName) const {
  WriteFileAtomic(aFileName, fBytes.data(), fBytes.size());
}

TzFileStream::TzFileStream(const TzString& aFileName, TzFileMode aMode) : fFileName(aFileName) {
  // fmCreate maps to "w+b", which creates the file or empties an existing one; the other two modes
  // need the file to exist.
  const char* mode = aMode == fmOpenRead ? "rb" : aMode == fmOpenReadWrite ? "r+b" : "w+b";
  fFile = std::fopen(ToUtf8(aFileName).c_str(), mode);
  if (!fFile)
    throw EzError(u"Cannot open file \"" + aFileName + u"\". " + FromUtf8(std::strerror(errno)));
}

TzFileStream::~TzFileStream() {
  if (fFile) std::fclose(fFile);
}

size_t TzFileStream::Read(void* aBuffer, size_t aCount) { return std::fread(aBuffer, 1, aCount, fFile); }

size_t TzFileStream::Write(const void* aBuffer, size_t aCount) {
  return std::fwrite(aBuffer, 1, aCount, fFile);
}

uint64_t TzFileStream::Size() const {
  // Measures by seeking to the end and back to the caller's position; a failing ftell yields 0.
  const long pos = std::ftell(fFile);
  std::fseek(fFile, 0, SEEK_END);
  const long size = std::ftell(fFile);
  std::fseek(fFile, pos, SEEK_SET);
  return size < 0 ? 0 : static_cast<uint64_t>(size);
}

uint64_t TzFileStream::Position() const {
  const long pos = std::ftell(fFile);
  return pos < 0 ? 0 : static_cast<uint64_t>(pos);
}

void TzFileStream::SetPosition(uint64_t aPosition) { std::fseek(fFile, static_cast<long>(aPosition), SEEK_SET); }

void TzFileStream::Truncate(uint64_t aSize) {
  // Flushes first so buffered writes reach the file before its size is cut.
  std::fflush(fFile);
  zpTruncateFile(fFile, aSize);
}

void TzFileStream::Flush() { std::fflush(fFile); }

void WriteFileAtomic(const TzString& aFileName, const void* aData, size_t aSize) {
  zpWriteFileAtomic(aFileName, aData, aSize);
}
