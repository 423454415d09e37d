#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>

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
  BoxSearchTree tree(GetBox());
  for (const int i : surfaceElements.Indices()) {
    surfaceElements[i].overlapFlag = false;
    if (surfaceElements[i].IsDeleted()) continue;
    const Box3d box = BoxOfNodes(surfaceElements[i], points);
    const Vec3d margin = overlapBoxMargin * (box.PMax() - box.PMin());
    tree.Insert(Box3d(box.PMin() - margin, box.PMax() + margin), i);
  }

  BoundaryOverlap result = BoundaryOverlap::None;
  Array<int> near;
  for (const int i : surfaceElements.Indices()) {
    JobPause::Offer();  // no early end: half a search would pass for "no overlap"
    SurfaceElement& element = surfaceElements[i];
    if (element.IsDeleted()) continue;
    const TriangleCorners triangle = FirstTriangle(*this, element);
    tree.GetIntersecting(BoxOfNodes(element, points), near);
    for (const int j : near) {
      if (!IntersectTriangleTriangle(triangle, FirstTriangle(*this, surfaceElements[j]))) continue;
      result = BoundaryOverlap::Found;
      element.overlapFlag = surfaceElements[j].overlapFlag = true;
      ReportOverlap(*this, i, j);
    }
  }
  return result;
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
