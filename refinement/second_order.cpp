/*
 * Gives a mesh middle nodes, and mends tetrahedra that curving has inverted. MakeSecondOrder asks
 * one SplitEdges table for the nodes, so elements that share an edge share its node;
 * MakeValidSecondOrder runs it and EaseCurving as one unit. RepairIllegalElements takes a mesh
 * that already has its nodes: through one SecondOrderRepair it flags the illegal elements, curves
 * the boundary in steps and reports what is still bad.
 */
#include <algorithm>
#include <string>

#include "foundation/messages/job_status.h"
#include "foundation/messages/messages.h"
#include "foundation/messages/sync_lock.h"
#include "mesh/all_or_nothing.h"
#include "meshing/optimize/volume_optimizer.h"
#include "refinement/boundary_blend.h"
#include "refinement/ease_curving.h"
#include "refinement/element_kinds.h"
#include "refinement/middle_nodes.h"
#include "refinement/refinement.h"
#include "refinement/split_edges.h"

namespace kelmor {
namespace {

constexpr int mostSteps = 100;
// An element that even so short a step inverts is given up, or it would hold back all the others.
constexpr double hopelessStep = 0.0001;
constexpr double wholeWay = 0.99999999;

// Existing middle nodes must be in the table before the first edge is asked for, or a linear
// element beside a curved one would get a second node on their common edge.
void AdoptMiddleNodes(const Mesh& mesh, SplitEdges& edges) {
  const auto adopt = [&](int a, int b, int middle) { edges.Adopt(a, b, middle); };
  for (const Segment& segment : mesh.segments) {
    if (segment.middle != 0) adopt(segment.p1, segment.p2, segment.middle);
  }
  for (const SurfaceElement& element : mesh.surfaceElements) {
    ForEachMiddleNode(element, triangleEdges, adopt);
  }
  for (const Element& element : mesh.volumeElements) ForEachMiddleNode(element, tetEdges, adopt);
}

// Holds the progress of one repair. `givenUp` is sized once and goes by element number, so
// elements must not be added, removed or renumbered while it lives.
class SecondOrderRepair {
public:
  explicit SecondOrderRepair(Mesh& target) : mesh(target), givenUp(mesh.volumeElements.Size()) {}

  /// Sets `flags.bad` on just the illegal elements that are not given up; returns their number.
  int FlagIllegal() {
    int count = 0;
    for (const int i : mesh.volumeElements.Indices()) {
      JobPause::Offer();
      mesh.volumeElements[i].flags.bad = !givenUp.Test(i) && IsIllegal(i);
      count += mesh.volumeElements[i].flags.bad;
    }
    return count;
  }

  /// Curves the boundary in steps as long as the elements bear, and smooths after each.
  void CurveInSteps(const Array<IndexPair>& parents) {
    BoundaryBlend blend(mesh, parents);
    *debugOut << "bpoints:\n";
    for (const int point : mesh.points.Indices()) {
      if (blend.IsOnBoundary(point)) *debugOut << point << '\n';
    }

    while (stepsLeft > 0 && reached < wholeWay && !StopRequested()) {
      // The step counts from what has been reached, and doubles after a success. It starts at 0.5,
      // so the first try is 1, the whole way; failures then lead to 0.5, 0.25 and so on.
      lambda = std::min(2 * lambda, 1.0);
      while (!TryStep(blend) && stepsLeft > 0 && !StopRequested()) lambda /= 2;
      mesh.BuildSurfaceTables();
      VolumeOptimizer(mesh).ImproveMeshJacobian(VolumeGoal::BadJacobians);
      // With 0.5 reached, a step of 0.5 gives 0.5 + 0.5 * 0.5 = 0.75. The next step starts from
      // the mesh accepted below, so the two must stay together.
      reached = Fraction();
      blend.Accept();
    }
    if (reached < wholeWay)
      PrintWarning("the boundary has reached only ", reached, " of its curvature");
  }

  /// Flags and names what was given up or is illegal after all. Returns whether there is none.
  bool Report() {
    bool valid = true;
    for (const int i : mesh.volumeElements.Indices()) {
      JobPause::Offer();
      // What was given up counts as bad even if smoothing has mended it since. The loop goes on
      // after the first bad element, so that each one is flagged and named.
      const bool bad = givenUp.Test(i) || IsIllegal(i);
      mesh.volumeElements[i].flags.bad = bad;
      if (bad) OutputMessage(Join("illegal element: ", i, "\n"));
      valid = valid && !bad;
    }
    return valid;
  }

private:
  bool IsIllegal(int i) const { return HasIllegalJacobian(mesh.volumeElements[i], mesh.points); }

  /// How far the boundary is curved with the step `lambda` from what has been reached.
  double Fraction() const { return lambda + (1 - lambda) * reached; }

  bool TryStep(BoundaryBlend& blend) {
    --stepsLeft;
    OutputMessage(Join("lam = ", lambda, "\ntrying: ", Fraction(), "\n"));
    blend.Place(lambda);
    const int illegal = FlagIllegal();
    // After 14 halvings from 1 the step is about 0.00006, below hopelessStep. The count above
    // still includes these elements, so this try fails; the next one passes over them.
    for (const int i : mesh.volumeElements.Indices()) {
      if (lambda < hopelessStep && mesh.volumeElements[i].flags.bad) givenUp.Set(i);
    }
    OutputMessage(Join("wrongels = ", illegal, "\n"));
    return illegal == 0;
  }

  Mesh& mesh;
  BitArray givenUp;
  int stepsLeft = mostSteps;
  double lambda = 0.5;
  double reached = 0;
};

}  // namespace

void Refinement::MakeSecondOrder(Mesh& mesh) const {
  const SyncLock lock(mesh.mutex);
  DropDeletedRecords(mesh);
  SplitEdges edges(mesh, *this, mesh.points.Size() + 5);
  AdoptMiddleNodes(mesh, edges);

  int linear = 0;
  // New points are numbered in the order in which their edges are first asked for, so swapping
  // these loops would renumber them. Segments come first and fix their points, which the faces
  // then leave in place.
  for (Segment& segment : mesh.segments) segment.middle = edges.OnSegment(segment);
  for (SurfaceElement& element : mesh.surfaceElements) {
    if (element.np == 3) element = edges.WithMiddleNodes(element);
    linear += element.np == element.NumCorners();
  }
  for (Element& element : mesh.volumeElements) {
    if (element.IsTet()) element = edges.WithMiddleNodes(element);
    linear += element.np == element.NumCorners();
  }
  if (linear > 0) PrintWarning(linear, " elements that are no triangles or tetrahedra stay linear");

  edges.IdentifyNewPoints();
  edges.EnterParents(mesh.parentPairs);
  mesh.UpdateNumVertices();
  mesh.RenewTimeStamp();
}

bool Refinement::MakeValidSecondOrder(Mesh& mesh) const {
  using enum ElementType;
  // Kl_Split2Tets splits prisms, pyramids and quadrilaterals, but no hexahedron.
  const bool splittable =
      std::none_of(mesh.volumeElements.begin(), mesh.volumeElements.end(),
                   [](const Element& e) { return !e.IsDeleted() && e.type == Hexahedron; });
  const std::string_view remedy =
      splittable ? ". Splitting prisms, pyramids and quadrilaterals into tetrahedra and triangles "
                   "first (Kl_Split2Tets) gives a conforming mesh"
                 : ". Kelmor cannot split hexahedra into tetrahedra, so such a mesh stays linear";
  if (!CanHandle("second order", mesh, {Triangle, Triangle6, Tet, Tet10},
                 std::string(": their edges would get no middle nodes, and the mesh would not "
                             "conform") +
                     std::string(remedy))) {
    return false;
  }
  return AllOrNothing(mesh, [&] {
    MakeSecondOrder(mesh);
    return EaseCurving(mesh);
  });
}

bool Refinement::ValidateSecondOrder(Mesh& mesh) {
  PrintMessage(3, "Validate mesh");
  // The parents come from volume elements alone: a middle node that only segments or surface
  // elements use gets (0, 0).
  return RepairIllegalElements(mesh, ParentsOfMiddleNodes(mesh, mesh.volumeElements, tetEdges));
}

bool Refinement::RepairIllegalElements(Mesh& mesh, const Array<IndexPair>& parents) {
  return AllOrNothing(mesh, [&] {
    SecondOrderRepair repair(mesh);
    const int illegal = repair.FlagIllegal();
    // A mesh without illegal elements keeps its time stamp.
    if (illegal == 0) return true;

    OutputMessage(Join("WARNING: ", illegal, " illegal elements found\n"));
    repair.CurveInSteps(parents);
    const bool valid = repair.Report();
    mesh.RenewTimeStamp();
    if (!valid) PrintError("some second-order elements could not be made valid");
    return valid;
  });
}

}  // namespace kelmor
