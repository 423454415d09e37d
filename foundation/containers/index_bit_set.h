#pragma once

#include "foundation/containers/array.h"
#include "foundation/containers/bit_array.h"

namespace kelmor {

/// A set of numbers that lists its members in the order they were added. Clearing costs the number
/// of members, so one large set serves many small queries.
class IndexBitSet {
public:
  explicit IndexBitSet(int maxIndex = 0) { SetMaxIndex(maxIndex); }

  /// Makes room for the numbers up to `maxIndex`. The members stay.
  void SetMaxIndex(int maxIndex) {
    if (bits.Size() < maxIndex) bits.Extend(2 * maxIndex);
  }

  bool IsIn(int i) const { return bits.Test(i); }

  /// Returns whether the number is new.
  bool Add(int i) {
    if (IsIn(i)) return false;
    members.Append(i);
    bits.Set(i);
    return true;
  }

  void Clear() {
    for (const int i : members) bits.Clear(i);
    members.Clear();
  }

  int Size() const { return members.Size(); }
  /// The k-th member, counted from 1.
  int GetIndex(int k) const { return members[k]; }
  auto begin() const { return members.begin(); }
  auto end() const { return members.end(); }

private:
  Array<int> members;
  BitArray bits;
};

}  // namespace kelmor
