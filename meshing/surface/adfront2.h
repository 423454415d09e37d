#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <iosfwd>

#include "foundation/containers/array.h"
#include "foundation/containers/index_keys.h"
#include "foundation/geometry/box3d.h"
#include "foundation/search/search_tree.h"
#include "mesh/geom_info_list.h"

namespace kelmor {

struct Front2dPoint {
  static constexpr int unnumbered = INT_MAX - 10;

  Point3d p;
  int globalNr = 0;  ///< The mesh point.
  int lineCount = 0;
  int frontNr = unnumbered;  ///< The number of layers between the point and the boundary.
  GeomInfoList geomInfos;    ///< Besides those of the lines at the point.
};

struct Front2dLine {
  bool IsLive() const { return ends.i1 != 0; }

  IndexPair ends;     ///< Front points. What is still to be meshed lies to the left.
  int lineClass = 1;  ///< Rises with every failure, and the rules grow more tolerant with it.
  std::array<int, 2> geominfo{};
};

/// The front around a base line, numbered locally. The base line is line 1, from point 1 to 2.
struct LocalFront2d {
  Array<Point3d> points;
  Array<int> frontPoints;  ///< The front number of each point.
  /// All infos known for each point. It may be longer than `points`, to keep the lists' storage.
  Array<GeomInfoList> geomInfos;
  Array<IndexPair> lines;
  Array<int> frontLines;  ///< The front number of each line.
};

/// The oriented lines between the meshed and the unmeshed part of a face.
///
/// A point lives until its last line is deleted. The numbers of deleted points and lines are used
/// again, the most recently freed first.
class Adfront2 {
public:
  explicit Adfront2(const Box3d& box);

  int AddPoint(const Point3d& p, int globalNr, const GeomInfoList* geomInfos = nullptr);
  int AddLine(int point1, int point2, int geomInfo1, int geomInfo2);
  void DeleteLine(int line);
  void IncrementClass(int line, int steps = 1) { lines[line].lineClass += steps; }
  /// Declares the present lines to be the boundary, from which the layers are counted.
  void ResetFrontNumbers();

  /// The next line to advance from: one near the boundary that has seldom failed. The search
  /// resumes behind the last choice, so the front sweeps round layer by layer. Needs a live line.
  int SelectBaseLine();
  /// Replaces `local` by the lines within about `radius` of the base line's first point, and
  /// returns the base line's class.
  int GetLocals(int base, double radius, LocalFront2d& local);

  int LineCount() const { return liveLineCount; }
  const Front2dPoint& Point(int point) const { return points[point]; }
  const Front2dLine& Line(int line) const { return lines[line]; }
  int GetGlobalIndex(int point) const { return points[point].globalNr; }

  /// Lists the lines that are left, by mesh point numbers.
  void Print(std::ostream& out) const;

private:
  std::int64_t Value(const Front2dLine& line) const;
  void CollectNearLines(int base, double radius, LocalFront2d& local);
  void NumberLocally(LocalFront2d& local);
  void CollectGeomInfos(LocalFront2d& local) const;

  Array<Front2dPoint> points;
  Array<Front2dLine> lines;
  BoxSearchTree lineTree;
  Array<int> freePoints;
  Array<int> freeLines;
  int liveLineCount = 0;

  int lastBase = 1;           ///< Where the search for a base line resumes.
  std::int64_t minValue = 0;  ///< The value of the last base line.

  Array<int> nearLines;
  Array<int> localNumbers;  ///< Per point; all 0 between calls.
};

}  // namespace kelmor
