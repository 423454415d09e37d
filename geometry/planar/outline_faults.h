#pragma once

#include <optional>
#include <span>

#include "mesh/mesh.h"

namespace kelmor {

/// Two segments of a planar boundary whose insides cross, and where.
struct BoundaryCrossing {
  int segment1 = 0;
  int segment2 = 0;
  Point3d place;
};

/// A crossing of two segments that share no end, or of two curves that pass through one node, if
/// there is one. Segments that touch, or run along each other, do not cross.
std::optional<BoundaryCrossing> FindCrossing(const Mesh& mesh);

/// A place of an outline that makes it hard to mesh, and how hard: an angle in degrees, or a width.
struct OutlineSpot {
  double measure = 0;
  Point3d place;
};

/// The smallest angle within the domain between two lines of its outline (with the domain on their
/// left) that follow each other.
std::optional<OutlineSpot> SharpestCorner(const Mesh& mesh, std::span<const IndexPair> outline);

/// The smallest distance across the domain between two lines of its outline that do not meet, of
/// those narrower than the lines are long.
std::optional<OutlineSpot> NarrowestPlace(const Mesh& mesh, std::span<const IndexPair> outline);

}  // namespace kelmor
