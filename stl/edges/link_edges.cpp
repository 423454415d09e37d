/*
 * Chains feature edges into polylines and marks the lines that must not be meshed as a single
 * segment. LinkEdges first lets MarkCorners add line end points to the caller's edges, because
 * EdgeLinker asks those edges at each point whether a line goes on. FlagLinesToSplit comes last,
 * since it compares the ends of finished lines.
 */
#include "stl/edges/link_edges.h"

#include "foundation/containers/index_map.h"
#include "foundation/messages/messages.h"
#include "foundation/messages/status.h"
#include "stl/stl_parameters.h"

namespace kelmor {
namespace {

void MarkCorners(const STLTopology& surface, STLFeatureEdges& edges) {
  const double cornerCos = CosDegrees(stlOptions.edgecornerangle);
  int count = 0;
  for (const int point : surface.points.Indices()) {
    if (edges.AtPoint(point).size() != 2) continue;
    const auto [in, out] = edges.ChordsThrough(point);
    // The product of the unit chords is the cosine of the turn: 1 straight on, less the sharper
    // the turn. With a corner angle of 60 degrees the bound is 0.5, so a right-angled turn, with
    // cosine 0, ends the line.
    if (in.Normalized() * out.Normalized() < cornerCos) {
      edges.SetLineEndPoint(point);
      ++count;
    }
  }
  PrintMessage(5, "added ", count, " mesh_points due to edge corner angle (",
               stlOptions.edgecornerangle, " degree)");
}

// Serves for one call of Link, which moves the lines out and leaves all edges marked as used.
class EdgeLinker {
public:
  EdgeLinker(const STLTopology& topology, const STLFeatureEdges& features)
      : surface(topology), edges(features), isUsed(features.Size()) {}

  Array<STLLine> Link() {
    // A line that only the last edge could start consists of that edge, and may as well wait.
    for (int edge = 1; edge < edges.Size(); ++edge) {
      if (EndsLine(edges[edge].point1) || EndsLine(edges[edge].point2)) TraceFrom(edge);
    }
    // What is left are mainly loops without an end point, which may start anywhere. Tracing them
    // earlier would cut open lines in the middle.
    for (int edge = 1; edge <= edges.Size(); ++edge) TraceFrom(edge);
    return std::move(lines);
  }

private:
  bool EndsLine(int point) const { return !edges.PassesThrough(point); }

  void TraceFrom(int number) {
    if (isUsed[number] != 0) return;
    SetStatusPercent(100.0 * usedCount / edges.Size());
    const STLEdge& start = edges[number];
    // Starts at `point2` only when that is the sole end, so that the walk leads away from the end.
    int point = !EndsLine(start.point1) && EndsLine(start.point2) ? start.point2 : start.point1;

    STLLine line;
    line.AppendPoint(point);
    // A loop stops when it comes back to its first edge, and its first point is then also its
    // last: edges 1-2, 2-3 and 3-1 give the points 1, 2, 3, 1.
    while (isUsed[number] == 0) {
      isUsed[number] = 1;
      ++usedCount;
      const STLEdge& edge = edges[number];
      // Walked from `point2`, an edge has its two triangles swapped.
      const bool forwards = point == edge.point1;
      line.AppendLeftTrig(forwards ? edge.lefttrig : edge.righttrig);
      line.AppendRightTrig(forwards ? edge.righttrig : edge.lefttrig);
      point = edge.OtherPoint(point);
      line.AppendPoint(point);
      if (EndsLine(point)) break;
      const std::span<const int> row = edges.AtPoint(point);
      // The row holds exactly two edges here, as EndsLine was false.
      number = row[0] == number ? row[1] : row[0];
    }
    line.Measure(surface.points);
    lines.Append(std::move(line));
  }

  const STLTopology& surface;
  const STLFeatureEdges& edges;
  Array<char> isUsed;
  int usedCount = 0;
  Array<STLLine> lines;
};

void FlagLinesToSplit(Array<STLLine>& lines) {
  IndexMap<IndexPair, int> firstLineBetween;
  for (const int number : lines.Indices()) {
    STLLine& line = lines[number];
    if (line.IsClosed()) line.needssplit = true;
    // Sorted, so that lines from 3 to 7 and from 7 to 3 count as a pair.
    const IndexPair ends = IndexPair(line.FirstPoint(), line.LastPoint()).Sorted();

    if (!firstLineBetween.Insert(ends, number))
      line.needssplit = lines[firstLineBetween[ends]].needssplit = true;
  }
}

}  // namespace

Array<STLLine> LinkEdges(const STLTopology& surface, STLFeatureEdges& edges) {
  const StatusScope status("Link Edges");
  edges.ReportCount("have now");
  if (stlOptions.edgecornerangle < 180) MarkCorners(surface, edges);
  Array<STLLine> lines = EdgeLinker(surface, edges).Link();
  PrintMessage(5, "number of lines generated = ", lines.Size());
  FlagLinesToSplit(lines);
  return lines;
}

}  // namespace kelmor
