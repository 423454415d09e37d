/*
 * Turns tetrahedra, triangles and pyramids at chosen edges into collapsed prisms and
 * quadrilaterals, then slices the prisms level by level. The elements are first retyped in place;
 * after that RefinePrismLayers makes a new PrismLevel for every round. A level marks vertical
 * edges by making their middle points, extends the marks until no prism would be cut in part, and
 * then replaces each marked prism by two. The middle points in `edges` are what these steps share.
 */
#include "refinement/z_refinement.h"

#include "foundation/containers/index_map.h"
#include "foundation/messages/messages.h"
#include "foundation/messages/sync_lock.h"
#include "mesh/all_or_nothing.h"
#include "mesh/validity.h"
#include "refinement/element_kinds.h"
#include "refinement/split_edges.h"

namespace kelmor {
namespace {

using EdgeSet = IndexMap<IndexPair, bool>;

template <typename Record>
IndexPair EdgeOf(const Record& element, int i, int j) {
  return IndexPair(element.PNum(i), element.PNum(j)).Sorted();
}

EdgeSet FindZRefinementEdges(const Mesh& mesh, const ZRefinementGeometry& geometry) {
  EdgeSet edges;
  for (const IndexPair& pair : geometry.singularSegments) edges.Insert(pair.Sorted());
  for (const Segment& segment : mesh.segments) {
    if (segment.flags.anisotropic) edges.Insert(IndexPair(segment.p1, segment.p2).Sorted());
  }
  return edges;
}

/// Makes collapsed prisms and quadrilaterals of the tetrahedra and triangles at the chosen edges.
template <typename Chosen>
void TurnSimplices(Mesh& mesh, std::string_view what, Chosen chosen) {
  const auto found = [&](const IndexPair& edge) {
    if (!chosen(edge)) return false;
    *messageOut << what << edge << " found\n";
    return true;
  };
  for (Element& element : mesh.volumeElements) {
    if (!element.IsTet()) continue;
    // The first four nodes of the prism are still the tetrahedron, so a later edge may turn it
    // anew.
    for (const auto& [i, j] : tetEdges) {
      if (found(EdgeOf(element, i, j))) element = AsPrism(WithEdgeFirst(element, i, j));
    }
  }
  for (SurfaceElement& element : mesh.surfaceElements) {
    // The sides are 1-2, 2-3 and, as 3 % 3 + 1 is 1, 3-1. The test of `np` ends the loop once the
    // triangle has become a quadrilateral, so the first chosen side wins.
    for (int i = 1; i <= 3 && element.np == 3; ++i) {
      if (found(EdgeOf(element, i, i % 3 + 1))) element = AsPrismSide(element, i);
    }
  }
}

void TurnElementsAtSingularEdges(Mesh& mesh, const EdgeSet& singular) {
  TurnSimplices(mesh, "Singular edge ", [&](const IndexPair& edge) { return singular.Used(edge); });
}

void TurnElementsAtIdentifiedPoints(Mesh& mesh) {
  const auto identified = [&](const IndexPair& edge) {
    return mesh.GetIdentificationSym(edge.i1, edge.i2) != 0;
  };
  TurnSimplices(mesh, "identified points ", identified);

  for (Element& element : mesh.volumeElements) {
    if (element.type != ElementType::Pyramid) continue;
    // Both candidates are copies made before the loop, so `element` can be overwritten, and the
    // break keeps the second from replacing a prism made of the first.
    for (const Element& pyramid : {element, TurnedPyramid(element)}) {
      const IndexPair left = EdgeOf(pyramid, 1, 4);
      const IndexPair right = EdgeOf(pyramid, 2, 3);
      if (!identified(left) || !identified(right)) continue;
      *messageOut << "identified points " << left << " and " << right << " found\n";
      element = AsPrism(pyramid);
      break;
    }
  }
}

/// One level: the vertical edges that are halved, and the elements that follow them.
class PrismLevel {
public:
  PrismLevel(Mesh& target, const ZRefinementGeometry& shape)
      : mesh(target), geometry(shape), edges(mesh, straight, mesh.points.Size()) {}

  /// Returns whether any edge is split.
  bool SplitLongEdges(bool all) {
    // An edge exactly as long as the local size stays whole: where that size is 1, an edge of
    // length 4 is halved to 2 and then to 1, and the third level leaves it alone.
    return SplitVerticalEdges([&](const Element& prism, int i) {
      const Point3d& bottom = mesh.points[prism.PNum(i)];
      const Point3d& top = mesh.points[prism.PNum(i + 3)];
      return all || Dist(bottom, top) > mesh.GetH(Center(bottom, top));
    });
  }

  /// A prism is cut through all its vertical edges or through none.
  void Close() {
    *messageOut << "start closure\n";
    const auto besideSplitEdge = [&](const Element& prism, int i) {
      const IndexPair edge = EdgeOf(prism, i, i + 3);
      *debugOut << "refedge( " << edge.i1 << '-' << edge.i2 << " = "
                << (edges.Find(edge.i1, edge.i2) != 0) << '\n';
      return IsCut(prism);
    };
    // A sweep can split an edge of a prism that it has already passed, so one sweep is not enough.
    // If only the second of two neighbours starts with a split edge, the first sweep splits the
    // edge they share, the second completes the first prism, and the third makes no point and ends
    // the loop.
    do {
      *messageOut << "start loop\n";
      *debugOut << "start loop\n";
    } while (SplitVerticalEdges(besideSplitEdge));
    *messageOut << "done closure\n";
  }

  void CutElements() {
    edges.HalveSegments();
    for (const int i : mesh.volumeElements.Indices()) CutPrism(i);
    *debugOut << "vol els refined, np = " << mesh.points.Size() << '\n';
    for (const int i : mesh.surfaceElements.Indices()) CutQuad(i);
    *debugOut << "surf els refined, np = " << mesh.points.Size() << '\n';
  }

private:
  /// Returns whether a point was made.
  template <typename Chosen>
  bool SplitVerticalEdges(Chosen chosen) {
    const int before = mesh.points.Size();
    for (const Element& element : mesh.volumeElements) {
      if (element.type != ElementType::Prism) continue;
      for (int i = 1; i <= 3; ++i) {
        const int bottom = element.PNum(i);
        const int top = element.PNum(i + 3);
        if (bottom != top && chosen(element, i)) edges.Inside(bottom, top);
      }
    }
    return mesh.points.Size() > before;
  }

  /// The point where the edge between two local nodes is cut: a collapsed edge's own; 0 for none.
  template <typename Record>
  int CutPoint(const Record& element, int i, int j) const {
    // A collapsed edge 7-7 gives 7, an edge 7-9 split at 30 gives 30, and an unsplit edge 7-9
    // gives 0.
    const auto [a, b] = EdgeOf(element, i, j);
    return a == b ? a : edges.Find(a, b);
  }

  template <typename Record>
  bool IsSplit(const Record& element, int i, int j) const {
    return edges.Find(element.PNum(i), element.PNum(j)) != 0;
  }

  bool IsCut(const Element& prism) const {
    return IsSplit(prism, 1, 4) || IsSplit(prism, 2, 5) || IsSplit(prism, 3, 6);
  }

  void CutPrism(int number) {
    Element& lower = mesh.volumeElements[number];
    if (lower.type != ElementType::Prism || !IsCut(lower)) return;
    Element upper = lower;
    // Close must have run, or an unsplit edge would put node 0 into both halves. Nodes 1 2 3 4 5
    // 3, cut at 8 and 9, become 1 2 3 8 9 3 below and 8 9 3 4 5 3 above.
    for (int i = 1; i <= 3; ++i) lower.PNum(i + 3) = upper.PNum(i) = CutPoint(upper, i, i + 3);
    mesh.AddVolumeElement(upper);
  }

  void CutQuad(int number) {
    SurfaceElement& lower = mesh.surfaceElements[number];
    if (lower.np != 4) return;
    // The cut below runs from side 1-4 to side 2-3, so a quadrilateral that is split on the other
    // two sides is turned first.
    if (IsSplit(lower, 1, 2) || IsSplit(lower, 3, 4)) lower = TurnedQuad(lower);
    const int left = CutPoint(lower, 1, 4);
    const int right = CutPoint(lower, 2, 3);
    // Two collapsed sides have a cut point each although nothing is split, hence the last test.
    if (left == 0 || right == 0 || !(IsSplit(lower, 1, 4) || IsSplit(lower, 2, 3))) return;

    // Projection comes before the nodes are replaced, because it compares the point with the ends
    // of the uncut side.
    Project(left, lower, 1, 4);
    Project(right, lower, 2, 3);
    SurfaceElement upper = lower;
    lower.PNum(4) = upper.PNum(1) = left;
    lower.PNum(3) = upper.PNum(2) = right;
    mesh.AddSurfaceElement(upper);
  }

  void Project(int point, const SurfaceElement& quad, int i, int j) {
    Point3d p = mesh.points[point];
    geometry.project(mesh.SurfaceOfFace(quad.index), p);
    // `p` is a copy, so a projection that lands in an implausible place leaves the point where it
    // was.
    if (IsPlausibleMidpoint(p, mesh.points[quad.PNum(i)], mesh.points[quad.PNum(j)])) {
      mesh.points[point] = p;
    }
  }

  Mesh& mesh;
  const ZRefinementGeometry& geometry;
  const Refinement straight;
  SplitEdges edges;
};

void RefinePrismLayers(Mesh& mesh, const ZRefinementGeometry& geometry, int minimumLevel) {
  // Levels count from 1: a minimum of 2 halves every vertical edge in levels 1 and 2, and from
  // level 3 on the length decides. A level that splits nothing ends the loop.
  for (int number = 1;; ++number) {
    *debugOut << "start refinement\nne = " << mesh.volumeElements.Size()
              << ", np = " << mesh.points.Size() << '\n';
    *messageOut << "z-ref level" << std::endl;
    PrismLevel level(mesh, geometry);
    if (!level.SplitLongEdges(number <= minimumLevel)) return;
    level.Close();
    level.CutElements();
  }
}

}  // namespace

bool ZRefinement(Mesh& mesh, const ZRefinementGeometry& geometry,
                 const ZRefinementOptions& options) {
  using enum ElementType;
  if (!CanHandle("z-refinement", mesh, {Triangle, Quadrilateral, Tet, Pyramid, Prism}))
    return false;
  return AllOrNothing(mesh, [&] {
    const SyncLock lock(mesh.mutex);
    DropDeletedRecords(mesh);

    // Singular edges come first: a tetrahedron turned here is a prism by the time the identified
    // points are looked at, and is passed over there.
    TurnElementsAtSingularEdges(mesh, FindZRefinementEdges(mesh, geometry));
    TurnElementsAtIdentifiedPoints(mesh);
    RefinePrismLayers(mesh, geometry, options.minimumLevel);
    mesh.RenewTimeStamp();

    // An element at two singular edges follows only one of them, and leaves hanging nodes on the
    // other.
    return mesh.volumeElements.Empty() || VerifyMesh(mesh);
  });
}

}  // namespace kelmor
