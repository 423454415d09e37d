#pragma once

#include <algorithm>

#include "foundation/containers/index_keys.h"
#include "foundation/containers/table.h"
#include "mesh/mesh.h"

namespace kelmor {

/// The same oriented face, starting at its first smallest point. The fourth point of a triangle
/// is 0, here and below.
inline IndexQuad SmallestFirst(const IndexQuad& face) {
  const auto [a, b, c, d] = face;
  if (d == 0) {
    if (a <= b && a <= c) return face;
    return b <= c ? IndexQuad(b, c, a, 0) : IndexQuad(c, a, b, 0);
  }
  const int smallest = std::min({a, b, c, d});
  if (a == smallest) return face;
  if (b == smallest) return {b, c, d, a};
  return c == smallest ? IndexQuad(c, d, a, b) : IndexQuad(d, a, b, c);
}

/// The face seen from its other side, starting at the same point.
inline IndexQuad OtherSide(const IndexQuad& face) {
  const auto [a, b, c, d] = face;
  return d == 0 ? IndexQuad(a, c, b, 0) : IndexQuad(a, d, c, b);
}

/// The faces of a mesh, grouped by their smallest point, which each is given with first. Matching
/// faces point by point needs no table of all faces, and stays in the cache.
class FacesByPoint {
public:
  /// Takes what belongs to `onlyDomain`, or to any domain when that is 0.
  FacesByPoint(const Mesh& source, int onlyDomain);

  /// Calls visit(face, domain, surface element) for each side of a surface element that has a
  /// domain behind it. The face's normal points out of that domain.
  template <typename Visitor>
  void ForEachSurfaceSide(int point, Visitor visit) const {
    for (const int i : surfaceElementsAt[point]) {
      const SurfaceElement& element = mesh.surfaceElements[i];
      const FaceDescriptor& descriptor = mesh.faceDescriptors[element.index];
      const IndexQuad face = CornersOf(element);
      if (descriptor.domin != 0 && Takes(descriptor.domin)) visit(face, descriptor.domin, i);
      if (descriptor.domout != 0 && Takes(descriptor.domout)) {
        visit(OtherSide(face), descriptor.domout, i);
      }
    }
  }

  /// Calls visit(face, domain, volume element) for each face of a volume element. The face's
  /// normal points into the element.
  template <typename Visitor>
  void ForEachElementFace(int point, Visitor visit) const {
    // The elements at a point lie anywhere in memory; have those of a later point on their way.
    for (const int i : volumeElementsAt[std::min(point + 2, volumeElementsAt.Size())]) {
      __builtin_prefetch(&mesh.volumeElements[i]);
      __builtin_prefetch(&mesh.volumeElements[i].flags);
    }
    for (const int i : volumeElementsAt[point]) {
      const Element& element = mesh.volumeElements[i];
      if (element.NumCorners() == 4) {
        for (const auto [j, k, l] : tetFaces) {
          const IndexQuad face(element.PNum(j), element.PNum(k), element.PNum(l), 0);
          if (std::min({face.i1, face.i2, face.i3}) != point) continue;
          visit(SmallestFirst(face), element.index, i);
        }
      } else {
        for (int j = 1; j <= element.NumFaces(); ++j) {
          const IndexQuad face = CornersOf(element.GetFace(j));
          if (face.i1 == point) visit(face, element.index, i);
        }
      }
    }
  }

private:
  static IndexQuad CornersOf(const SurfaceElement& face) {
    return SmallestFirst(
        {face.PNum(1), face.PNum(2), face.PNum(3), face.np == 4 ? face.PNum(4) : 0});
  }
  bool Takes(int candidate) const { return domain == 0 || candidate == domain; }

  const Mesh& mesh;
  int domain;
  Table<int> surfaceElementsAt;
  Table<int> volumeElementsAt;
};

}  // namespace kelmor
