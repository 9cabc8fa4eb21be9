// The language table: every fixed text the player sees is looked up by a digest of its
// untranslated wording; unknown texts are added, so the saved table lists all of them.
#pragma once

#include <unordered_map>

#include "zTypes.h"

class TzLanguage {
 public:
  TzLanguage();

  // English name of the user's language ("Russian"), the default language.
  static TzString SysteLanguage();
  // The key of a text: MD5 of its first N bytes of UTF-16LE (N = number of code units mod
  // 65536), 32 upper-case hex digits; "000…0" for the empty text. Stored tables rely on it.
  static TzString KeyOf(const TzString& aText);

  // A missing file changes nothing; otherwise the table is replaced by the file's entries.
  void LoadFromFile(const TzString& aFileName);
  // UTF-8 with a BOM, "key=value" lines, line breaks coded as ¶ and §; empty values skipped.
  void SaveToFile(const TzString& aFileName) const;
  // The table's wording of a text; its own wording when the table has none or an empty one.
  TzString Translate(const TzString& aText);
  // Sets the translation of a text (tools that build tables from a translator's source).
  void SetTranslation(const TzString& aText, const TzString& aTranslation) { fLangDic[KeyOf(aText)] = aTranslation; }
  size_t Count() const { return fLangDic.size(); }
  void Clear() { fLangDic.clear(); }

 private:
  std::unordered_map<TzString, TzString> fLangDic;
};

extern TzLanguage* const gLanguage;

// The one function every fixed user-visible text goes through.
TzString ResStr(const TzString& aText);
