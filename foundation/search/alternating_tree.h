#pragma once

#include <array>
#include <cstddef>
#include <vector>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace kelmor {

/// An alternating digital tree over single-precision keys: points (three keys) or boxes (six: the
/// minimum corner, then the maximum corner).
///
/// Every node holds one entry and halves its cell of the key space along one key, the keys taking
/// turns with the depth. The tree is never rebalanced. Its shape follows from the sequence of
/// insertions and removals, and a query reports a node, then its upper half, then its lower half;
/// the meshers' choices depend on that order.
///
/// The halving only places the entries. Queries are steered by the bounding box that each node
/// keeps of the live entries in its subtree, which is tighter than the cell and lets them pass by
/// whatever has been emptied. Entries outside the key space are found like any other, but many of
/// them make the tree deep. Any number of threads may query at once.
template <int keyCount>
class AlternatingTree {
  static_assert(keyCount == 3 || keyCount == 6);

public:
  using Key = std::array<float, keyCount>;
  using Corner = std::array<float, 3>;

  AlternatingTree(const Key& lowestKey, const Key& highestKey);

  /// Stores an entry under a positive index, in the first vacant node on the key's path.
  void Insert(const Key& key, int index);

  /// Vacates the node that last took `index`; nothing happens when the index is not stored.
  void Remove(int index);

  /// Calls `test(index)` for the entries that meet the closed box, until it returns true, and
  /// tells whether it did. The tree must not change meanwhile.
  template <class Test>
  bool AnyIntersecting(const Corner& low, const Corner& high, Test&& test) const {
    std::array<int, shortStackSize> shortStack;
    std::vector<int> longStack;
    int* stack = shortStack.data();
    if (depth + 2 > shortStackSize) [[unlikely]] {
      longStack.resize(depth + 2);
      stack = longStack.data();
    }

    const Query query({high[0], high[1], high[2], -low[0], -low[1], -low[2]});
    const Node* const base = nodes.data();
    int pending = 0;
    stack[pending++] = root;
    while (pending > 0) {
      const Node& node = base[stack[--pending]];
      const Meeting meeting = query.Meet(node);
      if (!meeting.subtree) continue;
      // Whether a child exists is too erratic to branch on.
      for (const int child : node.children) {
        __builtin_prefetch(base + child);
        stack[pending] = child;
        pending += child != noChild;
      }
      if (meeting.entry && test(node.index)) return true;
    }
    return false;
  }

private:
  /// A box as its minimum corner and its negated maximum corner. A union is then one minimum per
  /// component, and an overlap test one comparison.
  using Extent = std::array<float, 6>;

  static constexpr int root = 0;
  static constexpr int noChild = root;
  static constexpr int notStored = -1;
  static constexpr int shortStackSize = 256;

  /// One cache line.
  struct alignas(64) Node {
    /// The entry's extent (not a number while the node is vacant), then the subtree's.
    std::array<float, 12> extents;
    std::array<int, 2> children;  ///< The lower half, the upper half.
    int father;
    int index;  ///< 0 while the node is vacant.
  };

  struct Meeting {
    bool entry;
    bool subtree;
  };

  /// The largest value that each component of an extent may have if it is to meet the query box.
  class Query {
  public:
    explicit Query(const Extent& limit) {
      for (std::size_t i = 0; i < limits.size(); ++i) limits[i] = limit[i % limit.size()];
    }

    Meeting Meet(const Node& node) const {
      unsigned within = 0;
#if defined(__SSE2__)
      const auto compareFour = [&](int i) {
        return _mm_movemask_ps(_mm_cmple_ps(_mm_load_ps(&node.extents[i]), _mm_load_ps(&limits[i])))
               << i;
      };
      within = compareFour(0) | compareFour(4) | compareFour(8);
#else
      for (int i = 0; i < 12; ++i) within |= unsigned{node.extents[i] <= limits[i]} << i;
#endif
      constexpr unsigned allSix = 0b111111;
      return {(within & allSix) == allSix, within >> 6 == allSix};
    }

  private:
    alignas(16) std::array<float, 12> limits;
  };

  int AppendVacantNode(int father);
  int FindVacantNode(const Key& key);
  bool Refit(Node& node);

  Key keyMin;
  Key keyMax;
  std::vector<Node> nodes;
  std::vector<int> nodeOfIndex;
  int depth = 0;  ///< Of the deepest node; the root has 0.
};

extern template class AlternatingTree<3>;
extern template class AlternatingTree<6>;

using FloatPointTree = AlternatingTree<3>;
using FloatBoxTree = AlternatingTree<6>;

}  // namespace kelmor
