#pragma once

#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/containers/array.h"
#include "foundation/containers/index_keys.h"

namespace kelmor {

/// A map from point numbers (an int, `IndexPair`, `IndexTriple` or `IndexQuad`) to values that
/// needs no size in advance and iterates in the order of insertion.
///
/// This is the table to use where no result depends on the slot order of the closed and bag tables:
/// their linear hashes crowd the neighbouring numbers of a mesh together, and this one does not.
template <typename Key, typename T>
class IndexMap {
public:
  struct Entry {
    Key key;
    T value;
  };

  explicit IndexMap(int expected = 0) {
    entries.Reserve(expected);
    Rehash(std::bit_ceil(2 * static_cast<std::size_t>(expected) + 8));
  }

  int Size() const { return entries.Size(); }

  /// The number of the key in the order of insertion, from 1; 0 when it is absent.
  int Index(const Key& key) const { return slots[Probe(key)]; }
  bool Used(const Key& key) const { return Index(key) != 0; }

  /// Null when the key is absent. Valid until the next insertion.
  T* Find(const Key& key) {
    const int i = Index(key);
    return i != 0 ? &entries[i].value : nullptr;
  }
  const T* Find(const Key& key) const {
    const int i = Index(key);
    return i != 0 ? &entries[i].value : nullptr;
  }

  /// The value of the key, which is inserted with a zero value when it is absent.
  T& operator[](const Key& key) {
    int& slot = slots[Probe(key)];
    if (slot != 0) return entries[slot].value;
    slot = entries.Append({key, T{}});
    if (2 * entries.size() > slots.size()) Rehash(2 * slots.size());
    return entries.Last().value;
  }

  void Set(const Key& key, T value) { (*this)[key] = std::move(value); }

  /// Inserts the key unless it is present; returns whether it was new.
  bool Insert(const Key& key, T value = {}) {
    const int before = Size();
    T& stored = (*this)[key];
    if (Size() == before) return false;
    stored = std::move(value);
    return true;
  }

  /// Forgets all but the first `count` keys. No earlier key has probed past the slot of a later
  /// one, so those slots can simply be emptied.
  void Truncate(int count) {
    for (; Size() > count; entries.DeleteLast()) slots[Probe(entries.Last().key)] = 0;
  }

  auto begin() const { return entries.begin(); }
  auto end() const { return entries.end(); }

private:
  // Multiplying by 2^64 over the golden ratio spreads consecutive numbers over the high bits.
  static std::uint64_t Mix(std::uint64_t hash, int i) {
    return (std::rotl(hash, 29) + static_cast<std::uint32_t>(i)) * 0x9e3779b97f4a7c15;
  }
  static std::uint64_t Hash(int key) { return Mix(0, key); }
  static std::uint64_t Hash(const IndexPair& key) { return Mix(Hash(key.i1), key.i2); }
  static std::uint64_t Hash(const IndexTriple& key) {
    return Mix(Hash(IndexPair(key.i1, key.i2)), key.i3);
  }
  static std::uint64_t Hash(const IndexQuad& key) {
    return Mix(Hash(IndexTriple(key.i1, key.i2, key.i3)), key.i4);
  }

  std::size_t Probe(const Key& key) const {
    std::size_t slot = Hash(key) >> shift;
    while (slots[slot] != 0 && entries[slots[slot]].key != key) {
      slot = (slot + 1) & (slots.size() - 1);
    }
    return slot;
  }

  void Rehash(std::size_t size) {
    slots.assign(size, 0);
    shift = 64 - std::countr_zero(size);
    for (const int i : entries.Indices()) slots[Probe(entries[i].key)] = i;
  }

  Array<Entry> entries;
  std::vector<int> slots;  // entry numbers; a power of two, at most half of them taken
  int shift = 0;
};

}  // namespace kelmor
