#include "geometry/csg/edges/seeds.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/containers/index_bit_set.h"
#include "foundation/messages/job_status.h"
#include "geometry/csg/analysis/face_probe.h"
#include "geometry/csg/model/csg_model.h"
#include "mesh/mesh.h"
#include "mesh/meshing_parameters.h"

namespace kelmor {

namespace {

// A surface without edges is a face everywhere or nowhere, but other surfaces may touch it at the
// points that a designer thinks of. It is judged a step away from those, along nothing drawn.
constexpr Vec3d obliqueStep(0.2137, 0.5519, 0.3761);

constexpr int leastRingPoints = 8;
// In mesh sizes; a wider ring would need slender triangles to close it.
constexpr double largestRing = 2;
// A ring stays within this part of the distance from its tip to the nearest mesh point.
constexpr double ringClearance = 0.3;

/// A segment with the surface and the domains of the face, if the surface is one at its point p.
/// Only a sheet is entered as the top-level surface.
std::optional<Segment> FaceAt(const CsgModel& model, int number, const Point3d& p) {
  Segment segment;
  for (int k = 1; k <= model.GetNTopLevelEntries(); ++k) {
    const TopLevelEntry& entry = model.GetTopLevelEntry(k);
    const SubSolid tangential = entry.solid->TangentialSolid(p, model.BoundaryEps());
    if (!tangential) continue;
    if (entry.surface) {
      const int sheet = model.GetSurfaceNumber(*entry.surface);
      if (model.AreIdenticSurfaces(sheet, number)) segment.tlosurf = k;
      continue;
    }
    const SolidSide side = FaceProbe(model, *tangential, p).SideAt(number, p);
    if (side == SolidSide::Inner) segment.domin = k;
    if (side == SolidSide::Outer) segment.domout = k;
  }
  if (segment.domin == 0 && segment.domout == 0 && segment.tlosurf == 0) return std::nullopt;

  segment.si = segment.surfnr1 = number;
  segment.geominfo1 = segment.geominfo2 = 1;
  return segment;
}

IndexBitSet SurfacesWithSegments(const CsgModel& model, const Mesh& mesh) {
  IndexBitSet surfaces(model.GetNSurfaces());
  for (const Segment& segment : mesh.segments) surfaces.Add(segment.si);
  return surfaces;
}

/// Segments tell the size tree about the faces at them, and through it about their neighbours.
/// A seed speaks for one spot only, so the curvature of its surface is entered all round.
void RestrictSizeAround(const Surface& surface, Mesh& mesh) {
  const double size = surface.LocalMeshSize(surface.AnyPoint(), mesh.globalH);
  if (!meshingParameters.localh || size >= mesh.globalH) return;
  TriangleApproximation samples;
  surface.ApproximateByTriangles(samples, {},
                                 2 * std::numbers::pi / (surface.CurvatureBound() * size));
  for (const Point3d& p : samples.points) mesh.RestrictLocalH(p, size);
}

/// The ring runs counter-clockwise as seen from beyond the tip.
Array<Point3d> RingAround(const SurfaceTip& tip, double radius, double h) {
  const Vec3d across1 = tip.axis.GetNormal();
  const Vec3d across2 = Cross(across1, tip.axis);
  const int count = std::max(leastRingPoints, static_cast<int>(2 * std::numbers::pi * radius / h));
  Array<Point3d> ring;
  for (int k = 0; k < count; ++k) {
    const double angle = 2 * std::numbers::pi * k / count;
    ring.Append(tip.p + (radius / tip.slope) * tip.axis +
                radius * (std::cos(angle) * across1 + std::sin(angle) * across2));
  }
  return ring;
}

void RingTip(const CsgModel& model, int number, const SurfaceTip& tip, double h, Mesh& mesh) {
  const Surface& surface = *model.GetSurface(number);
  const double size = std::min(mesh.GetH(tip.p), surface.LocalMeshSize(tip.p, h));
  double radius = std::min(1 / surface.CurvatureBoundNear(tip.p, 0), largestRing * size);
  const double sine = tip.slope / std::hypot(1.0, tip.slope);
  for (const Point3d& p : mesh.points) {
    radius = std::min(radius, ringClearance * sine * Dist(p, tip.p));
  }
  if (radius < FaceProbe::shortReach * model.LengthScale()) return;

  const Array<Point3d> ring = RingAround(tip, radius, size);
  std::optional<Segment> segment;
  for (const Point3d& p : ring) {
    segment = FaceAt(model, number, p);
    if (!segment) return;
  }

  const int first = mesh.points.Size() + 1;
  for (const Point3d& p : ring) mesh.AddPoint(p);
  for (int k = 0; k < ring.Size(); ++k) {
    segment->p1 = first + k;
    segment->p2 = first + (k + 1) % ring.Size();
    for (const bool facesTip : {true, false}) {
      segment->flags.alongEdge = facesTip;
      mesh.AddSegment(*segment);
      std::swap(segment->p1, segment->p2);
    }
  }
}

}  // namespace

void SeedClosedSurfaces(const CsgModel& model, double h, Mesh& mesh) {
  const IndexBitSet seeded = SurfacesWithSegments(model, mesh);
  for (int number = 1; number <= model.GetNSurfaces() && !StopRequested(); ++number) {
    const Surface& surface = *model.GetSurface(number);
    if (!surface.IsClosed() || model.Representative(number) != number || seeded.IsIn(number)) {
      continue;
    }
    const Point3d p = surface.AnyPoint();
    Point3d aside = p + obliqueStep / surface.CurvatureBound();
    surface.ProjectPoint(aside);
    std::optional<Segment> segment = FaceAt(model, number, aside);
    if (!segment) continue;
    RestrictSizeAround(surface, mesh);

    const double size = std::min(mesh.GetH(p), surface.LocalMeshSize(p, h));
    Point3d q = p + size * surface.UnitNormal(p).GetNormal();
    surface.ProjectPoint(q);
    segment->tlosurf = std::max({segment->tlosurf, segment->domin, segment->domout});
    segment->p1 = mesh.AddPoint(p);
    segment->p2 = mesh.AddPoint(q);
    mesh.AddSegment(*segment);
    std::swap(segment->p1, segment->p2);
    mesh.AddSegment(*segment);
  }
}

void RingTips(const CsgModel& model, double h, Mesh& mesh) {
  for (const int number : SurfacesWithSegments(model, mesh)) {
    if (const auto tip = model.GetSurface(number)->Tip()) RingTip(model, number, *tip, h, mesh);
  }
}

bool FacesTip(const Segment& segment) { return segment.surfnr2 == 0 && segment.flags.alongEdge; }

}  // namespace kelmor
