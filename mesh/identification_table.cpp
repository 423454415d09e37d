/*
 * Lists the identified pairs in the order of the mesh file and carries them over to new point
 * numbers.
 */
#include "mesh/identification_table.h"

#include <algorithm>
#include <utility>

namespace kelmor {
namespace {

constexpr int orderModulus = 100;

}  // namespace

std::vector<IdentificationTable::Entry> IdentificationTable::Entries() const {
  std::vector<Entry> ordered;
  ordered.reserve(numbers.Size());
  for (const auto& [pair, nr] : numbers) ordered.push_back({pair.i1, pair.i2, nr});
  // The sort must be stable to keep insertion order among equal keys. The pair (60, 50) has key 10
  // and so comes before (3, 8) with key 11.
  std::stable_sort(ordered.begin(), ordered.end(), [](const Entry& a, const Entry& b) {
    return (a.p1 + a.p2) % orderModulus < (b.p1 + b.p2) % orderModulus;
  });
  return ordered;
}

void IdentificationTable::Renumber(const Array<int>& newNumbers) {
  const auto renumbered = [&](int p) { return newNumbers.InRange(p) ? newNumbers[p] : 0; };
  IndexMap<IndexPair, int> kept(numbers.Size());
  for (const auto& [pair, nr] : numbers) {
    const IndexPair moved(renumbered(pair.i1), renumbered(pair.i2));
    // One dropped point drops the pair. If two pairs end up with the same numbers, the later one's
    // identification stays.
    if (!moved.Contains(0)) kept.Set(moved, nr);
  }
  numbers = std::move(kept);
}

}  // namespace kelmor
