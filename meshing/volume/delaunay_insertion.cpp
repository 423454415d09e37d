#include "meshing/volume/delaunay_insertion.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

#include "foundation/containers/index_bit_set.h"
#include "foundation/containers/index_keys.h"
#include "foundation/geometry/curvature.h"
#include "foundation/messages/messages.h"
#include "foundation/messages/status.h"
#include "mesh/element_type.h"

namespace kelmor {
namespace {

// The start tetrahedron's box reaches so many diagonals beyond the points.
constexpr double startTetMargin = 5;

// Slightly above 1, so that co-spherical grid points leave the mesh together.
constexpr double cavityRadiusFactor = 1 + 1e-12;
constexpr double nearRadiusFactor = 1 + 1e-8;

// All tetrahedra within a spherical surface share one sphere, and would be made anew for each of
// its points. So a cavity beyond this size takes only those that clearly hold the point.
constexpr int largestCavityWithTies = 300;
constexpr double clearlyInsideFactor = 1 - 1e-8;

// These take the diagonal of the points' box as the unit of length.
constexpr double leastTetHeight = 1e-10;
constexpr double onSphereTolerance = 1e-8;
constexpr double sameSphereTolerance = 1e-10;

// A point that coincides with another would be led round it for ever.
constexpr int mostDoubtfulSteps = 100;

constexpr int zOrderBits = 48;

/// The position of p along the curve that runs through the octants of the box in turn, and through
/// each of them likewise. A point outside counts as the nearest one within.
std::uint64_t ZOrder(const Point3d& p, const Box3d& box) {
  constexpr double lastCell = (1 << zOrderBits / 3) - 1;
  const Vec3d offset = (lastCell / box.Diameter()) * (p - box.PMin());
  std::uint64_t position = 0;
  for (const double coordinate : {offset.x, offset.y, offset.z}) {
    auto bits = static_cast<std::uint64_t>(coordinate > 0 ? std::min(coordinate, lastCell) : 0);
    // Puts two zeros between every two bits.
    bits = (bits | bits << 16) & 0x0000ff0000ff;
    bits = (bits | bits << 8) & 0x00f00f00f00f;
    bits = (bits | bits << 4) & 0x0c30c30c30c3;
    bits = (bits | bits << 2) & 0x249249249249;
    position = position << 1 | bits;
  }
  return position;
}

struct Sphere {
  Point3d centre;
  double radius2 = 0;

  bool Contains(const Point3d& p) const { return Dist2(centre, p) < radius2; }
};

// One cache line, which is all that the cavity search reads of most tetrahedra.
struct alignas(64) Cell : DelaunayTet {
  Sphere sphere;

  /// The face opposite point k; its normal points inwards.
  std::array<int, 3> Face(int k) const {
    return {pnum[tetFaces[k][0] - 1], pnum[tetFaces[k][1] - 1], pnum[tetFaces[k][2] - 1]};
  }
};

/// Links the new tetrahedra of one cavity. The faces between them all hold the new point, so an
/// edge of the cavity's wall names each, and its two tetrahedra run along that edge in opposite
/// directions.
class DelaunayFaceTable {
public:
  explicit DelaunayFaceTable(Array<Cell>& tets) : cells(tets) {}

  void Reset(int newTets) { slots.assign(std::bit_ceil(4 * static_cast<unsigned>(newTets)), {}); }

  /// The new point is the last of the tetrahedron.
  void Add(int tet) {
    Cell& cell = cells[tet];
    for (int k = 0; k < 3; ++k) {
      const IndexPair edge = IndexPair(cell.pnum[(k + 1) % 3], cell.pnum[(k + 2) % 3]).Sorted();
      Slot& slot = Find(edge);
      if (slot.tet == 0) {
        slot = {edge, tet, k};
      } else {
        cell.nb[k] = slot.tet;
        cells[slot.tet].nb[slot.face] = tet;
      }
    }
  }

private:
  struct Slot {
    IndexPair edge;
    int tet = 0;
    int face = 0;
  };

  Slot& Find(const IndexPair& edge) {
    const std::uint64_t key = std::uint64_t{1'000'003} * edge.i1 + edge.i2;
    for (std::size_t i = key * 0x9e3779b97f4a7c15 >> 32;; ++i) {
      Slot& slot = slots[i & (slots.size() - 1)];
      if (slot.tet == 0 || slot.edge == edge) return slot;
    }
  }

  Array<Cell>& cells;
  std::vector<Slot> slots;
};

/// Rings of tetrahedra that share one circumsphere.
class DelaunaySphereLinks {
public:
  /// Makes the tetrahedron a ring of its own.
  void AddElement(int tet) {
    if (tet > links.Size()) links.SetSize(tet);
    links[tet] = {tet, tet};
  }
  /// Closes its ring without it.
  void DeleteElement(int tet) {
    const Link link = links[tet];
    links[link.previous].next = link.next;
    links[link.next].previous = link.previous;
  }
  /// Moves a tetrahedron that is on its own into the ring of another.
  void ConnectElement(int tet, int to) {
    links[tet] = {to, links[to].next};
    links[links[to].next].previous = tet;
    links[to].next = tet;
  }
  int Next(int tet) const { return links[tet].next; }

private:
  struct Link {
    int previous = 0;
    int next = 0;
  };

  Array<Link> links;
};

/// Inserts points one at a time: the tetrahedra whose spheres hold the point are taken out, and the
/// wall of that cavity is joined to the point.
class Triangulation {
public:
  Triangulation(const DelaunayTets& start, const Box3d& pointBox)
      : points(start.points), box(pointBox), unit(box.Diameter()) {
    const int hintBits = static_cast<int>(std::bit_width(static_cast<unsigned>(points.Size() / 2)));
    hints.resize(std::size_t{1} << hintBits);
    hintShift = zOrderBits - hintBits;
    // A Delaunay mesh of evenly spread points has somewhat fewer than seven tetrahedra to a point.
    cells.Reserve(7 * points.Size());
    lastTet = NewCell();
    cells[lastTet].pnum = start.startTet.pnum;
    cells[lastTet].sphere = Circumsphere(cells[lastTet]);
  }

  void Insert(int point) {
    newPoint = points[point];
    int& hint = hints[ZOrder(newPoint, box) >> hintShift];
    const int start = Locate(hint != 0 && !cells[hint].IsDeleted() ? hint : lastTet);
    if (!cells[start].sphere.Contains(newPoint)) {
      PrintWarning("Delaunay, point not in any sphere");
      return;
    }
    if (!GrowCavity(start, Ties::Join)) GrowCavity(start, Ties::Stay);
    TakeOutCavity();
    FillCavity(point);
    hint = lastTet;
  }

  /// In the order of a space-filling curve. Every later pass goes through the elements in order and
  /// looks at their neighbours, and on a large mesh it runs several times faster when those lie
  /// close by in memory.
  Array<DelaunayTet> LiveTets() const {
    std::vector<std::pair<std::uint64_t, int>> order;
    order.reserve(cells.Size());
    for (const int i : cells.Indices()) {
      if (cells[i].IsDeleted()) continue;
      const auto& [a, b, c, d] = cells[i].pnum;
      order.emplace_back(ZOrder(Center(points[a], points[b], points[c], points[d]), box), i);
    }
    std::ranges::sort(order);

    Array<DelaunayTet> tets;
    tets.Reserve(static_cast<int>(order.size()));
    for (const auto& [position, i] : order) tets.Append({cells[i].pnum});
    return tets;
  }

private:
  /// What becomes of the tetrahedra that have the new point on their sphere.
  enum class Ties { Join, Stay };

  struct WallFace {
    std::array<int, 3> points;
    int outerTet = 0;
    int outerFace = 0;
  };

  struct Height {
    double value;  // times the length of the normal
    double normal2;
  };

  /// Of the new point over face k, towards the inside.
  Height HeightOver(const Cell& cell, int k) const {
    const std::array<int, 3> face = cell.Face(k);
    const Point3d& corner = points[face[0]];
    const Vec3d normal = Cross(points[face[1]] - corner, points[face[2]] - corner);
    return {normal * (newPoint - corner), normal.Length2()};
  }

  bool IsClear(const Height& height) const {
    const double tolerance = leastTetHeight * unit;
    return height.value * height.value > tolerance * tolerance * height.normal2;
  }

  bool SeesFromInside(const Cell& cell, int k) const {
    const Height height = HeightOver(cell, k);
    return height.value > 0 && IsClear(height);
  }

  /// Walks from a tetrahedron to the one that holds the new point. Trying the faces in a random
  /// order keeps the walk from circling where the mesh is not quite Delaunay. A face that the point
  /// is only just beyond is crossed as a last resort, to get out of a sliver in the point's plane.
  int Locate(int tet) {
    int previous = 0;
    int doubtfulSteps = 0;
    for (int stepsLeft = 4 * cells.Size(); stepsLeft > 0; --stepsLeft) {
      const Cell& cell = cells[tet];
      const unsigned first = random() >> 8;
      int next = 0;
      int doubtful = 0;
      for (unsigned i = 0; i < 4 && next == 0; ++i) {
        const int k = static_cast<int>((first + i) % 4);
        if (cell.nb[k] == previous) continue;
        const Height height = HeightOver(cell, k);
        if (height.value <= 0) (IsClear(height) ? next : doubtful) = cell.nb[k];
      }
      if (next == 0 && !cell.sphere.Contains(newPoint) && ++doubtfulSteps <= mostDoubtfulSteps) {
        next = doubtful;
      }
      if (next == 0) break;
      previous = std::exchange(tet, next);
    }
    return tet;
  }

  /// Whatever the spheres say, the cavity grows across every face that the new point does not see
  /// clearly from inside. That alone keeps the mesh valid under rounding. Gives up, with false,
  /// when ties join and the cavity gets too large.
  bool GrowCavity(int start, Ties ties) {
    const double radiusFactor = ties == Ties::Join ? cavityRadiusFactor : clearlyInsideFactor;
    for (IndexBitSet* set : {&cavity, &near}) {
      set->SetMaxIndex(cells.Size());
      set->Clear();
    }
    cavity.Add(start);
    for (int i = 1; i <= cavity.Size(); ++i) {
      const int tet = cavity.GetIndex(i);
      if (ties == Ties::Join) {
        if (i > largestCavityWithTies) return false;
        cavity.Add(rings.Next(tet));
      }
      const Cell& cell = cells[tet];
      for (int k = 0; k < 4; ++k) {
        const int neighbour = cell.nb[k];
        if (neighbour == 0 || cavity.IsIn(neighbour)) continue;
        const Sphere& sphere = cells[neighbour].sphere;
        const double distance2 = Dist2(sphere.centre, newPoint);
        if (distance2 < sphere.radius2 * radiusFactor || !SeesFromInside(cell, k)) {
          cavity.Add(neighbour);
          for (const int next : cells[neighbour].nb) __builtin_prefetch(&cells[std::max(next, 1)]);
        } else if (ties == Ties::Join && distance2 < sphere.radius2 * nearRadiusFactor) {
          near.Add(neighbour);
        }
      }
    }
    return true;
  }

  void TakeOutCavity() {
    wall.clear();
    for (const int tet : cavity) {
      Cell& cell = cells[tet];
      for (int k = 0; k < 4; ++k) {
        const int outer = cell.nb[k];
        if (outer == 0) {
          if (!SeesFromInside(cell, k)) ReportPointOutside(cell.Face(k));
          wall.push_back({cell.Face(k)});
        } else if (!cavity.IsIn(outer)) {
          const std::array<int, 4>& back = cells[outer].nb;
          const int outerFace = (back[1] == tet) + 2 * (back[2] == tet) + 3 * (back[3] == tet);
          wall.push_back({cell.Face(k), outer, outerFace});
        }
      }
      cell.pnum = {};
      rings.DeleteElement(tet);
      freeCells.push_back(tet);
    }
  }

  void FillCavity(int point) {
    FindSpheresThroughNewPoint();
    faces.Reset(static_cast<int>(wall.size()));
    for (const WallFace& face : wall) {
      lastTet = NewCell();
      Cell& cell = cells[lastTet];
      cell.pnum = {face.points[1], face.points[0], face.points[2], point};
      cell.nb = {0, 0, 0, face.outerTet};
      if (face.outerTet != 0) cells[face.outerTet].nb[face.outerFace] = lastTet;
      faces.Add(lastTet);
      cell.sphere = Circumsphere(cell);
      if (!coSpherical.empty()) JoinRing(lastTet);
    }
  }

  /// Lists the tetrahedra that stay although the new point is almost on their sphere.
  void FindSpheresThroughNewPoint() {
    coSpherical.clear();
    for (const int tet : near) {
      const Sphere& sphere = cells[tet].sphere;
      const double gap = std::abs(Dist2(sphere.centre, newPoint) - sphere.radius2);
      if (!cavity.IsIn(tet) && gap < onSphereTolerance * unit * unit) coSpherical.push_back(tet);
    }
  }

  void JoinRing(int tet) {
    Sphere& sphere = cells[tet].sphere;
    for (const int other : coSpherical) {
      const Sphere& known = cells[other].sphere;
      if (std::abs(sphere.radius2 - known.radius2) < sameSphereTolerance * unit * unit &&
          Dist(sphere.centre, known.centre) < sameSphereTolerance * unit) {
        sphere = known;
        rings.ConnectElement(tet, other);
        return;
      }
    }
  }

  int NewCell() {
    int tet = 0;
    if (freeCells.empty()) {
      tet = cells.Size() + 1;
      cells.SetSize(tet);
    } else {
      tet = freeCells.back();
      freeCells.pop_back();
    }
    rings.AddElement(tet);
    return tet;
  }

  /// A flat tetrahedron gets an infinite sphere, so that the next cavity beside it takes it away.
  Sphere Circumsphere(const DelaunayTet& tet) const {
    const Point3d& first = points[tet.pnum[0]];
    const std::optional<Point3d> centre =
        CalcSphereCenter(first, points[tet.pnum[1]], points[tet.pnum[2]], points[tet.pnum[3]]);
    if (centre) return {*centre, Dist2(*centre, first)};

    PrintWarning("Delaunay: New tet is flat");
    *debugOut << "new tet is flat\n";
    for (const int point : tet.pnum) *debugOut << point << ' ';
    for (const int point : tet.pnum) *debugOut << points[point] << ' ';
    *debugOut << '\n';
    return {first, std::numeric_limits<double>::infinity()};
  }

  void ReportPointOutside(const std::array<int, 3>& face) const {
    const Point3d& corner = points[face[0]];
    const Vec3d outward = Cross(points[face[2]] - corner, points[face[1]] - corner).Normalized();
    *errorOut << "vec to outer\n";
    *debugOut << "vec to outer, hval = " << (newPoint - corner) * outward
              << "\nv1 x v2 = " << outward << "\nfacep: " << corner << ' ' << points[face[1]] << ' '
              << points[face[2]] << '\n';
  }

  const Array<Point3d>& points;
  const Box3d box;
  const double unit;
  Array<Cell> cells;
  std::vector<int> freeCells;
  DelaunayFaceTable faces{cells};
  DelaunaySphereLinks rings;
  int lastTet = 0;
  /// For each stretch of the space-filling curve, a tetrahedron last made there. Its record may
  /// have been used again since, but then by one close by.
  std::vector<int> hints;
  int hintShift = 0;
  std::minstd_rand random;

  // The insertion under way.
  Point3d newPoint;
  IndexBitSet cavity;
  IndexBitSet near;
  std::vector<WallFace> wall;
  std::vector<int> coSpherical;
};

/// A regular tetrahedron on alternate corners of a box far around the points.
DelaunayTets StartTetAround(const Array<Point3d>& points, Box3d box) {
  box.Increase(startTetMargin * box.Diameter());
  DelaunayTets result;
  result.points = points;
  for (const int corner : {1, 7, 6, 4}) result.points.Append(box.GetCorner(corner));
  const int first = points.Size() + 1;
  result.startTet.pnum = {first, first + 1, first + 3, first + 2};
  return result;
}

/// The smallest prime from 11 on that does not divide `count`. Taking the points in such strides
/// visits each once, and makes a coarse mesh of the whole domain before a fine one of any part.
int InsertionStride(int count) {
  constexpr int smallPrimes = 2 * 3 * 5 * 7;
  int stride = 11;
  while (std::gcd(stride, count) != 1 || std::gcd(stride, smallPrimes) != 1) ++stride;
  return stride;
}

}  // namespace

DelaunayTets InsertDelaunayPoints(const Array<Point3d>& points, const BitArray& chosen,
                                  const Box3d& box) {
  DelaunayTets result = StartTetAround(points, box);
  Triangulation triangulation(result, box);

  const int count = points.Size();
  const std::int64_t stride = InsertionStride(std::max(count, 1));
  int taken = 0;
  for (const int i : points.Indices()) {
    if (i % 100 == 0) PrintDot('+');
    SetStatusPercent(100.0 * i / count);
    if (StopRequested()) break;
    const int point = static_cast<int>(i * stride % count) + 1;
    if (!chosen.Test(point)) continue;
    ++taken;
    triangulation.Insert(point);
  }
  result.tets = triangulation.LiveTets();

  PrintDot('\n');
  PrintMessage(3, "Points: ", taken);
  PrintMessage(3, "Elements: ", result.tets.Size());
  return result;
}

}  // namespace kelmor
