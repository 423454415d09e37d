/*
 * Turns the content of a surface file, already in memory, into an STLGeometry. It reads STL as
 * text, STL as binary in either byte order, and a format that lists nodes and then faces by node
 * number. EncodingOf tells the two STL forms apart. Each reader gathers facets with unit normals
 * through MakeFacet and hands them to MakeGeometry; content that cannot be read, or that holds no
 * facet, yields a null pointer.
 */
#include "stl/io/stl_reader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "foundation/messages/messages.h"
#include "foundation/text/numbers.h"
#include "foundation/text/text_reader.h"
#include "stl/io/binary_layout.h"

namespace kelmor {
namespace {

// Up to this size the meshers' fixed lengths, grown with the surface, stay above the rounding of
// doubles, and a corner saved in binary, in single precision, stays far within what floats hold.
constexpr double largestCoordinate = 1e15;

// Written with `<=` so that a coordinate that is not a number fails too, as each comparison with
// it is false.
bool IsUsableCorner(const Point3d& p) {
  return std::abs(p.x) <= largestCoordinate && std::abs(p.y) <= largestCoordinate &&
         std::abs(p.z) <= largestCoordinate;
}

bool ReadCorner(TextReader& reader, Point3d& p) {
  return reader.Read(p.x, p.y, p.z) &&
         (IsUsableCorner(p) ||
          reader.Fail("point out of range: a coordinate is beyond ", largestCoordinate));
}

Vec3d CornerNormal(const TriangleCorners& corners) {
  return Cross(corners[1] - corners[0], corners[2] - corners[0]).Normalized();
}

// A stored normal is scaled to length one, so (0, 0, 2) becomes (0, 0, 1). One of length zero, or
// whose length is infinite or not a number, gives way to the normal computed from the order of the
// corners. Formats without normals use the default and get there the same way.
STLFacet MakeFacet(const TriangleCorners& corners, const Vec3d& storedNormal = {}) {
  const double length = storedNormal.Length();
  const bool usable = length > 0 && std::isfinite(length);
  return {usable ? storedNormal / length : CornerNormal(corners), corners};
}

std::unique_ptr<STLGeometry> MakeGeometry(const Array<STLFacet>& facets,
                                          std::string_view fileName) {
  if (facets.Empty()) {
    PrintFileError(fileName, ": the file holds no facet");
    return nullptr;
  }
  auto geometry = std::make_unique<STLGeometry>();
  geometry->InitSTLGeometry(facets);
  return geometry;
}

/// Some editors start a text in UTF-8 with the character U+FEFF, which would join the first word.
std::string_view WithoutByteOrderMark(std::string_view text) {
  constexpr std::string_view utf8Mark = "\xEF\xBB\xBF";
  return text.starts_with(utf8Mark) ? text.substr(utf8Mark.size()) : text;
}

// Scans the text word by word and acts on a few keywords; others, such as "outer" or "endloop",
// are passed over. The normal read last and the corners gathered so far are kept between the
// keywords.
class AsciiReader {
public:
  AsciiReader(std::string_view content, std::string_view fileName)
      : reader(std::string(fileName), std::string(WithoutByteOrderMark(content))) {}

  // ReadVertex and ReadNormal return no result: the reader remembers a failure, and the last line
  // here passes it on.
  [[nodiscard]] bool ReadFacets() {
    for (auto word = reader.Word(); !word.empty(); word = reader.Word()) {
      if (word == "vertex") {
        ReadVertex();
      } else if (word == "normal") {
        ReadNormal();
      } else if (word == "solid" || word == "endsolid") {
        SkipName();
      }
    }
    return !reader.Failed();
  }

  Array<STLFacet> facets;
  bool hasBadNormals = false;

private:
  // The name ends with its line or, in a file without line ends, at the first facet.
  void SkipName() {
    while (!reader.AtLineEnd()) {
      // In "solid part facet normal 0 0 1" the name ends before "facet". A name such as "facet
      // normal view" is skipped whole, because no number follows "normal".
      if (reader.Word() != "facet" || reader.PeekWord() != "normal") continue;
      reader.Word();
      if (ParseReal(reader.PeekWord())) return ReadNormal();
    }
  }

  void ReadNormal() {
    // The count returns to 0 with each third vertex, so any other value means that the previous
    // facet is incomplete.
    if (cornerCount != 0) reader.Fail("the facet before this one does not have three vertices");
    const auto x = reader.TryReal();
    const auto y = reader.TryReal();
    const auto z = reader.TryReal();
    // If one of the three is no number, the zero vector makes MakeFacet compute the normal from
    // the corners.
    normal = x && y && z ? Vec3d(*x, *y, *z) : Vec3d();
  }

  // Every facet is kept, however short its sides: which corners become one point, and so which
  // facets collapse, depends on the size of the whole surface, as in a binary file.
  void ReadVertex() {
    constexpr double leastNormalCos = 0.5;
    if (!ReadCorner(reader, corners[cornerCount]) || ++cornerCount < 3) return;
    cornerCount = 0;

    const STLFacet facet = MakeFacet(corners, normal);
    // A cosine below 0.5 means that the stored normal is more than 60 degrees off the one given by
    // the corners. The facet still keeps its stored normal; the flag only leads to a warning.
    if (CornerNormal(corners) * facet.normal < leastNormalCos) hasBadNormals = true;
    facets.Append(facet);
  }

  TextReader reader;
  Vec3d normal;
  TriangleCorners corners;
  int cornerCount = 0;
};

/// The bytes of a binary file, read in one byte order.
struct BinaryContent {
  // A view only: the content must outlive this object.
  std::string_view bytes;
  std::endian order;

  // Joins four bytes, the most significant first. In little-endian order the bytes 2, 1, 0, 0 are
  // taken from the back and give 258. The cast to unsigned keeps a byte above 127 from spreading
  // its sign over the rest of the word. The offset is not checked.
  std::uint32_t Word(std::size_t offset) const {
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const char byte = bytes[offset + (order == std::endian::big ? i : 3 - i)];
      word = word << 8 | static_cast<unsigned char>(byte);
    }
    return word;
  }

  Vec3d Triple(std::size_t offset) const {
    return {std::bit_cast<float>(Word(offset)), std::bit_cast<float>(Word(offset + 4)),
            std::bit_cast<float>(Word(offset + 8))};
  }

  std::uint32_t FacetCount() const { return Word(stlHeaderBytes); }
};

// Some programs leave a few bytes after the last facet, so the count need not fill the file.
std::optional<BinaryContent> FitByteOrder(std::string_view bytes) {
  // The count can be read only if the header and the four bytes after it are there.
  if (bytes.size() < stlFirstFacetOffset) return std::nullopt;
  for (const std::endian order : {std::endian::little, std::endian::big}) {
    const BinaryContent content{bytes, order};
    // The division drops up to 49 trailing bytes: a file of 194 bytes has 110 after the count,
    // which fits a count of 2. Read in the wrong order, that 2 would be 33554432 and not fit.
    if (content.FacetCount() == (bytes.size() - stlFirstFacetOffset) / stlFacetBytes)
      return content;
  }
  return std::nullopt;
}

bool ReadTarpaNodes(TextReader& reader, Array<Point3d>& nodes) {
  if (reader.Word() != "NODES") return reader.Fail("no node information");
  int count = 0;
  if (!reader.ReadCount(count)) return false;
  PrintMessage(5, "nuber of vertices = ", count);
  for (int i = 0; i < count; ++i) {
    Point3d node;
    if (!ReadCorner(reader, node)) return false;
    // Appended in file order, so the position of a node is the number by which the faces name it,
    // starting at 1.
    nodes.Append(node);
  }
  return true;
}

bool ReadTarpaFaces(TextReader& reader, const Array<Point3d>& nodes, Array<STLFacet>& facets) {
  if (const std::string_view word = reader.Word(); word != "2D_EDGES") {
    PrintMessage(5, "read='", word, "'\n");
    return reader.Fail("ERROR: no Triangle information");
  }
  int count = 0;
  if (!reader.ReadCount(count)) return false;
  PrintMessage(5, "number of faces=", count);
  for (int i = 0; i < count; ++i) {
    // Two numbers before the corners and one after them are not used, but must be read to stay in
    // step with the file.
    int ignored = 0;
    if (!reader.Read(ignored, ignored)) return false;
    TriangleCorners corners;
    for (Point3d& corner : corners) {
      int node = 0;
      // The range check keeps the access to `nodes` below within the array.
      if (!reader.ReadInRange(node, 1, nodes.Size(), "node number")) return false;
      corner = nodes[node];
    }
    if (!reader.Read(ignored)) return false;
    facets.Append(MakeFacet(corners));
  }
  PrintMessage(5, "read ", facets.Size(), " triangles");
  return true;
}

}  // namespace

std::unique_ptr<STLGeometry> ReadAscii(std::string_view content, std::string_view fileName) {
  AsciiReader reader(content, fileName);
  const bool wellFormed = reader.ReadFacets();
  // Tested before `wellFormed`, so that binary content is named as such even when reading it as
  // text has failed.
  if (reader.facets.Empty() && content.find('\0') != std::string_view::npos) {
    PrintFileError(fileName, ": the file holds no facet as text; it looks binary");
    return nullptr;
  }
  if (!wellFormed) return nullptr;
  if (reader.hasBadNormals) {
    PrintWarning(
        "File has normal vectors which differ extremly from geometry->correct with stldoctor!!!");
  }
  return MakeGeometry(reader.facets, fileName);
}

std::unique_ptr<STLGeometry> ReadBinary(std::string_view content, std::string_view fileName) {
  PrintMessage(1, "Read STL binary file");
  // A match also guarantees that the facets counted lie wholly within the content, on which the
  // unchecked reads below rely.
  const std::optional<BinaryContent> binary = FitByteOrder(content);
  if (!binary) {
    PrintFileError(fileName, ": the number of facets does not fit the size of ", content.size(),
                   " bytes; the file is damaged or no binary STL");
    return nullptr;
  }
  const std::string_view header = content.substr(0, stlHeaderBytes);
  // A header without a zero byte is printed in full, as `find` then returns `npos`.
  PrintMessage(5, "header = ", header.substr(0, header.find('\0')));
  PrintMessage(5, "NO facets = ", binary->FacetCount());

  constexpr std::size_t facetsPerDot = 10000;
  constexpr std::size_t tripleBytes = 12;
  Array<STLFacet> facets;
  for (std::size_t i = 1; i <= binary->FacetCount(); ++i) {
    if (i % facetsPerDot == facetsPerDot - 1) PrintDot();
    const std::size_t offset = stlFirstFacetOffset + (i - 1) * stlFacetBytes;
    TriangleCorners corners;
    for (std::size_t k = 0; k < 3; ++k) {
      // The first triple of a facet is its normal, hence k + 1. Facet 2 starts at byte 134 and has
      // its corners at 146, 158 and 170; the two attribute bytes at 182 are skipped.
      corners[k] = Point3d(binary->Triple(offset + (k + 1) * tripleBytes));
    }
    // One unusable corner refuses the whole file rather than leave a hole in the surface.
    if (!std::all_of(corners.begin(), corners.end(), IsUsableCorner)) {
      PrintFileError(fileName, ": facet ", i, " has a corner beyond ", largestCoordinate,
                     " or that is no number");
      return nullptr;
    }
    facets.Append(MakeFacet(corners, binary->Triple(offset)));
  }
  return MakeGeometry(facets, fileName);
}

// A zero byte counts as binary even if the facet count does not fit, so a truncated binary file
// reaches ReadBinary and its message about the size.
StlEncoding EncodingOf(std::string_view content) {
  // Read as a count, four characters of text promise more than a hundred million facets.
  const bool binary = FitByteOrder(content) || content.find('\0') != std::string_view::npos;
  return binary ? StlEncoding::Binary : StlEncoding::Ascii;
}

std::unique_ptr<STLGeometry> ReadTarpa(std::string_view content, std::string_view fileName) {
  PrintFunctionStart("read TARPA file format");
  TextReader reader{std::string(fileName), std::string(WithoutByteOrderMark(content))};
  Array<Point3d> nodes;
  Array<STLFacet> facets;
  // The faces need the complete node list, and are not read if that fails.
  if (!ReadTarpaNodes(reader, nodes) || !ReadTarpaFaces(reader, nodes, facets)) return nullptr;
  return MakeGeometry(facets, fileName);
}

}  // namespace kelmor
