#include "stl/topology/flat_triangles.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "foundation/messages/messages.h"
#include "stl/stl_parameters.h"

namespace kelmor {
namespace {

// No element fits into a corner of a face narrower than this. Each repair of the hole that stays
// there halves the size, and the corner looks the same at every scale.
constexpr double narrowestCorner = Radians(1);
// Closing a needle moves a point by its short side. A side shorter than this share of the
// surface's diagonal is narrower than the least size that the charts ask for, and so a tolerance of
// the program that wrote the file; a longer one is a wall of the part, such as the side of a thin
// plate, and closing it would pinch the part there.
constexpr double longestClosedSide = 0.005;
// The closings together may change the enclosed volume by this share of it. Where the triangles at
// a closed side are large, as a cap that a CAD program fans over a whole face, the closing tilts
// them all, and short as the side may be, the part is no longer the one in the file.
constexpr double mostVolumeChange = 0.01;

/// The neighbours of a triangle, from across its longest side to across its shortest.
std::array<int, 3> NeighboursBySideLength(const STLTopology& surface, int trig) {
  const auto length2 = [&](const STLSide& side) {
    return Dist2(surface.points[side.from], surface.points[side.to]);
  };
  std::array<STLSide, 3> sides = surface.triangles[trig].Sides();
  std::stable_sort(sides.begin(), sides.end(),
                   [&](const STLSide& a, const STLSide& b) { return length2(a) > length2(b); });
  return {sides[0].neighbour, sides[1].neighbour, sides[2].neighbour};
}

double AngleAt(const STLTopology& surface, const STLSide& opposite) {
  const Point3d& corner = surface.points[opposite.opposite];
  const Vec3d a = surface.points[opposite.from] - corner;
  const Vec3d b = surface.points[opposite.to] - corner;
  return std::atan2(Cross(a, b).Length(), a * b);
}

/// The corner at which the triangle alone would make a corner of a face that no element fits
/// into, or none: there both neighbours turn away from it by a feature angle, and it is narrower
/// than the narrowest corner, or lies folded back onto both of them.
std::optional<STLSide> NarrowCorner(const STLTopology& surface, int trig) {
  const STLTriangle& triangle = surface.triangles[trig];
  const double sharp = CosDegrees(stlOptions.yangle);
  const double folded = -std::cos(narrowestCorner);
  for (const STLSide& opposite : triangle.Sides()) {
    const int point = opposite.opposite;
    const Vec3d& normal = triangle.normal;
    const double turn1 = normal * surface.triangles[triangle.SideFrom(point).neighbour].normal;
    const double turn2 = normal * surface.triangles[triangle.SideTo(point).neighbour].normal;
    if (std::max(turn1, turn2) >= sharp) continue;
    if (std::max(turn1, turn2) < folded || AngleAt(surface, opposite) < narrowestCorner) {
      return opposite;
    }
  }
  return std::nullopt;
}

/// A needle: the side opposite the corner is shorter than both others by the narrowest corner,
/// in radians. Otherwise its corners lie nearly on one line, or it is a wider fold.
bool IsNeedle(const STLTopology& surface, const STLSide& opposite) {
  const auto length = [&](int a, int b) { return Dist(surface.points[a], surface.points[b]); };
  const double shortSide = length(opposite.from, opposite.to) / narrowestCorner;
  return shortSide < length(opposite.opposite, opposite.from) &&
         shortSide < length(opposite.opposite, opposite.to);
}

/// The short side of a needle at the border of its face, which is narrower there than any
/// element: its tip is narrower than the narrowest corner, a feature angle turns the surface away
/// from it along at least one of the sides at its tip, and the side is no longer than `longest`.
std::optional<STLSide> ShortSideAtBorder(const STLTopology& surface, int trig, double longest) {
  const STLTriangle& triangle = surface.triangles[trig];
  const double sharp = CosDegrees(stlOptions.yangle);
  for (const STLSide& opposite : triangle.Sides()) {
    if (!IsNeedle(surface, opposite) ||
        Dist(surface.points[opposite.from], surface.points[opposite.to]) > longest) {
      continue;
    }
    const int tip = opposite.opposite;
    const Vec3d& normal = triangle.normal;
    const double turn1 = normal * surface.triangles[triangle.SideFrom(tip).neighbour].normal;
    const double turn2 = normal * surface.triangles[triangle.SideTo(tip).neighbour].normal;
    if (std::min(turn1, turn2) < sharp) return opposite;
  }
  return std::nullopt;
}

/// The points joined to both ends of the side.
int CommonNeighbours(const STLTopology& surface, const STLSide& side) {
  int count = 0;
  for (const int edge : surface.topedgesperpoint[side.from]) {
    const int other = surface.topedges[edge].OtherPoint(side.from);
    if (other != side.to && surface.GetTopEdgeNum(other, side.to) != 0) ++count;
  }
  return count;
}

/// The sum of the tetrahedra from the middle of the surface's box, which keeps the rounding at the
/// scale of the surface wherever it lies.
double EnclosedVolume(const STLTopology& surface) {
  const Point3d middle = surface.boundingbox.Center();
  double volume = 0;
  for (const STLTriangle& triangle : surface.triangles) {
    const auto& [a, b, c] = triangle.corners;
    volume += (surface.points[a] - middle) *
              Cross(surface.points[b] - surface.points[a], surface.points[c] - surface.points[a]);
  }
  return volume / 6;
}

/// The change of the enclosed volume when `moved` goes to `target`: each triangle at it sweeps the
/// tetrahedron between its old and its new place.
double VolumeChange(const STLTopology& surface, int moved, int target) {
  const Point3d& p = surface.points[moved];
  const Vec3d shift = surface.points[target] - p;
  double change = 0;
  for (const int trig : surface.trigsperpoint[moved]) {
    const STLTriangle& triangle = surface.triangles[trig];
    const int b = triangle.SideFrom(moved).to;
    const int c = triangle.SideTo(moved).from;
    change += shift * Cross(surface.points[b] - p, surface.points[c] - p);
  }
  return change / 6;
}

/// Gives each waiting triangle the normal of a neighbour that has one of its own, or has got one.
void LendNormals(STLTopology& surface, Array<char>& isWaiting) {
  // Slivers may lie stacked, so a normal is handed on. Only where two of them share their longest
  // side does it have to come across a shorter one.
  Array<int> lenders;
  for (const int sidesToAsk : {1, 3}) {
    for (const int trig : surface.triangles.Indices()) {
      if (isWaiting[trig] == 0) lenders.Append(trig);
    }
    while (!lenders.Empty()) {
      const int lender = lenders.Last();
      lenders.DeleteLast();
      for (const int trig : surface.triangles[lender].neighbours) {
        if (isWaiting[trig] == 0) continue;
        const std::array<int, 3> asked = NeighboursBySideLength(surface, trig);
        if (std::count(asked.begin(), asked.begin() + sidesToAsk, lender) == 0) continue;
        surface.triangles[trig].normal = surface.triangles[lender].normal;
        isWaiting[trig] = 0;
        lenders.Append(trig);
      }
    }
  }
}

/// One round of `CloseNeedles`, which may change the volume by `volumeLeft` and lowers that by
/// what it changes.
int CloseNeedlesApart(STLTopology& surface, double longest, double& volumeLeft) {
  // Each point moves at most once, so that every closing is judged on the topology it changes.
  Array<int> target(surface.points.Size());
  for (const int point : target.Indices()) target[point] = point;
  Array<char> isMoved(surface.points.Size());
  isMoved.Assign(surface.points.Size(), 0);
  int closed = 0;
  const double volumeBefore = volumeLeft;
  for (const int trig : surface.triangles.Indices()) {
    const std::optional<STLSide> corner = ShortSideAtBorder(surface, trig, longest);
    if (!corner) continue;
    const int from = corner->from;
    const int to = corner->to;
    // Otherwise the two triangles at the side are not the only ones that the closing flattens.
    if (isMoved[from] != 0 || isMoved[to] != 0 || CommonNeighbours(surface, *corner) != 2) continue;
    const double change = std::abs(VolumeChange(surface, std::max(from, to), std::min(from, to)));
    if (change > volumeLeft) continue;
    volumeLeft -= change;
    target[std::max(from, to)] = std::min(from, to);
    isMoved[from] = isMoved[to] = 1;
    for (const int edge : surface.topedgesperpoint[from])
      isMoved[surface.topedges[edge].OtherPoint(from)] = 1;
    for (const int edge : surface.topedgesperpoint[to])
      isMoved[surface.topedges[edge].OtherPoint(to)] = 1;
    ++closed;
  }
  if (closed == 0) return 0;

  Array<STLTriangle> kept;
  for (STLTriangle triangle : surface.triangles) {
    for (int& corner : triangle.corners) corner = target[corner];
    const auto [a, b, c] = triangle.corners;
    if (a != b && b != c && c != a) kept.Append(triangle);
  }
  const Array<Point3d> points = surface.points;
  const Array<STLTriangle> triangles = surface.triangles;
  surface.ReplaceTriangles(kept);
  if (surface.status == STLStatus::Good) return closed;
  // Closing sides next to each other can still pinch the surface; then it stays as it was.
  surface.points = points;
  surface.ReplaceTriangles(triangles);
  volumeLeft = volumeBefore;
  return 0;
}

}  // namespace

void LendNormalsToSlivers(STLTopology& surface) {
  Array<char> isWaiting(surface.triangles.Size());
  for (const int trig : surface.triangles.Indices()) {
    const STLTriangle& triangle = surface.triangles[trig];
    isWaiting[trig] = triangle.HeightOnLongestSide(surface.points) <= surface.pointtol ? 1 : 0;
  }
  LendNormals(surface, isWaiting);

  // Judged by the normals of the surface around them, which the collinear ones now have.
  for (const int trig : surface.triangles.Indices()) {
    const std::optional<STLSide> corner = NarrowCorner(surface, trig);
    isWaiting[trig] = corner && !IsNeedle(surface, *corner) ? 1 : 0;
  }
  LendNormals(surface, isWaiting);
}

int CloseNeedles(STLTopology& surface) {
  const double longest = longestClosedSide * surface.boundingbox.Diameter();
  double volumeLeft = mostVolumeChange * std::abs(EnclosedVolume(surface));
  int closed = 0;
  // Each round closes needles apart from each other; one closed may make the next a needle.
  for (int round = CloseNeedlesApart(surface, longest, volumeLeft); round > 0;
       round = CloseNeedlesApart(surface, longest, volumeLeft)) {
    PrintMessage(5, "closed ", round, " needles, now NO points= ", surface.points.Size());
    closed += round;
  }
  return closed;
}

}  // namespace kelmor
