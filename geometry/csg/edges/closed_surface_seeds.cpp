#include "geometry/csg/edges/closed_surface_seeds.h"

#include <algorithm>

#include "foundation/containers/index_bit_set.h"
#include "foundation/messages/job_status.h"
#include "geometry/csg/analysis/face_probe.h"
#include "geometry/csg/model/csg_model.h"
#include "mesh/mesh.h"

namespace kelmor {

namespace {

// A surface without edges is a face everywhere or nowhere, but other surfaces may touch it at the
// points that a designer thinks of. It is judged a step away from those, along nothing drawn.
constexpr Vec3d obliqueStep(0.2137, 0.5519, 0.3761);
constexpr double probeReach = 1e-4;

/// A segment with the surface and the domains of the face, if the surface is one.
std::optional<Segment> FaceOfClosedSurface(const CsgModel& model, int number) {
  const Surface& surface = *model.GetSurface(number);
  Point3d p = surface.AnyPoint() + obliqueStep / surface.CurvatureBound();
  surface.ProjectPoint(p);

  Segment segment;
  for (int k = 1; k <= model.GetNTopLevelEntries(); ++k) {
    const TopLevelEntry& entry = model.GetTopLevelEntry(k);
    const SubSolid tangential = entry.solid->TangentialSolid(p);
    if (!tangential) continue;
    if (entry.surface) {
      const int sheet = model.GetSurfaceNumber(*entry.surface);
      if (model.AreIdenticSurfaces(sheet, number)) segment.tlosurf = k;
      continue;
    }
    const SolidSide side = FaceProbe(model, *tangential, p).SideAt(number, p, probeReach);
    if (side == SolidSide::None) continue;
    (side == SolidSide::Inner ? segment.domin : segment.domout) = k;
    segment.tlosurf = k;
  }
  if (segment.tlosurf == 0) return std::nullopt;

  segment.si = segment.surfnr1 = number;
  segment.geominfo1 = segment.geominfo2 = 1;
  return segment;
}

}  // namespace

void SeedClosedSurfaces(const CsgModel& model, double h, Mesh& mesh) {
  IndexBitSet hasSegments(model.GetNSurfaces());
  for (const Segment& segment : mesh.segments) hasSegments.Add(segment.si);

  for (int number = 1; number <= model.GetNSurfaces() && !StopRequested(); ++number) {
    const Surface& surface = *model.GetSurface(number);
    if (!surface.IsClosed() || model.Representative(number) != number || hasSegments.IsIn(number)) {
      continue;
    }
    std::optional<Segment> segment = FaceOfClosedSurface(model, number);
    if (!segment) continue;

    const Point3d p = surface.AnyPoint();
    const double size = std::min(mesh.GetH(p), surface.LocalMeshSize(p, h));
    Point3d q = p + size * surface.UnitNormal(p).GetNormal();
    surface.ProjectPoint(q);
    segment->p1 = mesh.AddPoint(p);
    segment->p2 = mesh.AddPoint(q);
    mesh.AddSegment(*segment);
    std::swap(segment->p1, segment->p2);
    mesh.AddSegment(*segment);
  }
}

}  // namespace kelmor
