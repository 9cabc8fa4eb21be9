// The translation source a translator edits: each Russian text of the game beside its
// English, as quoted texts with C++ escapes (see Content/Lang/README.md), and its build into
// language tables.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "Core/zTypes.h"
#include "lbScan.h"

class TzLanguage;

struct TzLangEntry {
  TzString Russian;
  TzString English;  // empty: not translated yet
  int Line = 0;      // of the "ru" line
  bool HasEnglish = false;
};

struct TzLangSource {
  std::string FileName;
  std::vector<TzLangEntry> Entries;
  std::vector<std::string> Errors;  // "FILE:LINE: what"
};

TzLangSource ParseLangSource(std::string_view aText, const std::string& aFileName);
TzLangSource LoadLangSource(const std::filesystem::path& aFile);

// What would make a wrong table: a text listed twice, texts sharing a key (the key reads only
// the first half of a text) with different translations, Cyrillic left in an English text,
// a "%s" count that differs (the line is formatted with a key name).
std::vector<std::string> CheckLangSource(const TzLangSource& aSource);

// The found texts without an English entry, one message each naming the text and its place.
std::vector<std::string> MissingEnglish(const std::vector<TzFoundText>& aTexts, const TzLangSource& aSource);

// aEnglish gets every translated entry; aOriginal every text as its own wording, but for
// texts that share a key with another text.
void FillTables(const TzLangSource& aSource, TzLanguage& aEnglish, TzLanguage& aOriginal);
