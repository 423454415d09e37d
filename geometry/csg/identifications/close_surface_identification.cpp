/*
 * Matches the meshes on both sides of a thin layer. Pairs of edge points are judged by direction
 * and lean, mesh points are paired with the nearest one across, and those pairs then serve to lay
 * quadrilaterals on a side or to copy one surface's mesh to the other. Points must be paired
 * before faces, and faces before a mesh is copied.
 */
#include "geometry/csg/identifications/close_surface_identification.h"

#include <cmath>
#include <ostream>

#include "foundation/messages/messages.h"
#include "geometry/csg/analysis/special_points.h"
#include "geometry/csg/model/csg_model.h"
#include "geometry/csg/primitives/surface.h"

namespace kelmor {

namespace {

constexpr double acrossCosine = 0.9;
// Ends that share a side may lie farther askew: the side leans by up to 70 degrees from the normal.
constexpr double leaningSideCosine = 0.34;
constexpr double twinDirectionTolerance = 0.1;
// The edge between the ends of twins runs within a side: it meets the side's normal at 84 degrees
// at least, as a chord of a side that is curved does.
constexpr double sideCosine = 0.1;

}  // namespace

CloseSurfaceIdentification::CloseSurfaceIdentification(int number, const CsgModel& csgModel,
                                                       const Surface& first, const Surface& second)
    : Identification(number, csgModel, first, second, "closesurface") {}

void CloseSurfaceIdentification::Print(std::ostream& out) const {
  out << "CloseSurface Identifiaction, surfaces: " << s1.Name() << " - " << s2.Name() << '\n';
  s1.Print(out);
  s2.Print(out);
  out << '\n';
}

void CloseSurfaceIdentification::WriteDescription(std::ostream& out) const {
  out << "close surface " << s1.Name() << ' ' << s2.Name();
}

// Coincident points fail, as the comparison is strict. With q 1 along the normal and 0.4 sideways
// the cosine is 0.93 and passes; 0.5 sideways gives 0.89 and fails.
bool CloseSurfaceIdentification::LiesAcross(const Point3d& p, const Point3d& q) const {
  return std::abs((q - p) * s1.UnitNormal(p)) > acrossCosine * Dist(p, q);
}

// point.s1 and point.s2 are surface numbers, unlike the members s1 and s2, which are surfaces.
int CloseSurfaceIdentification::SideOf(const SpecialPoint& point, const Surface& face) const {
  const int surface = model.GetSurfaceNumber(face);
  return model.AreIdenticSurfaces(point.s1, surface) ? point.s2 : point.s1;
}

// The sign of the directions counts: opposite unit vectors differ by 2 and fail.
bool CloseSurfaceIdentification::AreParallel(const SpecialPoint& a, const SpecialPoint& b) const {
  return LiesAlong(a, s1) && LiesAlong(b, s2) && (a.v - b.v).Length() < twinDirectionTolerance;
}

bool CloseSurfaceIdentification::LeanAlongSide(const SpecialPoint& a, const SpecialPoint& b,
                                               double cosine) const {
  const int side = SideOf(a, s1);
  if (!model.AreIdenticSurfaces(side, SideOf(b, s2))) return false;
  // Straight across the layer, and not to a far part of a curved side.
  const Vec3d across = b.p - a.p;
  return std::abs(across * model.GetSurface(side)->UnitNormal(a.p)) <
             sideCosine * across.Length() &&
         std::abs(across * s1.UnitNormal(a.p)) > cosine * across.Length();
}

// A lean of up to about 26 degrees passes whatever the sides are; from there to about 70, both
// edges need the same side.
bool CloseSurfaceIdentification::Identifyable(const SpecialPoint& a, const SpecialPoint& b) const {
  return AreParallel(a, b) && (LiesAcross(a.p, b.p) || LeanAlongSide(a, b, leaningSideCosine));
}

// At a lean of 75 degrees the cosine is 0.26, above the 0 asked for here but below 0.34, so the
// pair is reported.
bool CloseSurfaceIdentification::LeansTooFar(const SpecialPoint& a, const SpecialPoint& b) const {
  return AreParallel(a, b) && !Identifyable(a, b) && LeanAlongSide(a, b, 0);
}

double CloseSurfaceIdentification::SteepestLean() { return std::acos(leaningSideCosine); }

bool CloseSurfaceIdentification::CrossesLayer(const SpecialPoint& a, const SpecialPoint& b) const {
  return (s1.IsOnSurface(a.p, boundaryEps) && s2.IsOnSurface(b.p, boundaryEps)) ||
         (s1.IsOnSurface(b.p, boundaryEps) && s2.IsOnSurface(a.p, boundaryEps));
}

// Steeper leans than LiesAcross admits are not paired here; points that already have a partner
// keep it.
void CloseSurfaceIdentification::IdentifyPoints(Mesh& mesh) const {
  PairNearest(
      mesh, [this](const Point3d& p) { return s1.IsOnSurface(p, boundaryEps); },
      [this](const Point3d& q) { return s2.IsOnSurface(q, boundaryEps); },
      [this](const Point3d& p, const Point3d& q) { return LiesAcross(p, q); }, "identify points ");
}

std::optional<std::string> CloseSurfaceIdentification::BuildSurfaceElements(
    Array<Segment>& boundary, Mesh& mesh, int face) const {
  if (const int count = BuildQuadLayer(boundary, mesh, face)) {
    OutputMessage(Join(" insert quad layer of ", count, " elements at face ", face));
    return std::nullopt;
  }
  // Reached when no quadrilateral fitted. The boundary stays as it is unless IdentifyFaces has
  // matched this face with one that already has elements; a copy that folds over returns a
  // message.
  return CopyFaceMesh(boundary, mesh, face);
}

}  // namespace kelmor
