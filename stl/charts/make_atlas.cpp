#include "stl/charts/make_atlas.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/messages/messages.h"
#include "foundation/messages/status.h"
#include "mesh/mesh.h"
#include "mesh/meshing_parameters.h"
#include "stl/charts/chart_boundary.h"
#include "stl/charts/chart_distance.h"
#include "stl/charts/cone_and_spiral_edges.h"
#include "stl/charts/point_cloud.h"
#include "stl/stl_parameters.h"

namespace kelmor {
namespace {

// Sizes as shares of the diagonal. On a large surface the second keeps the margins narrow.
constexpr double leastAtlasSize = 0.005;
constexpr double largeSurfaceSize = 0.05;
constexpr int largeSurfaceTriangles = 50000;
// A surface of equal sectors turns by just the chart angle from one triangle to the next, as 24
// sectors do by 15 degrees, and rounding alone would put the neighbour in or out of the chart. A
// cosine within this of the bound is taken as on it, as it is without rounding.
constexpr double onTheAngle = 1e-9;

/// Makes one chart after another. A mark holds the number of the last chart that set it, so no
/// chart has to clear the marks of the one before.
class ChartMaker {
public:
  ChartMaker(STLGeometry& stl, const Mesh& sizedMesh)
      : geometry(stl),
        atlas(stl.atlas),
        mesh(sizedMesh),
        boundary(stl, stl.edges),
        pointMarks(stl.points.Size()),
        trigMarks(stl.triangles.Size()) {
    // Each chart on a fan asks these of the whole fan again, so they are found once.
    for (const STLTopologyEdge& edge : stl.topedges) {
      featureSides.Append(stl.edges.PointsShareEdge(edge.point1, edge.point2));
    }
    for (const STLTriangle& triangle : stl.triangles) {
      hasTrustedNormal.Append(triangle.normal * triangle.UnscaledNormal(stl.points).Normalized() >
                              trustedCos);
    }
  }

  /// Grows a chart from `start`, which has none yet. It may give that triangle up again, but keeps
  /// at least one.
  const STLChart& MakeChart(int start) {
    chart = &atlas.AddChart(geometry);
    number = atlas.GetChartCount();
    const STLTriangle& triangle = geometry.triangles[start];
    chart->SetPlane(geometry.points[triangle.corners[0]], triangle.normal);
    boundary.Start(*chart);

    GrowInnerTriangles(start);
    GrowMargin(start);
    ReleaseTrianglesNearBorder();
    return *chart;
  }

private:
  struct PointMarks {
    int inner = 0;
    int tested = 0;  ///< `isNear` is known.
    bool isNear = false;
    char tip = 0;  ///< 1 or -1 once the fan around the point is known to turn too far, or not.
  };

  struct TrigMarks {
    int reached = 0;             ///< By the growth of the margin, which crosses the inner part.
    std::array<int, 3> swept{};  ///< The sector at each corner has been looked at.
    int nearBorder = 0;
  };

  bool IsInner(int trig) const { return atlas.GetChartNr(trig) == number; }
  bool IsReached(int trig) const { return trigMarks[trig].reached == number; }
  bool IsOutside(int trig) const { return !IsInner(trig) && !IsReached(trig); }
  bool IsFeature(const STLSide& side) const { return featureSides[side.edge] != 0; }
  bool IsWithin(int trig, double leastCos) const {
    return geometry.triangles[trig].normal * chart->Normal() >= leastCos - onTheAngle;
  }

  /// Offers the neighbours of the chart's triangles to `tryJoin`, wave by wave, except across
  /// feature edges. Each wave begins with the last triangle of the one before.
  template <typename IsSource, typename TryJoin>
  void Spread(const IsSource& isSource, const TryJoin& tryJoin) {
    int first = 1;
    for (bool grown = true; grown;) {
      grown = false;
      const int last = chart->TriangleCount();
      for (int position = first; position <= last; ++position) {
        const int trig = chart->Triangle(position);
        if (!isSource(trig)) continue;
        for (const STLSide& side : geometry.triangles[trig].Sides()) {
          if (!IsFeature(side) && tryJoin(side.neighbour)) grown = true;
        }
      }
      first = last;
    }
  }

  /// Whether the sides that `trig` would add to the outline keep clear of it.
  template <typename HasJoined>
  bool KeepsOutlineSimple(int trig, double leastCos, const HasJoined& hasJoined) const {
    if (!IsInner(trig) && boundary.WindsPastTip(trig)) return false;
    const std::array<STLSide, 3> sides = geometry.triangles[trig].Sides();
    return std::all_of(sides.begin(), sides.end(), [&](const STLSide& side) {
      return hasJoined(side.neighbour) ||
             (boundary.IsSmoothEdge(side.edge) && IsWithin(side.neighbour, leastCos)) ||
             boundary.IsFreeSegment(side);
    });
  }

  void GrowInnerTriangles(int start) {
    const auto join = [&](int trig) {
      atlas.SetChartNr(trig, number);
      chart->AddInnerTriangle(trig);
      boundary.AddTriangleEdges(trig);
    };
    const auto isInner = [&](int trig) { return IsInner(trig); };
    join(start);
    Spread(isInner, [&](int trig) {
      const bool joins = atlas.GetChartNr(trig) == 0 && IsWithin(trig, innerCos) &&
                         KeepsOutlineSimple(trig, innerCos, isInner);
      if (joins) join(trig);
      return joins;
    });
  }

  void GrowMargin(int start) {
    MarkInnerPoints();
    const auto isReached = [&](int trig) { return IsReached(trig); };
    trigMarks[start].reached = number;
    Spread(isReached, [&](int trig) {
      if (IsReached(trig) || !IsWithin(trig, outerCos) || !IsNearInnerPart(trig)) return false;
      if (NeedsSpiralTest(trig) && !KeepsOutlineSimple(trig, outerCos, isReached)) return false;
      trigMarks[trig].reached = number;
      if (!IsInner(trig)) {
        boundary.AddTriangleEdges(trig);
        chart->AddOuterTriangle(trig);
      }
      return true;
    });
  }

  void MarkInnerPoints() {
    innerPoints.clear();
    innerCloud.reset();
    for (const int trig : chart->InnerTriangles()) {
      for (const int point : geometry.triangles[trig].corners) {
        if (std::exchange(pointMarks[point].inner, number) == number) continue;
        innerPoints.push_back(geometry.points[point]);
      }
    }
  }

  // A sliver whose corners do not agree with its normal would fail the test without a spiral.
  bool NeedsSpiralTest(int trig) const {
    return stlDoctorSettings.spiralcheck && hasTrustedNormal[trig] != 0;
  }

  bool IsNearInnerPart(int trig) {
    const std::array<int, 3>& corners = geometry.triangles[trig].corners;
    return std::any_of(corners.begin(), corners.end(),
                       [&](int point) { return pointMarks[point].inner == number; }) ||
           std::any_of(corners.begin(), corners.end(),
                       [&](int point) { return IsWithinTwoElements(point); });
  }

  bool IsWithinTwoElements(int point) {
    PointMarks& marks = pointMarks[point];
    if (std::exchange(marks.tested, number) != number) {
      if (!innerCloud) innerCloud.emplace(innerPoints);
      const Point3d& p = geometry.points[point];
      marks.isNear = innerCloud->ComesWithin(p, 2 * mesh.GetH(p));
    }
    return marks.isNear;
  }

  /// An inner triangle without margin around it would leave the mesher no room, so it goes to the
  /// margin itself and waits for another chart.
  void ReleaseTrianglesNearBorder() {
    Array<int> positions = FindChartTrianglesNearBorder();
    if (positions.Size() == chart->InnerTriangles().Size()) positions.DeleteLast();
    if (positions.Empty()) return;
    for (const int position : positions) atlas.SetChartNr(chart->Triangle(position), 0);
    chart->MoveInnerToOuter(positions);
  }

  /// The positions of the inner triangles that meet the outside along a side, then, from the last
  /// on, of those that meet it at a corner. Feature edges shield from it.
  Array<int> FindChartTrianglesNearBorder() {
    const Array<int>& inner = chart->InnerTriangles();
    for (const int trig : inner) {
      for (const int point : geometry.triangles[trig].corners) SweepSector(trig, point);
    }

    Array<int> positions;
    for (const int position : inner.Indices()) {
      const std::array<STLSide, 3> sides = geometry.triangles[inner[position]].Sides();
      const bool borders = std::any_of(sides.begin(), sides.end(), [&](const STLSide& side) {
        return IsOutside(side.neighbour) && !IsFeature(side);
      });
      if (!borders) continue;
      positions.Append(position);
      trigMarks[inner[position]].nearBorder = 0;
    }
    for (int position = inner.Size(); position >= 1; --position) {
      if (trigMarks[inner[position]].nearBorder == number) positions.Append(position);
    }
    return positions;
  }

  int& SweptMark(int trig, int point) {
    const std::array<int, 3>& corners = geometry.triangles[trig].corners;
    return trigMarks[trig]
        .swept[std::find(corners.begin(), corners.end(), point) - corners.begin()];
  }

  /// Marks the sector of `trig` at `point` as near the border if it holds a triangle of the
  /// outside, unless the point is a tip that no chart could cover.
  void SweepSector(int trig, int point) {
    if (SweptMark(trig, point) == number) return;
    geometry.edges.GetSectorAroundPoint(point, trig, sector);
    const bool leavesChart =
        std::any_of(sector.begin(), sector.end(), [&](int other) { return IsOutside(other); }) &&
        !IsUncoverableTip(point);
    for (const int other : sector) {
      SweptMark(other, point) = number;
      if (leavesChart) trigMarks[other].nearBorder = number;
    }
  }

  /// Whether the outside meets the chart at `point`, whose `sector` is a full turn, only because
  /// the surface turns away from the chart there, and would meet every chart started around the
  /// point. Cutting the chart back from such a tip, as from a cone's, could only leave a chart of
  /// one triangle there, and a new chart for each of the others. The chart as it is stays
  /// projectable, and its margin turns by at least the difference of the two chart angles on
  /// either side before the outside begins.
  bool IsUncoverableTip(int point) {
    if (std::cmp_not_equal(sector.Size(), geometry.trigsperpoint[point].size())) return false;
    const bool turnsAway = std::none_of(sector.begin(), sector.end(), [&](int other) {
      return IsOutside(other) && IsWithin(other, outerCos);
    });
    if (!turnsAway) return false;
    char& known = pointMarks[point].tip;
    if (known == 0) known = TurnsBeyondMarginEverywhere() ? 1 : -1;
    return known == 1;
  }

  /// Whether each triangle of the full turn `sector` faces away, by more than the margin's angle,
  /// from another. The witness of one triangle is sought first where that of the one before was,
  /// and then ever farther from there: around a tip they move little from one to the next.
  bool TurnsBeyondMarginEverywhere() const {
    const int count = sector.Size();
    const auto facesAway = [&](int i, int j) {
      return geometry.triangles[sector[i]].normal * geometry.triangles[sector[j]].normal <
             outerCos - onTheAngle;
    };
    const auto around = [&](int position) { return (position - 1 + 2 * count) % count + 1; };
    int witness = around(1 + count / 2);
    for (int position = 1; position <= count; ++position) {
      int step = 0;
      for (; step < count; ++step) {
        const int candidate = around(witness + (step % 2 == 0 ? step / 2 : -(step + 1) / 2));
        if (facesAway(position, candidate)) {
          witness = candidate;
          break;
        }
      }
      if (step == count) return false;
    }
    return true;
  }

  STLGeometry& geometry;
  STLAtlas& atlas;
  const Mesh& mesh;
  const double innerCos = CosDegrees(stlOptions.chartangle);
  const double outerCos = CosDegrees(stlOptions.outerchartangle);
  const double trustedCos = CosDegrees(stlOptions.outerchartangle / 2);
  STLChartBoundary boundary;
  Array<char> featureSides;      ///< Per topology edge: whether a feature edge runs along it.
  Array<char> hasTrustedNormal;  ///< Per triangle: whether its normal agrees with its corners.
  Array<PointMarks> pointMarks;
  Array<TrigMarks> trigMarks;

  STLChart* chart = nullptr;
  int number = 0;
  std::vector<Point3d> innerPoints;
  std::optional<PointCloud> innerCloud;
  Array<int> sector;
};

/// Shows the share of the area that has a chart.
class AtlasProgress {
public:
  explicit AtlasProgress(const STLTopology& topology) : surface(topology), area(topology.Area()) {
    PrintMessage(5, "one dot per 5000 triangles: ");
  }

  void Add(const STLChart& chart) {
    for (const int trig : chart.InnerTriangles()) {
      percent += 100 * surface.triangles[trig].Area(surface.points) / area;
    }
    SetStatusPercent(percent);
    if (percent < nextDot) return;
    PrintDot();
    nextDot += 100.0 * 5000 / surface.triangles.Size();
  }

private:
  const STLTopology& surface;
  double area;
  double percent = 0;
  double nextDot = 0;
};

bool MakeCharts(STLGeometry& geometry, Mesh& mesh, double atlasminh) {
  ChartMaker maker(geometry, mesh);
  if (!stlDoctorSettings.spiralcheck) {
    PrintWarning("++++++++++++\nspiral deactivated by user!!!!\n+++++++++++++++");
  }
  ChartDistance distance(geometry, mesh);
  AtlasProgress progress(geometry);
  for (const int start : geometry.triangles.Indices()) {
    while (geometry.atlas.GetChartNr(start) == 0) {
      if (StopRequested()) return false;
      progress.Add(maker.MakeChart(start));
      distance.RestrictByChartDistance(geometry.atlas.GetChartCount(), meshingParameters.meshsize,
                                       0.5, atlasminh);
    }
  }
  return true;
}

}  // namespace

bool MakeAtlas(STLGeometry& geometry, Mesh& mesh) {
  const StatusScope status("Make Atlas");
  const double diagonal = geometry.boundingbox.Diameter();
  PrintMessage(5, "atlasminh = ", leastAtlasSize * diagonal);
  if (geometry.triangles.Size() > largeSurfaceTriangles)
    mesh.SetGlobalH(largeSurfaceSize * diagonal);

  geometry.atlas.Reset(geometry.triangles.Size());
  geometry.edges.ClearSpiralPoints();
  geometry.doctor.markedsegs.Clear();
  const bool complete = MakeCharts(geometry, mesh, leastAtlasSize * diagonal);
  mesh.SetGlobalH(meshingParameters.meshsize);
  if (!complete) return false;

  PrintMessage(5, "");
  PrintMessage(5, "NO charts=", geometry.atlas.GetChartCount());
  geometry.atlas.IndexChartsByTriangle();
  if (!AddConeAndSpiralEdges(geometry)) return false;
  PrintMessage(5, "Make Atlas finished");
  return true;
}

}  // namespace kelmor
