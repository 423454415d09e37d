/*
 * Writes a triangulated surface as ASCII STL, as binary STL, or as a plain list of triangle
 * corners and confirmed edges. Each public function passes WriteFile a callback that streams the
 * content, and returns false when a WriteFile call does. The surface is only read. Its triangles
 * refer to shared points by number, so a point's coordinates are written again for each corner
 * that uses it.
 */
#include "stl/io/stl_writer.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iomanip>
#include <ostream>

#include "foundation/messages/messages.h"
#include "foundation/text/files.h"
#include "foundation/text/numbers.h"
#include "stl/io/binary_layout.h"

namespace kelmor {
namespace {

constexpr int stlDigits = 9;
constexpr int stleDigits = 6;

void WriteAsciiFacets(std::ostream& out, const STLTopology& surface) {
  out << "solid\n";
  for (const STLTriangle& triangle : surface.triangles) {
    out << "facet normal " << FormatCoordinates(triangle.normal, stlDigits) << "\nouter loop\n";
    for (const int corner : triangle.corners) {
      out << "vertex " << FormatCoordinates(surface.points[corner], stlDigits) << '\n';
    }
    out << "endloop\nendfacet\n";
  }
  out << "endsolid\n";
}

/// Columns of eight characters, which widen rather than let two numbers touch.
template <typename Cell>
void WriteColumns(std::ostream& out, const Cell& a, const Cell& b, const Cell& c) {
  out << std::setw(8) << a << ' ' << std::setw(7) << b << ' ' << std::setw(7) << c << '\n';
}

void WriteSurfaceMesh(std::ostream& out, const STLTopology& surface) {
  // The triangle lines below give corners as numbers into this list, so the points must go out in
  // array order with none left out.
  out << "surfacemesh\n" << surface.points.Size() << '\n';
  for (const Point3d& p : surface.points) {
    WriteColumns(out, FormatGeneral(p.x), FormatGeneral(p.y), FormatGeneral(p.z));
  }
  out << surface.triangles.Size() << '\n';
  for (const STLTriangle& triangle : surface.triangles) {
    WriteColumns(out, triangle.corners[0], triangle.corners[1], triangle.corners[2]);
  }
}

/// Least significant byte first, as every other program writes and reads binary STL.
void WriteLittleEndian4(std::ostream& out, std::uint32_t word) {
  // Shifting the value instead of copying its memory gives the same bytes on any machine: 684, or
  // 0x2ac, goes out as ac 02 00 00.
  for (const int shift : {0, 8, 16, 24}) out.put(static_cast<char>(word >> shift & 0xff));
}

void WriteFloats(std::ostream& out, const Point3d& p) {
  for (const double x : {p.x, p.y, p.z}) {
    // The format stores four-byte floats, so each double is narrowed first and its bits are then
    // taken unchanged: 1.0 becomes 0x3f800000.
    WriteLittleEndian4(out, std::bit_cast<std::uint32_t>(static_cast<float>(x)));
  }
}

}  // namespace

bool WriteAscii(const STLTopology& surface, const std::string& fileName) {
  PrintFunctionStart("Write stl-file '", fileName, "'");
  // The second file is attempted only if the first succeeds, so false can also mean that the STL
  // file was written and "geom.surf" was not.
  return WriteFile(fileName, [&](std::ostream& out) { WriteAsciiFacets(out, surface); }) &&
         WriteFile("geom.surf", [&](std::ostream& out) { WriteSurfaceMesh(out, surface); });
}

bool WriteBinary(const STLTopology& surface, const std::string& fileName, std::string_view header) {
  PrintFunctionStart("Write STL binary file '", fileName, "'");
  PrintMessage(5, "header = ", header.substr(0, stlHeaderBytes));
  PrintMessage(5, "NO facets = ", surface.triangles.Size());
  const bool written = WriteFile(fileName, [&](std::ostream& out) {
    std::string padded(header);
    // Cuts or pads to the exact length, because the facet count must follow at a fixed offset: a
    // header of 5 characters gains 75 zero bytes.
    padded.resize(stlHeaderBytes, '\0');
    out << padded;
    WriteLittleEndian4(out, surface.triangles.Size());
    for (const STLTriangle& triangle : surface.triangles) {
      WriteFloats(out, Point3d(triangle.normal));
      for (const int corner : triangle.corners) WriteFloats(out, surface.points[corner]);
      // Fills the two attribute bytes that end a facet. With 12 floats before them a record is 50
      // bytes, so 12 facets make 80 + 4 + 600 = 684 bytes.
      out << "  ";
    }
  });
  if (written) PrintMessage(5, "done");
  return written;
}

bool WriteSTLE(const STLTopology& surface, const std::string& fileName) {
  return WriteFile(fileName, [&](std::ostream& out) {
    out << surface.triangles.Size() << '\n';
    for (const STLTriangle& triangle : surface.triangles) {
      for (const int corner : triangle.corners) {
        out << FormatCoordinates(surface.points[corner], stleDigits) << '\n';
      }
    }

    // The count and the loop below share this test, so the number written matches the edges that
    // follow it.
    const auto isConfirmed = [](const STLTopologyEdge& edge) {
      return edge.status == EdgeStatus::Confirmed;
    };
    out << std::count_if(surface.topedges.begin(), surface.topedges.end(), isConfirmed) << '\n';
    for (const STLTopologyEdge& edge : surface.topedges) {
      if (!isConfirmed(edge)) continue;
      out << FormatCoordinates(surface.points[edge.point1], stleDigits) << '\n'
          << FormatCoordinates(surface.points[edge.point2], stleDigits) << '\n';
    }
  });
}

}  // namespace kelmor
