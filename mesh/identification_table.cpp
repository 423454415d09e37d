#include "mesh/identification_table.h"

#include <algorithm>
#include <utility>

namespace kelmor {
namespace {

constexpr int orderModulus = 100;

std::uint64_t KeyOf(int p1, int p2) {
  return std::uint64_t{static_cast<std::uint32_t>(p1)} << 32 | static_cast<std::uint32_t>(p2);
}

}  // namespace

void IdentificationTable::Set(int p1, int p2, int nr) {
  const auto [position, isNew] = positions.try_emplace(KeyOf(p1, p2), entries.size());
  if (isNew) entries.push_back({p1, p2, nr});
  entries[position->second].nr = nr;
}

int IdentificationTable::Get(int p1, int p2) const {
  const auto position = positions.find(KeyOf(p1, p2));
  return position == positions.end() ? 0 : entries[position->second].nr;
}

std::vector<IdentificationTable::Entry> IdentificationTable::Entries() const {
  std::vector<Entry> ordered = entries;
  std::stable_sort(ordered.begin(), ordered.end(), [](const Entry& a, const Entry& b) {
    return (a.p1 + a.p2) % orderModulus < (b.p1 + b.p2) % orderModulus;
  });
  return ordered;
}

void IdentificationTable::Renumber(const Array<int>& newNumbers) {
  const auto renumbered = [&](int p) { return newNumbers.InRange(p) ? newNumbers[p] : 0; };
  positions.clear();
  for (const Entry& entry : std::exchange(entries, {})) {
    const int p1 = renumbered(entry.p1);
    const int p2 = renumbered(entry.p2);
    if (p1 != 0 && p2 != 0) Set(p1, p2, entry.nr);
  }
}

}  // namespace kelmor
