#include "geometry/csg/analysis/extent.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "foundation/messages/job_status.h"
#include "geometry/csg/model/csg_model.h"

namespace kelmor {

namespace {

constexpr double leastFarDistance = 10000;
// So many boxes of a side are tried in order of size, and as many again depth first, which is how
// a thin slab is found.
constexpr int boxesPerOrder = 2000;
constexpr double smallestBox = 1e-5;
// Beyond every number that a geometry can be given, and its copies moved by such numbers.
constexpr double farthestReach = 1e17;
constexpr double smallestBoxInTolerances = 100;
constexpr double octantOverlap = 1e-4;

std::optional<Point3d> PointOfEntry(const TopLevelEntry& entry, const SubdivBox3d& box) {
  Point3d p = box.c;
  if (entry.surface) entry.surface->ProjectPoint(p);
  const Location wanted = entry.surface ? Location::Boundary : Location::Inside;
  const bool near = Dist(p, box.c) <= std::min(box.diam, 0.1 * Vec3d(box.c).Length());
  if (near && entry.solid->ClassifyPoint(p, boundaryEps) == wanted) return p;
  return std::nullopt;
}

/// Searches a square that lies across the axis.
std::optional<Point3d> FindPointOnSquare(const TopLevelEntry& entry, const Box3d& square,
                                         int axis) {
  std::deque<SubdivBox3d> boxes{SubdivBox3d(square)};
  for (int count = 0; count < 2 * boxesPerOrder && !boxes.empty(); ++count) {
    if (count < boxesPerOrder) {
      boxes.push_back(boxes.front());
      boxes.pop_front();
    }
    const SubdivBox3d box = boxes.back();
    boxes.pop_back();
    const Location location = entry.solid->ClassifyBox(box);
    if (location == Location::Outside) continue;
    if (const auto p = PointOfEntry(entry, box)) return p;
    if (location == Location::Inside || box.diam < smallestBox) continue;
    for (int bits = 0; bits < 8; ++bits) {
      if ((bits & (1 << (axis - 1))) == 0) boxes.push_back(box.GetSubBox(bits + 1));
    }
  }
  return std::nullopt;
}

bool IsBeyondCube(const Point3d& p, double halfEdge) {
  return std::max({std::abs(p.x), std::abs(p.y), std::abs(p.z)}) > halfEdge;
}

/// Halves the boxes beyond the cube that hold a part of the solid's boundary, until one surface is
/// left in a box, and takes the point of it nearest to the centre.
class FaceBeyondSearch {
public:
  FaceBeyondSearch(const CsgModel& searchedModel, double cubeHalfEdge)
      : model(searchedModel),
        halfEdge(cubeHalfEdge),
        eps(model.BoundaryEps()),
        smallest(smallestBoxInTolerances * eps) {}

  /// The space beyond the cube is searched in shells, each twice as wide as the one within it, so
  /// that the sizes of a box and of its distance from the origin stay alike and the solid's tests
  /// keep their precision. A shell is searched as six slabs, each across an axis, so that no box
  /// reaches into the cube: a face in a side of the cube would leave every box beside it in doubt.
  std::optional<Point3d> Run(const Solid& solid) {
    whole = &solid;
    for (double inner = halfEdge; inner < farthestReach && !found; inner *= 2) {
      const SubdivBox3d shell = SearchBox(2 * inner);
      for (int axis = 1; axis <= 3; ++axis) {
        Box3d below = shell;
        Box3d above = shell;
        Coordinate(below, axis, false) = -inner;
        Coordinate(above, axis, true) = inner;
        for (const Box3d& slab : {below, above}) Search(solid, SubdivBox3d(slab));
      }
    }
    return found;
  }

private:
  /// The upper or the lower bound of the box along the axis.
  static double& Coordinate(Box3d& box, int axis, bool lower) {
    if (axis == 1) return lower ? box.minx : box.maxx;
    if (axis == 2) return lower ? box.miny : box.maxy;
    return lower ? box.minz : box.maxz;
  }

  void Search(const Solid& solid, const SubdivBox3d& box) {
    if (found || StopRequested() || solid.ClassifyBox(box) != Location::Boundary) return;
    const SubSolid reduced = solid.ReducedSolid(box);
    if (!reduced) return;
    model.GetIndependentSurfaceIndices(*reduced, box, numbers);
    if (numbers.Empty()) return;
    const Surface& surface = *model.GetSurface(numbers[1]);
    if (numbers.Size() == 1 && surface.IsClosed()) return;
    if (numbers.Size() == 1 || box.diam < smallest) {
      Point3d p = box.c;
      surface.ProjectPoint(p);
      if (Dist(p, box.c) <= 0.5 * box.diam && IsBeyondCube(p, halfEdge) &&
          whole->ClassifyPoint(p, eps) == Location::Boundary) {
        found = p;
        return;
      }
    }
    if (box.diam < smallest) return;
    for (int octant = 1; octant <= 8; ++octant) Search(*reduced, OverlappingOctant(box, octant));
  }

  const CsgModel& model;
  const double halfEdge;
  const double eps;
  const double smallest;
  const Solid* whole = nullptr;
  std::optional<Point3d> found;
  Array<int> numbers;
};

}  // namespace

SubdivBox3d SearchBox(double halfEdge) {
  constexpr Vec3d below(1.0371, 1.0443, 1.0289);
  constexpr Vec3d above(1.0529, 1.0317, 1.0613);
  return SubdivBox3d(Box3d(Point3d() - halfEdge * below, Point3d() + halfEdge * above));
}

SubdivBox3d OverlappingOctant(const SubdivBox3d& box, int octant) {
  SubdivBox3d sub = box.GetSubBox(octant);
  sub.Increase(octantOverlap * sub.diam);
  // What was found of the box holds only within it.
  sub = SubdivBox3d(Box3d(std::max(sub.minx, box.minx), std::min(sub.maxx, box.maxx),
                          std::max(sub.miny, box.miny), std::min(sub.maxy, box.maxy),
                          std::max(sub.minz, box.minz), std::min(sub.maxz, box.maxz)));
  return sub;
}

std::optional<Point3d> FindFaceBeyond(const CsgModel& model, const Solid& solid, double halfEdge) {
  return FaceBeyondSearch(model, halfEdge).Run(solid);
}

double FarDistance(const CsgModel& model) {
  return std::max(leastFarDistance, 3 * model.MaxSize());
}

std::optional<Point3d> FindPointOnCube(const TopLevelEntry& entry, double halfEdge) {
  for (int axis = 1; axis <= 3; ++axis) {
    for (const double position : {-halfEdge, halfEdge}) {
      Point3d low(-halfEdge, -halfEdge, -halfEdge);
      Point3d high(halfEdge, halfEdge, halfEdge);
      low.X(axis) = high.X(axis) = position;
      if (const auto p = FindPointOnSquare(entry, {low, high}, axis)) return p;
    }
  }
  return std::nullopt;
}

}  // namespace kelmor
