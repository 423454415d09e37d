#pragma once

#include "foundation/containers/array.h"
#include "foundation/geometry/box3d.h"
#include "foundation/search/alternating_tree.h"

namespace kelmor {

/// What the trees of points and of boxes have in common: numbered objects are found by a closed
/// query box. Coordinates are compared in single precision, so an object that misses the box by
/// less than that may be reported too; one that meets it always is.
template <class FloatTree>
class SearchTree {
public:
  /// To move an object, remove it and insert it again.
  void Remove(int index) { tree.Remove(index); }

  /// Replaces `result` by the numbers of the objects that meet the box.
  void GetIntersecting(const Point3d& pmin, const Point3d& pmax, Array<int>& result) const {
    result.SetSize(0);
    ForEachIntersecting(pmin, pmax, [&](int index) { result.Append(index); });
  }
  void GetIntersecting(const Box3d& box, Array<int>& result) const {
    GetIntersecting(box.PMin(), box.PMax(), result);
  }

  /// Calls `visit(index)` for the same objects in the same order.
  template <class Visit>
  void ForEachIntersecting(const Point3d& pmin, const Point3d& pmax, Visit&& visit) const {
    AnyIntersecting(pmin, pmax, [&](int index) {
      visit(index);
      return false;
    });
  }

  /// Whether `test(index)` holds for one of those objects; stops at the first.
  template <class Test>
  bool AnyIntersecting(const Point3d& pmin, const Point3d& pmax, Test&& test) const {
    return tree.AnyIntersecting(ToKey(pmin), ToKey(pmax), test);
  }

protected:
  SearchTree(const typename FloatTree::Key& keyMin, const typename FloatTree::Key& keyMax)
      : tree(keyMin, keyMax) {}

  static FloatPointTree::Key ToKey(const Point3d& p) {
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
  }

  FloatTree tree;
};

/// Finds the points in a box. The domain only guides the subdivision; points may lie outside it.
class PointSearchTree : public SearchTree<FloatPointTree> {
public:
  PointSearchTree(const Point3d& pmin, const Point3d& pmax)
      : SearchTree(ToKey(pmin), ToKey(pmax)) {}
  explicit PointSearchTree(const Box3d& domain) : PointSearchTree(domain.PMin(), domain.PMax()) {}

  /// The index must be positive.
  void Insert(const Point3d& p, int index) { tree.Insert(ToKey(p), index); }
};

/// Finds the boxes that meet a box. The domain only guides the subdivision; boxes may stick out.
class BoxSearchTree : public SearchTree<FloatBoxTree> {
public:
  BoxSearchTree(const Point3d& pmin, const Point3d& pmax)
      : SearchTree(ToBoxKey(pmin, pmin), ToBoxKey(pmax, pmax)) {}
  explicit BoxSearchTree(const Box3d& domain) : BoxSearchTree(domain.PMin(), domain.PMax()) {}

  /// The index must be positive.
  void Insert(const Point3d& bmin, const Point3d& bmax, int index) {
    tree.Insert(ToBoxKey(bmin, bmax), index);
  }
  void Insert(const Box3d& box, int index) { Insert(box.PMin(), box.PMax(), index); }

private:
  static FloatBoxTree::Key ToBoxKey(const Point3d& bmin, const Point3d& bmax) {
    const auto low = ToKey(bmin);
    const auto high = ToKey(bmax);
    return {low[0], low[1], low[2], high[0], high[1], high[2]};
  }
};

}  // namespace kelmor
