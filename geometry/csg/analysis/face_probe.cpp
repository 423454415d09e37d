#include "geometry/csg/analysis/face_probe.h"

#include <algorithm>
#include <cmath>

#include "geometry/csg/analysis/surface_intersection.h"
#include "geometry/csg/model/csg_model.h"

namespace kelmor {

namespace {

// Beyond the farthest that an edge is followed when nothing touches it.
constexpr double surfaceNearMargin = 2e-3;
constexpr double tangentCosine = 1e-4;

// The probe leaves the vertex, then the edge, then the face, each time by this part of the step
// before, or less where another surface is in the way.
constexpr double stepRatio = 0.1;
// Tangent surfaces are judged this part of their radius from the edge. By then they have parted by
// more than the rounding of the numbers that define them.
constexpr double tangentStepFraction = 0.01;

}  // namespace

FaceProbe::FaceProbe(const CsgModel& csgModel, const Solid& tangential, const Point3d& p)
    : model(csgModel), solid(tangential) {
  const double nearMargin = surfaceNearMargin * model.LengthScale();
  GetSurfacesInBox(solid, Enlarged(Box3d(p), nearMargin), surfaces);
  const double margin = TangentStep(p) / stepRatio;
  if (margin > nearMargin) GetSurfacesInBox(solid, Enlarged(Box3d(p), margin), surfaces);
}

double FaceProbe::TangentStep(const Point3d& q) const {
  Array<int> through = surfaces;
  through.DeleteIf([&](int number) {
    return std::abs(DistanceEstimate(*model.GetSurface(number), q)) > model.BoundaryEps();
  });
  double curvature = 0;
  for (const int a : through) {
    const Surface& surface = *model.GetSurface(a);
    for (const int b : through) {
      if (!model.AreIdenticSurfaces(a, b) && SurfacesTouch(surface, *model.GetSurface(b), q)) {
        curvature = std::max(curvature, surface.CurvatureBoundNear(q, 0));
      }
    }
  }
  return curvature > 0 ? tangentStepFraction / curvature : 0;
}

SolidSide FaceProbe::SideAt(int surface, const Point3d& q, double reach) const {
  // The step must clear the twins of this surface, and stop short of every other.
  double longest = stepRatio * reach;
  double shortest = 0;
  for (const int other : surfaces) {
    const double distance = std::abs(DistanceEstimate(*model.GetSurface(other), q));
    if (model.AreIdenticSurfaces(other, surface)) {
      shortest = std::max(shortest, 2 * distance);
    } else {
      longest = std::min(longest, 0.5 * distance);
    }
  }
  const Vec3d step = std::max(longest, shortest) * model.GetSurface(surface)->UnitNormal(q);
  const bool behind = solid.ContainsPoint(q - step, 0);
  const bool inFront = solid.ContainsPoint(q + step, 0);
  if (behind == inFront) return SolidSide::None;
  return behind ? SolidSide::Inner : SolidSide::Outer;
}

SolidSide FaceProbe::SideAt(int surface, const Point3d& q) const {
  return SideAt(surface, q, shortReach * model.LengthScale());
}

Array<FaceAtEdge> FaceProbe::FacesAt(const Point3d& q, const Vec3d& t, double clearance) const {
  double reach =
      std::max(std::min(stepRatio * clearance, shortReach * model.LengthScale()), TangentStep(q));
  for (const int other : surfaces) {
    const double distance = std::abs(DistanceEstimate(*model.GetSurface(other), q));
    if (distance > model.BoundaryEps()) reach = std::min(reach, 0.5 * distance);
  }

  Array<FaceAtEdge> faces;
  Array<int> tried;
  for (const int member : surfaces) {
    const int number = model.Representative(member);
    const Surface& surface = *model.GetSurface(number);
    if (tried.Contains(number) || std::abs(DistanceEstimate(surface, q)) > model.BoundaryEps() ||
        std::abs(surface.UnitNormal(q) * t) > tangentCosine) {
      continue;
    }
    tried.Append(number);

    const Vec3d left = LeftOf(t, surface.UnitNormal(q));
    for (const bool reversed : {false, true}) {
      Point3d inFace = q + (reversed ? -reach : reach) * left;
      surface.ProjectPoint(inFace);
      const SolidSide side = SideAt(number, inFace, reach);
      if (side != SolidSide::None) faces.Append({number, reversed, side});
    }
  }
  return faces;
}

}  // namespace kelmor
