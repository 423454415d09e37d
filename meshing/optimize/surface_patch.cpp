/*
 * Gathers the live surface elements of a pass and numbers their points in order of first
 * appearance, so that the table of elements per point has rows for these points alone.
 */
#include "meshing/optimize/surface_patch.h"

#include <numeric>

namespace kelmor {

// `own` is declared before `index`, so it already exists when the initialiser of `index` emplaces
// into it.
PassIndex::PassIndex(const Mesh& mesh, SurfaceIndex* given)
    : index(given ? *given : own.emplace(mesh)) {
  index.Update();
}

SurfacePatch::SurfacePatch(const Mesh& mesh, std::span<const int> candidates)
    : localNumbers(static_cast<int>(candidates.size())) {
  std::vector<int> nodes;
  Array<int> valences;
  for (const int number : candidates) {
    const SurfaceElement& element = mesh.surfaceElements[number];
    if (element.IsDeleted()) continue;
    elements.push_back(number);
    onlyTriangles = onlyTriangles && element.np == 3;
    for (const int point : element.Points()) {
      int& local = localNumbers[point];
      if (local == 0) {
        local = points.Append(point);
        valences.Append(0);
      }
      ++valences[local];
      nodes.push_back(local);
    }
  }

  elementsOnPoint = Table<int>(valences);
  // `nodes` has the local numbers in this same order of elements and nodes, which spares a second
  // lookup.
  auto node = nodes.begin();
  for (const int number : elements) {
    for (int i = 0; i < mesh.surfaceElements[number].np; ++i) elementsOnPoint.Add(*node++, number);
  }
}

SurfacePatch SurfacePatch::OfFace(const Mesh& mesh, const SurfaceIndex& index, int face) {
  if (face != 0) return {mesh, index.ElementsOfFace(face)};
  std::vector<int> all(mesh.surfaceElements.size());
  std::iota(all.begin(), all.end(), 1);
  return {mesh, all};
}

}  // namespace kelmor
