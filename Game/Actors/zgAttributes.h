// The hero's story attributes: named flags the level scripts set, clear and test
// ("0002-TransformatorDisabled"). Names compare without regard to letter case; each is kept once.
// Their text (every name followed by CR LF, in sorted order) is what the game status saves.
#pragma once

#include <set>

#include "Core/zStrings.h"

class TzAttributes {
 public:
  void Add(const TzString& aName);
  void Del(const TzString& aName);
  bool Exists(const TzString& aName) const;
  size_t Count() const { return fAttrList.size(); }
  void Clear() { fAttrList.clear(); }

  TzString Text() const;
  // Replaces the whole list by the names of aText, one a line (CR LF, LF or CR); blank lines
  // and surrounding spaces are dropped.
  void SetText(const TzString& aText);

 private:
  std::set<TzString, TzCaseInsensitiveLess> fAttrList;
};
