#include "foundation/search/alternating_tree.h"

#include <algorithm>
#include <cassert>
#include <limits>

namespace kelmor {
namespace {

constexpr int extentSize = 6;

// Fails every comparison, so a vacant node is never reported, not even to an infinite query.
constexpr float vacant = std::numeric_limits<float>::quiet_NaN();
constexpr float nothingBelow = std::numeric_limits<float>::infinity();

/// Lowers `bound` to `value` unless that is not a number.
void Lower(float& bound, float value) { bound = value < bound ? value : bound; }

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
  for (int level = 1, direction = 0; nodes[at].index != 0; ++level) {
    const float separator = (movedBound[0][direction] + movedBound[1][direction]) / 2;
    const int half = separator > key[direction] ? 0 : 1;
    if (nodes[at].children[half] == noChild) {
      const int leaf = AppendVacantNode(at);
      nodes[at].children[half] = leaf;
      depth = std::max(depth, level);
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
