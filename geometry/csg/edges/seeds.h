#pragma once

namespace kelmor {

class CsgModel;
class Mesh;
struct Segment;

// Segments that follow no edge of the geometry, where the surface mesher could not do without.

/// Lays two opposite segments, no longer than h, on every closed surface that is a face of a
/// top-level entry and has no segment yet. The surface mesher starts from them.
void SeedClosedSurfaces(const CsgModel& model, double h, Mesh& mesh);

/// Lays a small ring around every tip that a face holds, since a front cannot pass a point without
/// a tangent plane. The surface mesher stays outside the ring, and a fan of triangles closes it.
void RingTips(const CsgModel& model, double h, Mesh& mesh);
/// Whether the segment belongs to such a ring, and has the tip on its left.
bool FacesTip(const Segment& segment);

}  // namespace kelmor
