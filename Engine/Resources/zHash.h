// Name-keyed sorted containers: names compare without regard to letter case and a name is
// held once. Sorted vectors, so lookups are binary searches and entries have stable indices
// in name order (readers hide directory entries by index).
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Core/zStrings.h"
#include "Core/zTypes.h"

[[noreturn]] void zHashIndexError(int32_t aIndex, size_t aCount);

template <typename T>
class TzHash {
 public:
  struct TzEntry {
    TzString Key;
    T Value;
  };

  int32_t Count() const { return static_cast<int32_t>(fItems.size()); }
  bool Empty() const { return fItems.empty(); }

  // Index of aKey in name order, or -1.
  int32_t IndexOf(std::u16string_view aKey) const {
    const auto it = LowerBound(aKey);
    if (it == fItems.end() || CompareText(it->Key, aKey) != 0) return -1;
    return static_cast<int32_t>(it - fItems.begin());
  }
  bool KeyExists(std::u16string_view aKey) const { return IndexOf(aKey) >= 0; }

  const TzString& KeyByIndex(int32_t aIndex) const { return fItems[Checked(aIndex)].Key; }
  T& ValueByIndex(int32_t aIndex) { return fItems[Checked(aIndex)].Value; }
  const T& ValueByIndex(int32_t aIndex) const { return fItems[Checked(aIndex)].Value; }

  // The value held under aKey, or nullptr.
  T* Find(std::u16string_view aKey) {
    const int32_t i = IndexOf(aKey);
    return i < 0 ? nullptr : &fItems[static_cast<size_t>(i)].Value;
  }
  const T* Find(std::u16string_view aKey) const {
    const int32_t i = IndexOf(aKey);
    return i < 0 ? nullptr : &fItems[static_cast<size_t>(i)].Value;
  }

  // Adds aKey when absent; false (and nothing changes) when the name is already held.
  bool Add(const TzString& aKey, T aValue) {
    const auto it = LowerBound(aKey);
    if (it != fItems.end() && CompareText(it->Key, aKey) == 0) return false;
    fItems.insert(it, TzEntry{aKey, std::move(aValue)});
    return true;
  }
  // Adds aKey or replaces its value (the stored key keeps its first spelling).
  void Put(const TzString& aKey, T aValue) {
    const auto it = LowerBound(aKey);
    if (it != fItems.end() && CompareText(it->Key, aKey) == 0)
      it->Value = std::move(aValue);
    else
      fItems.insert(it, TzEntry{aKey, std::move(aValue)});
  }

  bool Remove(std::u16string_view aKey) {
    const int32_t i = IndexOf(aKey);
    if (i < 0) return false;
    fItems.erase(fItems.begin() + i);
    return true;
  }
  void RemoveAt(int32_t aIndex) { fItems.erase(fItems.begin() + static_cast<ptrdiff_t>(Checked(aIndex))); }
  void Clear() { fItems.clear(); }

  // Replaces the content by aEntries given in any order: sorted by name, and of entries with
  // the same name only the first one given is kept.
  void Assign(std::vector<TzEntry> aEntries) {
    std::stable_sort(aEntries.begin(), aEntries.end(),
                     [](const TzEntry& a, const TzEntry& b) { return CompareText(a.Key, b.Key) < 0; });
    auto last = std::unique(aEntries.begin(), aEntries.end(),
                            [](const TzEntry& a, const TzEntry& b) { return CompareText(a.Key, b.Key) == 0; });
    aEntries.erase(last, aEntries.end());
    fItems = std::move(aEntries);
  }

  auto begin() { return fItems.begin(); }
  auto end() { return fItems.end(); }
  auto begin() const { return fItems.begin(); }
  auto end() const { return fItems.end(); }

 protected:
  typename std::vector<TzEntry>::const_iterator LowerBound(std::u16string_view aKey) const {
    return std::lower_bound(fItems.begin(), fItems.end(), aKey,
                            [](const TzEntry& e, std::u16string_view k) { return CompareText(e.Key, k) < 0; });
  }
  typename std::vector<TzEntry>::iterator LowerBound(std::u16string_view aKey) {
    return std::lower_bound(fItems.begin(), fItems.end(), aKey,
                            [](const TzEntry& e, std::u16string_view k) { return CompareText(e.Key, k) < 0; });
  }
  size_t Checked(int32_t aIndex) const {
    if (aIndex < 0 || static_cast<size_t>(aIndex) >= fItems.size()) zHashIndexError(aIndex, fItems.size());
    return static_cast<size_t>(aIndex);
  }

  std::vector<TzEntry> fItems;
};

// Name -> pointer that the map does not own.
class TzHashP : public TzHash<void*> {
 public:
  // The pointer held under aKey, or nullptr.
  void* Items(std::u16string_view aKey) const {
    const auto* v = Find(aKey);
    return v ? *v : nullptr;
  }
  void SetItems(const TzString& aKey, void* aValue) { Put(aKey, aValue); }
};

// Name -> object that the map owns: removing, replacing and clearing free the objects.
template <typename T>
class TzHashO : public TzHash<std::unique_ptr<T>> {
 public:
  T* Items(std::u16string_view aKey) const {
    const auto* v = this->Find(aKey);
    return v ? v->get() : nullptr;
  }
  // Replacing frees the object held before.
  void SetItems(const TzString& aKey, std::unique_ptr<T> aValue) { this->Put(aKey, std::move(aValue)); }
  T* ObjectByIndex(int32_t aIndex) const { return this->ValueByIndex(aIndex).get(); }
};
