/*
 * Makes lists of loose STL facets, from a surface mesh or by formula, and transforms, joins and
 * measures them. Facet takes the normal from the order of the corners, so that order decides which
 * side is outside.
 */
#include "tests/support/stl_surfaces.h"

#include <array>
#include <cmath>
#include <numbers>

namespace kelmor {

STLFacet Facet(const Point3d& a, const Point3d& b, const Point3d& c) {
  return {Cross(b - a, c - a).Normalized(), {a, b, c}};
}

Facets FacetsOf(const Mesh& surface) {
  Facets facets;
  for (const SurfaceElement& element : surface.surfaceElements) {
    // Reads the first three corners only, so the surface has to be made of triangles.
    facets.Append(Facet(surface.points[element.PNum(1)], surface.points[element.PNum(2)],
                        surface.points[element.PNum(3)]));
  }
  return facets;
}

Facets RevolvedFacets(std::span<const Point2d> profile, int sectors) {
  const auto turned = [&](const Point2d& p, int step) {
    const double angle = 2 * std::numbers::pi * step / sectors;
    return Point3d(p.x * std::cos(angle), p.x * std::sin(angle), p.y);
  };
  Facets facets;
  for (std::size_t i = 1; i < profile.size(); ++i) {
    const Point2d& a = profile[i - 1];
    const Point2d& b = profile[i];
    for (int k = 0; k < sectors; ++k) {
      // An end of the piece on the axis does not move when turned, so the triangle with two
      // corners there would have no area and is left out. A cylinder thus has 4 facets per sector,
      // a cone 2.
      if (a.x > 0) facets.Append(Facet(turned(a, k), turned(a, k + 1), turned(b, k + 1)));
      if (b.x > 0) facets.Append(Facet(turned(a, k), turned(b, k + 1), turned(b, k)));
    }
  }
  return facets;
}

Facets CylinderFacets(int sectors, double height) {
  return RevolvedFacets(std::array<Point2d, 4>{{{0, 0}, {1, 0}, {1, height}, {0, height}}},
                        sectors);
}

Facets ConeFacets(int sectors, double height) {
  return RevolvedFacets(std::array<Point2d, 3>{{{0, 0}, {1, 0}, {0, height}}}, sectors);
}

Facets ObliqueConeFacets(int sectors, const Point3d& tip) {
  Facets facets = ConeFacets(sectors, tip.z);
  for (STLFacet& facet : facets) {
    TriangleCorners corners = facet.corners;
    for (Point3d& corner : corners) {
      // The share is 0 on the base, which stays, and 1 at the tip; tip.z must not be 0. This shear
      // tilts the sides, so the normals are computed anew.
      const double share = corner.z / tip.z;
      corner.x += share * tip.x;
      corner.y += share * tip.y;
    }
    facet = Facet(corners[0], corners[1], corners[2]);
  }
  return facets;
}

Facets TorusFacets(double centre, double tube, int around, int along) {
  const auto at = [&](int i, int j) {
    const double u = 2 * std::numbers::pi * i / around;
    const double v = 2 * std::numbers::pi * j / along;
    const double r = centre + tube * std::cos(v);
    return Point3d(r * std::cos(u), r * std::sin(u), tube * std::sin(v));
  };
  Facets facets;
  for (int i = 0; i < around; ++i) {
    for (int j = 0; j < along; ++j) {
      facets.Append(Facet(at(i, j), at(i + 1, j), at(i + 1, j + 1)));
      facets.Append(Facet(at(i, j), at(i + 1, j + 1), at(i, j + 1)));
    }
  }
  return facets;
}

Facets Moved(Facets facets, double scale, const Vec3d& shift) {
  for (STLFacet& facet : facets) {
    // The stored normals stay valid for any scale but 0: the cross product of two edges grows by
    // scale squared, which is positive for -1 too.
    for (Point3d& corner : facet.corners) corner = Point3d(scale * Vec3d(corner) + shift);
  }
  return facets;
}

Facets Slanted(Facets facets) {
  const auto turned = [](const Point3d& p) {
    // The rows are orthogonal, of length 7 before the division, and the determinant is 1, so this
    // is a pure rotation that keeps volume and orientation.
    return Point3d((2 * p.x + 3 * p.y + 6 * p.z) / 7, (3 * p.x - 6 * p.y + 2 * p.z) / 7,
                   (6 * p.x + 2 * p.y - 3 * p.z) / 7);
  };
  for (STLFacet& facet : facets) {
    facet = Facet(turned(facet.corners[0]), turned(facet.corners[1]), turned(facet.corners[2]));
  }
  return facets;
}

Facets Joined(Facets facets, const Facets& more) {
  for (const STLFacet& facet : more) facets.Append(facet);
  return facets;
}

double EnclosedVolume(const Facets& facets) {
  double volume = 0;
  for (const STLFacet& facet : facets) {
    // Sums signed tetrahedra from one common apex, which gives a positive volume for a closed
    // surface with outward normals. Reading the apex inside the loop lets an empty list give 0.
    const Point3d& apex = facets[1].corners[0];
    const auto [a, b, c] = facet.corners;
    volume += Determinant(a - apex, b - apex, c - apex) / 6;
  }
  return volume;
}

}  // namespace kelmor
