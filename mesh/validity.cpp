/*
 * Checks a finished mesh and prints the first fault it meets. `VerifyMesh` first makes sure that
 * all numbers refer to something, since every later check indexes with them, then that each
 * element has a positive measure, and last that neighbours fit together. The fitting test turns
 * faces, or edges in the plane, into `Side` records, sorts them and expects opposite pairs. The
 * same measures serve `CountElementsSpoiledBy`, which compares two sets of positions for one mesh.
 */
#include "mesh/validity.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/messages/messages.h"
#include "mesh/faces_by_point.h"
#include "mesh/planar_overlap.h"

namespace kelmor {
namespace {

// The result is false in every case, so a check can report and fail in one return statement or
// behind `||`.
template <typename... Parts>
bool Reject(const Parts&... parts) {
  PrintError("invalid mesh: ", parts...);
  return false;
}

// `nodes` must not be empty, as the sum is divided by their number.
Point3d CentreOf(const Array<Point3d>& points, std::span<const int> nodes) {
  Vec3d sum;
  for (const int point : nodes) sum += Vec3d(points[point]);
  return Point3d(sum / static_cast<double>(nodes.size()));
}

// A measure that is not a number fails the comparison, and infinity fails the second test.
bool IsPositive(double measure) { return measure > 0 && std::isfinite(measure); }

// Below the flattest tetrahedra that no pass can mend, those across thin walls, which are a few
// times fuller. With edges above half a unit, six decimals cannot turn those over.
constexpr double flatVolumeRatio = 1e-6;

bool AllNumbersExist(const Mesh& mesh) {
  const auto exist = [&](std::span<const int> nodes) {
    return std::all_of(nodes.begin(), nodes.end(), [&](int p) { return mesh.points.InRange(p); });
  };
  for (const int i : mesh.volumeElements.Indices()) {
    const Element& element = mesh.volumeElements[i];
    if (element.IsDeleted() || exist(element.Points())) continue;
    return Reject("element ", i, " names a point that does not exist");
  }
  for (const int i : mesh.surfaceElements.Indices()) {
    const SurfaceElement& element = mesh.surfaceElements[i];
    // Deleted elements have point numbers of 0 and must be skipped before the range test.
    if (element.IsDeleted()) continue;
    if (exist(element.Points()) && mesh.faceDescriptors.InRange(element.index)) continue;
    return Reject("surface element ", i, " names a point or a face that does not exist");
  }
  for (const int i : mesh.segments.Indices()) {
    const Segment& segment = mesh.segments[i];
    if (segment.IsDeleted() || exist(std::array{segment.p1, segment.p2})) continue;
    return Reject("segment ", i, " names a point that does not exist");
  }
  return true;
}

/// A quadrilateral face counts as a fan about its centre, which is the same from both sides.
double VolumeOf(const Array<Point3d>& points, const Element& element) {
  if (element.NumCorners() == 4) return element.CalcVolume(points);
  const Point3d& apex = points[element.PNum(1)];
  double volume = 0;
  for (int i = 1; i <= element.NumFaces(); ++i) {
    const SurfaceElement face = element.GetFace(i);
    const Point3d centre = CentreOf(points, face.Corners());
    for (const IndexPair edge : face.Edges()) {
      // The volumes are signed and add up over the faces. A triangular face that holds the apex
      // adds nothing, because its tetrahedra are flat, and neither does a collapsed edge.
      volume += TetVolume(centre, points[edge.i2], points[edge.i1], apex);
    }
  }
  return volume;
}

/// The right-hand normal, as long as the element's area.
Vec3d AreaVectorOf(const Array<Point3d>& points, const SurfaceElement& element) {
  const Point3d& origin = points[element.PNum(1)];
  Vec3d area;
  for (const IndexPair edge : element.Edges()) {
    // A fan about corner 1, whose two edges add zero. For the unit square the other two edges add
    // 0.5 each. At a reflex corner, parts of opposite sign cancel correctly.
    area += 0.5 * Cross(points[edge.i1] - origin, points[edge.i2] - origin);
  }
  return area;
}

double AreaOf(const Array<Point3d>& points, const SurfaceElement& element) {
  // Only z counts, as the mesh lies in the plane; a clockwise element gets a negative area and is
  // rejected.
  return AreaVectorOf(points, element).z;
}

template <typename AnyElement, typename Measure>
bool AllArePositive(const Mesh& mesh, const Array<AnyElement>& elements, Measure measureOf,
                    const char* measureName) {
  bool hasElements = false;
  for (const int i : elements.Indices()) {
    if (elements[i].IsDeleted()) continue;
    hasElements = true;
    if (const double measure = measureOf(mesh.points, elements[i]); !IsPositive(measure)) {
      return Reject("element ", i, " at ", CentreOf(mesh.points, elements[i].Corners()), " has ",
                    measureName, " ", measure);
    }
  }
  // A mesh whose elements are all deleted fails like an empty one.
  return hasElements || Reject("it has no elements");
}

// Catches tetrahedra whose volume is positive, and so passes `AllArePositive`, but tiny for their
// longest edge.
bool NoneIsFlat(const Mesh& mesh) {
  for (const int i : mesh.volumeElements.Indices()) {
    const Element& element = mesh.volumeElements[i];
    if (element.IsDeleted() || !IsFlatTet(mesh.points, element)) continue;
    return Reject("tetrahedron ", i, " at ", CentreOf(mesh.points, element.Corners()),
                  " is flat, with volume ", VolumeOf(mesh.points, element));
  }
  return true;
}

/// One side of a face (in the plane: of an edge), and the element that claims it.
struct Side {
  // Two sides belong together when their places are equal. `operator<` compares these members
  // first, so sorting brings such sides next to each other. The tuple holds references and must
  // not outlive the `Side`.
  auto Place() const { return std::tie(corners, domain); }
  bool operator<(const Side& other) const {
    return std::tie(corners, domain, isBack, element) <
           std::tie(other.corners, other.domain, other.isBack, other.element);
  }

  IndexQuad corners;  // the same from both sides
  int domain;
  bool isBack;
  int element;  // negative for a surface element in a volume mesh
};

/// Prisms and quadrilaterals may have collapsed edges; a face that is left without area has no
/// sides.
void AddSide(std::vector<Side>& sides, IndexQuad face, int domain, int element) {
  if (face.i4 != 0) {
    std::array<int, 4> ring{};
    int count = 0;
    for (int k = 1; k <= 4; ++k) {
      // Drops a corner that equals the next one round the ring: 5 5 7 9 leaves 5 7 9 and a
      // trailing 0, which is a triangle and can pair with the triangular face of a neighbour.
      if (face[k] != face[k % 4 + 1]) ring[count++] = face[k];
    }
    if (count < 3) return;
    face = SmallestFirst({ring[0], ring[1], ring[2], ring[3]});
  } else if (face.i1 == face.i2 || face.i2 == face.i3 || face.i3 == face.i1) {
    return;
  }
  const IndexQuad back = OtherSide(face);
  // Both neighbours store the smaller of the two numberings, so their corners agree, and `isBack`
  // tells which of them sees the face the other way round.
  sides.push_back({std::min(face, back), domain, back < face, element});
}

bool RejectSide(const Mesh& mesh, const Side& side, const char* fault) {
  std::vector<int> nodes;
  // A zero ends the corners: an edge has two, a triangle three.
  for (int k = 1; k <= 4 && side.corners[k] != 0; ++k) nodes.push_back(side.corners[k]);
  return Reject(nodes.size() == 2 ? "an edge of " : "a face of ",
                side.element < 0 ? "surface element " : "element ", std::abs(side.element), " at ",
                CentreOf(mesh.points, nodes), " in domain ", side.domain, " ", fault);
}

/// Whether the sides come in opposite pairs, but for those that `mayBeAlone`.
template <typename Predicate>
bool SidesPairUp(const Mesh& mesh, std::vector<Side>& sides, Predicate mayBeAlone) {
  // Sorting gathers all sides of one place into a run, which the loop then takes as a whole.
  std::sort(sides.begin(), sides.end());
  for (auto first = sides.begin(); first != sides.end();) {
    const auto last = std::find_if(
        first, sides.end(), [&](const Side& side) { return side.Place() != first->Place(); });
    const auto count = last - first;
    if (count == 1 && !mayBeAlone(*first)) return RejectSide(mesh, *first, "is open");
    if (count > 2 || (count == 2 && first[0].isBack == first[1].isBack)) {
      // Among three or more sides, two must share a direction. As `isBack` follows the place in
      // the sort order, the second side of the run is always one of those that repeat.
      return RejectSide(mesh, first[1], "is used twice from the same side");
    }
    first = last;
  }
  return true;
}

// Surface elements enter as sides too and close the boundary, so no side may stand alone. Pairing
// is within one domain, hence a face between two domains needs a surface side in each. Surface
// elements get negative numbers to tell them apart in the message.
bool FacesMatch(const Mesh& mesh) {
  const FacesByPoint faces(mesh, 0);
  std::vector<Side> sides;
  for (const int point : mesh.points.Indices()) {
    sides.clear();
    faces.ForEachSurfaceSide(
        point, [&](const IndexQuad& face, int domain, int i) { AddSide(sides, face, domain, -i); });
    faces.ForEachElementFace(
        point, [&](const IndexQuad& face, int domain, int i) { AddSide(sides, face, domain, i); });
    if (!SidesPairUp(mesh, sides, [](const Side& /*side*/) { return false; })) return false;
  }
  return true;
}

bool EdgesMatch(const Mesh& mesh) {
  // Each segment starts as not met and is marked when an element has its edge; whatever stays
  // unmarked bounds nothing.
  IndexMap<IndexPair, bool> isSegmentMet;
  for (const Segment& segment : mesh.segments) {
    if (!segment.IsDeleted()) isSegmentMet.Set(IndexPair(segment.p1, segment.p2).Sorted(), false);
  }

  std::vector<Side> sides;
  for (const int i : mesh.surfaceElements.Indices()) {
    const SurfaceElement& element = mesh.surfaceElements[i];
    if (element.IsDeleted()) continue;
    for (const IndexPair edge : element.Edges()) {
      if (edge.i1 == edge.i2) continue;
      const IndexPair key = edge.Sorted();
      if (bool* const isMet = isSegmentMet.Find(key)) *isMet = true;
      // The edge 8 3 is stored as 3 8 with `isBack` true, and its neighbour's 3 8 with `isBack`
      // false, so the two pair up.
      sides.push_back({{key.i1, key.i2, 0, 0}, mesh.SurfaceOfFace(element.index), key != edge, i});
    }
  }
  // Only an edge with a segment may have an element on one side alone, be it the outer boundary or
  // the border between two domains.
  const auto isSegment = [&](const Side& side) {
    return isSegmentMet.Used({side.corners.i1, side.corners.i2});
  };
  if (!SidesPairUp(mesh, sides, isSegment)) return false;

  for (const int i : mesh.segments.Indices()) {
    const Segment& segment = mesh.segments[i];
    // `Find` cannot return null here, because every segment that is not deleted was entered above;
    // the test for deletion must come first.
    if (segment.IsDeleted() || *isSegmentMet.Find(IndexPair(segment.p1, segment.p2).Sorted())) {
      continue;
    }
    return Reject("segment ", i, " at ", CentreOf(mesh.points, std::array{segment.p1, segment.p2}),
                  " bounds no element");
  }
  return true;
}

// Elements can match edge to edge and still cover those of another domain, which `EdgesMatch`
// cannot see.
bool NoneOverlap(const Mesh& mesh) {
  const std::optional<IndexPair> pair = FindPlanarOverlap(mesh);
  if (!pair) return true;
  const SurfaceElement& first = mesh.surfaceElements[pair->i1];
  const SurfaceElement& second = mesh.surfaceElements[pair->i2];
  return Reject("domain ", mesh.SurfaceOfFace(first.index), " overlaps domain ",
                mesh.SurfaceOfFace(second.index), " near ", CentreOf(mesh.points, first.Corners()));
}

bool HasPositiveVolume(const Array<Point3d>& points, const Element& element) {
  if (!IsPositive(VolumeOf(points, element))) return false;
  for (int ip = 1; element.type == ElementType::Tet10 && ip <= element.GetNIP(); ++ip) {
    // The middle nodes can fold a ten-node tetrahedron whose total volume is still positive, so
    // each integration point is tested. A valid element has negative determinants here, hence the
    // minus sign.
    if (!IsPositive(-element.CalcJacobianDeterminant(ip, points))) return false;
  }
  return true;
}

}  // namespace

bool IsFlatTet(const Array<Point3d>& points, const Element& element) {
  if (element.NumCorners() != 4) return false;
  double longest = 0;
  for (int i = 1; i <= 4; ++i) {
    for (int j = i + 1; j <= 4; ++j) {
      longest = std::max(longest, Dist(points[element.PNum(i)], points[element.PNum(j)]));
    }
  }
  // With a longest edge of 2, the limit is 8e-6. A negative volume counts as flat too.
  return element.CalcVolume(points) < flatVolumeRatio * longest * longest * longest;
}

int CountElementsSpoiledBy(const Array<Point3d>& moved, const Mesh& mesh) {
  int count = 0;
  for (const Element& element : mesh.volumeElements) {
    if (element.IsDeleted()) continue;
    // An element that was already invalid is not counted, only one that the move has spoiled.
    if (!HasPositiveVolume(moved, element) && HasPositiveVolume(mesh.points, element)) ++count;
  }
  for (const SurfaceElement& element : mesh.surfaceElements) {
    if (element.IsDeleted()) continue;
    const Vec3d before = AreaVectorOf(mesh.points, element).Normalized();
    // An element without area before the move has no direction to compare and is skipped.
    // Otherwise the new area vector must keep a positive part along the old normal, so a turn of
    // 90 degrees or more counts as spoiled.
    if (before != Vec3d() && !IsPositive(before * AreaVectorOf(moved, element))) ++count;
  }
  return count;
}

bool VerifyMesh(const Mesh& mesh) {
  if (!AllNumbersExist(mesh)) return false;
  // Any dimension other than 2 is checked as a volume mesh.
  if (mesh.dimension == 2) {
    return AllArePositive(mesh, mesh.surfaceElements, AreaOf, "area") && EdgesMatch(mesh) &&
           NoneOverlap(mesh);
  }
  return AllArePositive(mesh, mesh.volumeElements, VolumeOf, "volume") && NoneIsFlat(mesh) &&
         FacesMatch(mesh);
}

}  // namespace kelmor
