/*
 * Reads a translation file of ru and en lines into entries, checks them, lists found game texts
 * that have no English, and fills the language tables. ParseLangSource works line by line: an ru
 * line opens an entry, an en line completes the last one, and a line starting with a quote
 * continues whichever of the two was read last. Errors are collected in the source instead of
 * stopping the parse. CheckLangSource and MissingEnglish only read a parsed source; FillTables
 * writes both TzLanguage tables from it.
 */
#include "lbSource.h"

#include <fstream>
#include <map>
#include <set>

#include "Core/zLangUtils.h"
#include "lbEscapes.h"

namespace {

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// One quoted piece filling the whole of aRest; false with aError otherwise.
bool QuotedPiece(std::string_view aRest, TzString& aText, std::string& aError) {
  // The rest must be exactly one quoted piece after trimming. `"a\"b"` gives the body a\"b, and
  // `"a" "b"` fails with text after the closing quote.
  aRest = TrimRight(TrimLeft(aRest));
  if (aRest.size() < 2 || aRest.front() != '"') {
    aError = "a quoted text is expected";
    return false;
  }
  size_t i = 1;
  while (i < aRest.size() && aRest[i] != '"') i += aRest[i] == '\\' ? 2 : 1;
  if (i >= aRest.size()) {
    aError = "the quoted text is not closed";
    return false;
  }
  if (i + 1 != aRest.size()) {
    aError = "text after the closing quote";
    return false;
  }
  return DecodeEscapes(aRest.substr(1, i - 1), aText, aError);
}

size_t CountOf(const TzString& aText, std::u16string_view aWhat) {
  size_t n = 0;
  // Counts matches that do not overlap: "%s из %s" gives 2.
  for (size_t at = aText.find(aWhat); at != TzString::npos; at = aText.find(aWhat, at + aWhat.size())) ++n;
  return n;
}

}  // namespace

TzLangSource ParseLangSource(std::string_view aText, const std::string& aFileName) {
  TzLangSource source;
  source.FileName = aFileName;
  // A leading UTF-8 byte order mark is dropped.
  if (aText.substr(0, 3) == "\xEF\xBB\xBF") aText.remove_prefix(3);
  const auto error = [&](int aLine, const std::string& aWhat) {
    source.Errors.push_back(aFileName + ":" + std::to_string(aLine) + ": " + aWhat);
  };
  TzString* field = nullptr;  // the text a continuation line adds to
  int lineNo = 0;
  size_t pos = 0;
  // `<=` lets a last line without a newline be read. When the text ends in '\n', one empty line
  // after it is read and skipped.
  while (pos <= aText.size()) {
    size_t end = aText.find('\n', pos);
    if (end == std::string_view::npos) end = aText.size();
    const std::string_view line = TrimLeft(TrimRight(aText.substr(pos, end - pos)));
    pos = end + 1;
    ++lineNo;
    // Blank lines and # lines leave field as it is, so a continuation may follow a comment line.
    if (line.empty() || line.front() == '#') continue;
    TzString piece;
    std::string what;
    if (line.front() == '"') {
      if (!field) {
        error(lineNo, "a continuation without an \"ru\" or \"en\" line before it");
      } else if (QuotedPiece(line, piece, what)) {
        *field += piece;
      } else {
        error(lineNo, what);
      }
      continue;
    }
    const std::string_view tag = line.substr(0, 2);
    // The two letters must be followed by a space, a tab or a quote: `ru"x"` is accepted, but `rus
    // "x"` is not.
    const bool isTag = line.size() > 2 && (line[2] == ' ' || line[2] == '\t' || line[2] == '"');
    if (!isTag || (tag != "ru" && tag != "en")) {
      error(lineNo, "a line must start with ru, en, a quote or #");
      // Resetting field makes the continuations that follow into errors instead of adding them to
      // an earlier entry.
      field = nullptr;
      continue;
    }
    if (!QuotedPiece(line.substr(2), piece, what)) {
      error(lineNo, what);
      field = nullptr;
      continue;
    }
    if (tag == "ru") {
      // A new ru line while the previous entry has no English reports that entry at its own line.
      // The new entry is still added.
      if (!source.Entries.empty() && !source.Entries.back().HasEnglish)
        error(source.Entries.back().Line, "no \"en\" line for this text");
      source.Entries.push_back({piece, TzString(), lineNo, false});
      field = &source.Entries.back().Russian;
    } else if (source.Entries.empty() || source.Entries.back().HasEnglish) {
      error(lineNo, "an \"en\" line without its \"ru\" line");
      field = nullptr;
    } else {
      source.Entries.back().English = piece;
      source.Entries.back().HasEnglish = true;
      field = &source.Entries.back().English;
    }
  }
  // The last entry gets the same check, since no ru line follows it.
  if (!source.Entries.empty() && !source.Entries.back().HasEnglish)
    error(source.Entries.back().Line, "no \"en\" line for this text");
  return source;
}

TzLangSource LoadLangSource(const std::filesystem::path& aFile) {
  std::ifstream in(aFile, std::ios::binary);
  // An unreadable file gives a source with no entries and one error.
  if (!in) {
    TzLangSource source;
    source.FileName = aFile.string();
    source.Errors.push_back(aFile.string() + ": cannot be read");
    return source;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  return ParseLangSource(text, aFile.string());
}

std::vector<std::string> CheckLangSource(const TzLangSource& aSource) {
  std::vector<std::string> errors;
  const auto at = [&](const TzLangEntry& aEntry) { return aSource.FileName + ":" + std::to_string(aEntry.Line) + ": "; };
  std::map<TzString, const TzLangEntry*> byText;
  std::map<TzString, const TzLangEntry*> byKey;
  for (const TzLangEntry& entry : aSource.Entries) {
    const std::string text = "\"" + EscapedUtf8(entry.Russian) + "\"";
    // A Russian text seen before is reported once, against the first line that holds it, and skips
    // the remaining checks.
    if (auto [it, added] = byText.emplace(entry.Russian, &entry); !added) {
      errors.push_back(at(entry) + text + " is listed twice (first at line " + std::to_string(it->second->Line) + ")");
      continue;
    }
    if (HasCyrillic(entry.English)) errors.push_back(at(entry) + "the English of " + text + " holds Cyrillic letters");
    // Compared only when the English is present and not empty; "%s из %s" needs exactly two %s in
    // its English.
    if (entry.HasEnglish && !entry.English.empty() && CountOf(entry.Russian, u"%s") != CountOf(entry.English, u"%s"))
      errors.push_back(at(entry) + "the English of " + text + " must keep its %s placeholders");
    const TzString key = TzLanguage::KeyOf(entry.Russian);
    // Two Russian texts with the same key must have the same English. The first entry with a key
    // stands in for the rest.
    if (auto [it, added] = byKey.emplace(key, &entry); !added && it->second->English != entry.English)
      errors.push_back(at(entry) + text + " shares its key with line " + std::to_string(it->second->Line) +
                       ": the table holds one translation for both, give them the same English");
  }
  return errors;
}

std::vector<std::string> MissingEnglish(const std::vector<TzFoundText>& aTexts, const TzLangSource& aSource) {
  std::set<TzString> translated;
  for (const TzLangEntry& entry : aSource.Entries)
    if (!entry.English.empty()) translated.insert(entry.Russian);
  std::vector<std::string> missing;
  for (const TzFoundText& found : aTexts)
    if (!translated.count(found.Text))
      missing.push_back(found.File + ":" + std::to_string(found.Line) + ": no English for \"" +
                        EscapedUtf8(found.Text) + "\"");
  return missing;
}

void FillTables(const TzLangSource& aSource, TzLanguage& aEnglish, TzLanguage& aOriginal) {
  std::map<TzString, std::set<TzString>> textsOfKey;
  // The first pass collects the distinct Russian texts of each key; the second adds to the
  // original table only the keys that have exactly one text. The English table gets every entry
  // whose English is not empty.
  for (const TzLangEntry& entry : aSource.Entries) textsOfKey[TzLanguage::KeyOf(entry.Russian)].insert(entry.Russian);
  for (const TzLangEntry& entry : aSource.Entries) {
    // One key cannot give two wordings: such texts stay out of the original table.
    if (textsOfKey[TzLanguage::KeyOf(entry.Russian)].size() == 1) aOriginal.SetTranslation(entry.Russian, entry.Russian);
    if (!entry.English.empty()) aEnglish.SetTranslation(entry.Russian, entry.English);
  }
}
