#include "mesh/faces_by_point.h"

#include <span>

namespace kelmor {
namespace {

/// Calls `visit` once with each point that may be the smallest of one of the element's faces.
template <typename Visitor>
void ForEachLeadingPoint(const Element& element, Visitor visit) {
  if (element.NumCorners() == 4) {
    // Three faces meet at the smallest point, and the fourth holds the second smallest.
    const IndexQuad sorted =
        IndexQuad(element.PNum(1), element.PNum(2), element.PNum(3), element.PNum(4)).Sorted();
    visit(sorted.i1);
    if (sorted.i2 != sorted.i1) visit(sorted.i2);
    return;
  }
  const std::span<const int> corners = element.Corners();
  for (auto corner = corners.begin(); corner != corners.end(); ++corner) {
    if (std::find(corners.begin(), corner, *corner) == corner) visit(*corner);
  }
}

}  // namespace

FacesByPoint::FacesByPoint(const Mesh& source, int onlyDomain)
    : mesh(source),
      domain(onlyDomain),
      surfaceElementsAt(source.points.Size()),
      volumeElementsAt(source.points.Size()) {
  const auto forEachEntry = [this](auto enter) {
    for (const int i : mesh.surfaceElements.Indices()) {
      const SurfaceElement& element = mesh.surfaceElements[i];
      if (element.IsDeleted() || !mesh.faceDescriptors.InRange(element.index)) continue;
      enter(surfaceElementsAt, CornersOf(element).i1, i);
    }
    for (const int i : mesh.volumeElements.Indices()) {
      const Element& element = mesh.volumeElements[i];
      if (element.IsDeleted() || !Takes(element.index)) continue;
      ForEachLeadingPoint(element, [&](int point) { enter(volumeElementsAt, point, i); });
    }
  };
  forEachEntry([](Table<int>& table, int point, int /*element*/) { table.CountEntry(point); });
  surfaceElementsAt.AllocateCounted();
  volumeElementsAt.AllocateCounted();
  forEachEntry([](Table<int>& table, int point, int element) { table.Add(point, element); });
}

}  // namespace kelmor
