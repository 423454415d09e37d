#include "stl/meshing/tip_fans.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "foundation/containers/index_map.h"
#include "foundation/geometry/length_scale.h"
#include "foundation/messages/messages.h"

namespace kelmor {
namespace {

// In sizes at the tip: the ring that a solid's tip gets is as wide.
constexpr double fanReach = 2;
// A fan reaches no farther than this share of the way to the nearest other corner of the
// triangles at its tip, as a solid's ring does, so that it stands for little of the volume.
constexpr double tipClearance = 0.3;
// Wider wedges would cut across the surface, far from where it runs round the tip.
constexpr int leastWedges = 3;
// Wedges that add up to more than the angle of the surface at the tip fold over each other.
constexpr double angleExcess = 0.05;
constexpr double samePoint = 1e-10;
// A wedge whose normal lies between those of two triangles at a symmetric tip faces both alike
// but for rounding; within this difference of cosines the triangle met first keeps it.
constexpr double equalFacing = 1e-9;
// A wedge whose rim edge points at the tip, or that stands upright on the surface, faces either way
// but for rounding. Below this sine of its angle at the tip, or of its tilt, it counts as not
// following the surface, as it would be without rounding.
constexpr double uprightOrFlat = 1e-9;

/// A hole's boundary: the open edges, by their points.
class OpenEdges {
public:
  explicit OpenEdges(const Mesh& mesh) : edges(mesh.openSegments) {
    for (const int i : edges.Indices()) {
      const Segment& edge = edges[i];
      numbers.Set(IndexPair(edge.p1, edge.p2), i);
      outOf[edge.p1].push_back(i);
      ++inCount[edge.p2];
    }
  }

  const Segment& operator[](int number) const { return edges[number]; }
  bool IsOpen(int from, int to) const { return numbers.Used(IndexPair(from, to)); }
  const std::vector<int>& From(int point) const {
    static const std::vector<int> none;
    const std::vector<int>* out = outOf.Find(point);
    return out != nullptr ? *out : none;
  }
  int CountInto(int point) const {
    const int* count = inCount.Find(point);
    return count != nullptr ? *count : 0;
  }
  /// Whether the point is where the hole passes once.
  bool IsSimple(int point) const { return From(point).size() == 1 && CountInto(point) == 1; }

private:
  const Array<Segment>& edges;
  IndexMap<IndexPair, int> numbers;
  IndexMap<int, std::vector<int>> outOf;
  IndexMap<int, int> inCount;
};

/// A line from the tip that runs inside the hole: segments on both of its sides, and none of
/// them with an element yet.
struct Chain {
  std::vector<int> outwards;  ///< Segments from the tip on.
  std::vector<int> inwards;   ///< The segments back, from the tip on.
  int end = 0;                ///< Where the hole's rim meets the line.
};

class HoleAtTip {
public:
  HoleAtTip(const STLGeometry& stl, Mesh& surfaceMesh, int tipPoint)
      : geometry(stl), mesh(surfaceMesh), point(tipPoint), open(surfaceMesh) {
    for (const int i : mesh.segments.Indices()) {
      const Segment& segment = mesh.segments[i];
      if (!segment.IsDeleted()) segments.Set(IndexPair(segment.p1, segment.p2), i);
    }
  }

  /// Finds the hole around the tip, which is the mesh point `apex`, as the lines from the tip that
  /// it holds on both sides and, from each line or edge that leaves the tip, a stretch of rim to
  /// the next line or edge back to it. Elements round the tip may part the hole into several such
  /// stretches, and a line may run inside the hole or along its rim. Fails where the rim passes a
  /// point twice, or a stretch does not end where the hole runs back to the tip.
  bool Find(int apex) {
    tip = apex;
    std::vector<std::pair<int, bool>> starts;  // Where each stretch starts, and whether at a line.
    for (const int first : open.From(tip)) {
      const int next = open[first].p2;
      if (!IsLineOpenOnBothSides(tip, next)) {
        starts.emplace_back(next, false);
        continue;
      }
      std::optional<Chain> chain = FollowLine(next);
      if (!chain) return false;
      chains.push_back(*chain);
      starts.emplace_back(chain->end, true);
    }
    std::vector<int> ends;
    for (const auto& [start, atLine] : starts) {
      const std::optional<int> end = FollowStretch(start, atLine);
      if (!end) return false;
      ends.push_back(*end);
    }
    // Each stretch ends at its own way back to the tip, so together they take every one.
    std::sort(ends.begin(), ends.end());
    return !ends.empty() && std::adjacent_find(ends.begin(), ends.end()) == ends.end() &&
           std::cmp_equal(open.CountInto(tip), ends.size());
  }

  /// Whether every point of the rim lies within `reach` of the tip, and a fan from the tip can
  /// close it: where the rim runs back round the tip, its notch is filled first. The fan's wedges
  /// must then run round the tip once, each along the surface.
  bool Plan(double reach) {
    const Point3d& apex = mesh.points[tip];
    for (const std::vector<Segment>& rim : stretches) {
      for (const Segment& edge : rim) {
        if (Dist(mesh.points[edge.p2], apex) > reach) return false;
      }
    }
    for (std::vector<Segment>& rim : stretches) {
      if (!FillNotches(rim)) return false;
    }
    const double surfaceAngle = SurfaceAngleAtTip();
    double turn = 0;
    for (const std::vector<Segment>& rim : stretches) {
      for (const Segment& edge : rim) {
        const double wedge = Angle(mesh.points[edge.p1] - apex, mesh.points[edge.p2] - apex);
        if (wedge > surfaceAngle / leastWedges) return false;
        turn += wedge;
      }
    }
    return turn <= (1 + angleExcess) * surfaceAngle;
  }

  void Close() {
    for (const Chain& chain : chains) {
      Join(chain.outwards.front(), chain.outwards);
      Join(chain.inwards.back(), chain.inwards);
    }
    for (const SurfaceElement& ear : ears) mesh.AddSurfaceElement(ear);
    for (const std::vector<Segment>& rim : stretches) {
      for (const Segment& edge : rim) {
        SurfaceElement wedge = Triangle(edge, tip, edge.geominfo2);
        wedge.GeomInfo(3) = TriangleAtTipFacing(wedge.Normal(mesh.points));
        mesh.AddSurfaceElement(wedge);
      }
    }
  }

private:
  /// The triangle on the edge whose third corner is `point`, with `geomInfo` there.
  static SurfaceElement Triangle(const Segment& edge, int point, int geomInfo) {
    SurfaceElement triangle(edge.p1, edge.p2, point);
    triangle.index = edge.si;
    triangle.GeomInfo(1) = edge.geominfo1;
    triangle.GeomInfo(2) = edge.geominfo2;
    triangle.GeomInfo(3) = geomInfo;
    return triangle;
  }

  /// Whether the triangle faces the way that the surface does at its first corner, and at each
  /// other corner whose triangle it knows. Round a slender tip the surface turns far between the
  /// corners of an ear, and an ear that still faces outwards at one of them can fold back at the
  /// others.
  bool FollowsSurface(const SurfaceElement& triangle) const {
    if (!geometry.IsTrig(triangle.GeomInfo(1))) return false;
    const Point3d& corner = mesh.points[triangle.PNum(1)];
    const Vec3d along = mesh.points[triangle.PNum(2)] - corner;
    const Vec3d across = mesh.points[triangle.PNum(3)] - corner;
    const Vec3d normal = Cross(along, across);
    const double least = uprightOrFlat * along.Length() * across.Length();
    for (int k = 1; k <= 3; ++k) {
      const int trig = triangle.GeomInfo(k);
      if (geometry.IsTrig(trig) && normal * geometry.triangles[trig].normal <= least) return false;
    }
    return true;
  }

  /// Cuts an ear off each part of the stretch that runs back round the tip, or along a line from
  /// it, on either side of it, until every wedge of the fan follows the surface. The ends of the
  /// stretch stay, as the hole runs from them to the tip.
  bool FillNotches(std::vector<Segment>& rim) {
    for (std::size_t cuts = 0; cuts <= mostRimEdges;) {
      std::size_t i = 0;
      while (i < rim.size() && FollowsSurface(Triangle(rim[i], tip, 0))) ++i;
      if (i == rim.size()) return true;
      bool cut = false;
      for (std::size_t first = i > 0 ? i - 1 : i; first <= i && first + 1 < rim.size(); ++first) {
        const std::size_t second = first + 1;
        const SurfaceElement ear = Triangle(rim[first], rim[second].p2, rim[second].geominfo2);
        if (!FollowsSurface(ear)) continue;
        ears.push_back(ear);
        rim[first].p2 = rim[second].p2;
        rim[first].geominfo2 = rim[second].geominfo2;
        rim.erase(rim.begin() + static_cast<std::ptrdiff_t>(second));
        cut = true;
        ++cuts;
        break;
      }
      if (!cut) return false;
    }
    return false;
  }

  /// The segments from the tip to `next` and on, as long as the hole holds the line on both sides
  /// and nothing else meets it.
  std::optional<Chain> FollowLine(int next) {
    Chain chain;
    for (int from = tip; next != tip && chain.outwards.size() <= mostLineSegments;) {
      const int* outwards = segments.Find(IndexPair(from, next));
      const int* inwards = segments.Find(IndexPair(next, from));
      if (outwards == nullptr || inwards == nullptr || !open.IsOpen(next, from)) {
        return std::nullopt;
      }
      chain.outwards.push_back(*outwards);
      chain.inwards.push_back(*inwards);
      chain.end = next;

      const std::vector<int>& onwards = open.From(next);
      if (onwards.size() != 2 || open.CountInto(next) != 2) return chain;
      const int step = open[onwards[0]].p2 == from ? onwards[1] : onwards[0];
      // Where elements hold the line on one side, it goes on as a part of the rim.
      if (!IsLineOpenOnBothSides(next, open[step].p2)) return chain;
      from = std::exchange(next, open[step].p2);
    }
    return std::nullopt;
  }

  /// Whether the segments of a line run both ways between the points, and the hole holds both.
  bool IsLineOpenOnBothSides(int from, int to) const {
    return segments.Used(IndexPair(from, to)) && segments.Used(IndexPair(to, from)) &&
           open.IsOpen(from, to) && open.IsOpen(to, from);
  }

  /// Walks the rim from `start`, the end of a line or of an edge from the tip, to where the hole
  /// runs back to the tip, and keeps the stretch walked. Returns where it ends.
  std::optional<int> FollowStretch(int start, bool fromLine) {
    std::vector<Segment> rim;
    int at = start;
    while (true) {
      const Chain* chain = ChainEndingAt(at);
      if (chain != nullptr && !(fromLine && rim.empty())) break;
      std::optional<int> step;
      if (chain != nullptr) {
        // Leaves the line's end along the rim, not back down the line's other side.
        if (open.From(at).size() != 2 || open.CountInto(at) != 2) return std::nullopt;
        const int back = mesh.segments[chain->inwards.back()].p2;
        for (const int number : open.From(at)) {
          if (open[number].p2 != back) step = number;
        }
      } else if (open.IsSimple(at)) {
        step = open.From(at).front();
      }
      if (!step || rim.size() > mostRimEdges) return std::nullopt;
      if (open[*step].p2 == tip) break;
      rim.push_back(open[*step]);
      at = open[*step].p2;
    }
    if (rim.empty()) return std::nullopt;
    stretches.push_back(std::move(rim));
    return at;
  }

  const Chain* ChainEndingAt(int at) const {
    for (const Chain& chain : chains) {
      if (chain.end == at) return &chain;
    }
    return nullptr;
  }

  /// Lets the segment of one side of a line that starts where that side starts reach over the
  /// whole side, and drops the others.
  void Join(int kept, const std::vector<int>& side) {
    const Segment& last = mesh.segments[kept == side.front() ? side.back() : side.front()];
    Segment& joined = mesh.segments[kept];
    joined.p2 = last.p2;
    joined.geominfo2 = last.geominfo2;
    joined.egi2 = last.egi2;
    for (const int number : side) {
      if (number != kept) mesh.segments[number].Delete();
    }
  }

  double SurfaceAngleAtTip() const {
    double angle = 0;
    for (const int trig : geometry.trigsperpoint[point]) {
      const std::array<int, 3>& corners = geometry.triangles[trig].corners;
      const int at =
          static_cast<int>(std::find(corners.begin(), corners.end(), point) - corners.begin());
      const Point3d& apex = geometry.points[point];
      angle += Angle(geometry.points[corners[(at + 1) % 3]] - apex,
                     geometry.points[corners[(at + 2) % 3]] - apex);
    }
    return angle;
  }

  int TriangleAtTipFacing(const Vec3d& normal) const {
    int best = 0;
    double bestCos = -2;
    for (const int trig : geometry.trigsperpoint[point]) {
      const double cos = geometry.triangles[trig].normal * normal;
      if (cos > bestCos + equalFacing) {
        bestCos = cos;
        best = trig;
      }
    }
    return best;
  }

  // A hole so long is no small ring round the tip.
  static constexpr std::size_t mostRimEdges = 1000;
  static constexpr std::size_t mostLineSegments = 1000;

  const STLGeometry& geometry;
  Mesh& mesh;
  const int point;
  const OpenEdges open;
  IndexMap<IndexPair, int> segments;
  int tip = 0;
  std::vector<Chain> chains;
  /// From each line or edge that leaves the tip, the open edges to the next one back, in the order
  /// of the walk.
  std::vector<std::vector<Segment>> stretches;
  std::vector<SurfaceElement> ears;
};

/// The point of the segments at `p`, or 0.
int SegmentPointAt(const Mesh& mesh, const Point3d& p, double tolerance) {
  for (const Segment& segment : mesh.segments) {
    if (segment.IsDeleted()) continue;
    if (Dist(mesh.points[segment.p1], p) <= tolerance) return segment.p1;
  }
  return 0;
}

bool IsOnAHole(const Mesh& mesh, int point) {
  return std::any_of(mesh.openSegments.begin(), mesh.openSegments.end(),
                     [&](const Segment& edge) { return edge.p1 == point; });
}

}  // namespace

TipFans::TipFans(const STLGeometry& stl, const Mesh& mesh) : geometry(stl) {
  for (const int point : geometry.points.Indices()) {
    if (!geometry.edges.IsSpiralPoint(point)) continue;
    const Point3d& p = geometry.points[point];
    double reach = fanReach * mesh.GetH(p);
    for (const int trig : geometry.trigsperpoint[point]) {
      for (const int corner : geometry.triangles[trig].corners) {
        if (corner != point)
          reach = std::min(reach, tipClearance * Dist(geometry.points[corner], p));
      }
    }
    tips.push_back({point, reach});
  }
}

int TipFans::CloseHoles(Mesh& mesh) const {
  const double tolerance = samePoint * LengthScale(geometry.boundingbox.Diameter());
  int closed = 0;
  if (!tips.empty()) mesh.FindOpenSegments();
  for (const Tip& tip : tips) {
    const int apex = SegmentPointAt(mesh, geometry.points[tip.point], tolerance);
    if (apex == 0 || !IsOnAHole(mesh, apex)) continue;
    HoleAtTip hole(geometry, mesh, tip.point);
    if (!hole.Find(apex) || !hole.Plan(tip.reach)) continue;
    hole.Close();
    ++closed;
    mesh.FindOpenSegments();
  }
  if (closed > 0) {
    PrintMessage(5, "closed ", closed, " holes at tips by fans");
    mesh.Compress();
  }
  return closed;
}

}  // namespace kelmor
