/*
 * Decides whether a triangulated surface bounds a solid. CheckBoundsSolid first rejects a surface
 * whose status is not good and names the first faulty edge it finds. It then collects connected
 * shells by flood fill, sums a signed volume for each, and compares that sign with how deeply the
 * shell is nested in the others. The volume and nesting steps assume closed, consistently oriented
 * shells, so the status test must come first.
 */
#include "stl/topology/surface_checks.h"

#include <cmath>
#include <numbers>

#include "foundation/messages/messages.h"

namespace kelmor {
namespace {

// The edge's triangle1 sets the reference direction from point1 to point2, so a consistent
// triangle2 has to start at point2.
void ReportInconsistency(const STLTopology& surface) {
  const auto report = [&](const char* fault, int trig, const STLSide& side) {
    PrintError(surface.statustext, ": triangle ", trig, fault, " at the edge from ",
               surface.points[side.from], " to ", surface.points[side.to]);
  };
  for (const int trig : surface.triangles.Indices()) {
    for (const STLSide& side : surface.triangles[trig].Sides()) {
      const STLTopologyEdge& edge = surface.topedges[side.edge];
      if (edge.triangle2 == 0) return report(" has no neighbour", trig, side);
      if (trig == edge.triangle1) continue;
      if (trig != edge.triangle2) return report(" has more than one neighbour", trig, side);
      if (side.from == edge.point1) return report(" is turned against its neighbour", trig, side);
    }
  }
  PrintError(surface.statustext, ": the surface has no triangles");
}

/// A closed, connected piece of the surface.
struct Shell {
  Array<int> trigs;
  Box3d box = Box3d::Empty();
  double volume = 0;  ///< Negative when it faces inwards, as the wall of a cavity does.
};

Array<Shell> FindShells(const STLTopology& surface) {
  const STLRegions bodies = FindBodies(surface);
  Array<Shell> shells(bodies.count);
  for (const int trig : surface.triangles.Indices()) {
    Shell& shell = shells[bodies.regionOfTrig[trig]];
    shell.trigs.Append(trig);
    // The apex cancels out of the sum over a closed shell, and a point on the shell keeps the
    // terms small. The append above guarantees that trigs[1] exists.
    const Point3d apex = surface.triangles[shell.trigs[1]].centroid;
    const auto [a, b, c] = surface.triangles[trig].CornerPoints(surface.points);
    shell.volume += Determinant(a - apex, b - apex, c - apex) / 6;
    for (const Point3d& corner : {a, b, c}) shell.box.AddPoint(corner);
  }
  return shells;
}

/// The solid angle under which the shell is seen from `p`, in full spheres.
double WindingNumber(const STLTopology& surface, const Shell& shell, const Point3d& p) {
  if (!shell.box.Contains(p)) return 0;
  double halfAngles = 0;
  for (const int trig : shell.trigs) {
    const TriangleCorners corners = surface.triangles[trig].CornerPoints(surface.points);
    const Vec3d a = (corners[0] - p).Normalized();
    const Vec3d b = (corners[1] - p).Normalized();
    const Vec3d c = (corners[2] - p).Normalized();
    // atan2 yields half the signed solid angle of one triangle. Inside an outward-facing shell the
    // halves add up to 2 pi, giving 1; an inward-facing shell gives -1.
    halfAngles += std::atan2(Determinant(a, b, c), 1 + a * b + b * c + c * a);
  }
  return halfAngles / (2 * std::numbers::pi);
}

/// What is wrong with the way `shell` lies among the others; null when nothing is. A body must lie
/// in the void and a cavity in the material.
const char* ShellFault(const STLTopology& surface, const Array<Shell>& shells, const Shell& shell) {
  const double diameter = shell.box.Diameter();
  // The cubed diameter makes the limit independent of units: a diameter of 10 gives 1e-11.
  if (std::abs(shell.volume) <= 1e-14 * diameter * diameter * diameter) return "encloses no volume";

  // A body around the probe adds 1 and a cavity takes 1 away, so within a cavity of a body the
  // depth is 1 - 1 = 0, which is void. The shell itself is left out because the probe lies on it.
  double depth = 0;
  for (const Shell& other : shells) {
    if (&other == &shell) continue;
    depth += WindingNumber(surface, other, surface.triangles[shell.trigs[1]].centroid);
  }
  const bool inMaterial = depth > 0.5;
  if (shell.volume < 0 && !inMaterial) return "is turned inside out";
  if (shell.volume > 0 && inMaterial) return "lies within another body, but is no cavity";
  return nullptr;
}

}  // namespace

STLRegions FindRegions(const STLTopology& surface,
                       const std::function<bool(const STLSide&)>& isBorder) {
  STLRegions regions{.regionOfTrig = Array<int>(surface.triangles.Size())};
  Array<int> pending;
  for (const int seed : surface.triangles.Indices()) {
    if (regions.regionOfTrig[seed] != 0) continue;
    // Marking a triangle when it is pushed, not when it is popped, keeps it from being pushed
    // twice.
    regions.regionOfTrig[seed] = ++regions.count;
    pending.Append(seed);
    while (!pending.Empty()) {
      const STLTriangle& triangle = surface.triangles[pending.Last()];
      pending.DeleteLast();
      for (const STLSide& side : triangle.Sides()) {
        if (side.neighbour == 0 || regions.regionOfTrig[side.neighbour] != 0) continue;
        // This is asked from the side reached first, so a predicate that answers differently from
        // the two triangles makes the regions depend on the fill order.
        if (isBorder(side)) continue;
        regions.regionOfTrig[side.neighbour] = regions.count;
        pending.Append(side.neighbour);
      }
    }
  }
  return regions;
}

STLRegions FindBodies(const STLTopology& surface) {
  return FindRegions(surface, [](const STLSide& /*side*/) { return false; });
}

bool CheckBoundsSolid(const STLTopology& surface) {
  if (surface.status != STLStatus::Good) {
    ReportInconsistency(surface);
    return false;
  }
  const Array<Shell> shells = FindShells(surface);
  for (const Shell& shell : shells) {
    if (const char* fault = ShellFault(surface, shells, shell)) {
      PrintError("Orientation not ok: the surface with triangle ", shell.trigs[1], " at ",
                 surface.triangles[shell.trigs[1]].centroid, " ", fault);
      return false;
    }
  }
  return true;
}

}  // namespace kelmor
