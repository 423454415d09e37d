/*
 * Derives edge statuses from the bend between the two triangles of an edge, and saves, restores,
 * writes, reads and follows them. The angle rule works on cosines that are recomputed only when
 * flagged as outdated; it moves edges between Undefined and Candidate and leaves other statuses
 * alone. Undo rests on a copy of the statuses in edge order, which Read also takes before it
 * applies a text. The two Build methods change no status and append to the caller's list.
 */
#include "stl/edges/edge_status_list.h"

#include <algorithm>
#include <ostream>
#include <utility>

#include "foundation/messages/messages.h"
#include "foundation/messages/status.h"
#include "foundation/text/numbers.h"
#include "stl/stl_parameters.h"

namespace kelmor {

bool PairListContains(int a, int b, const Array<IndexPair>& list) {
  return list.Contains({a, b}) || list.Contains({b, a});
}

void STLEdgeStatusList::CalcEdgeData() {
  const StatusScope status("Calc Edge Data");
  for (STLTopologyEdge& edge : surface.topedges) edge.status = EdgeStatus::Undefined;
}

void STLEdgeStatusList::CalcEdgeDataAngles() {
  PrintMessage(5, "calc edge data angles");
  for (STLTopologyEdge& edge : surface.topedges) {
    // An edge without a second triangle counts as flat, with cosine 1. For the others the product
    // is the cosine of the bend, provided that the stored normals have unit length.
    edge.normalcos = edge.triangle2 == 0 ? 1
                                         : surface.triangles[edge.triangle1].normal *
                                               surface.triangles[edge.triangle2].normal;
  }
  edgeanglesoutdated = false;
}

void STLEdgeStatusList::ApplyAngleRule() {
  if (edgeanglesoutdated) CalcEdgeDataAngles();
  const double edgeCos = CosDegrees(stlOptions.yangle);
  for (STLTopologyEdge& edge : surface.topedges) {
    if (edge.status == EdgeStatus::Candidate || edge.status == EdgeStatus::Undefined) {
      // The cosine falls as the bend grows. With `yangle` at 30 degrees the limit is about 0.866:
      // a bend of 40 degrees (0.766) gives a candidate, one of 20 (0.940) does not. Former
      // candidates are judged again too, so a larger `yangle` takes them back.
      edge.status = edge.normalcos > edgeCos ? EdgeStatus::Undefined : EdgeStatus::Candidate;
    }
  }
  // With `contyangle` at `yangle` or above, no edge left undefined would be bent enough, so the
  // pass would find nothing.
  if (stlOptions.contyangle < stlOptions.yangle) ContinueCandidates();
}

void STLEdgeStatusList::ContinueCandidates() {
  const double continuationCos = CosDegrees(stlOptions.contyangle);
  Array<int> bent;
  for (const int number : surface.topedges.Indices()) {
    const STLTopologyEdge& edge = surface.topedges[number];
    if (edge.status == EdgeStatus::Undefined && edge.normalcos <= continuationCos) {
      bent.Append(number);
    }
  }
  // The counts are taken once and then kept up to date by hand below, which saves recounting at
  // each step.
  Array<int> featuresAtPoint(surface.points.Size());
  for (const int point : surface.points.Indices()) {
    featuresAtPoint[point] = CountConfCandAtPoint(point);
  }

  // An edge passed over early in a round may qualify once a later one has extended the line to it,
  // so rounds repeat until one adds nothing. Edges only leave Undefined here, so this ends.
  for (bool grown = true; grown;) {
    grown = false;
    for (const int number : bent) {
      STLTopologyEdge& edge = surface.topedges[number];
      if (edge.status != EdgeStatus::Undefined) continue;
      // A count of 1 means that a line ends at the point; at 0 there is no line to continue, and
      // from 2 on it already goes further. Adding the edge raises the end from 1 to 2 and a fresh
      // far point from 0 to 1, where the next bent edge can follow.
      if (featuresAtPoint[edge.point1] != 1 && featuresAtPoint[edge.point2] != 1) continue;
      edge.status = EdgeStatus::Candidate;
      ++featuresAtPoint[edge.point1];
      ++featuresAtPoint[edge.point2];
      grown = true;
    }
  }
}

void STLEdgeStatusList::Store() {
  undostatus.Clear();
  for (const STLTopologyEdge& edge : surface.topedges) undostatus.Append(edge.status);
  undoedgeavailable = true;
}

void STLEdgeStatusList::Restore() {
  undoedgeavailable = false;
  // The copy is matched by edge number, so after a change in the number of edges it is not
  // applied. The undo is used up even then.
  if (undostatus.Size() != surface.topedges.Size()) return;
  for (const int edge : undostatus.Indices()) surface.topedges[edge].status = undostatus[edge];
}

void STLEdgeStatusList::UndoEdgeChange() {
  if (undoedgeavailable) {
    Restore();
  } else {
    PrintWarning("no edge undo possible");
  }
}

void STLEdgeStatusList::DiscardUndo() {
  undostatus.Clear();
  undoedgeavailable = false;
}

int STLEdgeStatusList::GetNConfEdges() const {
  return static_cast<int>(std::count_if(
      surface.topedges.begin(), surface.topedges.end(),
      [](const STLTopologyEdge& edge) { return edge.status == EdgeStatus::Confirmed; }));
}

int STLEdgeStatusList::CountStatusAtPoint(int point, EdgeStatus status) const {
  int count = 0;
  for (const int edge : surface.topedgesperpoint[point]) {
    if (surface.topedges[edge].status == status) ++count;
  }
  return count;
}

int STLEdgeStatusList::CountConfCandAtPoint(int point) const {
  return CountStatusAtPoint(point, EdgeStatus::Confirmed) +
         CountStatusAtPoint(point, EdgeStatus::Candidate);
}

void STLEdgeStatusList::ChangeStatus(EdgeStatus from, EdgeStatus to) {
  for (STLTopologyEdge& edge : surface.topedges) {
    if (edge.status == from) edge.status = to;
  }
}

void STLEdgeStatusList::Write(std::ostream& out) const {
  constexpr int digits = 16;
  out << surface.topedges.Size() << '\n';
  for (const STLTopologyEdge& edge : surface.topedges) {
    // The points are written as coordinates, not numbers, because Read finds the edges again by
    // position.
    out << static_cast<int>(edge.status) << ' '
        << FormatCoordinates(surface.points[edge.point1], digits) << ' '
        << FormatCoordinates(surface.points[edge.point2], digits) << '\n';
  }
}

bool STLEdgeStatusList::Read(TextReader& reader) {
  int count = 0;
  if (!reader.ReadCount(count)) return false;
  // Changes are gathered first and applied after the last entry has been read, so a malformed
  // entry halfway through returns with the statuses and the undo copy untouched.
  Array<std::pair<int, EdgeStatus>> changes;
  for (int i = 0; i < count; ++i) {
    int status = 0;
    Point3d a;
    Point3d b;
    if (!reader.ReadInRange(status, static_cast<int>(EdgeStatus::Excluded),
                            static_cast<int>(EdgeStatus::Undefined), "edge status") ||
        !reader.Read(a.x, a.y, a.z, b.x, b.y, b.z)) {
      return false;
    }
    const int edge = surface.GetTopEdgeNum(surface.GetPointNum(a), surface.GetPointNum(b));
    // The range check above makes this cast yield a value between the two named statuses. Edge
    // number 0 means that no edge joins the two points.
    if (edge != 0) changes.Append({edge, static_cast<EdgeStatus>(status)});
  }
  Store();
  for (const auto& [edge, status] : changes) surface.topedges[edge].status = status;
  // More text may be a second list pasted on, or a count that is too small: the user should know.
  if (!reader.AtEnd()) {
    PrintWarning(reader.Name(), ": the text after line ", reader.LineNumber(),
                 ", where the last counted edge ends, is ignored");
  }
  return true;
}

void STLEdgeStatusList::BuildLineWithEdge(int a, int b, Array<IndexPair>& list) const {
  const int start = surface.GetTopEdgeNum(a, b);
  if (start == 0) return;
  const EdgeStatus status = surface.topedges[start].status;
  for (int point : {a, b}) {
    // With exactly two edges of the status here, one is the edge just followed, so the search
    // below is sure to find the other. An end or a branch stops the walk.
    for (int edge = start; CountStatusAtPoint(point, status) == 2;) {
      const std::span<const int> row = surface.topedgesperpoint[point];
      edge = *std::find_if(row.begin(), row.end(), [&](int other) {
        return other != edge && surface.topedges[other].status == status;
      });
      // The line has closed into a loop and all its edges are listed. Returning also skips the
      // second direction, which would list them again.
      if (edge == start) return;
      const int next = surface.topedges[edge].OtherPoint(point);
      list.Append({point, next});
      point = next;
    }
  }
}

void STLEdgeStatusList::BuildClusterWithEdge(int a, int b, Array<IndexPair>& list) const {
  const int start = surface.GetTopEdgeNum(a, b);
  if (start == 0) return;
  Array<char> isListed(surface.topedges.Size());
  // The caller's list already holds the starting edge, so it must not be appended again.
  isListed[start] = 1;
  Array<int> reached{a, b};
  // `reached` is a queue that grows while it is worked through. A point may enter it more than
  // once, but `isListed` keeps its edges from being listed twice.
  for (int next = 1; next <= reached.Size(); ++next) {
    const int point = reached[next];
    for (const int number : surface.topedgesperpoint[point]) {
      const STLTopologyEdge& edge = surface.topedges[number];
      if (isListed[number] != 0 || edge.status != surface.topedges[start].status) continue;
      isListed[number] = 1;
      list.Append({point, edge.OtherPoint(point)});
      reached.Append(edge.OtherPoint(point));
    }
  }
}

}  // namespace kelmor
