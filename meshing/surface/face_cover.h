#pragma once

#include <functional>
#include <vector>

#include "foundation/search/search_tree.h"
#include "mesh/mesh.h"

namespace kelmor {

/// The elements that a face has so far. The front cannot see them, so on a curved face it may
/// come round and lay a second sheet over them; this finds that out.
class FaceCover {
public:
  /// Elements that the mesher is about to add.
  struct Proposal {
    const Array<SurfaceElement>& elements;
    const Array<Point3d>& points;
    int firstNewPoint;
  };

  /// The box contains the face.
  FaceCover(const Mesh& coveredMesh, const Box3d& box) : mesh(coveredMesh), tree(box) {}

  void Add(int element);

  /// Counts the pairs of a sample point of the proposal and a triangle of the face that it lies
  /// over, at less than `height`. Only elements within `reach` that are `relevant` take part.
  int CountOverlaps(const Proposal& proposal, double height, double reach,
                    const std::function<bool(const SurfaceElement&)>& relevant);

private:
  void AddSamples(const SurfaceElement& element, const Array<Point3d>& points);
  int CountSamplesOver(const Point3d& a, const Point3d& b, const Point3d& c, double height) const;

  const Mesh& mesh;
  Array<int> elements;
  BoxSearchTree tree;  ///< Keyed by the position in `elements`.
  Array<int> near;
  std::vector<Point3d> samples;
};

}  // namespace kelmor
