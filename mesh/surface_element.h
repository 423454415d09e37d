#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>
#include <span>

#include "foundation/containers/array.h"
#include "foundation/containers/index_keys.h"
#include "foundation/geometry/box3d.h"
#include "foundation/geometry/vec2d.h"
#include "foundation/geometry/vec3d.h"
#include "mesh/element_type.h"

namespace kelmor {

class DenseMatrix;
class Vector;

/// The directed edges round a triangle or quadrilateral, for range-for. The first leaves corner 1.
class EdgeRing {
public:
  explicit EdgeRing(std::span<const int> corners) : count(corners.size()) {
    for (std::size_t k = 0; k < count; ++k)
      edges[k] = {corners[k], corners[k + 1 < count ? k + 1 : 0]};
  }

  const IndexPair* begin() const { return edges.data(); }
  const IndexPair* end() const { return edges.data() + count; }

private:
  std::array<IndexPair, 4> edges;
  std::size_t count;
};

/// A triangle, quadrilateral or six-node triangle, told apart by `np`. It also serves as an open
/// element and as the face of a front.
///
/// `PNum` and `GeomInfo` count nodes from 1; the arrays `pnum` and `geominfo` count from 0.
struct SurfaceElement {
  static constexpr int maxNodes = 6;

  SurfaceElement() = default;
  explicit SurfaceElement(int nodeCount) : np(nodeCount) {}
  SurfaceElement(int p1, int p2, int p3) : pnum{p1, p2, p3} {}
  SurfaceElement(int p1, int p2, int p3, int p4) : pnum{p1, p2, p3, p4}, np(4) {}

  int& PNum(int i) { return pnum[i - 1]; }
  int PNum(int i) const { return pnum[i - 1]; }
  int& GeomInfo(int i) { return geominfo[i - 1]; }
  int GeomInfo(int i) const { return geominfo[i - 1]; }
  /// Corner i counted round the element, for any i from 1.
  int PNumMod(int i) const { return pnum[(i - 1) % NumCorners()]; }

  int NumCorners() const { return np == 6 ? 3 : np; }
  std::span<int> Points() { return {pnum.data(), static_cast<std::size_t>(np)}; }
  std::span<const int> Points() const { return {pnum.data(), static_cast<std::size_t>(np)}; }
  std::span<const int> Corners() const { return Points().first(NumCorners()); }
  EdgeRing Edges() const { return EdgeRing(Corners()); }

  bool IsDeleted() const { return pnum[0] == 0; }
  void Delete() { pnum.fill(0); }

  /// Reverses the point numbers of a triangle or quadrilateral; the geometry infos stay in place.
  void Invert();
  /// Reverses an element of any kind about its first point, geometry infos and middle nodes too.
  void Reverse();
  /// Rotates the point numbers until the first smallest leads; the geometry infos stay in place.
  void NormalizeNumbering();
  /// The unit normal of the first three points; zero when they are collinear.
  Vec3d Normal(const Array<Point3d>& points) const {
    return Cross(points[pnum[1]] - points[pnum[0]], points[pnum[2]] - points[pnum[0]]).Normalized();
  }

  /// The box of the first three points.
  Box3d GetBox(const Array<Point3d>& points) const;

  // Finite-element geometry in plane coordinates, for three and four nodes. An argument of the
  // wrong size is reported and left unchanged.

  /// The number of integration points; 0 for a kind without shape functions.
  int GetNIP() const;
  IntegrationPoint<Point2d> GetIntegrationPoint(int ip) const;
  /// `shape` has `np` entries.
  void GetShape(const Point2d& point, Vector& shape) const;
  /// `dshape` is 2 x `np`.
  void DShape(const Point2d& point, DenseMatrix& dshape) const;
  /// `pmat` is 2 x `np`; its column i receives point i.
  void GetPointMatrix(const Array<Point2d>& points, DenseMatrix& pmat) const;
  /// The Jacobian at an integration point.
  void GetTransofrmation(int ip, const DenseMatrix& pmat, DenseMatrix& trans) const;

  /// The mean of (|J| / 2)^2 / det J over the integration points; 0 when there are none.
  /// Counter-clockwise elements are the valid ones; see `invertedJacobianBadness`.
  double CalcJacobianBadness(const Array<Point2d>& points) const;
  /// The badness of the element as seen against the direction `normal`.
  double CalcJacobianBadnessProjected(const Array<Point3d>& points, const Vec3d& normal) const;
  /// The badness and its gradient with respect to the position of local node `node`.
  BadnessWith<Vec2d> CalcJacobianBadnessGrad(const Array<Point2d>& points, int node) const;
  BadnessWith<double> CalcJacobianBadnessDirDeriv(const Array<Point2d>& points, int node,
                                                  const Vec2d& direction) const;

  std::array<int, maxNodes> pnum{};      ///< The corners, then the middle nodes (`triangleEdges`).
  std::array<int, maxNodes> geominfo{};  ///< The point geometry info of each node.
  int np = 3;
  int index = 0;             ///< The face descriptor, or 0. An open element holds its domain here.
  bool overlapFlag = false;  ///< Set by `Mesh::CheckOverlappingBoundary`.
};

void PrintSurfaceElement(std::ostream& out, const SurfaceElement& element);
std::ostream& operator<<(std::ostream& out, const SurfaceElement& element);

}  // namespace kelmor
