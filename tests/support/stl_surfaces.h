#pragma once

#include <memory>
#include <span>

#include "foundation/geometry/vec2d.h"
#include "mesh/mesh.h"
#include "stl/stl_geometry.h"

// Triangulated surfaces as files give them: loose facets, each with the normal of its corners.

namespace kelmor {

using Facets = Array<STLFacet>;

STLFacet Facet(const Point3d& a, const Point3d& b, const Point3d& c);

/// The triangles of a surface mesh, such as those of shapes.h.
Facets FacetsOf(const Mesh& surface);

/// The profile, as (radius, height) and with the material on its left, turned about the z axis in
/// `sectors` steps. As from a CAD program, a straight piece of the profile gives thin triangles.
Facets RevolvedFacets(std::span<const Point2d> profile, int sectors);

/// Of radius 1, standing on the plane z = 0.
Facets CylinderFacets(int sectors, double height);
Facets ConeFacets(int sectors, double height);
/// On the same base, with its tip anywhere above it. Beyond the rim, the fan overhangs.
Facets ObliqueConeFacets(int sectors, const Point3d& tip);
/// A torus about the z axis whose tube, of radius `tube` round a circle of radius `centre`, is
/// split into `around` × `along` quadrilaterals, each into two triangles. With a tube wider than
/// the circle it passes through itself at two points of the axis.
Facets TorusFacets(double centre, double tube, int around, int along);

/// The image under p -> scale p + shift. A negative scale turns the surface inside out.
Facets Moved(Facets facets, double scale, const Vec3d& shift);
/// Turned about the origin, so that nothing that ran along an axis still does.
Facets Slanted(Facets facets);
Facets Joined(Facets facets, const Facets& more);

double EnclosedVolume(const Facets& facets);

inline std::unique_ptr<STLGeometry> GeometryOf(const Facets& facets) {
  auto geometry = std::make_unique<STLGeometry>();
  geometry->InitSTLGeometry(facets);
  return geometry;
}

}  // namespace kelmor
