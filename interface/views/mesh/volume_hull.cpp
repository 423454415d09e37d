/*
 * Finds the outer faces of the volume elements that pass a filter. Each element enters its faces
 * under their sorted corner numbers, sorting the entries brings equal faces together, and a face
 * without a partner belongs to the hull.
 */
#include "interface/views/mesh/volume_hull.h"

#include <algorithm>
#include <array>

namespace kelmor {
namespace {

struct ElementFace {
  std::array<int, 4> sortedCorners;  ///< A triangle's begin with 0.
  int element;
  int face;
};

}  // namespace

bool VolumeFilter::Passes(const Mesh& mesh, const Element& element) const {
  if (element.IsDeleted() || element.type != type) return false;
  if (domain >= 1 && element.index != domain) return false;
  return !plane || std::ranges::all_of(element.Points(), [&](int point) {
    return plane->ValueAt(mesh.points[point]) > 0;
  });
}

std::vector<HullFace> VisibleFaces(const Mesh& mesh, const VolumeFilter& filter) {
  std::vector<ElementFace> faces;
  for (const int i : mesh.volumeElements.Indices()) {
    const Element& element = mesh.volumeElements[i];
    if (!filter.Passes(mesh, element)) continue;
    for (int k = 1; k <= element.NumFaces(); ++k) {
      ElementFace entry = {{}, i, k};
      const SurfaceElement face = element.GetFace(k);
      // A triangle fills three of the four places, so corners 7, 3, 5 are sorted to 0, 3, 5, 7.
      std::ranges::copy(face.Corners(), entry.sortedCorners.begin());
      std::ranges::sort(entry.sortedCorners);
      faces.push_back(entry);
    }
  }
  std::ranges::sort(faces, {}, &ElementFace::sortedCorners);

  std::vector<HullFace> hull;
  for (std::size_t i = 0; i < faces.size(); ++i) {
    // Counts on at most two elements sharing a face, as a third equal entry would be taken for a
    // visible one.
    if (i + 1 < faces.size() && faces[i].sortedCorners == faces[i + 1].sortedCorners) {
      ++i;
      continue;
    }
    const Element& element = mesh.volumeElements[faces[i].element];
    HullFace face = element.GetFace(faces[i].face);
    // Turns the face to have its normal point out, as `HullFace` demands.
    face.Reverse();
    face.index = element.index;
    hull.push_back(face);
  }
  return hull;
}

}  // namespace kelmor
