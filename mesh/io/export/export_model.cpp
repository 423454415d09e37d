/*
 * Turns a mesh into flat lists of cells for the export writers, with deleted elements left out,
 * orientation settled and one label per cell. The constructor fills the lists for volume, surface
 * and segments; Skin and BoundaryNodes derive their results from cells on each call. The text
 * helpers at the end give the writers one common form for coordinates and number lists.
 */
#include "mesh/io/export/export_model.h"

#include <algorithm>
#include <iterator>

#include "foundation/text/numbers.h"

namespace kelmor {
namespace {

/// The local numbers of the mirror image's nodes: the base is walked the other way round.
std::array<int, Element::maxNodes> MirroredOrder(ElementType type) {
  switch (type) {
    case ElementType::Pyramid:
      return {1, 4, 3, 2, 5};
    case ElementType::Prism:
      return {1, 3, 2, 4, 6, 5};
    case ElementType::Hexahedron:
      return {1, 4, 3, 2, 5, 8, 7, 6};
    default:
      // Serves tetrahedra of four and ten nodes. Swapping nodes 2 and 3 turns edge 1-2 into 1-3
      // and edge 2-4 into 3-4, so middle nodes 5 and 6 trade places, as do 9 and 10.
      return {1, 3, 2, 4, 6, 5, 7, 8, 10, 9};
  }
}

ExportCell VolumeCell(const Element& element, bool mirrored) {
  ExportCell cell{.nodes = element.pnum, .count = element.np, .label = element.index};
  if (mirrored) {
    const auto order = MirroredOrder(element.type);
    // Reads from the element, not from the cell, whose nodes are being overwritten.
    for (int i = 0; i < cell.count; ++i) cell.nodes[i] = element.PNum(order[i]);
  }
  return cell;
}

// Takes the element by value because it may reverse it.
ExportCell SurfaceCell(const Mesh& mesh, SurfaceElement element, bool mirrored) {
  // An index without a descriptor gets an empty one: label 0 unless the mesh is two-dimensional,
  // no interface, and no turn of its own.
  const FaceDescriptor face = mesh.faceDescriptors.InRange(element.index)
                                  ? mesh.faceDescriptors[element.index]
                                  : FaceDescriptor();
  const bool facesInwards = face.domin == 0 && face.domout != 0;
  // A face with a domain only on its outer side has a normal pointing into that domain and is
  // turned to point out. If mirroring is asked as well, the two turns cancel and the element stays
  // as it is.
  if (facesInwards != mirrored) element.Reverse();

  // The faces of a planar mesh are its domains.
  ExportCell cell{.count = element.np,
                  .label = mesh.dimension == 2 ? element.index : face.bcprop,
                  .isInterface = face.domin != 0 && face.domout != 0};
  std::copy(element.pnum.begin(), element.pnum.end(), cell.nodes.begin());
  return cell;
}

}  // namespace

ExportModel::ExportModel(const Mesh& source, Orientation orientation)
    : mesh(source), planar(IsPlanar(source)) {
  volume.reserve(mesh.volumeElements.size());
  for (const Element& element : mesh.volumeElements) {
    if (!element.IsDeleted()) volume.push_back(VolumeCell(element, orientation.mirrorVolume));
  }
  for (const SurfaceElement& element : mesh.surfaceElements) {
    if (!element.IsDeleted()) {
      surface.push_back(SurfaceCell(mesh, element, orientation.mirrorSurface));
    }
  }
  for (const Segment& segment : mesh.segments) {
    if (segment.IsDeleted()) continue;
    // A segment without a middle node keeps 0 in third place, which the count of 2 excludes.
    segments.push_back({.nodes = {segment.p1, segment.p2, segment.middle},
                        .count = segment.middle != 0 ? 3 : 2,
                        .label = segment.si});
  }
}

std::vector<ExportCell> ExportModel::Skin() const {
  std::vector<ExportCell> skin;
  std::copy_if(surface.begin(), surface.end(), std::back_inserter(skin),
               [](const ExportCell& cell) { return !cell.isInterface; });
  return skin;
}

std::map<int, std::set<int>> ExportModel::BoundaryNodes() const {
  std::map<int, std::set<int>> nodes;
  for (const ExportCell& cell : Boundary()) {
    // The sets list each node once and in rising order, however many cells of a label share it.
    nodes[cell.label].insert(cell.Nodes().begin(), cell.Nodes().end());
  }
  return nodes;
}

bool IsPlanar(const Mesh& mesh) {
  // The comparison is exact, so the slightest height makes a mesh non-planar. Deleted volume
  // elements still in the array do so too.
  return mesh.volumeElements.Empty() && std::all_of(mesh.points.begin(), mesh.points.end(),
                                                    [](const Point3d& p) { return p.z == 0; });
}

std::string Coordinates(const Point3d& p, int dimension, std::string_view separator) {
  std::string text = FormatExact(p.x).append(separator).append(FormatExact(p.y));
  // A dimension other than 3 leaves z out.
  if (dimension == 3) text.append(separator).append(FormatExact(p.z));
  return text;
}

std::string Listed(std::span<const int> numbers, std::string_view separator) {
  std::string text;
  for (const int number : numbers) {
    // Puts separators only between numbers: 3 and 7 give "3, 7" with ", ", and no numbers give an
    // empty text.
    if (!text.empty()) text += separator;
    text += std::to_string(number);
  }
  return text;
}

}  // namespace kelmor
