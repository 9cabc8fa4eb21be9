/*
 * Keeps one process-wide language table that maps a digest key of each untranslated text to its
 * translated wording. ResStr forwards to Translate on the shared instance, which hashes the text
 * with KeyOf, returns the stored wording, and records any unknown text under its own wording.
 * LoadFromFile replaces the whole table from "key=value" lines, and SaveToFile writes it back
 * sorted. A run followed by a save therefore yields a table that lists every text looked up during
 * the run.
 */
#include "zLangUtils.h"

#include <openssl/evp.h>

#include <algorithm>
#include <vector>

#include "zStreams.h"
#include "zStrings.h"
#include "zUtils.h"
#include "Platform/zpFiles.h"
#include "Platform/zpSystem.h"

namespace {
// A function-local static is built on its first call, so gLanguage gets a constructed object
// during static initialisation.
TzLanguage& TheLanguage() {
  static TzLanguage language;
  return language;
}
}  // namespace

TzLanguage* const gLanguage = &TheLanguage();

TzString ResStr(const TzString& aText) { return gLanguage->Translate(aText); }

TzLanguage::TzLanguage() { fLangDic.reserve(1000); }

// The name is cut to at most 100 code units.
TzString TzLanguage::SysteLanguage() { return zpUserLanguageName().substr(0, 100); }

TzString TzLanguage::KeyOf(const TzString& aText) {
  if (aText.empty()) return TzString(32, u'0');
  // Serialises the text as UTF-16LE, low byte first: u"A" becomes 0x41, 0x00, and with n = 1 only
  // 0x41 is hashed.
  std::vector<uint8_t> bytes(aText.size() * 2);
  for (size_t i = 0; i < aText.size(); ++i) {
    bytes[2 * i] = static_cast<uint8_t>(aText[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<uint8_t>(aText[i] >> 8);
  }
  // Only the first N bytes, N being the number of code units: a quirk stored tables rely on.
  const size_t n = aText.size() % 65536;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestLen = 0;
  EVP_Digest(bytes.data(), n, digest, &digestLen, EVP_md5(), nullptr);
  static const char16_t kHex[] = u"0123456789ABCDEF";
  TzString key;
  key.reserve(32);
  // Two upper-case hex digits per digest byte, so MD5's 16 bytes give the 32-digit key.
  for (unsigned int i = 0; i < digestLen; ++i) {
    key += kHex[digest[i] >> 4];
    key += kHex[digest[i] & 0xF];
  }
  return key;
}

void TzLanguage::LoadFromFile(const TzString& aFileName) {
  TzMemoryStream file;
  if (!file.LoadFromFile(aFileName)) return;
  const TzString text = BytesToString(file.Memory(), file.Bytes().size());
  // The table is cleared only after the file has been read, so a missing file keeps the old table.
  // A key repeated in the file keeps the value of its last line.
  fLangDic.clear();
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(u'\n', pos);
    if (end == TzString::npos) end = text.size();
    size_t lineEnd = end;
    // Drops the CR of a CRLF ending so that values never end in it.
    if (lineEnd > pos && text[lineEnd - 1] == u'\r') --lineEnd;
    const std::u16string_view line(text.data() + pos, lineEnd - pos);
    pos = end + 1;
    if (line.empty()) continue;
    // A line without "=" is an entry with an empty key and no value.
    const size_t eq = line.find(u'=');
    // Splits at the first "=" only, so a value may itself contain "=".
    const TzString key = eq == std::u16string_view::npos ? TzString() : TzString(line.substr(0, eq));
    const TzString value = eq == std::u16string_view::npos ? TzString() : TzString(line.substr(eq + 1));
    fLangDic[key] = DecodeLineBreaks(value);
  }
}

void TzLanguage::SaveToFile(const TzString& aFileName) const {
  std::vector<std::pair<TzString, TzString>> entries(fLangDic.begin(), fLangDic.end());
  std::sort(entries.begin(), entries.end());  // stable files are easier to diff and translate
  TzString text;
  for (const auto& [key, value] : entries) {
    // Empty values are not written; Translate would show the original wording for them anyway.
    if (value.empty()) continue;
    text += key + u"=" + EncodeLineBreaks(value) + u"\r\n";
  }
  // The BOM bytes come first, then the UTF-8 text; the whole file is written in one atomic call.
  const std::string bytes = "\xEF\xBB\xBF" + ToUtf8(text);
  WriteFileAtomic(aFileName, bytes.data(), bytes.size());
}

TzString TzLanguage::Translate(const TzString& aText) {
  const TzString key = KeyOf(aText);
  auto it = fLangDic.find(key);
  // An emptied value (a half-edited table) would blank the text on screen: keep the original.
  if (it != fLangDic.end()) return it->second.empty() ? aText : it->second;
  // An unknown text is stored as its own wording, so a later SaveToFile lists it for translation.
  fLangDic.emplace(key, aText);
  return aText;
}
