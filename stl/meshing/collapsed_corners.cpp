/*
 * Splits triangle edges that join two points on feature lines where such an edge is used by too
 * many triangles or where two triangles fold flat onto each other. It first records which elements
 * use each of these edges, then goes through the edges and halves pairs of neighbouring triangles
 * at a new point projected onto the surface. The record is kept up to date during the splits,
 * since later edges look up elements that earlier splits have renumbered.
 */
#include "stl/meshing/collapsed_corners.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "foundation/containers/index_map.h"

namespace kelmor {
namespace {

class EdgeSplitter {
public:
  EdgeSplitter(const STLGeometry& geometry, Mesh& surfaceMesh)
      : mesh(surfaceMesh), chart(geometry, geometry.atlas) {}

  void SplitAll() {
    CollectEdgesBetweenLinePoints();
    // Splits change the element lists but add no key, so the map can be walked meanwhile. Edges at
    // a new point need no entry, because that point is not an end of a segment.
    for (const auto& [edge, uses] : usesOfEdge) {
      if (uses.isSegment && IsFolded(uses)) {
        for (const int element : {uses.elements[0], uses.elements[1]}) SplitInnerSides(element);
      }
      // With at least 3 elements the unsigned subtraction below cannot wrap: 3 give one pair, or
      // none on a segment, and 4 give two pairs, or one on a segment.
      if (uses.elements.size() <= 2) continue;
      // The two elements at a segment must stay.
      const std::size_t pairs = uses.elements.size() / 2 - (uses.isSegment ? 1 : 0);
      for (std::size_t i = 0; i < pairs; ++i) SplitFlattestPair(edge, uses);
    }
  }

private:
  struct Uses {
    bool isSegment = false;
    std::vector<int> elements;
  };

  void CollectEdgesBetweenLinePoints() {
    Array<char> isOnLine(mesh.points.Size());
    for (const Segment& segment : mesh.segments) {
      isOnLine[segment.p1] = isOnLine[segment.p2] = 1;
      // Keys are sorted, so both directions of an edge share one entry.
      usesOfEdge[IndexPair(segment.p1, segment.p2).Sorted()].isSegment = true;
    }
    for (const int number : mesh.surfaceElements.Indices()) {
      const SurfaceElement& element = mesh.surfaceElements[number];
      if (element.IsDeleted()) continue;
      for (const IndexPair edge : element.Edges()) {
        if (isOnLine[edge.i1] != 0 && isOnLine[edge.i2] != 0) {
          usesOfEdge[edge.Sorted()].elements.push_back(number);
        }
      }
    }
  }

  bool IsFolded(const Uses& uses) const {
    constexpr double foldedCos = -0.999999;
    const auto normal = [&](int i) {
      return mesh.surfaceElements[uses.elements[i]].Normal(mesh.points);
    };
    // The count is tested first, because the normals need two entries in the list.
    return uses.elements.size() == 2 && normal(0) * normal(1) < foldedCos;
  }

  /// Splits the sides of the element that run across its face from line to line.
  void SplitInnerSides(int number) {
    // A copy, since splitting one side overwrites this element and adds others to the array, while
    // the loop still needs the original three sides.
    const SurfaceElement element = mesh.surfaceElements[number];
    for (const IndexPair side : element.Edges()) {
      const Uses* uses = usesOfEdge.Find(side.Sorted());
      if (uses != nullptr && !uses->isSegment) SplitFlattestPair(side, *uses);
    }
  }

  /// The corner, from 1, at which a triangle starts to run along the edge; 0 if it does not.
  int CornerAt(int number, const IndexPair& edge) const {
    const SurfaceElement& element = mesh.surfaceElements[number];
    // Direction matters: triangle (7, 8, 9) gives 1 for 7-8, 3 for 9-7 and 0 for 8-7. Elements
    // that are not triangles give 0 and so are never split.
    for (int k = 1; k <= 3 && element.np == 3; ++k) {
      if (element.PNum(k) == edge.i1 && element.PNumMod(k + 1) == edge.i2) return k;
    }
    return 0;
  }

  /// Of the triangles at the edge, the two of one face that are most nearly coplanar are
  /// neighbours.
  void SplitFlattestPair(const IndexPair& edge, const Uses& uses) {
    IndexPair flattest;
    double bestCos = -1;
    for (const int left : uses.elements) {
      for (const int right : uses.elements) {
        const SurfaceElement& a = mesh.surfaceElements[left];
        const SurfaceElement& b = mesh.surfaceElements[right];
        // Neighbours run along their common edge in opposite directions, hence the reversed edge
        // for the second one. Halves from an earlier split no longer contain the whole edge, so a
        // repeated call passes over them and finds the next pair.
        if (a.index != b.index || CornerAt(left, edge) == 0) continue;
        if (CornerAt(right, edge.Reversed()) == 0) continue;
        const double cos = a.Normal(mesh.points) * b.Normal(mesh.points);
        if (cos <= bestCos) continue;
        bestCos = cos;
        flattest = {left, right};
      }
    }
    if (flattest.i1 == 0) return;

    const std::optional<STLSurfacePoint> middle = MiddleOnSurface(edge, flattest.i1);
    // Without a point on the surface the edge stays as it is, and nothing has been changed yet.
    if (!middle) return;
    const int point = mesh.AddPoint(middle->point);
    SplitTriangle(flattest.i1, edge, point, middle->trig);
    SplitTriangle(flattest.i2, edge.Reversed(), point, middle->trig);
  }

  std::optional<STLSurfacePoint> MiddleOnSurface(const IndexPair& edge, int element) {
    for (int k = 1; k <= 3; ++k) {
      // The projection works within one chart and may miss, so the charts at the three corners are
      // tried in turn.
      chart.ActivateChartOfTriangle(mesh.surfaceElements[element].GeomInfo(k));
      const Point3d middle = Center(mesh.points[edge.i1], mesh.points[edge.i2]);
      if (const auto foot = chart.ProjectToActiveChart(middle)) return foot;
    }
    return std::nullopt;
  }

  // Puts `point` in place of one end of the edge in each half, which keeps the orientation. For
  // triangle (A, B, C) and edge A-B, `number` becomes (A, M, C) and the new element is (M, B, C).
  void SplitTriangle(int number, const IndexPair& edge, int point, int trig) {
    const int from = CornerAt(number, edge);
    const auto with = [&](int corner) {
      SurfaceElement half = mesh.surfaceElements[number];
      half.PNum(corner) = point;
      half.GeomInfo(corner) = trig;
      return half;
    };
    const SurfaceElement first = with(from % 3 + 1);
    const int second = mesh.AddSurfaceElement(with(from));
    // Stored last, because `with` builds both halves from the original element under this number.
    mesh.surfaceElements[number] = first;

    // The side that follows the edge has passed to the new element.
    const SurfaceElement& added = mesh.surfaceElements[second];
    // In the example this is side B-C. Side C-A stays with `number` and needs no change.
    if (Uses* uses = usesOfEdge.Find(IndexPair(edge.i2, added.PNumMod(from + 2)).Sorted())) {
      std::replace(uses->elements.begin(), uses->elements.end(), number, second);
    }
  }

  Mesh& mesh;
  STLActiveChart chart;
  IndexMap<IndexPair, Uses> usesOfEdge;
};

}  // namespace

void OpenCollapsedCorners(const STLGeometry& geometry, Mesh& mesh) {
  EdgeSplitter(geometry, mesh).SplitAll();
}

}  // namespace kelmor
