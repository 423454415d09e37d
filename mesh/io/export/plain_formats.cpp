/*
 * Writes a mesh as plain text lists, with a count ahead of the records. Points carry no number:
 * the nodes of a cell refer to their place in the list, so points must go out complete and in mesh
 * order. The exported writers choose the sections, and WritePoints and WriteCells lay out the
 * shared ones.
 */
#include "mesh/io/export/writers.h"

namespace kelmor {
namespace {

void WritePoints(const Mesh& mesh, int dimension, std::ostream& out) {
  out << mesh.points.Size() << '\n';
  for (const Point3d& p : mesh.points) out << Coordinates(p, dimension) << '\n';
}

enum class Prefix { None, Label, LabelAndCount };

// A tetrahedron of domain 2 on nodes 5 6 7 8 becomes "5 6 7 8", "2 5 6 7 8" or "2 4 5 6 7 8",
// depending on the prefix.
void WriteCells(const std::vector<ExportCell>& cells, Prefix prefix, std::ostream& out) {
  out << cells.size() << '\n';
  for (const ExportCell& cell : cells) {
    if (prefix != Prefix::None) out << cell.label << ' ';
    if (prefix == Prefix::LabelAndCount) out << cell.count << ' ';
    out << Listed(cell.Nodes()) << '\n';
  }
}

void WriteVarnSections(const ExportModel& model, std::ostream& out) {
  out << "dimension " << model.Dimension() << "\npoints ";
  WritePoints(model.mesh, model.Dimension(), out);
  out << "elements ";
  WriteCells(model.Elements(), Prefix::LabelAndCount, out);
  out << "boundary ";
  WriteCells(model.Boundary(), Prefix::LabelAndCount, out);

  const Array<IndexPair> pairs = model.mesh.GetIdentificationPairs(0);
  out << "identified " << pairs.Size() << '\n';
  for (const IndexPair& pair : pairs) {
    out << model.mesh.GetIdentification(pair.i1, pair.i2) << ' ' << pair.i1 << ' ' << pair.i2
        << '\n';
  }
}

}  // namespace

// Without node counts, ReadNeutralFormat takes four nodes for a volume element and three for a
// triangle.
void WriteNeutral(const ExportModel& model, std::ostream& out) {
  WritePoints(model.mesh, 3, out);
  WriteCells(model.volume, Prefix::Label, out);
  WriteCells(model.surface, Prefix::Label, out);
}

void WriteSurface(const ExportModel& model, std::ostream& out) {
  out << "surfacemesh\n";
  WritePoints(model.mesh, 3, out);
  WriteCells(model.Skin(), Prefix::None, out);
}

void WriteVarn(const ExportModel& model, std::ostream& out) {
  out << "varn\n";
  WriteVarnSections(model, out);
}

void WriteVarnMultilevel(const ExportModel& model, std::ostream& out) {
  out << "varnml\n";
  WriteVarnSections(model, out);

  const Array<IndexPair>& parents = model.mesh.parentPairs;
  out << "parents " << model.mesh.points.Size() << '\n';
  for (const int point : model.mesh.points.Indices()) {
    // The parent list may be shorter than the point list; a default pair then keeps one line per
    // point.
    const IndexPair pair = parents.InRange(point) ? parents[point] : IndexPair();
    out << pair.i1 << ' ' << pair.i2 << '\n';
  }
}

// ReadPlanarFormat expects this order, with the points last.
void WriteVarn2d(const ExportModel& model, std::ostream& out) {
  out << "varn2d\n" << model.segments.size() << '\n';
  for (const ExportCell& segment : model.segments) {
    out << segment.label << ' ' << Listed(segment.Nodes().first(2)) << '\n';
  }
  WriteCells(model.surface, Prefix::LabelAndCount, out);
  WritePoints(model.mesh, 2, out);
}

}  // namespace kelmor
