/*
 * Keeps a settings file in memory as sections in file order, each holding its entries in file
 * order plus a hash index from the upper-cased name to the entry's position. Reload parses the
 * whole file, the reads look names up through the indexes, and every write, erase or delete
 * rewrites the whole file through Save. Positions in the indexes must match the vector order, so
 * any erase rebuilds the affected index.
 */
#include "zIniFile.h"

#include "zLog.h"
#include "zStreams.h"
#include "zUtils.h"

namespace {

// The key of the indexes: SameText holds exactly when the folded names are equal.
TzString Folded(std::u16string_view aName) { return UpperCase(aName); }

}  // namespace

TzIniFile::TzIniFile(const TzString& aFileName) : fFileName(aFileName) { Reload(); }

void TzIniFile::Reload() {
  fSections.clear();
  fSectionIndex.clear();
  fUtf16 = false;
  TzMemoryStream file;
  if (!file.LoadFromFile(fFileName)) return;
  const uint8_t* bytes = file.Memory();
  const size_t size = file.Bytes().size();
  // This only records that a byte-order mark of either order was seen, so that Save writes UTF-16
  // back. Decoding the text is left to BytesToString.
  fUtf16 = size >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF));
  const TzString text = BytesToString(bytes, size);
  Section* current = nullptr;
  size_t pos = 0;
  // The <= reads a last line that has no trailing newline. Example "a\nb": "a" ends at 1, "b" runs
  // to the end, and pos 4 ends the loop. With "a\n" the final pass sees an empty line and skips
  // it.
  while (pos <= text.size()) {
    size_t end = text.find(u'\n', pos);
    if (end == TzString::npos) end = text.size();
    const TzString line = Trim(std::u16string_view(text).substr(pos, end - pos));
    pos = end + 1;
    // A line counts as a comment only when ';' is its first character after trimming.
    if (line.empty() || line[0] == u';') continue;
    if (line.front() == u'[' && line.back() == u']') {
      // "[ Video ]" gives section "Video". The pointer is replaced at every header, so a push_back
      // that moves fSections never leaves it pointing at the old storage.
      current = &FindOrAddSection(Trim(std::u16string_view(line).substr(1, line.size() - 2)));
      continue;
    }
    const size_t eq = line.find(u'=');
    // Key lines that come before any section, and lines without '=', are dropped. The value is
    // everything after the first '=': "a=b=c" gives key "a" and value "b=c".
    if (!current || eq == TzString::npos) continue;
    const TzString key = Trim(std::u16string_view(line).substr(0, eq));
    // The first occurrence wins, as a reader that stops at the first match would.
    if (current->Index.emplace(Folded(key), current->Entries.size()).second)
      current->Entries.push_back({key, Trim(std::u16string_view(line).substr(eq + 1))});
  }
}

TzIniFile::Section* TzIniFile::FindSection(const TzString& aName) {
  const auto it = fSectionIndex.find(Folded(aName));
  return it == fSectionIndex.end() ? nullptr : &fSections[it->second];
}

const TzIniFile::Section* TzIniFile::FindSection(const TzString& aName) const {
  const auto it = fSectionIndex.find(Folded(aName));
  return it == fSectionIndex.end() ? nullptr : &fSections[it->second];
}

TzIniFile::Section& TzIniFile::FindOrAddSection(const TzString& aName) {
  // The new position is the size before push_back, so index and vector stay in step. A repeated
  // header reuses the section and keeps the spelling it had first.
  const auto [it, added] = fSectionIndex.emplace(Folded(aName), fSections.size());
  if (added) fSections.push_back({aName, {}, {}});
  return fSections[it->second];
}

const TzIniFile::Entry* TzIniFile::FindEntry(const TzString& aSection, const TzString& aKey) const {
  const Section* s = FindSection(aSection);
  if (!s) return nullptr;
  const auto it = s->Index.find(Folded(aKey));
  return it == s->Index.end() ? nullptr : &s->Entries[it->second];
}

TzString TzIniFile::ReadString(const TzString& aSection, const TzString& aKey, const TzString& aDefault) const {
  const Entry* e = FindEntry(aSection, aKey);
  return e ? e->Value : aDefault;
}

int32_t TzIniFile::ReadInteger(const TzString& aSection, const TzString& aKey, int32_t aDefault) const {
  const Entry* e = FindEntry(aSection, aKey);
  return e ? StrToIntDef(e->Value, aDefault) : aDefault;
}

bool TzIniFile::ReadBool(const TzString& aSection, const TzString& aKey, bool aDefault) const {
  // "yes" fails to parse, so the default comes back as 1 or 0; "2" reads as true.
  return ReadInteger(aSection, aKey, aDefault ? 1 : 0) != 0;
}

double TzIniFile::ReadFloat(const TzString& aSection, const TzString& aKey, double aDefault) const {
  const Entry* e = FindEntry(aSection, aKey);
  return e ? StrToFloatDef(e->Value, aDefault) : aDefault;
}

void TzIniFile::WriteString(const TzString& aSection, const TzString& aKey, const TzString& aValue) {
  Section& s = FindOrAddSection(aSection);
  const auto [it, added] = s.Index.emplace(Folded(aKey), s.Entries.size());
  // Overwriting keeps the key's first spelling and its place in the file.
  if (added)
    s.Entries.push_back({aKey, aValue});
  else
    s.Entries[it->second].Value = aValue;
  Save();
}

void TzIniFile::WriteInteger(const TzString& aSection, const TzString& aKey, int32_t aValue) {
  WriteString(aSection, aKey, IntToStr(aValue));
}

void TzIniFile::WriteBool(const TzString& aSection, const TzString& aKey, bool aValue) {
  WriteString(aSection, aKey, aValue ? u"1" : u"0");
}

void TzIniFile::WriteFloat(const TzString& aSection, const TzString& aKey, double aValue) {
  WriteString(aSection, aKey, FloatToStr(aValue));
}

bool TzIniFile::SectionExists(const TzString& aSection) const {
  const Section* s = FindSection(aSection);
  // A header with no keys counts as missing, and Save leaves it out as well.
  return s && !s->Entries.empty();
}

bool TzIniFile::ValueExists(const TzString& aSection, const TzString& aKey) const {
  return FindEntry(aSection, aKey) != nullptr;
}

std::vector<TzString> TzIniFile::ReadSection(const TzString& aSection) const {
  std::vector<TzString> keys;
  if (const Section* s = FindSection(aSection))
    for (const auto& e : s->Entries) keys.push_back(e.Key);
  return keys;
}

void TzIniFile::EraseSection(const TzString& aSection) {
  const auto it = fSectionIndex.find(Folded(aSection));
  if (it == fSectionIndex.end()) return;
  // Erasing shifts every later section down one place, so the whole index is rebuilt. Example:
  // with three sections, erasing the second moves the third from position 2 to 1.
  fSections.erase(fSections.begin() + static_cast<ptrdiff_t>(it->second));
  fSectionIndex.clear();
  for (size_t i = 0; i < fSections.size(); ++i) fSectionIndex.emplace(Folded(fSections[i].Name), i);
  Save();
}

void TzIniFile::DeleteKey(const TzString& aSection, const TzString& aKey) {
  Section* s = FindSection(aSection);
  if (!s) return;
  const auto it = s->Index.find(Folded(aKey));
  if (it == s->Index.end()) return;
  s->Entries.erase(s->Entries.begin() + static_cast<ptrdiff_t>(it->second));
  s->Index.clear();
  // The same rebuild is needed for keys, since the later entries moved down one place.
  for (size_t i = 0; i < s->Entries.size(); ++i) s->Index.emplace(Folded(s->Entries[i].Key), i);
  Save();
}

void TzIniFile::Save() const {
  TzString text;
  for (const auto& s : fSections) {
    // Each section is written as CRLF lines followed by one blank line.
    if (s.Entries.empty()) continue;
    text += u"[" + s.Name + u"]\r\n";
    for (const auto& e : s.Entries) text += e.Key + u"=" + e.Value + u"\r\n";
    text += u"\r\n";
  }
  std::string bytes;
  if (fUtf16) {
    // The output is always little-endian with an FF FE mark, whatever order was read, and each
    // character is written low byte first.
    bytes = "\xFF\xFE";
    for (char16_t c : text) {
      bytes += static_cast<char>(c & 0xFF);
      bytes += static_cast<char>(c >> 8);
    }
  } else {
    bytes = ToUtf8(text);
  }
  try {
    WriteFileAtomic(fFileName, bytes.data(), bytes.size());
  } catch (const EzError& e) {
    // A read-only folder must not stop the game; the values stay in memory for this run.
    LogAdd(e.Message());
  }
}
