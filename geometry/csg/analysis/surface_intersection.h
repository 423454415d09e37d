#pragma once

#include <array>
#include <optional>

#include "geometry/csg/primitives/surface.h"

// The delicate arithmetic of the special-point search: where two or three surfaces meet.
// `scale` is the model's length scale (`CsgModel::LengthScale`), by which every fixed length of a
// tolerance is multiplied.

namespace kelmor {

/// The Frobenius norm, which bounds the spectral one.
double Norm(const Matrix3& m);

/// The expansion of a surface about a point, good for the given radius.
struct SurfaceSample : SurfaceExpansion {
  SurfaceSample(const Surface& sampled, const Point3d& p, double radius = 0);

  const Surface* surface;
  double hessianNorm;  ///< A bound within the radius; 0 only for a plane.
};

/// True only if the surfaces have no common point within `radius` of the point sampled.
bool PairMisses(const SurfaceSample& a, const SurfaceSample& b, double radius, double scale);
bool TripleMisses(const SurfaceSample& a, const SurfaceSample& b, const SurfaceSample& c,
                  double radius, double scale);

/// Whether Newton's method converges from the point sampled, and what it finds is all that the
/// surfaces have in common within `radius`: one gently bent arc, or one point.
bool PairConverges(const SurfaceSample& a, const SurfaceSample& b, double radius);
bool TripleConverges(const SurfaceSample& a, const SurfaceSample& b, const SurfaceSample& c,
                     double radius);

/// Whether the way from the box's centre to the common curve meets parallel normals.
bool PairDegenerate(const Surface& s1, const Surface& s2, const SubdivBox3d& box, double scale);
/// Whether the three normals lie in one plane.
bool TripleDegenerate(const SurfaceSample& a, const SurfaceSample& b, const SurfaceSample& c);

/// Whether all three pass through one curve near `centre`, the point sampled, as two equal pipes
/// and the plane of their mitre do.
bool TripleSharesCurve(const SurfaceSample& a, const SurfaceSample& b, const SurfaceSample& c,
                       const Point3d& centre, double radius, double scale);

/// Whether the normals at p are too nearly parallel to give the common curve a direction.
bool SurfacesTouch(const Surface& s1, const Surface& s2, const Point3d& p);

/// Newton's method for the common point, from x.
Point3d SolveTriple(const Surface& s1, const Surface& s2, const Surface& s3, Point3d x,
                    double scale);

/// A point near `centre`, the point sampled, at which the common curve of two of the surfaces
/// touches the third without crossing it, as the rim of a boss may touch the edge of its plate.
std::optional<Point3d> SolveTouchPoint(const SurfaceSample& a, const SurfaceSample& b,
                                       const SurfaceSample& c, const Point3d& centre, double scale);

/// The point at which the common curve turns back along the axis, if it does so within about
/// `radius` of its point x.
std::optional<Point3d> ExtremalCandidate(const Surface& s1, const Surface& s2, const Point3d& x,
                                         int axis, double radius, double scale);

/// A point near x at which two surfaces touch and yet cross, like two equal pipes whose axes meet.
/// Two branches of their common curve pass through it.
std::optional<Point3d> SolveBranchPoint(const Surface& s1, const Surface& s2, Point3d x,
                                        double scale);
/// The unit tangents of those branches; nothing where the surfaces touch without crossing.
std::optional<std::array<Vec3d, 2>> BranchDirections(const Surface& s1, const Surface& s2,
                                                     const Point3d& p);

/// The unit tangents of the two curves in which a surface through the tip of a cone cuts it;
/// nothing when they have only the tip or one line in common.
std::optional<std::array<Vec3d, 2>> TipDirections(const SurfaceTip& tip, const Surface& other);

/// The signed distance from the surface, to first order.
double DistanceEstimate(const Surface& surface, const Point3d& p);

}  // namespace kelmor
