#include "zIniFile.h"

#include "zLog.h"
#include "zStreams.h"

TzIniFile::TzIniFile(const TzString& aFileName) : fFileName(aFileName) { Reload(); }

void TzIniFile::Reload() {
  fSections.clear();
  TzMemoryStream file;
  if (!file.LoadFromFile(fFileName)) return;
  std::string_view bytes(reinterpret_cast<const char*>(file.Memory()), file.Bytes().size());
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  const TzString text = IsValidUtf8(bytes) ? FromUtf8(bytes) : FromCp1251(bytes);
  Section* current = nullptr;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find(u'\n', pos);
    if (end == TzString::npos) end = text.size();
    const TzString line = Trim(std::u16string_view(text).substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line[0] == u';') continue;
    if (line.front() == u'[' && line.back() == u']') {
      const TzString name = Trim(std::u16string_view(line).substr(1, line.size() - 2));
      current = FindSection(name);
      if (!current) {
        fSections.push_back({name, {}});
        current = &fSections.back();
      }
      continue;
    }
    const size_t eq = line.find(u'=');
    if (!current || eq == TzString::npos) continue;
    const TzString key = Trim(std::u16string_view(line).substr(0, eq));
    const TzString value = Trim(std::u16string_view(line).substr(eq + 1));
    bool replaced = false;
    for (auto& e : current->Entries)
      if (SameText(e.Key, key)) {
        replaced = true;
        break;  // the first occurrence wins, as a reader that stops at the first match would
      }
    if (!replaced) current->Entries.push_back({key, value});
  }
}

TzIniFile::Section* TzIniFile::FindSection(const TzString& aName) {
  for (auto& s : fSections)
    if (SameText(s.Name, aName)) return &s;
  return nullptr;
}

const TzIniFile::Section* TzIniFile::FindSection(const TzString& aName) const {
  for (const auto& s : fSections)
    if (SameText(s.Name, aName)) return &s;
  return nullptr;
}

const TzIniFile::Entry* TzIniFile::FindEntry(const TzString& aSection, const TzString& aKey) const {
  const Section* s = FindSection(aSection);
  if (!s) return nullptr;
  for (const auto& e : s->Entries)
    if (SameText(e.Key, aKey)) return &e;
  return nullptr;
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
  return ReadInteger(aSection, aKey, aDefault ? 1 : 0) != 0;
}

double TzIniFile::ReadFloat(const TzString& aSection, const TzString& aKey, double aDefault) const {
  const Entry* e = FindEntry(aSection, aKey);
  return e ? StrToFloatDef(e->Value, aDefault) : aDefault;
}

void TzIniFile::WriteString(const TzString& aSection, const TzString& aKey, const TzString& aValue) {
  Section* s = FindSection(aSection);
  if (!s) {
    fSections.push_back({aSection, {}});
    s = &fSections.back();
  }
  bool found = false;
  for (auto& e : s->Entries)
    if (SameText(e.Key, aKey)) {
      e.Value = aValue;
      found = true;
      break;
    }
  if (!found) s->Entries.push_back({aKey, aValue});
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
  for (auto it = fSections.begin(); it != fSections.end(); ++it)
    if (SameText(it->Name, aSection)) {
      fSections.erase(it);
      Save();
      return;
    }
}

void TzIniFile::DeleteKey(const TzString& aSection, const TzString& aKey) {
  Section* s = FindSection(aSection);
  if (!s) return;
  for (auto it = s->Entries.begin(); it != s->Entries.end(); ++it)
    if (SameText(it->Key, aKey)) {
      s->Entries.erase(it);
      Save();
      return;
    }
}

void TzIniFile::Save() const {
  TzString text;
  for (const auto& s : fSections) {
    if (s.Entries.empty()) continue;
    text += u"[" + s.Name + u"]\r\n";
    for (const auto& e : s.Entries) text += e.Key + u"=" + e.Value + u"\r\n";
    text += u"\r\n";
  }
  const std::string bytes = ToUtf8(text);
  try {
    WriteFileAtomic(fFileName, bytes.data(), bytes.size());
  } catch (const EzError& e) {
    // A read-only folder must not stop the game; the values stay in memory for this run.
    LogAdd(e.Message());
  }
}
