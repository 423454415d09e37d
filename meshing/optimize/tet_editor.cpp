/*
 * Keeps the mesh's elements, compact copies of their corners, their badness and the element list
 * of each point in step while tetrahedra change. The constructor derives the copies and lists,
 * which the queries then read. Append makes room for an element and leaves the rest to Replace.
 * Replace and Delete find the lists to amend from the old corners, so those are overwritten only
 * afterwards.
 */
#include "meshing/optimize/tet_editor.h"

#include <algorithm>

#include "meshing/optimize/element_badness.h"

namespace kelmor {
namespace {

// A volume below minus this share of the cubed sum of the edges is not due to rounding.
constexpr double roundingVolume = 1e-14;

}  // namespace

// Counts the entries of each row before filling it, so both loops must skip the same elements.
Table<int> ElementsOnPoints(int pointCount, const Array<Element>& elements) {
  Table<int> table(pointCount);
  for (const Element& element : elements) {
    if (element.IsDeleted()) continue;
    for (const int point : element.Points()) table.CountEntry(point);
  }
  table.AllocateCounted();
  for (const int i : elements.Indices()) {
    if (elements[i].IsDeleted()) continue;
    for (const int point : elements[i].Points()) table.Add(point, i);
  }
  return table;
}

TetEditor::TetEditor(Mesh& target, VolumeGoal passGoal, Array<double>& elementBadness)
    : mesh(target),
      goal(passGoal),
      corners(mesh.volumeElements.Size()),
      badness(elementBadness),
      elementsOnPoint(ElementsOnPoints(mesh.points.Size(), mesh.volumeElements)),
      atOtherKind(mesh.points.Size()) {
  for (const int i : mesh.volumeElements.Indices()) {
    const Element& element = mesh.volumeElements[i];
    if (element.IsDeleted()) continue;
    if (element.IsTet()) {
      corners[i] = TetOf(element);
    } else {
      for (const int point : element.Points()) atOtherKind.Set(point);
    }
  }
}

bool TetEditor::IsSwapCandidate(int element) {
  if (mesh.IsElementFixed(element) || !IsTet(element)) return false;
  // Under the goal of legality, a legal tetrahedron of badness 999 is passed over and one of 1000
  // is taken.
  return goal != VolumeGoal::Legality || badness[element] >= alarmingBadness || !IsLegal(element);
}

bool TetEditor::CollectShell(const IndexPair& edge, std::vector<int>& shell) const {
  Select(edge.i1, shell, [b = edge.i2](const Tet& tet) { return Holds(tet, b); });
  // An element of another kind can hold the edge only if both ends are flagged, so the search
  // below is rarely needed. The shell is filled even when the result is false.
  if (!TouchesOtherKind(edge.i1) || !TouchesOtherKind(edge.i2)) return true;
  return std::ranges::none_of(elementsOnPoint[edge.i1], [&](int i) {
    const Element& element = mesh.volumeElements[i];
    return !element.IsTet() && std::ranges::count(element.Points(), edge.i2) != 0;
  });
}

bool TetEditor::MayBeFlat(const Tet& tet) const {
  if (goal != VolumeGoal::RecoverFaces) return false;
  const Array<Point3d>& p = mesh.points;
  double length = 0;
  for (const auto& [from, to] : tetEdges) length += Dist(p[tet[from - 1]], p[tet[to - 1]]);
  // With edges that sum to 10 the bound is -1e-11: a volume of -1e-12 passes as flat, one of
  // -1e-10 counts as inverted.
  return TetVolume(p[tet[0]], p[tet[1]], p[tet[2]], p[tet[3]]) >=
         -roundingVolume * length * length * length;
}

bool TetEditor::IsLegal(const Tet& tet) {
  if (HasTwoInnerPoints(tet)) return true;
  Element element(tet[0], tet[1], tet[2], tet[3]);
  return mesh.IsLegalTet(element);
}

int TetEditor::CountIllegal(std::span<const Tet> tets) {
  int count = 0;
  for (const Tet& tet : tets) count += IsLegal(tet) ? 0 : 1;
  return count;
}

int TetEditor::AddPoint(const Point3d& position) {
  // The lists, the mesh and the flags grow together, so that the new number is valid in each.
  elementsOnPoint.AddRow();
  const int point = mesh.AddPoint(position);
  atOtherKind.Extend(point);
  return point;
}

void TetEditor::Unlist(int point, int element) {
  const std::span<int> row = elementsOnPoint[point];
  const auto entry = std::ranges::find(row, element);
  // Moves the entry to the end and keeps the others in order: 4, 7, 9 without 7 becomes 4, 9, 7,
  // and then the last is dropped. The element must be in the row.
  std::rotate(entry, entry + 1, row.end());
  elementsOnPoint.DeleteEntry(point, static_cast<int>(row.size()));
}

void TetEditor::Replace(int element, const Tet& tet) {
  // Only lists of corners that differ are touched: from 1, 2, 3, 4 to 1, 2, 3, 5, the element
  // leaves point 4 and joins point 5. Zero corners, as Append sets them, have no list to leave.
  for (const int point : corners[element]) {
    if (point != 0 && !Holds(tet, point)) Unlist(point, element);
  }
  for (const int point : tet) {
    if (!Holds(corners[element], point)) elementsOnPoint.Add(point, element);
  }
  corners[element] = tet;
  badness[element] = BadnessOfTwo(mesh.points, tet, tet)[0];

  Element replacement(tet[0], tet[1], tet[2], tet[3]);
  replacement.index = mesh.volumeElements[element].index;
  mesh.volumeElements[element] = replacement;
  ++changes;
}

void TetEditor::Append(const Tet& tet, int sibling) {
  // Copied by value, since adding an element may move the array that holds the sibling.
  const Element copy = mesh.volumeElements[sibling];
  corners.Append({});
  badness.Append(0);
  Replace(mesh.AddVolumeElement(copy), tet);
}

void TetEditor::Delete(int element) {
  // Shortens the rows of all four corners, so a caller must not go on iterating over a row
  // obtained earlier.
  for (const int point : corners[element]) Unlist(point, element);
  corners[element] = {};
  badness[element] = deletedBadness;
  mesh.volumeElements[element].Delete();
  ++changes;
}

}  // namespace kelmor
