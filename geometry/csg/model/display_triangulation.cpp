/*
 * Turns each top-level entry into triangles for display. Every surface of the entry's solid
 * supplies a coarse triangulation of its own, and a trimmer then keeps, cuts, quarters or drops
 * each triangle according to the other surfaces that the solid has in a box around it. All
 * surfaces of an entry write into one result, in which points and normals share their numbering.
 * The trimmer relies on the identity map and on the surface orientation, so both are brought up to
 * date before it runs.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "foundation/messages/messages.h"
#include "geometry/csg/model/csg_model.h"

namespace kelmor {

namespace {

using Triangle = TriangleApproximation::Triangle;

constexpr double boxMargin = 1e-6;
// A surface whose curvature times a triangle's size is below this cuts it along a straight line.
constexpr double straightCutCurvature = 0.1;

// Taken when the caller asks for a detail of zero or less.
constexpr double defaultDetail = 0.001;
// The margin keeps every box larger than this, however small its triangle.
constexpr double finestDetail = 10 * boxMargin;
// Where rounding spoils the projection, the quarters of a triangle get no smaller than it is.
constexpr int deepestSplit = std::numeric_limits<double>::digits;

// The local points of a triangle are its corners 1 to 3, and 4 to 6 on the opposite sides.
using LocalPoints = std::array<int, 7>;
using LocalTriangle = std::array<int, 3>;

struct Side {
  int from;
  int to;
  int middle;
};
// Point 4 lies between corners 2 and 3, opposite corner 1, and so on. Index 0 stays unused, which
// lets 0 mark an empty slot in the cut patterns.
constexpr std::array<Side, 3> sides{{{2, 3, 4}, {1, 3, 5}, {1, 2, 6}}};

// What is left of a cut triangle, by the bits of the corners that stay.
constexpr std::array<std::array<LocalTriangle, 2>, 8> cutPatterns{{
    {},
    {{{1, 6, 5}}},
    {{{2, 4, 6}}},
    {{{1, 2, 4}, {1, 4, 5}}},
    {{{3, 5, 4}}},
    {{{1, 6, 4}, {1, 4, 3}}},
    {{{2, 3, 6}, {3, 5, 6}}},
    {{{1, 2, 3}}},
}};
// Each quarter runs round in the same sense as the triangle 1, 2, 3, so the facing is kept.
constexpr std::array<LocalTriangle, 4> quarters{{{1, 6, 5}, {6, 2, 4}, {5, 4, 3}, {4, 5, 6}}};

/// Trims the triangles of one surface to the part that bounds a solid.
class SurfaceTrimmer {
public:
  SurfaceTrimmer(const CsgModel& csgModel, int number, double smallestSize, int pointLimit,
                 TriangleApproximation& target)
      : model(csgModel),
        surfaceNumber(number),
        surface(*model.GetSurface(number)),
        detail(smallestSize),
        mostPoints(pointLimit),
        result(target) {}

  void Run(const Solid& solid, const Box3d& box, double facets) {
    TriangleApproximation whole;
    surface.ApproximateByTriangles(whole, box, facets);
    if (whole.points.Empty()) return;

    Box3d extent = Box3d::Empty();
    for (const Point3d& p : whole.points) extent.AddPoint(p);
    // Reducing the solid once to the surroundings of the whole surface spares every triangle the
    // parts that lie elsewhere.
    const SubSolid reduced = solid.ReducedSolid(Enlarged(extent, boxMargin));
    if (!reduced) return;

    // The result may already hold points of other surfaces. With 10 present, vertex 1 of this
    // surface becomes 11.
    const int base = result.points.Size();
    for (const Point3d& p : whole.points) AddPoint(p);
    for (const Triangle& triangle : whole.triangles) {
      const auto& [a, b, c] = triangle.vertices;
      Trim(*reduced, {{base + a, base + b, base + c}, surfaceNumber});
    }
  }

private:
  // Adds one normal for each point, so that both lists keep the same numbering.
  int AddPoint(const Point3d& p) {
    const Vec3d normal = surface.Gradient(p).Normalized();
    result.AddNormal(surface.IsFlipped() ? -normal : normal);
    return result.AddPoint(p);
  }

  int AddProjected(Point3d p) {
    surface.ProjectPoint(p);
    return AddPoint(p);
  }

  Triangle MakeTriangle(const LocalPoints& local, const LocalTriangle& corners) const {
    return {{local[corners[0]], local[corners[1]], local[corners[2]]}, surfaceNumber};
  }

  // Each level passes on the solid already reduced to its box, so the expression can only get
  // simpler further down. The margin gives thickness to the box of a triangle that lies flat along
  // an axis plane.
  void Trim(const Solid& solid, const Triangle& triangle) {
    const auto& [a, b, c] = triangle.vertices;
    const SubdivBox3d box =
        Enlarged({result.points[a], result.points[b], result.points[c]}, boxMargin);
    if (const SubSolid reduced = solid.ReducedSolid(box)) {
      RefineTriangleApprox(*reduced, box, triangle);
    }
  }

  void RefineTriangleApprox(const Solid& solid, const SubdivBox3d& box, const Triangle& triangle) {
    // The list is a member reused by every level of the recursion, so nothing may read it after
    // Split has returned.
    GetSurfacesInBox(solid, box, others);
    if (!others.Contains(surfaceNumber)) return;
    // Surfaces identical to this one do not cut it. If no others are left, the triangle lies
    // wholly on the solid's boundary and is kept as it is.
    others.DeleteIf([&](int other) { return model.AreIdenticSurfaces(other, surfaceNumber); });
    if (others.Empty()) {
      result.AddTriangle(triangle);
      return;
    }

    const int cutter = others.Last();
    const bool oneCutter = std::all_of(others.begin(), others.end(), [&](int other) {
      return model.AreIdenticSurfaces(other, cutter);
    });
    const auto& [a, b, c] = triangle.vertices;
    const Surface& cuttingSurface = *model.GetSurface(cutter);
    // One cutter that is nearly flat at this size allows a straight cut: a curvature bound of 2
    // with a diameter of 0.04 gives 0.08 and cuts, while 0.06 gives 0.12 and splits. A triangle
    // that can be neither cut nor split is dropped, which leaves a gap.
    if (oneCutter &&
        cuttingSurface.CurvatureBoundNear(box.c, box.diam) * box.diam < straightCutCurvature) {
      Cut(solid, cuttingSurface, {0, a, b, c});
    } else if (box.diam >= detail && result.points.Size() < mostPoints && depth < deepestSplit) {
      Split(solid, {0, a, b, c});
    }
  }

  void Cut(const Solid& solid, const Surface& cutter, LocalPoints local) {
    std::array<bool, 4> stays{};
    for (int k = 1; k <= 3; ++k) {
      // A corner stays when it lies on the boundary of the reduced solid, not merely on the
      // surface.
      stays[k] = solid.ClassifyPoint(result.points[local[k]], boundaryEps) == Location::Boundary;
    }
    for (const Side& side : sides) {
      if (stays[side.from] == stays[side.to]) continue;
      const Point3d from = result.points[local[side.from]];
      const Point3d to = result.points[local[side.to]];
      const double drop = cutter.Value(from) - cutter.Value(to);
      // Interpolates the cutter's value linearly to zero: 3 at one end and -1 at the other give
      // 3/4 of the way. Ends with equal signs, such as 1 and 3, give -0.5, which is limited to 0,
      // and equal values also give 0, avoiding a division by zero.
      const double fraction = drop != 0 ? std::clamp(cutter.Value(from) / drop, 0.0, 1.0) : 0;
      local[side.middle] = AddProjected(from + fraction * (to - from));
    }
    // Corners 1 and 3 staying gives index 5, whose two triangles use points 6 and 4, just the
    // sides where a middle was set above.
    for (const LocalTriangle& corners : cutPatterns[stays[1] + 2 * stays[2] + 4 * stays[3]]) {
      if (corners[0] != 0) result.AddTriangle(MakeTriangle(local, corners));
    }
  }

  void Split(const Solid& solid, LocalPoints local) {
    for (const Side& side : sides) {
      local[side.middle] =
          AddProjected(Center(result.points[local[side.from]], result.points[local[side.to]]));
    }
    ++depth;
    for (const LocalTriangle& corners : quarters) Trim(solid, MakeTriangle(local, corners));
    --depth;
  }

  const CsgModel& model;
  const int surfaceNumber;
  const Surface& surface;
  const double detail;
  const int mostPoints;
  TriangleApproximation& result;
  Array<int> others;
  int depth = 0;
};

}  // namespace

void CsgModel::CalcTriangleApproximation(const Box3d& box, double detail, double facets,
                                         int mostPoints) {
  PrintMessage(1, "Calc Triangle Approximation");
  FindIdenticSurfaces();
  // A request of 1e-9 is raised to 1e-5, while 0 gives 0.001.
  detail = detail > 0 ? std::max(detail, finestDetail) : defaultDetail;

  triangleApproximations.Clear();
  for (const int i : topLevel.Indices()) {
    // Orientation is stored in the surfaces, which two entries may share from opposite sides, so
    // it is set anew right before each entry is triangulated.
    topLevel[i].solid->SetSurfaceOrientation();
    auto result = std::make_unique<TriangleApproximation>();
    TriangulateEntry(i, box, detail, facets, mostPoints, *result);
    // The limit is tested before CompactPoints, since the refinement was stopped by the
    // uncompacted count.
    if (result->points.Size() >= mostPoints) {
      PrintWarning("Object ", i, " has too much detail, and is shown with gaps");
    }
    result->CompactPoints();
    PrintMessage(2, "Object ", i, " has ", result->triangles.Size(), " triangles");
    triangleApproximations.Append(std::move(result));
  }
  ++changeCount;
}

void CsgModel::TriangulateEntry(int number, const Box3d& box, double detail, double facets,
                                int mostPoints, TriangleApproximation& result) const {
  const TopLevelEntry& entry = topLevel[number];
  Array<int> ownSurfaces;
  entry.solid->GetSurfaceIndices(ownSurfaces);
  for (const int j : surfaces.Indices()) {
    PrintMessage(3, "Surface ", j, "/", surfaces.Size());
    // An entry without a surface of its own shows all surfaces of its solid, otherwise just the
    // one. The point limit covers the whole entry, so early surfaces leave less room for later
    // ones.
    if (!ownSurfaces.Contains(j) || (entry.surface && entry.surface != GetSurface(j))) continue;
    SurfaceTrimmer(*this, j, detail, mostPoints, result).Run(*entry.solid, box, facets);
  }
}

const TriangleApproximation* CsgModel::GetTriangleApproximation(int entry) const {
  return triangleApproximations.InRange(entry) ? triangleApproximations[entry].get() : nullptr;
}

}  // namespace kelmor
