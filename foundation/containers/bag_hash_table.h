#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <span>

#include "foundation/containers/hash_position.h"
#include "foundation/containers/index_keys.h"
#include "foundation/containers/table.h"

namespace kelmor {

/// A hash table with a fixed number of growing buckets, numbered from 1. The bucket of a key is the
/// sum of its fields modulo that number, and a bucket keeps the order of insertion. Both reach the
/// mesh file and steer the meshers, so neither may change.
template <typename Key, typename T>
class BagHashTable {
public:
  struct Entry {
    Key key{};
    T value{};
  };

  /// `size` buckets, at least one.
  explicit BagHashTable(int size = 1) : buckets(std::max(size, 1)) {}

  /// The number of buckets.
  int Size() const { return buckets.Size(); }
  int EntrySize(int bucket) const { return buckets.EntrySize(bucket); }
  int BucketOf(const Key& key) const { return HashPosition(HashSum(key), Size()); }

  /// The position of the key in the bucket, counted from 1; 0 when it is absent.
  int FindInBucket(int bucket, const Key& key) const {
    int position = 0;
    for (const Entry& entry : buckets[bucket]) {
      ++position;
      if (entry.key == key) return position;
    }
    return 0;
  }

  /// The value of the key, which is inserted with a zero value when it is absent.
  T& operator[](const Key& key) {
    const int bucket = BucketOf(key);
    if (const int position = FindInBucket(bucket, key)) return GetData(bucket, position).value;
    buckets.Add(bucket, {key, T{}});
    return buckets[bucket].back().value;
  }

  void Set(const Key& key, T value) { (*this)[key] = std::move(value); }
  bool Used(const Key& key) const { return Find(key) != nullptr; }

  /// The value of a key that is present.
  const T& Get(const Key& key) const {
    assert(Used(key));
    return *Find(key);
  }

  /// Null when the key is absent.
  const T* Find(const Key& key) const {
    for (const Entry& entry : buckets[BucketOf(key)]) {
      if (entry.key == key) return &entry.value;
    }
    return nullptr;
  }
  T* Find(const Key& key) { return const_cast<T*>(std::as_const(*this).Find(key)); }

  Entry& GetData(int bucket, int position) { return buckets.Get(bucket, position); }
  const Entry& GetData(int bucket, int position) const { return buckets.Get(bucket, position); }

  /// Calls visit(key, value) for every key, bucket by bucket.
  template <typename Visitor>
  void ForEach(Visitor visit) const {
    for (const int bucket : buckets.Indices()) {
      for (const Entry& entry : buckets[bucket]) visit(entry.key, entry.value);
    }
  }

  /// For a table in one block: announce every key that will be set, then `AllocateCounted`.
  void CountEntry(const Key& key) { buckets.CountEntry(BucketOf(key)); }
  void AllocateCounted() { buckets.AllocateCounted(); }

private:
  static std::int64_t HashSum(int key) { return key; }
  static std::int64_t HashSum(const IndexPair& key) { return std::int64_t{key.i1} + key.i2; }
  static std::int64_t HashSum(const IndexTriple& key) {
    return std::int64_t{key.i1} + key.i2 + key.i3;
  }

  Table<Entry> buckets;
};

template <typename T>
using BagHashTable1 = BagHashTable<int, T>;
template <typename T>
using BagHashTable2 = BagHashTable<IndexPair, T>;
template <typename T>
using BagHashTable3 = BagHashTable<IndexTriple, T>;

}  // namespace kelmor
