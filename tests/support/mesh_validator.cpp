/*
 * Judges a mesh by building the oriented faces or edges of each domain and requiring that they
 * cancel in opposite pairs. The matcher first checks point and face numbers, then builds a
 * `FaceGeometry`, which records the middle node of every curved edge, and only then runs the check
 * for volume, surface or planar meshes. Those checks feed canonical rings into `Sides`, which
 * reports a ring used twice or left without its reverse. The first fault found becomes a text, and
 * an empty text means success. The measuring functions at the end use the same geometry but skip
 * the number check, so they need a mesh whose numbers are in range.
 */
#include "tests/support/mesh_validator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace kelmor {
namespace {

/// The corners of an oriented face or edge.
using Ring = std::vector<int>;
using Edge = std::pair<int, int>;
using Triangle = std::array<Point3d, 3>;

/// Empty when all is well.
using Fault = std::string;

template <typename... Parts>
Fault Describe(const Parts&... parts) {
  std::ostringstream text;
  (text << ... << parts);
  return text.str();
}

// Takes the first `np` entries of `pnum`, middle nodes included. A deleted record yields a ring
// that starts with 0, which callers test for.
template <typename AnyElement>
Ring NodesOf(const AnyElement& element) {
  return {element.pnum.begin(), element.pnum.begin() + element.np};
}

Edge Undirected(int a, int b) { return {std::min(a, b), std::max(a, b)}; }

/// Without collapsed edges, and from its smallest corner; empty when no face is left.
Ring Canonical(Ring ring) {
  // Rotation keeps the direction, so two rings are equal exactly when they run round the same
  // corners the same way. For example, {5, 3, 3, 7} loses its repeated 3 and becomes {3, 7, 5},
  // whereas the opposite side gives {3, 5, 7}.
  ring.erase(std::unique(ring.begin(), ring.end()), ring.end());
  if (ring.size() > 1 && ring.front() == ring.back()) ring.pop_back();
  if (ring.size() < 3) return {};
  std::rotate(ring.begin(), std::min_element(ring.begin(), ring.end()), ring.end());
  return ring;
}

Ring Backwards(const Ring& ring) {
  Ring backwards(ring.rbegin(), ring.rend());
  // An edge must bypass `Canonical`, which would return an empty ring for fewer than three
  // corners. Its order is its direction, so {4, 9} simply becomes {9, 4}.
  return ring.size() == 2 ? backwards : Canonical(backwards);
}

Ring FaceOf(const SurfaceElement& element) {
  Ring ring = NodesOf(element);
  // A six-node triangle lists its corners first. The middle nodes are dropped here and looked up
  // by edge in `FaceGeometry`.
  if (ring.size() == 6) ring.resize(3);
  return Canonical(ring);
}

/// The faces with their normals pointing out of the element.
std::vector<Ring> OutwardFaces(const Element& element) {
  const auto& p = element.pnum;
  std::vector<Ring> faces;
  if (element.np == 4 || element.np == 10) {
    faces = {{p[0], p[1], p[2]}, {p[1], p[0], p[3]}, {p[2], p[1], p[3]}, {p[0], p[2], p[3]}};
  } else if (element.np == 5) {
    faces = {{p[0], p[1], p[2], p[3]}};
    // Each side runs along its base edge against the base: the base goes from p[0] to p[1], the
    // first side from p[1] to p[0]. Neighbouring faces of a consistently oriented element must
    // oppose each other like this.
    for (int k = 0; k < 4; ++k) faces.push_back({p[(k + 1) % 4], p[k], p[4]});
  } else if (element.np == 6) {
    faces = {{p[0], p[1], p[2]}, {p[5], p[4], p[3]}};
    for (int k = 0; k < 3; ++k)
      faces.push_back({p[(k + 1) % 3], p[k], p[k + 3], p[(k + 1) % 3 + 3]});
  } else if (element.np == 8) {
    faces = {{p[0], p[1], p[2], p[3]}, {p[7], p[6], p[5], p[4]}};
    for (int k = 0; k < 4; ++k)
      faces.push_back({p[(k + 1) % 4], p[k], p[k + 4], p[(k + 1) % 4 + 4]});
  }
  // Elements with repeated corners are allowed. A quadrilateral with one collapsed edge becomes a
  // triangle that can match a neighbour's triangle, and a face that collapses to an edge is
  // removed.
  for (Ring& face : faces) face = Canonical(face);
  std::erase(faces, Ring());
  return faces;
}

// The angle lies between 0 and 180. Using both the cross and the dot product keeps it accurate
// near the two ends, where an arc cosine would lose digits.
double Degrees(const Vec3d& a, const Vec3d& b) {
  return std::atan2(Cross(a, b).Length(), a * b) * 180 / std::numbers::pi;
}

/// The geometry of the faces of a mesh whose point numbers are in range.
class FaceGeometry {
public:
  // Keeps a reference to the mesh's points, so the mesh must outlive this object. All middle nodes
  // are claimed before any edge is tested for straightness; otherwise the result would depend on
  // the order of the elements.
  explicit FaceGeometry(const Mesh& mesh) : points(mesh.points) {
    for (const Element& element : mesh.volumeElements) {
      if (element.pnum[0] == 0 || element.np != 10) continue;
      // The middle nodes follow the corner pairs 0-1, 0-2, 0-3, 1-2, 1-3, 2-3, so `pnum[4]`
      // belongs to the first pair and `pnum[9]` to the last.
      for (int a = 0, middle = 4; a < 4; ++a) {
        for (int b = a + 1; b < 4; ++b)
          Claim(element.pnum[a], element.pnum[b], element.pnum[middle++]);
      }
    }
    for (const SurfaceElement& element : mesh.surfaceElements) {
      if (element.pnum[0] == 0 || element.np != 6) continue;
      const auto& p = element.pnum;
      // Middle node k + 3 lies opposite corner k: `p[3]` is between `p[1]` and `p[2]`.
      for (int k = 0; k < 3; ++k) Claim(p[(k + 1) % 3], p[(k + 2) % 3], p[k + 3]);
    }
    // A straight edge beside a curved one leaves a gap or an overlap between their elements.
    for (const Element& element : mesh.volumeElements) {
      if (element.pnum[0] != 0 && element.np != 10) {
        for (const Ring& face : OutwardFaces(element)) ExpectStraight(face);
      }
    }
    for (const SurfaceElement& element : mesh.surfaceElements) {
      if (element.pnum[0] != 0 && element.np != 6) ExpectStraight(FaceOf(element));
    }
  }

  const Fault& MiddleNodeFault() const { return fault; }

  /// Of the cone from `apex` over the face; positive when the normal points away from the apex.
  double ConeVolume(const Ring& face, const Point3d& apex) const {
    // Adds the signed volumes of the tetrahedra from the apex to the flat triangles. With the apex
    // at the origin and the corners (1,0,0), (0,1,0), (0,0,1) the result is 1/6; reversing the
    // face gives -1/6. Over a closed surface the choice of apex cancels out.
    double volume = 0;
    for (const auto& [a, b, c] : Flatten(face))
      volume += (a - apex) * Cross(b - apex, c - apex) / 6;
    return volume;
  }

  double VolumeOf(const Element& element) const {
    double volume = 0;
    // Faces through the apex are kept in the sum: a flat one adds nothing, but a curved or warped
    // one does.
    for (const Ring& face : OutwardFaces(element))
      volume += ConeVolume(face, points[element.pnum[0]]);
    return volume;
  }

  double AreaOf(const Ring& face) const {
    double area = 0;
    for (const auto& [a, b, c] : Flatten(face)) area += Cross(b - a, c - a).Length() / 2;
    return area;
  }

  double AreaFromAbove(const Ring& face) const {
    double area = 0;
    // Half the z component of the cross product is positive for a counter-clockwise triangle and
    // negative for a clockwise one.
    for (const auto& [a, b, c] : Flatten(face)) area += Cross(b - a, c - a).z / 2;
    return area;
  }

private:
  void ExpectStraight(const Ring& face) {
    for (std::size_t k = 0; k < face.size() && fault.empty(); ++k) {
      const Edge edge = Undirected(face[k], face[(k + 1) % face.size()]);
      if (middles.contains(edge)) {
        fault = Describe("the edge ", edge.first, "-", edge.second,
                         " has a middle node in one element and none in another");
      }
    }
  }

  void Claim(int a, int b, int middle) {
    // `try_emplace` leaves an earlier entry in place and returns it, so the first claim is what
    // later ones are compared with. The undirected key lets elements that run along the edge in
    // opposite directions meet.
    if (middles.try_emplace(Undirected(a, b), middle).first->second != middle) {
      fault = Describe("the edge ", a, "-", b, " has two middle nodes");
    }
  }

  /// Flat triangles that stand for the face, the same ones from either side.
  std::vector<Triangle> Flatten(const Ring& face) const {
    if (face.empty()) return {};
    const Point3d a = points[face[0]];
    const Point3d b = points[face[1]];
    const Point3d c = points[face[2]];
    // Splitting round a centre avoids choosing a diagonal, which two neighbours could choose
    // differently. With corners at heights 0, 0, 1, 0 one diagonal of a unit square passes the
    // middle at height 0.5 and the other at 0.
    if (face.size() == 4) {
      const Point3d d = points[face[3]];
      const Point3d m = Center(a, b, c, d);
      return {{a, b, m}, {b, c, m}, {c, d, m}, {d, a, m}};
    }
    // Once the mesh has any middle node, straight triangles are split in four as well. This does
    // not change their shape, because `Middle` falls back to the centre of the edge.
    if (middles.empty()) return {{a, b, c}};
    const Point3d ab = Middle(face[0], face[1]);
    const Point3d bc = Middle(face[1], face[2]);
    const Point3d ca = Middle(face[2], face[0]);
    return {{a, ab, ca}, {ab, b, bc}, {ca, bc, c}, {ab, bc, ca}};
  }

  Point3d Middle(int a, int b) const {
    const auto middle = middles.find(Undirected(a, b));
    return middle == middles.end() ? Center(points[a], points[b]) : points[middle->second];
  }

  const Array<Point3d>& points;
  std::map<Edge, int> middles;
  Fault fault;
};

/// The oriented faces or edges that have been seen, by domain.
class Sides {
public:
  // Faces must arrive in canonical form, or the same face could be stored under two names. Empty
  // rings, left by collapsed faces, are ignored, and only the first duplicate is remembered.
  void Add(int domain, const Ring& ring) {
    if (!ring.empty() && !seen.emplace(domain, ring).second && fault.empty()) {
      fault = Describe(Name(domain, ring), " is used twice from the same side");
    }
  }
  // Face {1, 4, 2} adds the directed edges {1, 4}, {4, 2} and {2, 1}. A neighbour with the same
  // orientation runs along the shared edge the other way.
  void AddEdgesOf(int domain, const Ring& face) {
    for (std::size_t k = 0; k < face.size(); ++k)
      Add(domain, {face[k], face[(k + 1) % face.size()]});
  }

  const Fault& Doubled() const { return fault; }

  std::vector<std::pair<int, Ring>> Unmatched() const {
    std::vector<std::pair<int, Ring>> unmatched;
    for (const auto& [domain, ring] : seen) {
      // The reverse must occur in the same domain, so a face or edge between two domains does not
      // cancel by itself.
      if (!seen.contains({domain, Backwards(ring)})) unmatched.emplace_back(domain, ring);
    }
    return unmatched;
  }

  Fault DoubledOrOpen() const {
    const auto open = Unmatched();
    // A ring used twice is reported ahead of an open one. When neither occurs, the returned
    // `fault` is empty.
    if (!fault.empty() || open.empty()) return fault;
    return Describe(Name(open[0].first, open[0].second), " is open, one of ", open.size());
  }

private:
  static std::string Name(int domain, const Ring& ring) {
    return Describe(testing::PrintToString(ring), " in domain ", domain);
  }

  std::set<std::pair<int, Ring>> seen;
  Fault fault;
};

/// Calls visit(domain, face) for each side of a surface element, the normal pointing outwards.
template <typename Visitor>
void ForEachBoundaryFace(const Mesh& mesh, Visitor visit) {
  for (const SurfaceElement& element : mesh.surfaceElements) {
    if (element.pnum[0] == 0) continue;
    const FaceDescriptor& face = mesh.faceDescriptors[element.index];
    // The stored normal points out of `domin`, so the face is reversed for `domout`. An element
    // between domains 1 and 2 is visited twice, and a side with domain 0 is skipped.
    if (face.domin != 0) visit(face.domin, FaceOf(element));
    if (face.domout != 0) visit(face.domout, Backwards(FaceOf(element)));
  }
}

// Has to run before anything else, since the other checks index points and face descriptors
// without testing the range. Middle nodes are checked along with the corners.
Fault NumberingFault(const Mesh& mesh) {
  std::vector<Ring> records;
  for (const Element& element : mesh.volumeElements) records.push_back(NodesOf(element));
  for (const Segment& segment : mesh.segments) records.push_back({segment.p1, segment.p2});
  for (const SurfaceElement& element : mesh.surfaceElements) {
    records.push_back(NodesOf(element));
    if (element.pnum[0] != 0 && !mesh.faceDescriptors.InRange(element.index)) {
      return Describe("the face ", element.index, " does not exist");
    }
  }
  for (const Ring& nodes : records) {
    if (nodes[0] == 0) continue;
    for (const int point : nodes) {
      if (!mesh.points.InRange(point)) return Describe("the point ", point, " does not exist");
      if (!IsFinite(mesh.points[point])) return Describe("the point ", point, " is not finite");
    }
  }
  return {};
}

Fault VolumeFault(const Mesh& mesh, const FaceGeometry& geometry) {
  Sides sides;
  bool isEmpty = true;
  for (const int i : mesh.volumeElements.Indices()) {
    const Element& element = mesh.volumeElements[i];
    if (element.pnum[0] == 0) continue;
    isEmpty = false;
    const double volume = geometry.VolumeOf(element);
    // Written as a negation so that a NaN is reported too.
    if (!(volume > 0)) return Describe("element ", i, " has volume ", volume);
    for (const Ring& face : OutwardFaces(element)) sides.Add(element.index, face);
  }
  if (isEmpty) return "it has no elements";
  // The surface element has the same outward orientation as the volume face it covers, so it is
  // added reversed to cancel it. A face {1, 2, 3} meets {1, 3, 2}. A missing surface element
  // leaves the volume face open, and one without a volume element behind it is itself left open.
  ForEachBoundaryFace(mesh,
                      [&](int domain, const Ring& face) { sides.Add(domain, Backwards(face)); });
  return sides.DoubledOrOpen();
}

Fault SurfaceFault(const Mesh& mesh, const FaceGeometry& geometry) {
  for (const int i : mesh.surfaceElements.Indices()) {
    const SurfaceElement& element = mesh.surfaceElements[i];
    if (element.pnum[0] != 0 && !(geometry.AreaOf(FaceOf(element)) > 0)) {
      return Describe("surface element ", i, " has no area");
    }
  }
  Sides sides;
  std::map<int, double> volumes;
  ForEachBoundaryFace(mesh, [&](int domain, const Ring& face) {
    sides.AddEdgesOf(domain, face);
    // Point 1 is a common apex for all faces. The sums mean a volume only if the surface is
    // closed, which is why they are tested after `DoubledOrOpen`.
    volumes[domain] += geometry.ConeVolume(face, mesh.points[1]);
  });
  if (volumes.empty()) return "it has no elements";
  if (Fault fault = sides.DoubledOrOpen(); !fault.empty()) return fault;
  for (const auto& [domain, volume] : volumes) {
    if (!(volume > 0)) return Describe("domain ", domain, " has volume ", volume);
  }
  return {};
}

Fault PlanarFault(const Mesh& mesh, const FaceGeometry& geometry) {
  Sides sides;
  bool isEmpty = true;
  for (const int i : mesh.surfaceElements.Indices()) {
    const SurfaceElement& element = mesh.surfaceElements[i];
    if (element.pnum[0] == 0) continue;
    isEmpty = false;
    const double area = geometry.AreaFromAbove(FaceOf(element));
    if (!(area > 0)) return Describe("element ", i, " has area ", area);
    for (const int point : NodesOf(element)) {
      if (mesh.points[point].z != 0) return Describe("the point ", point, " is off the plane");
    }
    sides.AddEdgesOf(mesh.faceDescriptors[element.index].surfnr, FaceOf(element));
  }
  if (isEmpty) return "it has no elements";
  if (!sides.Doubled().empty()) return sides.Doubled();

  // An edge between two domains is unmatched in both, and the undirected set merges the two into
  // one outline edge. One segment is then enough to cover it.
  std::set<Edge> outline;
  for (const auto& [domain, edge] : sides.Unmatched()) outline.insert(Undirected(edge[0], edge[1]));
  std::set<Edge> segments;
  for (const Segment& segment : mesh.segments) {
    if (segment.p1 != 0) segments.insert(Undirected(segment.p1, segment.p2));
  }
  for (const Edge& edge : outline) {
    if (!segments.contains(edge))
      return Describe("the edge ", edge.first, "-", edge.second, " is open");
  }
  // Every outline edge has a segment by now, so a difference can only be a surplus segment.
  return outline == segments ? "" : "a segment is not on the outline of a domain";
}

MATCHER_P2(IsWithoutFault, kind, findFault, Describe(negation ? "is not " : "is ", kind)) {
  // The order matters: numbers in range make building the geometry possible, and agreed middle
  // nodes give every edge a single shape before `findFault` measures anything.
  Fault fault = NumberingFault(arg);
  if (fault.empty()) {
    const FaceGeometry geometry(arg);
    fault =
        geometry.MiddleNodeFault().empty() ? findFault(arg, geometry) : geometry.MiddleNodeFault();
  }
  *result_listener << fault;
  return fault.empty();
}

}  // namespace

testing::Matcher<const Mesh&> IsValidVolumeMesh() {
  return IsWithoutFault("a valid volume mesh", &VolumeFault);
}

testing::Matcher<const Mesh&> IsClosedSurfaceMesh() {
  return IsWithoutFault("a closed surface mesh", &SurfaceFault);
}

testing::Matcher<const Mesh&> IsValidPlanarMesh() {
  return IsWithoutFault("a valid planar mesh", &PlanarFault);
}

double Volume(const Mesh& mesh, int domain) {
  const FaceGeometry geometry(mesh);
  double volume = 0;
  for (const Element& element : mesh.volumeElements) {
    if (element.pnum[0] != 0 && (domain == 0 || element.index == domain)) {
      volume += geometry.VolumeOf(element);
    }
  }
  return volume;
}

double EnclosedVolume(const Mesh& mesh, int domain) {
  const FaceGeometry geometry(mesh);
  double volume = 0;
  // With domain 0, a face between two domains is visited from both sides with opposite signs and
  // cancels, leaving the volume within the outer surface.
  ForEachBoundaryFace(mesh, [&](int behind, const Ring& face) {
    if (domain == 0 || behind == domain) volume += geometry.ConeVolume(face, mesh.points[1]);
  });
  return volume;
}

// Counts each surface element once, even when it has a domain on both sides.
double Area(const Mesh& mesh, int surfnr) {
  const FaceGeometry geometry(mesh);
  double area = 0;
  for (const SurfaceElement& element : mesh.surfaceElements) {
    if (element.pnum[0] == 0) continue;
    if (surfnr != 0 && mesh.faceDescriptors[element.index].surfnr != surfnr) continue;
    // In the plane the signed area is exact also for a quadrilateral that is not convex.
    const Ring face = FaceOf(element);
    area += mesh.dimension == 2 ? geometry.AreaFromAbove(face) : geometry.AreaOf(face);
  }
  return area;
}

double MinDihedralAngle(const Mesh& mesh) {
  double least = 180;
  for (const Element& element : mesh.volumeElements) {
    if (element.pnum[0] == 0 || (element.np != 4 && element.np != 10)) continue;
    std::vector<Vec3d> normals;
    for (const Ring& face : OutwardFaces(element)) {
      const Point3d& origin = mesh.points[face[0]];
      const Vec3d normal = Cross(mesh.points[face[1]] - origin, mesh.points[face[2]] - origin);
      // The angle inside the element is 180 degrees less the angle between the outward normals: in
      // a regular tetrahedron these are about 109.5 degrees apart, which gives 70.5. Each pair of
      // faces is compared once. Curved tetrahedra are measured by their corners alone, and without
      // tetrahedra the result stays 180.
      for (const Vec3d& other : normals) least = std::min(least, 180 - Degrees(normal, other));
      normals.push_back(normal);
    }
  }
  return least;
}

double MinSurfaceAngle(const Mesh& mesh) {
  double least = 180;
  for (const SurfaceElement& element : mesh.surfaceElements) {
    if (element.pnum[0] == 0) continue;
    const Ring face = FaceOf(element);
    for (std::size_t k = 0; k < face.size(); ++k) {
      const auto corner = [&](std::size_t step) {
        return mesh.points[face[(k + step) % face.size()]];
      };
      // The angle is taken at `corner(1)`, between the edges to its two neighbours; the modulo
      // closes the ring for the last corners.
      least = std::min(least, Degrees(corner(0) - corner(1), corner(2) - corner(1)));
    }
  }
  return least;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of `Mesh`.
// The counts include deleted records.
void PrintTo(const Mesh& mesh, std::ostream* out) {
  *out << "a mesh of " << mesh.points.Size() << " points, " << mesh.segments.Size() << " segments, "
       << mesh.surfaceElements.Size() << " surface and " << mesh.volumeElements.Size()
       << " volume elements";
}

}  // namespace kelmor
