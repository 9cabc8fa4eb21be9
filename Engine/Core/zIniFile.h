// The settings file: sections and keys compared without regard to letter case, read with
// defaults; every write is rewritten to disk at once (temporary file + rename).
#pragma once

#include <unordered_map>
#include <vector>

#include "zStrings.h"
#include "zTypes.h"

class TzIniFile {
 public:
  // A missing or unreadable file reads as all defaults; it is created on the first write.
  // Lines are UTF-8 where valid, else Windows-1251; a file with a UTF-16LE byte-order mark is
  // read, and written back, as UTF-16LE (a big-endian one too: it is written back little-endian).
  explicit TzIniFile(const TzString& aFileName);

  const TzString& FileName() const { return fFileName; }

  TzString ReadString(const TzString& aSection, const TzString& aKey, const TzString& aDefault) const;
  int32_t ReadInteger(const TzString& aSection, const TzString& aKey, int32_t aDefault) const;
  // "1"/"0"; any other integer is true when non-zero; a non-number gives the default.
  bool ReadBool(const TzString& aSection, const TzString& aKey, bool aDefault) const;
  double ReadFloat(const TzString& aSection, const TzString& aKey, double aDefault) const;

  void WriteString(const TzString& aSection, const TzString& aKey, const TzString& aValue);
  void WriteInteger(const TzString& aSection, const TzString& aKey, int32_t aValue);
  void WriteBool(const TzString& aSection, const TzString& aKey, bool aValue);
  void WriteFloat(const TzString& aSection, const TzString& aKey, double aValue);

  // A section exists only while it holds a key.
  bool SectionExists(const TzString& aSection) const;
  bool ValueExists(const TzString& aSection, const TzString& aKey) const;
  std::vector<TzString> ReadSection(const TzString& aSection) const;  // keys in file order
  void EraseSection(const TzString& aSection);
  void DeleteKey(const TzString& aSection, const TzString& aKey);

  // Reads the file again (what another writer stored).
  void Reload();

 private:
  // Names folded to one letter case -> position in file order.
  using TzIndex = std::unordered_map<TzString, size_t>;
  struct Entry {
    TzString Key, Value;
  };
  struct Section {
    TzString Name;
    std::vector<Entry> Entries;
    TzIndex Index;
  };
  Section* FindSection(const TzString& aName);
  const Section* FindSection(const TzString& aName) const;
  Section& FindOrAddSection(const TzString& aName);
  const Entry* FindEntry(const TzString& aSection, const TzString& aKey) const;
  void Save() const;

  TzString fFileName;
  std::vector<Section> fSections;
  TzIndex fSectionIndex;
  bool fUtf16 = false;
};
