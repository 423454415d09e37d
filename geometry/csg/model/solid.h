#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/containers/array.h"
#include "geometry/csg/primitives/primitive.h"

namespace kelmor {

class CsgModel;
class IndexBitSet;
class Solid;
class SubSolid;

/// A visitor of the nodes of a solid.
class SolidIterator {
public:
  virtual ~SolidIterator() = default;
  virtual void Do(const Solid& node) = 0;
};

/// A node of a solid expression. Nodes borrow their children and their primitive: the model owns
/// those of its expressions, in which named nodes are shared, and a `SubSolid` owns its own.
class Solid {
public:
  enum class Kind { Leaf = 0, And = 1, Or = 2, Not = 3, Root = 4 };

  /// Every operation recurses, and walks a shared node as often as it is used. Whoever builds
  /// expressions from outside input refuses those beyond these limits.
  static constexpr int maxDepth = 10000;
  static constexpr int maxNodeCount = 400000;

  explicit Solid(Primitive& leafPrimitive) : primitive(&leafPrimitive) {}
  /// An inner node; `second` is null for `Not` and `Root`.
  Solid(Kind nodeKind, const Solid* first, const Solid* second = nullptr);

  Kind GetKind() const { return kind; }
  /// Null for an inner node.
  Primitive* GetPrimitive() const { return primitive; }
  const Solid* S1() const { return s1; }
  const Solid* S2() const { return s2; }
  bool IsWithinLimits() const { return depth <= maxDepth && nodeCount <= maxNodeCount; }

  /// Empty for an unnamed node.
  const std::string& Name() const { return name; }
  void SetName(std::string_view newName) { name = newName; }

  /// The boundary of a combination is judged operand by operand: where two operands merely touch,
  /// or one cuts flush with the other, the shared surface counts as boundary.
  Location ClassifyPoint(const Point3d& p, double eps) const;
  Location ClassifyDirection(const Point3d& p, const Vec3d& v, double eps) const;
  Location ClassifyBox(const SubdivBox3d& box) const;

  bool ContainsPoint(const Point3d& p, double eps) const {
    return ClassifyPoint(p, eps) != Location::Outside;
  }
  bool ContainsPointStrictly(const Point3d& p, double eps) const {
    return ClassifyPoint(p, eps) == Location::Inside;
  }
  bool ContainsDirection(const Point3d& p, const Vec3d& v, double eps) const {
    return ClassifyDirection(p, v, eps) != Location::Outside;
  }
  bool ContainsDirectionStrictly(const Point3d& p, const Vec3d& v, double eps) const {
    return ClassifyDirection(p, v, eps) == Location::Inside;
  }

  /// Whether the direction v at p runs along the boundary, within at least one of its surfaces.
  /// eps is the model's tolerance of a point on a surface (`CsgModel::BoundaryEps`).
  bool IsEdge(const Point3d& p, const Vec3d& v, double eps = boundaryEps) const;

  /// The expression of those primitives that form the boundary at p; empty off the boundary.
  SubSolid TangentialSolid(const Point3d& p, double eps = boundaryEps) const;
  /// The expression that matters inside the box; empty when the box is all inside or all outside.
  SubSolid ReducedSolid(const SubdivBox3d& box) const;

  /// Sets `Surface::IsFlipped` of every surface reached, for this solid.
  void SetSurfaceOrientation() const;

  /// Replaces the list by the model numbers of the active surfaces, in order of first appearance.
  void GetSurfaceIndices(Array<int>& numbers) const;
  void GetSurfaceIndices(IndexBitSet& numbers) const;

  /// Visits a node before its children. With `onlyOnce`, marks the nodes and skips marked ones;
  /// `CsgModel::IterateAllSolids` clears the marks.
  void IterateSolid(SolidIterator& iterator, bool onlyOnce = false) const;

  /// The same expression in new, unnamed nodes over new primitives, all owned by the model.
  Solid& Copy(CsgModel& model) const;
  /// Moves every primitive reached; meant for a fresh copy, in which none is shared.
  void Transform(const Transformation3d& transformation) const;

  /// A diagnostic form, with surface numbers for the leaves.
  void Print(std::ostream& out) const;
  /// The text that `ParseSolidExpression` reads. Named solids appear by name, and so does this one
  /// unless `expandTop` is set.
  void GetSolidData(std::ostream& out, bool expandTop) const;

  double maxh = unlimitedMeshSize;  ///< The largest mesh size wanted inside.

private:
  friend class ClearVisitedIt;
  friend class CsgModel;
  friend class SubSolid;

  /// Derives the depth and the leaf count from those of the children.
  void Measure() const;

  std::string name;
  Primitive* primitive = nullptr;
  const Solid* s1 = nullptr;
  const Solid* s2 = nullptr;
  Kind kind = Kind::Leaf;
  mutable bool visited = false;
  mutable int depth = 1;
  mutable int nodeCount = 1;
};

/// The part of an expression that matters at some place. It keeps its nodes in one block, since
/// the searches make and drop them by the million, and shares the model's primitives.
class SubSolid {
public:
  SubSolid() = default;
  SubSolid(SubSolid&&) = default;
  SubSolid& operator=(SubSolid&&) = default;

  explicit operator bool() const { return !nodes.empty(); }
  const Solid& operator*() const { return nodes.back(); }
  const Solid* operator->() const { return &nodes.back(); }

private:
  friend class Solid;

  template <typename Classifier>
  SubSolid(const Solid& solid, const Classifier& classify);
  template <typename Classifier>
  Location Collect(const Solid& node, const Classifier& classify);
  int Link(int last);

  std::vector<Solid> nodes;  ///< Children before their parent.
};

/// Restricts every primitive visited to a box.
class ReducePrimitiveIterator : public SolidIterator {
public:
  explicit ReducePrimitiveIterator(const SubdivBox3d& restrictingBox) : box(restrictingBox) {}
  void Do(const Solid& node) override;

private:
  SubdivBox3d box;
};

class UnReducePrimitiveIterator : public SolidIterator {
public:
  void Do(const Solid& node) override;
};

class ClearVisitedIt : public SolidIterator {
public:
  void Do(const Solid& node) override { node.visited = false; }
};

/// Replaces the list by the numbers of those surfaces of the solid that are active in the box.
void GetSurfacesInBox(const Solid& solid, const SubdivBox3d& box, Array<int>& numbers);

/// The box that reaches `margin` beyond the given one on every side.
SubdivBox3d Enlarged(Box3d box, double margin);

}  // namespace kelmor
