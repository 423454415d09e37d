// The reader of ".in2d" files; docs/file-formats.md describes them.

#include <cmath>
#include <utility>

#include "foundation/messages/messages.h"
#include "foundation/text/files.h"
#include "foundation/text/text_reader.h"
#include "geometry/planar/spline_geometry_2d.h"

namespace kelmor {
namespace {

// The values are the codes in the file. ReadShape takes every number from Line to Circle as a
// kind, so a gap between them would let an unknown code through.
enum class CurveKind { Line = 2, Spline = 3, Circle = 4 };

// Every number up to the largest gets a face of the mesh, whether it is used or not.
constexpr int maxDomain = 100'000;
// The mesh-size tree and the search trees work in single precision.
constexpr double maxCoordinate = 1e15;

[[nodiscard]] bool ReadFactor(TextReader& in, double& factor, std::string_view what) {
  // The sign bit decides, not a comparison with zero, so -0 is refused like -2, while 0 passes.
  return in.Read(factor) && (!std::signbit(factor) || in.Fail("the ", what, " is negative"));
}

[[nodiscard]] bool ReadPoints(TextReader& in, Array<SplinePoint2d>& points) {
  int count = 0;
  if (!in.ReadCount(count)) return false;
  // The array's own size counts the points read, so it has to be empty at the start.
  while (points.Size() < count) {
    SplinePoint2d p;
    if (!in.Read(p.x, p.y) || !ReadFactor(in, p.refinement, "refinement")) return false;
    if (std::abs(p.x) > maxCoordinate || std::abs(p.y) > maxCoordinate) {
      return in.Fail("a coordinate is beyond ", maxCoordinate);
    }
    points.Append(p);
  }
  return true;
}

/// The flatter an arc, the farther away its centre, until rounding leaves nothing of the arc.
bool IsAccurate(const circlesegment& arc) {
  constexpr double largestErrorPerChord = 1e-4;
  const Point2d start = arc.StartPoint().Position();
  const double tolerance = largestErrorPerChord * Dist(start, arc.EndPoint().Position());
  // Both points are computed from the arc. With a chord of 10 the tolerance is 0.001: the arc has
  // to begin that close to its start point, and its middle has to lie farther away than that. A
  // NaN fails both comparisons, so such an arc is refused too.
  return Dist(arc.GetPoint(0), start) <= tolerance && Dist(arc.GetPoint(0.5), start) > tolerance;
}

/// The kind and the points of a curve. Null after a failure.
std::unique_ptr<splinesegment> ReadShape(TextReader& in, const Array<SplinePoint2d>& points) {
  const auto readPoint = [&](SplinePoint2d& p) {
    int number = 0;
    if (!in.ReadInRange(number, 1, points.Size(), "point number")) return false;
    p = points[number];
    return true;
  };
  int code = 0;
  if (!in.ReadInRange(code, static_cast<int>(CurveKind::Line), static_cast<int>(CurveKind::Circle),
                      "segment kind")) {
    return nullptr;
  }
  const auto kind = static_cast<CurveKind>(code);
  SplinePoint2d start, control, end;
  // A line has no control point: "2 5 7" runs from point 5 to point 7, while "3 5 6 7" has point 6
  // as its control.
  if (!readPoint(start) || (kind != CurveKind::Line && !readPoint(control)) || !readPoint(end)) {
    return nullptr;
  }

  // Positions are compared, not numbers, so two points with the same coordinates are refused as
  // well.
  if (start.Position() == end.Position()) {
    in.Fail("the segment ends where it starts");
    return nullptr;
  }
  if (kind == CurveKind::Line) return std::make_unique<linesegment>(start, end);
  if (kind == CurveKind::Spline) return std::make_unique<splinesegment3>(start, control, end);
  auto arc = std::make_unique<circlesegment>(start, control, end);
  // The product is zero only for points exactly on one line, such as (0, 0), (1, 0), (2, 0).
  // IsAccurate catches those that are nearly so.
  if (Cross(start.Position() - control.Position(), end.Position() - control.Position()) == 0 ||
      !IsAccurate(*arc)) {
    in.Fail("the three points of the circle segment lie on one line");
    return nullptr;
  }
  return arc;
}

[[nodiscard]] bool ReadCurves(TextReader& in, SplineGeometry2d& geometry) {
  int count = 0;
  if (!in.ReadCount(count)) return false;
  while (geometry.splines.Size() < count) {
    int left = 0;
    int right = 0;
    if (!in.ReadInRange(left, 0, maxDomain, "domain number") ||
        !in.ReadInRange(right, 0, maxDomain, "domain number")) {
      return false;
    }
    // Curves name their points by number, so the points must have been read before.
    std::unique_ptr<splinesegment> curve = ReadShape(in, geometry.points);
    if (!curve || !ReadFactor(in, curve->refinement, "refinement")) return false;
    curve->leftDomain = left;
    curve->rightDomain = right;
    geometry.splines.Append(std::move(curve));
  }
  return true;
}

[[nodiscard]] bool LoadSplineGeometry2d(TextReader& in, SplineGeometry2d& geometry) {
  in.Word();
  // The order is that of the file, and the first failure ends the reading.
  return ReadFactor(in, geometry.grading, "grading") && ReadPoints(in, geometry.points) &&
         ReadCurves(in, geometry);
}

}  // namespace

bool SplineGeometry2d::Load(const std::string& fileName) {
  std::optional<std::string> content = ReadFile(fileName);
  return content && Parse(std::move(*content), fileName);
}

bool SplineGeometry2d::Parse(std::string content, const std::string& fileName) {
  TextReader in(fileName, std::move(content));
  // A separate geometry takes the input, so a failure halfway leaves this one as it was. It also
  // gives the readers the empty arrays that they count with.
  SplineGeometry2d read;
  if (!LoadSplineGeometry2d(in, read)) return false;
  *this = std::move(read);

  for (const int i : splines.Indices()) {
    *debugOut << "curve " << i << ": ";
    splines[i]->PrintCoefficients(*debugOut);
    *debugOut << '\n';
  }
  return true;
}

}  // namespace kelmor
