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
  bool FillsLayer() const override { return true; }
  /// Allows for surfaces that are not parallel, and for sides that lean: then both edges must
  /// run along the same side.
  bool Identifyable(const SpecialPoint& a, const SpecialPoint& b) const override;
  bool LeansTooFar(const SpecialPoint& a, const SpecialPoint& b) const override;
  /// In radians, from the normal.
  static double SteepestLean();
  bool CrossesLayer(const SpecialPoint& a, const SpecialPoint& b) const override;
  void IdentifyPoints(Mesh& mesh) const override;
  [[nodiscard]] std::optional<std::string> BuildSurfaceElements(Array<Segment>& boundary,
                                                                Mesh& mesh,
                                                                int face) const override;

private:
  /// Whether q lies roughly along the normal of s1 from its point p.
  bool LiesAcross(const Point3d& p, const Point3d& q) const;
  /// Whether the edges leave a within s1 and b within s2 in the same direction.
  bool AreParallel(const SpecialPoint& a, const SpecialPoint& b) const;
  /// Whether both edges run along the same side, and b lies across from a by more than the cosine.
  bool LeanAlongSide(const SpecialPoint& a, const SpecialPoint& b, double cosine) const;
  /// The other surface of the edge that leaves the point along the face.
  int SideOf(const SpecialPoint& point, const Surface& face) const;
};

}  // namespace kelmor
