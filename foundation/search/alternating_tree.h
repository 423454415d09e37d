#pragma once

#include <algorithm>
#include <array>
#include <span>
#include <vector>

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
  /// tells whether it did.
  template <class Test>
  bool AnyIntersecting(const Corner& low, const Corner& high, Test&& test) const {
    Workspace workspace;
    const std::span<const int> found = Collect(low, high, workspace);
    return std::any_of(found.begin(), found.end(), test);
  }

private:
  /// A box as its minimum corner and its negated maximum corner. A union is then one minimum per
  /// component, and an overlap test one comparison.
  using Extent = std::array<float, 6>;

  static constexpr int root = 0;
  static constexpr int noChild = root;
  static constexpr int notStored = -1;

  /// One cache line.
  struct alignas(64) Node {
    /// The entry's extent (not a number while the node is vacant), then the subtree's.
    std::array<float, 12> extents;
    std::array<int, 2> children;  ///< The lower half, the upper half.
    int father;
    int index;  ///< 0 while the node is vacant.
  };

  /// A node that a query looks at.
  struct Visit {
    int subject;  ///< First the node; once that is tested, the index to report or 0.
    int next;     ///< The visit that follows in the order of reporting; 0 after the last.
  };

  /// The scratch of one query: on the stack, unless it visits very many nodes.
  struct Workspace {
    static constexpr int localCapacity = 2048;
    std::array<Visit, localCapacity> localVisits;
    std::array<int, localCapacity> localFound;
    std::vector<Visit> manyVisits;
    std::vector<int> manyFound;
  };

  std::span<const Visit> Explore(const Corner& low, const Corner& high, Workspace& workspace) const;
  std::span<const int> Collect(const Corner& low, const Corner& high, Workspace& workspace) const;
  int AppendVacantNode(int father);
  int FindVacantNode(const Key& key);
  bool Refit(Node& node);

  Key keyMin;
  Key keyMax;
  std::vector<Node> nodes;
  std::vector<int> nodeOfIndex;
};

extern template class AlternatingTree<3>;
extern template class AlternatingTree<6>;

using FloatPointTree = AlternatingTree<3>;
using FloatBoxTree = AlternatingTree<6>;

}  // namespace kelmor
