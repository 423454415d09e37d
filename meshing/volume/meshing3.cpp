#include "meshing/volume/meshing3.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iomanip>
#include <map>
#include <numbers>

#include "foundation/geometry/distance.h"
#include "foundation/geometry/intersection.h"
#include "foundation/geometry/reference_transform3d.h"
#include "foundation/messages/fatal.h"
#include "foundation/messages/job_status.h"
#include "foundation/messages/messages.h"
#include "foundation/text/files.h"
#include "mesh/mesh.h"
#include "mesh/meshing_parameters.h"
#include "meshing/rules/rule_test_mode.h"
#include "meshing/volume/inner_point.h"
#include "meshing/volume/rule_application3d.h"

namespace kelmor {
namespace {

// Up to this class, elements keep away from where the mesh size is much smaller than at their
// base face: below this fraction of it, divided by the rule tolerance.
constexpr int lastSizeCheckedClass = 3;
constexpr double minSizeFraction = 0.4;
// Up to this class, no new face may leave a wedge thinner than this with a face that it meets along
// an edge. Only a flat tetrahedron would close it, and where the faces beyond lean over it, as they
// do round the folds of turned layers, none fits: the cavity could be closed neither by the rules
// nor by points inside it. The higher classes let it be, as a thin wedge may be all that is left to
// fill there.
constexpr int lastWedgeCheckedClass = 3;
constexpr double minWedgeAngle = 3 * std::numbers::pi / 180;
constexpr int maxInnerPointFaces = 20;
// A cavity without an inner point may be larger; a point inside it sees at most so many faces.
constexpr int maxCavityFaces = 400;
constexpr int maxFacesSeen = 20;
// An inner point lies deep behind at least four planes.
constexpr int minFacesSeen = 4;
// Where no point lies deep behind enough faces: the depths, in mean edges of the base face, at
// which points along its inward normal are tried. A face joins a new point only when the point
// lies so deep behind it, in the same unit; a thin wedge lets no point lie deeper.
constexpr std::array candidateDepths = {0.6, 0.4, 0.25, 0.15, 0.08, 0.04};
constexpr double minCandidateDepth = 0.005;
// A tetrahedron from the base face to a point of the cavity is so deep at least, in the same unit.
constexpr double minTetDepth = 0.001;
constexpr int lastHopefulClass = 80;
constexpr int trialsPerReport = 100;

/// One run of the advancing front.
class FrontAdvance {
public:
  FrontAdvance(Adfront3& adfront, RuleApplication3d& ruleApplication, PlotStatistics3d& printer,
               Mesh& targetMesh, const MeshingParameters& meshParameters, int& cavityPoints,
               int cavityClass)
      : front(adfront),
        rules(ruleApplication),
        statistics(printer),
        mesh(targetMesh),
        parameters(meshParameters),
        cavityPointsLeft(cavityPoints),
        cavityPointClass(cavityClass),
        sizeAtPoint(adfront.PointCount()) {}

  bool Run() {
    front.SetStartFront();
    progress.totalVolume = front.EnclosedVolume();
    progress.qualityClass = 1;
    progress.meshSize = parameters.meshsize;

    while (!StopRequested() && !IsFinished()) {
      const int base = front.SelectBaseElement();
      if (parameters.basefacenodes != 0 && front.GetFace(base).np != parameters.basefacenodes) {
        front.IncrementClass(base);
        continue;
      }
      CutOutNeighbourhood(base);
      // The front has passed through itself, and could only wander off from here.
      if (progress.frontVolume < 0) break;

      if (progress.qualityClass >= parameters.innerpointclass &&
          (CloseAroundInnerPoint(base) ||
           (cavityPointsLeft > 0 && progress.qualityClass >= cavityPointClass &&
            SplitCavity(base)))) {
        continue;
      }
      if (progress.qualityClass > lastHopefulClass) GiveUp();
      if (FindRule(base)) {
        ApplyResult();
      } else {
        front.IncrementClass(base);
      }
      if (progress.qualityClass >= parameters.classlimit) break;
    }

    for (const int nr : rules.Rules().Indices()) {
      *debugOut << std::setw(4) << rules.Record(nr).useCount << " times used rule "
                << rules.Rules()[nr].name << '\n';
    }
    return IsFinished();
  }

private:
  bool IsFinished() const {
    if (parameters.basefacenodes == 0) return front.FaceCount() == 0;
    if (parameters.basefacenodes == 4) return front.QuadCount() == 0;
    return front.FaceCount() == front.QuadCount();
  }

  void CutOutNeighbourhood(int base) {
    const SurfaceElement& face = front.GetFace(base);
    const Point3d& p1 = front.GetPoint(face.PNum(1));
    const Point3d& p2 = front.GetPoint(face.PNum(2));
    const Point3d& p3 = front.GetPoint(face.PNum(3));
    centre = Center(p1, p2, p3);
    localH = mesh.GetH(centre);
    const double h = std::max(localH, (Dist(p1, p2) + Dist(p1, p3) + Dist(p2, p3)) / 3);

    // The last base face's class stands in for this one's: faces are taken roughly in its order.
    const int lastClass = progress.qualityClass;
    reach = h * (lastClass + 1);
    obstacleReach = h * (2 * lastClass + 1);
    progress.qualityClass = front.GetLocals(base, float(reach), float(reach), locals);
    progress.faceCount = front.FaceCount();
    progress.frontVolume = front.EnclosedVolume();
  }

  /// Fills a small cavity, which the rules have failed at, with one tetrahedron for each face.
  bool CloseAroundInnerPoint(int base) {
    if (!front.GetGroup(base, maxInnerPointFaces, group)) return false;
    for (const SurfaceElement& face : group.faces) {
      if (face.np != 3) return false;
    }
    const std::optional<Point3d> innerPoint = ComputeInnerPoint(group.points, group.faces);
    if (!innerPoint || front.EnclosesOtherFaces(group)) return false;

    *debugOut << "inner point found\n";
    const int apex = mesh.AddPoint(*innerPoint);
    for (const int faceNr : group.frontFaceNr) {
      const auto corner = [&](int i) { return front.GetGlobalNr(front.GetFace(faceNr).PNum(i)); };
      mesh.AddVolumeElement(Element(corner(1), corner(2), corner(3), apex));
      front.DeleteFace(faceNr);
    }
    return true;
  }

  /// Closes the base face of a cavity that has no inner point: with a tetrahedron to a point of the
  /// cavity if one fits, or else with a new point inside and the cones from it to the faces round
  /// the base face that it sees. Of several candidate points, the one that takes the most faces
  /// goes in. What is left of the cavity goes on to the rules, and perhaps to further points.
  bool SplitCavity(int base) {
    if (!front.GetGroup(base, maxCavityFaces, group)) return false;
    for (const SurfaceElement& face : group.faces) {
      if (face.np != 3) return false;
    }
    const int baseNr = group.frontFaceNr.Position(base);
    FindNeighbours();
    FindFacesOutsideGroup(baseNr);
    if (CloseWithGroupPoint(baseNr)) return true;
    Array<int> best;
    Point3d bestPoint;
    for (const Point3d& point : CavityPointCandidates(baseNr)) {
      Array<int> cones = FacesWithFreeCones(baseNr, point);
      if (cones.Size() <= best.Size()) continue;
      best = std::move(cones);
      bestPoint = point;
    }
    if (best.Empty()) return false;
    AddCones(std::span<const int>(best.data(), std::size_t(best.Size())), bestPoint);
    cavityPointsLeft--;
    return true;
  }

  /// Fills the best tetrahedron from the base face to a point of the group that lies behind it and
  /// crosses no face: in a thin wedge or a corner that the rules find too poor, the only one.
  bool CloseWithGroupPoint(int baseNr) {
    const SurfaceElement& base = group.faces[baseNr];
    const std::array<int, 3> corners = {base.PNum(1), base.PNum(2), base.PNum(3)};
    const Point3d& a = group.points[corners[0]];
    const Point3d& b = group.points[corners[1]];
    const Point3d& c = group.points[corners[2]];
    const double meanEdge = (Dist(a, b) + Dist(b, c) + Dist(c, a)) / 3;
    const Vec3d normal = Cross(b - a, c - a).Normalized();

    int best = 0;
    double bestQuality = 0;
    for (const int v : group.points.Indices()) {
      if (std::ranges::find(corners, v) != corners.end()) continue;
      const Point3d& p = group.points[v];
      if (normal * (a - p) < minTetDepth * meanEdge) continue;
      const double edges2 =
          Dist2(a, b) + Dist2(b, c) + Dist2(c, a) + Dist2(a, p) + Dist2(b, p) + Dist2(c, p);
      const double quality =
          (normal * (a - p)) * Cross(b - a, c - a).Length() / std::pow(edges2, 1.5);
      if (quality <= bestQuality || !TetIsFree(baseNr, v)) continue;
      // A side that the front has already, turned the same way, would be doubled.
      if (std::ranges::any_of(base.Edges(), [&](IndexPair edge) {
            return FaceWithCorners({edge.i1, edge.i2, v}) != 0;
          })) {
        continue;
      }
      best = v;
      bestQuality = quality;
    }
    if (best == 0) return false;

    *debugOut << "cavity closed at a point\n";
    const auto frontNr = [&](int local) { return group.frontPointNr[local]; };
    for (const IndexPair edge : base.Edges()) {
      const int existing = FaceWithCorners({edge.i2, edge.i1, best});
      if (existing != 0) {
        front.DeleteFace(group.frontFaceNr[existing]);
      } else {
        front.AddFace(SurfaceElement(frontNr(edge.i1), frontNr(edge.i2), frontNr(best)));
      }
    }
    mesh.AddVolumeElement(
        Element(front.GetGlobalNr(frontNr(corners[0])), front.GetGlobalNr(frontNr(corners[1])),
                front.GetGlobalNr(frontNr(corners[2])), front.GetGlobalNr(frontNr(best))));
    front.DeleteFace(group.frontFaceNr[baseNr]);
    return true;
  }

  /// The group's face with these corners in this cyclic order, or 0.
  int FaceWithCorners(const std::array<int, 3>& corners) const {
    for (const int i : group.faces.Indices()) {
      const SurfaceElement& face = group.faces[i];
      for (int turn = 0; turn < 3; turn++) {
        if (face.PNumMod(turn + 1) == corners[0] && face.PNumMod(turn + 2) == corners[1] &&
            face.PNumMod(turn + 3) == corners[2]) {
          return i;
        }
      }
    }
    return 0;
  }

  /// Whether the tetrahedron from the base face to the group's point crosses no other face.
  bool TetIsFree(int baseNr, int v) const {
    const SurfaceElement& base = group.faces[baseNr];
    const std::array<int, 4> numbers = {base.PNum(1), base.PNum(2), base.PNum(3), v};
    const TetCorners tet = {group.points[numbers[0]], group.points[numbers[1]],
                            group.points[numbers[2]], group.points[v]};
    Box3d tetBox(tet[0], tet[1], tet[2]);
    tetBox.AddPoint(tet[3]);
    for (const int j : group.faces.Indices()) {
      if (j == baseNr) continue;
      const SurfaceElement& face = group.faces[j];
      const std::array<int, 3> corners = {face.PNum(1), face.PNum(2), face.PNum(3)};
      const TriangleCorners triangle = {group.points[corners[0]], group.points[corners[1]],
                                        group.points[corners[2]]};
      if (!tetBox.Intersects(Box3d(triangle[0], triangle[1], triangle[2]))) continue;
      if (IntersectTetTriangle(tet, triangle, numbers, corners)) return false;
    }
    const auto frontNr = [&](int local) { return group.frontPointNr[local]; };
    return !CrossesFaceOutsideGroup(
        tet, {frontNr(numbers[0]), frontNr(numbers[1]), frontNr(numbers[2]), frontNr(v)});
  }

  /// The front's faces outside the group that a tetrahedron of the cavity step may reach. Its
  /// corners are points of the group, or a new point inside the cube of `CavityPointCandidates`.
  ///
  /// They must be looked at. The group is the part of the front that hangs together across edges,
  /// and where it bounds a hole in the domain the front's other parts lie on the side of its faces
  /// where the tetrahedra go: a wall thinner than the depth of a new point behind a face (up to 0.6
  /// of its edges), or a corner of the group across a thin gap, puts a tetrahedron through them.
  /// Inside a group that encloses other parts of the front, the same test keeps the tetrahedra
  /// clear of those, and a tetrahedron that crosses no face has no face inside it either.
  void FindFacesOutsideGroup(int baseNr) {
    const SurfaceElement& base = group.faces[baseNr];
    Box3d box = Box3d::Empty();
    for (const Point3d& p : group.points) box.AddPoint(p);
    // The cube of `AppendCube`, so that every face that its tetrahedra may meet is found.
    Box3d cube(
        Center(group.points[base.PNum(1)], group.points[base.PNum(2)], group.points[base.PNum(3)]));
    cube.Increase(CubeHalfSide(base, group.points));
    box.AddPoint(cube.PMin());
    box.AddPoint(cube.PMax());
    outsideFaces.clear();
    for (const int faceNr : front.FacesInBox(box)) {
      if (!std::binary_search(group.frontFaceNr.begin(), group.frontFaceNr.end(), faceNr)) {
        outsideFaces.push_back(faceNr);
      }
    }
  }

  /// Whether the tetrahedron crosses one of `outsideFaces`. Corners are known by their front
  /// numbers; 0 is a new point.
  bool CrossesFaceOutsideGroup(const TetCorners& tet, const std::array<int, 4>& numbers) const {
    Box3d tetBox(tet[0], tet[1], tet[2]);
    tetBox.AddPoint(tet[3]);
    return std::ranges::any_of(outsideFaces, [&](int faceNr) {
      const SurfaceElement& face = front.GetFace(faceNr);
      const std::array<int, 3> corners = {face.PNum(1), face.PNum(2), face.PNum(3)};
      const TriangleCorners triangle = {front.GetPoint(corners[0]), front.GetPoint(corners[1]),
                                        front.GetPoint(corners[2])};
      return tetBox.Intersects(Box3d(triangle[0], triangle[1], triangle[2])) &&
             IntersectTetTriangle(tet, triangle, numbers, corners);
    });
  }

  /// Points that may see the base face and many of the faces round it. The deepest points behind
  /// the faces nearest to the base face, counted once across edges and once in space: in a thin
  /// cavity the faces across it are near in space only, and a point that does not lie behind them
  /// is outside the cavity. Where no point lies deep behind so many faces, points close behind the
  /// base face: along its inward normal, and half-way to the centres of the faces next to it.
  Array<Point3d> CavityPointCandidates(int baseNr) const {
    const SurfaceElement& base = group.faces[baseNr];
    const Point3d& a = group.points[base.PNum(1)];
    const Point3d& b = group.points[base.PNum(2)];
    const Point3d& c = group.points[base.PNum(3)];
    const Point3d middle = Center(a, b, c);
    const double edge = (Dist(a, b) + Dist(b, c) + Dist(c, a)) / 3;

    // The faces that one point sees bound no region as a rule: a cube round the base face keeps
    // the point near it.
    Array<Point3d> candidates;
    Array<Point3d> points = group.points;
    const Array<SurfaceElement> cube = AppendCube(base, points);
    for (const Array<int>& order : {FacesOutwardFrom(baseNr), FacesNearestTo(middle)}) {
      for (int count = std::min(order.Size(), maxFacesSeen); count >= minFacesSeen; count--) {
        Array<SurfaceElement> seen = cube;
        for (const int k : IndexRange(1, count)) seen.Append(group.faces[order[k]]);
        const std::optional<Point3d> point = ComputeInnerPoint(points, seen);
        if (point) candidates.Append(*point);
      }
    }

    Vec3d inward = Cross(c - a, b - a);
    inward /= inward.Length();
    for (const double depth : candidateDepths) candidates.Append(middle + depth * edge * inward);
    for (const int i : neighbours[baseNr]) {
      const SurfaceElement& face = group.faces[i];
      const Point3d other = Center(group.points[face.PNum(1)], group.points[face.PNum(2)],
                                   group.points[face.PNum(3)]);
      candidates.Append(Center(middle, other));
    }
    return candidates;
  }

  /// The faces, from the base face outwards across edges, that lie clearly in front of the point
  /// and have a cone to it that crosses no other face; nothing if the base face is not among them.
  /// Each cone is free on its own, and so are they together: a cone that reached into another
  /// would reach through the other's face.
  Array<int> FacesWithFreeCones(int baseNr, const Point3d& point) const {
    const SurfaceElement& base = group.faces[baseNr];
    const double edge = (Dist(group.points[base.PNum(1)], group.points[base.PNum(2)]) +
                         Dist(group.points[base.PNum(2)], group.points[base.PNum(3)]) +
                         Dist(group.points[base.PNum(3)], group.points[base.PNum(1)])) /
                        3;
    const auto takes = [&](int i) {
      const SurfaceElement& face = group.faces[i];
      const Point3d& a = group.points[face.PNum(1)];
      const Vec3d normal =
          Cross(group.points[face.PNum(2)] - a, group.points[face.PNum(3)] - a).Normalized();
      return normal * (a - point) >= minCandidateDepth * edge &&
             ConesAreFree(std::span<const int>(&i, 1), point);
    };
    Array<int> chosen;
    if (!takes(baseNr)) return chosen;
    std::vector<char> tried(group.faces.Size() + 1, 0);
    tried[baseNr] = 1;
    chosen.Append(baseNr);
    for (int next = 1; next <= chosen.Size(); next++) {
      for (const int i : neighbours[chosen[next]]) {
        if (std::exchange(tried[i], 1) == 0 && takes(i)) chosen.Append(i);
      }
    }
    return chosen;
  }

  /// Half the side of the cube about a face: the face's mean edge.
  static double CubeHalfSide(const SurfaceElement& face, const Array<Point3d>& points) {
    const Point3d& a = points[face.PNum(1)];
    const Point3d& b = points[face.PNum(2)];
    const Point3d& c = points[face.PNum(3)];
    return (Dist(a, b) + Dist(b, c) + Dist(c, a)) / 3;
  }

  /// The sides of a cube about the face, half as wide as the face's mean edge is long, with their
  /// normals pointing out; appends its corners to `points`.
  static Array<SurfaceElement> AppendCube(const SurfaceElement& face, Array<Point3d>& points) {
    const Point3d centre = Center(points[face.PNum(1)], points[face.PNum(2)], points[face.PNum(3)]);
    const double half = CubeHalfSide(face, points);
    Array<SurfaceElement> sides;
    for (int axis = 0; axis < 3; axis++) {
      std::array<Vec3d, 3> e;
      for (int k = 0; k < 3; k++) {
        e[k] = Vec3d(double(k == axis), double(k == (axis + 1) % 3), double(k == (axis + 2) % 3));
      }
      for (const int sign : {1, -1}) {
        const int first = points.Append(centre + half * (sign * e[0] - e[1] - e[2]));
        const int second = points.Append(centre + half * (sign * e[0] + e[1] - e[2]));
        const int third = points.Append(centre + half * (sign * e[0] + e[1] + e[2]));
        sides.Append(sign > 0 ? SurfaceElement(first, second, third)
                              : SurfaceElement(first, third, second));
      }
    }
    return sides;
  }

  /// For each of the group's faces, those that share an edge with it. The group is closed, so each
  /// edge of a face is run through the other way by exactly one other face.
  void FindNeighbours() {
    std::map<IndexPair, int> faceOfEdge;
    for (const int i : group.faces.Indices()) {
      for (const IndexPair edge : group.faces[i].Edges()) faceOfEdge[edge] = i;
    }
    neighbours.SetSize(group.faces.Size());
    for (const int i : group.faces.Indices()) {
      neighbours[i].clear();
      for (const IndexPair edge : group.faces[i].Edges()) {
        const auto other = faceOfEdge.find(edge.Reversed());
        if (other != faceOfEdge.end()) neighbours[i].push_back(other->second);
      }
    }
  }

  /// The local numbers of the group's faces, nearest to the given one first: in the order in which
  /// a walk across their edges reaches them.
  Array<int> FacesOutwardFrom(int first) const {
    Array<int> order{first};
    std::vector<char> reached(group.faces.Size() + 1, 0);
    reached[first] = 1;
    for (int next = 1; next <= order.Size(); next++) {
      for (const int i : neighbours[order[next]]) {
        if (std::exchange(reached[i], 1) == 0) order.Append(i);
      }
    }
    return order;
  }

  /// The local numbers of the group's faces, the nearest to the point first.
  Array<int> FacesNearestTo(const Point3d& p) const {
    std::vector<std::pair<double, int>> byDistance;
    for (const int i : group.faces.Indices()) {
      const SurfaceElement& face = group.faces[i];
      byDistance.emplace_back(
          SqrDistPointTriangle(group.points[face.PNum(1)], group.points[face.PNum(2)],
                               group.points[face.PNum(3)], p),
          i);
    }
    std::ranges::sort(byDistance);
    Array<int> order;
    for (const auto& [distance, i] : byDistance) order.Append(i);
    return order;
  }

  /// Whether the tetrahedra from the group's faces to the apex stay clear of all its other faces.
  bool ConesAreFree(std::span<const int> faces, const Point3d& apex) const {
    const auto corners = [&](int i) {
      const SurfaceElement& face = group.faces[i];
      return std::array{face.PNum(1), face.PNum(2), face.PNum(3)};
    };
    for (const int i : faces) {
      const auto [a, b, c] = corners(i);
      const TetCorners tet = {group.points[a], group.points[b], group.points[c], apex};
      Box3d tetBox(tet[0], tet[1], tet[2]);
      tetBox.AddPoint(apex);
      for (const int j : group.faces.Indices()) {
        if (j == i) continue;
        const std::array<int, 3> numbers = corners(j);
        const TriangleCorners triangle = {group.points[numbers[0]], group.points[numbers[1]],
                                          group.points[numbers[2]]};
        if (!tetBox.Intersects(Box3d(triangle[0], triangle[1], triangle[2]))) continue;
        if (IntersectTetTriangle(tet, triangle, {a, b, c, 0}, numbers)) return false;
      }
      const auto frontNr = [&](int local) { return group.frontPointNr[local]; };
      if (CrossesFaceOutsideGroup(tet, {frontNr(a), frontNr(b), frontNr(c), 0})) return false;
    }
    return true;
  }

  /// Replaces the faces by the sides of their cones that no other of the cones shares.
  void AddCones(std::span<const int> faces, const Point3d& p) {
    *debugOut << "cavity point found\n";
    const int apex = front.AddPoint(p, mesh.AddPoint(p));
    sizeAtPoint.SetSize(front.PointCount());
    sizeAtPoint[apex] = 0;

    const auto frontNr = [&](int local) { return group.frontPointNr[local]; };
    std::vector<IndexPair> edges;
    for (const int i : faces) {
      for (const IndexPair edge : group.faces[i].Edges()) edges.push_back(edge);
    }
    for (const IndexPair edge : edges) {
      if (std::ranges::find(edges, IndexPair(edge.i2, edge.i1)) != edges.end()) continue;
      front.AddFace(SurfaceElement(frontNr(edge.i1), frontNr(edge.i2), apex));
    }
    for (const int i : faces) {
      const SurfaceElement& face = group.faces[i];
      mesh.AddVolumeElement(Element(
          front.GetGlobalNr(frontNr(face.PNum(1))), front.GetGlobalNr(frontNr(face.PNum(2))),
          front.GetGlobalNr(frontNr(face.PNum(3))), front.GetGlobalNr(apex)));
      front.DeleteFace(group.frontFaceNr[i]);
    }
  }

  [[noreturn]] void GiveUp() const {
    *errorOut << "Sorry, I failed\n";
    // A failure to save reports itself, and the end is the same.
    static_cast<void>(mesh.Save("tempvol.out"));
    FatalExit();
  }

  /// Tries the base face in each of its rotations, and stops at the first that a rule applies to.
  bool FindRule(int base) {
    trial.tolClass = progress.qualityClass;
    trial.ruleTolerance = parameters.ruletolerance;
    PrepareTrials();
    for (trial.rotation = 1; trial.rotation <= locals.faces[1].np; trial.rotation++) {
      if (++progress.trialCount % trialsPerReport == 0) ReportRuleCounts();
      int ruleNr = TryRotation();
      // Further obstacles can only refuse a rule, and only one whose zone reaches out to them.
      // They are two thirds of the neighbourhood, so they are not fetched before that happens.
      if (ruleNr != 0 && ZoneLeavesReach()) {
        front.GetLocals(base, float(obstacleReach), float(reach), locals);
        PrepareTrials();
        ruleNr = TryRotation();
      }

      if (ruleNr != 0) progress.successCount++;
      statistics.Plot(progress);
      if (ruleNr != 0 && ResultSuitsMesh()) {
        rules.Record(ruleNr).useCount++;
        return true;
      }
    }
    return false;
  }

  void PrepareTrials() {
    trial.allowPoint.SetSize(locals.points.Size());
    for (const int i : locals.points.Indices()) {
      trial.allowPoint[i] = !ChecksSize() || SizeAt(locals.frontPointNr[i]) > MinSize();
    }
    rules.SetPatch(locals);
  }

  int TryRotation() {
    const SurfaceElement& base = locals.faces[1];
    const auto corner = [&](int i) { return locals.points[base.PNumMod(trial.rotation + i)]; };
    frame.Set(corner(1), corner(2), corner(base.np), localH);
    frame.ToPlain(locals.points, trial.points);
    return rules.ApplyRules(trial);
  }

  bool ZoneLeavesReach() const {
    const Array<Point3d>& zone = rules.Result().freezone;
    return std::any_of(zone.begin(), zone.end(), [&](const Point3d& p) {
      return Dist(frame.FromPlain(p), locals.points[1]) >= float(reach);
    });
  }

  bool ChecksSize() const {
    return meshingParameters.localh && progress.qualityClass <= lastSizeCheckedClass;
  }
  double MinSize() const { return minSizeFraction * localH / parameters.ruletolerance; }

  double SizeAt(int frontPoint) {
    double& size = sizeAtPoint[frontPoint];
    if (size == 0) size = mesh.GetH(front.GetPoint(frontPoint));
    return size;
  }

  Point3d ResultPoint(int localPoint) const {
    const int newNr = localPoint - locals.points.Size();
    return newNr > 0 ? frame.FromPlain(rules.Result().newPoints[newNr]) : locals.points[localPoint];
  }

  /// Whether the new elements respect the local size, leave no thin wedge, and stay where all
  /// obstacles were seen.
  bool ResultSuitsMesh() const {
    if (progress.qualityClass <= lastWedgeCheckedClass && LeavesThinWedge()) return false;
    for (const Element& element : rules.Result().elements) {
      Box3d box = Box3d::Empty();
      for (const int localPoint : element.Points().first(4)) {
        const Point3d p = ResultPoint(localPoint);
        if (Dist(p, centre) > reach) return false;
        box.AddPoint(p);
      }
      if (ChecksSize() && mesh.GetMinH(box.PMin(), box.PMax()) < MinSize()) return false;
    }
    return true;
  }

  /// Whether a new triangle meets a triangle of the front that stays, along an edge, at an angle
  /// inside the domain below `minWedgeAngle`.
  bool LeavesThinWedge() const {
    const RuleResult3d& result = rules.Result();
    for (const SurfaceElement& face : result.newFaces) {
      if (face.np != 3) continue;
      for (int k = 1; k <= 3; k++) {
        const int a = face.PNumMod(k);
        const int b = face.PNumMod(k + 1);
        for (const int i : locals.faces.Indices()) {
          const SurfaceElement& other = locals.faces[i];
          if (other.np != 3) continue;
          for (int m = 1; m <= 3; m++) {
            if (other.PNumMod(m) != b || other.PNumMod(m + 1) != a) continue;
            if (!result.deletedFaces.Contains(i) &&
                WedgeAngle(ResultPoint(a), ResultPoint(b), ResultPoint(face.PNumMod(k + 2)),
                           ResultPoint(other.PNumMod(m + 2))) < minWedgeAngle) {
              return true;
            }
          }
        }
      }
    }
    return false;
  }

  /// The angle inside the domain between the face (a, b, c) and the face (b, a, d) across its edge.
  /// The domain lies behind the faces, against their normals.
  static double WedgeAngle(const Point3d& a, const Point3d& b, const Point3d& c, const Point3d& d) {
    const Vec3d edge = (b - a).Normalized();
    const Vec3d toC = (c - a) - ((c - a) * edge) * edge;
    const Vec3d toD = (d - a) - ((d - a) * edge) * edge;
    const double angle = std::atan2(Cross(toC, toD).Length(), toC * toD);
    return Cross(b - a, c - a) * (d - a) < 0 ? angle : 2 * std::numbers::pi - angle;
  }

  void ApplyResult() {
    const RuleResult3d& result = rules.Result();
    if (ruleTestMode) ListPoints();

    for (const Point3d& plainPoint : result.newPoints) {
      const Point3d p = frame.FromPlain(plainPoint);
      const int frontPoint = front.AddPoint(p, mesh.AddPoint(p));
      locals.frontPointNr.Append(frontPoint);
      sizeAtPoint.SetSize(front.PointCount());
      sizeAtPoint[frontPoint] = 0;
    }
    for (Element element : result.elements) {
      for (int& point : element.Points()) point = front.GetGlobalNr(locals.frontPointNr[point]);
      mesh.AddVolumeElement(element);
      progress.elementCount++;
    }
    // The new faces come first, or a point whose old faces all go would be taken for free.
    for (SurfaceElement face : result.newFaces) {
      for (int& point : face.Points()) point = locals.frontPointNr[point];
      *debugOut << "add face " << face << '\n';
      front.AddFace(face);
    }
    for (const int face : result.deletedFaces) front.DeleteFace(locals.frontFaceNr[face]);
  }

  void ReportRuleCounts() const {
    *debugOut << '\n';
    for (const int nr : rules.Rules().Indices()) {
      const RuleRecord3d& record = rules.Record(nr);
      *debugOut << record.mapCount << '/' << record.canCount << '/' << record.useCount
                << " map/can/use rule " << rules.Rules()[nr].name << '\n';
    }
    *debugOut << '\n';
  }

  void ListPoints() const {
    for (const bool plain : {true, false}) {
      *debugOut << (plain ? "testmode found\n" : "testmode locpoints\n");
      for (const int i : locals.points.Indices()) {
        *debugOut << 'p' << locals.frontPointNr[i] << ": "
                  << (plain ? trial.points[i] : locals.points[i]) << '\n';
      }
      for (const Point3d& p : rules.Result().newPoints) {
        *debugOut << "pnew: " << (plain ? p : frame.FromPlain(p)) << '\n';
      }
    }
  }

  Adfront3& front;
  RuleApplication3d& rules;
  PlotStatistics3d& statistics;
  Mesh& mesh;
  const MeshingParameters& parameters;
  int& cavityPointsLeft;
  const int cavityPointClass;
  VolumeMeshingProgress progress;
  /// Per front point: the mesh size there, or 0 while nobody has asked.
  Array<double> sizeAtPoint;

  // The present base face.
  Point3d centre;
  double localH = 0;
  /// The radius of the near faces; no new element may have a corner further from the centre.
  double reach = 0;
  double obstacleReach = 0;
  FrontPatch locals;
  FrontPatch group;
  /// Per face of the group: the faces that share an edge with it.
  Array<std::vector<int>> neighbours;
  /// The front's faces near the group that do not belong to it.
  std::vector<int> outsideFaces;
  ReferenceTransform3d frame;
  RuleTrial3d trial;
};

}  // namespace

Meshing3::Meshing3(PlotStatistics3d& printer) : Meshing3(embedded::tetraRules, printer) {}

Meshing3::Meshing3(std::string_view ruleText, PlotStatistics3d& printer) : statistics(printer) {
  PrintMessage(3, "Use internal rules");
  LoadRules(ruleText);
}

Meshing3::Meshing3(const RuleFile3d& ruleFile, PlotStatistics3d& printer) : statistics(printer) {
  PrintMessage(3, "rule-filename = ", ruleFile.name);
  const std::optional<std::string> text = ReadFile(ruleFile.name);
  if (!text) {
    *errorOut << "Rule description file " << ruleFile.name << " not found\n";
    FatalExit();
  }
  LoadRules(*text);
}

Meshing3::~Meshing3() = default;

void Meshing3::LoadRules(std::string_view text) {
  std::optional<RuleSet3d> ruleSet = ReadRuleSet3d(text);
  if (!ruleSet) FatalExit();
  rules = std::make_unique<RuleApplication3d>(std::move(*ruleSet));
}

bool Meshing3::AdvanceFront(Mesh& mesh, const MeshingParameters& parameters) {
  return FrontAdvance(adfront, *rules, statistics, mesh, parameters, cavityPointsLeft,
                      cavityPointClass)
      .Run();
}

}  // namespace kelmor
