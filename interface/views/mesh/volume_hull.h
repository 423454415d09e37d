#pragma once

#include <optional>
#include <vector>

#include "interface/views/plane.h"
#include "mesh/mesh.h"

namespace kelmor {

/// Which volume elements to show.
struct VolumeFilter {
  bool Passes(const Mesh& mesh, const Element& element) const;
  bool operator==(const VolumeFilter&) const = default;

  ElementType type = ElementType::Tet;
  int domain = 0;              ///< Below 1 for all.
  std::optional<Plane> plane;  ///< An element must lie strictly on its positive side.
};

/// A face of a volume element. Its normal points out of the element, and its `index` is the domain.
using HullFace = SurfaceElement;

/// The faces that can be seen of the elements that pass: those that no two of them share.
std::vector<HullFace> VisibleFaces(const Mesh& mesh, const VolumeFilter& filter);

}  // namespace kelmor
