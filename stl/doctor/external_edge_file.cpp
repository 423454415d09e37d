/*
 * Reads chains of nodes from a printed listing and confirms the surface edges along them.
 * EdgeListing scans the text for captions and collects node coordinates and chains; MatchNodes
 * then finds the surface point at each node. ReadExternalEdges finally walks the chains and sets
 * the statuses. Nodes are numbered from 1 throughout, and the sign of a chain entry only tells
 * whether the chain goes on.
 */
#include "stl/doctor/external_edge_file.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "foundation/messages/messages.h"
#include "foundation/text/numbers.h"

namespace kelmor {
namespace {

constexpr std::size_t fieldWidth = 12;
constexpr std::size_t longestNumber = 32;
constexpr double coordinateFactor = 1000;
constexpr double nodeTolerance = 1e-6;  // A share of the geometry's diagonal.
constexpr int largestInt = std::numeric_limits<int>::max();

/// The file is a printed listing, in which only what follows certain captions means anything.
class EdgeListing {
public:
  explicit EdgeListing(TextReader& text) : reader(text) {}

  [[nodiscard]] bool Read() {
    // Each pass takes at least one character or fails, so the loop ends.
    while (!reader.Rest().empty()) {
      if (!ReadItem()) return false;
    }
    // Without coordinates there is nothing for the numbers to refer to.
    if (nodes.Empty()) chains.Clear();
    for (const int entry : chains) {
      // This also refuses entry 0, since nodes start at 1, and it lets ReadExternalEdges index by
      // node without a check.
      if (!nodes.InRange(std::abs(entry))) return reader.Fail("there is no node ", std::abs(entry));
    }
    return true;
  }

  Array<Point3d> nodes;
  Array<int> chains;  ///< Node numbers; the last of each chain is negative.

private:
  bool ReadItem() {
    int records = 0;
    // The number is not used, but it has to be readable.
    if (Passes("RECORDS")) return ReadCount(records);
    // Chains and coordinates are read by this count, so it must come before them in the text;
    // until then it is 0 and they read nothing.
    if (Passes("UNITS")) return ReadCount(nodeCount);
    if (Passes("EDGE NODE NUMBERS")) return ReadChains();
    if (Passes("EDGE POINT COORD IN DIR")) return ReadCoordinates();
    reader.Take(1);
    return true;
  }

  bool Passes(std::string_view caption) {
    // The caption is taken only when it matches, so a failed try leaves the text for the next one.
    return reader.Rest().starts_with(caption) && !reader.Take(caption.size()).empty();
  }

  void SkipSpace() {
    while (!reader.Rest().empty() && IsSpace(reader.Rest().front())) reader.Take(1);
  }

  /// Unlike elsewhere, a number need not be a word of its own.
  bool ReadInt(int& value, int least, int most, std::string_view what) {
    SkipSpace();
    const LeadingNumber<int> number = LeadingInt(reader.Rest().substr(0, longestNumber));
    reader.Take(number.length);
    value = number.value;
    return (number.length > 0 && value >= least && value <= most) || reader.Fail("expected ", what);
  }

  bool ReadCount(int& count) {
    reader.Take(1);  // The colon or equals sign.
    return ReadInt(count, 0, largestInt, "a count");
  }

  bool ReadChains() {
    // A later list replaces an earlier one.
    chains.Clear();
    for (int i = 0; i < nodeCount; ++i) {
      int entry = 0;
      // The lower limit leaves out the smallest int, whose absolute value would overflow in
      // std::abs.
      if (!ReadInt(entry, -largestInt, largestInt, "a node number")) return false;
      chains.Append(entry);
    }
    return true;
  }

  bool ReadCoordinates() {
    int direction = 0;
    if (!ReadInt(direction, 1, 3, "a direction from 1 to 3")) return false;
    SkipSpace();
    // Each block fills one component of all nodes, so the first block creates them and the later
    // ones complete them.
    for (int node = 1; node <= nodeCount; ++node) {
      // Fields go by width, not by spaces, so numbers that touch are still told apart.
      const std::string_view field = reader.Take(fieldWidth);
      const double coordinate = coordinateFactor * LeadingReal(field).value;
      // The test follows the scaling because that can overflow: 1e306 is finite, but 1000 times as
      // much is not.
      if (field.empty() || !std::isfinite(coordinate)) return reader.Fail("expected a coordinate");
      if (node > nodes.Size()) nodes.Append({});
      nodes[node].X(direction) = coordinate;
    }
    // Drops nodes left from an earlier, longer block: after five nodes and then a count of 3,
    // three remain.
    nodes.SetSize(nodeCount);
    return true;
  }

  TextReader& reader;
  int nodeCount = 0;
};

/// For each node the only point at its place, or 0.
Array<int> MatchNodes(const STLTopology& surface, const Array<Point3d>& nodes) {
  PrintMessage(7, "stl - bb: ", surface.boundingbox.PMin(), " - ", surface.boundingbox.PMax());
  Box3d box = Box3d::Empty();
  for (const Point3d& node : nodes) box.AddPoint(node);
  if (!nodes.Empty()) PrintMessage(7, "edgep - bb: ", box.PMin(), " - ", box.PMax());

  Array<int> points;
  for (const Point3d& node : nodes) {
    const STLTopology::PointHits hits =
        surface.FindPoints(node, nodeTolerance * surface.boundingbox.Diameter());
    if (hits.count == 0) PrintWarning("Edgepoint does not exist!");
    if (hits.count > 1) PrintWarning("Found too many points in epsilon-dist");
    // An ambiguous node gets 0 just like a missing one, and entry i always belongs to node i.
    points.Append(hits.count == 1 ? hits.first : 0);
  }
  if (!points.Contains(0)) PrintMessage(7, "found all edge points in stl file");
  return points;
}

}  // namespace

bool ImportExternalEdges(STLGeometry& geometry, const std::string& fileName) {
  PrintFunctionStart("Import edges from ", fileName);
  std::optional<TextReader> reader = TextReader::Open(fileName);
  return reader && ReadExternalEdges(geometry, *reader);
}

bool ReadExternalEdges(STLGeometry& geometry, TextReader& reader) {
  EdgeListing listing(reader);
  if (!listing.Read()) return false;
  const Array<int> pointOfNode = MatchNodes(geometry, listing.nodes);

  geometry.edgedata.Store();
  int previous = 0;
  for (const int entry : listing.chains) {
    const int point = pointOfNode[std::abs(entry)];
    geometry.SetEdgeStatus(previous, point, EdgeStatus::Confirmed);
    // Entries 4, 5, -6, 7, -8 give the edges 4-5, 5-6 and 7-8: the negative entry still ends an
    // edge, but resets `previous` so that none runs from 6 to 7. An unmatched node has point 0 and
    // so parts the chain in the same way.
    previous = entry > 0 ? point : 0;
  }
  return true;
}

}  // namespace kelmor
