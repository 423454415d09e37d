/*
 * Compares the fast search structures with plain versions that are slow but easy to verify. The
 * search trees must match a simple tree not only in what they find but in the order of reporting,
 * over thousands of mixed insertions, removals and queries. The point grid is compared with a scan
 * over all points, and the block pool is checked for overlapping records and the order of reuse.
 * Index 0 means "none" throughout, so real indices start at 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "foundation/search/fixed_block_pool.h"
#include "foundation/search/point_grid.h"
#include "foundation/search/search_tree.h"
#include "tests/support/random_geometry.h"

namespace kelmor {
namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr Box3d everywhere(-infinity, infinity, -infinity, infinity, -infinity, infinity);
// Halving 16 gives 8, 4, 2, 1 and 0.5 exactly, so lattice coordinates can fall right on a
// separator.
constexpr Box3d domain(0, 16, 0, 16, 0, 16);

/// The definition of the order in which a tree reports, without any of its shortcuts.
class PlainTree {
public:
  explicit PlainTree(int keys) : keyCount(keys) {}

  void Insert(const Box3d& box, int index) {
    const std::array key{box.minx, box.miny, box.minz, box.maxx, box.maxy, box.maxz};
    std::vector<double> low(keyCount, domain.minx);
    std::vector<double> high(keyCount, domain.maxx);
    Node* node = &root;
    // Goes down to the first node without an index, whether new or emptied by Remove, halving the
    // range of one key per level in turn. For a key of 5 the range 0 to 16 splits at 8 and it goes
    // lower; when that key's turn comes again, 0 to 8 splits at 4 and it goes upper. A key equal
    // to the middle goes upper.
    for (int k = 0; node->index != 0; k = (k + 1) % keyCount) {
      const double middle = (low[k] + high[k]) / 2;
      (key[k] < middle ? high : low)[k] = middle;
      auto& child = key[k] < middle ? node->lower : node->upper;
      if (!child) child = std::make_unique<Node>();
      node = child.get();
    }
    node->box = box;
    node->index = index;
    // Nodes are never freed or moved while the tree lives, so the pointer stays valid.
    nodeOfIndex[index] = node;
  }

  void Remove(int index) {
    // Only the index is cleared. The node must stay, since its children are reached through it. An
    // unknown index gives an empty handle and changes nothing.
    if (auto entry = nodeOfIndex.extract(index)) entry.mapped()->index = 0;
  }

  Array<int> Intersecting(const Box3d& query) const {
    Array<int> result;
    Collect(&root, query, result);
    return result;
  }

private:
  struct Node {
    Box3d box;
    int index = 0;
    std::unique_ptr<Node> lower, upper;
  };

  // The order is the node itself, then the upper branch, then the lower one; the real trees have
  // to report in just this order.
  static void Collect(const Node* node, const Box3d& query, Array<int>& result) {
    if (node == nullptr) return;
    if (node->index != 0 && node->box.Intersects(query)) result.Append(node->index);
    Collect(node->upper.get(), query, result);
    Collect(node->lower.get(), query, result);
  }

  int keyCount;
  Node root;
  std::map<int, Node*> nodeOfIndex;
};

/// On a coarse lattice that overhangs the domain, so that boxes often touch, lie on a separator or
/// stick out.
Box3d LatticeBox(RandomGeometry& random, int maxSize) {
  // Braces fix the order of evaluation from left to right, so the random numbers go to the same
  // coordinates with every compiler.
  const auto lattice = [&](int low, int high) {
    return Vec3d{0.5 * random.Integer(low, high), 0.5 * random.Integer(low, high),
                 0.5 * random.Integer(low, high)};
  };
  // Corners range from -3 to 18, on both sides of the domain's 0 to 16.
  const Point3d corner(lattice(-6, 36));
  return {corner, corner + lattice(0, maxSize)};
}

template <class Tree, class Insert>
void ExpectSameAnswersAsPlainTree(int keyCount, int maxSize, Insert insert) {
  RandomGeometry random;
  Tree tree(domain);
  PlainTree plain(keyCount);
  Array<int> found;
  for (int step = 0; step < 6000; ++step) {
    const int index = random.Integer(1, 600);
    // Removing first keeps an index from being in the tree twice, and often removes one that is
    // not there, which must do no harm.
    tree.Remove(index);
    plain.Remove(index);
    // Phases of 1500 steps alternate: nine in ten steps insert while filling, one in ten while
    // emptying, so emptied nodes are reused as well.
    const bool filling = step / 1500 % 2 == 0;
    if (random.Integer(1, 10) <= (filling ? 9 : 1)) {
      const Box3d box = LatticeBox(random, maxSize);
      insert(tree, box, index);
      plain.Insert(box, index);
    }
    const Box3d query = step % 100 == 0 ? everywhere : LatticeBox(random, 20);
    tree.GetIntersecting(query, found);
    ASSERT_EQ(found, plain.Intersecting(query)) << "step " << step;
  }
}

TEST(SearchTrees, PointsAreReportedInTreeOrderThroughInsertionsAndRemovals) {
  ExpectSameAnswersAsPlainTree<PointSearchTree>(
      3, 0, [](auto& tree, const Box3d& box, int index) { tree.Insert(box.PMin(), index); });
}

TEST(SearchTrees, BoxesAreReportedInTreeOrderThroughInsertionsAndRemovals) {
  ExpectSameAnswersAsPlainTree<BoxSearchTree>(
      6, 8, [](auto& tree, const Box3d& box, int index) { tree.Insert(box, index); });
}

TEST(SearchTrees, CoincidentPointsMakeADeepTreeThatStillAnswers) {
  PointSearchTree tree(domain);
  // Equal points take the same branch at every level, so the tree becomes a chain 5000 deep. The y
  // of 20 lies outside the domain and must still be found.
  for (int i = 1; i <= 5000; ++i) tree.Insert({0.1, 20, 3}, i);
  Array<int> found;
  tree.GetIntersecting({0.1, 20, 3}, {0.1, 20, 3}, found);
  EXPECT_EQ(found.Size(), 5000);

  int asked = 0;
  // Returning true ends the search, so exactly five of the 5000 points are asked about.
  EXPECT_TRUE(tree.AnyIntersecting({0, 0, 0}, {30, 30, 30}, [&](int) { return ++asked == 5; }));
  EXPECT_EQ(asked, 5);
}

TEST(PointGrid, AgreesWithBruteForceForAnyCellSize) {
  constexpr double eps = 0.2;
  // Zero and 1e-300 are useless as cell sizes: dividing a coordinate of 1e300 by the latter
  // overflows even a double.
  for (const double cellSize : {0.0, 1e-300, 0.1, 0.5, 100.0}) {
    RandomGeometry random;
    PointGrid grid(cellSize);
    Array<Point3d> points;
    for (int i = 0; i < 500; ++i) {
      // Every hundredth point is the same remote one, so from the second on it has neighbours to
      // find.
      const Point3d p = i % 100 == 99 ? Point3d(1e300, 0, -1e30) : random.Point();
      std::vector<int> near;
      for (const int k : points.Indices()) {
        if (Dist(points[k], p) < eps) near.push_back(k);
      }
      std::vector<int> visited;
      grid.ForEachNear(p, eps, [&](int index, const Point3d& q) {
        // The grid may also offer points beyond eps, so the distance is checked here. The order of
        // visits is left open, hence the sorting.
        if (Dist(q, p) < eps) visited.push_back(index);
      });
      std::sort(visited.begin(), visited.end());
      ASSERT_EQ(visited, near);
      ASSERT_EQ(grid.FindFirst(p, eps), near.empty() ? 0 : near.front());
      ASSERT_EQ(grid.FindLast(p, eps), near.empty() ? 0 : near.back());
      // Inserted only after the queries, so that a point does not find itself. Append supplies the
      // index under which the grid reports it.
      grid.Insert(p, points.Append(p));
    }
  }
}

TEST(FixedBlockPool, RecordsAreDisjointAndTheLastFreedComesBackFirst) {
  // A record of one byte is smaller than a pointer, and ten records do not fit in a block of 4.
  for (const std::size_t size : {1, 10}) {
    FixedBlockPool pool(size, 4);
    std::vector<char*> records;
    for (int i = 0; i < 10; ++i) {
      // Each record is filled with its own number, so any overlap shows up as a foreign byte
      // below.
      records.push_back(static_cast<char*>(std::memset(pool.Alloc(), i, size)));
    }
    pool.Free(records[2]);
    pool.Free(records[7]);
    for (const int i : {0, 1, 3, 4, 5, 6, 8, 9}) {
      EXPECT_EQ(std::count(records[i], records[i] + size, i), static_cast<long>(size));
    }
    EXPECT_EQ(pool.Alloc(), records[7]);
    EXPECT_EQ(pool.Alloc(), records[2]);
  }
}

}  // namespace
}  // namespace kelmor
