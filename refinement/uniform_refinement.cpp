#include <array>
#include <utility>

#include "foundation/messages/messages.h"
#include "foundation/messages/sync_lock.h"
#include "mesh/all_or_nothing.h"
#include "refinement/element_kinds.h"
#include "refinement/refinement.h"
#include "refinement/reverted_elements.h"
#include "refinement/split_edges.h"

namespace kelmor {
namespace {

// The children, in the node numbers of the second-order parent.
constexpr std::array<int, 3> childTriangles[] = {{1, 6, 5}, {2, 4, 6}, {3, 5, 4}, {6, 4, 5}};

// Repeated refinement yields only three shapes if every child is cut in the node order that the
// subdivision gives it. For two children that order is a mirror image, so they are stored with
// their last nodes exchanged, and flagged.
struct ChildTet {
  std::array<int, 4> nodes;
  bool swappedOrder = false;
};
constexpr ChildTet childTets[] = {
    {{1, 5, 6, 7}}, {{5, 2, 8, 9}},       {{6, 8, 3, 10}}, {{7, 9, 10, 4}},
    {{5, 6, 7, 9}}, {{5, 6, 9, 8}, true}, {{6, 7, 9, 10}}, {{6, 8, 10, 9}, true},
};

void RefineTriangles(Mesh& mesh, SplitEdges& edges) {
  mesh.surfaceElements.Reserve(4 * mesh.surfaceElements.Size());
  for (const int i : mesh.surfaceElements.Indices()) {
    const SurfaceElement parent = edges.WithMiddleNodes(mesh.surfaceElements[i]);
    for (const auto& nodes : childTriangles) {
      const SurfaceElement child = SubElement(parent, {nodes[0], nodes[1], nodes[2]});
      if (&nodes == childTriangles) {
        mesh.surfaceElements[i] = child;
      } else {
        mesh.AddSurfaceElement(child);
      }
    }
  }
}

void RefineTets(Mesh& mesh, SplitEdges& edges) {
  mesh.volumeElements.Reserve(8 * mesh.volumeElements.Size());
  for (const int i : mesh.volumeElements.Indices()) {
    Element corners = mesh.volumeElements[i];
    const bool swapped = corners.flags.swappedOrder;
    if (swapped) std::swap(corners.PNum(3), corners.PNum(4));
    const Element parent = edges.WithMiddleNodes(corners);

    for (const ChildTet& pattern : childTets) {
      const auto [a, b, c, d] = pattern.nodes;
      Element child = SubElement(parent, {a, b, swapped ? d : c, swapped ? c : d});
      child.flags.swappedOrder = pattern.swappedOrder != swapped;
      if (&pattern == childTets) {
        mesh.volumeElements[i] = child;
      } else {
        mesh.AddVolumeElement(child);
      }
    }
  }
}

}  // namespace

bool Refinement::Refine(Mesh& mesh) const {
  if (!CanHandle("uniform refinement", mesh, {ElementType::Triangle, ElementType::Tet}))
    return false;
  return AllOrNothing(mesh, [&] {
    const SyncLock lock(mesh.mutex);
    DropDeletedRecords(mesh);

    SplitEdges edges(mesh, *this, mesh.points.Size() + 5);
    for (const Segment& segment : mesh.segments) edges.OnSegment(segment);
    edges.HalveSegments();
    *debugOut << "refine surfaces\n";
    RefineTriangles(mesh, edges);
    RefineTets(mesh, edges);
    edges.IdentifyNewPoints();
    return RepairRevertedElements(mesh, edges);
  });
}

}  // namespace kelmor
