/*
 * Lowers the local mesh size of an STL surface where its shape asks for small elements: across
 * curved regions, between lines that run close together, at bends in lines, along chart margins
 * and at the ends of short lines. ResetMeshSizeTree lays out the tree of local sizes, and
 * RestrictMeshSize runs the enabled restrictions on it one after another. Each pass turns a
 * length, such as a radius or a distance, into a size by means of an option factor. The margin
 * pass clears the tree first, so of the others only the line length pass, which follows it, leaves
 * lasting sizes when margins are enabled. A stop request ends a pass early and keeps the sizes
 * already set.
 */
#include "stl/charts/mesh_size.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/geometry/curvature.h"
#include "foundation/geometry/length_scale.h"
#include "foundation/messages/messages.h"
#include "foundation/messages/status.h"
#include "mesh/mesh.h"
#include "mesh/meshing_parameters.h"
#include "stl/charts/box_hierarchy.h"
#include "stl/charts/chart_distance.h"
#include "stl/stl_parameters.h"

namespace kelmor {
namespace {

/// The extremes of the sizes that a restriction has computed.
struct SizeRange {
  void Add(double size) {
    least = std::min(least, size);
    most = std::max(most, size);
  }

  // The range starts inverted, so the first size added becomes both extremes. If none is added, a
  // report shows these start values.
  double least = 1e10;
  double most = -1e10;
};

/// Shows that `item` of `count` is under way. False when the user has asked to stop.
bool Proceed(int item, int count) {
  SetStatusPercent(100.0 * item / count);
  return !StopRequested();
}

// Estimates a radius across each side from the turn between the two triangle normals, with this
// triangle's height over the side as both lengths. A side shared by two triangles is thus looked
// at twice, each time with the other height.
void RestrictBySurfaceCurvature(const STLGeometry& geometry, Mesh& mesh, double h) {
  // The normals of tiny or very thin triangles say more about rounding than about the surface.
  const double leastLength = 1e-5 * geometry.boundingbox.Diameter();
  constexpr double leastAspect = 0.001;
  constexpr int trianglesPerReport = 20000;

  const StatusScope status("Restrict H due to surface curvature");
  SizeRange range;
  for (const int trig : geometry.triangles.Indices()) {
    if (!Proceed(trig, geometry.triangles.Size())) return;
    if (trig % trianglesPerReport == trianglesPerReport - 1) {
      PrintMessage(7, 100.0 * trig / geometry.triangles.Size(), "%");
    }
    const STLTriangle& triangle = geometry.triangles[trig];
    for (const STLSide& side : triangle.Sides()) {
      // Neighbour 0 means that no triangle lies across the side, so this must come before the
      // neighbour's normal is read. A feature edge is a crease, and its turn is not taken for
      // curvature.
      if (side.neighbour == 0 || geometry.edges.Contains(side)) continue;
      const Point3d& a = geometry.points[side.from];
      const Point3d& b = geometry.points[side.to];
      const double length = Dist(a, b);
      const double height = DistanceToLine(a, b, geometry.points[side.opposite]);
      // With a diameter of 100, lengths and heights must reach 0.001. A side of length 5 also
      // needs a height of 0.005, while for one of length 0.5 the limit of 0.001 is the stricter.
      if (length < leastLength || height < std::max(leastAspect * length, leastLength)) continue;

      const Vec3d& otherNormal = geometry.triangles[side.neighbour].normal;
      const double size = CircleRadiusFromChords(triangle.normal, otherNormal, height, height) /
                          stlOptions.resthsurfcurvfac;
      // Recorded before the comparison with `h`, so the reported extremes include sizes that
      // restrict nothing.
      range.Add(size);
      if (size < h) mesh.RestrictLocalHLine(a, b, size);
    }
  }
  PrintMessage(7, "done\nmin local h=", range.least, "\nmax local h=", range.most);
}

/// Restricts the size at the points of two different lines to a multiple of their distance.
class CloseLines {
public:
  CloseLines(const STLGeometry& geometry, Mesh& sizedMesh)
      : mesh(sizedMesh),
        leastSize(leastDistanceSize * LengthScale(geometry.boundingbox.Diameter())) {
    std::vector<Box3d> reaches;
    for (const int line : geometry.lines.Indices()) {
      Box3d box = Box3d::Empty();
      double largest = 0;
      for (const int point : geometry.lines[line].PointNumbers()) {
        const Point3d& p = geometry.points[point];
        // A point goes in once for each line that holds it. `points` and `reaches` grow in step,
        // so an item of the tree is also an index into `points`.
        points.push_back({p, line, mesh.GetH(p)});
        reaches.push_back(Reach(p, points.back().sizeBound));
        if (!box.IsEmpty()) largest = std::max(largest, points.back().sizeBound);
        box.AddPoint(p);
      }
      box.Increase(largest);
      lineBoxes.Append(box);
    }
    tree = BoxHierarchy(reaches);
  }

  // Handles each pair of points once, from the earlier line, and restricts both ends where needed.
  void Restrict() {
    for (const LinePoint& point : points) {
      if (!Proceed(point.line, lineBoxes.Size())) return;
      const double size = mesh.GetH(point.place);
      FindPartners(point, size);
      for (const int item : partners) {
        LinePoint& partner = points[item];
        const double wanted = WantedSize(point, partner);
        if (wanted < size) RestrictAt(point, wanted);
        // The stored bound may be out of date, but only too large, so a lookup is needed only when
        // `wanted` is below it. With a bound of 5, a wanted size of 3 and a present size of 2, the
        // bound drops to 2 and nothing is restricted.
        if (wanted < partner.sizeBound) partner.sizeBound = mesh.GetH(partner.place);
        if (wanted < partner.sizeBound) RestrictAt(partner, wanted);
      }
    }
    PrintMessage(5, "done\n Restricted h in ", count, " points due to near edges!");
  }

private:
  struct LinePoint {
    Point3d place;
    int line;
    double sizeBound;  ///< The size when it was last looked up; it only falls.
  };

  /// Holds the points that are close enough to restrict this size at `p`.
  Box3d Reach(const Point3d& p, double size) const {
    Box3d box(p);
    // This is the distance at which the wanted size equals `size`. With a factor of 2,
    // `sizePerDistance` is 5, so a size of 10 reaches 2 in each direction.
    box.Increase(size / sizePerDistance);
    return box;
  }

  double WantedSize(const LinePoint& a, const LinePoint& b) const {
    return sizePerDistance * Dist(a.place, b.place);
  }

  /// Lists, in order, the points of later lines that could restrict `point` or be restricted by it.
  void FindPartners(const LinePoint& point, double size) {
    const Box3d reach = Reach(point.place, size);
    partners.clear();
    // The boxes in the tree date from construction. Sizes only fall, so they may be too large but
    // never miss a partner; the exact test follows for each item found.
    tree.Search([&](const Box3d& box) { return box.Intersects(reach); },
                [&](int item) {
                  const LinePoint& other = points[item];
                  if (other.line <= point.line) return;
                  const double wanted = WantedSize(point, other);
                  // The larger of the two sizes decides, since it is enough that one end can be
                  // restricted. Sizes of 10 and 4 with a wanted size of 6 make a pair, though only
                  // the first end is then restricted.
                  if (wanted > leastSize && wanted < std::max(size, other.sizeBound) &&
                      lineBoxes[point.line].Intersects(lineBoxes[other.line])) {
                    partners.push_back(item);
                  }
                });
    // Restricting one partner can alter the size looked up at the next, so the order must not
    // depend on how the tree is searched.
    std::sort(partners.begin(), partners.end());
  }

  void RestrictAt(const LinePoint& point, double size) {
    mesh.RestrictLocalH(point.place, size);
    ++count;
  }

  // Lines that meet come this near; the size that they would ask for is no restriction.
  static constexpr double leastDistanceSize = 1e-6;

  Mesh& mesh;
  const double leastSize;
  const double sizePerDistance = std::abs(10 / stlOptions.resthcloseedgefac);
  std::vector<LinePoint> points;
  Array<Box3d> lineBoxes;
  BoxHierarchy tree;
  std::vector<int> partners;
  long count = 0;
};

void RestrictByCloseLines(const STLGeometry& geometry, Mesh& mesh) {
  const StatusScope status("Restrict H due to close edges");
  PrintMessage(7, "build search tree...");
  CloseLines(geometry, mesh).Restrict();
}

void RestrictByLineBending(const STLGeometry& geometry, Mesh& mesh) {
  const StatusScope status("Restrict h due to close edges");
  SizeRange range;
  for (const int point : geometry.points.Indices()) {
    if (!Proceed(point, geometry.points.Size())) return;
    // Leaves out points that no line runs through, as the bend is measured between an arriving and
    // a leaving chord.
    if (!geometry.edges.PassesThrough(point)) continue;
    const auto [in, out] = geometry.edges.ChordsThrough(point);
    const double size =
        CircleRadiusFromChords(in, out, in.Length(), out.Length()) / stlOptions.resthedgeanglefac;
    range.Add(size);
    mesh.RestrictLocalH(geometry.points[point], size);
  }
  PrintMessage(7, "edge-angle min local h=", range.least, "\nedge-angle max local h=", range.most);
}

void RestrictByChartMargins(STLGeometry& geometry, Mesh& mesh, double h) {
  const StatusScope status("Restrict H due to outer chart distance");
  if (mesh.meshSizeTree) mesh.meshSizeTree->ClearTree();
  ChartDistance distance(geometry, mesh);
  const int count = geometry.atlas.GetChartCount();
  for (int chart = 1; chart <= count && Proceed(chart, count); ++chart) {
    // No factor and no least size apply here, unlike while the atlas is made. With
    // `resthchartdistfac` at 1.2, a distance of 6 gives a size of 5 here, but 10 with the factor
    // of 0.5 used there. A zero distance is skipped by ChartDistance, so the least size of 0
    // cannot yield a zero size.
    distance.RestrictByChartDistance(chart, h, 1, 0);
  }
}

void RestrictByLineLength(const STLGeometry& geometry, Mesh& mesh) {
  const StatusScope status("Restrict H due to line-length");
  SizeRange range;
  for (const int number : geometry.lines.Indices()) {
    if (!Proceed(number, geometry.lines.Size())) return;
    const STLLine& line = geometry.lines[number];
    const double size = line.LineLength(geometry.points) / stlOptions.resthlinelengthfac;
    // A line without length would ask for a size of zero at its ends.
    if (size == 0) continue;
    range.Add(size);
    mesh.RestrictLocalH(geometry.points[line.FirstPoint()], size);
    mesh.RestrictLocalH(geometry.points[line.LastPoint()], size);
  }
  PrintMessage(7, "minh due to line length=", range.least);
}

}  // namespace

void ResetMeshSizeTree(const STLTopology& surface, Mesh& mesh) {
  // The tree reaches somewhat beyond the surface, so that sizes spread freely around its edges.
  constexpr double margin = 10;
  // A copy is enlarged, because the surface's own box must keep its diameter: the thresholds of
  // the restrictions are derived from it.
  Box3d box = surface.boundingbox;
  box.Increase(margin * LengthScale(box.Diameter()));
  mesh.SetLocalH(box.PMin(), box.PMax(), meshingParameters.grading);
}

void RestrictMeshSize(STLGeometry& geometry, Mesh& mesh, double h) {
  // When the margins are going to clear the tree, all that remains of these is their report.
  constexpr int reportImportance = 5;
  if (!stlOptions.resthchartdistenable || messageLevel >= reportImportance) {
    if (stlOptions.resthsurfcurvenable) RestrictBySurfaceCurvature(geometry, mesh, h);
    if (stlOptions.resthcloseedgeenable && !StopRequested()) RestrictByCloseLines(geometry, mesh);
    if (stlOptions.resthedgeangleenable && !StopRequested()) RestrictByLineBending(geometry, mesh);
  }
  if (stlOptions.resthchartdistenable && !StopRequested())
    RestrictByChartMargins(geometry, mesh, h);
  // Has to stay behind the margin pass, which would otherwise wipe out these sizes with the rest
  // of the tree.
  if (stlOptions.resthlinelengthenable && !StopRequested()) RestrictByLineLength(geometry, mesh);
}

}  // namespace kelmor
