#include "geometry/csg/analysis/overlap.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "foundation/messages/job_status.h"
#include "geometry/csg/analysis/extent.h"
#include "geometry/csg/analysis/surface_intersection.h"
#include "geometry/csg/model/csg_model.h"

namespace kelmor {

namespace {

// Boxes are halved until they are this many tolerances across. A common part must be about twice
// as thick to hold a box of that size.
constexpr double smallestBoxInTolerances = 100;
// Faces that may reach no further than this many tolerances into each other's inner sides touch.
constexpr double touchInTolerances = 1;
// Where two normals are parallel, within the square of this sine, they give no edge.
constexpr double parallelSquaredSine = 1e-6;
// Whether a primitive is the common part of two sides at an edge is asked only of a box smaller
// than this part of the surfaces' radii, and where their normals differ by this much; the point
// tried lies off the edge by this part of the box's shortest half side.
constexpr double edgeTestTurn = 0.1;
constexpr double edgeTestAngle = 0.1;
constexpr double edgeTestStep = 0.25;
// The cosine of the angle below which two normals of one surface tell its orientation.
constexpr double sameLineCosine = 0.5;

/// A side of a surface: where its function is negative, or positive.
enum class Side { None, Inner, Outer };

Side Opposite(Side side) {
  if (side == Side::None) return side;
  return side == Side::Inner ? Side::Outer : Side::Inner;
}

/// What is known of a solid within a box, with regard to one surface.
struct Extent {
  Side within = Side::None;  ///< The side that holds the solid.
  Side covers = Side::None;  ///< The side that the solid holds.
};

/// The one surface that bounds a solid in a box, and the sign of its function inside the solid.
struct SingleFace {
  const Surface* surface = nullptr;
  double sign = 1;
};

/// A function that is negative within a solid near its face, to first order a distance, with its
/// derivatives at the centre of the box and how far its Hessian may differ from that in the box.
struct Bounds {
  double value = 0;
  Vec3d gradient;
  Matrix3 hessian{};
  double drift = 0;

  Bounds operator+(const Bounds& other) const {
    return {value + other.value,
            gradient + other.gradient,
            {hessian[0] + other.hessian[0], hessian[1] + other.hessian[1],
             hessian[2] + other.hessian[2]},
            drift + other.drift};
  }
  friend Bounds operator*(double weight, const Bounds& bounds) {
    return {weight * bounds.value,
            weight * bounds.gradient,
            {weight * bounds.hessian[0], weight * bounds.hessian[1], weight * bounds.hessian[2]},
            weight * bounds.drift};
  }
};

/// Searches the boxes in which both solids may lie. Each box is classified by the solids' own
/// tests, and a box where both reach is halved unless they cannot share a volume in it: one lies
/// on each side of a surface that they share, or the faces within whose sides each lies cannot
/// pass each other there by more than the tolerance.
class CommonPointSearch {
public:
  CommonPointSearch(const CsgModel& searchedModel, const Solid& a, const Solid& b)
      : model(searchedModel),
        first(a),
        second(b),
        eps(model.BoundaryEps()),
        smallestBox(smallestBoxInTolerances * eps) {}

  std::optional<Point3d> Run() {
    Search(&first, &second, SearchBox(model.MaxSize()));
    return found;
  }

private:
  /// A null solid fills the box.
  void Search(const Solid* a, const Solid* b, const SubdivBox3d& box) {
    if (found || StopRequested()) return;
    const Location inA = a ? a->ClassifyBox(box) : Location::Inside;
    if (inA == Location::Outside) return;
    const Location inB = b ? b->ClassifyBox(box) : Location::Inside;
    if (inB == Location::Outside) return;
    if ((inA == Location::Inside && inB == Location::Inside) || box.diam < smallestBox) {
      if (first.ContainsPointStrictly(box.c, eps) && second.ContainsPointStrictly(box.c, eps)) {
        found = box.c;
      }
      return;
    }
    const SubSolid reducedA = inA == Location::Boundary ? a->ReducedSolid(box) : SubSolid();
    const SubSolid reducedB = inB == Location::Boundary ? b->ReducedSolid(box) : SubSolid();
    a = reducedA ? &*reducedA : nullptr;
    b = reducedB ? &*reducedB : nullptr;
    {
      const Restriction restriction(box, {a, b});
      const Fill fillA = a ? FillOf(*a, box) : Fill::Full;
      const Fill fillB = b ? FillOf(*b, box) : Fill::Full;
      if (fillA == Fill::Empty || fillB == Fill::Empty) return;
      if (fillA == Fill::Full) a = nullptr;
      if (fillB == Fill::Full) b = nullptr;
      if (a && b && (AreSeparated(*a, *b, box.c) || AreKeptApart(*a, *b, box))) return;
    }
    for (int octant = 1; octant <= 8; ++octant) Search(a, b, OverlappingOctant(box, octant));
  }

  /// Restricts the primitives of reduced solids to a box for as long as it lives.
  class Restriction {
  public:
    Restriction(const SubdivBox3d& box, std::initializer_list<const Solid*> restricted)
        : solids(restricted) {
      ReducePrimitiveIterator reduce(box);
      for (const Solid* solid : solids) {
        if (solid) solid->IterateSolid(reduce);
      }
    }
    ~Restriction() {
      UnReducePrimitiveIterator undo;
      for (const Solid* solid : solids) {
        if (solid) solid->IterateSolid(undo);
      }
    }
    Restriction(const Restriction&) = delete;
    Restriction& operator=(const Restriction&) = delete;

  private:
    std::vector<const Solid*> solids;
  };

  /// How much of a box a reduced solid takes. A primitive without a surface in the box, as a
  /// brick whose face lies in the box's side, is on one side of it.
  enum class Fill { Part, Empty, Full };

  /// A solid with one smooth face in the box that reaches no further into it than the tolerance
  /// leaves it empty, and one that holds the whole box fills it; the solids' own tests of a box
  /// judge by its circumscribed sphere, which may reach through a face that the box only nears.
  Fill FillOf(const Solid& node, const SubdivBox3d& box) const {
    const Fill fill = FillOf(node, box.c);
    if (fill != Fill::Part) return fill;
    const std::optional<SingleFace> face = SingleFaceOf(node);
    const std::optional<Bounds> bounds = face ? BoundsOf(*face, box) : std::nullopt;
    if (!bounds) return fill;
    if (Least(*bounds, box) >= -eps) return Fill::Empty;
    return bounds->value + Spread(*bounds, box) < 0 ? Fill::Full : Fill::Part;
  }

  static Fill FillOf(const Solid& node, const Point3d& centre) {
    switch (node.GetKind()) {
      case Solid::Kind::Leaf: {
        const Primitive& primitive = *node.GetPrimitive();
        for (int i = 1; i <= primitive.SurfaceCount(); ++i) {
          if (primitive.IsSurfaceActive(i)) return Fill::Part;
        }
        const Location location = primitive.ClassifyPoint(centre, 0);
        if (location == Location::Boundary) return Fill::Part;
        return location == Location::Inside ? Fill::Full : Fill::Empty;
      }
      case Solid::Kind::Root:
        return FillOf(*node.S1(), centre);
      case Solid::Kind::Not: {
        const Fill operand = FillOf(*node.S1(), centre);
        if (operand == Fill::Part) return operand;
        return operand == Fill::Full ? Fill::Empty : Fill::Full;
      }
      case Solid::Kind::And:
      case Solid::Kind::Or: {
        // The operand that decides the whole, and the one that leaves it to the other.
        const Fill decisive = node.GetKind() == Solid::Kind::And ? Fill::Empty : Fill::Full;
        const Fill neutral = decisive == Fill::Empty ? Fill::Full : Fill::Empty;
        const Fill f1 = FillOf(*node.S1(), centre);
        if (f1 == decisive) return f1;
        const Fill f2 = FillOf(*node.S2(), centre);
        if (f2 == decisive || f1 == neutral) return f2;
        return f2 == neutral ? f1 : Fill::Part;
      }
    }
    return Fill::Part;
  }

  /// Whether a surface of a has a on one side of it and b on the other, as at a shared face.
  bool AreSeparated(const Solid& a, const Solid& b, const Point3d& p) {
    a.GetSurfaceIndices(numbers);
    for (const int number : numbers) {
      const Side side = ExtentOf(a, number, p).within;
      if (side != Side::None && ExtentOf(b, number, p).within == Opposite(side)) return true;
    }
    return false;
  }

  /// Of a reduced solid, in the box to which its primitives are restricted.
  Extent ExtentOf(const Solid& node, int number, const Point3d& p) const {
    switch (node.GetKind()) {
      case Solid::Kind::Leaf:
        return ExtentOf(*node.GetPrimitive(), number, p);
      case Solid::Kind::Root:
        return ExtentOf(*node.S1(), number, p);
      case Solid::Kind::Not: {
        const Extent operand = ExtentOf(*node.S1(), number, p);
        return {Opposite(operand.covers), Opposite(operand.within)};
      }
      case Solid::Kind::And: {
        const Extent e1 = ExtentOf(*node.S1(), number, p);
        const Extent e2 = ExtentOf(*node.S2(), number, p);
        return {e1.within != Side::None ? e1.within : e2.within,
                e1.covers == e2.covers ? e1.covers : Side::None};
      }
      case Solid::Kind::Or: {
        const Extent e1 = ExtentOf(*node.S1(), number, p);
        const Extent e2 = ExtentOf(*node.S2(), number, p);
        return {e1.within == e2.within ? e1.within : Side::None,
                e1.covers != Side::None ? e1.covers : e2.covers};
      }
    }
    return {};
  }

  /// A primitive bounded in the box by its one surface is that surface's side there. One with more
  /// is within the side of each when it is their common part everywhere.
  Extent ExtentOf(const Primitive& primitive, int number, const Point3d& p) const {
    Side side = Side::None;
    int active = 0;
    for (int i = 1; i <= primitive.SurfaceCount(); ++i) {
      if (!primitive.IsSurfaceActive(i)) continue;
      ++active;
      if (side == Side::None && model.AreIdenticSurfaces(primitive.SurfaceNumber(i), number)) {
        side = SideOf(primitive, i, number, p);
      }
    }
    if (side == Side::None) return {};
    if (active == 1) return {side, side};
    return {primitive.IsIntersectionOfSides() ? side : Side::None, Side::None};
  }

  /// The side of the model's surface on which the primitive lies next to its surface i, which is
  /// the same surface, perhaps turned the other way. Told by their normals at a point near p.
  Side SideOf(const Primitive& primitive, int i, int number, const Point3d& p) const {
    const Surface& reference = *model.GetSurface(number);
    Point3d q = p;
    reference.ProjectPoint(q);
    const Vec3d n1 = reference.Gradient(q);
    const Vec3d n2 = primitive.SurfaceAt(i).Gradient(q);
    const double cosine = n1 * n2;
    if (std::abs(cosine) < sameLineCosine * n1.Length() * n2.Length()) return Side::None;
    return (cosine > 0) != primitive.IsSurfaceFlipped(i) ? Side::Inner : Side::Outer;
  }

  /// Whether each solid lies within the sides of some of its faces in the box, and no point lies
  /// deeper than the tolerance within all of them: a sum of their functions, each divided by the
  /// length of its gradient at the centre, stays above that in the box, as it cannot where all are
  /// negative. The weights of the sum make its gradient small: those of two faces that meet, one
  /// of each solid, are equal; those of an edge against a face cancel the face's gradient.
  bool AreKeptApart(const Solid& a, const Solid& b, const SubdivBox3d& box) const {
    std::vector<Bounds> sidesA;
    std::vector<Bounds> sidesB;
    if (!CollectSides(a, 1, box, sidesA) || !CollectSides(b, 1, box, sidesB)) return false;
    const auto holds = [&](const Bounds& sum, double weight) {
      return Least(sum, box) >= -touchInTolerances * eps * weight;
    };
    const auto edgeAgainstFace = [&](const std::vector<Bounds>& edge, const Bounds& face) {
      for (std::size_t i = 0; i < edge.size(); ++i) {
        for (std::size_t j = i + 1; j < edge.size(); ++j) {
          const auto weights = CancellingWeights(edge[i].gradient, edge[j].gradient, face.gradient);
          if (weights && holds(weights->first * edge[i] + weights->second * edge[j] + face,
                               weights->first + weights->second + 1)) {
            return true;
          }
        }
      }
      return false;
    };
    for (const Bounds& sideA : sidesA) {
      for (const Bounds& sideB : sidesB) {
        if (holds(sideA + sideB, 2)) return true;
      }
    }
    return std::any_of(sidesB.begin(), sidesB.end(),
                       [&](const Bounds& side) { return edgeAgainstFace(sidesA, side); }) ||
           std::any_of(sidesA.begin(), sidesA.end(),
                       [&](const Bounds& side) { return edgeAgainstFace(sidesB, side); });
  }

  /// The weights, not negative, with which the first two vectors come nearest to cancelling the
  /// third; nothing when they are parallel or one weight would be negative.
  static std::optional<std::pair<double, double>> CancellingWeights(const Vec3d& u, const Vec3d& v,
                                                                    const Vec3d& w) {
    const double uu = u * u;
    const double uv = u * v;
    const double vv = v * v;
    const double determinant = uu * vv - uv * uv;
    if (determinant <= parallelSquaredSine * uu * vv) return std::nullopt;
    const double lambda = (-(u * w) * vv + (v * w) * uv) / determinant;
    const double mu = (-(v * w) * uu + (u * w) * uv) / determinant;
    if (lambda < 0 || mu < 0) return std::nullopt;
    return std::pair{lambda, mu};
  }

  /// The bounds of those faces of a reduced solid, with its primitives restricted to the box, on
  /// whose inner sides it lies, when it lies within all of them: a primitive with one surface in
  /// the box, one that is the common part of its sides, one that is so at an edge in the box, and
  /// the intersection of such. False for any other.
  bool CollectSides(const Solid& node, double sign, const SubdivBox3d& box,
                    std::vector<Bounds>& sides) const {
    switch (node.GetKind()) {
      case Solid::Kind::Root:
        return CollectSides(*node.S1(), sign, box, sides);
      case Solid::Kind::Not:
        return CollectSides(*node.S1(), -sign, box, sides);
      case Solid::Kind::And:
      case Solid::Kind::Or:
        // The complement of a union is the intersection of the complements.
        return (node.GetKind() == Solid::Kind::And) == (sign > 0) &&
               CollectSides(*node.S1(), sign, box, sides) &&
               CollectSides(*node.S2(), sign, box, sides);
      case Solid::Kind::Leaf:
        break;
    }
    const Primitive& primitive = *node.GetPrimitive();
    std::vector<int> active;
    for (int i = 1; i <= primitive.SurfaceCount(); ++i) {
      if (primitive.IsSurfaceActive(i)) active.push_back(i);
    }
    if (active.size() != 1 &&
        (sign < 0 ||
         !(primitive.IsIntersectionOfSides() ||
           (active.size() == 2 && IsConvexEdge(primitive, active[0], active[1], box))))) {
      return false;
    }
    for (const int i : active) {
      const SingleFace face{&primitive.SurfaceAt(i), primitive.IsSurfaceFlipped(i) ? -sign : sign};
      const std::optional<Bounds> bounds = BoundsOf(face, box);
      if (!bounds) return false;
      sides.push_back(*bounds);
    }
    return true;
  }

  /// Whether the primitive, bounded in the box by its surfaces i and j, is the common part of
  /// their sides there: a point beside their edge, beyond the one and within the other, lies
  /// outside it. Asked only where the box is small against the surfaces' bends, so that each is
  /// one sheet in it.
  static bool IsConvexEdge(const Primitive& primitive, int i, int j, const SubdivBox3d& box) {
    const Surface& s1 = primitive.SurfaceAt(i);
    const Surface& s2 = primitive.SurfaceAt(j);
    const double radius = 0.5 * box.diam;
    if (box.diam *
            std::max(s1.CurvatureBoundNear(box.c, radius), s2.CurvatureBoundNear(box.c, radius)) >
        edgeTestTurn) {
      return false;
    }
    Point3d e = box.c;
    ProjectToEdge(s1, s2, e);
    if (!box.Contains(e)) return false;
    const Vec3d out1 = (primitive.IsSurfaceFlipped(i) ? -1.0 : 1.0) * s1.UnitNormal(e);
    const Vec3d out2 = (primitive.IsSurfaceFlipped(j) ? -1.0 : 1.0) * s2.UnitNormal(e);
    const Vec3d across = out1 - out2;
    if (across.Length() < edgeTestAngle) return false;
    const Point3d beside = e + (edgeTestStep * box.inner / across.Length()) * across;
    return box.Contains(beside) && primitive.ClassifyPoint(beside, 0) == Location::Outside;
  }

  static std::optional<Bounds> BoundsOf(const SingleFace& face, const SubdivBox3d& box) {
    const SurfaceSample sample(*face.surface, box.c, 0.5 * box.diam);
    const double length = sample.gradient.Length();
    if (length == 0) return std::nullopt;
    const double weight = face.sign / length;
    const Matrix3& h = sample.hessian;
    return Bounds{weight * sample.value, weight * sample.gradient,
                  Matrix3{weight * h[0], weight * h[1], weight * h[2]},
                  std::abs(weight) * sample.hessianDrift};
  }

  /// How far the function may fall below its value at the centre within the box, and rise above.
  /// The Hessians of a sum are summed before they are bounded: those of two faces that coincide
  /// cancel.
  static double Spread(const Bounds& bounds, const SubdivBox3d& box) {
    const Vec3d halfSides = 0.5 * (box.PMax() - box.PMin());
    double spread = 0.125 * box.diam * box.diam * (Norm(bounds.hessian) + bounds.drift);
    for (int axis = 1; axis <= 3; ++axis) {
      spread += std::abs(bounds.gradient.X(axis)) * halfSides.X(axis);
    }
    return spread;
  }
  static double Least(const Bounds& bounds, const SubdivBox3d& box) {
    return bounds.value - Spread(bounds, box);
  }

  static std::optional<SingleFace> SingleFaceOf(const Solid& node, double sign = 1) {
    switch (node.GetKind()) {
      case Solid::Kind::Root:
        return SingleFaceOf(*node.S1(), sign);
      case Solid::Kind::Not:
        return SingleFaceOf(*node.S1(), -sign);
      case Solid::Kind::Leaf:
        break;
      default:
        return std::nullopt;
    }
    const Primitive& primitive = *node.GetPrimitive();
    std::optional<SingleFace> face;
    for (int i = 1; i <= primitive.SurfaceCount(); ++i) {
      if (!primitive.IsSurfaceActive(i)) continue;
      if (face) return std::nullopt;
      face = SingleFace{&primitive.SurfaceAt(i), primitive.IsSurfaceFlipped(i) ? -sign : sign};
    }
    return face;
  }

  const CsgModel& model;
  const Solid& first;
  const Solid& second;
  const double eps;
  const double smallestBox;
  std::optional<Point3d> found;
  Array<int> numbers;
};

}  // namespace

std::optional<Point3d> FindCommonPoint(const CsgModel& model, const Solid& a, const Solid& b) {
  return CommonPointSearch(model, a, b).Run();
}

}  // namespace kelmor
