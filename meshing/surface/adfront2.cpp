/*
 * Keeps the advancing front as two arrays of records, whose freed numbers wait on stacks, plus a
 * box tree over the live lines. A pass over the front takes a line from SelectBaseLine, lets
 * GetLocals copy its surroundings under small local numbers, and then either adds and deletes
 * lines or raises the line's class. Layer numbers and classes together decide which line comes
 * next. The three steps of GetLocals build on each other: lines, then points, then geometry infos.
 */
#include "meshing/surface/adfront2.h"

#include <algorithm>
#include <limits>
#include <ostream>
#include <tuple>

#include "foundation/messages/messages.h"

namespace kelmor {
namespace {

/// Stores the record under the most recently freed number, or a new one.
template <typename Record>
int Store(Record record, Array<Record>& records, Array<int>& freeNumbers) {
  if (freeNumbers.Empty()) return records.Append(std::move(record));
  const int number = freeNumbers.Last();
  freeNumbers.DeleteLast();
  records[number] = std::move(record);
  return number;
}

}  // namespace

Adfront2::Adfront2(const Box3d& box) : lineTree(box) {}

int Adfront2::AddPoint(const Point3d& p, int globalNr, const GeomInfoList* geomInfos) {
  Front2dPoint point;
  point.p = p;
  point.globalNr = globalNr;
  if (geomInfos) point.geomInfos = *geomInfos;
  return Store(std::move(point), points, freePoints);
}

int Adfront2::AddLine(int point1, int point2, int geomInfo1, int geomInfo2) {
  if (geomInfo1 == 0 || geomInfo2 == 0) {
    PrintWarning("in AdFront::AddLine, illegal geominfo");
  }
  // A line lies one layer beyond its nearer end: between a boundary point of layer 0 and a new
  // point, the new point gets layer 1. The number of an unnumbered point is kept a little below
  // INT_MAX, so adding 1 does not overflow.
  const int nextLayer = std::min(points[point1].frontNr, points[point2].frontNr) + 1;
  for (const int end : {point1, point2}) {
    ++points[end].lineCount;
    points[end].frontNr = std::min(points[end].frontNr, nextLayer);
  }
  const Front2dLine record{.ends = {point1, point2}, .geominfo = {geomInfo1, geomInfo2}};
  const int line = Store(record, lines, freeLines);
  lineTree.Insert(Box3d(points[point1].p, points[point2].p), line);
  ++liveLineCount;
  return line;
}

void Adfront2::DeleteLine(int line) {
  for (const int end : {lines[line].ends.i1, lines[line].ends.i2}) {
    // The point's record stays in place until its number is used again, so a line count of 0 is
    // what marks it as gone.
    if (--points[end].lineCount == 0) freePoints.Append(end);
  }
  lines[line] = {};
  lineTree.Remove(line);
  freeLines.Append(line);
  --liveLineCount;
}

void Adfront2::ResetFrontNumbers() {
  for (Front2dPoint& point : points) {
    if (point.lineCount > 0) point.frontNr = 0;
  }
}

std::int64_t Adfront2::Value(const Front2dLine& line) const {
  if (!line.IsLive()) return std::numeric_limits<std::int64_t>::max();
  // Summed in 64 bits, because two unnumbered ends alone would overflow an int. A boundary line of
  // class 1 has the value 1, and 2 after one failure.
  return std::int64_t{line.lineClass} + points[line.ends.i1].frontNr + points[line.ends.i2].frontNr;
}

int Adfront2::SelectBaseLine() {
  // Takes the first line from here on that is no worse than the last choice; deleted lines have
  // the largest value and are passed over. As minValue starts at 0 and a live line is worth at
  // least 1, the first call goes on to the full search.
  int chosen = lastBase;
  while (chosen <= lines.Size() && Value(lines[chosen]) > minValue) ++chosen;

  if (chosen > lines.Size()) {
    *debugOut << "nfl = " << liveLineCount << " tot l = " << lines.Size() << '\n';
    std::int64_t smallest = std::numeric_limits<std::int64_t>::max();
    for (const int line : lines.Indices()) {
      if (const std::int64_t value = Value(lines[line]); value < smallest) {
        smallest = value;
        chosen = line;
      }
    }
  }
  minValue = Value(lines[chosen]);
  lastBase = chosen + 1;
  return chosen;
}

int Adfront2::GetLocals(int base, double radius, LocalFront2d& local) {
  CollectNearLines(base, radius, local);
  NumberLocally(local);
  CollectGeomInfos(local);
  if (local.lines.Size() == 1) {
    OutputMessage("loclines.Size = 1\n");
    *debugOut << "loclines.size = 1\n h = " << radius << "\n nearline.size = " << nearLines.Size()
              << "\n p0 = " << local.points[1] << '\n';
  }
  return lines[base].lineClass;
}

void Adfront2::CollectNearLines(int base, double radius, LocalFront2d& local) {
  // A line that reaches just as far as the radius, as on a symmetric surface, is taken whichever
  // way rounding puts it.
  constexpr double atReach = 1e-9;
  const Point3d& origin = points[lines[base].ends.i1].p;
  Box3d reach(origin);
  reach.Increase(radius);
  lineTree.GetIntersecting(reach, nearLines);

  local.frontLines.Assign(1, base);
  for (const int line : nearLines) {
    const Point3d& a = points[lines[line].ends.i1].p;
    const Point3d& b = points[lines[line].ends.i2].p;
    // The tree only preselects by boxes. Here the ball around the line must reach the ball around
    // the origin: with radius 5, a line of length 2 is taken when its middle is at most 6 away.
    if (line != base && Dist(Center(a, b), origin) <= (radius + 0.5 * Dist(a, b)) * (1 + atReach)) {
      local.frontLines.Append(line);
    }
  }
}

void Adfront2::NumberLocally(LocalFront2d& local) {
  localNumbers.SetSize(points.Size());
  local.points.Clear();
  local.frontPoints.Clear();
  local.lines.Clear();
  for (const int line : local.frontLines) {
    const IndexPair ends = lines[line].ends;
    for (const int end : {ends.i1, ends.i2}) {
      if (localNumbers[end] != 0) continue;
      localNumbers[end] = local.frontPoints.Append(end);
      local.points.Append(points[end].p);
    }
    local.lines.Append({localNumbers[ends.i1], localNumbers[ends.i2]});
  }
  // Only the entries that were used are cleared, which keeps the cost to the size of the
  // neighbourhood.
  for (const int point : local.frontPoints) localNumbers[point] = 0;
}

// A list that is full drops the rest: any one info on the active chart will do.
void Adfront2::CollectGeomInfos(LocalFront2d& local) const {
  local.geomInfos.SetSize(std::max(local.geomInfos.Size(), local.points.Size()));
  for (const int i : local.points.Indices()) local.geomInfos[i].Init();

  for (const int i : local.lines.Indices()) {
    const Front2dLine& line = lines[local.frontLines[i]];
    std::ignore = local.geomInfos[local.lines[i].i1].AddGeomInfo(line.geominfo[0]);
    std::ignore = local.geomInfos[local.lines[i].i2].AddGeomInfo(line.geominfo[1]);
  }
  // The points' own infos come second, so in a list that fills up those of the lines take
  // precedence.
  for (const int i : local.points.Indices()) {
    for (const int info : points[local.frontPoints[i]].geomInfos) {
      std::ignore = local.geomInfos[i].AddGeomInfo(info);
    }
  }
}

void Adfront2::Print(std::ostream& out) const {
  if (liveLineCount == 0) return;
  out << liveLineCount << " open front segments left:\n";
  for (const Front2dLine& line : lines) {
    if (!line.IsLive()) continue;
    out << GetGlobalIndex(line.ends.i1) << '-' << GetGlobalIndex(line.ends.i2) << '\n';
  }
}

}  // namespace kelmor
