#pragma once

#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <vector>

#include "foundation/containers/bit_array.h"
#include "foundation/containers/index_map.h"
#include "foundation/containers/table.h"
#include "mesh/mesh.h"
#include "meshing/optimize/tet.h"
#include "meshing/optimize/volume_optimizer.h"

namespace kelmor {

/// For each point, the numbers of the elements that hold it, in ascending order.
Table<int> ElementsOnPoints(int pointCount, const Array<Element>& elements);

/// The edges that a pass has examined. It is asked five times about each, so the usual answer takes
/// one cache line and no branch.
class EdgeSet {
public:
  explicit EdgeSet(int pointCount) : lines(pointCount) {}

  /// Takes a sorted edge and returns whether it is new.
  bool Add(const IndexPair& edge) {
    Line& line = lines[edge.i2];
    int matches = 0;
    for (const int end : line.smallerEnds) matches += end == edge.i1 ? 1 : 0;
    if (matches != 0) return false;
    if (line.smallerEnds.back() != 0) return overflow.Insert(edge);
    int used = 0;
    for (const int end : line.smallerEnds) used += end != 0 ? 1 : 0;
    line.smallerEnds[used] = edge.i1;
    return true;
  }

private:
  struct alignas(64) Line {
    std::array<int, 16> smallerEnds{};
  };

  Array<Line> lines;
  IndexMap<IndexPair, bool> overflow;
};

/// What the passes that reconnect tetrahedra have in common: it finds the elements at a point or an
/// edge, judges present and proposed tetrahedra, and carries out changes. While it lives, the
/// elements are changed only through it, and a point moves only if its elements are then replaced.
class TetEditor {
public:
  /// No tetrahedron is better than the regular one.
  static constexpr double leastBadness = 1;
  /// The badness of a proposal that is out of the question.
  static constexpr double refused = std::numeric_limits<double>::infinity();

  /// Keeps `elementBadness`, which comes from a `BadnessTable`, right through all changes.
  TetEditor(Mesh& target, VolumeGoal passGoal, Array<double>& elementBadness);

  // ---- The elements as they are ----

  /// All zero for an element that is deleted or not a four-node tetrahedron.
  const Tet& Corners(int element) const { return corners[element]; }
  bool IsTet(int element) const { return corners[element][0] != 0; }
  double Badness(int element) const { return badness[element]; }
  bool IsLegal(int element) {
    return HasTwoInnerPoints(corners[element]) || mesh.IsLegalCached(mesh.volumeElements[element]);
  }
  /// Whether a swap may start from the element: it is a free tetrahedron, and one that the goal is
  /// concerned with.
  bool IsSwapCandidate(int element);

  /// The elements that hold the point, in the order in which they came to it.
  std::span<const int> ElementsAt(int point) const { return elementsOnPoint[point]; }
  /// Lists the elements at the point whose `Corners` pass the test. Each is stored and only those
  /// that pass are counted, which saves a branch that could not be predicted.
  template <typename Test>
  void Select(int point, std::vector<int>& selected, Test test) const {
    const std::span<const int> row = elementsOnPoint[point];
    selected.assign(row.begin(), row.end());
    std::size_t count = 0;
    for (const int i : row) {
      selected[count] = i;
      count += test(corners[i]) ? 1 : 0;
    }
    selected.resize(count);
  }
  /// Lists the tetrahedra around an edge; false when another kind of element is there too.
  [[nodiscard]] bool CollectShell(const IndexPair& edge, std::vector<int>& shell) const;
  /// Whether the point belongs to an element other than a four-node tetrahedron.
  bool TouchesOtherKind(int point) const { return atOtherKind.Test(point); }

  bool IsInner(int point) const { return mesh.pointTypes[point] == PointType::Inner; }
  bool IsBoundaryEdge(int a, int b) const {
    return !IsInner(a) && !IsInner(b) && mesh.IsBoundaryEdge(a, b);
  }

  // ---- Proposed tetrahedra ----

  /// The sum over `tetAt(k)` for k from 0 to `count` - 1. It is `refused` when one of them is
  /// inverted; also when one is flat, except in the recovery of faces, whose caller clears flat
  /// tetrahedra away. Nearly every proposal loses, so it is refused too as soon as the sum is bound
  /// to exceed `limit`.
  template <typename TetAt>
  double Badness(std::size_t count, double limit, TetAt tetAt) const {
    double sum = 0;
    for (std::size_t k = 0; k < count; k += 2) {
      if (sum + leastBadness * static_cast<double>(count - k) > limit) return refused;
      const bool hasSecond = k + 1 < count;
      const Tet one = tetAt(k);
      const Tet other = tetAt(hasSecond ? k + 1 : k);
      const Double2 two = BadnessOfTwo(mesh.points, one, other);
      if (two[0] == degenerateTetBadness && !MayBeFlat(one)) return refused;
      if (two[1] == degenerateTetBadness && !MayBeFlat(other)) return refused;
      sum += hasSecond ? Sum(two) : two[0];
    }
    return sum;
  }
  double Badness(std::span<const Tet> tets, double limit) const {
    return Badness(tets.size(), limit, [tets](std::size_t k) { return tets[k]; });
  }
  bool IsLegal(const Tet& tet);
  int CountIllegal(std::span<const Tet> tets);

  // ---- Changes ----

  int AddPoint(const Point3d& position);
  void Replace(int element, const Tet& tet);
  /// The new element is of the same material as `sibling`.
  void Append(const Tet& tet, int sibling);
  void Delete(int element);
  int ChangeCount() const { return changes; }

private:
  void Unlist(int point, int element);
  bool MayBeFlat(const Tet& tet) const;
  bool HasTwoInnerPoints(const Tet& tet) const {
    return IsInner(tet[0]) + IsInner(tet[1]) + IsInner(tet[2]) + IsInner(tet[3]) >= 2;
  }

  Mesh& mesh;
  const VolumeGoal goal;
  // Searching these compact copies touches a quarter of the memory that the elements take.
  Array<Tet> corners;
  Array<double>& badness;
  Table<int> elementsOnPoint;
  BitArray atOtherKind;
  int changes = 0;
};

/// With the goal of legality, a legal tetrahedron is worked on only from this badness on.
inline constexpr double alarmingBadness = 1000;
/// What a swap or a merge is charged for an illegal tetrahedron.
inline constexpr double illegalPenalty = 1e4;
/// Shape is given up to gain a boundary edge or face, as long as the badness stays below this, or
/// within some factor of what it was.
inline constexpr double recoveryBadness = 1e6;

}  // namespace kelmor
