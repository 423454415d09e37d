#pragma once

#include "geometry/csg/identifications/identification.h"

namespace kelmor {

/// The mesh on one surface is the projection of that on the other.
class PeriodicIdentification final : public Identification {
public:
  PeriodicIdentification(int number, const CsgModel& csgModel, const Surface& first,
                         const Surface& second);

  void Print(std::ostream& out) const override;
  void WriteDescription(std::ostream& out) const override;
  void IdentifyPoints(Mesh& mesh) const override;
  /// Warns of each face that is left without a partner.
  void IdentifyFaces(const Mesh& mesh) override;
  [[nodiscard]] std::optional<std::string> BuildSurfaceElements(Array<Segment>& boundary,
                                                                Mesh& mesh,
                                                                int face) const override;
};

}  // namespace kelmor
