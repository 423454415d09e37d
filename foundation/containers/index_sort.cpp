#include "foundation/containers/index_sort.h"

#include <numeric>
#include <utility>
#include <vector>

namespace kelmor {
namespace {

struct Span {
  int lo;
  int hi;
};

// Hoare's quicksort around the middle key. The parts are disjoint, so the order in which they are
// taken up does not change the result.
void QuickSortIndices(const Array<double>& values, Array<int>& index, Span whole) {
  std::vector<Span> pending{whole};
  while (!pending.empty()) {
    const auto [lo, hi] = pending.back();
    pending.pop_back();
    if (lo >= hi) continue;

    const double pivot = values[index[lo + (hi - lo) / 2]];
    int i = lo;
    int j = hi;
    while (i <= j) {
      while (values[index[i]] < pivot) ++i;
      while (values[index[j]] > pivot) --j;
      if (i <= j) std::swap(index[i++], index[j--]);
    }
    pending.push_back({i, hi});
    pending.push_back({lo, j});
  }
}

}  // namespace

Array<int> IndexSort(const Array<double>& values) {
  Array<int> index(values.Size());
  std::iota(index.begin(), index.end(), 1);
  QuickSortIndices(values, index, {1, index.Size()});
  return index;
}

}  // namespace kelmor
