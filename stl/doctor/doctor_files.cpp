/*
 * Moves edge statuses and triangle marks between the geometry and text files. The exporters write
 * a count followed by the items, and the importers rely on that count to know how much to read.
 * Importers open the file and hand a reader to ReadEdges, ReadMarkedTrigs or the edge data itself.
 * ReadEdges and ReadMarkedTrigs gather everything in local arrays first and touch the geometry
 * only when the whole input has proved usable.
 */
#include "stl/doctor/doctor_files.h"

#include <optional>
#include <ostream>
#include <utility>

#include "foundation/messages/messages.h"
#include "foundation/text/files.h"
#include "foundation/text/numbers.h"

namespace kelmor {
namespace {

constexpr const char* edgeFileName = "edges.kl";
constexpr const char* markFileName = "markedtrigs.kl";
// Exported points are matched to the geometry again on import, so the rounding here has to stay
// well below edgeFileTolerance.
constexpr int edgeFileDigits = 16;
// Marked segments are not matched to points on loading, so fewer digits do.
constexpr int markFileDigits = 6;
// With a diagonal of 200, points within 2e-8 match.
constexpr double edgeFileTolerance = 1e-10;  // A share of the geometry's diagonal.

/// Reads a count and that many segments, and gives their ends in order.
std::optional<Array<Point3d>> ReadSegments(TextReader& reader) {
  int count = 0;
  if (!reader.ReadCount(count)) return std::nullopt;
  Array<Point3d> ends;
  // The array grows with what is actually read, so a count larger than the data fails at the first
  // missing number.
  for (int i = 0; i < count; ++i) {
    Point3d a;
    Point3d b;
    if (!reader.Read(a.x, a.y, a.z, b.x, b.y, b.z)) return std::nullopt;
    ends.Append(a);
    ends.Append(b);
  }
  return ends;
}

/// The number of the only point at `p`; an error and 0 otherwise.
int MatchEdgePoint(const STLTopology& surface, const Point3d& p) {
  // Points are numbered from 1, which leaves 0 free to mean failure. Several points within the
  // tolerance count as failure too, since choosing one could confirm the wrong edge.
  const STLTopology::PointHits hits =
      surface.FindPoints(p, edgeFileTolerance * surface.boundingbox.Diameter());
  if (hits.count == 1) return hits.first;
  if (hits.count == 0) {
    PrintError("edgepoint does not exist!");
    PrintMessage(5, "p=", p);
  } else {
    PrintError("Found too much points in epsilon-dist");
  }
  return 0;
}

bool RefuseMarkFile() {
  PrintError("Not a suitable marked-trig-file!");
  return false;
}

}  // namespace

bool ExportEdges(const STLGeometry& geometry) {
  PrintFunctionStart("Save edges to file '", edgeFileName, "'");
  return WriteFile(edgeFileName, [&](std::ostream& out) {
    // ReadSegments reads exactly this many pairs, so the count must equal the number of edges that
    // the loop below lets through.
    out << geometry.edgedata.GetNConfEdges() << '\n';
    for (const STLTopologyEdge& edge : geometry.topedges) {
      if (edge.status != EdgeStatus::Confirmed) continue;
      out << FormatCoordinates(geometry.points[edge.point1], edgeFileDigits) << '\n'
          << FormatCoordinates(geometry.points[edge.point2], edgeFileDigits) << '\n';
    }
  });
}

bool ImportEdges(STLGeometry& geometry) {
  PrintMessage(5, "import edges from file '", edgeFileName, "'");
  std::optional<TextReader> reader = TextReader::Open(edgeFileName);
  return reader && ReadEdges(geometry, *reader);
}

bool ReadEdges(STLGeometry& geometry, TextReader& reader) {
  const std::optional<Array<Point3d>> ends = ReadSegments(reader);
  if (!ends) return false;
  Array<int> points;
  // Every end is matched before the test for 0, so one run reports all points that fail.
  for (const Point3d& p : *ends) points.Append(MatchEdgePoint(geometry, p));
  if (points.Contains(0)) return false;

  // Stored only after all checks, so a refused file leaves no needless undo state.
  geometry.edgedata.Store();
  // Ends lie in pairs from index 1: four points give the pairs 1, 2 and 3, 4.
  for (int i = 1; i < points.Size(); i += 2) {
    if (points[i] == points[i + 1]) PrintWarning("Edge with zero length!");
    geometry.SetEdgeStatus(points[i], points[i + 1], EdgeStatus::Confirmed);
  }
  return true;
}

bool SaveEdgeData(const STLGeometry& geometry, const std::string& fileName) {
  PrintFunctionStart("save edges to file '", fileName, "'");
  return WriteFile(fileName, [&](std::ostream& out) { geometry.edgedata.Write(out); });
}

bool LoadEdgeData(STLGeometry& geometry, const std::string& fileName) {
  PrintFunctionStart("Load edges from file '", fileName, "'");
  std::optional<TextReader> reader = TextReader::Open(fileName);
  return reader && geometry.edgedata.Read(*reader);
}

bool SaveMarkedTrigs(const STLGeometry& geometry) {
  PrintFunctionStart("save marked trigs to file '", markFileName, "'");
  return WriteFile(markFileName, [&](std::ostream& out) {
    out << geometry.triangles.Size() << '\n';
    for (const int mark : geometry.doctor.markedtrigs) out << mark << '\n';
    const Array<Point3d>& ends = geometry.doctor.markedsegs;
    out << ends.Size() / 2 << '\n';
    for (int i = 1; i < ends.Size(); i += 2) {
      out << FormatCoordinates(ends[i], markFileDigits) << "  "
          << FormatCoordinates(ends[i + 1], markFileDigits) << " \n";
    }
  });
}

bool LoadMarkedTrigs(STLGeometry& geometry) {
  PrintFunctionStart("load marked trigs from file '", markFileName, "'");
  std::optional<TextReader> reader = TextReader::Open(markFileName);
  return reader ? ReadMarkedTrigs(geometry, *reader) : RefuseMarkFile();
}

bool ReadMarkedTrigs(STLGeometry& geometry, TextReader& reader) {
  // Marks are kept by triangle number, so they mean something only for a surface with the same
  // number of triangles.
  if (geometry.triangles.Empty() || reader.TryInt() != geometry.triangles.Size()) {
    return RefuseMarkFile();
  }
  Array<int> marks(geometry.triangles.Size());
  for (int& mark : marks) {
    if (!reader.Read(mark)) return RefuseMarkFile();
  }
  const std::optional<Array<Point3d>> ends = ReadSegments(reader);
  if (!ends) return RefuseMarkFile();

  // From here nothing can fail. The marks are replaced but the segments appended, so loading the
  // same file twice lists its segments twice.
  geometry.doctor.markedtrigs = std::move(marks);
  for (const Point3d& p : *ends) geometry.doctor.markedsegs.Append(p);
  return true;
}

}  // namespace kelmor
