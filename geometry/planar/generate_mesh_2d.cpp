#include "geometry/planar/generate_mesh_2d.h"

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>

#include "foundation/containers/index_map.h"
#include "foundation/containers/table.h"
#include "foundation/messages/job_status.h"
#include "foundation/messages/messages.h"
#include "geometry/planar/outline_faults.h"
#include "geometry/planar/spline_geometry_2d.h"
#include "mesh/mesh_slot.h"
#include "mesh/meshing_parameters.h"
#include "mesh/validity.h"
#include "meshing/optimize/mesh_optimize_2d.h"
#include "meshing/surface/meshing2.h"
#include "meshing/surface/surface_index.h"

namespace kelmor {
namespace {

constexpr double sizeGrading = 0.3;
constexpr std::string_view passLetters = "smcmsmcmsmcmsmcmSmcmSmcmSmcmSmcm";
constexpr int passSweeps = 2;

constexpr int mostAttempts = 6;
// The next attempt's size along a line that stayed open is at most these shares of its length and
// of the size that was wanted there.
constexpr double openLineShare = 0.4;
constexpr double formerSizeShare = 0.7;
// A faulty outline leaves more lines open with each attempt, and each of them costs 200 trials.
constexpr int mostOpenLines = 1000;
// In degrees: a corner that may keep the front from closing.
constexpr double sharpCorner = 30;
/// The plane has only one geometry info.
constexpr int planeInfo = 1;

using Outline = std::span<const IndexPair>;

/// A mesher whose front cannot run off to infinity, as it would from a loop of the outline that
/// runs the wrong way. No point of a domain lies outside the box of its outline.
class BoundedMesher : public Meshing2 {
public:
  BoundedMesher(const Box3d& geometryBox, const Box3d& outlineBox)
      : Meshing2(geometryBox), bounds(outlineBox) {}

private:
  std::optional<Point3d> TransformFromPlane(const Point2d& planePoint, double h) override {
    const std::optional<Point3d> p = Meshing2::TransformFromPlane(planePoint, h);
    return p && bounds.Contains(*p) ? p : std::nullopt;
  }

  Box3d bounds;
};

int LargestDomain(const Mesh& mesh) {
  int largest = 0;
  for (const Segment& segment : mesh.segments) {
    largest = std::max({largest, segment.domin, segment.domout});
  }
  return largest;
}

/// For each domain, the segments that bound it, turned so that it lies on their left.
Table<IndexPair> CollectOutlines(const Mesh& mesh) {
  Table<IndexPair> outlines(LargestDomain(mesh));
  for (const Segment& segment : mesh.segments) {
    if (segment.domin != 0) outlines.Add(segment.domin, {segment.p1, segment.p2});
    if (segment.domout != 0) outlines.Add(segment.domout, {segment.p2, segment.p1});
  }
  return outlines;
}

[[nodiscard]] bool CheckOutline(const Mesh& mesh, Outline outline, int domain) {
  IndexMap<int, int> surplusOfStarts;
  const Point3d& origin = mesh.points[outline.front().i1];
  double doubledArea = 0;
  for (const IndexPair& line : outline) {
    ++surplusOfStarts[line.i1];
    --surplusOfStarts[line.i2];
    doubledArea += Cross(mesh.points[line.i1] - origin, mesh.points[line.i2] - origin).z;
  }
  for (const auto& [point, surplus] : surplusOfStarts) {
    if (surplus == 0) continue;
    PrintError("The boundary of domain ", domain, " is not closed at (", mesh.points[point].x, ", ",
               mesh.points[point].y, ")");
    return false;
  }
  if (doubledArea > 0) return true;
  PrintError("The boundary of domain ", domain,
             doubledArea < 0 ? " runs the wrong way: the domain must lie on its left"
                             : " encloses no area at this mesh size");
  return false;
}

[[nodiscard]] bool CheckOutlines(const Mesh& mesh, const Table<IndexPair>& outlines) {
  bool sound = outlines.Size() > 0;
  if (!sound) PrintError("The geometry has no domain");
  for (const int domain : outlines.Indices()) {
    if (!outlines[domain].empty() && !CheckOutline(mesh, outlines[domain], domain)) sound = false;
  }
  return sound;
}

std::string PlaceText(const Point3d& p) { return Join("(", p.x, ", ", p.y, ")"); }

/// The mesher would wander off along a boundary that crosses itself, or another.
[[nodiscard]] bool CheckCrossings(const Mesh& mesh) {
  const std::optional<BoundaryCrossing> crossing = FindCrossing(mesh);
  if (!crossing) return true;
  const Segment& first = mesh.segments[crossing->segment1];
  const Segment& second = mesh.segments[crossing->segment2];
  const std::string where =
      Join(" at ", PlaceText(crossing->place), ", where curve ", first.edgenr,
           first.edgenr == second.edgenr ? std::string(" crosses itself")
                                         : Join(" crosses curve ", second.edgenr));
  for (const int domain : {first.domin, first.domout}) {
    if (domain != 0 && (domain == second.domin || domain == second.domout)) {
      PrintError("The boundary of domain ", domain, " crosses itself", where);
      return false;
    }
  }
  const auto anyDomain = [](const Segment& segment) {
    return segment.domin != 0 ? segment.domin : segment.domout;
  };
  PrintError("The boundaries of domains ", anyDomain(first), " and ", anyDomain(second), " cross",
             where);
  return false;
}

/// Two lines of the outline that join the same two points, each with the domain on one side and
/// something else on the other, put the domain on both sides of one line: the flanks of a crack
/// that coincide have been joined into one, and the mesh would close the crack.
[[nodiscard]] bool CheckCoincidentFlanks(const Mesh& mesh) {
  std::map<std::tuple<int, int, int>, int> curveOf;  // by domain and the line with it on the left
  for (const Segment& segment : mesh.segments) {
    if (segment.domin == segment.domout) continue;
    for (const auto& [domain, from, to] : {std::tuple(segment.domin, segment.p1, segment.p2),
                                           std::tuple(segment.domout, segment.p2, segment.p1)}) {
      if (domain == 0) continue;
      curveOf.emplace(std::tuple(domain, from, to), segment.edgenr);
      const auto reverse = curveOf.find({domain, to, from});
      if (reverse == curveOf.end()) continue;
      PrintError("The boundary of domain ", domain, " runs back along itself from ",
                 PlaceText(mesh.points[from]), " to ", PlaceText(mesh.points[to]), ", on curves ",
                 reverse->second, " and ", segment.edgenr,
                 ": the flanks of a crack must not coincide");
      return false;
    }
  }
  return true;
}

/// What may have kept the front from closing.
std::string TroubleOf(const Mesh& mesh, Outline outline) {
  std::string trouble;
  if (const std::optional<OutlineSpot> corner = SharpestCorner(mesh, outline);
      corner && corner->measure < sharpCorner) {
    trouble = Join(": its sharpest corner, of ", corner->measure, " degrees, is at ",
                   PlaceText(corner->place));
  }
  if (const std::optional<OutlineSpot> narrowest = NarrowestPlace(mesh, outline)) {
    trouble += Join(trouble.empty() ? ": it" : ", and it", " is narrowest, ", narrowest->measure,
                    " across, at ", PlaceText(narrowest->place));
  }
  return trouble;
}

/// The box that the size tree covers.
Box3d AnnounceBox(const SplineGeometry2d& geometry) {
  const SplineGeometry2d::Bounds bounds = geometry.GetBoundingBox();
  const Point3d pmin(bounds.pmin.x, bounds.pmin.y, -1);
  Point3d pmax(bounds.pmax.x, bounds.pmax.y, 1);
  std::ostringstream line;
  line << "pmin = " << pmin << ", pmax = " << pmax << '\n';
  OutputMessage(line.str());

  // Off centre, so that the plane of the mesh is no face of a cell.
  pmax.z = 2;
  return {pmin, pmax};
}

[[nodiscard]] bool MeshDomain(Mesh& mesh, Outline outline, int domain, const Box3d& box,
                              SurfaceIndex& index) {
  Box3d outlineBox = Box3d::Empty();
  for (const IndexPair& line : outline) outlineBox.AddPoint(mesh.points[line.i1]);
  BoundedMesher mesher(box, outlineBox);
  for (const IndexPair& line : outline) {
    const int from = mesher.AddPoint(mesh.points[line.i1], line.i1);
    const int to = mesher.AddPoint(mesh.points[line.i2], line.i2);
    mesher.addboundaryelement(from, to, planeInfo, planeInfo);
  }
  return mesher.MeshSurface(mesh, mesh.globalH, domain, index);
}

/// Returns the first domain that stays open, or 0.
int MeshDomains(Mesh& mesh, const Table<IndexPair>& outlines, const Box3d& box) {
  SurfaceIndex index(mesh);
  int firstOpen = 0;
  for (const int domain : outlines.Indices()) {
    if (outlines[domain].empty() || StopRequested()) continue;
    PrintMessage(3, "Meshing domain ", domain);
    if (!MeshDomain(mesh, outlines[domain], domain, box, index) && firstOpen == 0) {
      firstOpen = domain;
    }
  }
  return firstOpen;
}

/// The lines at which the fronts have stopped: those with no element on their left.
Array<IndexPair> OpenLines(const Mesh& mesh, const Table<IndexPair>& outlines) {
  IndexMap<IndexPair, bool> unmatched;  // the elements' edges, until they turn out to be outline
  for (const SurfaceElement& element : mesh.surfaceElements) {
    for (const IndexPair edge : element.Edges()) unmatched.Set(edge, true);
  }
  Array<IndexPair> open;
  for (const int domain : outlines.Indices()) {
    for (const IndexPair& line : outlines[domain]) {
      if (bool* const isUnmatched = unmatched.Find(line)) {
        *isUnmatched = false;
      } else {
        open.Append(line);
      }
    }
  }
  for (const auto& [edge, isUnmatched] : unmatched) {
    if (isUnmatched && !unmatched.Used(edge.Reversed())) open.Append(edge.Reversed());
  }
  return open;
}

/// The sizes for the next attempt: those of this one, and smaller ones at the open lines.
MeshSizeTree SizesAfterFailure(const Mesh& mesh, const Array<IndexPair>& openLines) {
  MeshSizeTree sizes = *mesh.meshSizeTree;
  for (const IndexPair& line : openLines) {
    const Point3d& from = mesh.points[line.i1];
    const Point3d& to = mesh.points[line.i2];
    for (const Point3d& p : {from, Center(from, to), to}) {
      sizes.SetH(p, std::min(openLineShare * Dist(from, to), formerSizeShare * mesh.GetH(p)));
    }
  }
  return sizes;
}

/// Puts a mesh of all domains into the slot.
///
/// At first each curve is cut without regard to the others. But no rule builds on a segment that is
/// many times longer than its neighbour, or than the domain is wide, so when a domain stays open
/// the curves are cut again to fit the size tree.
MeshingOutcome FillDomains(const SplineGeometry2d& geometry, MeshSlot& slot, double h) {
  std::optional<Box3d> box;
  std::optional<MeshSizeTree> limits;
  for (int attempt = 1;; ++attempt) {
    const auto fresh = std::make_shared<Mesh>();
    Mesh& mesh = *fresh;
    mesh.dimension = 2;
    slot.Replace(fresh);

    if (!geometry.PartitionBoundary(h, mesh, limits ? &*limits : nullptr)) {
      return MeshingOutcome::Failed;
    }
    const Table<IndexPair> outlines = CollectOutlines(mesh);
    for (const int domain : outlines.Indices()) mesh.AddFaceDescriptor({domain, 0, 0, 0});
    if (!CheckCrossings(mesh) || !CheckCoincidentFlanks(mesh) || !CheckOutlines(mesh, outlines)) {
      return MeshingOutcome::Failed;
    }

    if (!box) box = AnnounceBox(geometry);
    mesh.SetLocalH(box->PMin(), box->PMax(), sizeGrading);
    if (limits) mesh.meshSizeTree = std::move(limits);
    mesh.SetGlobalH(h);
    mesh.CalcLocalH();

    const int openDomain = MeshDomains(mesh, outlines, *box);
    if (StopRequested()) return MeshingOutcome::Stopped;
    if (openDomain == 0) return MeshingOutcome::Done;
    const Array<IndexPair> openLines = OpenLines(mesh, outlines);
    if (attempt == mostAttempts || openLines.Size() > mostOpenLines) {
      PrintError("Domain ", openDomain, " could not be meshed",
                 TroubleOf(mesh, outlines[openDomain]));
      return MeshingOutcome::Failed;
    }
    PrintMessage(2, "Domain ", openDomain, " stays open; trying again with smaller elements");
    limits = SizesAfterFailure(mesh, openLines);
  }
}

}  // namespace

MeshingOutcome GenerateMesh2d(const SplineGeometry2d& geometry, MeshSlot& slot,
                              const MeshingParameters& parameters) {
  PrintMessage(1, "Generate Mesh from spline geometry");
  const MeshingOutcome outcome = FillDomains(geometry, slot, parameters.meshsize);
  if (outcome != MeshingOutcome::Done) return outcome;

  const std::shared_ptr<Mesh> mesh = slot.Get();
  Optimize2d(*mesh);
  mesh->Compress();
  if (StopRequested()) return MeshingOutcome::Stopped;
  return VerifyMesh(*mesh) ? MeshingOutcome::Done : MeshingOutcome::Failed;
}

void Optimize2d(Mesh& mesh) {
  mesh.BuildSurfaceTables();
  const int domainCount = LargestDomain(mesh);
  SurfaceIndex index(mesh);
  MeshOptimize2d optimizer;
  optimizer.surfaceIndex = &index;

  for (int sweep = 0; sweep < passSweeps; ++sweep) {
    for (const char letter : passLetters) {
      if (StopRequested()) return;
      if (letter != 's' && letter != 'S') {
        optimizer.RunPass(mesh, letter);
        continue;
      }
      // Once for each domain; but a pass that changes nothing would change nothing again.
      const auto criterion = letter == 's' ? SwapCriterion::Topological : SwapCriterion::Metric;
      for (int i = 0; i < domainCount; ++i) {
        if (!optimizer.EdgeSwapping(mesh, criterion)) break;
      }
    }
  }
}

}  // namespace kelmor
