#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <ostream>
#include <span>
#include <vector>

#include "foundation/containers/bit_array.h"
#include "foundation/geometry/intersection.h"
#include "foundation/messages/job_status.h"
#include "foundation/messages/messages.h"
#include "foundation/search/search_tree.h"
#include "mesh/mesh.h"

namespace kelmor {
namespace {

constexpr double degreesPerRadian = 180 / std::numbers::pi;

// The share of its extent by which an element's box is widened for the overlap search.
constexpr double overlapBoxMargin = 0.1;

TriangleCorners FirstTriangle(const Mesh& mesh, const SurfaceElement& element) {
  return {mesh.points[element.PNum(1)], mesh.points[element.PNum(2)], mesh.points[element.PNum(3)]};
}

void ReportOverlap(const Mesh& mesh, int first, int second) {
  PrintWarning("Intersecting elements", first, " and ", second);
  std::ostream& out = *debugOut;
  out << "Intersecting: \nopenelement " << first << " with open element " << second << '\n';
  for (const int i : {first, second}) {
    for (const int point : mesh.surfaceElements[i].Points().first(3)) out << point << "  ";
    out << '\n';
  }
  for (const int i : {first, second}) {
    for (const Point3d& p : FirstTriangle(mesh, mesh.surfaceElements[i])) out << p << "   ";
    out << '\n';
  }
}

/// Calls `visit(i, j)`, in both orders, for the live surface elements whose boxes come close,
/// until it answers true.
template <typename Visit>
void ForEachNearPair(const Mesh& mesh, const Visit& visit) {
  BoxSearchTree tree(mesh.GetBox());
  for (const int i : mesh.surfaceElements.Indices()) {
    if (mesh.surfaceElements[i].IsDeleted()) continue;
    const Box3d box = BoxOfNodes(mesh.surfaceElements[i], mesh.points);
    const Vec3d margin = overlapBoxMargin * (box.PMax() - box.PMin());
    tree.Insert(Box3d(box.PMin() - margin, box.PMax() + margin), i);
  }

  Array<int> near;
  for (const int i : mesh.surfaceElements.Indices()) {
    JobPause::Offer();  // no early end: half a search would pass for "no overlap"
    const SurfaceElement& element = mesh.surfaceElements[i];
    if (element.IsDeleted()) continue;
    tree.GetIntersecting(BoxOfNodes(element, mesh.points), near);
    for (const int j : near) {
      if (visit(i, j)) return;
    }
  }
}

/// The triangles that make up a surface element: a quadrilateral is cut at its first corner.
std::vector<TriangleCorners> Triangles(const Mesh& mesh, const SurfaceElement& element) {
  std::vector<TriangleCorners> triangles{FirstTriangle(mesh, element)};
  if (element.NumCorners() == 4) {
    triangles.push_back(
        {mesh.points[element.PNum(1)], mesh.points[element.PNum(3)], mesh.points[element.PNum(4)]});
  }
  return triangles;
}

/// Whether two surface elements, were they to lie in one plane, would take the same side of it for
/// the inside of a domain. Two bodies that touch face to face take opposite sides.
bool ClaimTheSameSide(const Mesh& mesh, int first, int second) {
  const auto sides = [&](int i) {
    const SurfaceElement& element = mesh.surfaceElements[i];
    const bool hasFace = mesh.faceDescriptors.InRange(element.index);
    const FaceDescriptor face = hasFace ? mesh.faceDescriptors[element.index] : FaceDescriptor();
    const TriangleCorners t = FirstTriangle(mesh, element);
    return std::pair{Cross(t[1] - t[0], t[2] - t[0]), std::array{face.domin, face.domout}};
  };
  const auto [normal, domains] = sides(first);
  auto [otherNormal, otherDomains] = sides(second);
  if (normal * otherNormal < 0) std::swap(otherDomains[0], otherDomains[1]);
  return (domains[0] != 0 && otherDomains[0] != 0) || (domains[1] != 0 && otherDomains[1] != 0);
}

/// For each point, a number that the points of one connected piece of the surface share; 0 for a
/// point of no surface element.
Array<int> ShellOfPoint(const Mesh& mesh) {
  Array<int> parent;
  parent.Assign(mesh.points.Size(), 0);
  const auto root = [&](int p) {
    while (parent[p] != p) p = parent[p] = parent[parent[p]];
    return p;
  };
  for (const SurfaceElement& element : mesh.surfaceElements) {
    if (element.IsDeleted()) continue;
    for (const int p : element.Corners()) {
      if (parent[p] == 0) parent[p] = p;
    }
    for (const int p : element.Corners()) {
      const int a = root(p);
      const int b = root(element.PNum(1));
      parent[std::max(a, b)] = std::min(a, b);
    }
  }
  for (const int p : parent.Indices()) {
    if (parent[p] != 0) parent[p] = root(p);
  }
  return parent;
}

/// The domains on the two sides of a surface element: first the one that its normal points away
/// from, then the one it points to. An element without a face descriptor has 0 on both.
std::array<int, 2> DomainsOf(const Mesh& mesh, const SurfaceElement& element) {
  if (!mesh.faceDescriptors.InRange(element.index)) return {0, 0};
  const FaceDescriptor& face = mesh.faceDescriptors[element.index];
  return {face.domin, face.domout};
}

/// Where three or more elements meet at an edge, the domain between two that are neighbours round
/// it must be the one that each of them has on that side. Where bodies that share points cross
/// along edges of both, no two elements pass through each other, yet round such an edge the
/// elements of the two bodies alternate, and neighbours disagree.
std::optional<Point3d> CrossingAtEdge(const Mesh& mesh) {
  struct Wing {
    std::pair<int, int> edge;  // its ends, the lower number first
    int apex = 0;              // the corner of the triangle off the edge
    Vec3d normal;
    std::array<int, 2> domains;
    double angle = 0;  // of the triangle round the edge
  };
  std::vector<Wing> wings;
  for (const SurfaceElement& element : mesh.surfaceElements) {
    if (element.IsDeleted()) continue;
    const std::array<int, 2> domains = DomainsOf(mesh, element);
    const int n = element.NumCorners();
    for (int first = 2; first < n; ++first) {  // a quadrilateral is cut at its first corner
      const std::array<int, 3> t{element.PNum(1), element.PNum(first), element.PNum(first + 1)};
      const Vec3d normal =
          Cross(mesh.points[t[1]] - mesh.points[t[0]], mesh.points[t[2]] - mesh.points[t[0]]);
      for (int i = 0; i < 3; ++i) {
        const auto [a, b] = std::minmax(t[i], t[(i + 1) % 3]);
        wings.push_back({{a, b}, t[(i + 2) % 3], normal, domains});
      }
    }
  }
  std::ranges::stable_sort(wings, {}, &Wing::edge);

  // Wings closer in angle than this coincide: two bodies that touch face to face, each with its
  // own wall. Which of the two faces a neighbour sees is then unknown, and the edge is left to the
  // search for overlaps.
  constexpr double sameAngle = 1e-9;
  for (auto begin = wings.begin(); begin != wings.end();) {
    const auto end = std::find_if(begin, wings.end(),
                                  [&](const Wing& wing) { return wing.edge != begin->edge; });
    const std::span<Wing> around(begin, end);
    begin = end;
    if (around.size() < 3) continue;
    const Point3d& a = mesh.points[around[0].edge.first];
    const Point3d& b = mesh.points[around[0].edge.second];
    const Vec3d axis = (b - a).Normalized();
    const Vec3d u = axis.GetNormal().Normalized();
    const Vec3d v = Cross(axis, u);
    // The domain on the side of a wing that faces the way the angle grows, or falls.
    const auto side = [&](const Wing& wing, bool growing) {
      const bool normalGrows = wing.normal * Cross(axis, mesh.points[wing.apex] - a) > 0;
      return wing.domains[normalGrows == growing ? 1 : 0];
    };
    for (Wing& wing : around) {
      const Vec3d out = mesh.points[wing.apex] - a;
      wing.angle = std::atan2(out * v, out * u);
    }
    std::ranges::stable_sort(around, {}, &Wing::angle);
    const auto next = [&](std::size_t i) -> const Wing& { return around[(i + 1) % around.size()]; };
    const auto coincides = [&](std::size_t i) {
      return std::abs(std::remainder(next(i).angle - around[i].angle, 2 * std::numbers::pi)) <=
             sameAngle;
    };
    bool coincident = false;
    for (std::size_t i = 0; i < around.size(); ++i) coincident = coincident || coincides(i);
    if (coincident) continue;
    for (std::size_t i = 0; i < around.size(); ++i) {
      if (side(around[i], true) != side(next(i), false)) return Center(a, b);
    }
  }
  return std::nullopt;
}

/// What a ray from a point tells of one shell: the domain of that shell at the point, which is the
/// side facing the point of the nearest element hit, and the domain around the shell, which is the
/// far side of the last one. Where two hits at the same place disagree, the ray has run through an
/// edge or a corner that it only grazes, and tells nothing.
class RayProbe {
public:
  /// A hit at `at` along the ray, of an element with these domains that the ray passes in the
  /// direction of its normal or against it.
  void Hit(double at, const std::array<int, 2>& domains, bool alongNormal) {
    const int behind = alongNormal ? domains[0] : domains[1];
    const int beyond = alongNormal ? domains[1] : domains[0];
    if (!nearest) {
      nearest = Extreme{at, behind};
      farthest = Extreme{at, beyond};
      return;
    }
    nearest->Take(at, behind, at < nearest->at);
    farthest->Take(at, beyond, at > farthest->at);
  }
  [[nodiscard]] bool Ambiguous() const {
    return nearest && (nearest->ambiguous || farthest->ambiguous);
  }
  /// Whether the point lies in a domain of the shell other than the one around it.
  [[nodiscard]] bool Inside() const { return nearest && nearest->domain != farthest->domain; }

private:
  // A share of the ray's length: hits closer than this are at one place.
  static constexpr double samePlace = 1e-9;

  struct Extreme {
    double at = 0;
    int domain = 0;
    bool ambiguous = false;

    void Take(double other, int otherDomain, bool better) {
      if (std::abs(other - at) <= samePlace) {
        ambiguous = ambiguous || otherDomain != domain;
      } else if (better) {
        *this = Extreme{other, otherDomain};
      }
    }
  };
  std::optional<Extreme> nearest;
  std::optional<Extreme> farthest;
};

/// The connected pieces of a surface, and where a point lies with respect to each of them.
class Shells {
public:
  explicit Shells(const Mesh& surface) : mesh(surface), shellOf(ShellOfPoint(surface)) {
    for (const SurfaceElement& element : mesh.surfaceElements) {
      if (element.IsDeleted()) continue;
      const int shell = shellOf[element.PNum(1)];
      for (const TriangleCorners& t : Triangles(mesh, element)) {
        pieces.push_back({t, DomainsOf(mesh, element), shell});
        piecesOf[shell].push_back(int(pieces.size()));
      }
      Box3d& box = boxes.try_emplace(shell, Box3d::Empty()).first->second;
      for (const int p : element.Corners()) box.AddPoint(mesh.points[p]);
    }
    for (auto& [shell, box] : boxes) {
      box.Increase(onSurface);
      boxTree.Insert(box, shell);
    }
    for (std::size_t k = 0; k < pieces.size(); ++k) pieceTree.Insert(BoxOf(pieces[k]), int(k) + 1);
  }

  [[nodiscard]] bool AreSeveral() const { return boxes.size() > 1; }
  [[nodiscard]] int Of(int point) const { return shellOf[point]; }
  [[nodiscard]] const Box3d& Box(int shell) const { return boxes.at(shell); }

  /// For each shell but `shell` whose box holds `p`: whether `p` lies inside it, or nothing when
  /// `p` lies on its surface or every ray only grazes it.
  std::map<int, std::optional<bool>> Around(const Point3d& p, int shell) {
    std::map<int, std::optional<bool>> inside;
    std::map<int, RayProbe> probes;
    boxTree.GetIntersecting(Box3d(p, p), near);
    for (const int other : near) {
      if (other == shell) continue;
      probes[other];
      inside[other];
    }
    if (!probes.empty()) LeaveOutShellsThrough(p, probes);

    for (const Vec3d& direction : rays) {
      if (probes.empty()) break;
      const Vec3d ray = 2 * size * direction.Normalized();
      for (auto& [other, probe] : probes) Cast(p, ray, other, probe);
      for (auto probe = probes.begin(); probe != probes.end();) {
        if (probe->second.Ambiguous()) {
          probe++->second = RayProbe();
        } else {
          inside[probe->first] = probe->second.Inside();
          probe = probes.erase(probe);
        }
      }
    }
    return inside;
  }

private:
  struct Piece {
    TriangleCorners corners;
    std::array<int, 2> domains;
    int shell = 0;
  };

  [[nodiscard]] Box3d BoxOf(const Piece& piece) const {
    Box3d box = Box3d::Empty();
    for (const Point3d& p : piece.corners) box.AddPoint(p);
    box.Increase(onSurface);
    return box;
  }

  void LeaveOutShellsThrough(const Point3d& p, std::map<int, RayProbe>& probes) {
    Box3d around(p, p);
    around.Increase(onSurface);
    pieceTree.GetIntersecting(around, near);
    for (const int k : near) {
      const TriangleCorners& t = pieces[k - 1].corners;
      const Vec3d normal = onSurface * Cross(t[1] - t[0], t[2] - t[0]).Normalized();
      if (IntersectTriangleLine(t, p - normal, p + normal)) probes.erase(pieces[k - 1].shell);
    }
  }

  void Cast(const Point3d& p, const Vec3d& ray, int shell, RayProbe& probe) {
    TreeOf(shell).GetIntersecting(Box3d(p, p + ray), near);
    for (const int k : near) {
      const TriangleCorners& t = pieces[k - 1].corners;
      if (!IntersectTriangleLine(t, p, p + ray)) continue;
      const Vec3d normal = Cross(t[1] - t[0], t[2] - t[0]);
      probe.Hit(normal * (t[0] - p) / (normal * ray), pieces[k - 1].domains, normal * ray > 0);
    }
  }

  /// A ray is cast against the elements of one shell only: a ray through many bodies would meet
  /// many elements in its box.
  const BoxSearchTree& TreeOf(int shell) {
    const auto [entry, isNew] = shellTrees.try_emplace(shell, boxes.at(shell));
    if (isNew) {
      for (const int k : piecesOf[shell]) entry->second.Insert(BoxOf(pieces[k - 1]), k);
    }
    return entry->second;
  }

  // Oblique to every plane that a grid of cells has, and to each other. A ray that runs through an
  // edge that it grazes tells nothing, and the next one is cast.
  static constexpr std::array rays{Vec3d(1, 0.01234567, 0.02345679),
                                   Vec3d(0.02718281, 1, 0.01414213),
                                   Vec3d(0.01732050, 0.03162277, -1)};

  const Mesh& mesh;
  const Array<int> shellOf;
  const double size = mesh.GetBox().Diameter();
  const double onSurface = 1e-10 * size;
  std::vector<Piece> pieces;
  std::map<int, std::vector<int>> piecesOf;
  std::map<int, Box3d> boxes;  // widened a little
  BoxSearchTree boxTree{mesh.GetBox()};
  BoxSearchTree pieceTree{mesh.GetBox()};
  std::map<int, BoxSearchTree> shellTrees;
  Array<int> near;
};

/// Where the surfaces of two bodies cross along edges and corners of both, or along edges of one
/// that lie in faces of the other, no two elements pass through each other, yet some point of one
/// body lies inside the other and another point outside. The points tried are the corners, and the
/// centres of the triangles at a corner on the surface of another body: a triangle whose corners
/// all lie off that surface has them on the side of its centre, unless the two cross. Points on the
/// other body's surface count as neither. Inside means in a domain of the other body other than
/// the one around it, so that a body inside a body of several domains is inside it wherever it
/// lies.
std::optional<Point3d> ShellThroughShell(const Mesh& mesh) {
  Shells shells(mesh);
  if (!shells.AreSeveral()) return std::nullopt;

  // For each pair of shells (one, other): a point of `one` inside `other`, and whether some other
  // point lies outside.
  std::map<std::pair<int, int>, std::pair<std::optional<Point3d>, bool>> seen;
  std::optional<Point3d> crossing;
  // Counts a point of `shell` for each shell whose box holds it. Returns whether it lies on the
  // surface of one of them, or could not be placed.
  const auto place = [&](const Point3d& p, int shell) {
    bool unplaced = false;
    for (const auto& [other, isInside] : shells.Around(p, shell)) {
      if (!isInside) {
        unplaced = true;
        continue;
      }
      const auto [entry, isNew] = seen.try_emplace({shell, other});
      auto& [inside, outside] = entry->second;
      // A shell that reaches out of the other shell's box has points outside that shell.
      const Box3d& within = shells.Box(other);
      if (isNew) {
        outside = !within.Contains(shells.Box(shell).PMin()) ||
                  !within.Contains(shells.Box(shell).PMax());
      }
      if (*isInside && !inside) inside = p;
      if (!*isInside) outside = true;
      if (inside && outside && !crossing) crossing = inside;
    }
    return unplaced;
  };

  BitArray onOtherSurface(mesh.points.Size());
  for (const int point : mesh.points.Indices()) {
    const int shell = shells.Of(point);
    if (shell != 0 && place(mesh.points[point], shell)) onOtherSurface.Set(point);
    if (crossing) return crossing;
  }
  for (const SurfaceElement& element : mesh.surfaceElements) {
    const std::span<const int> corners = element.Corners();
    if (element.IsDeleted() || std::none_of(corners.begin(), corners.end(),
                                            [&](int p) { return onOtherSurface.Test(p); })) {
      continue;
    }
    for (const TriangleCorners& t : Triangles(mesh, element)) {
      static_cast<void>(place(Center(t[0], t[1], t[2]), shells.Of(element.PNum(1))));
      if (crossing) return crossing;
    }
  }
  return std::nullopt;
}

/// The smallest and largest of some angles, in degrees.
struct AngleRange {
  /// An angle at a vector of length zero counts as 0.
  void Add(const Vec3d& a, const Vec3d& b) {
    const double angle = Angle(a, b);
    const double degrees = std::isnan(angle) ? 0 : degreesPerRadian * angle;
    Add({degrees, degrees});
  }
  void Add(const AngleRange& other) {
    least = std::min(least, other.least);
    most = std::max(most, other.most);
  }

  double least = 180;
  double most = 0;
};

AngleRange DihedralAngles(const Array<Point3d>& points, const Element& tet) {
  AngleRange range;
  for (int edge = 0; edge < 6; ++edge) {
    const auto [a, b] = tetEdges[edge];
    const auto [c, d] = tetEdges[5 - edge];  // the opposite edge
    const Point3d& origin = points[tet.PNum(a)];
    Vec3d axis = points[tet.PNum(b)] - origin;
    axis /= axis.Length();
    const auto across = [&](int node) {
      const Vec3d v = points[tet.PNum(node)] - origin;
      return v - (v * axis) * axis;
    };
    range.Add(across(c), across(d));
  }
  return range;
}

AngleRange FaceAngles(const Array<Point3d>& points, const Element& tet) {
  AngleRange range;
  for (const std::array<int, 3>& face : tetFaces) {
    const auto corner = [&](int k) { return points[tet.PNum(face[k % 3])]; };
    for (int k = 0; k < 3; ++k) range.Add(corner(k + 1) - corner(k), corner(k + 2) - corner(k));
  }
  return range;
}

void TraceIllegalTet(int number, const Element& tet) {
  *debugOut << "illegal tet: " << number << ' ';
  for (const int point : tet.Points()) *debugOut << point << ' ';
  *debugOut << '\n';
}

void PrintAngleStatistics(const AngleStatistics& statistics, bool printAngles) {
  if (printAngles) {
    PrintMessage(1, "");
    PrintMessage(1, "between planes:  phimin = ", statistics.minDihedralAngle,
                 " phimax = ", statistics.maxDihedralAngle);
    PrintMessage(1, "inside planes:   phimin = ", statistics.minFaceAngle,
                 " phimax = ", statistics.maxFaceAngle);
    PrintMessage(1, "");
  }
  PrintMessage(3, "negative tets: ", statistics.negative);
  PrintMessage(3, "illegal tets:  ", statistics.illegal);
  PrintMessage(3, "bad tets:      ", statistics.bad);
}

}  // namespace

BoundaryConsistency Mesh::CheckConsistentBoundary() const {
  IndexMap<IndexPair, int> balance;
  for (const SurfaceElement& face : openElements) {
    for (const IndexPair edge : face.Edges()) balance[edge.Sorted()] += edge.i1 < edge.i2 ? 1 : -1;
  }
  const bool isBalanced =
      std::all_of(balance.begin(), balance.end(), [](const auto& edge) { return edge.value == 0; });
  return isBalanced ? BoundaryConsistency::Consistent : BoundaryConsistency::Inconsistent;
}

BoundaryOverlap Mesh::CheckOverlappingBoundary() {
  for (SurfaceElement& element : surfaceElements) element.overlapFlag = false;
  BoundaryOverlap result = BoundaryOverlap::None;
  ForEachNearPair(*this, [&](int i, int j) {
    if (!IntersectTriangleTriangle(FirstTriangle(*this, surfaceElements[i]),
                                   FirstTriangle(*this, surfaceElements[j]))) {
      return false;
    }
    result = BoundaryOverlap::Found;
    surfaceElements[i].overlapFlag = surfaceElements[j].overlapFlag = true;
    ReportOverlap(*this, i, j);
    return false;
  });
  return result;
}

std::optional<Point3d> Mesh::FindSurfaceCrossing() const {
  std::optional<Point3d> crossing;
  ForEachNearPair(*this, [&](int i, int j) {
    if (j <= i) return false;  // each pair is met twice, and an element meets itself
    for (const TriangleCorners& a : Triangles(*this, surfaceElements[i])) {
      for (const TriangleCorners& b : Triangles(*this, surfaceElements[j])) {
        crossing = CrossingPoint(a, b);
        if (!crossing && ClaimTheSameSide(*this, i, j)) crossing = OverlapInPlane(a, b);
        if (crossing) return true;
      }
    }
    return false;
  });
  if (!crossing) crossing = CrossingAtEdge(*this);
  return crossing ? crossing : ShellThroughShell(*this);
}

int Mesh::CheckVolumeMesh() {
  PrintMessage(3, "Checking volume mesh");
  PrintMessage(5, "elements: ", volumeElements.Size());
  int invertedCount = 0;
  for (const int i : volumeElements.Indices()) {
    Element& element = volumeElements[i];
    element.flags.bad = false;
    if (element.IsDeleted()) continue;
    for (int ip = 1; ip <= element.GetNIP(); ++ip) {
      if (element.CalcJacobianDeterminant(ip, points) > 0) {
        PrintError("Element ", i, " has wrong orientation");
        element.flags.bad = true;
      }
    }
    if (element.flags.bad) ++invertedCount;
  }
  return invertedCount;
}

AngleStatistics Mesh::CalcAngleStatistics(double badellimit, bool printAngles) {
  AngleStatistics statistics;
  AngleRange allDihedral;
  AngleRange allInFaces;
  bool hasTets = false;
  for (const int i : volumeElements.Indices()) {
    Element& element = volumeElements[i];
    element.flags.bad = false;
    if (element.IsDeleted() || !element.IsTet()) continue;
    hasTets = true;

    const bool isNegative = element.CalcVolume(points) < 0;
    const bool isIllegal = !IsLegalCached(element);
    if (isIllegal) TraceIllegalTet(i, element);
    const AngleRange dihedral = DihedralAngles(points, element);
    const AngleRange inFaces = FaceAngles(points, element);
    allDihedral.Add(dihedral);
    allInFaces.Add(inFaces);

    element.flags.bad =
        isNegative || isIllegal || std::max(dihedral.most, inFaces.most) > badellimit;
    if (isNegative) ++statistics.negative;
    if (isIllegal) ++statistics.illegal;
    if (element.flags.bad) ++statistics.bad;
  }

  if (hasTets) {
    statistics.minFaceAngle = allInFaces.least;
    statistics.maxFaceAngle = allInFaces.most;
    statistics.minDihedralAngle = allDihedral.least;
    statistics.maxDihedralAngle = allDihedral.most;
  }
  PrintAngleStatistics(statistics, printAngles);
  return statistics;
}

}  // namespace kelmor
