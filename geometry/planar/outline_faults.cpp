#include "geometry/planar/outline_faults.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "foundation/containers/index_map.h"
#include "foundation/containers/table.h"
#include "foundation/search/search_tree.h"

namespace kelmor {
namespace {

/// Twice the signed area of the triangle.
double Orientation(const Point3d& a, const Point3d& b, const Point3d& c) {
  return Cross(b - a, c - a).z;
}

Box3d BoxOf(const Point3d& a, const Point3d& b) { return {a, b}; }

/// A tree of the lines' boxes, numbered as the lines.
template <typename Lines, typename EndsOf>
BoxSearchTree TreeOfLines(const Mesh& mesh, const Lines& lines, EndsOf endsOf) {
  Box3d all = Box3d::Empty();
  for (const auto& line : lines) {
    const auto [from, to] = endsOf(line);
    all.AddPoint(mesh.points[from]);
    all.AddPoint(mesh.points[to]);
  }
  BoxSearchTree tree(all);
  int number = 0;
  for (const auto& line : lines) {
    const auto [from, to] = endsOf(line);
    tree.Insert(BoxOf(mesh.points[from], mesh.points[to]), ++number);
  }
  return tree;
}

/// The nearest point to p on the segment from a to b.
Point3d Foot(const Point3d& p, const Point3d& a, const Point3d& b) {
  const Vec3d along = b - a;
  const double length2 = along.Length2();
  const double share = length2 > 0 ? std::clamp((p - a) * along / length2, 0.0, 1.0) : 0;
  return a + share * along;
}

/// The nearest points of two segments that do not cross: one of them is an end.
std::pair<Point3d, Point3d> NearestPoints(const Point3d& a, const Point3d& b, const Point3d& c,
                                          const Point3d& d) {
  const std::array<std::pair<Point3d, Point3d>, 4> candidates{
      {{a, Foot(a, c, d)}, {b, Foot(b, c, d)}, {Foot(c, a, b), c}, {Foot(d, a, b), d}}};
  return *std::min_element(candidates.begin(), candidates.end(), [](const auto& x, const auto& y) {
    return Dist2(x.first, x.second) < Dist2(y.first, y.second);
  });
}

/// The angle from a to b, counter-clockwise, in [0, 2π).
double TurnFrom(const Vec3d& a, const Vec3d& b) {
  const double angle = std::atan2(Cross(a, b).z, a * b);
  return angle < 0 ? angle + 2 * std::numbers::pi : angle;
}

/// Where a curve passes through a point that it shares with another: the points before and after.
struct Pass {
  int before = 0;
  int after = 0;
};

/// Whether the second pass goes from one side of the first to the other. Passes that run along
/// each other only touch.
bool PassesCross(const Mesh& mesh, const Point3d& p, const Pass& first, const Pass& second) {
  const Vec3d start = mesh.points[first.before] - p;
  const double end = TurnFrom(start, mesh.points[first.after] - p);
  const double from = TurnFrom(start, mesh.points[second.before] - p);
  const double to = TurnFrom(start, mesh.points[second.after] - p);
  if (from == 0 || to == 0 || from == end || to == end) return false;
  return (from < end) != (to < end);
}

/// Two curves may also cross at a node that they share. At the ends of curves the outlines of
/// several domains meet, and which of them pass on there is not known.
std::optional<BoundaryCrossing> FindCrossingAtNode(const Mesh& mesh) {
  Table<int> segmentsAt(mesh.points.Size());
  for (const int i : mesh.segments.Indices()) {
    segmentsAt.Add(mesh.segments[i].p1, i);
    segmentsAt.Add(mesh.segments[i].p2, i);
  }
  for (const int point : mesh.points.Indices()) {
    if (segmentsAt[point].size() < 4) continue;
    IndexMap<int, Pass> passes;  // by curve
    IndexMap<int, int> ends;     // of segments per curve
    for (const int i : segmentsAt[point]) {
      const Segment& segment = mesh.segments[i];
      Pass& pass = passes[segment.edgenr];
      ++ends[segment.edgenr];
      (segment.p2 == point ? pass.before : pass.after) =
          segment.p2 == point ? segment.p1 : segment.p2;
    }
    Array<std::pair<int, Pass>> through;
    for (const auto& [curve, pass] : passes) {
      if (ends[curve] == 2 && pass.before != 0 && pass.after != 0) through.Append({curve, pass});
    }
    const Point3d& p = mesh.points[point];
    for (const auto& [curve, pass] : through) {
      for (const auto& [other, otherPass] : through) {
        if (curve < other && PassesCross(mesh, p, pass, otherPass)) {
          const auto segmentOf = [&](int edge) {
            for (const int i : segmentsAt[point]) {
              if (mesh.segments[i].edgenr == edge) return i;
            }
            return 0;
          };
          return BoundaryCrossing{segmentOf(curve), segmentOf(other), p};
        }
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<BoundaryCrossing> FindCrossing(const Mesh& mesh) {
  const auto ends = [](const Segment& segment) { return std::pair(segment.p1, segment.p2); };
  const BoxSearchTree tree = TreeOfLines(mesh, mesh.segments, ends);
  std::optional<BoundaryCrossing> crossing;
  for (const int i : mesh.segments.Indices()) {
    const Segment& s = mesh.segments[i];
    const Point3d& a = mesh.points[s.p1];
    const Point3d& b = mesh.points[s.p2];
    const Box3d box = BoxOf(a, b);
    tree.AnyIntersecting(box.PMin(), box.PMax(), [&](int j) {
      const Segment& t = mesh.segments[j];
      if (j <= i || s.p1 == t.p1 || s.p1 == t.p2 || s.p2 == t.p1 || s.p2 == t.p2) return false;
      const Point3d& c = mesh.points[t.p1];
      const Point3d& d = mesh.points[t.p2];
      const double onC = Orientation(a, b, c);
      const double onD = Orientation(a, b, d);
      if (!(onC * onD < 0 && Orientation(c, d, a) * Orientation(c, d, b) < 0)) return false;
      crossing = BoundaryCrossing{i, j, c + onC / (onC - onD) * (d - c)};
      return true;
    });
    if (crossing) return crossing;
  }
  return FindCrossingAtNode(mesh);
}

std::optional<OutlineSpot> SharpestCorner(const Mesh& mesh, std::span<const IndexPair> outline) {
  Table<int> leaving(mesh.points.Size());
  for (const int i : IndexRange(1, static_cast<int>(outline.size()))) {
    leaving.Add(outline[i - 1].i1, i);
  }
  std::optional<OutlineSpot> sharpest;
  for (const IndexPair& in : outline) {
    const Point3d& corner = mesh.points[in.i2];
    const Vec3d back = mesh.points[in.i1] - corner;
    // Where the outline passes a point more than once, the domain's corner is the narrowest.
    for (const int next : leaving[in.i2]) {
      const Vec3d out = mesh.points[outline[next - 1].i2] - corner;
      double angle = std::atan2(Cross(out, back).z, out * back);
      if (angle <= 0) angle += 2 * std::numbers::pi;
      const double degrees = angle * 180 / std::numbers::pi;
      if (!sharpest || degrees < sharpest->measure) sharpest = OutlineSpot{degrees, corner};
    }
  }
  return sharpest;
}

std::optional<OutlineSpot> NarrowestPlace(const Mesh& mesh, std::span<const IndexPair> outline) {
  const auto ends = [](const IndexPair& line) { return std::pair(line.i1, line.i2); };
  const BoxSearchTree tree = TreeOfLines(mesh, outline, ends);
  std::optional<OutlineSpot> narrowest;
  for (const IndexPair& s : outline) {
    const Point3d& a = mesh.points[s.i1];
    const Point3d& b = mesh.points[s.i2];
    Box3d box = BoxOf(a, b);
    box.Increase(Dist(a, b));
    tree.ForEachIntersecting(box.PMin(), box.PMax(), [&](int j) {
      const IndexPair& t = outline[j - 1];
      if (s.i1 == t.i1 || s.i1 == t.i2 || s.i2 == t.i1 || s.i2 == t.i2) return;
      const Point3d& c = mesh.points[t.i1];
      const Point3d& d = mesh.points[t.i2];
      const auto [onS, onT] = NearestPoints(a, b, c, d);
      const double width = Dist(onS, onT);
      // The domain lies between them, on the left of both.
      if (width >= Dist(a, b) || Orientation(a, b, onT) <= 0 || Orientation(c, d, onS) <= 0) return;
      if (!narrowest || width < narrowest->measure) {
        narrowest = OutlineSpot{width, Center(onS, onT)};
      }
    });
  }
  return narrowest;
}

}  // namespace kelmor
