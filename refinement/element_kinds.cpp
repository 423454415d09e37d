/*
 * Guards refinements against element kinds they cannot cut, and rewrites elements as others by
 * listing local nodes of the parent. The turning and prism functions choose a node list and leave
 * the copying of point numbers and index to SubElement. A collapsed vertical edge is expressed by
 * naming one node twice, which lets tetrahedra and pyramids go through the same code as prisms.
 */
#include "refinement/element_kinds.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "foundation/messages/messages.h"
#include "foundation/messages/sync_lock.h"

namespace kelmor {
namespace {

ElementType KindOf(const Element& element) { return element.type; }

ElementType KindOf(const SurfaceElement& element) {
  if (element.np == 3) return ElementType::Triangle;
  return element.np == 4 ? ElementType::Quadrilateral : ElementType::Triangle6;
}

std::string_view PluralName(ElementType kind) {
  switch (kind) {
    case ElementType::Quadrilateral:
      return "quadrilaterals";
    case ElementType::Tet:
      return "tetrahedra";
    case ElementType::Pyramid:
      return "pyramids";
    case ElementType::Prism:
      return "prisms";
    case ElementType::Hexahedron:
      return "hexahedra";
    default:
      return "second-order elements";
  }
}

}  // namespace

bool CanHandle(std::string_view operation, const Mesh& mesh,
               std::initializer_list<ElementType> kinds, std::string_view consequence) {
  std::vector<std::string_view> refused;
  const auto check = [&](const auto& element) {
    const ElementType kind = KindOf(element);
    if (element.IsDeleted() || std::find(kinds.begin(), kinds.end(), kind) != kinds.end()) return;
    // Names are compared, not kinds, since several second-order kinds share one name that should
    // appear once.
    if (std::find(refused.begin(), refused.end(), PluralName(kind)) == refused.end())
      refused.push_back(PluralName(kind));
  };
  std::for_each(mesh.volumeElements.begin(), mesh.volumeElements.end(), check);
  std::for_each(mesh.surfaceElements.begin(), mesh.surfaceElements.end(), check);
  if (refused.empty()) return true;

  std::string names;
  for (const std::string_view name : refused) {
    // Three names give "pyramids, prisms and hexahedra"; as no name occurs twice, equality with
    // the last one marks the end.
    if (!names.empty()) names += name == refused.back() ? " and " : ", ";
    names += name;
  }
  PrintError(operation, " cannot handle ", names, consequence, "; the mesh is unchanged");
  return false;
}

void DropDeletedRecords(Mesh& mesh) {
  const SyncLock lock(mesh.mutex);
  const auto deleted = [](const auto& record) { return record.IsDeleted(); };
  mesh.segments.DeleteIf(deleted);
  mesh.surfaceElements.DeleteIf(deleted);
  mesh.volumeElements.DeleteIf(deleted);
}

Element WithEdgeFirst(const Element& tet, int i, int j) {
  int k = 1;
  while (k == i || k == j) ++k;
  // The local numbers add up to 10, so l is the one left over. For i = 1 and j = 3 that gives k =
  // 2 and l = 4, an odd order, and the swap makes it (1, 3, 4, 2).
  int l = 10 - i - j - k;
  if (!IsEvenPermutation(i, j, k, l)) std::swap(k, l);
  return SubElement(tet, {i, j, k, l});
}

Element AsPrism(const Element& element) {
  if (element.type == ElementType::Prism) return element;
  if (element.type == ElementType::Pyramid) return SubElement(element, {1, 5, 2, 4, 5, 3});
  return SubElement(element, {1, 3, 4, 2, 3, 4});
}

// The apex, node 5, stays. In the old numbers, the edges (1, 4) and (2, 3) of the result are (2,
// 1) and (3, 4).
Element TurnedPyramid(const Element& pyramid) { return SubElement(pyramid, {2, 3, 4, 1, 5}); }

SurfaceElement AsPrismSide(const SurfaceElement& triangle, int i) {
  const int next = i % 3 + 1;
  const int opposite = next % 3 + 1;
  return SubElement(triangle, {next, opposite, opposite, i});
}

SurfaceElement TurnedQuad(const SurfaceElement& quad) { return SubElement(quad, {2, 3, 4, 1}); }

Element SubElement(const Element& parent, std::initializer_list<int> nodes) {
  Element child(static_cast<int>(nodes.size()));
  child.index = parent.index;
  std::transform(nodes.begin(), nodes.end(), child.pnum.begin(),
                 [&](int node) { return parent.PNum(node); });
  return child;
}

SurfaceElement SubElement(const SurfaceElement& parent, std::initializer_list<int> nodes) {
  SurfaceElement child(static_cast<int>(nodes.size()));
  child.index = parent.index;
  int i = 0;
  for (const int node : nodes) {
    child.pnum[i] = parent.PNum(node);
    // A node brings its own geometry info along, also where the list names it twice.
    child.geominfo[i++] = parent.GeomInfo(node);
  }
  return child;
}

}  // namespace kelmor
