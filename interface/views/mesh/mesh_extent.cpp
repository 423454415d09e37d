/*
 * Boxes grow from empty over the records that are not deleted, the box of the surface starting
 * from that of the segments.
 */
#include "interface/views/mesh/mesh_extent.h"

namespace kelmor {

Box3d SegmentBox(const Mesh& mesh) {
  Box3d box = Box3d::Empty();
  for (const Segment& segment : mesh.segments) {
    if (segment.IsDeleted()) continue;
    box.AddPoint(mesh.points[segment.p1]);
    box.AddPoint(mesh.points[segment.p2]);
  }
  return box;
}

Box3d OutlineBox(const Mesh& mesh) {
  Box3d box = SegmentBox(mesh);
  for (const SurfaceElement& element : mesh.surfaceElements) {
    if (element.IsDeleted()) continue;
    for (const int corner : element.Corners()) box.AddPoint(mesh.points[corner]);
  }
  // Points that nothing uses count only when no element or segment is left.
  return box.IsEmpty() ? mesh.GetBox() : box;
}

}  // namespace kelmor
