#pragma once

#include "geometry/csg/identifications/identification.h"

namespace kelmor {

/// Two surfaces with a thin layer between them. They get matching meshes and the sides of the layer
/// one row of quadrilaterals, so that prisms can fill it.
class CloseSurfaceIdentification final : public Identification {
public:
  CloseSurfaceIdentification(int number, const CsgModel& csgModel, const Surface& first,
                             const Surface& second);

  void Print(std::ostream& out) const override;
  void WriteDescription(std::ostream& out) const override;
  /// Allows for surfaces that are not parallel, and for sloping sides.
  bool Identifyable(const SpecialPoint& a, const SpecialPoint& b) const override;
  bool CrossesLayer(const SpecialPoint& a, const SpecialPoint& b) const override;
  void IdentifyPoints(Mesh& mesh) const override;
  void BuildSurfaceElements(Array<Segment>& boundary, Mesh& mesh, int face) const override;

private:
  /// Whether q lies roughly along the normal of s1 from its point p.
  bool LiesAcross(const Point3d& p, const Point3d& q) const;
};

}  // namespace kelmor
