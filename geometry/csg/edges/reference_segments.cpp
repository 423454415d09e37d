/*
 * Samples one point near the middle of a traced curve and asks the top-level entries which faces
 * they have along it. Solids answer through a `FaceProbe`, sheets through their surface and a test
 * of both its sides. The answers are merged by surface and direction, so one pattern can gather
 * its domains from several entries.
 */
#include "geometry/csg/edges/reference_segments.h"

#include <cmath>

#include "foundation/messages/messages.h"
#include "geometry/csg/analysis/face_probe.h"
#include "geometry/csg/edges/curve_tracer.h"
#include "geometry/csg/model/csg_model.h"

namespace kelmor {

namespace {

constexpr double tangentCosine = 1e-4;
// The faces are looked at near the middle of the edge, but not at it: a symmetric design is apt
// to touch the edge there.
constexpr double offCentre = 0.4371;

/// The faces of an entry that is only one surface of its solid. Such a sheet has no inside.
Array<FaceAtEdge> SheetFacesAt(const CsgModel& model, const Surface& sheet, const Solid& tangential,
                               const Point3d& p, const Vec3d& t) {
  const int number = model.Representative(model.GetSurfaceNumber(sheet));
  if (number == 0 || !sheet.IsOnSurface(p, model.BoundaryEps())) return {};
  const Vec3d normal = model.GetSurface(number)->UnitNormal(p);
  // A surface that holds the edge has its normal at right angles to the tangent; one that merely
  // crosses the edge at p gives no faces.
  if (std::abs(normal * t) > tangentCosine) return {};

  Array<FaceAtEdge> faces;
  const Vec3d left = LeftOf(t, normal);
  for (const bool reversed : {false, true}) {
    if (tangential.IsEdge(p, reversed ? -left : left, model.BoundaryEps()))
      faces.Append({number, reversed});
  }
  return faces;
}

// The reference holds only until the next call, which may append and so move the elements.
Segment& SegmentOf(const FaceAtEdge& face, Array<ReferenceSegment>& references) {
  for (ReferenceSegment& reference : references) {
    if (reference.segment.si == face.surface && reference.reversed == face.reversed) {
      return reference.segment;
    }
  }
  references.Append({Segment(), face.reversed});
  return references.Last().segment;
}

}  // namespace

Array<ReferenceSegment> MakeReferenceSegments(const CsgModel& model, const TracedCurve& curve,
                                              int edgeNumber) {
  const Surface& s1 = *model.GetSurface(curve.s1);
  const Surface& s2 = *model.GetSurface(curve.s2);
  // Indices start at 1: two points give the chord from 1 to 2, five the one from 2 to 3. Fewer
  // than two points would leave no chord.
  const int middle = curve.points.Size() / 2;
  const Vec3d chord = curve.points[middle + 1] - curve.points[middle];
  Point3d p = curve.points[middle] + offCentre * chord;
  ProjectToEdge(s1, s2, p);
  Vec3d t = EdgeTangent(s1, s2, p);
  // `reversed` is meant relative to the direction of tracing, which the chord follows.
  if (t * chord < 0) t = -t;
  *debugOut << "t = " << t << '\n';

  Array<ReferenceSegment> references;
  for (int number = 1; number <= model.GetNTopLevelEntries(); ++number) {
    const TopLevelEntry& entry = model.GetTopLevelEntry(number);
    const SubSolid tangential = entry.solid->TangentialSolid(p, model.BoundaryEps());
    if (!tangential) continue;
    const Array<FaceAtEdge> faces =
        entry.surface ? SheetFacesAt(model, *entry.surface, *tangential, p, t)
                      : FaceProbe(model, *tangential, p).FacesAt(p, t, offCentre * chord.Length());

    for (const FaceAtEdge& face : faces) {
      Segment& segment = SegmentOf(face, references);
      segment.edgenr = edgeNumber;
      segment.si = face.surface;
      segment.surfnr1 = curve.s1;
      segment.surfnr2 = curve.s2;
      if (entry.surface) segment.tlosurf = number;
      // Two solids that meet in a face share its pattern: with solid 1 on the inner and solid 2 on
      // the outer side, domin is 1 and domout 2.
      if (face.side == SolidSide::Inner) segment.domin = number;
      if (face.side == SolidSide::Outer) segment.domout = number;
      *debugOut << "add ref seg:si = " << segment.si << ", domin = " << segment.domin
                << ", domout = " << segment.domout << ", surfnr1/2 = " << curve.s1 << ", "
                << curve.s2 << ", inv = " << face.reversed << '\n';
    }
  }
  return references;
}

}  // namespace kelmor
