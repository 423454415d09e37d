#pragma once

#include "geometry/csg/identifications/identification.h"

namespace kelmor {

/// The narrow strip of a facet between its edges with two surfaces gets one row of quadrilaterals.
class CloseEdgesIdentification final : public Identification {
public:
  CloseEdgesIdentification(int number, const CsgModel& csgModel, const Surface& stripFacet,
                           const Surface& first, const Surface& second);

  void Print(std::ostream& out) const override;
  void WriteDescription(std::ostream& out) const override;
  Array<const Surface*> Surfaces() const override { return {&facet, &s1, &s2}; }
  /// Whether one lies on the strip's edge with s1 and the other on that with s2.
  bool CrossesLayer(const SpecialPoint& a, const SpecialPoint& b) const override;
  void IdentifyPoints(Mesh& mesh) const override;
  /// Identifies none.
  void IdentifyFaces(const Mesh& mesh) override;
  [[nodiscard]] std::optional<std::string> BuildSurfaceElements(Array<Segment>& boundary,
                                                                Mesh& mesh,
                                                                int face) const override;

private:
  bool IsOnEdge(const Surface& surface, const Point3d& p) const;

  const Surface& facet;
};

}  // namespace kelmor
