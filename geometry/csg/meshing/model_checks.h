#pragma once

namespace kelmor {

class CsgModel;
class Mesh;

// What a model must be for its mesh to mean anything. Each check prints an error that says where
// it fails.

/// There is a top-level entry, and each is bounded. Warns of one that leaves the bounding box.
[[nodiscard]] bool CheckExtent(const CsgModel& model);

/// The segments and faces of the mesh can have come from this model, there is a face, no edge
/// runs inside a solid that it does not bound, and a few samples show no face to be missing. Warns
/// of an entry without faces.
[[nodiscard]] bool CheckEdgeMesh(const CsgModel& model, const Mesh& mesh);

}  // namespace kelmor
