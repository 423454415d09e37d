#pragma once

namespace kelmor {

class CsgModel;
class Mesh;

/// Lays two opposite segments, no longer than h, on every closed surface that is a face of a
/// top-level entry and has no segment yet.
void SeedClosedSurfaces(const CsgModel& model, double h, Mesh& mesh);

}  // namespace kelmor
