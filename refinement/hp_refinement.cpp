/*
 * Refines towards singular edges and corners by working on a separate list of typed elements.
 * Singularities types the tetrahedra and triangles once, from the segments and faces of the
 * unrefined mesh; after that, the rules hand types on from parent to child. RebuildMesh turns the
 * list back into mesh elements after the last level. Node order carries the meaning of a type, so
 * points must stay in the order in which they were classified.
 */
#include "refinement/hp_refinement.h"

#include <algorithm>

#include "foundation/containers/index_map.h"
#include "foundation/messages/messages.h"
#include "foundation/messages/sync_lock.h"
#include "refinement/element_kinds.h"
#include "refinement/hp_elements.h"
#include "refinement/split_edges.h"

namespace kelmor {
namespace {

/// The singular edges and points of a mesh, and which hp type they give an element.
class Singularities {
public:
  explicit Singularities(const Mesh& mesh)
      : edgePoints(mesh.points.Size()), facesAtPoint(mesh.points.Size()) {
    for (const Segment& segment : mesh.segments) {
      edges.Insert(IndexPair(segment.p1, segment.p2).Sorted());
      edgePoints.Set(segment.p1);
      edgePoints.Set(segment.p2);
    }
    for (const SurfaceElement& element : mesh.surfaceElements) {
      for (const int point : element.Points()) facesAtPoint.AddUnique(point, element.index);
    }
  }

  // Tries the 12 ordered pairs of nodes as the first two, which yields the 12 orders that keep the
  // orientation. If only node 3 touches an edge, pairs starting with 1 or 2 fail, and (3, 1) gives
  // TetVertex with the order 3, 1, 2, 4.
  HPElement Classify(const Element& tet) const {
    for (int k = 1; k <= 4; ++k) {
      for (int l = 1; l <= 4; ++l) {
        if (l == k) continue;
        const auto points = WithEdgeFirst(tet, k, l).pnum;
        const HPType type = TetType(points[0], points[1], points[2], points[3]);
        if (type == HPType::Unclassified) continue;
        return {type, true, {points[0], points[1], points[2], points[3]}, tet.index};
      }
    }
    return {HPType::Unclassified,
            true,
            {tet.PNum(1), tet.PNum(2), tet.PNum(3), tet.PNum(4)},
            tet.index};
  }

  HPElement Classify(const SurfaceElement& trig) const {
    HPElement element{.index = trig.index};
    // The fourth turn leaves an unclassified triangle as it came.
    for (int k = 1; k <= 4 && element.type == HPType::Unclassified; ++k) {
      element.points = {trig.PNumMod(k), trig.PNumMod(k + 1), trig.PNumMod(k + 2)};
      element.type = TrigType(element.points[0], element.points[1], element.points[2]);
    }
    return element;
  }

private:
  bool OnEdge(int point) const { return edgePoints.Test(point); }
  bool IsCorner(int point) const { return facesAtPoint.EntrySize(point) >= 3; }
  bool IsEdge(int a, int b) const { return edges.Used(IndexPair(a, b).Sorted()); }

  HPType TetType(int a, int b, int c, int d) const {
    if (OnEdge(c) || OnEdge(d)) return HPType::Unclassified;
    if (!OnEdge(b)) return OnEdge(a) ? HPType::TetVertex : HPType::Tet;
    if (!IsEdge(a, b)) return HPType::Unclassified;
    if (IsCorner(a) == IsCorner(b)) return HPType::TetEdge;
    // With the corner at b alone this pair is refused; Classify also tries (b, a), which puts the
    // corner first.
    return IsCorner(a) ? HPType::TetEdgeVertex : HPType::Unclassified;
  }

  HPType TrigType(int a, int b, int c) const {
    if (!OnEdge(b) && !OnEdge(c)) return OnEdge(a) ? HPType::TrigVertex : HPType::Trig;
    if (!IsEdge(a, b) || IsEdge(b, c) || IsEdge(c, a)) return HPType::Unclassified;
    // A triangle can be turned but not mirrored, so its edge cannot be reversed as in a
    // tetrahedron; hence a type for a corner at either end. With corners at both, the first end
    // wins.
    if (IsCorner(a)) return HPType::TrigEdgeVertex1;
    return IsCorner(b) ? HPType::TrigEdgeVertex2 : HPType::TrigEdge;
  }

  IndexMap<IndexPair, bool> edges;
  BitArray edgePoints;
  Table<int> facesAtPoint;
};

Array<HPElement> TransformToHPElements(const Mesh& mesh) {
  *messageOut << "Transform mesh to hp-elements\n";
  const Singularities singularities(mesh);
  Array<HPElement> elements;
  for (const Element& tet : mesh.volumeElements) elements.Append(singularities.Classify(tet));
  for (const SurfaceElement& trig : mesh.surfaceElements)
    elements.Append(singularities.Classify(trig));

  int unclassified = 0;
  for (const HPElement& element : elements) {
    *messageOut << "hpref - element = " << static_cast<int>(element.type) << '\n';
    unclassified += element.type == HPType::Unclassified;
  }
  if (unclassified > 0) {
    PrintWarning(unclassified, " elements touch too many edges to be hp-refined and stay whole; ",
                 "the mesh is not conforming beside them");
  }
  return elements;
}

void HPRefineLevel(Mesh& mesh, Array<HPElement>& elements) {
  const Refinement straight;
  SplitEdges edges(mesh, straight, elements.Size() + 1);
  for (const int i : elements.Indices()) {
    // A copy, because the first child overwrites elements[i] while the others still need the
    // parent's index and level.
    const HPElement parent = elements[i];
    const HPRefinementRule* rule = GetHPRefinementRule(parent.type);
    if (rule == nullptr) {
      *messageOut << "Refinementstruct not defined for element 0\n";
      continue;
    }
    // Regular elements have no new points. Without this line they would be replaced by themselves
    // with a raised level, and PrintHPCosts would give them too low a degree.
    if (rule->newPoints.empty()) continue;

    // A PrismEdge fills slots 1 to 6 with its nodes and 7 to 10 with midpoints. Unused entries of
    // a child pattern are 0 and stay 0 through slot 0.
    std::array<int, 11> local{};  // from 1; local point 0 stays 0
    std::copy(parent.points.begin(), parent.points.end(), local.begin() + 1);
    for (const auto& [a, b, k] : rule->newPoints) local[k] = edges.Inside(local[a], local[b]);

    for (const HPRefinementRule::Child& pattern : rule->children) {
      HPElement child{pattern.type, parent.isVolume, {}, parent.index, parent.level + 1};
      std::transform(pattern.points.begin(), pattern.points.end(), child.points.begin(),
                     [&](int k) { return local[k]; });
      if (&pattern == &rule->children.front()) {
        elements[i] = child;
      } else {
        elements.Append(child);
      }
    }
  }
  edges.HalveSegments();
  *messageOut << "refinement done\n";
}

template <typename Record>
Record ToRecord(const HPElement& element) {
  // Point numbers start at 1, so the first 0 ends the nodes: a prism gives 6. A hexahedron has no
  // 0, and the search stops at the end with 8.
  const auto end = std::find(element.points.begin(), element.points.end(), 0);
  Record record(static_cast<int>(end - element.points.begin()));
  std::copy_n(element.points.begin(), record.np, record.pnum.begin());
  record.index = element.index;
  return record;
}

void RebuildMesh(const Array<HPElement>& elements, Mesh& mesh) {
  mesh.surfaceElements.Clear();
  mesh.volumeElements.Clear();
  for (const HPElement& element : elements) {
    if (element.type == HPType::Hex) {
      *debugOut << "hex: \n";
      for (const int point : element.points) *debugOut << point << ' ';
      *debugOut << '\n';
    }
    if (element.isVolume) {
      mesh.AddVolumeElement(ToRecord<Element>(element));
    } else {
      mesh.AddSurfaceElement(ToRecord<SurfaceElement>(element));
    }
  }
}

}  // namespace

bool HPRefinement(Mesh& mesh, int levels) {
  if (!CanHandle("hp refinement", mesh, {ElementType::Triangle, ElementType::Tet})) return false;
  *messageOut << "HP Refinement called, levels = " << levels;
  const SyncLock lock(mesh.mutex);
  // Classification does not ask for deleted records, so they have to go first. The call locks the
  // mutex that is already held here, so the lock must allow one thread to take it again.
  DropDeletedRecords(mesh);

  Array<HPElement> hpElements = TransformToHPElements(mesh);
  for (int level = 1; level <= levels; ++level) {
    HPRefineLevel(mesh, hpElements);
    PrintHPCosts(hpElements);
  }
  RebuildMesh(hpElements, mesh);
  messageOut->flush();
  return true;
}

}  // namespace kelmor
