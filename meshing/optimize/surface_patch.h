#pragma once

#include <optional>
#include <span>
#include <vector>

#include "foundation/containers/index_map.h"
#include "foundation/containers/table.h"
#include "mesh/mesh.h"
#include "meshing/surface/surface_index.h"

namespace kelmor {

/// The index that a pass works with: the caller's, brought up to date, or else one of its own.
class PassIndex {
public:
  PassIndex(const Mesh& mesh, SurfaceIndex* given);

  SurfaceIndex& operator*() { return index; }
  SurfaceIndex* operator->() { return &index; }

private:
  std::optional<SurfaceIndex> own;
  SurfaceIndex& index;
};

/// The surface elements that a pass works on, and which of them meet at each point, as they were
/// when the pass began. It costs time and memory in proportion to its own size.
class SurfacePatch {
public:
  /// The live ones among these elements.
  SurfacePatch(const Mesh& mesh, std::span<const int> candidates);
  /// The live elements of a face, or of all faces for 0.
  static SurfacePatch OfFace(const Mesh& mesh, const SurfaceIndex& index, int face);

  std::span<const int> Elements() const { return elements; }
  bool HasOnlyTriangles() const { return onlyTriangles; }

  /// The mesh points of the elements. Their positions here are the local numbers.
  const Array<int>& Points() const { return points; }
  int LocalNumber(int point) const { return *localNumbers.Find(point); }
  /// In the order of `Elements`.
  std::span<const int> ElementsAt(int point) const { return elementsOnPoint[LocalNumber(point)]; }

private:
  std::vector<int> elements;
  bool onlyTriangles = true;
  Array<int> points;
  IndexMap<int, int> localNumbers;
  Table<int> elementsOnPoint;
};

/// The node, counted from 1, at which the element first has the point; 0 when it has not.
inline int NodeOf(const SurfaceElement& element, int point) {
  for (int node = 1; node <= element.np; ++node) {
    if (element.PNum(node) == point) return node;
  }
  return 0;
}

}  // namespace kelmor
