#include "stl/charts/cone_and_spiral_edges.h"

#include <algorithm>
#include <utility>

#include "foundation/messages/messages.h"
#include "foundation/messages/status.h"
#include "stl/stl_parameters.h"

namespace kelmor {
namespace {

void AddSpiralEdges(STLGeometry& geometry) {
  const STLAtlas& atlas = geometry.atlas;
  int count = 0;
  for (int chart = 1; chart <= atlas.GetChartCount(); ++chart) {
    for (const int trig : atlas.GetChart(chart).InnerTriangles()) {
      for (const STLSide& side : geometry.triangles[trig].Sides()) {
        if (atlas.TrigIsInOC(side.neighbour, chart) || geometry.edges.Contains(side)) continue;
        geometry.edges.AddEdge(side.from, side.to);
        PrintWarning("Found a spiral like structure: chart=", chart, ", trig=", trig,
                     ", p1=", side.from, ", p2=", side.to);
        ++count;
      }
    }
  }
  PrintMessage(5, "found ", count, " spiral like structures");
  PrintMessage(5, "added ", count, " edges due to spiral like structures");
}

/// Looks at the fans around the points of one chart after another.
class ConeCheck {
public:
  explicit ConeCheck(STLGeometry& stl) : geometry(stl), atlas(stl.atlas), edges(stl.edges) {}

  bool FindCriticalPoints() {
    const StatusScope status("Find Critical Points");
    const bool complete = ForEachChartCorner([&](int trig, int point, const Surroundings& around) {
      if (around.isFirstVisit && around.hasOutside) CheckCriticalPoint(trig, point);
    });
    PrintMessage(5, "found ", criticalPoints, " critical points!");
    PrintMessage(5, "added ", addedEdges, " edges due to critical points!");
    return complete;
  }

  bool FindSpecialChartPoints() {
    PrintMessage(7, "search for special chart points");
    return ForEachChartCorner([&](int trig, int point, const Surroundings& around) {
      if (around.hasMargin && around.hasOutside && edges.PassesThrough(point) &&
          MarginEndsAcrossLine(trig, point)) {
        edges.SetLineEndPoint(point);
      }
    });
  }

private:
  enum class Zone { Inner, Margin, Outside };

  /// The zones of the current chart that meet at a point.
  struct Surroundings {
    int chart = 0;
    bool isFirstVisit = false;
    bool hasMargin = false;
    bool hasOutside = false;
  };

  // Marks answer what the atlas's sorted rows would: around a cone's tip every triangle of the fan
  // is looked at once for each chart that meets the tip, and there is a chart for each triangle.
  Zone ZoneOf(int trig) const {
    if (atlas.GetChartNr(trig) == chart) return Zone::Inner;
    return heldBy[trig] == chart ? Zone::Margin : Zone::Outside;
  }

  template <typename Visit>
  bool ForEachChartCorner(const Visit& visit) {
    Array<Surroundings> surroundings(geometry.points.Size());
    heldBy.Assign(geometry.triangles.Size(), 0);
    for (chart = 1; chart <= atlas.GetChartCount(); ++chart) {
      SetStatusPercent(100.0 * chart / atlas.GetChartCount());
      if (StopRequested()) return false;
      const STLChart& current = atlas.GetChart(chart);
      for (const int trig : current.InnerTriangles()) heldBy[trig] = chart;
      for (const int trig : current.OuterTriangles()) heldBy[trig] = chart;
      for (const int trig : current.InnerTriangles()) {
        for (const int point : geometry.triangles[trig].corners) {
          Surroundings& around = surroundings[point];
          if (around.chart != chart) around = Survey(point);
          visit(trig, point, around);
          around.isFirstVisit = false;
        }
      }
    }
    return true;
  }

  Surroundings Survey(int point) const {
    Surroundings around{.chart = chart, .isFirstVisit = true};
    for (const int trig : geometry.trigsperpoint[point]) {
      const Zone zone = ZoneOf(trig);
      if (zone == Zone::Margin) around.hasMargin = true;
      if (zone == Zone::Outside) around.hasOutside = true;
    }
    return around;
  }

  /// A point is critical when a walk around it leaves the chart before it meets a feature edge.
  void CheckCriticalPoint(int start, int point) {
    geometry.GetSortedTrianglesAroundPoint(point, start, fan);
    CheckWalk(point);
    std::reverse(fan.begin() + 1, fan.end());
    CheckWalk(point);
  }

  void CheckWalk(int point) {
    int last = 1;
    while (last < fan.Size() && !edges.Contains(SideBefore(last + 1))) ++last;
    const auto isOutside = [&](int trig) { return ZoneOf(trig) == Zone::Outside; };
    if (std::none_of(fan.begin(), fan.begin() + last, isOutside)) return;

    for (int i = 2; i <= last; ++i) {
      const auto [nearer, farther] = std::minmax({ZoneOf(fan[i - 1]), ZoneOf(fan[i])});
      if (nearer == Zone::Inner && farther == Zone::Margin) {
        return MakeCritical(point, SideBefore(i));
      }
    }
  }

  STLSide SideBefore(int position) const {
    return geometry.triangles[fan[position - 1]]
        .SharedEdgeAndOpposite(geometry.triangles[fan[position]])
        .value_or(STLSide());
  }

  void MakeCritical(int point, const STLSide& chartBorder) {
    // Two cones that meet tip to tip have a fan each, and each needs an edge.
    const auto hasEdge = [&](int trig) {
      return edges.Contains(geometry.triangles[trig].SideFrom(point));
    };
    if (std::none_of(fan.begin(), fan.end(), hasEdge)) {
      edges.AddEdge(chartBorder.from, chartBorder.to);
      ++addedEdges;
    }
    if (!edges.IsSpiralPoint(point)) ++criticalPoints;
    edges.SetSpiralPoint(point);
    edges.SetLineEndPoint(point);
  }

  /// Whether the chart covers part, but not all, of the fan on the far side of the line through
  /// the point.
  bool MarginEndsAcrossLine(int start, int point) {
    geometry.GetSortedTrianglesAroundPoint(point, start, fan);
    bool across = false;
    bool covered = false;
    bool uncovered = false;
    for (int i = 2; i <= fan.Size(); ++i) {
      if (edges.Contains(SideBefore(i))) across = !across;
      if (across) (ZoneOf(fan[i]) == Zone::Outside ? uncovered : covered) = true;
    }
    return covered && uncovered;
  }

  STLGeometry& geometry;
  const STLAtlas& atlas;
  STLFeatureEdges& edges;
  int chart = 0;
  Array<int> heldBy;  ///< Per triangle: the chart that has it as inner or outer triangle.
  Array<int> fan;
  int criticalPoints = 0;
  int addedEdges = 0;
};

}  // namespace

bool AddConeAndSpiralEdges(STLGeometry& geometry) {
  geometry.edges.ReportCount("have now");
  PrintFunctionStart("AddConeAndSpiralEdges");
  AddSpiralEdges(geometry);
  if (!stlDoctorSettings.conecheck) {
    PrintWarning("++++++++++++ \ncone checking deactivated by user!!!!!\n+++++++++++++++");
    return true;
  }

  ConeCheck check(geometry);
  if (!check.FindCriticalPoints() || !check.FindSpecialChartPoints()) return false;
  geometry.edges.ReportCount("have now");
  return true;
}

}  // namespace kelmor
