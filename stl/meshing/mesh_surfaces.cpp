#include "stl/meshing/mesh_surfaces.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/messages/job_status.h"
#include "foundation/messages/messages.h"
#include "stl/meshing/collapsed_corners.h"
#include "stl/meshing/feature_lines.h"
#include "stl/meshing/mesh_faces.h"
#include "stl/meshing/overlaps.h"
#include "stl/meshing/surface_adapters.h"
#include "stl/meshing/tip_fans.h"
#include "stl/topology/intersecting_triangles.h"

namespace kelmor {
namespace {

constexpr int mostCycles = 19;
constexpr int trialsPerCycle = 6;
constexpr int firstTrialWithWideCut = 4;
constexpr int firstRoundWithSplits = 3;
constexpr int risesBeforeDoubt = 2;
constexpr int mostRises = 4;
// Each repair halves the size around its faults, so the work of a cycle can double from one to the
// next while the faults stay as many. A mesh that has grown by this factor since the first cycle,
// and is no longer small, is chasing a fault that no size will resolve.
constexpr int hopelessGrowth = 4;
constexpr int smallMeshElements = 20000;

void RunPasses(MeshOptimize2d& optimizer, Mesh& mesh, std::string_view letters) {
  for (const char letter : letters) {
    if (StopRequested()) return;
    mesh.BuildSurfaceTables();
    optimizer.RunPass(mesh, letter);
  }
}

/// Watches the number of faults from one repair to the next. Where smaller elements are no remedy,
/// each halving of the size multiplies the faults and the work, long before the cycles run out.
class FaultTrend {
public:
  /// Returns how many times in a row the number has now grown markedly.
  int Record(int count) {
    constexpr int fewFaults = 20;
    risesInARow =
        count > fewFaults && previous > 0 && 4 * count > 5 * previous ? risesInARow + 1 : 0;
    previous = count;
    return risesInARow;
  }

private:
  int previous = 0;
  int risesInARow = 0;
};

class SurfaceCloser {
public:
  SurfaceCloser(STLGeometry& stl, Mesh& surfaceMesh)
      : geometry(stl), mesh(surfaceMesh), tipFans(stl, surfaceMesh) {}

  STLSurfaceResult Run() {
    for (int cycle = 1; cycle <= mostCycles; ++cycle) {
      if (HasHoles()) MeshHoles();
      if (StopRequested()) return STLSurfaceResult::Stopped;
      if (cycle == 1) firstElements = mesh.surfaceElements.Size();
      if (openAtCrossing) return STLSurfaceResult::Refused;
      if (hopeless || HasGrownHopelessly()) return STLSurfaceResult::TooManyTrials;
      // Smaller elements only shrink a hole around a tip; the fan closes it at once.
      if (HasHoles()) tipFans.CloseHoles(mesh);
      if (HasHoles()) {
        if (holeTrend.Record(mesh.openSegments.Size()) > mostRises) break;
        RefineAtHoles();
      } else if (const int faults = RemoveFaultyElements(); faults > 0) {
        // Not asked at the outset, because a mesh may well pass over a small intersection.
        const int rises = faultTrend.Record(faults);
        if (rises > mostRises || (rises == risesBeforeDoubt && GeometryIntersectsItself())) break;
        if (++faultyRounds >= firstRoundWithSplits) SplitSegmentsAtHoles();
      } else {
        mesh.Compress();
        return StopRequested() ? STLSurfaceResult::Stopped : STLSurfaceResult::Closed;
      }
    }
    ReportFault();
    return STLSurfaceResult::TooManyTrials;
  }

private:
  bool HasHoles() {
    mesh.FindOpenSegments();
    return !mesh.openSegments.Empty();
  }

  /// Says where the mesh still fails when it has grown too large to go on.
  bool HasGrownHopelessly() {
    const int elements = mesh.surfaceElements.Size();
    if (elements <= std::max(smallMeshElements, hopelessGrowth * firstElements)) return false;
    PrintError("The surface mesh grew from ", firstElements, " to ", elements,
               " elements without closing");
    ReportFault();
    return true;
  }

  /// Names the place where the mesh stays open or overlaps. A surface that passes through itself
  /// is the usual cause, and then its crossing is the place.
  void ReportFault() {
    if (GeometryIntersectsItself()) {
      ReportIntersections();
      return;
    }
    const bool holes = HasHoles();
    const Point3d place =
        holes ? Center(mesh.points[mesh.openSegments[1].p1], mesh.points[mesh.openSegments[1].p2])
              : lastFault;
    PrintError("The surface mesh still ", holes ? "has a hole" : "overlaps", " near ", place);
  }

  void MarkTrig(int trig) {
    if (geometry.IsTrig(trig)) geometry.doctor.SetMarkedTrig(trig, 1);
  }

  /// A front that is stuck usually gets through once its surroundings have been cut away. But
  /// where the limit of a chart, seen along the chart's normal, grazes the chart's own inner part,
  /// it forbids elements of any size there; so the last trial does without the limits.
  /// Once the first cycle has set the measure, each trial is watched for growth: one cycle can
  /// multiply the mesh many times over.
  void MeshHoles() {
    for (int trial = 1; trial <= trialsPerCycle && !StopRequested(); ++trial) {
      const bool isLast = trial == trialsPerCycle;
      STLMeshFaces(geometry, mesh, trial, isLast ? ChartLimits::Ignore : ChartLimits::Respect);
      if (firstElements > 0 && HasGrownHopelessly()) {
        hopeless = true;
        return;
      }
      OpenCollapsedCorners(geometry, mesh);
      if (!HasHoles() || StopRequested()) return;
      MarkHoles();
      // Once cut back, a hole that a front merely missed closes at the second trial.
      if (trial > 1 && IsOpenAtCrossing()) {
        openAtCrossing = true;
        return;
      }
      MeshOptimizeSTLSurface optimizer(geometry);
      RunPasses(optimizer, mesh, "sm");
      OpenCollapsedCorners(geometry, mesh);
      if (isLast) return;

      mesh.RemoveElementsAtOpenSegments();
      if (trial >= firstTrialWithWideCut) mesh.RemoveElementsAtOpenSegments();
    }
  }

  /// Whether a hole lies where the surface meets itself, within the mesh size of a crossing. A
  /// front stuck there only circles it, and smaller elements meet the crossing again.
  bool IsOpenAtCrossing() {
    if (!crossings) crossings = FindCrossings(geometry);
    for (const SurfaceCrossing& crossing : *crossings) {
      for (const Segment& segment : mesh.openSegments) {
        const Point3d middle = Center(mesh.points[segment.p1], mesh.points[segment.p2]);
        Box3d reach = crossing.extent;
        reach.Increase(mesh.GetH(middle));
        if (!reach.Contains(middle)) continue;
        geometry.CheckGeometryOverlapping();
        PrintError("The surface intersects itself, as at triangle ", crossing.trig, " near ",
                   crossing.place, ", and the mesh stays open there, near ", middle);
        return true;
      }
    }
    return false;
  }

  void MarkHoles() {
    geometry.doctor.markedsegs.Clear();
    geometry.doctor.ClearMarkedTrigs();
    for (const Segment& segment : mesh.openSegments) {
      geometry.doctor.markedsegs.Append(mesh.points[segment.p1]);
      geometry.doctor.markedsegs.Append(mesh.points[segment.p2]);
      MarkTrig(segment.geominfo1);
      MarkTrig(segment.geominfo2);
    }
  }

  void RefineAtHoles() {
    PrintMessage(3, "Meshing failed, trying to refine");
    mesh.RemoveElementsAtOpenSegments();
    mesh.RemoveElementsAtOpenSegments();
    const Array<Segment> rim = mesh.openSegments;
    mesh.RemoveElementsAtOpenSegments();
    mesh.RemoveElementsAtOpenSegments();
    SplitSegments(geometry, mesh, rim);
  }

  /// A smaller size alone does not change an element whose corners all lie on lines.
  void SplitSegmentsAtHoles() {
    mesh.RemoveElementsAtOpenSegments();
    SplitSegments(geometry, mesh, mesh.openSegments);
  }

  bool IsFlipped(const SurfaceElement& element) const {
    if (!geometry.IsTrig(element.GeomInfo(1))) return false;
    return element.Normal(mesh.points) * geometry.triangles[element.GeomInfo(1)].normal < 0;
  }

  /// Removes the overlapping and the flipped elements of a closed mesh, and halves the size at
  /// each. Returns their number.
  int RemoveFaultyElements() {
    PrintMessage(5, "mesh is closed, verifying ...");
    PrintMessage(5, "check overlapping");
    FlagOverlaps(mesh);
    geometry.doctor.ClearMarkedTrigs();

    std::vector<std::pair<Point3d, double>> restrictions;
    for (SurfaceElement& element : mesh.surfaceElements) {
      if (element.IsDeleted()) continue;
      if (element.overlapFlag) {
        MarkTrig(element.GeomInfo(1));
        PrintMessage(7, "overlapping element, will be removed");
      } else if (!IsFlipped(element)) {
        continue;
      }
      const Point3d& p = mesh.points[element.PNum(1)];
      restrictions.emplace_back(p, 0.5 * mesh.GetH(p));
      element.Delete();
    }
    if (restrictions.empty()) return 0;
    lastFault = restrictions.front().first;

    for (const auto& [p, size] : restrictions) mesh.RestrictLocalH(p, size);
    mesh.RenewTimeStamp();
    mesh.Compress();
    return static_cast<int>(restrictions.size());
  }

  bool GeometryIntersectsItself() const { return !FindIntersectingTriangles(geometry).Empty(); }

  void ReportIntersections() {
    geometry.CheckGeometryOverlapping();
    const int trig = geometry.doctor.markedtrigs.Position(1);
    PrintError("The surface intersects itself, as at triangle ", trig, " near ",
               geometry.triangles[trig].centroid);
  }

  STLGeometry& geometry;
  Mesh& mesh;
  const TipFans tipFans;
  FaultTrend holeTrend;
  FaultTrend faultTrend;
  int faultyRounds = 0;
  int firstElements = 0;
  bool hopeless = false;
  bool openAtCrossing = false;
  std::optional<Array<SurfaceCrossing>> crossings;  ///< Found when first asked.
  Point3d lastFault;
};

}  // namespace

STLSurfaceResult STLMeshSurfaces(STLGeometry& geometry, Mesh& mesh) {
  PrintFunctionStart("Do Surface Meshing");
  geometry.activechart.ResetMeshingChart();
  if (mesh.segments.Empty() && !STLMeshFeatureLines(geometry, mesh)) {
    return STLSurfaceResult::Refused;
  }
  return SurfaceCloser(geometry, mesh).Run();
}

void OptimizeSTLSurface(STLGeometry& geometry, Mesh& mesh, const MeshingParameters& parameters) {
  PrintFunctionStart("optimize STL Surface");
  MeshOptimizeSTLSurface optimizer(geometry);
  optimizer.metricWeight = parameters.elsizeweight;
  PrintMessage(5, "optimize string = ", parameters.optstring2d,
               " elsizew = ", parameters.elsizeweight);
  for (int step = 1; step <= parameters.optsteps2d; ++step) {
    RunPasses(optimizer, mesh, parameters.optstring2d);
  }
  OpenCollapsedCorners(geometry, mesh);
  geometry.progress.surfaceoptimisationdone = true;
  mesh.Compress();
}

}  // namespace kelmor
