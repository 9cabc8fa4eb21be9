/*
 * Keeps the names in a case-insensitive set, so Add of a name already there in other case changes
 * nothing and Del and Exists match any case.
 */
#include "Actors/zgAttributes.h"

void TzAttributes::Add(const TzString& aName) { fAttrList.insert(aName); }

void TzAttributes::Del(const TzString& aName) { fAttrList.erase(aName); }

bool TzAttributes::Exists(const TzString& aName) const { return fAttrList.count(aName) != 0; }

TzString TzAttributes::Text() const {
  TzString text;
  for (const TzString& name : fAttrList) text += name + u"\r\n";
  return text;
}

void TzAttributes::SetText(const TzString& aText) {
  fAttrList.clear();
  size_t start = 0;
  while (start <= aText.size()) {
    size_t end = aText.find_first_of(u"\r\n", start);
    if (end == TzString::npos) end = aText.size();
    const TzString name = Trim(std::u16string_view(aText).substr(start, end - start));
    if (!name.empty()) Add(name);
    // Moving one past the terminator means a CR LF pair leaves an empty line between CR and LF,
    // which Trim empties and the check drops; the loop ends once start passes the text's end.
    start = end + 1;
  }
}
