#include "geometry/csg/analysis/special_point_finder.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <vector>

#include "foundation/messages/fatal.h"
#include "foundation/messages/job_status.h"
#include "foundation/messages/messages.h"
#include "foundation/search/point_grid.h"
#include "geometry/csg/analysis/special_points.h"
#include "geometry/csg/analysis/surface_intersection.h"
#include "geometry/csg/model/csg_model.h"

namespace kelmor {

namespace {

// Lengths as fractions of the model's size.
constexpr double degenerateBoxFraction = 1e-4;
constexpr double samePointFraction = 1e-8;
constexpr double smallestBoxFraction = 1e-10;

// Octants overlap by this part of their diameter, so that no surface hides between two.
constexpr double octantOverlap = 1e-4;
// Lengths for a model of ordinary size, taken times its `CsgModel::LengthScale`.
constexpr double crossPointMargin = 1e-5;
constexpr double surfaceNearMargin = 0.001;
constexpr double vertexClearance = 2e-4;

// With more surfaces, halving the box is cheaper than trying their triples. But all the surfaces
// of a vertex stay in the box however small it gets, so the limit gives way as the box shrinks.
constexpr int fewSurfaces = 10;
constexpr int manySurfaces = 40;
constexpr double crowdedBoxFraction = 1e-6;

// A degeneracy found at the centre speaks for the whole box only if no normal turns by more.
constexpr double degenerateTurn = 0.1;

constexpr int deepestLevel = 99;
// The pairs of surfaces tried, over all boxes, before a search is hopeless: some seconds' worth.
constexpr std::int64_t baseEffort = 20'000'000;
constexpr std::int64_t effortPerSurface = 100'000;
constexpr int boxesPerDot = 10000;

/// Subdivides until, in each box, every pair and triple of surfaces either has nothing in common,
/// or can be solved for, or is degenerate.
class SpecialPointFinder {
public:
  explicit SpecialPointFinder(const CsgModel& searchedModel)
      : model(searchedModel),
        size(model.MaxSize()),
        scale(model.LengthScale()),
        degenerateBoxSize(degenerateBoxFraction * size),
        pointDistance(samePointFraction * size),
        effortLeft(baseEffort + effortPerSurface * model.GetNSurfaces()),
        grid(surfaceNearMargin * scale) {}

  Array<Point3d> Run() {
    *debugOut << "Find Special Points\nmaxsize = " << size << '\n';
    PrintMessage(3, "main-solids: ", model.GetNTopLevelEntries());
    for (int i = 1; i <= model.GetNTopLevelEntries(); ++i) {
      const Solid& solid = *model.GetTopLevelEntry(i).solid;
      solid.Print(*debugOut);
      *debugOut << '\n';
      AddTips(solid);
      CalcSpecialPoints(solid, Enlarged(Box3d(), size), 1, true, true);
    }
    SearchBetweenEntries();
    PrintDot('\n');
    for (const Point3d& p : model.userPoints) AddUniquePoint(p, Role::User);

    Array<Point3d> points = Candidates();
    PrintMessage(3, points.Size(), " special points");
    for (const int level : boxesInLevel.Indices()) {
      *debugOut << "level " << level << " has " << boxesInLevel[level] << " boxes\n";
    }
    return points;
  }

private:
  enum class Role { Vertex, Extremal, User };
  struct Found {
    Point3d p;
    Role role;
  };
  struct Curve {
    std::array<int, 2> surfaces;
    bool regular;
  };
  using Triple = std::array<int, 3>;

  /// A tip with another surface through it is a vertex, but no solver finds it: it has no normal.
  void AddTips(const Solid& solid) {
    solid.GetSurfaceIndices(numbers);
    for (const int number : numbers) {
      const std::optional<SurfaceTip> tip = model.GetSurface(number)->Tip();
      if (tip && BoundAt(solid, tip->p, std::array{model.Representative(number)}) &&
          nearby.Size() >= 2) {
        AddUniquePoint(tip->p, Role::Vertex);
      }
    }
  }

  /// Where one entry rests on another, their edges may cross at a point that is a vertex of
  /// neither.
  void SearchBetweenEntries() {
    std::deque<Solid> unions;
    std::deque<const Solid*> operands;
    for (int i = 1; i <= model.GetNTopLevelEntries(); ++i) {
      operands.push_back(model.GetTopLevelEntry(i).solid);
    }
    while (operands.size() > 1) {
      operands.push_back(&unions.emplace_back(Solid::Kind::Or, operands[0], operands[1]));
      operands.erase(operands.begin(), operands.begin() + 2);
    }
    if (!unions.empty()) CalcSpecialPoints(unions.back(), Enlarged(Box3d(), size), 1, true, false);
  }

  void CalcSpecialPoints(const Solid& solid, const SubdivBox3d& box, int level, bool doCross,
                         bool doExtremal) {
    if (StopRequested()) return;
    CountBox(box, level);

    model.GetIndependentSurfaceIndices(solid, box, numbers);
    doCross = doCross && numbers.Size() >= 3;
    doExtremal = doExtremal && numbers.Size() >= 2;
    if ((doCross || doExtremal) && !IsCrowded(box)) {
      Sample(box);
      doCross = doCross && !SettleCrossPoints(solid, box);
      doExtremal = doExtremal && !SettleExtremalPoints(solid, box);
    }
    // What is still unsettled in the smallest box is a singular point, such as the tip of a cone.
    if ((!doCross && !doExtremal) || box.diam <= smallestBoxFraction * size) return;

    for (int octant = 1; octant <= 8; ++octant) {
      SubdivBox3d sub = box.GetSubBox(octant);
      sub.Increase(octantOverlap * sub.diam);
      if (const SubSolid reduced = solid.ReducedSolid(sub)) {
        CalcSpecialPoints(*reduced, sub, level + 1, doCross, doExtremal);
      }
    }
  }

  void CountBox(const SubdivBox3d& box, int level) {
    if (level > deepestLevel || --effortLeft < 0) {
      *errorOut << "Problems in CalcSpecialPoints\nPoint: " << box.c << '\n';
      PrintError("The search for edges does not come to an end near ", box.c);
      FatalExit();
    }
    if (++boxCount % boxesPerDot == 0) PrintDot();
    if (boxesInLevel.Size() < level) boxesInLevel.Append(0);
    ++boxesInLevel[level];
  }

  bool IsCrowded(const SubdivBox3d& box) const {
    if (box.diam > degenerateBoxSize) return numbers.Size() > fewSurfaces;
    return box.diam > crowdedBoxFraction * size && numbers.Size() > manySurfaces;
  }

  void Sample(const SubdivBox3d& box) {
    radius = 0.5 * box.Diameter();
    samples.clear();
    for (const int number : numbers) samples.emplace_back(*model.GetSurface(number), box.c, radius);

    const int count = numbers.Size();
    effortLeft -= count * (count - 1) / 2;
    meeting.assign(static_cast<std::size_t>(count) * count, false);
    for (int i = 0; i < count; ++i) {
      for (int j = i + 1; j < count; ++j) {
        meeting[i * count + j] = !PairMisses(samples[i], samples[j], radius, scale);
      }
    }
  }

  bool MayMeet(int i, int j) const { return meeting[i * numbers.Size() + j]; }

  /// Whether the surface is flat enough in this box to be judged by the box's centre.
  bool LooksFlat(const SurfaceSample& sample, const SubdivBox3d& box) const {
    return sample.hessianNorm == 0 ||
           (box.diam <= degenerateBoxSize &&
            sample.hessianNorm * radius < degenerateTurn * sample.gradient.Length());
  }

  /// False when the box is too large to tell where its cross points are.
  bool SettleCrossPoints(const Solid& solid, const SubdivBox3d& box) {
    const int count = numbers.Size();
    solvable.clear();
    degenerate.clear();
    for (int i = 0; i < count; ++i) {
      for (int j = i + 1; j < count; ++j) {
        if (!MayMeet(i, j)) continue;
        for (int k = j + 1; k < count; ++k) {
          if (MayMeet(i, k) && MayMeet(j, k) && !SettleTriple({i, j, k}, box)) return false;
        }
      }
    }
    for (const Triple& triple : solvable) AddCrossPoint(solid, box, triple);
    for (const Triple& triple : degenerate) AddTouchPoint(solid, box, triple);
    return true;
  }

  bool SettleTriple(const Triple& triple, const SubdivBox3d& box) {
    const SurfaceSample& a = samples[triple[0]];
    const SurfaceSample& b = samples[triple[1]];
    const SurfaceSample& c = samples[triple[2]];
    if (TripleMisses(a, b, c, radius, scale)) return true;
    if (TripleConverges(a, b, c, radius)) {
      solvable.push_back(triple);
      return true;
    }
    const bool flat = LooksFlat(a, box) && LooksFlat(b, box) && LooksFlat(c, box);
    if (!(flat && TripleDegenerate(a, b, c)) && !TripleSharesCurve(a, b, c, box.c, radius, scale)) {
      return false;
    }
    if (a.hessianNorm + b.hessianNorm + c.hessianNorm > 0) degenerate.push_back(triple);
    return true;
  }

  Triple ModelNumbers(const Triple& triple) const {
    return {numbers[triple[0] + 1], numbers[triple[1] + 1], numbers[triple[2] + 1]};
  }

  void AddCrossPoint(const Solid& solid, const SubdivBox3d& box, const Triple& triple) {
    const Surface& s1 = *samples[triple[0]].surface;
    const Surface& s2 = *samples[triple[1]].surface;
    const Surface& s3 = *samples[triple[2]].surface;
    const Point3d x = SolveTriple(s1, s2, s3, box.c, scale);
    const Triple ids = ModelNumbers(triple);
    if (!Enlarged(box, crossPointMargin * scale).Contains(x) || IsKnown(x, Role::Vertex) ||
        TripleDegenerate({s1, x}, {s2, x}, {s3, x}) || !BoundAt(solid, x, ids)) {
      return;
    }
    AddUniquePoint(x, Role::Vertex);
    *debugOut << "Crosspoint found: " << x << " diam = " << box.diam << "\nsurfs: " << ids[0] << ','
              << ids[1] << ',' << ids[2] << '\n';
  }

  void AddTouchPoint(const Solid& solid, const SubdivBox3d& box, const Triple& triple) {
    const std::optional<Point3d> x =
        SolveTouchPoint(samples[triple[0]], samples[triple[1]], samples[triple[2]], box.c, scale);
    if (x && Enlarged(box, crossPointMargin * scale).Contains(*x) &&
        BoundAt(solid, *x, ModelNumbers(triple)) && AddUniquePoint(*x, Role::Vertex)) {
      *debugOut << "Touch point found: " << *x << '\n';
    }
  }

  /// Whether x is on the solid's boundary, with all these surfaces taking part in it.
  bool BoundAt(const Solid& solid, const Point3d& x, std::span<const int> surfaces) {
    const SubSolid tangential = solid.TangentialSolid(x, model.BoundaryEps());
    if (!tangential) return false;
    model.GetIndependentSurfaceIndices(*tangential, Enlarged(Box3d(x), surfaceNearMargin * scale),
                                       nearby);
    return std::all_of(surfaces.begin(), surfaces.end(),
                       [&](int number) { return nearby.Contains(number); });
  }

  /// False when the box is too large to tell where its curves turn or branch.
  bool SettleExtremalPoints(const Solid& solid, const SubdivBox3d& box) {
    curves.clear();
    for (int i = 0; i < numbers.Size(); ++i) {
      for (int j = i + 1; j < numbers.Size(); ++j) {
        const SurfaceSample& a = samples[i];
        const SurfaceSample& b = samples[j];
        if (!MayMeet(i, j) || a.hessianNorm + b.hessianNorm == 0) continue;
        const bool regular = PairConverges(a, b, radius);
        if (!regular && !(LooksFlat(a, box) && LooksFlat(b, box) &&
                          PairDegenerate(*a.surface, *b.surface, box, scale))) {
          return false;
        }
        curves.push_back({{numbers[i + 1], numbers[j + 1]}, regular});
      }
    }
    for (const Curve& curve : curves) AddCurvePoints(solid, box, curve);
    return true;
  }

  void AddCurvePoints(const Solid& solid, const SubdivBox3d& box, const Curve& curve) {
    const Surface& s1 = *model.GetSurface(curve.surfaces[0]);
    const Surface& s2 = *model.GetSurface(curve.surfaces[1]);
    const auto add = [&](const Point3d& y, Role role) {
      return Dist(y, box.c) < radius && BoundAt(solid, y, curve.surfaces) &&
             (role == Role::Vertex || !IsGrazed(y, curve)) && AddUniquePoint(y, role);
    };
    if (!curve.regular) {
      const auto y = SolveBranchPoint(s1, s2, box.c, scale);
      if (y && add(*y, Role::Vertex)) *debugOut << "Branch point found: " << *y << '\n';
      return;
    }

    Point3d x = box.c;
    ProjectToEdge(s1, s2, x);
    for (int axis = 1; axis <= 3; ++axis) {
      const auto y = ExtremalCandidate(s1, s2, x, axis, radius, scale);
      if (!y) continue;
      *debugOut << "extremalpoint (nearly) found:" << *y << '\n';
      if (add(*y, Role::Extremal)) *debugOut << "Extremal point found: " << *y << '\n';
    }
  }

  /// Whether one of the surfaces that `BoundAt` found passes through y and then leaves the curve.
  /// Their vertex is then close by, and y would be taken for a second one.
  bool IsGrazed(const Point3d& y, const Curve& curve) const {
    const int a = curve.surfaces[0];
    const int b = curve.surfaces[1];
    const SpecialPoint edge{y, EdgeTangent(*model.GetSurface(a), *model.GetSurface(b), y), false, a,
                            b};
    return std::any_of(nearby.begin(), nearby.end(), [&](int other) {
      return other != a && other != b &&
             std::abs(DistanceEstimate(*model.GetSurface(other), y)) < 2 * model.BoundaryEps() &&
             !edge.RunsAlong(model, other, other);
    });
  }

  /// Whether a point of at least this rank lies within `distance`. A vertex outranks the rest,
  /// since edges can end only at its exact position.
  bool IsKnown(const Point3d& p, Role role, double distance) const {
    bool known = false;
    grid.ForEachNear(p, distance, [&](int i, const Point3d& q) {
      known = known || (Dist(p, q) < distance &&
                        (found[i].role != Role::Extremal || role == Role::Extremal));
    });
    return known;
  }
  bool IsKnown(const Point3d& p, Role role) const { return IsKnown(p, role, pointDistance); }

  bool AddUniquePoint(const Point3d& p, Role role) {
    if (IsKnown(p, role)) return false;
    grid.Insert(p, found.Append({p, role}));
    return true;
  }

  /// Leaves out the extremal points that the analysis could confuse with a vertex next to them.
  Array<Point3d> Candidates() const {
    const double clearance = std::max(pointDistance, vertexClearance * scale);
    Array<Point3d> points;
    for (const auto& [p, role] : found) {
      if (role != Role::Extremal || !IsKnown(p, Role::Vertex, clearance)) points.Append(p);
    }
    return points;
  }

  const CsgModel& model;
  const double size;
  const double scale;
  const double degenerateBoxSize;
  const double pointDistance;
  std::int64_t effortLeft;
  std::int64_t boxCount = 0;
  Array<int> boxesInLevel;
  Array<Found> found;
  PointGrid grid;

  // About the box in hand; the recursion overwrites them.
  Array<int> numbers;
  Array<int> nearby;
  double radius = 0;
  std::vector<SurfaceSample> samples;  ///< In the order of `numbers`, from 0.
  std::vector<char> meeting;
  std::vector<Triple> solvable;
  std::vector<Triple> degenerate;
  std::vector<Curve> curves;
};

}  // namespace

Array<Point3d> FindSpecialPoints(const CsgModel& model) { return SpecialPointFinder(model).Run(); }

}  // namespace kelmor
