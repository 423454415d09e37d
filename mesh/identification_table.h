#pragma once

#include <vector>

#include "foundation/containers/array.h"
#include "foundation/containers/index_map.h"

namespace kelmor {

/// Ordered pairs of points that the geometry identifies, as on periodic faces, each with the number
/// of its identification.
class IdentificationTable {
public:
  struct Entry {
    int p1;
    int p2;
    int nr;
  };

  /// A pair that is already there gets the new number.
  void Set(int p1, int p2, int nr) { numbers.Set({p1, p2}, nr); }
  /// The number of the pair in this order, or 0.
  int Get(int p1, int p2) const {
    const int* const nr = numbers.Find({p1, p2});
    return nr != nullptr ? *nr : 0;
  }

  /// All pairs, by (p1 + p2) mod 100 and then in order of insertion. This order reaches the mesh
  /// file.
  std::vector<Entry> Entries() const;

  /// Gives point p the number `newNumbers[p]`, and drops the pairs of points that get 0 or lie
  /// beyond the array.
  void Renumber(const Array<int>& newNumbers);

private:
  IndexMap<IndexPair, int> numbers;
};

}  // namespace kelmor
