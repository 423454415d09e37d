#include "meshing/volume/delaunay_trimming.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/containers/index_map.h"
#include "foundation/containers/table.h"
#include "foundation/geometry/intersection.h"
#include "foundation/messages/job_status.h"
#include "foundation/messages/messages.h"
#include "foundation/search/search_tree.h"
#include "mesh/element_type.h"
#include "mesh/meshing_parameters.h"

namespace kelmor {
namespace {

// Bounds on the triple product of three edges from one corner, over the cube of their total length.
constexpr double flatTetLimit = 1e-8;
constexpr double coplanarFacesLimit = 1e-4;

// The share of its size by which a tetrahedron's box is widened in the search for faces.
constexpr double searchMargin = 0.01;

/// The face opposite point k, with its normal pointing out of the tetrahedron.
IndexTriple OutwardFace(const DelaunayTet& tet, int k) {
  return {tet.pnum[tetFaces[k][0] - 1], tet.pnum[tetFaces[k][2] - 1], tet.pnum[tetFaces[k][1] - 1]};
}

IndexTriple Corners(const SurfaceElement& face) {
  return {face.PNum(1), face.PNum(2), face.PNum(3)};
}

/// Tells the two directions of a triangle apart: 0 for that of its sorted points, else 1.
int Direction(const IndexTriple& face) {
  return ((face.i1 > face.i2) + (face.i1 > face.i3) + (face.i2 > face.i3)) % 2;
}

/// The tetrahedron that four points span, as seen from the first.
struct Span {
  Span(const Point3d& p1, const Point3d& p2, const Point3d& p3, const Point3d& p4)
      : tripleProduct(Determinant(p2 - p1, p3 - p1, p4 - p1)),
        length(Dist(p1, p2) + Dist(p1, p3) + Dist(p1, p4)) {}

  bool IsFlat(double limit) const {
    return std::abs(tripleProduct) < limit * length * length * length;
  }

  double tripleProduct;
  double length;
};

class Trimmer {
public:
  Trimmer(DelaunayTets& tetsToTrim, const Array<SurfaceElement>& boundaryFaces,
          const Adfront3& sameFaces)
      : fill(tetsToTrim),
        points(fill.points),
        tets(tetsToTrim.tets),
        boundary(boundaryFaces),
        front(sameFaces),
        faceRecords(boundary.Size()),
        onBoundary(points.Size()) {
    for (const SurfaceElement& face : boundary) {
      faceRecords[Corners(face).Sorted()].boundsDomain[Direction(Corners(face))] = true;
      for (const int point : face.Points()) onBoundary.Set(point);
    }
  }

  void FindMissingFaces() {
    for (const DelaunayTet& tet : tets) {
      for (int k = 0; k < 4; ++k) {
        if (FaceRecord* record = FindBoundaryFace(OutwardFace(tet, k))) record->reproduced = true;
      }
    }
    for (const SurfaceElement& face : boundary) {
      if (!FindBoundaryFace(Corners(face))->reproduced) missingFaces.Append(face);
    }
  }

  /// Where two missing faces lie in one plane and the tetrahedra hold the other diagonal of their
  /// quadrilateral, no intersection test could be trusted to see the conflict.
  void RemoveTetsAtWrongDiagonals() {
    const IndexMap<IndexPair, bool> diagonals = OtherDiagonals();
    BitArray badPoints(points.Size());
    for (const DelaunayTet& tet : tets) {
      for (const auto& [from, to] : tetEdges) {
        const IndexPair edge(tet.pnum[from - 1], tet.pnum[to - 1]);
        if (onBoundary.Test(edge.i1) && onBoundary.Test(edge.i2) && diagonals.Used(edge.Sorted())) {
          badPoints.Set(edge.i1);
          badPoints.Set(edge.i2);
        }
      }
    }
    RemoveTetsAt(badPoints);
  }

  void RemoveTetsAcrossMissingFaces() {
    PrintMessage(3, "Remove intersecting");
    if (missingFaces.Empty()) return;

    Box3d domain = Box3d::Empty();
    for (const SurfaceElement& face : missingFaces) {
      for (const int point : face.Points()) domain.AddPoint(points[point]);
    }
    BoxSearchTree tree(domain);
    for (const int i : missingFaces.Indices()) tree.Insert(missingFaces[i].GetBox(points), i);

    tets.DeleteIf([&](const DelaunayTet& tet) {
      if (StopRequested()) return true;
      const TetCorners p = Positions(tet);
      Box3d box(p[0], p[1], p[2]);
      box.AddPoint(p[3]);
      const Vec3d margin = searchMargin * (box.PMax() - box.PMin());
      return tree.AnyIntersecting(box.PMin() - margin, box.PMax() + margin,
                                  [&](int face) { return Intersect(tet, missingFaces[face]); });
    });
  }

  /// The boundary faces, and the gaps left around the missing ones, cut the tetrahedra into regions
  /// that lie on one side each.
  void RemoveOuterTets() {
    PrintMessage(3, "Remove outer");
    LinkNeighbours();
    PrintMessage(5, "tables filled");

    BitArray visited(tets.Size());
    BitArray inner(tets.Size());
    std::vector<int> region;
    for (const int seed : tets.Indices()) {
      if (visited.Test(seed)) continue;
      CollectRegion(seed, visited, region);
      MarkInnerTets(region, inner);
    }
    for (const int i : tets.Indices()) {
      if (!inner.Test(i)) tets[i] = {};
    }
    tets.DeleteIf([](const DelaunayTet& tet) { return tet.IsDeleted(); });
  }

  /// Takes every tetrahedron at the points of a flat one, which leaves the front room to work in.
  /// This comes last: the bore of a regularly meshed cylinder is full of flat tetrahedra, and they
  /// would take most of the domain's with them.
  void RemoveFlatTets() {
    BitArray badPoints(points.Size());
    int count = 0;
    for (const DelaunayTet& tet : tets) {
      const TetCorners p = Positions(tet);
      const Span span(p[0], p[1], p[2], p[3]);
      if (!span.IsFlat(flatTetLimit)) continue;
      for (const int point : tet.pnum) badPoints.Set(point);
      ++count;
      *debugOut << "vol = " << span.tripleProduct << " h = " << span.length << '\n';
    }
    RemoveTetsAt(badPoints);
    PrintMessage(3, count, " degenerated elements removed");
  }

private:
  struct FaceRecord {
    /// For each `Direction`: whether the domain lies behind the face when it is so directed. A face
    /// within the domain has both.
    std::array<bool, 2> boundsDomain{};
    bool reproduced = false;
  };

  FaceRecord* FindBoundaryFace(const IndexTriple& face) {
    const bool possible =
        onBoundary.Test(face.i1) && onBoundary.Test(face.i2) && onBoundary.Test(face.i3);
    return possible ? faceRecords.Find(face.Sorted()) : nullptr;
  }

  TetCorners Positions(const DelaunayTet& tet) const {
    return {points[tet.pnum[0]], points[tet.pnum[1]], points[tet.pnum[2]], points[tet.pnum[3]]};
  }

  bool HasStartPoint(const DelaunayTet& tet) const {
    return fill.IsStartPoint(std::ranges::max(tet.pnum));
  }

  void RemoveTetsAt(const BitArray& badPoints) {
    const auto isBad = [&](int point) { return badPoints.Test(point); };
    tets.DeleteIf([&](const DelaunayTet& tet) { return std::ranges::any_of(tet.pnum, isBad); });
  }

  /// The far points of each two coplanar missing faces with a common edge.
  IndexMap<IndexPair, bool> OtherDiagonals() const {
    IndexMap<IndexPair, IndexPair> farPoints;
    for (const SurfaceElement& face : missingFaces) {
      for (int k = 1; k <= 3; ++k) {
        IndexPair& far = farPoints[IndexPair(face.PNum(k), face.PNumMod(k + 1)).Sorted()];
        (far.i1 == 0 ? far.i1 : far.i2) = face.PNumMod(k + 2);
      }
    }
    IndexMap<IndexPair, bool> diagonals;
    for (const auto& [edge, far] : farPoints) {
      if (far.i2 == 0) continue;
      const Span span(points[edge.i1], points[edge.i2], points[far.i1], points[far.i2]);
      if (span.IsFlat(coplanarFacesLimit)) diagonals.Insert(far.Sorted());
    }
    return diagonals;
  }

  bool Intersect(const DelaunayTet& tet, const SurfaceElement& face) const {
    const std::array<int, 3> numbers = {face.PNum(1), face.PNum(2), face.PNum(3)};
    const TriangleCorners triangle = {points[numbers[0]], points[numbers[1]], points[numbers[2]]};
    const TetCorners corners = Positions(tet);
    if (!IntersectTetTriangle(corners, triangle, tet.pnum, numbers)) return false;

    const auto trace = [](const char* label, const auto& items) {
      *debugOut << label;
      for (const auto& item : items) *debugOut << ' ' << item;
      *debugOut << '\n';
    };
    *debugOut << "intersect !\n";
    trace("triind: ", numbers);
    trace("tetind: ", tet.pnum);
    trace("trip: ", triangle);
    trace("tetp: ", corners);
    return true;
  }

  /// Links the tetrahedra that share a face other than a boundary face. Faces are filed under their
  /// smallest point, so that the two sides of each meet in one short row.
  void LinkNeighbours() {
    struct FiledFace {
      IndexPair otherPoints;
      int side = 0;  // 4 * tetrahedron + face
    };
    Table<FiledFace> facesAt(points.Size());
    for (const DelaunayTet& tet : tets) {
      for (int k = 0; k < 4; ++k) facesAt.CountEntry(OutwardFace(tet, k).Sorted().i1);
    }
    facesAt.AllocateCounted();
    for (const int i : tets.Indices()) {
      for (int k = 0; k < 4; ++k) {
        const IndexTriple face = OutwardFace(tets[i], k).Sorted();
        if (!FindBoundaryFace(face)) facesAt.Add(face.i1, {{face.i2, face.i3}, 4 * i + k});
      }
    }
    for (const int point : facesAt.Indices()) {
      if (StopRequested()) return;
      const std::span<FiledFace> row = facesAt[point];
      std::ranges::sort(row, {}, &FiledFace::otherPoints);
      for (std::size_t j = 1; j < row.size(); ++j) {
        if (row[j - 1].otherPoints != row[j].otherPoints) continue;
        const int one = row[j - 1].side;
        const int other = row[j].side;
        tets[one / 4].nb[one % 4] = other / 4;
        tets[other / 4].nb[other % 4] = one / 4;
      }
    }
  }

  void CollectRegion(int seed, BitArray& visited, std::vector<int>& region) const {
    region.assign(1, seed);
    visited.Set(seed);
    for (std::size_t i = 0; i < region.size(); ++i) {
      for (const int neighbour : tets[region[i]].nb) {
        if (neighbour == 0 || visited.Test(neighbour)) continue;
        visited.Set(neighbour);
        region.push_back(neighbour);
      }
    }
  }

  /// A region's side shows in the boundary faces and start points that it touches. When they
  /// disagree, the region has leaked through a missing face, and each tetrahedron is asked.
  void MarkInnerTets(const std::vector<int>& region, BitArray& inner) {
    bool seenInside = false;
    bool seenOutside = false;
    for (const int i : region) {
      const DelaunayTet& tet = tets[i];
      if (HasStartPoint(tet)) seenOutside = true;
      for (int k = 0; k < 4; ++k) {
        if (tet.nb[k] != 0) continue;
        const IndexTriple face = OutwardFace(tet, k);
        if (const FaceRecord* record = FindBoundaryFace(face)) {
          (record->boundsDomain[Direction(face)] ? seenInside : seenOutside) = true;
        }
      }
    }

    const bool askEach = (seenInside && seenOutside) || debugParameters.slowchecks;
    const bool allInside = !askEach && (seenInside || (!seenOutside && IsInside(tets[region[0]])));
    for (const int i : region) {
      if (allInside || (askEach && IsInside(tets[i]))) inner.Set(i);
    }
  }

  /// For a tetrahedron that crosses no boundary face. Any point besides those of the boundary and
  /// the start points comes from the block fill, and so lies inside.
  bool IsInside(const DelaunayTet& tet) const {
    if (HasStartPoint(tet) || StopRequested()) return false;
    const auto isOnBoundary = [&](int point) { return onBoundary.Test(point); };
    if (!debugParameters.slowchecks && !std::ranges::all_of(tet.pnum, isOnBoundary)) return true;
    const TetCorners p = Positions(tet);
    return front.Inside(Center(p[0], p[1], p[2], p[3]));
  }

  const DelaunayTets& fill;
  const Array<Point3d>& points;
  Array<DelaunayTet>& tets;
  const Array<SurfaceElement>& boundary;
  const Adfront3& front;
  IndexMap<IndexTriple, FaceRecord> faceRecords;
  BitArray onBoundary;
  Array<SurfaceElement> missingFaces;
};

}  // namespace

void TrimToBoundary(DelaunayTets& fill, const Array<SurfaceElement>& boundary,
                    const Adfront3& front) {
  Trimmer trimmer(fill, boundary, front);
  for (const auto stage : {&Trimmer::FindMissingFaces, &Trimmer::RemoveTetsAtWrongDiagonals,
                           &Trimmer::RemoveTetsAcrossMissingFaces, &Trimmer::RemoveOuterTets,
                           &Trimmer::RemoveFlatTets}) {
    (trimmer.*stage)();
    if (StopRequested()) {
      fill.tets.Clear();
      return;
    }
  }
}

}  // namespace kelmor
