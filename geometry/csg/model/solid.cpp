/*
 * Evaluates solid expressions and cuts them down to the part that matters at a place. The
 * classifiers share one recursion and differ in the question put to the leaves; `SubSolid` asks
 * the same questions while it collects the leaves that answer `Boundary`. Nodes refer to
 * primitives without copying them, so orientation, transformation and box restriction set through
 * one solid show in others that use the same primitive.
 */
#include "geometry/csg/model/solid.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "foundation/containers/index_bit_set.h"
#include "geometry/csg/model/csg_model.h"

namespace kelmor {

namespace {

using Kind = Solid::Kind;

Location Complement(Location location) {
  if (location == Location::Boundary) return location;
  return location == Location::Inside ? Location::Outside : Location::Inside;
}

/// The location that, found for one operand, holds for the whole intersection or union.
Location Decisive(Kind kind) { return kind == Kind::And ? Location::Outside : Location::Inside; }

// A decisive operand settles the result; otherwise `Boundary` wins over the remaining location.
// For And, Inside with Boundary gives Boundary, and Outside with Boundary gives Outside.
Location Combine(Kind kind, Location first, Location second) {
  if (first == Decisive(kind) || second == Decisive(kind)) return Decisive(kind);
  return first == Location::Boundary ? first : second;
}

template <typename Classifier>
Location Classify(const Solid& node, const Classifier& classify) {
  if (node.GetKind() == Kind::Leaf) return classify(*node.GetPrimitive());
  const Location first = Classify(*node.S1(), classify);
  if (node.GetKind() == Kind::Root) return first;
  if (node.GetKind() == Kind::Not) return Complement(first);
  // The second operand is not evaluated when the first already settles the answer.
  if (first == Decisive(node.GetKind())) return first;
  return Combine(node.GetKind(), first, Classify(*node.S2(), classify));
}

/// Calls `visit` with each primitive, and with whether an odd number of complements lie above it.
template <typename Visitor>
void ForEachPrimitive(const Solid& node, const Visitor& visit, bool complemented = false) {
  if (node.GetKind() == Kind::Leaf) return visit(*node.GetPrimitive(), complemented);
  ForEachPrimitive(*node.S1(), visit, complemented != (node.GetKind() == Kind::Not));
  if (node.S2()) ForEachPrimitive(*node.S2(), visit, complemented);
}

template <typename Visitor>
void ForEachActiveSurface(const Solid& solid, const Visitor& visit) {
  ForEachPrimitive(solid, [&](const Primitive& primitive, bool /*complemented*/) {
    for (int i = 1; i <= primitive.SurfaceCount(); ++i) {
      if (primitive.IsSurfaceActive(i)) visit(primitive.SurfaceNumber(i));
    }
  });
}

bool HasSurfaceAlong(const Primitive& primitive, const Point3d& p, const Vec3d& v, double eps) {
  for (int i = 1; i <= primitive.SurfaceCount(); ++i) {
    const Surface& surface = primitive.SurfaceAt(i);
    // A direction lies within the surface when it is perpendicular to the gradient. For the plane
    // z = 0 with gradient (0, 0, 1), v = (1, 0, 0) gives 0 and v = (0, 0, 1) gives 1.
    if (surface.IsOnSurface(p, eps) && std::abs(surface.Gradient(p) * v) < directionEps) {
      return true;
    }
  }
  return false;
}

}  // namespace

template <typename Classifier>
SubSolid::SubSolid(const Solid& solid, const Classifier& classify) {
  // For another answer the block is empty and there is nothing to link. The links point into the
  // block and survive a move of the `SubSolid`, because a moved vector hands its block over.
  if (Collect(solid, classify) == Location::Boundary) Link(static_cast<int>(nodes.size()) - 1);
}

/// Appends nodes exactly when the answer is `Boundary`. They are linked afterwards, when the block
/// has stopped moving.
template <typename Classifier>
Location SubSolid::Collect(const Solid& node, const Classifier& classify) {
  if (node.kind == Kind::Leaf) {
    const Location location = classify(*node.primitive);
    if (location == Location::Boundary) nodes.emplace_back(*node.primitive);
    return location;
  }

  const std::size_t sizeBefore = nodes.size();
  const Location first = Collect(*node.s1, classify);
  if (node.kind == Kind::Root) return first;
  if (node.kind == Kind::Not) {
    if (first == Location::Boundary) nodes.emplace_back(Kind::Not, nullptr);
    return Complement(first);
  }
  // A decisive location is not `Boundary`, so the first operand has left no nodes to remove.
  if (first == Decisive(node.kind)) return first;

  const Location second = Collect(*node.s2, classify);
  // The second operand can overrule nodes already collected for the first, which are then dropped.
  // If just one operand is `Boundary`, its nodes stand for the whole combination. For (a AND b) OR
  // c with b inside and a and c on the boundary, the block becomes a, c, OR.
  if (second == Decisive(node.kind)) {
    while (nodes.size() > sizeBefore) nodes.pop_back();
  } else if (first == Location::Boundary && second == Location::Boundary) {
    nodes.emplace_back(node.kind, nullptr);
  }
  return Combine(node.kind, first, second);
}

/// Links the expression that ends at `last`; returns the position before its beginning.
int SubSolid::Link(int last) {
  // In this order the second operand ends directly before its parent, and the first ends where the
  // second begins. For a, c, OR the call `Link(2)` sets s2 to position 1, gets 0 back, sets s1 to
  // position 0 and returns -1.
  Solid& node = nodes[last];
  int next = last - 1;
  if (node.kind == Kind::Leaf) return next;
  if (node.kind != Kind::Not) {
    node.s2 = &nodes[next];
    next = Link(next);
  }
  node.s1 = &nodes[next];
  return Link(next);
}

Solid::Solid(Kind nodeKind, const Solid* first, const Solid* second)
    : s1(first), s2(second), kind(nodeKind) {
  Measure();
}

void Solid::Measure() const {
  depth = nodeCount = 1;
  if (!s1) return;
  depth = 1 + std::max(s1->depth, s2 ? s2->depth : 0);
  // Shared nodes count once per use, so the count can double with each level: a gives 1, (a AND a)
  // gives 3, and joining that with itself gives 7. The cap keeps the sum from overflowing and
  // still lies beyond the limit, so `IsWithinLimits` refuses it.
  nodeCount = std::min(1 + s1->nodeCount + (s2 ? s2->nodeCount : 0), maxNodeCount + 1);
}

Location Solid::ClassifyPoint(const Point3d& p, double eps) const {
  return Classify(*this, [&](const Primitive& leaf) { return leaf.ClassifyPoint(p, eps); });
}

Location Solid::ClassifyDirection(const Point3d& p, const Vec3d& v, double eps) const {
  return Classify(*this, [&](const Primitive& leaf) { return leaf.ClassifyDirection(p, v, eps); });
}

Location Solid::ClassifyBox(const SubdivBox3d& box) const {
  return Classify(*this, [&](const Primitive& leaf) { return leaf.ClassifyBox(box); });
}

bool Solid::IsEdge(const Point3d& p, const Vec3d& v, double eps) const {
  const SubSolid along(*this,
                       [&](const Primitive& leaf) { return leaf.ClassifyDirection(p, v, eps); });
  // If v leads inside or outside, the block is empty and the answer is false. Otherwise one
  // remaining primitive with a surface along v is enough; inner nodes have no primitive and are
  // skipped.
  return std::any_of(along.nodes.begin(), along.nodes.end(), [&](const Solid& node) {
    return node.primitive && HasSurfaceAlong(*node.primitive, p, v, eps);
  });
}

SubSolid Solid::TangentialSolid(const Point3d& p, double eps) const {
  return {*this, [&](const Primitive& leaf) { return leaf.ClassifyPoint(p, eps); }};
}

SubSolid Solid::ReducedSolid(const SubdivBox3d& box) const {
  return {*this, [&](const Primitive& leaf) { return leaf.ClassifyBox(box); }};
}

void Solid::SetSurfaceOrientation() const {
  ForEachPrimitive(*this, [](Primitive& leaf, bool complemented) {
    for (int i = 1; i <= leaf.SurfaceCount(); ++i) {
      // A complement turns the surface round, and a second one turns it back. The flag belongs to
      // the surface, so a call for another solid with the same primitive overwrites it.
      leaf.SurfaceAt(i).SetFlipped(leaf.IsSurfaceFlipped(i) != complemented);
    }
  });
}

void Solid::GetSurfaceIndices(Array<int>& numbers) const {
  numbers.Clear();
  ForEachActiveSurface(*this, [&](int number) {
    if (!numbers.Contains(number)) numbers.Append(number);
  });
}

void Solid::GetSurfaceIndices(IndexBitSet& numbers) const {
  numbers.Clear();
  ForEachActiveSurface(*this, [&](int number) {
    numbers.SetMaxIndex(number);
    numbers.Add(number);
  });
}

void Solid::IterateSolid(SolidIterator& iterator, bool onlyOnce) const {
  if (onlyOnce) {
    // A marked node hides its whole subtree, so marks left from an earlier walk must be cleared
    // before the next one.
    if (visited) return;
    visited = true;
  }
  iterator.Do(*this);
  if (s1) s1->IterateSolid(iterator, onlyOnce);
  if (s2) s2->IterateSolid(iterator, onlyOnce);
}

Solid& Solid::Copy(CsgModel& model) const {
  if (kind == Kind::Leaf) return model.NewLeaf(primitive->Clone());
  Solid& first = s1->Copy(model);
  // Root nodes are left out and a shared node is copied once per use. The result therefore shares
  // no primitive, which `Transform` relies on: it would move a primitive reached twice two times.
  if (kind == Kind::Root) return first;
  return model.NewNode(kind, first, s2 ? &s2->Copy(model) : nullptr);
}

void Solid::Transform(const Transformation3d& transformation) const {
  ForEachPrimitive(*this,
                   [&](Primitive& leaf, bool /*complemented*/) { leaf.Transform(transformation); });
}

void Solid::Print(std::ostream& out) const {
  if (kind == Kind::Leaf) {
    out << primitive->SurfaceNumber(1);
  } else if (kind == Kind::Not) {
    s1->Print(out << " NOT ");
  } else if (kind == Kind::Root) {
    s1->Print(out << " [" << name << '=');
    out << "] ";
  } else {
    s1->Print(out << '(');
    s2->Print(out << (kind == Kind::And ? " AND " : " OR "));
    out << ')';
  }
}

void Solid::GetSolidData(std::ostream& out, bool expandTop) const {
  if (kind == Kind::Root && expandTop) {
    // The flag is not passed down, so named solids inside the expression stay names, as in (a AND
    // NOT t).
    s1->GetSolidData(out, false);
  } else if (kind == Kind::Root || kind == Kind::Leaf) {
    out << (name.empty() ? "(noname)" : name.c_str());
  } else if (kind == Kind::Not) {
    s1->GetSolidData(out << "NOT ", false);
  } else {
    s1->GetSolidData(out << '(', false);
    s2->GetSolidData(out << (kind == Kind::And ? " AND " : " OR "), false);
    out << ')';
  }
}

void ReducePrimitiveIterator::Do(const Solid& node) {
  if (Primitive* primitive = node.GetPrimitive()) primitive->RestrictToBox(box);
}

void UnReducePrimitiveIterator::Do(const Solid& node) {
  if (Primitive* primitive = node.GetPrimitive()) primitive->UndoRestriction();
}

void GetSurfacesInBox(const Solid& solid, const SubdivBox3d& box, Array<int>& numbers) {
  // The restriction changes which surfaces the primitives report as active, so the numbers have to
  // be read between the two walks. Without the second walk, other solids using these primitives
  // would still see them restricted.
  ReducePrimitiveIterator reduce(box);
  solid.IterateSolid(reduce);
  solid.GetSurfaceIndices(numbers);
  UnReducePrimitiveIterator unreduce;
  solid.IterateSolid(unreduce);
}

SubdivBox3d Enlarged(Box3d box, double margin) {
  box.Increase(margin);
  return SubdivBox3d(box);
}

}  // namespace kelmor
