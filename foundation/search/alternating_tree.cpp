#include "foundation/search/alternating_tree.h"

#include <algorithm>
#include <cassert>
#include <limits>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace kelmor {
namespace {

constexpr int extentSize = 6;

// Fails every comparison, so a vacant node is never reported, not even to an infinite query.
constexpr float vacant = std::numeric_limits<float>::quiet_NaN();
constexpr float nothingBelow = std::numeric_limits<float>::infinity();

/// Lowers `bound` to `value` unless that is not a number.
void Lower(float& bound, float value) { bound = value < bound ? value : bound; }

struct Meeting {
  bool entry;
  bool subtree;
};

/// Tests both extents of a node against a box at once.
class Query {
public:
  Query(const std::array<float, 3>& low, const std::array<float, 3>& high)
      : limits{high[0], high[1], high[2], -low[0], -low[1], -low[2],
               high[0], high[1], high[2], -low[0], -low[1], -low[2]} {}

  /// The extents must be aligned to 16 bytes.
  Meeting Meet(const std::array<float, 12>& extents) const {
#if defined(__SSE2__)
    const auto compareFour = [&](int i) {
      return _mm_movemask_ps(_mm_cmple_ps(_mm_load_ps(&extents[i]), _mm_load_ps(&limits[i]))) << i;
    };
    const int within = compareFour(0) | compareFour(4) | compareFour(8);
#else
    int within = 0;
    for (int i = 0; i < 12; ++i) within |= int{extents[i] <= limits[i]} << i;
#endif
    constexpr int wholeExtent = (1 << extentSize) - 1;
    return {(within & wholeExtent) == wholeExtent, within >> extentSize == wholeExtent};
  }

private:
  /// The largest value that each component may have if the extent is to meet the box.
  alignas(16) std::array<float, 12> limits;
};

}  // namespace

template <int keyCount>
AlternatingTree<keyCount>::AlternatingTree(const Key& lowestKey, const Key& highestKey)
    : keyMin(lowestKey), keyMax(highestKey) {
  AppendVacantNode(root);
}

template <int keyCount>
void AlternatingTree<keyCount>::Insert(const Key& key, int index) {
  assert(index > 0);
  int at = FindVacantNode(key);
  if (index >= std::ssize(nodeOfIndex)) nodeOfIndex.resize(index + 1, notStored);
  nodeOfIndex[index] = at;

  // The last three keys are the maximum corner of a box, and the point itself for a point.
  const Extent extent{
      key[0], key[1], key[2], -key[keyCount - 3], -key[keyCount - 2], -key[keyCount - 1]};
  nodes[at].index = index;
  std::copy(extent.begin(), extent.end(), nodes[at].extents.begin());

  // A subtree that already covers the entry has ancestors that do. The root is its own father.
  for (bool grown = true; grown; at = nodes[at].father) {
    grown = false;
    for (int i = 0; i < extentSize; ++i) {
      float& bound = nodes[at].extents[extentSize + i];
      grown |= extent[i] < bound;
      Lower(bound, extent[i]);
    }
  }
}

template <int keyCount>
void AlternatingTree<keyCount>::Remove(int index) {
  if (index <= 0 || index >= std::ssize(nodeOfIndex) || nodeOfIndex[index] == notStored) return;
  int at = nodeOfIndex[index];
  nodeOfIndex[index] = notStored;
  nodes[at].index = 0;
  std::fill_n(nodes[at].extents.begin(), extentSize, vacant);
  while (Refit(nodes[at])) at = nodes[at].father;
}

/// Tests the nodes breadth first and without branching on the outcome: no test then waits for the
/// one before it, and the nodes arrive from memory side by side. The depth-first order of the
/// report is kept as a linked list, into which each node splices its children right behind itself.
template <int keyCount>
auto AlternatingTree<keyCount>::Explore(const Corner& low, const Corner& high,
                                        Workspace& workspace) const -> std::span<const Visit> {
  const Query query(low, high);
  const Node* const tree = nodes.data();
  std::span<Visit> visits = workspace.localVisits;
  visits[0] = {root, 0};
  int count = 1;
  for (int i = 0; i < count; ++i) {
    if (count + 2 > std::ssize(visits)) [[unlikely]] {
      if (workspace.manyVisits.empty()) workspace.manyVisits.assign(visits.begin(), visits.end());
      workspace.manyVisits.resize(2 * visits.size());
      visits = workspace.manyVisits;
    }
    const Node& node = tree[visits[i].subject];
    const Meeting meeting = query.Meet(node.extents);
    int next = visits[i].next;
    for (const int child : node.children) {
      const int wanted = int{meeting.subtree} & int{child != noChild};
      __builtin_prefetch(tree + wanted * child);
      visits[count] = {child, next};
      next += wanted * (count - next);
      count += wanted;
    }
    visits[i] = {int{meeting.entry} * node.index, next};
  }
  return visits.first(count);
}

template <int keyCount>
std::span<const int> AlternatingTree<keyCount>::Collect(const Corner& low, const Corner& high,
                                                        Workspace& workspace) const {
  const std::span<const Visit> visits = Explore(low, high, workspace);
  std::span<int> found = workspace.localFound;
  if (visits.size() > found.size()) {
    workspace.manyFound.resize(visits.size());
    found = workspace.manyFound;
  }
  int count = 0;
  int at = 0;
  do {
    found[count] = visits[at].subject;
    count += int{visits[at].subject != 0};
    at = visits[at].next;
  } while (at != 0);
  return found.first(count);
}

template <int keyCount>
int AlternatingTree<keyCount>::AppendVacantNode(int father) {
  Node node{{}, {noChild, noChild}, father, 0};
  std::fill_n(node.extents.begin(), extentSize, vacant);
  std::fill_n(node.extents.begin() + extentSize, extentSize, nothingBelow);
  nodes.push_back(node);
  return static_cast<int>(nodes.size()) - 1;
}

/// The first vacant node on the path of `key`; a new leaf when there is none.
template <int keyCount>
int AlternatingTree<keyCount>::FindVacantNode(const Key& key) {
  // Going to the lower half moves the cell's maximum, going to the upper half its minimum.
  std::array<Key, 2> movedBound{keyMax, keyMin};
  int at = root;
  int direction = 0;
  while (nodes[at].index != 0) {
    const float separator = (movedBound[0][direction] + movedBound[1][direction]) / 2;
    const int half = separator > key[direction] ? 0 : 1;
    if (nodes[at].children[half] == noChild) {
      const int leaf = AppendVacantNode(at);
      nodes[at].children[half] = leaf;
      return leaf;
    }
    movedBound[half][direction] = separator;
    at = nodes[at].children[half];
    direction = direction + 1 == keyCount ? 0 : direction + 1;
  }
  return at;
}

/// Shrinks the subtree's extent to what the node and its children hold; tells whether it changed.
template <int keyCount>
bool AlternatingTree<keyCount>::Refit(Node& node) {
  Extent bounds;
  bounds.fill(nothingBelow);
  for (int i = 0; i < extentSize; ++i) Lower(bounds[i], node.extents[i]);
  for (const int child : node.children) {
    if (child == noChild) continue;
    for (int i = 0; i < extentSize; ++i) Lower(bounds[i], nodes[child].extents[extentSize + i]);
  }
  const auto stored = node.extents.begin() + extentSize;
  const bool changed = !std::equal(bounds.begin(), bounds.end(), stored);
  std::copy(bounds.begin(), bounds.end(), stored);
  return changed;
}

template class AlternatingTree<3>;
template class AlternatingTree<6>;

}  // namespace kelmor
