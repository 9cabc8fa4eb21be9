// Byte streams: a memory stream (vector + position) and a file stream, with explicit
// little-endian reads and writes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "zTypes.h"

class TzStream {
 public:
  virtual ~TzStream() = default;
  // Reads up to aCount bytes; returns how many were read.
  virtual size_t Read(void* aBuffer, size_t aCount) = 0;
  virtual size_t Write(const void* aBuffer, size_t aCount) = 0;
  virtual uint64_t Size() const = 0;
  virtual uint64_t Position() const = 0;
  virtual void SetPosition(uint64_t aPosition) = 0;
  uint64_t Remaining() const { return Size() > Position() ? Size() - Position() : 0; }

  // Exactly aCount bytes or an EzError.
  void ReadBuffer(void* aBuffer, size_t aCount);
  void WriteBuffer(const void* aBuffer, size_t aCount);

  uint8_t ReadU8();
  uint16_t ReadU16();
  int32_t ReadI32();
  uint32_t ReadU32();
  int64_t ReadI64();
  float ReadF32();
  void WriteU8(uint8_t aValue);
  void WriteU16(uint16_t aValue);
  void WriteI32(int32_t aValue);
  void WriteU32(uint32_t aValue);
  void WriteI64(int64_t aValue);
  void WriteF32(float aValue);
  // aLength UTF-16LE code units.
  TzString ReadUtf16(size_t aLength);
  void WriteUtf16(const TzString& aText);
  // Copies aCount bytes (all remaining when aCount is 0) from aSource.
  uint64_t CopyFrom(TzStream& aSource, uint64_t aCount = 0);
};

class TzMemoryStream : public TzStream {
 public:
  TzMemoryStream() = default;
  explicit TzMemoryStream(std::vector<uint8_t> aBytes) : fBytes(std::move(aBytes)) {}
  size_t Read(void* aBuffer, size_t aCount) override;
  size_t Write(const void* aBuffer, size_t aCount) override;
  uint64_t Size() const override { return fBytes.size(); }
  uint64_t Position() const override { return fPosition; }
  void SetPosition(uint64_t aPosition) override { fPosition = aPosition; }
  void SetSize(size_t aSize);
  void Clear();
  uint8_t* Memory() { return fBytes.data(); }
  const uint8_t* Memory() const { return fBytes.data(); }
  std::vector<uint8_t>& Bytes() { return fBytes; }
  const std::vector<uint8_t>& Bytes() const { return fBytes; }
  bool LoadFromFile(const TzString& aFileName);
  // Written through a temporary file and a rename.
  void SaveToFile(const TzString& aFileName) const;

 private:
  std::vector<uint8_t> fBytes;
  uint64_t fPosition = 0;
};

enum TzFileMode : uint8_t { fmOpenRead, fmOpenReadWrite, fmCreate };

class TzFileStream : public TzStream {
 public:
  // Throws EzError when the file cannot be opened.
  TzFileStream(const TzString& aFileName, TzFileMode aMode);
  ~TzFileStream() override;
  TzFileStream(const TzFileStream&) = delete;
  TzFileStream& operator=(const TzFileStream&) = delete;
  size_t Read(void* aBuffer, size_t aCount) override;
  size_t Write(const void* aBuffer, size_t aCount) override;
  uint64_t Size() const override;
  uint64_t Position() const override;
  void SetPosition(uint64_t aPosition) override;
  void Truncate(uint64_t aSize);
  void Flush();
  const TzString& FileName() const { return fFileName; }

 private:
  TzString fFileName;
  std::FILE* fFile = nullptr;
};

// Writes aBytes to aFileName through a temporary file in the same folder and a rename,
// so a crash never leaves half a file. Throws EzError on failure.
void WriteFileAtomic(const TzString& aFileName, const void* aData, size_t aSize);
