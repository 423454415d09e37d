#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "foundation/containers/array.h"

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
  void Set(int p1, int p2, int nr);
  /// The number of the pair in this order, or 0.
  int Get(int p1, int p2) const;

  /// All pairs, by (p1 + p2) mod 100 and then in order of insertion. This order reaches the mesh
  /// file.
  std::vector<Entry> Entries() const;

  /// Gives point p the number `newNumbers[p]`, and drops the pairs of points that get 0 or lie
  /// beyond the array.
  void Renumber(const Array<int>& newNumbers);

private:
  std::vector<Entry> entries;
  std::unordered_map<std::uint64_t, std::size_t> positions;
};

}  // namespace kelmor
