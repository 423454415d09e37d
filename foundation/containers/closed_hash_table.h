#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>

#include "foundation/containers/array.h"
#include "foundation/containers/hash_position.h"
#include "foundation/containers/index_keys.h"

namespace kelmor {

/// A hash table with open addressing and linear probing; slots are numbered from 1. Keys are never
/// deleted, and their first field is never 0, which marks an empty slot.
///
/// Meshers walk the slots in order, so size and home slot shape the mesh. The table therefore
/// keeps the size it was given until an insertion would take its last free slot. Probing is slow
/// long before that: ask for room to spare.
template <typename Key, typename T>
class ClosedHashTable {
public:
  struct Entry {
    Key key;
    T value{};
  };

  explicit ClosedHashTable(int size = 1) { SetSize(size); }

  /// The number of slots.
  int Size() const { return slots.Size(); }
  /// The number of keys.
  int Count() const { return count; }

  /// Empties the table and gives it `size` slots, at least one.
  void SetSize(int size) {
    slots.Assign(std::max(size, 1), Entry{});
    count = 0;
  }

  int StartSlot(const Key& key) const { return HashPosition(HashSum(key), Size()); }

  /// The slot of the key, 0 when it is absent.
  int Lookup(const Key& key) const {
    const int slot = Probe(key);
    return UsedPos(slot) ? slot : 0;
  }

  /// Gives the slot of the key, and returns whether the key is new there (with a zero value).
  /// An insertion may renumber the slots.
  bool LookupOrInsert(const Key& key, int& slot) {
    assert(key.i1 != invalid);
    slot = Probe(key);
    if (UsedPos(slot)) return false;
    if (++count == Size()) [[unlikely]] {
      Rehash();
      slot = Probe(key);
    }
    slots[slot].key = key;
    return true;
  }

  /// The value of the key, which is inserted with a zero value when it is absent.
  T& operator[](const Key& key) {
    int slot = 0;
    LookupOrInsert(key, slot);
    return slots[slot].value;
  }

  void Set(const Key& key, T value) { (*this)[key] = std::move(value); }
  bool Used(const Key& key) const { return Lookup(key) != 0; }

  /// The value of a key that is present.
  const T& Get(const Key& key) const { return slots[Lookup(key)].value; }

  /// Null when the key is absent.
  T* Find(const Key& key) {
    const int slot = Lookup(key);
    return slot != 0 ? &slots[slot].value : nullptr;
  }
  const T* Find(const Key& key) const {
    const int slot = Lookup(key);
    return slot != 0 ? &slots[slot].value : nullptr;
  }

  bool UsedPos(int slot) const { return slots[slot].key.i1 != invalid; }
  Entry& GetData(int slot) { return slots[slot]; }
  const Entry& GetData(int slot) const { return slots[slot]; }

  /// Calls visit(key, value) for every key, in the order of the slots.
  template <typename Visitor>
  void ForEach(Visitor visit) const {
    for (const Entry& entry : slots) {
      if (entry.key.i1 != invalid) visit(entry.key, entry.value);
    }
  }

private:
  static constexpr int invalid = 0;

  static std::int64_t HashSum(const IndexPair& key) { return key.i1 + std::int64_t{71} * key.i2; }
  static std::int64_t HashSum(const IndexTriple& key) {
    return key.i1 + std::int64_t{15} * key.i2 + std::int64_t{41} * key.i3;
  }

  // The slot that holds the key, or else the empty one that would take it. One is always empty.
  int Probe(const Key& key) const {
    int slot = StartSlot(key);
    while (slots[slot].key != key && UsedPos(slot)) slot = slot == Size() ? 1 : slot + 1;
    return slot;
  }

  void Rehash() {
    Array<Entry> old(4 * Size() + 1);
    std::swap(old, slots);
    for (Entry& entry : old) {
      if (entry.key.i1 != invalid) slots[Probe(entry.key)] = std::move(entry);
    }
  }

  Array<Entry> slots;
  int count = 0;
};

template <typename T>
using ClosedHashTable2 = ClosedHashTable<IndexPair, T>;
template <typename T>
using ClosedHashTable3 = ClosedHashTable<IndexTriple, T>;

}  // namespace kelmor
