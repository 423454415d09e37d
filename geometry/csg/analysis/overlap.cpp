#include "geometry/csg/analysis/overlap.h"

#include <cmath>
#include <initializer_list>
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
// Two faces that may come closer than this many tolerances, each to the other's inner side, touch.
constexpr double touchInTolerances = 2;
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

/// Searches the boxes in which both solids may lie. Each box is classified by the solids' own
/// tests, and a box where both reach is halved unless they cannot share a volume in it: one lies
/// on each side of a surface that they share, or each has one smooth face there and the two cannot
/// pass each other by more than the tolerance.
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
      if (a && b && (AreSeparated(*a, *b, box.c) || AreTouching(*a, *b, box))) return;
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

  /// Whether each solid has one smooth face in the box, and these cannot pass each other there by
  /// more than the tolerance: the sum of the two functions, each divided by the length of its
  /// gradient at the centre, stays above that in the box, as it must where both are negative.
  bool AreTouching(const Solid& a, const Solid& b, const SubdivBox3d& box) const {
    const std::optional<SingleFace> faceA = SingleFaceOf(a);
    const std::optional<SingleFace> faceB = SingleFaceOf(b);
    if (!faceA || !faceB) return false;
    const std::optional<Bounds> boundsA = BoundsOf(*faceA, box);
    const std::optional<Bounds> boundsB = BoundsOf(*faceB, box);
    return boundsA && boundsB && Least(*boundsA + *boundsB, box) >= -touchInTolerances * eps;
  }

  /// A function that is negative within a solid near its face, to first order a distance, and how
  /// far it may differ from its linear part about the centre of the box.
  struct Bounds {
    double value = 0;
    Vec3d gradient;
    double bend = 0;  ///< The difference is at most this times the squared distance.

    Bounds operator+(const Bounds& other) const {
      return {value + other.value, gradient + other.gradient, bend + other.bend};
    }
  };

  static std::optional<Bounds> BoundsOf(const SingleFace& face, const SubdivBox3d& box) {
    const SurfaceSample sample(*face.surface, box.c, 0.5 * box.diam);
    const double length = sample.gradient.Length();
    if (length == 0) return std::nullopt;
    const double weight = face.sign / length;
    return Bounds{weight * sample.value, weight * sample.gradient,
                  0.5 * std::abs(weight) * sample.hessianNorm};
  }

  /// The least value that the function can take in the box; the largest is symmetric to it.
  static double Spread(const Bounds& bounds, const SubdivBox3d& box) {
    const Vec3d halfSides = 0.5 * (box.PMax() - box.PMin());
    double spread = 0.25 * box.diam * box.diam * bounds.bend;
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
