/*
 * Feeds the mesh-size tree, which tells how large elements may be at each place, and answers
 * queries from it. Sizes given by a caller and sizes derived from the present mesh both end in
 * RestrictLocalH, which drops unusable values and makes a tree if there is none. Lines are broken
 * up into points on the way there. Queries cap the tree's answer with the global size, which also
 * stands in when no tree exists.
 */
#include <ostream>

#include "foundation/geometry/curvature.h"
#include "foundation/messages/job_status.h"
#include "foundation/messages/messages.h"
#include "foundation/messages/sync_lock.h"
#include "mesh/mesh.h"
#include "mesh/meshing_parameters.h"

namespace kelmor {
namespace {

// Of a tree that is made only because a restriction finds none.
constexpr double fallbackGrading = 0.8;

// A line of more elements than this would fill the memory with cells before it could be meshed.
constexpr double mostElementsOnLine = 1e5;

/// A command in the window's thread may still see the stop request of an earlier job.
bool IsJobStopping() { return StopRequested() && OnWorkerThread(); }

// The grading counts only if the tree is made here. Once RestrictLocalH has made one with the
// fallback value, CalcLocalH goes on with that tree and its own grading has no effect.
MeshSizeTree& EnsureSizeTree(Mesh& mesh, double grading) {
  if (!mesh.meshSizeTree) {
    const Box3d box = mesh.GetBox();
    mesh.SetLocalH(box.PMin(), box.PMax(), grading);
  }
  return *mesh.meshSizeTree;
}

// Takes the first three nodes only, so for a quadrilateral this is the centre of one of its
// halves.
Point3d CentreOf(const Mesh& mesh, const SurfaceElement& element) {
  return Center(mesh.points[element.PNum(1)], mesh.points[element.PNum(2)],
                mesh.points[element.PNum(3)]);
}

/// An edge between identified points spans a thin layer, and says nothing about the size along it.
double LongestFreeEdge(const Mesh& mesh, const SurfaceElement& element) {
  // Stays 0 if every edge joins identified points; the usability test in RestrictLocalH then has
  // to deal with that value.
  double longest = 0;
  for (const IndexPair edge : element.Edges()) {
    if (mesh.GetIdentificationSym(edge.i1, edge.i2) != 0) continue;
    longest = std::max(longest, Dist(mesh.points[edge.i1], mesh.points[edge.i2]));
  }
  return longest;
}

/// The first point of the element that is not on the edge, or 0.
int PointOffEdge(const SurfaceElement& element, const IndexPair& edge) {
  for (const int point : element.Corners()) {
    if (!edge.Contains(point)) return point;
  }
  return 0;
}

}  // namespace

void Mesh::SetGlobalH(double h) {
  if (IsUsableSize(h)) globalH = h;
}

void Mesh::SetLocalH(const Point3d& pmin, const Point3d& pmax, double grading) {
  *debugOut << "set localh to box " << pmin << " - " << pmax << '\n';
  const SyncLock lock(mutex);
  // Replaces a tree that exists already, together with all the restrictions in it.
  meshSizeTree.emplace(pmin, pmax, grading);
}

void Mesh::RestrictLocalH(const Point3d& p, double h) {
  if (!IsUsableSize(h)) return;
  if (!meshSizeTree) PrintWarning("RestrictLocalH called, creating mesh-size tree");
  const SyncLock lock(mutex);
  // May call SetLocalH, which takes the same lock a second time.
  EnsureSizeTree(*this, fallbackGrading).SetH(p, h);
}

void Mesh::RestrictLocalHLine(const Point3d& p1, const Point3d& p2, double h) {
  if (!IsUsableSize(h)) return;
  const double elements = Dist(p1, p2) / h;
  // Written as a negation so that a quotient that is not a number is turned away too. It also
  // keeps the cast below within the range of int.
  if (!(elements <= mostElementsOnLine)) {
    PrintWarning("mesh size ", h, " is too small for the line ", p1, " - ", p2, " and is ignored");
    return;
  }
  // The spacing stays below `h`: a line of length 10 with a size of 3 gives 3 + 2 = 5 steps of
  // length 2, and so six points with both ends. A line of no length still has 2 steps, so the
  // division below is sound.
  const int steps = static_cast<int>(elements) + 2;
  for (int i = 0; i <= steps; ++i) {
    RestrictLocalH(p1 + (static_cast<double>(i) / steps) * (p2 - p1), h);
  }
}

// Faces and edges are resolved to their elements and segments by calling this function again, and
// the inner call leaves out deleted ones. A number out of range does nothing.
void Mesh::RestrictLocalHAt(SizeSelection kind, int number, double h) {
  switch (kind) {
    case SizeSelection::Face:
      for (const int i : surfaceElements.Indices()) {
        if (surfaceElements[i].index == number) {
          RestrictLocalHAt(SizeSelection::SurfaceElement, i, h);
        }
      }
      break;
    case SizeSelection::Edge:
      for (const int i : segments.Indices()) {
        if (segments[i].edgenr == number) RestrictLocalHAt(SizeSelection::Segment, i, h);
      }
      break;
    case SizeSelection::SurfaceElement:
      if (surfaceElements.InRange(number) && !surfaceElements[number].IsDeleted()) {
        RestrictLocalH(CentreOf(*this, surfaceElements[number]), h);
      }
      break;
    case SizeSelection::Point:
      if (points.InRange(number)) RestrictLocalH(points[number], h);
      break;
    case SizeSelection::Segment:
      if (segments.InRange(number) && !segments[number].IsDeleted()) {
        RestrictLocalHLine(points[segments[number].p1], points[segments[number].p2], h);
      }
      break;
  }
}

void Mesh::GetH(const Array<Point3d>& places, Array<double>& sizes) const {
  // Without a tree this is already the answer.
  sizes.Assign(places.Size(), globalH);
  if (meshSizeTree) meshSizeTree->GetH(places, sizes);
  for (double& size : sizes) size = std::min(globalH, size);
}

double Mesh::GetMinH(const Point3d& pmin, const Point3d& pmax) const {
  return meshSizeTree ? std::min(globalH, meshSizeTree->GetMinH(pmin, pmax)) : globalH;
}

void Mesh::CalcLocalH() {
  EnsureSizeTree(*this, meshingParameters.grading);
  PrintMessage(3, "CalcLocalH: ", points.Size(), " Points ", volumeElements.Size(), " Elements ",
               surfaceElements.Size(), " Surface Elements");

  // Asks for twice the edge's length at its middle: an edge of length 1 allows a size of 2 there.
  const auto restrictAtEdge = [this](int a, int b) {
    RestrictLocalH(Center(points[a], points[b]), 2 * Dist(points[a], points[b]));
  };
  for (const SurfaceElement& element : surfaceElements) {
    // What has been restricted up to here stays in the tree.
    if (IsJobStopping()) return;
    if (element.IsDeleted()) continue;
    if (element.NumCorners() == 3) {
      // With free edges of 3, 4 and 5 the size is 5; if the longest joins identified points, it is
      // 4.
      RestrictLocalH(CentreOf(*this, element), LongestFreeEdge(*this, element));
    } else {
      // Only this pair of opposite sides counts; the other two have no say.
      restrictAtEdge(element.PNum(1), element.PNum(2));
      restrictAtEdge(element.PNum(3), element.PNum(4));
    }
  }
  for (const Segment& segment : segments) {
    if (!segment.IsDeleted() && GetIdentificationSym(segment.p1, segment.p2) == 0) {
      restrictAtEdge(segment.p1, segment.p2);
    }
  }
}

void Mesh::CalcLocalHFromSurfaceCurvature(double factor) {
  PrintMessage(3, "Calculating local h from Surface curvature");
  EnsureSizeTree(*this, meshingParameters.grading);

  // The surface has a true edge at a segment, however sharply it bends there.
  constexpr int onSegment = -1;
  IndexMap<IndexPair, int> firstElementAt;
  for (const Segment& segment : segments) {
    if (!segment.IsDeleted()) {
      // The key is sorted because two neighbours may run along their common edge in opposite
      // directions.
      firstElementAt[IndexPair(segment.p1, segment.p2).Sorted()] = onSegment;
    }
  }

  for (const int i : surfaceElements.Indices()) {
    if (IsJobStopping()) return;
    const SurfaceElement& element = surfaceElements[i];
    if (element.IsDeleted()) continue;
    for (int k = 1; k <= 3; ++k) {
      const IndexPair edge = IndexPair(element.PNum(k), element.PNumMod(k + 1)).Sorted();
      int& neighbour = firstElementAt[edge];
      // A new entry is 0, which is no element's number. If elements 5 and 9 share an edge, 5
      // enters itself and moves on, and 9 then finds 5 and measures the bend between them.
      if (neighbour == 0) neighbour = i;
      if (neighbour == i || neighbour == onSegment) continue;

      const int tip = PointOffEdge(element, edge);
      const int otherTip = PointOffEdge(surfaceElements[neighbour], edge);
      if (tip == 0 || otherTip == 0) continue;
      const Point3d& a = points[edge.i1];
      const Point3d& b = points[edge.i2];
      // A larger factor gives a finer mesh: a radius of 10 and a factor of 2 ask for a size of 5
      // along the edge.
      RestrictLocalHLine(a, b, EdgeCurvatureRadius(a, b, points[tip], points[otherTip]) / factor);
    }
  }

  for (const Segment& segment : segments) {
    if (segment.IsDeleted()) continue;
    const Point3d& a = points[segment.p1];
    const Point3d& b = points[segment.p2];
    // Here the size is the segment's length itself, half of what CalcLocalH asks for at the same
    // place.
    RestrictLocalH(Center(a, b), Dist(a, b));
  }
}

}  // namespace kelmor
