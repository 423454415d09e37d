/*
 * Writes a mesh as input for finite element solvers. The writers number elements by their place in
 * ExportModel::Elements(), starting from 1, and take node numbers straight from the mesh. Abaqus
 * and PERMAS group elements through Blocks and list boundary nodes as named sets, while FEAP,
 * Diffpack and Tochnog keep the model's order and put the domain beside the element. Diffpack
 * attaches boundary conditions to the nodes as indicators.
 */
#include <algorithm>
#include <utility>

#include "foundation/messages/simple_string.h"
#include "foundation/text/numbers.h"
#include "mesh/io/export/writers.h"

namespace kelmor {
namespace {

// Input decks grew out of punched cards: CalculiX reads 20 characters of a number and FEAP 15.
constexpr int abaqusDigits = 13;
// Nine digits with sign, point and a two-digit exponent, as in -1.23456789e-05, fill exactly 15
// characters.
constexpr int feapDigits = 9;
constexpr int permasDigits = 13;
constexpr std::size_t numbersPerLine = 8;

// The separator also goes before the first number, so callers append the result directly to the
// node number: 7 and ", 0.5, 1" give "7, 0.5, 1".
std::string Rounded(const Point3d& p, int dimension, int digits, std::string_view separator) {
  std::string text;
  for (int axis = 1; axis <= dimension; ++axis) {
    text.append(separator).append(FormatGeneral(p.X(axis), digits));
  }
  return text;
}

/// The element with its middle nodes in the order that Abaqus and FEAP share: round the base
/// triangle, then up to the apex.
ExportCell WithMiddleNodesRoundTheBase(ExportCell cell, int dimension) {
  // The mesh has the middle nodes of a triangle on edges 2-3, 1-3, 1-2, and the first rotation
  // turns 4 5 6 into 6 4 5, which is 1-2, 2-3, 3-1. In a tetrahedron 6 7 8 become 8 6 7, so that
  // 2-3 follows 1-2 and the edges to the apex come last. The dimension is tested because six nodes
  // make a second-order triangle only in the plane. The cell is a copy, so the model keeps its own
  // order.
  const auto first = cell.nodes.begin();
  if (dimension == 2 && cell.count == 6) std::rotate(first + 3, first + 5, first + 6);
  if (cell.count == 10) std::rotate(first + 5, first + 7, first + 8);
  return cell;
}

/// The element numbers of each domain and node count.
std::map<std::pair<int, int>, std::vector<int>> Blocks(const ExportModel& model) {
  // Numbers start at 1, so callers subtract 1 to find the cell. Four-node cells of domains 2, 1, 2
  // give block (1, 4) with element 2, then block (2, 4) with elements 1 and 3.
  std::map<std::pair<int, int>, std::vector<int>> blocks;
  int number = 0;
  for (const ExportCell& cell : model.Elements()) {
    blocks[{cell.label, cell.count}].push_back(++number);
  }
  return blocks;
}

void WriteInLines(const std::set<int>& numbers, std::string_view separator, std::ostream& out) {
  // Listed needs contiguous numbers, which a set does not offer. Twenty of them make lines of 8, 8
  // and 4; an empty set writes nothing.
  const std::vector<int> all(numbers.begin(), numbers.end());
  for (std::size_t i = 0; i < all.size(); i += numbersPerLine) {
    out << Listed(std::span(all).subspan(i, std::min(numbersPerLine, all.size() - i)), separator)
        << '\n';
  }
}

/// A boundary condition as part of a name, in which a minus sign is not allowed.
std::string NameOf(int condition) {
  // Condition 3 becomes BC3 and -3 becomes BCM3, so the two stay apart. The value is widened
  // before it is negated, because the smallest int has no positive counterpart of its own type.
  return condition < 0 ? Join("BCM", -static_cast<long>(condition)) : Join("BC", condition);
}

void WriteDiffpackNodes(const ExportModel& model, std::ostream& out) {
  // Indicators are numbered without gaps; their names carry the boundary conditions.
  const auto boundaryNodes = model.BoundaryNodes();
  // Holds a row of indicators for each node. With conditions 2 and 5 the indicators are 1 and 2,
  // and a node under both ends its line with "[2] 1 2". The names must be printed in this same
  // loop order, as their position is what gives an indicator its meaning.
  Table<int> indicators(model.mesh.points.Size());
  out << "  " << boundaryNodes.size() << " Boundary indicators: ";
  int indicator = 0;
  for (const auto& [condition, nodes] : boundaryNodes) {
    out << ' ' << NameOf(condition);
    ++indicator;
    for (const int node : nodes) indicators.Add(node, indicator);
  }

  out << "\n\n  Nodal coordinates and nodal boundary indicators,\n"
         "  the columns contain:\n"
         "   - node number\n"
         "   - coordinates\n"
         "   - no of boundary indicators that are set (ON)\n"
         "   - the boundary indicators that are set (ON) if any.\n"
         "#\n";
  for (const int node : model.mesh.points.Indices()) {
    out << "  " << node << "  (" << Coordinates(model.mesh.points[node], model.Dimension(), ", ")
        << ")  [" << indicators.EntrySize(node) << "] " << Listed(indicators[node]) << '\n';
  }
}

}  // namespace

void WriteAbaqus(const ExportModel& model, std::ostream& out) {
  const int dimension = model.Dimension();
  out << "*HEADING\nKelmor mesh\n*NODE, NSET=NALL\n";
  for (const int node : model.mesh.points.Indices()) {
    out << node << Rounded(model.mesh.points[node], dimension, abaqusDigits, ", ") << '\n';
  }
  // A block has one node count because the count is part of the element type, as in C3D4 or C3D10.
  // A domain with both gets two blocks under the same set name.
  for (const auto& [block, numbers] : Blocks(model)) {
    const auto [domain, count] = block;
    out << "*ELEMENT, TYPE=" << (dimension == 2 ? "CPS" : "C3D") << count << ", ELSET=DOMAIN"
        << domain << '\n';
    for (const int number : numbers) {
      const ExportCell cell = WithMiddleNodesRoundTheBase(model.Elements()[number - 1], dimension);
      out << number << ", " << Listed(cell.Nodes(), ", ") << '\n';
    }
  }
  // The range from 1 to the element count covers the blocks above because their numbers have no
  // gaps, even though they may appear out of order.
  out << "*ELSET, ELSET=EALL, GENERATE\n1, " << model.Elements().size() << ", 1\n";
  for (const auto& [condition, nodes] : model.BoundaryNodes()) {
    out << "*NSET, NSET=" << NameOf(condition) << '\n';
    WriteInLines(nodes, ", ", out);
  }
}

void WritePermas(const ExportModel& model, std::ostream& out) {
  out << "! Kelmor mesh\n$ENTER COMPONENT NAME = KELMOR DOFTYPE = DISP\n$STRUCTURE\n$COOR\n";
  for (const int node : model.mesh.points.Indices()) {
    out << node << Rounded(model.mesh.points[node], 3, permasDigits, " ") << '\n';
  }
  // Blocks numbers the cells of Elements(), but the loop looks them up in the volume list. The two
  // agree only for a model that is not planar, and the fixed type needs its cells to have four
  // nodes.
  for (const auto& [block, numbers] : Blocks(model)) {
    out << "$ELEMENT TYPE = TET4 ESET = DOMAIN" << block.first << '\n';
    for (const int number : numbers) {
      out << number << ' ' << Listed(model.volume[number - 1].Nodes()) << '\n';
    }
  }
  for (const auto& [condition, nodes] : model.BoundaryNodes()) {
    out << "$NSET NAME = " << NameOf(condition) << '\n';
    WriteInLines(nodes, " ", out);
  }
  out << "$END STRUCTURE\n$EXIT COMPONENT\n$FIN\n";
}

void WriteFeap(const ExportModel& model, std::ostream& out) {
  const int dimension = model.Dimension();
  int materials = 0;
  int mostNodes = 0;
  // The header needs these figures before any element is written. Labels serve as material
  // numbers, so the highest one counts, not how many differ: labels 1 and 4 give 4.
  for (const ExportCell& cell : model.Elements()) {
    materials = std::max(materials, cell.label);
    mostNodes = std::max(mostNodes, cell.count);
  }
  const int freedomsPerNode = dimension;
  out << "FEAP * * Kelmor mesh\n"
      << Listed(std::array{model.mesh.points.Size(), static_cast<int>(model.Elements().size()),
                           materials, dimension, freedomsPerNode, mostNodes})
      << '\n';

  // The 0 after each number asks FEAP to generate nothing; a blank line ends a command.
  out << "\nCOORdinates\n";
  for (const int node : model.mesh.points.Indices()) {
    out << node << " 0" << Rounded(model.mesh.points[node], dimension, feapDigits, " ") << '\n';
  }
  // The leading line break makes the blank line that ends the coordinates, and the one before END
  // does the same for the elements.
  out << "\nELEMents\n";
  int number = 0;
  for (const ExportCell& cell : model.Elements()) {
    out << ++number << " 0 " << cell.label << ' '
        << Listed(WithMiddleNodesRoundTheBase(cell, dimension).Nodes()) << '\n';
  }
  out << "\nEND\n";
}

// Needs linear simplices: the header promises a single element type with one node more than the
// dimension, three or four, and the type names further down say the same. With equal node counts,
// the number of blocks is the number of domains.
void WriteDiffpack(const ExportModel& model, std::ostream& out) {
  out << "Finite element mesh (GridFE):\n\n"
      << "  Number of space dim. = " << model.Dimension() << '\n'
      << "  Number of elements   = " << model.Elements().size() << '\n'
      << "  Number of nodes      = " << model.mesh.points.Size() << "\n\n"
      << "  All elements are of the same type : dpTRUE\n"
      << "  Max number of nodes in an element: " << model.Dimension() + 1 << '\n'
      << "  Only one subdomain               : "
      << (Blocks(model).size() == 1 ? "dpTRUE" : "dpFALSE") << '\n'
      << "  Lattice data                     ? 0\n\n";
  WriteDiffpackNodes(model, out);

  out << "\n  Element types and connectivity\n"
         "  the columns contain:\n"
         "   - element number\n"
         "   - element type\n"
         "   - subdomain number\n"
         "   - the global node numbers of the nodes in the element.\n"
         "#\n";
  const char* const type = model.Dimension() == 2 ? "ElmT3n2D" : "ElmT4n3D";
  int number = 0;
  for (const ExportCell& cell : model.Elements()) {
    out << "  " << ++number << "  " << type << "  " << cell.label << "  " << Listed(cell.Nodes())
        << '\n';
  }
}

void WriteTochnog(const ExportModel& model, std::ostream& out) {
  out << "( Kelmor mesh )\necho -no\nnumber_of_space_dimensions " << model.Dimension()
      << "\nend_initia\n\n";
  for (const int node : model.mesh.points.Indices()) {
    out << "node " << node << ' ' << Coordinates(model.mesh.points[node], model.Dimension())
        << '\n';
  }
  // The type is fixed by the dimension alone, so cells must have three nodes in the plane and four
  // in space.
  const char* const type = model.Dimension() == 2 ? " -tria3 " : " -tet4 ";
  int number = 0;
  for (const ExportCell& cell : model.Elements()) {
    out << "element " << ++number << type << Listed(cell.Nodes()) << '\n';
    // The element record has no place for the domain, so a second record under the same number
    // carries it.
    out << "element_group " << number << ' ' << cell.label << '\n';
  }
  out << "\nend_data\n";
}

}  // namespace kelmor
