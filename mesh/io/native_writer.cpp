/*
 * Writes a mesh as the text that NativeReader reads back. Each section has a heading, its keyword,
 * a count of the live records and then these records, built field by field in a LineWriter. All
 * points are written, used or not, because a point's number is nothing but its place in the list.
 * SurvivesSaving tells beforehand whether rounding the coordinates would harm elements; Save does
 * not ask it.
 */
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/messages/messages.h"
#include "foundation/text/files.h"
#include "foundation/text/numbers.h"
#include "mesh/mesh.h"
#include "mesh/validity.h"

namespace kelmor {
namespace {

constexpr std::size_t intWidth = 8;
constexpr std::size_t realWidth = 12;
// Coordinates are written with six decimals, and so lie on a grid of this many steps to the unit.
constexpr double gridSteps = 1e6;

/// Writes lines of right-aligned fields.
class LineWriter {
public:
  explicit LineWriter(std::ostream& stream) : out(stream) {}

  /// A text that fills its field still stays apart from the one before it.
  void Field(std::string_view text, std::size_t width) {
    // With a width of 8, "12345678" after a 7 gets one blank, giving "7 12345678" in place of the
    // single number 712345678. The columns shift, but the reader still finds two words.
    const std::size_t leastGap = line.empty() || line.back() == ' ' ? 0 : 1;
    line.append(text.size() < width ? width - text.size() : leastGap, ' ');
    line += text;
  }

  template <typename... Ints>
  void Integers(Ints... numbers) {
    (Field(std::to_string(numbers), intWidth), ...);
  }

  void Text(std::string_view text) { line += text; }

  void EndLine() {
    line += '\n';
    out << line;
    line.clear();
  }

  /// Starts a section. Its keyword and the count each have a line of their own.
  void Section(std::string_view keyword, std::ptrdiff_t count) {
    // This goes straight to the stream, past `line`, so the line before it must have been ended.
    out << keyword << '\n' << std::to_string(count) << '\n';
  }

private:
  std::ostream& out;
  std::string line;
};

// Must skip just the records that the writing loops skip: the reader takes exactly this many, and
// a number left over after them is an error to it.
template <typename Record>
std::ptrdiff_t CountLive(const Array<Record>& records) {
  return std::count_if(records.begin(), records.end(),
                       [](const Record& record) { return !record.IsDeleted(); });
}

void WriteSurfaceElements(const Mesh& mesh, LineWriter& writer) {
  writer.Section("surfaceelementsgi", CountLive(mesh.surfaceElements));
  for (const SurfaceElement& element : mesh.surfaceElements) {
    if (element.IsDeleted()) continue;
    // The face's own number is not written. The reader makes one face of all elements that agree
    // in these four values, so descriptors that differ in nothing else come back as one.
    const FaceDescriptor face = mesh.faceDescriptors.InRange(element.index)
                                    ? mesh.faceDescriptors[element.index]
                                    : FaceDescriptor();
    writer.Integers(face.surfnr, face.bcprop, face.domin, face.domout, element.np);
    for (const int point : element.Points()) writer.Integers(point);
    for (int k = 1; k <= element.np; ++k) {
      writer.Text("       ");
      writer.Text(std::to_string(element.GeomInfo(k)));
    }
    writer.EndLine();
  }
}

void WriteVolumeElements(const Mesh& mesh, LineWriter& writer) {
  writer.Section("volumeelements", CountLive(mesh.volumeElements));
  for (const Element& element : mesh.volumeElements) {
    if (element.IsDeleted()) continue;
    // An index of 0 comes back as 1, since the reader raises it.
    writer.Integers(element.index, element.np);
    for (const int point : element.Points()) writer.Integers(point);
    writer.EndLine();
  }
}

void WriteSegments(const Mesh& mesh, LineWriter& writer) {
  writer.Section("edgesegmentsgi2", CountLive(mesh.segments));
  for (const Segment& segment : mesh.segments) {
    if (segment.IsDeleted()) continue;
    // The 0 fills a place that the reader reads and drops. `egi1.edgenr` is not written either:
    // the reader sets it from `edgenr`.
    writer.Integers(segment.si, 0, segment.p1, segment.p2, segment.geominfo1, segment.geominfo2);
    writer.EndLine();
    writer.Integers(segment.surfnr1, segment.surfnr2, segment.edgenr);
    writer.Field(FormatGeneral(segment.egi1.dist), realWidth);
    writer.Integers(segment.egi2.edgenr);
    writer.Field(FormatGeneral(segment.egi2.dist), realWidth);
    writer.EndLine();
  }
}

void WritePoints(const Mesh& mesh, LineWriter& writer) {
  writer.Section("points", mesh.points.Size());
  for (const Point3d& p : mesh.points) {
    for (int axis = 1; axis <= 3; ++axis) {
      if (axis > 1) writer.Text("  ");
      writer.Field(FormatFixed(p.X(axis)), realWidth);
    }
    writer.EndLine();
  }
}

void WriteIdentifications(const Mesh& mesh, LineWriter& writer) {
  using Entry = IdentificationTable::Entry;
  std::vector<Entry> entries = mesh.identificationTable.Entries();
  // The reader accepts no identification number below 1, so these go before the count is taken.
  std::erase_if(entries, [](const Entry& entry) { return entry.nr < 1; });
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.nr < b.nr; });
  writer.Section("identifications", std::ssize(entries));
  for (const Entry& entry : entries) {
    writer.Integers(entry.p1, entry.p2, entry.nr);
    writer.EndLine();
  }
}

/// In whole steps of the grid, so that an element that has gone flat has exactly no volume.
double OnGrid(double coordinate) {
  // Printing and parsing gives the very value a reader will see: 0.1234567 becomes 0.123457, and
  // then 123457 steps. The product may miss a whole number by a hair, hence the rounding after it.
  return std::round(gridSteps * ParseReal(FormatFixed(coordinate)).value_or(coordinate));
}

}  // namespace

bool Mesh::SurvivesSaving() const {
  Array<Point3d> saved;
  saved.Reserve(points.Size());
  for (const Point3d& p : points) saved.Append({OnGrid(p.x), OnGrid(p.y), OnGrid(p.z)});
  const int spoiled = CountElementsSpoiledBy(saved, *this);
  if (spoiled == 0) return true;
  PrintError("the six decimals of the mesh file would flatten or invert ", spoiled,
             " elements; use a smaller unit of length, or export the mesh");
  return false;
}

bool Mesh::Save(const std::string& filename) const {
  return WriteFile(filename, [this](std::ostream& out) {
    LineWriter writer(out);
    out << "mesh3d\ndimension\n" << dimension << "\n\n";
    // No word of a heading may parse as a number: after a known section the reader would take it
    // for a surplus record and fail.
    out << "# surfnr    bcnr   domin  domout      np      p1      p2      p3\n";
    WriteSurfaceElements(*this, writer);
    out << "\n\n#  matnr      np      p1      p2      p3      p4\n";
    WriteVolumeElements(*this, writer);
    out << "\n\n   surf1   surf2      p1      p2\n";
    WriteSegments(*this, writer);
    out << "\n\n#          X             Y             Z\n";
    WritePoints(*this, writer);
    if (maxIdentification > 0) WriteIdentifications(*this, writer);
  });
}

}  // namespace kelmor
