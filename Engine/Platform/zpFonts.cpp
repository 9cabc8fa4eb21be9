#include "zpFonts.h"

#include <fontconfig/fontconfig.h>

#include <map>

#include "../Core/zStrings.h"

namespace {

std::map<TzString, TzString, TzCaseInsensitiveLess>& Aliases() {
  static std::map<TzString, TzString, TzCaseInsensitiveLess> aliases;
  return aliases;
}

const FcChar8* Fc(const std::string& aText) { return reinterpret_cast<const FcChar8*>(aText.c_str()); }

}  // namespace

bool zpAddFontFile(const TzString& aPath) {
  const std::string path = ToUtf8(aPath);
  FcConfig* config = FcConfigGetCurrent();
  if (!config) return false;
  // Only a file that holds at least one face counts as registered.
  FcFontSet* faces = FcFontSetCreate();
  const bool isFont = faces && FcFileScan(faces, nullptr, nullptr, nullptr, Fc(path), FcTrue) && faces->nfont > 0;
  if (faces) FcFontSetDestroy(faces);
  return isFont && FcConfigAppFontAddFile(config, Fc(path)) == FcTrue;
}

void zpAddFontAlias(const TzString& aFamily, const TzString& aFile) { Aliases()[aFamily] = aFile; }

TzString zpFindFontFile(const TzString& aFamily, bool* aExactFamily) {
  if (aExactFamily) *aExactFamily = false;
  if (auto it = Aliases().find(aFamily); it != Aliases().end()) {
    if (aExactFamily) *aExactFamily = true;
    return it->second;
  }
  FcConfig* config = FcConfigGetCurrent();
  FcPattern* pattern = FcPatternCreate();
  if (!config || !pattern) return {};
  FcPatternAddString(pattern, FC_FAMILY, Fc(ToUtf8(aFamily)));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return {};
  TzString file;
  FcChar8* value = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch && value)
    file = FromUtf8(reinterpret_cast<const char*>(value));
  if (aExactFamily) {
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &value) == FcResultMatch; i++)
      if (value && SameText(FromUtf8(reinterpret_cast<const char*>(value)), aFamily)) *aExactFamily = true;
  }
  FcPatternDestroy(match);
  return file;
}

std::vector<TzString> zpAppFontFiles() {
  std::vector<TzString> files;
  FcConfig* config = FcConfigGetCurrent();
  FcFontSet* set = config ? FcConfigGetFonts(config, FcSetApplication) : nullptr;
  if (!set) return files;
  for (int i = 0; i < set->nfont; i++) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &value) == FcResultMatch && value) {
      TzString file = FromUtf8(reinterpret_cast<const char*>(value));
      bool known = false;
      for (const auto& f : files) known = known || f == file;
      if (!known) files.push_back(std::move(file));
    }
  }
  return files;
}

void zpClearAppFonts() {
  if (FcConfig* config = FcConfigGetCurrent()) FcConfigAppFontClear(config);
  Aliases().clear();
}
