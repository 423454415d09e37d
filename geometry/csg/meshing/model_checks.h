#pragma once

namespace kelmor {

class CsgModel;
class Mesh;

// What a model must be for its mesh to mean anything. Each check prints an error that says where
// it fails.

/// There is a top-level entry, each is bounded, and none has a face beyond the bounding box where
/// edges are not looked for, unless a whole closed surface. Warns of one that leaves the box.
[[nodiscard]] bool CheckExtent(const CsgModel& model);

/// About the fewest triangles in which the faces of all top-level entries can be meshed, each as
/// large as the mesh size and the curvature there allow. It is measured on a coarse triangulation
/// of the faces, and leaves out the finer sizes that short edges ask for.
double CountFaceTriangles(const CsgModel& model);

/// The faces need no more than `mostSurfaceElements` triangles by `CountFaceTriangles`.
[[nodiscard]] bool CheckSurfaceCount(const CsgModel& model);

/// The segments and faces of the mesh can have come from this model, there is a face, no edge
/// runs inside a solid that it does not bound, no two solids share a volume, and a few samples show
/// no face to be missing. Warns of an entry without faces.
[[nodiscard]] bool CheckEdgeMesh(const CsgModel& model, const Mesh& mesh);

/// Every domain between two faces of a layer that is to be a sheet of prisms has quadrilaterals on
/// its sides, from which the prisms grow. A layer that closes on itself, as between two concentric
/// balls, has none, and would be filled with tetrahedra in their place.
[[nodiscard]] bool CheckLayerSides(const CsgModel& model, const Mesh& mesh);

/// Every triangle on either surface of such a layer, in a domain that has faces on both, is the end
/// of a prism of that domain. Where the two faces were meshed each on its own, the volume step
/// fills the layer with tetrahedra and pyramids instead.
[[nodiscard]] bool CheckLayerFilled(const CsgModel& model, const Mesh& mesh);

}  // namespace kelmor
