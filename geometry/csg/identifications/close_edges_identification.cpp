/*
 * Fills a narrow facet between its edges with s1 and s2 by quadrilaterals. Mesh points on the two
 * edges are paired first, and the quadrilaterals then span segments whose ends have partners.
 * IdentifyPoints therefore has to run before BuildSurfaceElements, which finds the pairs in the
 * mesh under this identification's number.
 */
#include "geometry/csg/identifications/close_edges_identification.h"

#include <cmath>
#include <ostream>

#include "foundation/messages/messages.h"
#include "geometry/csg/analysis/special_points.h"
#include "geometry/csg/primitives/surface.h"

namespace kelmor {

namespace {

// A partner lies across the strip: the cosine of the way to it with the edge is below this.
constexpr double alongEdgeCosine = 0.5;

}  // namespace

CloseEdgesIdentification::CloseEdgesIdentification(int number, const CsgModel& csgModel,
                                                   const Surface& stripFacet, const Surface& first,
                                                   const Surface& second)
    : Identification(number, csgModel, first, second, "closeedges"), facet(stripFacet) {}

void CloseEdgesIdentification::Print(std::ostream& out) const {
  out << "CloseEdges Identifiaction, facet = " << facet.Name() << ", surfaces: " << s1.Name()
      << " - " << s2.Name() << '\n';
  for (const Surface* surface : {&facet, &s1, &s2}) surface->Print(out);
  out << '\n';
}

void CloseEdgesIdentification::WriteDescription(std::ostream& out) const {
  out << "closeedges " << facet.Name() << ' ' << s1.Name() << ' ' << s2.Name();
}

bool CloseEdgesIdentification::IsOnEdge(const Surface& surface, const Point3d& p) const {
  return surface.IsOnSurface(p, boundaryEps) && facet.IsOnSurface(p, boundaryEps);
}

bool CloseEdgesIdentification::CrossesLayer(const SpecialPoint& a, const SpecialPoint& b) const {
  return (IsOnEdge(s1, a.p) && IsOnEdge(s2, b.p)) || (IsOnEdge(s1, b.p) && IsOnEdge(s2, a.p));
}

void CloseEdgesIdentification::IdentifyPoints(Mesh& mesh) const {
  PairNearest(
      mesh, [this](const Point3d& p) { return IsOnEdge(s1, p); },
      [this](const Point3d& q) { return IsOnEdge(s2, q); },
      [this](const Point3d& p, const Point3d& q) {
        // The sign is dropped because the tangent may run either way along the edge. A partner 1
        // across and 0.4 along gives 0.37 and fits; one 1 across and 1 along gives 0.71 and is
        // refused, however near.
        return std::abs((q - p).Normalized() * EdgeTangent(s1, facet, p)) < alongEdgeCosine;
      },
      "close edges identify points ");
}

// Replaces the base's matching of faces on s1 with faces on s2, so no pair of faces is recorded.
void CloseEdgesIdentification::IdentifyFaces(const Mesh& /*mesh*/) {
  OutputMessage("Identification::IdentifyFaces called for base-class\n");
}

std::optional<std::string> CloseEdgesIdentification::BuildSurfaceElements(Array<Segment>& boundary,
                                                                          Mesh& mesh,
                                                                          int face) const {
  // BuildQuadLayer leaves in the boundary the lines that still need meshing, or all of it when no
  // quadrilateral fits.
  if (IsFaceOn(mesh, face, facet)) BuildQuadLayer(boundary, mesh, face);
  return std::nullopt;
}

}  // namespace kelmor
