#pragma once

#include <array>
#include <optional>

#include "foundation/geometry/vec3d.h"

// The tests work in plain floating point, with tolerances relative to the input. None of them
// can be relied on for an overlap within a common plane.

namespace kelmor {

using TriangleCorners = std::array<Point3d, 3>;
using TetCorners = std::array<Point3d, 4>;

/// Whether the segment crosses the triangle, end points and edges included. False when it is
/// parallel to the triangle, or when either is degenerate.
bool IntersectTriangleLine(const TriangleCorners& triangle, const Point3d& from, const Point3d& to);

/// Whether the triangle reaches into the tetrahedron. Meeting it only in common vertices, or in
/// the edge or face that they span, does not count. Vertices are common when they are closer than
/// 1e-8 of the triangle's first edge.
bool IntersectTetTriangle(const TetCorners& tet, const TriangleCorners& triangle);

/// The same, with vertices that are common when their point numbers are equal.
bool IntersectTetTriangle(const TetCorners& tet, const TriangleCorners& triangle,
                          const std::array<int, 4>& tetNumbers,
                          const std::array<int, 3>& triangleNumbers);

/// Whether an edge of one triangle crosses the other; that edge is traced to the debug stream.
/// Triangles with a common vertex are neighbours and never intersect.
bool IntersectTriangleTriangle(const TriangleCorners& a, const TriangleCorners& b);

/// The segment along which the triangles pass through each other, inside both. Triangles that only
/// touch, in a corner, along an edge or an edge's end, or lie in one plane, never cross. Corners
/// count as in a plane when they are closer to it than 1e-10 of the longest edge.
std::optional<std::array<Point3d, 2>> CrossingSegment(const TriangleCorners& a,
                                                      const TriangleCorners& b);

/// The middle of `CrossingSegment`.
std::optional<Point3d> CrossingPoint(const TriangleCorners& a, const TriangleCorners& b);

/// A point inside both triangles when they lie in one plane and their insides overlap by more than
/// a sliver; nothing otherwise.
std::optional<Point3d> OverlapInPlane(const TriangleCorners& a, const TriangleCorners& b);

}  // namespace kelmor
