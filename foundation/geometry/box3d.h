#pragma once

#include <limits>

#include "foundation/geometry/vec3d.h"

namespace kelmor {

/// A closed, axis-parallel box.
struct Box3d {
  double minx = 0;
  double miny = 0;
  double minz = 0;
  double maxx = 0;
  double maxy = 0;
  double maxz = 0;

  constexpr Box3d() = default;
  /// The bounds are taken as they come, not sorted.
  constexpr Box3d(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax)
      : minx(xmin), miny(ymin), minz(zmin), maxx(xmax), maxy(ymax), maxz(zmax) {}
  /// The smallest box around the given points.
  constexpr explicit Box3d(const Point3d& p) : Box3d(p.x, p.x, p.y, p.y, p.z, p.z) {}
  constexpr Box3d(const Point3d& p, const Point3d& q) : Box3d(p) { AddPoint(q); }
  constexpr Box3d(const Point3d& p, const Point3d& q, const Point3d& r) : Box3d(p, q) {
    AddPoint(r);
  }

  /// The box that holds nothing, to be grown by `AddPoint`.
  static constexpr Box3d Empty() {
    constexpr double far = std::numeric_limits<double>::infinity();
    return {far, -far, far, -far, far, -far};
  }
  constexpr bool IsEmpty() const { return minx > maxx || miny > maxy || minz > maxz; }

  constexpr Point3d PMin() const { return {minx, miny, minz}; }
  constexpr Point3d PMax() const { return {maxx, maxy, maxz}; }
  constexpr Point3d Center() const { return kelmor::Center(PMin(), PMax()); }
  /// The length of the diagonal.
  double Diameter() const { return Dist(PMin(), PMax()); }

  /// Corner 1 to 8: bits 0, 1 and 2 of nr − 1 select the maximum in x, y and z.
  constexpr Point3d GetCorner(int nr) const {
    const int bits = nr - 1;
    return {bits & 1 ? maxx : minx, bits & 2 ? maxy : miny, bits & 4 ? maxz : minz};
  }

  constexpr void AddPoint(const Point3d& p) {
    minx = std::min(minx, p.x);
    miny = std::min(miny, p.y);
    minz = std::min(minz, p.z);
    maxx = std::max(maxx, p.x);
    maxy = std::max(maxy, p.y);
    maxz = std::max(maxz, p.z);
  }

  /// Moves every side outwards by `d`.
  constexpr void Increase(double d) {
    *this = {minx - d, maxx + d, miny - d, maxy + d, minz - d, maxz + d};
  }

  constexpr bool Contains(const Point3d& p) const { return Intersects(Box3d(p)); }

  /// Boxes that only touch intersect too.
  constexpr bool Intersects(const Box3d& other) const {
    return minx <= other.maxx && maxx >= other.minx && miny <= other.maxy && maxy >= other.miny &&
           minz <= other.maxz && maxz >= other.minz;
  }
};

/// A box of an octree subdivision, with its circumscribed and inscribed sphere.
struct SubdivBox3d : Box3d {
  double diam = 0;   ///< The length of the diagonal.
  double inner = 0;  ///< Half the shortest side.
  Point3d c;         ///< The centre.

  SubdivBox3d() = default;
  explicit SubdivBox3d(const Box3d& box) : Box3d(box) { UpdateSphere(); }
  SubdivBox3d(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax)
      : SubdivBox3d(Box3d(xmin, xmax, ymin, ymax, zmin, zmax)) {}

  /// To be called after the corners have changed; `Increase` and `AddPoint` do not.
  void UpdateSphere() {
    diam = Diameter();
    inner = 0.5 * std::min({maxx - minx, maxy - miny, maxz - minz});
    c = Center();
  }

  /// Octant 1 to 8, the one at the corner of the same number.
  SubdivBox3d GetSubBox(int nr) const {
    const int bits = nr - 1;
    SubdivBox3d sub = *this;
    (bits & 1 ? sub.minx : sub.maxx) = c.x;
    (bits & 2 ? sub.miny : sub.maxy) = c.y;
    (bits & 4 ? sub.minz : sub.maxz) = c.z;
    sub.diam = 0.5 * diam;
    sub.inner = 0.5 * inner;
    sub.c = sub.Center();
    return sub;
  }
};

}  // namespace kelmor
